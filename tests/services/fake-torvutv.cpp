#include "fake-torvutv.h"
#include "server-thread.h"

#include <libgatesign/sign-manager.h>

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QThread>

#include <mutex>
#include <string>

namespace vto::services {

namespace {

constexpr const char *k_authorize_path = "/oauth/authorize";
constexpr const char *k_redirect_path = "/oauth/callback";
constexpr const char *k_token_path = "/oauth/token";
constexpr const char *k_channels_path = "/tv/channels";
constexpr const char *k_user_path = "/tv/user";
constexpr const char *k_lives_path = "/tv/lives";
constexpr const char *k_comment_options_path = "/tv/comment-options";
constexpr const char *k_upload_path = "/tv/images";
constexpr const char *k_default_head_path = "/img/default-head.png";

QString torvu_method(QHttpServerRequest::Method method)
{
	switch (method) {
	case QHttpServerRequest::Method::Get:
		return QStringLiteral("GET");
	case QHttpServerRequest::Method::Post:
		return QStringLiteral("POST");
	default:
		return QStringLiteral("OTHER");
	}
}

QHttpServerResponse torvu_answer(int status, const QByteArray &body,
				 const QByteArray &type = "application/json; charset=UTF-8")
{
	return QHttpServerResponse(type, body, QHttpServerResponse::StatusCode(status));
}

std::string torvu_sign(const QByteArray &key, const std::string &url, const std::string &msgpad)
{
	ISignManager *signer = getSignManager(key.constData());
	if (!signer)
		return {};
	size_t length = 0;
	signer->sign(url.c_str(), nullptr, &length, msgpad.c_str());
	std::string out(length, '\0');
	signer->sign(url.c_str(), out.data(), &length, msgpad.c_str());
	signer->release();
	out.resize(out.find('\0'));
	return out;
}

// The gateway's check, made independently of the studio's signing: the URL
// up to "msgpad" signed again with the key gives the URL received.
bool torvu_signature_ok(const QByteArray &key, const QUrl &url)
{
	const std::string received = url.toString(QUrl::FullyEncoded).toStdString();
	size_t at = received.find("&msgpad=");
	if (at == std::string::npos)
		at = received.find("?msgpad=");
	if (at == std::string::npos)
		return false;
	const QUrlQuery query(url);
	const std::string msgpad = query.queryItemValue(QStringLiteral("msgpad")).toStdString();
	if (msgpad.empty() || query.queryItemValue(QStringLiteral("md")).isEmpty())
		return false;
	return torvu_sign(key, received.substr(0, at), msgpad) == received;
}

// The part named name of a multipart/form-data body.
bool torvu_multipart_part(const QByteArray &contentType, const QByteArray &body, const QByteArray &name,
			  QString &fileName, QByteArray &data)
{
	const int at = contentType.indexOf("boundary=");
	if (at < 0)
		return false;
	QByteArray boundary = contentType.mid(at + 9);
	if (boundary.startsWith('"'))
		boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
	const QByteArray delimiter = "--" + boundary;
	qsizetype from = body.indexOf(delimiter);
	while (from >= 0) {
		from += delimiter.size();
		if (body.mid(from, 2) == "--")
			return false;
		const qsizetype next = body.indexOf(delimiter, from);
		if (next < 0)
			return false;
		QByteArray part = body.mid(from, next - from);
		if (part.startsWith("\r\n"))
			part = part.mid(2);
		if (part.endsWith("\r\n"))
			part.chop(2);
		const qsizetype headEnd = part.indexOf("\r\n\r\n");
		if (headEnd >= 0) {
			const QByteArray head = part.left(headEnd);
			if (head.contains("name=\"" + name + "\"")) {
				const qsizetype fn = head.indexOf("filename=\"");
				if (fn >= 0) {
					const qsizetype start = fn + 10;
					fileName = QString::fromUtf8(head.mid(start, head.indexOf('"', start) - start));
				}
				data = part.mid(headEnd + 4);
				return true;
			}
		}
		from = next;
	}
	return false;
}

// A Cookie header's pairs, whatever their order.
QMap<QString, QString> torvu_cookie_pairs(const QString &header)
{
	QMap<QString, QString> pairs;
	for (const QString &part : header.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
		const qsizetype at = part.indexOf(QLatin1Char('='));
		if (at > 0)
			pairs.insert(part.left(at).trimmed(), part.mid(at + 1).trimmed());
	}
	return pairs;
}

QByteArray torvu_replace(QByteArray body, const QString &base, const QString &redirect, const QString &code)
{
	body.replace("{base}", base.toUtf8());
	body.replace("{redirect}", redirect.toUtf8());
	body.replace("{code}", code.toUtf8());
	return body;
}

} // namespace

QByteArray torvuPng()
{
	return QByteArray::fromBase64(
		"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5E"
		"rkJggg==");
}

struct FakeTorvuTV::Impl {
	ServerThread server;
	mutable std::mutex mutex;
	QString cookieHeader = QStringLiteral("KVID_SES=ses-4d2a9f; kvid_inf=inf-77b1; KVID_AUT=aut-0c3e");
	QString code = QStringLiteral("c0de-5Zq8");
	QString clientId = QStringLiteral("Rt5WpQ8zLm2XcV7bNh4K");
	QString clientSecret = QStringLiteral("Wq4TzP7mRx");
	QByteArray hmacKey = "torvu-gateway-key-3";
	QString accessToken = QStringLiteral("tv-access-8Kq2");
	QMap<QString, QByteArray> pages;
	QByteArray tokenReply;
	QList<TorvuChannel> channels;
	QByteArray userInfoReply;
	QByteArray livesReply = "{\"meta\":[]}";
	QByteArray commentOptionsReply = "{}";
	QByteArray uploadReply;
	QMap<QString, QList<TorvuFault>> faults;
	QList<TorvuSeenRequest> seen;

