// The chat and live-information pages and the platform core: the requests
// the pages send, the events they get, and the chat line a page writes to
// the services through the back end. Only the studio's own pages may ask
// for anything or see the channels' tokens.

#include "VTOPlatformApi.h"
#include "channels/Chat/VTOChatHelper.h"
#include "common/service-request.hpp"

#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "velto/VTOPlatformVelto.h"
#include "youtube/VTOPlatformYoutube.h"

#include <host-api/frontend-events.h>
#include <host-api/settings.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwebfetch/webfetch.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr const char *k_module = "PlatformService";
constexpr const char *k_events = "velto_events";

QString web_event_text(const QJsonObject &event)
{
	return QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Indented));
}

void to_every_page(const QJsonObject &event)
{
	vto_frontend_call_dispatch_js_event_cb(QLatin1String(k_events), web_event_text(event));
}

// What carries a channel's token goes to the studio's own pages alone.
void to_own_pages(const QJsonObject &event)
{
	vto_frontend_dispatch_own_pages(QLatin1String(k_events), web_event_text(event));
}

QString platform_code_of(const VTOPlatformBase *platform)
{
	return platform_code(platform->getServiceType());
}

} // namespace

void VTOPlatformApi::connectWebPages()
{
	static bool connected = false;
	if (connected)
		return;
	connected = true;
	connect(this, &VTOPlatformApi::onWebRequest, this, &VTOPlatformApi::doWebRequest);
	vto_frontend_set_web_invoked_cb([](const QString &text, const VTOWebPage &page) {
		emit VTOPlatformApi::instance()->onWebRequest(text, page.own);
		return QString();
	});
}

void VTOPlatformApi::doWebRequest(const QString &text, bool ownPage)
{
	const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
	if (!document.isObject())
		return;
	const QJsonObject request = document.object();
	const QString type = request.value(QLatin1String("type")).toString();
	const QJsonValue value = request.value(QLatin1String("data"));
	const QJsonObject data = value.isObject()   ? value.toObject()
				 : value.isString() ? QJsonDocument::fromJson(value.toString().toUtf8()).object()
						    : QJsonObject();
	if (!ownPage) {
		// A dock or source page of anyone's: it may not post chat as the
		// user, refresh tokens or write the studio's log.
		log_info(false, k_module, __FILE__, __LINE__,
			 "web request \"%s\" of a page not the studio's own ignored",
			 type.left(64).toUtf8().constData());
		return;
	}
	if (type == QLatin1String("token")) {
		doWebTokenRequest(data);
	} else if (type == QLatin1String("send")) {
		doWebSendChatRequest(data);
	} else if (type == QLatin1String("broadcast")) {
		to_every_page(QJsonObject{{"type", "broadcast"}, {"data", data}});
	} else if (type == QLatin1String("onReady")) {
		if (liveStatus == LiveStarted || liveStatus == Living)
			sendWebInitEvent();
	} else if (type == QLatin1String("addChannel")) {
		QMetaObject::invokeMethod(
			this,
			[] {
				if (VTOBasic *main = VTOBasic::instance())
					main->AddSource("velto_chatv2_source");
			},
			Qt::QueuedConnection);
	} else if (type == QLatin1String("chatPageLoaded")) {
		VTOChatHelper *chat = VTOChatHelper::instance();
		chat->sendScale(chat->currentScale());
	} else if (type.compare(QLatin1String("webPageLogs"), Qt::CaseInsensitive) == 0) {
		const QString level = data.value(QLatin1String("level")).toString();
		const vto_log_level_t logLevel =
			level.compare(QLatin1String("WARNING"), Qt::CaseInsensitive) == 0 ? VTO_LOG_WARN
			: level.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0 ? VTO_LOG_ERROR
											  : VTO_LOG_INFO;
		const QByteArray module = data.value(QLatin1String("module")).toString().toUtf8();
		const QByteArray plain = data.value(QLatin1String("value")).toString().toUtf8();
		const QByteArray personal = data.value(QLatin1String("valueKr")).toString().toUtf8();
		log_flow(false, logLevel, module.constData(), module.constData(), __FILE__, __LINE__, "%s",
			 plain.constData());
		log_flow(true, logLevel, module.constData(), module.constData(), __FILE__, __LINE__, "%s",
			 personal.constData());
	}
}

void VTOPlatformApi::doWebTokenRequest(const QJsonObject &data)
{
	const QString named = data.value(QLatin1String("platform")).toString();
	VTOPlatformBase *found = nullptr;
	for (VTOPlatformBase *platform : getAllPlatforms()) {
		const QString code = platform_code_of(platform);
		if (!code.isEmpty() && named.contains(code, Qt::CaseInsensitive)) {
			found = platform;
			break;
		}
	}
	if (!found)
		return;
	QPointer<VTOPlatformBase> guard(found);
	VTOPlatformVelto::instance()->mqttRequestRefreshToken(found, [this, guard](bool ok) {
		if (!guard)
			return;
		if (ok)
			sendWebToken(guard);
		else
			sendWebPlatformClose(guard);
	});
}

