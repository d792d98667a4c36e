// The back-end session: its refresh, the login after a browser sign-in and
// its saving, the terms-agreement join, and the user's thumbnail with the
// cloud-B2B configuration.

#include "VTOLoginCommon.h"
#include "VTOLoginDataHandler.h"
#include "VTOLoginMainView.h"
#include "VTOLoginReplies.h"
#include "ui/VTOTermsOfAgreeView.h"

#include "VTOPlatformApi/common/service-request.hpp"
#include "log/log-setup.hpp"
#include "log/log-wrappers.hpp"

#include "frontend-api/VTOLoginUserInfo.h"

#include <host-api/gpop-connection.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/page-cookies.h>
#include <libbasekit/json-cbor.h>
#include <libwebfetch/webfetch.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs the back-end session behind a login: it refreshes a stored token, turns a sign-in into a
// user record, sends the join once the terms are agreed, saves the record, fetches thumbnail and
// service configuration, and probes whether a sign-in is offered. Several methods look synchronous
// to their caller: a local QEventLoop runs while the request is under way, and the callbacks store
// the outcome and quit that loop. The terms dialog and the join run inside the wait of
// getVeltoUserInfoFromRemote and answer through its result flag. saveVeltoUserInfo relies on
// loginName being set beforehand.
constexpr const char *k_module = "launcher/login";
// Serves both as the value loginName is compared with and as the platform name given to the error
// handler. A different text here would silently switch off the cloud-B2B branches below.
constexpr const char *k_cloud_b2b = "TORVU Cloud B2B";
constexpr const char *k_default_login_error = "DEFAULT_VELTOLoginFailedAgain";
constexpr const char *k_session_cookie = "QUIB_SES";
// The cloud-B2B service is unavailable to this user.
constexpr int k_zorp_service_error = 26001;
// Beyond a request's own time-out: the library drops callbacks only when it
// shuts down, and a wait must end then too.
constexpr int k_wait_margin_ms = 5000;
// Object name of the timer in wait_for; PausedWaitGuard finds the timer by it, so both must use
// the same constant.
constexpr const char *k_wait_guard = "vtoLoginWaitGuard";

const QString k_user_cache = QStringLiteral("VeltoCast/user/cache");

// The session's cookies are the stored ones alone: the library's cookie jar
// would add those of earlier replies to the same host, and keep new ones.
// Waits in loop for a request bounded by timeoutMs.
void wait_for(QEventLoop &loop, int timeoutMs)
{
	// The timer is a child of the loop so that PausedWaitGuard can reach it from the loop alone.
	// It lives on this stack frame and is destroyed before the loop, which takes it out of the
	// child list, so the parent never deletes it.
	QTimer guard(&loop);
	guard.setObjectName(QLatin1String(k_wait_guard));
	guard.setSingleShot(true);
	QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] {
		log_warn(false, k_module, __FILE__, __LINE__, "a login request ended without an answer");
		loop.quit();
	});
	// A request time-out of 10000 ms gives a guard of 15000 ms, so the request's own time-out
	// normally answers first and the guard stays a last resort.
	guard.start(timeoutMs + k_wait_margin_ms);
	loop.exec();
}

// The user reads the terms as long as they like: the wait's guard stops
// meanwhile and counts again for the request that follows.
class PausedWaitGuard {
public:
	// Looks for the timer among the direct children. Without a wait in progress on this loop the
	// pointer is null, and both constructor and destructor do nothing.
	explicit PausedWaitGuard(QEventLoop &loop)
		: guard(loop.findChild<QTimer *>(QLatin1String(k_wait_guard), Qt::FindDirectChildrenOnly))
	{
		if (guard)
			guard->stop();
	}
	~PausedWaitGuard()
	{
		// start() without an argument reuses the interval set by wait_for, so the whole span
		// counts again, not the rest of it: 15000 ms even when 4000 ms had passed before the
		// pause. The QPointer is null if the wait has returned meanwhile and taken its timer
		// along.
		if (guard)
			guard->start();
	}
	// A copy would start the timer once more from its own destructor.
	PausedWaitGuard(const PausedWaitGuard &) = delete;
	PausedWaitGuard &operator=(const PausedWaitGuard &) = delete;

private:
	QPointer<QTimer> guard;
};

