#pragma once
// The back end's application-init data: global configuration, the user's
// country code, ingest lists and update information.

#include <host-api/host-api.h>
#include <libassetkit/assetkit.h>
#include <libwebfetch/request.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The country code held for the user: "KR" until the application-init data
// sets it. Read by the request-header factory on the network thread.
inline constexpr const char *k_default_country_code = "KR";
std::string country_code();
void set_country_code(const std::string &code);

class VTOCancel;
class QEventLoop;
class QWidget;

namespace vto::http {
class Reply;
}

// What startDownloadNewPackage's callback is told.
enum VTOUpdateDownloadState : int {
	VTOUpdateDownloadReady = 1,
	VTOUpdateDownloadFailed = 2,
	VTOUpdateDownloadInProgress = 3,
	VTOUpdateDownloadCancelled = 4,
};

class VTOLoginDataHandler : public QObject {
	Q_OBJECT
public:
	static VTOLoginDataHandler *instance();

	// ---- Application-init data ----
	// The start-up batch: global configuration, country code, update
	// check, notices and Twitch's ingests, each with its fall-back. Returns
	// once every request has ended; done, when given, runs on the main
	// thread afterwards.
	void getAppInitDataFromRemote(std::function<void()> done);
	// (name, server URL) of the kept Twitch ingests, the automatic entry
	// first; empty when none are known.
	std::vector<std::pair<QString, QString>> getTwitchIngests() const;
	QJsonObject &getTwitchIngestsObject() { return twitchIngests; }

	// ---- Session and login ----
	// Refreshes the stored back-end session and waits for the answer: 401
	// deletes the stored login; any other failure keeps it.
	void refreshVeltoToken();
	// True unless the last refresh had a stored token and did not end in 401.
	bool isTokenInvalid() const { return !(hadToken && tokenValid); }
	// Set by every refresh that sends a request; start-up clears it before
	// the login window runs.
	bool tokenRefreshed = false;
	// Stays set while the session came from stored data; start-up clears it
	// right before it has to show the login window.
	bool startupLogin = true;
	// The login path the user chose ("Google", "TORVU Cloud B2B", ...).
	void setLoginName(const QString &name) { loginName = name; }
	QString getLoginName() const { return loginName; }
	// Completes a browser login with the back end (method: a
	// vto::http::Request::MethodCode) and saves it; waits for the answer.
	// Only status 200 succeeds.
	bool getVeltoUserInfoFromRemote(const QList<QNetworkCookie> &cookies, const QString &url, int method);
	// Stores a login reply in the user cache (0600): the reply's fields, the
	// first "QUIB_SES" cookie of setCookie (a QList<QNetworkCookie>), the
	// login name and, for the cloud-B2B login, its tokens; then reloads the
	// user-info store.
	void saveVeltoUserInfo(const QJsonObject &reply, const QVariant &setCookie);
	// ---- Google sign-in ----
	// ok is true only when a login record was saved; result is empty.
	using GoogleLoginCallback = std::function<void(bool ok, const QJsonObject &result)>;
	// Exchanges the authorization code (with the PKCE verifier of the
	// listener that received it) for Google's access token, then joins with
	// it; callback runs once when that ends, never after the login window
	// is gone.
	void vto_google_user_info(GoogleLoginCallback callback, const QString &redirectUri, const QString &code,
				  const QByteArray &codeVerifier);
	// The join-login for a Google access token; a 202 with code 10000 asks
	// for the terms first.
	void getGoogleCookie(const QString &accessToken, GoogleLoginCallback callback);
	// The join-login again, agreed, with the first reply's cookies (a
	// QList<QNetworkCookie>); only status 200 saves.
	void google_regeist_handler(const QVariant &cookies, const QString &accessToken, GoogleLoginCallback callback);

	// E-mail sign-up
	using EmailSignupOk = std::function<void(const QJsonObject &reply, const QVariant &setCookie)>;
	using EmailSignupFail = std::function<void(const VTOErrorHandler::NetworkData &netData,
						   const VTOErrorHandler::ExtraData &extraData)>;
	// gatewayAuthUrl() + "/auth/email/v2/simple/join".
	static QString emailSignupUrl();
	// POSTs {"email", "password", "nickname", "agreement"}, each as given,
	// signed, with the common headers and the country code; the log never
	// holds the body. Only status 200 succeeds. The reply is read on a
	// worker thread; ok (the reply object and its Set-Cookie value, a
	// QList<QNetworkCookie>) or fail (the reply's status, error and body;
	// the login phase and the request's path) then runs on the main thread,
	// and only while the application and owner still exist.
	void sendEmailSignup(const QString &email, const QString &nickname, const QString &password, bool agreement,
			     QObject *owner, EmailSignupOk ok, EmailSignupFail fail);
	// Saves a signed-up user as the login "sign email".
	void saveEmailSignup(const QJsonObject &reply, const QVariant &setCookie);