	QString base() const { return server.baseUrl(); }

	TorvuSeenRequest read(const QString &route, const QHttpServerRequest &request) const
	{
		TorvuSeenRequest seenRequest;
		seenRequest.route = route;
		seenRequest.method = torvu_method(request.method());
		seenRequest.url = request.url();
		seenRequest.path = request.url().path();
		seenRequest.query = QUrlQuery(request.url());
		seenRequest.rawQuery = request.url().query(QUrl::FullyEncoded);
		for (const auto &[name, value] : request.headers()) {
			const QString key = QString::fromLatin1(name).toLower();
			auto it = seenRequest.headers.find(key);
			if (it == seenRequest.headers.end())
				seenRequest.headers.insert(key, value);
			else
				*it += ", " + value;
		}
		seenRequest.body = request.body();
		return seenRequest;
	}

	QHttpServerResponse handle(const QString &route, const QHttpServerRequest &request, const Handler &handler,
				   bool open)
	{
		TorvuSeenRequest seenRequest = read(route, request);
		int delayMs = 0;
		int status = 200;
		bool useHandler = false;
		QHttpServerResponse response = torvu_answer(500, "{}");
		{
			std::lock_guard lock(mutex);
			seenRequest.signatureOk = torvu_signature_ok(hmacKey, seenRequest.url);
			seenRequest.accountCookie = torvu_cookie_pairs(QString::fromUtf8(
							    seenRequest.headers.value(QStringLiteral("cookie")))) ==
						    torvu_cookie_pairs(cookieHeader);
			auto fault = faults.find(route);
			if (fault != faults.end() && !fault->isEmpty()) {
				TorvuFault &first = fault->first();
				status = first.status ? first.status : 200;
				delayMs = first.delayMs;
				response = torvu_answer(status, first.body);
				if (first.times > 0 && --first.times == 0)
					fault->removeFirst();
			} else if (!open && !seenRequest.accountCookie) {
				status = 401;
				response = torvu_answer(status, "{\"code\":401,\"message\":\"login required\"}");
			} else if (handler) {
				useHandler = true;
			} else {
				response = dispatch(seenRequest, status);
			}
		}
		// An added route's handler may call the fake's own methods.
		if (useHandler) {
			response = handler(seenRequest);
			status = int(response.statusCode());
		}
		{
			std::lock_guard lock(mutex);
			seenRequest.status = status;
			seen << seenRequest;
		}
		if (delayMs > 0)
			QThread::msleep(delayMs);
		return response;
	}

