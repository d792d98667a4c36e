// The TORVU TV platform object and its request frame: every REST call of the
// class goes out signed, with the channel's login cookies, and comes back on
// the main thread only while the platform and the caller's receiver live.
// Failures are mapped once, here: a network failure always alerts, an
// expired login reports the channel and forgets the saved token.

#include "VTOPlatformTorvuTV.h"

#include "torvutv-common.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/reply.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QJsonParseError>
#include <QPointer>
#include <QTimer>

using namespace channel_data;

namespace torvutv {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
	return a.isValid() && b.isValid() && !a.host().isEmpty() &&
	       a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
	       a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

void applyCookie(vto::http::Request &request, const QString &cookieText)
{
	const QMap<QString, QString> cookies = parseCookieText(cookieText);
	for (auto it = cookies.cbegin(); it != cookies.cend(); ++it)
		request.cookie(it.key() + QLatin1Char('=') + it.value());
}

QString serviceWebOrigin()
{
	const QUrl url(VTONetUrlValues::CHANNEL_TORVUTV_GET_USERINFO_ACT());
	return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace torvutv

namespace {

// What the service checks on every call of the frame: its id, the signed
// address, its headers and the channel's cookies.
void tv_sign(vto::http::Request &request, const vto::http::Url &url, const QVariantMap &headers,
	     const QString &cookieText)
{
	request.id(QString::fromLatin1(torvutv::k_tv_request_id))
		.hmacUrl(url.url, VTONetUrlValues::VTO_PC_HMAC_KEY_ACT())
		.rawHeaders(headers);
	torvutv::applyCookie(request, cookieText);
}

} // namespace

using namespace torvutv;

VTOPlatformTorvuTV::VTOPlatformTorvuTV(QVariantMap channel) : VTOPlatformBase(std::move(channel)) {}

VTOPlatformTorvuTV::~VTOPlatformTorvuTV()
{
	if (checkPublishingTimer)
		delete checkPublishingTimer.data();
}

QString VTOPlatformTorvuTV::getLogChannelName() const
{
	return channelInfo.value(g_nickName).toString();
}

// ---- The request frame ------------------------------------------------------------

vto::service::FailCallback VTOPlatformTorvuTV::failFrame(const FailCallback &onFail, const QPointer<QObject> &caller,
							 ApiId apiId, bool notifyExpired, bool showAlert,
							 bool useDefaultErrName, const QString &customErrName,
							 const QString &path)
{
	return [this, onFail, caller, apiId, notifyExpired, showAlert, useDefaultErrName, customErrName,
		path](int status, const QByteArray &body, QNetworkReply::NetworkError error) {
		handleRequestFailed(body, customErrName, onFail, caller.data(), error, status, notifyExpired, showAlert,
				    useDefaultErrName, apiId, path);
	};
}

void VTOPlatformTorvuTV::getJson(const vto::http::Url &url, const char *logName, const JsonCallback &onOk,
				 const FailCallback &onFail, QObject *receiver, ApiId apiId, const QVariantMap &headers,
				 bool notifyExpired, bool showAlert, bool useDefaultErrName, bool afterLog,
				 const QString &customErrName)
{
	vto::http::Request request;
	request.withLog(url.logText);
	if (afterLog)
		request.withAfterLog([](const vto::http::Reply &) { return QString(); },
				     vto::http::Request::AfterLogBody);
	request.method(vto::http::Request::Get);
	tv_sign(request, url, headers, getChannelCookie());
	const QString path = url.url.path(QUrl::FullyDecoded);
	const QByteArray name(logName ? logName : "");
	QPointer<QObject> caller(receiver);
	request.jsonContentType().allowAbort(url.allowAbort);
	vto::service::Call call;
	call.receiver = this;
	call.owner = receiver;
	call.okReply = [this, name, onOk, onFail, caller, apiId, notifyExpired, showAlert, useDefaultErrName, afterLog,
			customErrName, path](const vto::http::Reply &reply) {
		QJsonParseError error;
		const QJsonDocument document = QJsonDocument::fromJson(reply.data(), &error);
		if (error.error != QJsonParseError::NoError) {
			TV_ERROR("%s failed, channel: %s, reason: %s", name.constData(), Personal{getLogChannelName()},
				 error.errorString().toUtf8().constData());
			handleRequestFailed(reply.data(), customErrName, onFail, caller.data(), reply.error(),
					    reply.statusCode(), notifyExpired, showAlert, useDefaultErrName, apiId,
					    path);
			return;
		}
		if (!afterLog)
			TV_INFO("%s success, channel: %s", name.constData(), Personal{getLogChannelName()});
		if (onOk)
			onOk(document);
	};
	call.fail = failFrame(onFail, caller, apiId, notifyExpired, showAlert, useDefaultErrName, customErrName, path);
	vto::service::send(request, call);
}

void VTOPlatformTorvuTV::getOrPostJson(int method, const vto::http::Url &url, const QJsonObject &body,
				       const char *logName, const JsonCallback &onOk, const FailCallback &onFail,
				       QObject *receiver, ApiId apiId, const QVariantMap &headers, bool notifyExpired,
				       bool showAlert, bool useDefaultErrName, const QString &customErrName)
{
	vto::http::Request request;
	request.withLog(url.logText).method(method);
	tv_sign(request, url, headers, getChannelCookie());
	const QString path = url.url.path(QUrl::FullyDecoded);
	const QByteArray name(logName ? logName : "");
	QPointer<QObject> caller(receiver);
	request.jsonContentType().allowAbort(url.allowAbort).body(body);
	vto::service::Call call;
	call.receiver = this;
	call.owner = receiver;
	call.ok = [this, name, onOk](const QByteArray &reply) {
		TV_INFO("%s success, channel: %s", name.constData(), Personal{getLogChannelName()});
		// A body that is not JSON is an empty document here.
		if (onOk)
			onOk(QJsonDocument::fromJson(reply));
	};
	call.fail = failFrame(onFail, caller, apiId, notifyExpired, showAlert, useDefaultErrName, customErrName, path);
	vto::service::send(request, call);
}

void VTOPlatformTorvuTV::postJson(const vto::http::Url &url, const QJsonObject &body, const char *logName,
				  const JsonCallback &onOk, const FailCallback &onFail, QObject *receiver, ApiId apiId,
				  const QVariantMap &headers, bool notifyExpired, bool showAlert,
				  bool useDefaultErrName)
{
	getOrPostJson(vto::http::Request::Post, url, body, logName, onOk, onFail, receiver, apiId, headers,
		      notifyExpired, showAlert, useDefaultErrName, QString());
}

void VTOPlatformTorvuTV::handleRequestFailed(const QByteArray &body, const QString &customErrName,
					     const FailCallback &onFail, QObject *receiver,
					     QNetworkReply::NetworkError error, int statusCode, bool notifyExpired,
					     bool showAlert, bool useDefaultErrName, ApiId apiId,
					     const QString &urlPath)
{
	QString errorName = customErrName;
	if (errorName.isEmpty() && useDefaultErrName)
		errorName = QString::fromLatin1(apiId != ApiId::LiveOpen ? k_tv_error_temp : k_tv_error_unknown);

	VTOErrorHandler::ExtraData extra;
	extra.platforms = QStringList{platform_display_name(5)};
	extra.urlPath = urlPath;
	const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, error);
	VTOErrorHandler *handler = VTOErrorHandler::instance();
	const VTOErrorHandler::RetData record = handler->getAlertString(net, platformName(), errorName, extra);

	QPointer<VTOPlatformTorvuTV> self(this);
	QPointer<QObject> caller(receiver);
	switch (record.errorCode) {
	case k_tv_code_network:
		scheduleSelection = createErrorMap(getChannelName(), record);
		handler->directShowAlert(record, nullptr);
		break;
	case k_tv_code_nothing:
		break;
	case k_tv_code_expired:
		scheduleSelection = createErrorMap(getChannelName(), record);
		onTokenExpired(notifyExpired, showAlert, record);
		break;
	default:
		if (showAlert && caller)
			handler->directShowAlert(record, nullptr);
		break;
	}
	// The alerts are modal: the platform may be gone by now.
	if (!self)
		return;
	const bool tokenExpired = record.errorType == VTOErrorHandler::k_error_type_expired_login;
	emit apiRequestFailed(tokenExpired);
	if (onFail)
		onFail(tokenExpired, record.errorCode, record);
}

void VTOPlatformTorvuTV::onTokenExpired(bool notifyExpired, bool showAlert, const VTOErrorHandler::RetData &record)
{
	QPointer<VTOPlatformTorvuTV> self(this);
	const QString uuid = getChannelUUID();
	TV_INFO("Torvu TV platform token expired, channel: %s, UUID = %s.", Personal{getLogChannelName()},
		uuid.toUtf8().constData());
	int clicked = 0;
	if (showAlert)
		clicked = VTOErrorHandler::instance()->directShowAlert(record, nullptr).clickedBtn;
	if (notifyExpired && (!showAlert || clicked != 0))
		emit VTOChannelDataAPI::instance()->channelExpired(uuid, !showAlert);
	if (self)
		emit closeDialogByExpired();
	Token::clear();
}