	// The back end's common request headers (those of every back-end
	// request); the text form for the browser views.
	QVariantMap getCommonRequestHeaders(bool withCountryCode) const;
	std::map<std::string, std::string> getCommonRequestHeadersText(bool withCountryCode) const;
	// An action record: a one-object JSON array, indented.
	QByteArray buildActionLogBody(const QString &event1, const QString &event2, const QString &event3,
				      const QString &targetId) const;
	// The SNS callback URL of a platform (any case): the global
	// configuration's, else the built-in one; may be empty.
	QString getSnsCallbackUrl(const QString &platformName) const;
	// Downloads the user's thumbnail and the cloud-B2B configuration and
	// waits for both; done, when given, runs before the wait ends (at once
	// when neither is needed).
	void getVeltoThumbnail(std::function<void()> done);
	// The image's centred square.
	static QImage squareThumbnail(const QImage &image);
	// Writes the Base64 text of the image's PNG; false when it cannot.
	static bool saveThumbnailFile(const QImage &image, const QString &path);
	// dataSubPath("user", "veltoThumbnail.png").
	static QString thumbnailFilePath();
	// True once the cloud-B2B configuration request failed with 26001.
	bool isZRB2BServiceErrorState() const { return zrb2bServiceErrorState; }
	void setZRB2BServiceErrorState(bool failed) { zrb2bServiceErrorState = failed; }
	// The cloud-B2B sign-in's values, saved with its login.
	void setZRB2BSignIn(const QString &serviceId, const QString &serviceName, const QString &serviceAuthUrl,
			    const QJsonObject &tokenObject);
	// Back to the values of a fresh start (tests start each case here).
	void resetSessionState();

	// E-mail login and password reset
	using EmailOkCallback = std::function<void(const vto::http::Reply &reply, const QJsonObject &object)>;
	using EmailFailCallback = std::function<void(const vto::http::Reply &reply)>;
	// POSTs the address and password, exactly as typed, to the e-mail login
	// path, signed, with the common headers; the body is never logged. Only
	// 200 succeeds. Callbacks run on the main thread while receiver exists;
	// a time-out fails.
	void emailLoginRequest(const QString &email, const QString &password, QObject *receiver, EmailOkCallback ok,
			       EmailFailCallback fail);
	// A successful e-mail login: login name "email", then saveVeltoUserInfo.
	void saveEmailLogin(const QJsonObject &reply, const QVariant &setCookie);
	// GETs the reset path with the address as its query, signed over it and
	// logged without it. Only 200 succeeds.
	void resetPasswordEmailRequest(const QString &email, QObject *receiver, EmailOkCallback ok,
				       EmailFailCallback fail);
	// Whether the back end offers the sign-in whose gateway address is
	// requestUrl: its own answer to the signed GET (a redirect to the
	// platform counts; it is not followed, no cookie kept). Waits for it in
	// a nested event loop.
	// The same asked without waiting: done(offered) runs on receiver's
	// thread, and not at all once receiver is gone.
	void probeSnsLogin(const QString &requestUrl, QObject *receiver, std::function<void(bool offered)> done);
	bool snsLoginOffered(const QString &requestUrl);
	using PasswordChangeOk = std::function<void()>;
	using PasswordChangeFail =
		std::function<void(int statusCode, int networkError, const QByteArray &body, const QString &urlPath)>;
	// PUTs the signed-in user's old and new password to the back end, signed,
	// with the session cookie alone; the body is never logged. Only 200 with
	// a JSON answer succeeds. One callback runs later on the main thread
	// while receiver exists. An address neither https nor on this machine is
	// not sent (fail with ProtocolUnknownError). Returns the request to abort.
	std::optional<vto::http::Request> changePasswordRequest(const QString &oldPassword, const QString &newPassword,
								QObject *receiver, PasswordChangeOk ok,
								PasswordChangeFail fail);
	// The reset reply's cookies become the session cookie only while nobody
	// is signed in: a signed-in user's session is not replaced by the
	// anonymous one the reset page hands out. True when stored.
	bool keepResetSessionCookie(const QVariant &setCookie);
	// What the error handler is given of a failed e-mail request: status,
	// network error and body; the login phase and the unsigned URL's path.
	static VTOErrorHandler::NetworkData emailNetworkData(const vto::http::Reply &reply);
	static VTOErrorHandler::ExtraData emailExtraData(const vto::http::Reply &reply);
	// The alert of a failed e-mail request: the row of section "Email" that
	// matches the reply, else the custom name's general entry (none given:
	// the handler's general choice). Returns what was shown.
	static VTOErrorHandler::RetData showEmailAlert(const VTOErrorHandler::NetworkData &net,
						       const QString &customErrName,
						       const VTOErrorHandler::ExtraData &extra);

