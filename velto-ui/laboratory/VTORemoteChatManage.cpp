#include "VTORemoteChatManage.h"
#include "RemoteChat/VTORemoteChatPageServer.h"
#include "RemoteChat/VTORemoteChatView.h"
#include "RemoteChat/VTORemoteChatWebSocketServer.h"
#include "VTOLaboratoryManage.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/studio-window-calls.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/live-controls.h>
#include <host-api/settings.h>
#include <host-api/source-names.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOViews.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr const char *k_remote_chat_module = "LaboratoryModule";
constexpr int k_max_chat_characters = 500;
// The platform core's service type of the shopping live.
constexpr int k_shopping_live_service_type = 8;

} // namespace

VTORemoteChatManage *VTORemoteChatManage::instance()
{
	static VTORemoteChatManage manager;
	return &manager;
}

namespace {

void chat_log(const QString &text)
{
	VTOLaboratoryManage::instance()->logStatus(text);
}

QString remote_chat_id()
{
	return vto::settings::value(vto::settings::k_laboratory_remote_chat_id).trimmed();
}

void show_failure_alert()
{
	QWidget *parent = studio_laboratory_dialog();
	vto_alert_error_message(parent, lookup_text("Alert.Title"),
				lookup_text("laboratory.item.open.other.reason.failed.text"), QDialogButtonBox::Ok,
				QDialogButtonBox::Ok);
}

} // namespace

VTORemoteChatManage::VTORemoteChatManage()
{
	chat_log(QStringLiteral("VTORemoteChatManage init"));
	VTOPlatformApi *platforms = VTOPlatformApi::instance();
	if (!platforms)
		return;
	connect(
		platforms, &VTOPlatformApi::liveStarted, this,
		[this](bool value) {
			if (!value)
				return;
			chat_log(QStringLiteral("remote chat manage receive live started message"));
			sendLiveStatus(true);
		},
		Qt::QueuedConnection);
	connect(
		platforms, &VTOPlatformApi::liveEnded, this,
		[this](bool, bool) {
			chat_log(QStringLiteral("remote chat manage receive live end message"));
			sendLiveStatus(false);
		},
		Qt::QueuedConnection);
	connect(
		platforms, &VTOPlatformApi::sendWebChatDataJsonObject, this,
		[this](const QJsonObject &data) {
			chat_log(QStringLiteral("remote chat manage receive live chat message"));
			sendEvent(data, QStringLiteral("veltoChatMessage"));
		},
		Qt::QueuedConnection);
}

QHostAddress VTORemoteChatManage::localAddress() const
{
	return VTORemoteChatPageServer::chooseAddress(m_testAddresses.isEmpty() ? QNetworkInterface::allAddresses()
										: m_testAddresses);
}

void VTORemoteChatManage::openRemoteChat()
{
	if (m_view) {
		chat_log(QStringLiteral("duplicated open remote chat method"));
		m_view->raise();
		m_view->activateWindow();
		return;
	}
	if (!VTOLaboratoryManage::instance()->isLabValid(remote_chat_id())) {
		chat_log(QStringLiteral("remote chat local dir invalid"));
		show_failure_alert();
		if (vto_frontend_callbacks *table = vto_frontend_get_callbacks())
			table->vto_set_laboratory_status(remote_chat_id(), false);
		return;
	}
	chat_log(QStringLiteral("call open remote chat method"));
	// Pages and handshakes of this opening carry its token alone.
	m_token = VTORemoteChatPageServer::newToken();
	if (createWebSocketServer() && createWebServer() && showRemoteChatView())
		return;
	show_failure_alert();
	closeAllServer();
}

void VTORemoteChatManage::closeRemoteChat()
{
	chat_log(QStringLiteral("call close remote chat method"));
	closeRemoteChatView();
}

void VTORemoteChatManage::closeRemoteChatView()
{
	if (!m_view)
		return;
	m_view->close();
	m_view = nullptr;
	chat_log(QStringLiteral("close remote chat view and global chat view pointer is nullptr"));
}

void VTORemoteChatManage::closeAllServer()
{
	chat_log(QStringLiteral("start close all server method"));
	stopWebSocketServer();
	stopWebServer();
}