QList<QNetworkCookie> cookie_list(const QVariant &cookies)
{
	// A QVariant of another type, or an empty one, yields an empty list, so callers can loop over
	// an absent Set-Cookie header without testing for it.
	return cookies.value<QList<QNetworkCookie>>();
}

// The path of a request for the error record (never its query).
QString url_path(const QUrl &url)
{
	return url.path(QUrl::FullyDecoded);
}

VTOErrorHandler::NetworkData network_data(const vto::http::Reply &reply)
{
	return {reply.statusCode(), int(reply.error()), reply.data(), reply.request().originalUrl()};
}

// loginName may be empty: callbacks pass an empty one when the handler is already gone.
VTOErrorHandler::ExtraData login_extra(const QUrl &url, const QString &loginName)
{
	VTOErrorHandler::ExtraData extra;
	extra.phase = QLatin1String(VTOErrPhaseLogin);
	extra.urlPath = url_path(url);
	extra.args.insert(QStringLiteral("logPlatformName"), loginName);
	return extra;
}

// The error record of a failed login request, logged.
VTOErrorHandler::RetData login_error_record(const vto::http::Reply &reply, const VTOErrorHandler::ExtraData &extra)
{
	// The handler is asked under the cloud-B2B name for every login that comes through here; the
	// name of the actual login travels in extra, under logPlatformName.
	const VTOErrorHandler::RetData record = VTOErrorHandler::instance()->getAlertString(
		network_data(reply), QLatin1String(k_cloud_b2b), QLatin1String(k_default_login_error), extra);
	VTOErrorHandler::instance()->printLog(record);
	return record;
}

} // namespace

// Blocks until the refresh is answered or the wait gives up, and leaves its outcome in hadToken,
// tokenValid and tokenRefreshed instead of returning it. Without a stored token it ends at once
// and does not touch tokenValid.
void VTOLoginDataHandler::refreshVeltoToken()
{
	const QString url = gatewayAuthUrl() + QStringLiteral("/auth/session");
	VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	if (store->getToken().isEmpty()) {
		hadToken = false;
		log_info(false, k_module, __FILE__, __LINE__, "velto token is invalid need login");
		return;
	}
	hadToken = true;
	if (gatewayHost().isEmpty()) {
		// Nothing to ask: the stored login stands, as when the gateway is unreachable.
		log_info(false, k_module, __FILE__, __LINE__, "no back end configured; the stored velto token is kept");
		tokenValid = true;
		return;
	}
	// Set before the answer is known: it says that a refresh was attempted, not that it succeeded.
	tokenRefreshed = true;

	QEventLoop loop;
	// Other events run while the nested loop waits, and one of them may destroy the handler. The
	// callbacks therefore reach it through a QPointer, and the login store through its singleton.
	QPointer<VTOLoginDataHandler> self(this);
	const auto keep = [self] {
		log_info(false, k_module, __FILE__, __LINE__,
			 "velto token refresh failed,but not experied, not need login");
		if (self)
			self->tokenValid = true;
	};
	const int timeout = veltoNetRequestTimeout();
	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.hmacUrl(QUrl(url), gatewayHmacKey())
		.rawHeader("Cookie", store->getSessionCookie())
		.additional(own_cookies_only)
		.withLog();
	vto::service::Call call;
	// The callbacks capture the loop by reference and have no use once this frame is gone, so the
	// loop itself is named as their receiver.
	call.receiver = &loop;
	call.timeoutMs = timeout;
	call.okReply = [self, keep, &loop](const vto::http::Reply &reply) {
		const login_replies::Refresh refresh = login_replies::readRefresh(reply.data());
		// Without a new token the stored one must not be dropped.
		if (!refresh.record) {
			log_warn(false, k_module, __FILE__, __LINE__, "velto token refresh answer holds no token");
			keep();
			loop.quit();
			return;
		}
		log_info(false, k_module, __FILE__, __LINE__, "velto token refresh success");
		if (self)
			self->tokenValid = true;
		// The Set-Cookie header goes along with the record because the session cookie arrives
		// there and not in the JSON body.
		VTOLoginUserInfo::instance()->updateTokenInfo(*refresh.record,
							      reply.header(QNetworkRequest::SetCookieHeader));
		loop.quit();
	};
	call.failReply = [self, keep, &loop](const vto::http::Reply &reply) {
		// A 401 is the one answer that drops the stored login. A time-out, a 500 or an unreachable
		// host proves nothing about the token, so keep() lets it stand and the user is not asked
		// to sign in again.
		if (reply.statusCode() == 401) {
			log_error(false, k_module, __FILE__, __LINE__, "velto token refresh failed, need login");
			if (self)
				self->tokenValid = false;
			VTOLoginUserInfo::instance()->clearLoginInfo();
		} else {
			keep();
		}
		loop.quit();
	};
	// The wait ends with its answer even while the application exits.
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);
	wait_for(loop, timeout);
}

