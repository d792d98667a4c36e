#pragma once
// The back-end gateway's addresses and key for the current environment, and
// the login module's shared helpers: the action report, the loading
// overlay, version texts, the locale's language and the update message file.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QNetworkRequest;
class QUrl;
class QWidget;
namespace vto::http {
class Reply;
}

// Each call asks vto_is_dev_server() again: nothing is cached.
// The gateway's base address (no trailing slash): setting backend/base_url,
// its [dev] value in development.
QString gatewayHost();
// Setting backend/gateway_key, its [dev] value in development.
QByteArray gatewayHmacKey();
QString gatewayRootUrl();
QString gatewayAuthUrl();
QString gatewaySyncUrl();
QString gpopConnectionsUrl();

// "4.4.2" and "4.4.2.618" of the running program.
QString appVersionText();
QString appVersionFullText();

// The language part of the UI locale ("en" of "en-US").
QString localeLanguage();

// The time-out of the login and start-up requests (VELTO_NET_REQUEST_TIMEOUT):
// setting backend/net_request_timeout_ms, 15000 by default.
int veltoNetRequestTimeout();

// The per-user data sub-folder (made when missing), with "/" + fileName
// when both are non-empty.
QString dataSubPath(const QString &subFolder, const QString &fileName);
// False only when the sub-folder cannot be made.
bool dataSubPathExists(const QString &subFolder);

// Group "UpdateMessageInfo" of "updates/update.ini"; a missing key maps to
// an invalid QVariant.
QVariantMap readUpdateMessageInfo(const QStringList &keys);
void writeUpdateMessageInfo(const QVariantMap &values);

// A sign-in's answer: status 200 and a JSON object with a non-empty
// "token". Anything else (a page, an empty body, an object without the
// token) is a failed sign-in, however it was answered.
bool isSignInReply(const vto::http::Reply &reply);

// The cookie jar neither adds to the request nor keeps what it is answered
// with: the request sends only the cookies it sets itself.
void own_cookies_only(QNetworkRequest &request);
bool status_is_200(const vto::http::Reply &reply);

// The OAuth values a redirect carries in its query or fragment (code,
// state, tokens) are masked literally in every later record, whatever form
// a log line gives them.
void rememberOAuthSecrets(const QUrl &redirect);

// Logs that listing a capture device timed out and tells the user.
void showEnumDeviceTimeoutAlert(const QString &deviceName);
// A loading overlay with text over parent (see VTOUIFunc::showLoadingView);
// the caller deletes it.
QWidget *showLoadingTip(QWidget *parent, const QString &text);

class VTOLoginFunc {
public:
	// POSTs an action record (the body as given) to the gateway's log
	// service; a failure is only logged.
	static void sendAction(const QByteArray &body);
};

class VTOUIFunc {
public:
	// A spinner overlay over parent (the main frame when null) that follows
	// its size; null when there is nothing to cover. The caller deletes it.
	static QWidget *showLoadingView(QWidget *parent, const QString &tips);
};