	// ---- Update check and installer download ----
	// (downloaded bytes, total bytes, VTOUpdateDownloadState). Progress and
	// success come from the download's worker thread, the rest from the
	// main thread.
	using UpdateDownloadCallback = std::function<void(qint64 downloaded, qint64 total, int state)>;

	// 3 until an update check ran, 1 an update is available, 2 none.
	int getUpdateResult() const { return updateResult; }
	bool isForceUpdate() const { return forceUpdate; }
	QString getUpdateVersion() const { return updateVersion; }
	QString getUpdateFileUrl() const { return updateFileUrl; }
	QString getUpdateInfoUrl() const { return updateInfoUrl; }
	QString getDownloadedPackagePath() const;

	// Judges an update-check reply (or the override) and sets the members above.
	void parseUpdateInfo(const QJsonDocument &document);
	// A failed update check: back-end code 11505 means no update; any
	// other failure leaves the result as it was.
	void handleUpdateCheckFailure(const vto::http::Reply &reply);
	// The update-check request, signed with the back end's own key
	// (setting backend/pc_hmac_key); its replies go to the two above.
	vto::http::Request updateCheckRequest();
	// Sends updateCheckRequest alone; done runs on the main thread after it.
	void checkAppUpdate(std::function<void()> done);
	// The override "UpdateSpecifyApi", parsed over the server's reply when
	// not empty; true when one was applied.
	bool applyUpdateOverride();

	// When apiVersion is a prefix of fileVersion: whether the running
	// version is older than fileVersion; false otherwise.
	static bool isUpdateVersionNewer(const QString &apiVersion, const QString &fileVersion);
	// The first four-part number of the URL's file name, "" without one.
	static QString getVersionFromFileUrl(const QString &url);
	static QString getUpdateInfoFromRegistry();
	QString getUpdateInfoUrlByLocale(const QJsonObject &list) const;
	// The last segment of the URL's path, "" when it is "", "." or "..".
	static QString getFileNameFromUrl(const QString &url);
	// An installer address may be downloaded from: on the configured update
	// host, https (http only on the loopback), with a usable file name. why
	// tells what is wrong.
	static bool isSafeInstallerUrl(const QString &url, QString *why = nullptr);

	// Downloads the installer into the "updates" folder, under its URL's
	// file name; an existing file is taken as done. Nothing is executed.
	// owner (the login main view): no callback after it is destroyed, and
	// the error alert's parent.
	void startDownloadNewPackage(UpdateDownloadCallback callback, const QString &url, const QString &countryCode,
				     QObject *owner = nullptr);
	// Aborts the running download once; state 4 follows.
	void cancelUpdateDownload();
	void showUpdateDownloadError(QWidget *parent);
	VTOCancel *cancelObject() const { return cancel; }
	// Back to "not checked yet", as at start (tests start each case here).
	void resetUpdateState();

	// Cloud-B2B service
	// ---- Sign-in: service name -> service id -> authorize URL, then the
	// cloud token from the browser's callback ----
	using ZRB2BAuthUrlCallback = std::function<void(const QString &authUrl)>;
	// (HTTP status of the failed reply, 0).
	using ZRB2BFailCallback = std::function<void(int status, int subCode)>;
	// Keeps the name, asks its service id, then the authorize URL. ok gets
	// the URL, fail the status; both and the one alert of a failure run on
	// the main thread.
	void getZORPServiceId(const QString &serviceName, ZRB2BAuthUrlCallback ok, ZRB2BFailCallback fail);
	void getZORPAuthUrl(ZRB2BAuthUrlCallback ok, ZRB2BFailCallback fail);
	// The cloud token of the browser's callback URL; waits (the UI keeps
	// running) for the reply, a failure (with its alert) or the time-out.
	// Only a URL starting with the "redirect_uri" of the service's
	// authorize URL is asked, over https or http on the loopback; any other
	// is false without a request.
	bool getZORPAccessToken(const QString &callbackUrl);
	void showZRB2BLoginFailedAlert(int statusCode, const QByteArray &body, int networkError,
				       const QString &urlPath);
	QString getZRB2BServiceName() const { return zrb2bServiceName; }
	QString getZRB2BServiceId() const { return zrb2bServiceId; }
	QString getZRB2BServiceAuthUrl() const { return zrb2bServiceAuthUrl; }
	QJsonObject getZRB2BTokenObject() const { return zrb2bTokenObject; }
	// An id that may name a file: not empty, ".", ".."; no "/", "\", NUL
	// or other control character.
	static bool isSafeZRB2BServiceId(const QString &id);