// Returns true when a user record was saved, be it from this request or from the join that follows
// the terms dialog. On false the user has not necessarily seen an alert: a time-out, refused terms
// and a failed join of a login other than cloud B2B are just logged.
bool VTOLoginDataHandler::getVeltoUserInfoFromRemote(const QList<QNetworkCookie> &cookies, const QString &url,
						     int method)
{
	bool result = false;
	// The first attempt goes out with "agreement" false. If the back end answers that the terms
	// are not agreed, showTermsAndJoinLogin asks the user and the join follows.
	const QJsonObject body{
		{"accessToken", zrb2bTokenObject.value(QLatin1String("access_token")).toString()},
		{"serviceId", zrb2bServiceId},
		{"agreement", false},
	};
	const QByteArray bodyBytes = QJsonDocument(body).toJson();
	QUrl target(url);
	// A null fragment removes the "#" part from the address that is sent. The caller's url stays
	// as it is, because the terms step searches its text.
	target.setFragment(QString());

	QEventLoop loop;
	QPointer<QEventLoop> waiting(&loop);
	QPointer<VTOLoginDataHandler> self(this);
	const int timeout = veltoNetRequestTimeout();

	vto::http::Request request;
	request.method(method)
		.hmacUrl(target, gatewayHmacKey())
		.rawHeaders(getCommonRequestHeaders(true))
		.body(bodyBytes)
		.cookie(cookies)
		.additional(own_cookies_only)
		.jsonContentType()
		.withLog()
		.checkResult(status_is_200);
	vto::service::Call call;
	call.receiver = &loop;
	call.timeoutMs = timeout;
	call.okReply = [self, cookies, target, &result, &loop](const vto::http::Reply &reply) {
		const login_replies::UserInfo info = login_replies::readUserInfo(reply.data());
		if (!info.record || !self) {
			// Saving it would replace the stored login with nothing.
			log_error(false, k_module, __FILE__, __LINE__, "velto user info answer is no JSON object");
			const VTOErrorHandler::ExtraData extra =
				login_extra(target, self ? self->loginName : QString());
			VTOErrorHandler::instance()->directShowAlert(login_error_record(reply, extra), nullptr, extra);
			loop.quit();
			return;
		}
		// Saving comes before result turns true, so a caller that sees true can rely on the store
		// having been given the new login.
		self->saveVeltoUserInfo(*info.record, reply.header(QNetworkRequest::SetCookieHeader));
		vto_set_manual_cookies(QLatin1String(k_cloud_b2b), QVariant::fromValue(cookies));
		log_info(false, k_module, __FILE__, __LINE__, "get velto user info success!");
		result = true;
		loop.quit();
	};
	call.failReply = [self, cookies, url, bodyBytes, target, &result, waiting](const vto::http::Reply &reply) {
		// A null pointer means the wait is over and its stack frame is gone. This test has to come
		// before any use of result, which refers to a variable of that frame.
		if (!waiting)
			return;
		// A time-out quits with result still false and shows no alert.
		if (reply.isTimeout()) {
			log_warn(false, k_module, __FILE__, __LINE__, "request login init info time out");
			waiting->quit();
			return;
		}
		const QString loginName = self ? self->loginName : QString();
		const VTOErrorHandler::ExtraData extra = login_extra(target, loginName);
		const VTOErrorHandler::RetData record = login_error_record(reply, extra);
		// The loop is left running on this path: the refusal in the dialog or the answer to the
		// join quits it. Quitting here would return false to the caller before the user has
		// decided.
		if (self && record.backendCode == VTOErrorHandler::k_velto_terms_not_agreed) {
			log_warn(false, k_module, __FILE__, __LINE__, "http respose error! user need agree term");
			// Cloud B2B repeats its own request body, which already holds the access token and
			// service id; other logins send back the body of the failed answer.
			const QByteArray joinBody = loginName == QLatin1String(k_cloud_b2b) ? bodyBytes : reply.data();
			self->showTermsAndJoinLogin(url, joinBody, cookies, result, *waiting);
			return;
		}
		VTOErrorHandler::instance()->directShowAlert(record, nullptr, extra);
		waiting->quit();
	};
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);
	wait_for(loop, timeout);
	return result;
}