bool VTORemoteChatManage::createWebSocketServer()
{
	chat_log(QStringLiteral("start create websocket server"));
	m_webSocketServer = new VTORemoteChatWebSocketServer(QStringLiteral("RC_WebSocketServer"), m_token, this);
	QJsonObject terms;
	readCommonTerms(terms);
	m_webSocketServer->setCommonTerms(terms, [this](const QJsonObject &saved) { saveCommonTerms(saved); });
	connect(m_webSocketServer, &VTORemoteChatWebSocketServer::signal_conncted, this, [this] {
		VTOChannelDataAPI *channels = VTOChannelDataAPI::instance();
		sendLiveStatus(channels && channels->isLiving());
	});
	connect(m_webSocketServer, &VTORemoteChatWebSocketServer::signal_textMessageReceived, this,
		[this](const QString &, uint, const QString &message) {
			onClientTextMessage(m_webSocketServer, message);
		});
	if (m_webSocketServer->startServer(localAddress())) {
		chat_log(QStringLiteral("create websocket server success"));
		return true;
	}
	chat_log(QStringLiteral("create websocket server failed"));
	return false;
}

void VTORemoteChatManage::stopWebSocketServer()
{
	if (!m_webSocketServer)
		return;
	chat_log(QStringLiteral("call VTORemoteChatManage stop websocket server method"));
	m_webSocketServer->closeServer();
	delete m_webSocketServer;
	m_webSocketServer = nullptr;
}

bool VTORemoteChatManage::createWebServer()
{
	chat_log(QStringLiteral("start create webserver"));
	const QString folder = VTOLaboratoryManage::instance()->getUnzipFolderPath(remote_chat_id());
	m_webServer = new VTORemoteChatPageServer(folder, m_token);
	const QHostAddress address = localAddress();
	if (address.isNull()) {
		chat_log(QStringLiteral("create webserver failed because the ip address is empty"));
		return false;
	}
	if (!m_webServer->listen(address))
		return false;
	if (m_webSocketServer)
		m_webSocketServer->setPageOrigin(
			QStringLiteral("http://%1:%2").arg(m_webServer->address().toString()).arg(m_webServer->port()));
	chat_log(QStringLiteral("create webserver success"));
	return true;
}

void VTORemoteChatManage::stopWebServer()
{
	if (!m_webServer)
		return;
	chat_log(QStringLiteral("call VTORemoteChatManage stop webserver method"));
	delete m_webServer;
	m_webServer = nullptr;
}

QString VTORemoteChatManage::getLabFilePath(const QString &relative) const
{
	return VTOLaboratoryManage::instance()->getUnzipFolderPath(remote_chat_id()) + relative;
}

bool VTORemoteChatManage::showRemoteChatView()
{
	chat_log(QStringLiteral("start show remote chat view"));
	if (!QFileInfo(getLabFilePath(QStringLiteral("/guidePage.html"))).isFile()) {
		chat_log(QStringLiteral("remote chat view celf show local guide html file is not existed"));
		return false;
	}
	m_view = new VTORemoteChatView(DialogInfo{820, 600, 5, 11}, vto_get_main_view());
	connect(m_view, &QObject::destroyed, this, [this] {
		chat_log(QStringLiteral("receive remote chat view destroyed signal,call close all server method and "
					"global chat view pointer is nullptr"));
		closeAllServer();
		m_view = nullptr;
	});
	const QString pages = QStringLiteral("http://%1:%2/%3")
				      .arg(m_webServer->address().toString())
				      .arg(m_webServer->port())
				      .arg(m_token);
	QUrl url(pages + QStringLiteral("/guidePage.html"));
	QUrlQuery query;
	// Each value is percent-encoded: the chat page's own query stays its own.
	query.addQueryItem(QStringLiteral("chatPageUrl"),
			   QString::fromLatin1(QUrl::toPercentEncoding(pages + QStringLiteral("/index.html"))));
	query.addQueryItem(QStringLiteral("wsip"), m_webSocketServer->ip());
	query.addQueryItem(QStringLiteral("wsport"), QString::number(m_webSocketServer->port()));
	query.addQueryItem(QStringLiteral("lang"),
			   QString::fromLatin1(QUrl::toPercentEncoding(vto_get_current_language_short_str())));
	url.setQuery(query);
	m_view->setUrl(url.toString(QUrl::FullyEncoded));
	m_view->show();
	chat_log(QStringLiteral("show remote chat view first success"));
	return true;
}

void VTORemoteChatManage::sendWebSocketEvent(const QJsonObject &message)
{
	chat_log(QStringLiteral("send websocket client event type is %1")
			 .arg(message.value(QStringLiteral("type")).toString()));
	if (m_webSocketServer)
		m_webSocketServer->sendTextMessageToAll(
			QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented)));
}

void VTORemoteChatManage::sendEvent(const QJsonObject &data, const QString &type)
{
	sendWebSocketEvent(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("data"), data}});
}