	// ---- The service's configuration, images and icons ----
	using ZRB2BConfigCallback = std::function<void(const QJsonObject &config)>;
	using ZRB2BConfigFailCallback = std::function<void(const QJsonObject &body, const VTOErrorHandler::RetData &)>;
	// The configuration of the stored service; one callback runs on the
	// main thread while receiver exists. No stored id (or one that cannot
	// name a file): fail with an empty object and code -1.
	void getZRB2BServiceResFromRemote(ZRB2BConfigCallback ok, ZRB2BConfigFailCallback fail, QObject *receiver);
	// Downloads the configuration's six images; unless force, then makes the
	// icons again and emits updateZRB2BIcon. Nothing without a configuration
	// (unless force).
	void downloadZRB2BServiceRes(bool force);
	void reDownloadWaterMark();
	// The icon set of the stored service name.
	void initZRB2BServiceIcons();
	// The cloud-B2B service of the signed-in user.
	QJsonObject &getZRB2BServiceConfig() { return zrb2bServiceConfig; }
	// The service's icon set (tag, dashboard, add-channel and chat icons),
	// file names below the policy folder.
	QJsonObject &getZRB2BServiceIcons() { return zrb2bServiceIcons; }
	// The sign-in's id; the paths take the stored one first.
	void setZRB2BServiceId(const QString &id) { zrb2bServiceId = id; }
	QString getZRB2BServiceLogoUrl() const;
	// "zorp_service_res" beside the user's policy folder, with fileName.
	static QString getZRB2BServiceResPath(const QString &fileName);
	// "<service id>_<resource>.png" there; need not exist. Empty when the
	// id cannot name a file.
	QString getZRB2BServiceLogoPath() const;
	QString getZRB2BServiceNoBackgroundLogoPath() const;
	QString getZRB2BServiceBigColorLogoPath() const;
	QString getZRB2BServiceBigWhiteLogoPath() const;
	QString getZRB2BServiceOutroPath() const;
	QString getZRB2BServiceWatermarkPath() const;
	// The policy folder the icon set's names are below.
	static QString zrb2bPolicyFolder();
	// The icon-set form of a service name: Base64 of its UTF-8, "/" as "-".
	static QString zrb2bIconKey(const QString &serviceName);
	// Scaled (smooth, aspect kept) and centre-cropped to 3 x (width, height).
	static QImage fitZRB2BImage(const QImage &image, int width, int height);
	// Covers three times size (smooth, centre crop); null for a null image.
	static QImage scaleImageToCover(const QImage &image, const QSize &size);
	// Every pixel's alpha times factor, truncated.
	static QImage scaleZRB2BAlpha(const QImage &image, double factor);
	// Makes the icon files from the downloaded images, then emits
	// updateZRB2BIcon; a missing image skips only its icons.
	void makeZRB2BIcons();

signals:
	// The cloud-B2B service's icon files were made again (main thread).
	void updateZRB2BIcon();

private:
	friend struct VTOLoginDataHandlerTestAccess;

	VTOLoginDataHandler();
	void onCancelSignal(bool cancel);

	// The terms-agreement join: POST of body to url with the cookies (a
	// QList<QNetworkCookie>); sets result and quits loop when it ends.
	void requestPrivacy(const QString &url, const QByteArray &body, const QVariant &cookies, bool &result,
			    QEventLoop &loop);
	// The terms step of a login the back end refused with 11504.
	void showTermsAndJoinLogin(const QString &url, const QByteArray &body, const QList<QNetworkCookie> &cookies,
				   bool &result, QEventLoop &loop);
	static QJsonObject defaultZRB2BServiceIcons();
	QString zrb2bResourcePath(const char *resource) const;

	QJsonObject twitchIngests;
	// The entries of the last image batch (the downloader keeps its copy).
	std::list<vto::rsm::UrlAndHowSave> zrb2bResList;
	QJsonObject zrb2bServiceConfig;
	QJsonObject zrb2bServiceIcons;
	QString zrb2bServiceId;
	bool zrb2bServiceErrorState = false;
	bool hadToken = false;
	bool tokenValid = true;
	QString loginName;
	QString zrb2bServiceName;
	QString zrb2bServiceAuthUrl;
	QJsonObject zrb2bTokenObject;

	int updateResult = 3;
	bool forceUpdate = false;
	QString updateVersion;
	QString updateFileUrl;
	QString updateInfoUrl;
	mutable std::mutex packageMutex;
	QString downloadedPackagePath;
	bool cancelRequested = false;
	vto::http::Request downloadRequest;
	VTOCancel *cancel = nullptr;
};