// Runs inside the failure callback, while loop is still executing further up the stack. A path
// that ends the login must quit loop, and the path that goes on hands it to requestPrivacy, whose
// callbacks quit it; a path that did neither would leave the caller waiting for the guard.
void VTOLoginDataHandler::showTermsAndJoinLogin(const QString &url, const QByteArray &body,
						const QList<QNetworkCookie> &cookies, bool &result, QEventLoop &loop)
{
	QPointer<QEventLoop> waiting(&loop);
	int answer = 0;
	{
		// The enclosing block ends before the join is sent, so the guard is running again in time
		// to bound that request. The dialog is declared later and is thus destroyed first, while
		// the guard is still paused.
		const PausedWaitGuard paused(loop);
		VTOTermsOfAgreeView terms(VTOLoginMainView::existing());
		terms.initView(url.contains(QLatin1String("wumpaspace")) ? QStringLiteral("wumpaspace") : QString());
		answer = terms.exec();
	}
	// An answer other than 1 counts as refusal: result keeps its false and the wait ends.
	if (answer != 1) {
		log_warn(false, k_module, __FILE__, __LINE__, "user select donot agree term.");
		if (waiting)
			waiting->quit();
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "user select agree term.");
	// The caller's wait may have ended while the dialog was open; its
	// result flag is then gone too.
	if (!waiting || !waiting->isRunning())
		return;
	// The general join address is the default. When the failed request already went to the zorp
	// join, the same address is asked again with the same body, except that insert() replaces
	// "agreement": false by true, so token and service id are sent unchanged.
	QString joinUrl = gatewayAuthUrl() + QStringLiteral("/auth/sns/v2/joinLogin");
	QByteArray joinBody = body;
	if (url.contains(QLatin1String("/auth/zorp/v1/joinLogin"))) {
		joinUrl = url;
		QJsonObject object = QJsonDocument::fromJson(body).object();
		object.insert(QStringLiteral("agreement"), true);
		joinBody = QJsonDocument(object).toJson(QJsonDocument::Indented);
	}
	// Returns as soon as the request is sent. The caller's loop, still running, does the waiting.
	requestPrivacy(joinUrl, joinBody, QVariant::fromValue(cookies), result, *waiting);
}

// Sends the join without a wait of its own. Since result belongs to the frame that runs loop, both
// callbacks test waiting before they write to it, and both quit the loop on their way out.
void VTOLoginDataHandler::requestPrivacy(const QString &url, const QByteArray &body, const QVariant &cookies,
					 bool &result, QEventLoop &loop)
{
	QPointer<QEventLoop> waiting(&loop);
	QPointer<VTOLoginDataHandler> self(this);
	const QUrl target(url);
	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.hmacUrl(target, gatewayHmacKey())
		.header(QNetworkRequest::CookieHeader, QVariant::fromValue(cookie_list(cookies)))
		.additional(own_cookies_only)
		.jsonContentType()
		.body(body)
		.withLog()
		.checkResult(status_is_200);
	vto::service::Call call;
	call.timeoutMs = veltoNetRequestTimeout();
	call.okReply = [self, waiting, &result](const vto::http::Reply &reply) {
		if (!waiting)
			return;
		const login_replies::UserInfo info = login_replies::readUserInfo(reply.data());
		if (!info.record || !self) {
			log_error(false, k_module, __FILE__, __LINE__, "velto user info answer is no JSON object");
			result = false;
			waiting->quit();
			return;
		}
		self->saveVeltoUserInfo(*info.record, reply.header(QNetworkRequest::SetCookieHeader));
		log_info(false, k_module, __FILE__, __LINE__, "get velto user info success!");
		result = true;
		waiting->quit();
	};
	call.failReply = [self, waiting, target, &result](const vto::http::Reply &reply) {
		if (!waiting)
			return;
		const login_replies::Failure failure = login_replies::readFailure(reply.data());
		const int status = reply.statusCode();
		// A 202 lands here too, because checkResult accepts nothing but 200. For these three
		// statuses the code and message from the body are logged; other failures get a plain line.
		if (status == 500 || status == 501 || status == 202) {
			const QByteArray message = failure.message.toUtf8();
			log_error(false, k_module, __FILE__, __LINE__,
				  "get velto user info error code =%lld, messgae = %s",
				  static_cast<long long>(failure.code), message.constData());
		} else {
			log_error(false, k_module, __FILE__, __LINE__, "velto login failed");
		}
		// The alert is shown for cloud B2B alone; for other logins a failed join shows in the log
		// and in result.
		if (self && self->loginName == QLatin1String(k_cloud_b2b)) {
			VTOErrorHandler::ExtraData extra;
			extra.phase = QLatin1String(VTOErrPhaseLogin);
			extra.urlPath = url_path(target);
			VTOErrorHandler::instance()->showAlert(network_data(reply), QLatin1String(k_cloud_b2b),
							       QLatin1String(k_default_login_error), extra);
		}
		result = false;
		waiting->quit();
	};
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);
}