QJsonObject VTORemoteChatManage::livePageData(const QJsonObject &initData)
{
	// The pages run on other devices of the network, over plain WebSocket:
	// they get what they show, never a platform's token or cookie.
	QJsonObject data = initData;
	QJsonArray platforms;
	for (const QJsonValue &value : initData.value(QStringLiteral("platforms")).toArray()) {
		QJsonObject platform = value.toObject();
		for (const QString &key : platform.keys())
			if (vto_log_is_sensitive_key(key.toStdString()))
				platform.remove(key);
		platforms.append(platform);
	}
	if (!platforms.isEmpty())
		data.insert(QStringLiteral("platforms"), platforms);
	return data;
}

void VTORemoteChatManage::sendLiveStatus(bool isLiving)
{
	VTOPlatformApi *platforms = VTOPlatformApi::instance();
	QJsonObject data = platforms
				   ? livePageData(platforms->getWebInitData().value(QStringLiteral("data")).toObject())
				   : QJsonObject();
	data.insert(QStringLiteral("isLiving"), isLiving);
	sendEvent(data, QStringLiteral("liveStatus"));
}

QString VTORemoteChatManage::getCommonTermsPath() const
{
	return VTOLaboratoryManage::instance()->getLabUserFilePath(QStringLiteral("commonTerms.json"));
}

void VTORemoteChatManage::readCommonTerms(QJsonObject &terms) const
{
	const QString path = getCommonTermsPath();
	if (path.isEmpty() || !vto_read_json(terms, path))
		terms = QJsonObject();
}

bool VTORemoteChatManage::saveCommonTerms(const QJsonObject &terms) const
{
	const QString path = getCommonTermsPath();
	return !path.isEmpty() && vto_write_json(path, terms);
}

QJsonObject VTORemoteChatManage::chatPostBody(const QJsonObject &data)
{
	const QString message = data.value(QStringLiteral("message")).toString();
	if (message.isEmpty() || message.size() > k_max_chat_characters)
		return {};
	return QJsonObject{{QStringLiteral("message"), message},
			   {QStringLiteral("platform"), data.value(QStringLiteral("platform")).toString()}};
}

QJsonObject VTORemoteChatManage::noticePostBody(const QJsonObject &data, const QString &broadcastId)
{
	QJsonObject body = chatPostBody(data);
	if (!body.isEmpty())
		body.insert(QStringLiteral("broadcastId"), broadcastId);
	return body;
}

void VTORemoteChatManage::onClientTextMessage(VTORemoteChatWebSocketServer *relay, const QString &message)
{
	QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
	const QString type = object.value(QStringLiteral("type")).toString();
	if (type == QLatin1String("localChatMessageSend") && relay) {
		object.insert(QStringLiteral("type"), QStringLiteral("localChatMessage"));
		relay->sendTextMessageToAll(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
		return;
	}
	if (type == QLatin1String("veltoChatMessageSend")) {
		const QJsonObject body = chatPostBody(object.value(QStringLiteral("data")).toObject());
		if (body.isEmpty()) {
			log_info(false, k_remote_chat_module, __FILE__, __LINE__,
				 "remote chat text refused: empty or longer than %d characters", k_max_chat_characters);
			return;
		}
		VTOPlatformApi *platforms = VTOPlatformApi::instance();
		const VTOPlatformList active = platforms ? platforms->getActivePlatforms() : VTOPlatformList();
		if (active.empty())
			return;
		if (active.front()->getServiceType() == k_shopping_live_service_type) {
			sendTorvuShoppingNotice(body);
			return;
		}
		platforms->doWebSendChatRequest(body);
	}
}

void VTORemoteChatManage::sendTorvuShoppingNotice(const QJsonObject &data) const
{
	chat_log(QStringLiteral("send torvushopping notice api request"));
	VTOPlatformApi *platforms = VTOPlatformApi::instance();
	VTOPlatformTorvuShoppingLIVE *shopping = platforms ? platforms->getPlatformTorvuShoppingLIVE() : nullptr;
	if (!shopping)
		return;
	const QJsonObject body = noticePostBody(data, shopping->livingInfo().id);
	if (body.isEmpty())
		return;
	VTOTorvuShoppingLIVEAPI::sendNoticeRequest(
		shopping, body, this, [](const QJsonDocument &) {}, [](VTOAPITorvuShoppingType, const QByteArray &) {},
		[](const QObject *receiver) { return receiver != nullptr; });
}

VTORemoteChatView *VTORemoteChatManage::view() const
{
	return m_view;
}