	QHttpServerResponse dispatch(TorvuSeenRequest &request, int &status)
	{
		const QString &route = request.route;
		if (route == torvu_route::page) {
			if (!pages.contains(request.path)) {
				status = 404;
				return torvu_answer(status, "not found", "text/html");
			}
			return torvu_answer(200, torvu_replace(pages.value(request.path), base(), redirect(), code),
					    "text/html; charset=UTF-8");
		}
		if (route == torvu_route::token) {
			const QUrlQuery &query = request.query;
			if (query.queryItemValue(QStringLiteral("grant_type")) != QLatin1String("authorization_code") ||
			    query.queryItemValue(QStringLiteral("client_id")) != clientId ||
			    query.queryItemValue(QStringLiteral("client_secret")) != clientSecret ||
			    query.queryItemValue(QStringLiteral("code")) != code) {
				status = 400;
				return torvu_answer(status, "{\"error\":\"invalid_grant\"}");
			}
			if (!tokenReply.isNull())
				return torvu_answer(200, tokenReply);
			return torvu_answer(200, QJsonDocument(QJsonObject{{"access_token", accessToken},
									   {"refresh_token", "tv-refresh-1Hc"},
									   {"token_type", "bearer"},
									   {"expires_in", "3600"}})
							 .toJson(QJsonDocument::Compact));
		}
		if (route == torvu_route::channels) {
			QJsonArray meta;
			for (const TorvuChannel &channel : std::as_const(channels))
				meta.append(QJsonObject{{"channelId", channel.channelId},
							{"channelName", channel.channelName},
							{"channelEmblem", emblemUrl(channel)}});
			return torvu_answer(200,
					    QJsonDocument(QJsonObject{{"meta", meta}}).toJson(QJsonDocument::Compact));
		}
		if (route == torvu_route::user) {
			if (!userInfoReply.isNull())
				return torvu_answer(200, userInfoReply);
			return torvu_answer(200, QJsonDocument(QJsonObject{{"nick_name", "Mina Park"},
									   {"image_url", base() + "/img/mina.png"}})
							 .toJson(QJsonDocument::Compact));
		}
		if (route == torvu_route::emblem)
			return torvu_answer(200, torvuPng(), "image/png");
		if (route == torvu_route::lives)
			return torvu_answer(200, livesReply);
		if (route == torvu_route::commentOptions)
			return torvu_answer(200, commentOptionsReply);
		if (route == torvu_route::upload) {
			if (!torvu_multipart_part(request.headers.value(QStringLiteral("content-type")), request.body,
						  "imageFile", request.fileName, request.fileData)) {
				status = 400;
				return torvu_answer(status, "{\"error\":\"no imageFile\"}");
			}
			if (!uploadReply.isNull())
				return torvu_answer(200, uploadReply);
			return torvu_answer(200, QJsonDocument(QJsonObject{{"imageUrl", base() + "/images/1.png"}})
							 .toJson(QJsonDocument::Compact));
		}
		status = 404;
		return torvu_answer(status, "{}");
	}

	QString redirect() const { return base() + QLatin1String(k_redirect_path); }

	QString emblemUrl(const TorvuChannel &channel) const
	{
		if (!channel.emblemUrl.isEmpty())
			return torvu_replace(channel.emblemUrl.toUtf8(), base(), redirect(), code);
		return base() + QStringLiteral("/emblems/%1.png").arg(channel.channelId);
	}