// Merges the answer, the session cookie and the details of the login into one record, then gives
// it to the store. loginName must be current when this is called, and for cloud B2B the zrb2b
// members as well; saveEmailSignup, for instance, sets the name first.
void VTOLoginDataHandler::saveVeltoUserInfo(const QJsonObject &reply, const QVariant &setCookie)
{
	log_info(false, k_module, __FILE__, __LINE__, "login success and save velto user info.");
	QJsonObject record = reply;
	set_log_user_codes(login_replies::recordText(reply, "userCode"),
			   login_replies::recordText(reply, "hashedUserCode"));
	log_info(false, k_module, __FILE__, __LINE__, "set user code id and hash code id");

	// Takes the first session cookie and ignores the rest. NameAndValueOnly drops path and expiry,
	// so the record holds the pair "QUIB_SES=value" and not the bare value. Pair and value are
	// both registered as log secrets before they go into the record.
	for (const QNetworkCookie &cookie : cookie_list(setCookie)) {
		if (cookie.name() != k_session_cookie)
			continue;
		const QByteArray raw = cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
		vto_log_add_secret(raw.toStdString());
		vto_log_add_secret(cookie.value().toStdString());
		record.insert(QLatin1String(k_session_cookie), QString::fromUtf8(raw));
		break;
	}

	record.insert(QStringLiteral("login_name"), loginName);
	if (loginName == QLatin1String(k_cloud_b2b)) {
		// The answer gives a lifetime, the record needs a point in time: 3600 received at second
		// 1700000000 is stored as 1700003600. A missing expires_in reads as 0 and stores the
		// current second.
		const qint64 expiresIn = zrb2bTokenObject.value(QLatin1String("expires_in")).toInteger();
		record.insert(QStringLiteral("ZORP_access_token"),
			      zrb2bTokenObject.value(QLatin1String("access_token")).toString());
		record.insert(QStringLiteral("ZORP_refresh_token"),
			      zrb2bTokenObject.value(QLatin1String("refresh_token")).toString());
		record.insert(QStringLiteral("ZORP_expires_in"), QDateTime::currentSecsSinceEpoch() + expiresIn);
		record.insert(QStringLiteral("ZORP_service_id"), zrb2bServiceId);
		record.insert(QStringLiteral("ZORP_service_name"), zrb2bServiceName);
		record.insert(QStringLiteral("ZORP_service_auth_url"), zrb2bServiceAuthUrl);
	}

	VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	// After a successful write the store is told to fetch the login; after a failed one it gets
	// the record directly, so the current run works in both cases.
	if (vto_write_json_cbor(vto_get_user_path(k_user_cache), record)) {
		store->getUserInfoFromCamApp();
	} else {
		// This run keeps the login; the next start asks for it again.
		log_error(false, k_module, __FILE__, __LINE__,
			  "save velto user info failed: the user cache is not written");
		store->setUserInfo(record);
	}
	store->setOwnLogin(true);
}

QImage VTOLoginDataHandler::squareThumbnail(const QImage &image)
{
	// Cuts the centred square whose side is the shorter edge. An image of 300 x 200 is cut at x =
	// 150 - 100 = 50 to 200 x 200, one of 200 x 300 at y = 50. A square image takes the second
	// path with offset 0 and comes back whole.
	const int width = image.width();
	const int height = image.height();
	if (height < width)
		return image.copy(qAbs(width / 2 - height / 2), 0, height, height);
	return image.copy(0, qAbs(height / 2 - width / 2), width, width);
}