void VTOPlatformApi::doWebSendChatRequest(const QJsonObject &data) const
{
	const QJsonObject request{{"message", data.value(QLatin1String("message")).toString()},
				  {"platform", data.value(QLatin1String("platform")).toString()}};
	VTOPlatformVelto *velto = VTOPlatformVelto::instance();
	if (vto_is_dual_output_on()) {
		if (velto->liveSeq(false) > 0)
			writeChatMessages(request, velto->liveSeq(false), getActivePlatformsOfHorizontal());
		if (velto->liveSeq(true) > 0)
			writeChatMessages(request, velto->liveSeq(true), getActivePlatformsOfVertical());
		return;
	}
	writeChatMessages(request, velto->liveSeq(false), getActivePlatforms());
}

void VTOPlatformApi::writeChatMessages(const QJsonObject &request, int seq, const VTOPlatformList &platforms) const
{
	const QString named = request.value(QLatin1String("platform")).toString();
	QJsonArray messages;
	for (const VTOPlatformBase *platform : platforms) {
		if (!platform->canSendWebChat() || platform->getLiveStartResult() != 1)
			continue;
		if (const auto *youtube = qobject_cast<const VTOPlatformYoutube *>(platform))
			if (youtube->isPrivateStatus() || youtube->isForKids())
				continue;
		const QString code = platform_code_of(platform);
		if (!named.isEmpty() && named.compare(code, Qt::CaseInsensitive) != 0)
			continue;
		QJsonObject message{{"platform", code},
				    {"simulcastSeq", platform->simulcastSeq},
				    {"message", request.value(QLatin1String("message")).toString()}};
		const QJsonObject extra = platform->getWebChatSendParams();
		for (auto it = extra.begin(); it != extra.end(); ++it)
			message.insert(it.key(), it.value());
		messages.append(message);
	}
	const QString url = VTOPlatformVelto::instance()->getApiUrl(QStringLiteral("/chat/%1/write").arg(seq));
	const QByteArray shown = vto::http::maskedUrlForLog(QUrl(url)).toUtf8();
	const std::string seqs = VTOPlatformVelto::instance()->getVideoSeqsText();
	log_live_flow(false, VTO_LOG_INFO, k_module, "LiveStatus", seqs.c_str(), __FILE__, __LINE__,
		      "request send chat url:%s", shown.constData());
	vto::http::Request http(vto::http::Request::ExcludeNothing);
	http.method(vto::http::Request::Put)
		.url(QUrl(url))
		.jsonContentType()
		.timeout(vto::settings::requestTimeoutMs())
		.body(QJsonObject{{"messages", messages}});
	const QByteArray key = vto::settings::pcHmacKey();
	if (!key.isEmpty())
		http.hmacKey(key);
	VTOPlatformVelto::addSessionCookies(http, true);
	vto::service::Call call;
	call.receiver = this;
	call.ok = [shown](const QByteArray &) {
		log_info(false, k_module, __FILE__, __LINE__, "request send chat url:%s success", shown.constData());
	};
	call.log = [](const QString &, const vto::http::Reply &reply) {
		log_info(false, k_module, __FILE__, __LINE__, "request send chat url error: %d-%d", reply.statusCode(),
			 int(reply.error()));
	};
	vto::service::send(http, call);
}

QJsonObject VTOPlatformApi::getWebInitData() const
{
	VTOPlatformVelto *velto = VTOPlatformVelto::instance();
	const bool dual = vto_is_dual_output_on();
	QJsonArray seqs{velto->liveSeq(false)};
	if (dual)
		seqs.append(velto->liveSeq(true));
	QJsonObject data{{"hasRtmp", false}, {"videoSeq", velto->liveSeq(false)}, {"videoSeqs", seqs}};
	QJsonArray platforms;
	for (const VTOPlatformBase *platform : getActivePlatforms()) {
		const int type = platform->getServiceType();
		if (type == 0 || type == 6 || platform->getLiveStartResult() != 1)
			continue;
		QJsonObject params = platform->getWebChatInitParams();
		params.insert(QStringLiteral("videoSeq"), velto->liveSeq(dual && isVerticalPlatform(platform)));
		platforms.append(params);
	}
	if (!platforms.isEmpty())
		data.insert(QStringLiteral("platforms"), platforms);
	return {{"type", "init"}, {"data", data}};
}

void VTOPlatformApi::sendWebInitEvent()
{
	to_own_pages(getWebInitData());
}

void VTOPlatformApi::sendWebToken(const VTOPlatformBase *platform)
{
	to_own_pages(QJsonObject{{"type", "token"},
				 {"data", QJsonObject{{"platform", platform_code_of(platform)},
						      {"token", platform->getChannelToken()}}}});
}

void VTOPlatformApi::sendWebPlatformClose(const VTOPlatformBase *platform)
{
	to_every_page(QJsonObject{{"type", "platform_close"},
				  {"data", QJsonObject{{"platform", platform_code_of(platform)}}}});
}

void VTOPlatformApi::sendWebShowTab(const QString &name, bool all)
{
	QString code;
	if (all) {
		code = QStringLiteral("ALL");
	} else {
		for (const VTOPlatformBase *platform : getAllPlatforms())
			if (platform->getServiceType() != 0 && platform->getChannelName() == name) {
				code = platform_code_of(platform);
				break;
			}
	}
	if (!code.isEmpty())
		to_every_page(QJsonObject{{"type", "showTab"}, {"data", QJsonObject{{"platform", code}}}});
}