	void routeTo(const QString &path, const QString &route, Handler handler = {}, bool open = false)
	{
		server.route(path, [this, route, handler, open](const QHttpServerRequest &request) {
			return handle(route, request, handler, open);
		});
	}
};

FakeTorvuTV::FakeTorvuTV() : d(std::make_unique<Impl>())
{
	// The default chain: the authorize page sends the browser to the
	// redirect URL with the code.
	d->pages.insert(QLatin1String(k_authorize_path),
			"<html><script>location.replace(\"{redirect}?code={code}&state=s1\");</script></html>");
}

FakeTorvuTV::~FakeTorvuTV()
{
	stop();
}

bool FakeTorvuTV::start()
{
	if (!d->server.start())
		return false;
	d->routeTo(QLatin1String(k_authorize_path), torvu_route::page);
	d->routeTo(QLatin1String(k_redirect_path), torvu_route::page);
	d->routeTo(QLatin1String(k_token_path), torvu_route::token);
	d->routeTo(QLatin1String(k_channels_path), torvu_route::channels);
	d->routeTo(QLatin1String(k_user_path), torvu_route::user);
	d->routeTo(QLatin1String(k_lives_path), torvu_route::lives);
	d->routeTo(QLatin1String(k_comment_options_path), torvu_route::commentOptions);
	d->routeTo(QLatin1String(k_upload_path), torvu_route::upload);
	d->routeTo(QLatin1String(k_default_head_path), torvu_route::emblem, {}, true);
	std::lock_guard lock(d->mutex);
	for (auto it = d->pages.cbegin(); it != d->pages.cend(); ++it)
		if (it.key().startsWith(QLatin1String("/login/")))
			d->routeTo(it.key(), torvu_route::page);
	for (const TorvuChannel &channel : std::as_const(d->channels))
		d->routeTo(QStringLiteral("/emblems/%1.png").arg(channel.channelId), torvu_route::emblem, {}, true);
	return true;
}

void FakeTorvuTV::stop()
{
	d->server.stop();
}

QString FakeTorvuTV::baseUrl() const
{
	return d->base();
}

QString FakeTorvuTV::authorizeUrl() const
{
	return d->base() + QLatin1String(k_authorize_path);
}

QString FakeTorvuTV::redirectUrl() const
{
	return d->redirect();
}

QString FakeTorvuTV::defaultHeadImageUrl() const
{
	return d->base() + QLatin1String(k_default_head_path);
}

QString FakeTorvuTV::cookieHeader() const
{
	std::lock_guard lock(d->mutex);
	return d->cookieHeader;
}

void FakeTorvuTV::setCookieHeader(const QString &header)
{
	std::lock_guard lock(d->mutex);
	d->cookieHeader = header;
}

QString FakeTorvuTV::code() const
{
	std::lock_guard lock(d->mutex);
	return d->code;
}

void FakeTorvuTV::setCode(const QString &code)
{
	std::lock_guard lock(d->mutex);
	d->code = code;
}

QString FakeTorvuTV::clientId() const
{
	return d->clientId;
}

QString FakeTorvuTV::clientSecret() const
{
	return d->clientSecret;
}

QByteArray FakeTorvuTV::hmacKey() const
{
	return d->hmacKey;
}

void FakeTorvuTV::setPage(const QString &path, const QByteArray &body)
{
	bool added = false;
	{
		std::lock_guard lock(d->mutex);
		added = !d->pages.contains(path);
		d->pages.insert(path, body);
	}
	if (added && path.startsWith(QLatin1String("/login/")) && d->server.port() > 0)
		d->routeTo(path, torvu_route::page);
}

void FakeTorvuTV::setTokenReply(const QByteArray &body)
{
	std::lock_guard lock(d->mutex);
	d->tokenReply = body;
}

QString FakeTorvuTV::accessToken() const
{
	return d->accessToken;
}

void FakeTorvuTV::setChannels(const QList<TorvuChannel> &channels)
{
	{
		std::lock_guard lock(d->mutex);
		d->channels = channels;
	}
	if (d->server.port() > 0)
		for (const TorvuChannel &channel : channels)
			d->routeTo(QStringLiteral("/emblems/%1.png").arg(channel.channelId), torvu_route::emblem, {},
				   true);
}

void FakeTorvuTV::setUserInfoReply(const QByteArray &body)
{
	std::lock_guard lock(d->mutex);
	d->userInfoReply = body;
}

void FakeTorvuTV::setLivesReply(const QByteArray &body)
{
	std::lock_guard lock(d->mutex);
	d->livesReply = body;
}

void FakeTorvuTV::setCommentOptionsReply(const QByteArray &body)
{
	std::lock_guard lock(d->mutex);
	d->commentOptionsReply = body;
}

void FakeTorvuTV::setUploadReply(const QByteArray &body)
{
	std::lock_guard lock(d->mutex);
	d->uploadReply = body;
}

void FakeTorvuTV::fail(const QString &route, const TorvuFault &fault)
{
	std::lock_guard lock(d->mutex);
	d->faults[route].append(fault);
}

void FakeTorvuTV::route(const QString &path, const QString &name, Handler handler, bool open)
{
	d->routeTo(path, name, std::move(handler), open);
}

QList<TorvuSeenRequest> FakeTorvuTV::requests() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QList<TorvuSeenRequest> FakeTorvuTV::requests(const QString &route) const
{
	std::lock_guard lock(d->mutex);
	QList<TorvuSeenRequest> result;
	for (const TorvuSeenRequest &request : std::as_const(d->seen))
		if (request.route == route)
			result << request;
	return result;
}

void FakeTorvuTV::clearRequests()
{
	std::lock_guard lock(d->mutex);
	d->seen.clear();
}

QByteArray FakeTorvuTV::settingsText() const
{
	const QByteArray base = d->base().toUtf8();
	return "[backend]\nbase_url=" + base + "\npc_hmac_key=" + d->hmacKey + "\n[torvutv]\nauthorize_url=" + base +
	       k_authorize_path + "\nauthorize_redirect_url=" + base + k_redirect_path + "\ntoken_url=" + base +
	       k_token_path + "\nchannel_list_url=" + base + k_channels_path + "\nuser_info_url=" + base + k_user_path +
	       "\ndefault_head_image_url=" + base + k_default_head_path + "\nlives_url=%1" + k_lives_path +
	       "?channelId=%2" + "\ncomment_options_url=" + base + k_comment_options_path + "?liveId=%1" +
	       "\nupload_image_url=" + base + k_upload_path + "?channelId=%1" +
	       "\nstream_info_url=%1/tv/stream-info?channelId=%2\nquick_start_url=%1/tv/quick-start?channelId=%2"
	       "\nopen_url=%1/tv/open?liveId=%2\nclose_url=%1/tv/close?liveId=%2\nmodify_url=%1/tv/modify?liveId=%2"
	       "\nstatus_url=%1/tv/status?liveId=%2\nclient_id=" +
	       d->clientId.toUtf8() + "\nclient_secret=" + d->clientSecret.toUtf8() + "\n";
}

} // namespace vto::services