bool VTOLoginDataHandler::saveThumbnailFile(const QImage &image, const QString &path)
{
	// The picture is encoded in memory first, so an encoding failure returns before the file is
	// opened.
	QByteArray png;
	QBuffer buffer(&png);
	if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
		return false;
	// Whole or not at all: the old thumbnail stays when writing fails.
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	// The file holds base64 text, not PNG bytes, despite its extension; whoever reads it has to
	// decode it first. The result of write() needs no test, because commit() returns false after a
	// failed write and leaves the old file in place.
	file.write(png.toBase64());
	return file.commit();
}

QString VTOLoginDataHandler::thumbnailFilePath()
{
	return dataSubPath(QStringLiteral("user"), QStringLiteral("veltoThumbnail.png"));
}

// Sends up to two independent requests at once and waits for both. A failed download counts as an
// answer like a good one, so done says that the attempts are over, not that they succeeded; it
// runs inside the wait, before this method returns.
void VTOLoginDataHandler::getVeltoThumbnail(std::function<void()> done)
{
	const VTOLoginUserInfo *store = VTOLoginUserInfo::instance();
	const QString thumbnailUrl = store->getProfileThumbnailUrl();
	const QString serviceId = store->getZORPServiceId();
	log_info(false, k_module, __FILE__, __LINE__, "start download velto thumbnail and zorp service config res");

	const int timeout = veltoNetRequestTimeout();
	QPointer<VTOLoginDataHandler> self(this);
	QEventLoop loop;
	QPointer<QEventLoop> waiting(&loop);
	std::vector<vto::http::Request> batch;
	// Both answers are in, or the only one: then done.
	const auto pending = std::make_shared<int>(0);
	// With two requests the count goes from 2 to 1 on the first answer, which returns early, and
	// to 0 on the second, which calls done and ends the wait. The counter is shared because each
	// callback holds its own copy of this lambda.
	const auto answered = [self, waiting, done, pending] {
		if (--*pending > 0 || !self || !waiting)
			return;
		log_info(false, k_module, __FILE__, __LINE__, "get thumbnail and service config res finished");
		if (done)
			done();
		waiting->quit();
	};
	// Common settings; each request below copies them and adds its own callbacks.
	vto::service::Call each;
	each.receiver = this;
	each.timeoutMs = timeout;

	// Percent-encoding turns an id such as "a/b" into "a%2Fb", which stays one segment. Base and
	// id are filled in by a single arg() call, so a "%2" that the encoding produces is not
	// mistaken for a place marker.
	if (!serviceId.isEmpty()) {
		// The id comes from the store: it names one path segment, nothing more.
		const QString configUrl = VTONetUrlValues::VELTO_ZORP_SERVICE_CONFIG_API_ACT().arg(
			vto_get_gpop_connection().apiBase, QString::fromLatin1(QUrl::toPercentEncoding(serviceId)));
		vto::http::Request config;
		config.method(vto::http::Request::Get)
			.hmacUrl(QUrl(configUrl), gatewayHmacKey())
			.rawHeader("Cookie", store->getSessionCookie())
			.additional(own_cookies_only)
			.withLog();
		vto::service::Call call = each;
		call.okReply = [self, answered](const vto::http::Reply &reply) {
			if (self) {
				// A body that is no JSON object gives an empty configuration, and
				// downloadZRB2BServiceRes is still called.
				self->zrb2bServiceConfig = QJsonDocument::fromJson(reply.data()).object();
				self->downloadZRB2BServiceRes(false);
			}
			answered();
		};
		call.failReply = [self, configUrl, answered](const vto::http::Reply &reply) {
			log_warn(false, k_module, __FILE__, __LINE__, "get zorp service data failed.");
			VTOErrorHandler::ExtraData extra;
			extra.urlPath = url_path(QUrl(configUrl));
			const VTOErrorHandler::RetData record = VTOErrorHandler::instance()->getAlertString(
				network_data(reply), QLatin1String(k_cloud_b2b), QString(), extra);
			VTOErrorHandler::instance()->printLog(record);
			// The configuration is replaced on failure as well, by what readServiceConfig takes
			// from the error body. The error state is set for one back-end code and is not reset
			// here for others.
			if (self) {
				if (record.backendCode == k_zorp_service_error)
					self->zrb2bServiceErrorState = true;
				self->zrb2bServiceConfig = login_replies::readServiceConfig(reply.data());
			}
			answered();
		};
		vto::service::frameThroughExit(config, call);
		batch.push_back(config);
	}

	if (!thumbnailUrl.isEmpty()) {
		vto::http::Request thumbnail;
		// Unlike the configuration request this one carries neither signature nor session cookie:
		// the address is fetched as it stands in the store.
		thumbnail.method(vto::http::Request::Get)
			.url(QUrl(thumbnailUrl))
			.withLog()
			.additional([](QNetworkRequest &sent) {
				// An https picture must not come back over plain http.
				sent.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
						  QNetworkRequest::NoLessSafeRedirectPolicy);
			});
		vto::service::Call call = each;
		call.ok = [answered](const QByteArray &body) {
			// fromData returns a null image when the body is no picture Qt can read; testing that
			// first keeps squareThumbnail and the file out of it. Each outcome goes on to
			// answered(), or the wait would last until the guard.
			const QImage image = QImage::fromData(body);
			if (image.isNull() || !saveThumbnailFile(squareThumbnail(image), thumbnailFilePath()))
				log_warn(false, k_module, __FILE__, __LINE__, "get velto user thubnail failed.");
			else
				log_info(false, k_module, __FILE__, __LINE__, "get velto user thubnail success.");
			answered();
		};
		call.fail = [answered](int, const QByteArray &, QNetworkReply::NetworkError) {
			log_warn(false, k_module, __FILE__, __LINE__, "get velto user thubnail failed.");
			answered();
		};
		vto::service::frameThroughExit(thumbnail, call);
		batch.push_back(thumbnail);
	}

	// With nothing to send no callback would ever quit the loop, so done is called directly.
	if (batch.empty()) {
		if (done)
			done();
		return;
	}

	*pending = int(batch.size());
	// The full count is in place before the first send, so an early answer cannot bring it to 0
	// while the second request is still to go.
	for (const vto::http::Request &request : batch)
		vto::service::send(request);
	wait_for(loop, timeout);
}

namespace {

vto::http::Request sns_probe(const QString &requestUrl, const QByteArray &key)
{
	vto::http::Request request;
	request.method(vto::http::Request::Get)
		.hmacUrl(QUrl(requestUrl), key)
		// Only the gateway's own answer counts: its redirect to the platform
		// is the sign-in, and no cookie of it is kept.
		.additional([](QNetworkRequest &r) {
			r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
			r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
			r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
		});
	return request;
}

} // namespace

// Asks the gateway and blocks until it answers. A status from 1 to 399 means the sign-in is
// offered: a 302 to the platform counts, a 404 does not, and neither does 0, the value left when
// no HTTP status came back.
bool VTOLoginDataHandler::snsLoginOffered(const QString &requestUrl)
{
	int status = 0;
	bool finished = false;
	QEventLoop loop;
	vto::http::Request request = sns_probe(requestUrl, gatewayHmacKey());
	const auto answered = [&status, &finished, &loop](const vto::http::Reply &reply) {
		status = reply.statusCode();
		finished = true;
		loop.quit();
	};
	vto::service::Call call;
	call.receiver = &loop;
	call.timeoutMs = veltoNetRequestTimeout();
	call.okReply = answered;
	call.failReply = answered;
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);
	// quit() has no effect on a loop that is not running yet. If the answer came during send(),
	// entering exec() would wait for a quit that is already past, hence the flag.
	if (!finished)
		loop.exec();
	const bool offered = status > 0 && status < 400;
	if (!offered)
		log_warn(false, k_module, __FILE__, __LINE__, "the back end offers no such sign-in, status %d", status);
	return offered;
}

// The non-blocking counterpart of snsLoginOffered, with the same rule for the status. The verdict
// goes to done, and receiver stands for the object whose life the answer is tied to.
void VTOLoginDataHandler::probeSnsLogin(const QString &requestUrl, QObject *receiver,
					std::function<void(bool offered)> done)
{
	vto::http::Request request = sns_probe(requestUrl, gatewayHmacKey());
	const auto answered = [done](const vto::http::Reply &reply) {
		const int status = reply.statusCode();
		if (done)
			done(status > 0 && status < 400);
	};
	vto::service::Call call;
	call.receiver = receiver;
	call.timeoutMs = veltoNetRequestTimeout();
	call.okReply = answered;
	call.failReply = answered;
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);
}
