#include "fake-community.h"
#include "gateway-request.h"
#include "server-thread.h"

#include <harness/test-env.h>

#include <QBuffer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <mutex>

namespace vto::services {

namespace {

QHttpServerResponse gavo_json(int status, const QJsonObject &object)
{
	return QHttpServerResponse("application/json", QJsonDocument(object).toJson(QJsonDocument::Compact),
				   QHttpServerResponse::StatusCode(status));
}

QHttpServerResponse gavo_html(const QString &html)
{
	return QHttpServerResponse("text/html; charset=utf-8", html.toUtf8());
}

// A small PNG drawn here, one colour a name.
QByteArray gavo_cover_png(const QString &name)
{
	QImage image(8, 8, QImage::Format_ARGB32);
	image.fill(QColor::fromHsv(int(qHash(name) % 360), 200, 200));
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

// A page that goes to url once loaded.
QString gavo_redirect_page(const QString &url)
{
	const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{url}).toJson(QJsonDocument::Compact));
	return QStringLiteral("<!doctype html><html><body><p>GAVO sign-in</p><script>"
			      "setTimeout(function(){location.href=%1[0];},10);</script></body></html>")
		.arg(quoted);
}

} // namespace

struct FakeCommunity::Impl {
	QString clientId;
	QByteArray clientSecret;
	ServerThread server;
	mutable std::mutex mutex;
	QString rtmpBase = QStringLiteral("rtmp://127.0.0.1:1935/live");
	QString loginCode = QStringLiteral("gavo-login-code-7c2e");
	bool lookAlike = false;
	FakeCommunity::SignIn signIn = FakeCommunity::SignIn::Consent;
	int expiresIn = 7200;
	QList<GavoGroup> groups;
	QMap<QString, QList<GavoFault>> faults;
	QList<GavoSeenRequest> seen;
	QStringList issuedTokens;
	QString token;
	QString refreshToken;
	QStringList lives;
	int counter = 0;

	void routeTo(const QString &route, const QString &path)
	{
		server.route(path, [this, route](const QHttpServerRequest &request) { return handle(route, request); });
	}

	bool takeFault(const QString &route, GavoFault &fault)
	{
		auto it = faults.find(route);
		if (it == faults.end() || it->isEmpty())
			return false;
		fault = it->first();
		if (it->first().times > 0 && --(*it)[0].times == 0)
			it->removeFirst();
		return true;
	}

	QHttpServerResponse handle(const QString &route, const QHttpServerRequest &request)
	{
		GavoSeenRequest seenRequest;
		seenRequest.route = route;
		seenRequest.method = http_method_text(request.method());
		seenRequest.path = request.url().path();
		seenRequest.query = QUrlQuery(request.url());
		seenRequest.url = request.url().toString(QUrl::FullyEncoded).toUtf8();
		for (const auto &[name, value] : request.headers())
			seenRequest.headers.insert(QString::fromLatin1(name).toLower(), value);
		const QByteArray basic = "Basic " + (clientId.toUtf8() + ':' + clientSecret).toBase64();
		seenRequest.basicOk = seenRequest.headers.value("authorization") == basic;
		std::lock_guard lock(mutex);
		QHttpServerResponse response = dispatch(seenRequest);
		seenRequest.status = int(response.statusCode());
		seen << seenRequest;
		return response;
	}

	QJsonObject tokenReply(bool withExpiry)
	{
		++counter;
		token = QStringLiteral("gavo-access-%1-f00d").arg(counter);
		refreshToken = QStringLiteral("gavo-refresh-%1-beef").arg(counter);
		issuedTokens << token;
		QJsonObject reply{{"access_token", token}, {"refresh_token", refreshToken}, {"token_type", "bearer"}};
		if (withExpiry)
			reply.insert("expires_in", expiresIn);
		return reply;
	}

	QHttpServerResponse dispatch(const GavoSeenRequest &request)
	{
		const QString path = request.path;
		if (request.route == gavo_route::authorize) {
			const QString redirect = request.query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
			const QString state = QString::fromLatin1(
				QUrl::toPercentEncoding(request.query.queryItemValue("state", QUrl::FullyDecoded)));
			const QString code = QString::fromLatin1(QUrl::toPercentEncoding(loginCode));
			QString answer;
			switch (signIn) {
			case FakeCommunity::SignIn::Consent:
				answer = "code=" + code + "&state=" + state;
				break;
			case FakeCommunity::SignIn::Deny:
				answer = "error=access_denied&error_description=The+user+denied&state=" + state;
				break;
			case FakeCommunity::SignIn::ForgedState:
				answer = "code=stolen-code&state=c3RhdGUtb2YtYW5vdGhlcg";
				break;
			case FakeCommunity::SignIn::NoState:
				answer = "code=stolen-code";
				break;
			case FakeCommunity::SignIn::NoCode:
				answer = "state=" + state;
				break;
			case FakeCommunity::SignIn::Stay:
				return gavo_html(QStringLiteral("<!doctype html><html><body>sign in</body></html>"));
			}
			const QString real = redirect + "?" + answer;
			if (!lookAlike)
				return gavo_html(gavo_redirect_page(real));
			// The same text with more after it: another path, and the code of someone else.
			return gavo_html(gavo_redirect_page(redirect + "-look/?code=stolen-code&next=" +
							    QString::fromLatin1(QUrl::toPercentEncoding(real))));
		}
		if (request.route == QLatin1String("lookalike")) {
			const QString next = request.query.queryItemValue("next", QUrl::FullyDecoded);
			return gavo_html(gavo_redirect_page(next));
		}
		if (request.route == QLatin1String("callback"))
			return gavo_html(QStringLiteral("<!doctype html><html><body>signed in</body></html>"));
		if (request.route == gavo_route::cover)
			return QHttpServerResponse("image/png", gavo_cover_png(path.section('/', -1)));

		GavoFault fault;
		const bool faulty = takeFault(request.route, fault);
		if (faulty && fault.kind == GavoFault::Answer)
			return gavo_json(fault.status, {{"result_code", fault.resultCode},
							{"result_data", QJsonObject{{"message", "scripted"}}}});

		if (request.route == gavo_route::token || request.route == gavo_route::refresh) {
			if (!request.basicOk)
				return gavo_json(401, {{"error", "invalid_client"}});
			if (request.route == gavo_route::token &&
			    request.query.queryItemValue("code", QUrl::FullyDecoded) != loginCode)
				return gavo_json(400, {{"error", "invalid_grant"}});
			if (request.route == gavo_route::refresh &&
			    request.query.queryItemValue("refresh_token", QUrl::FullyDecoded) != refreshToken)
				return gavo_json(400, {{"error", "invalid_grant"}});
			if (faulty && fault.kind == GavoFault::NoToken)
				return gavo_json(200, {{"token_type", "bearer"}});
			return gavo_json(200, tokenReply(!(faulty && fault.kind == GavoFault::NoExpiry)));
		}

		const QString accessToken = request.query.queryItemValue("access_token", QUrl::FullyDecoded);
		if (accessToken.isEmpty() || !issuedTokens.contains(accessToken))
			return gavo_json(401,
					 {{"result_code", 401}, {"result_data", QJsonObject{{"message", "token"}}}});
		if (request.route == gavo_route::groups) {
			QJsonArray list;
			for (const GavoGroup &group : std::as_const(groups))
				list.append(
					QJsonObject{{"gavo_key", group.key},
						    {"name", group.name},
						    {"cover", group.cover.isEmpty()
								      ? QString()
								      : server.baseUrl() + "/covers/" + group.cover}});
			return gavo_json(200, {{"result_code", 1}, {"result_data", QJsonObject{{"gavos", list}}}});
		}
		if (request.route == gavo_route::liveCreate) {
			const QString key = request.query.queryItemValue("gavo_key", QUrl::FullyDecoded);
			const QString liveId = QStringLiteral("gavo-live-%1").arg(++counter);
			lives << liveId;
			return gavo_json(200, {{"result_code", 1},
					       {"result_data", QJsonObject{{"live_id", liveId},
									   {"stream_key", "key-" + liveId},
									   {"publish_url_without_stream_key", rtmpBase},
									   {"gavo_key", key}}}});
		}
		if (request.route == gavo_route::liveOff) {
			lives.removeAll(request.query.queryItemValue("live_id", QUrl::FullyDecoded));
			return gavo_json(200, {{"result_code", 1}});
		}
		return gavo_json(404, {{"result_code", 404}});
	}
};

FakeCommunity::FakeCommunity(const QString &clientId, const QByteArray &clientSecret) : d(std::make_unique<Impl>())
{
	d->clientId = clientId;
	d->clientSecret = clientSecret;
	d->routeTo(gavo_route::authorize, "/oauth/authorize");
	d->routeTo(gavo_route::token, "/oauth/token");
	d->routeTo(gavo_route::refresh, "/oauth/refresh");
	d->routeTo(gavo_route::groups, "/v1/gavos");
	d->routeTo(gavo_route::liveCreate, "/v1/live/create");
	d->routeTo(gavo_route::liveOff, "/v1/live/off");
	d->routeTo(QStringLiteral("callback"), "/callback");
	d->routeTo(QStringLiteral("lookalike"), "/callback-look/");
}

FakeCommunity::~FakeCommunity()
{
	stop();
}

void FakeCommunity::setSignIn(SignIn answer)
{
	std::lock_guard lock(d->mutex);
	d->signIn = answer;
}

bool FakeCommunity::start()
{
	return d->server.start();
}

void FakeCommunity::stop()
{
	d->server.stop();
}

QString FakeCommunity::baseUrl() const
{
	return d->server.baseUrl();
}

bool FakeCommunity::writeSettings(const QString &path, const QString &redirectUrl, bool append) const
{
	QByteArray content = append ? vto::test::readFile(path) : QByteArray();
	if (!content.isEmpty() && !content.endsWith('\n'))
		content += '\n';
	const QString base = baseUrl();
	const QString redirect = redirectUrl.isEmpty() ? base + "/callback" : redirectUrl;
	content += QStringLiteral("[gavo]\n"
				  "auth_url=%1/oauth/token?code=%3\n"
				  "refresh_token_url=%1/oauth/refresh?refresh_token=%3\n"
				  "category_url=%1/v1/gavos\n"
				  "live_create_url=%1/v1/live/create\n"
				  "live_off_url=%1/v1/live/off\n"
				  "authorize_url=%1/oauth/authorize?client_id=%4&redirect_uri=%5\n"
				  "redirect_url=%2\n"
				  "client_id=%6\n"
				  "client_secret=%7\n")
			   .arg(base, redirect, QStringLiteral("%1"), QStringLiteral("%1"), QStringLiteral("%2"),
				d->clientId, QString::fromUtf8(d->clientSecret))
			   .toUtf8();
	return vto::test::writeFile(path, content);
}

void FakeCommunity::setRtmpBase(const QString &url)
{
	std::lock_guard lock(d->mutex);
	d->rtmpBase = url;
}

void FakeCommunity::setLoginCode(const QString &code)
{
	std::lock_guard lock(d->mutex);
	d->loginCode = code;
}

void FakeCommunity::setLookAlikeFirst(bool on)
{
	std::lock_guard lock(d->mutex);
	d->lookAlike = on;
}

void FakeCommunity::setExpiresIn(int seconds)
{
	std::lock_guard lock(d->mutex);
	d->expiresIn = seconds;
}

void FakeCommunity::setGroups(const QList<GavoGroup> &groups)
{
	{
		std::lock_guard lock(d->mutex);
		d->groups = groups;
	}
	for (const GavoGroup &group : groups)
		if (!group.cover.isEmpty())
			d->server.route("/covers/" + group.cover, [this](const QHttpServerRequest &request) {
				return d->handle(gavo_route::cover, request);
			});
}

void FakeCommunity::fail(const QString &route, const GavoFault &fault)
{
	std::lock_guard lock(d->mutex);
	d->faults[route] << fault;
}

QStringList FakeCommunity::issueToken()
{
	std::lock_guard lock(d->mutex);
	const QJsonObject reply = d->tokenReply(true);
	return {reply.value("access_token").toString(), reply.value("refresh_token").toString()};
}

QString FakeCommunity::currentToken() const
{
	std::lock_guard lock(d->mutex);
	return d->token;
}

QString FakeCommunity::currentRefreshToken() const
{
	std::lock_guard lock(d->mutex);
	return d->refreshToken;
}

QStringList FakeCommunity::openLives() const
{
	std::lock_guard lock(d->mutex);
	return d->lives;
}

QList<GavoSeenRequest> FakeCommunity::requests() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QList<GavoSeenRequest> FakeCommunity::requests(const QString &route) const
{
	QList<GavoSeenRequest> out;
	for (const GavoSeenRequest &request : requests())
		if (request.route == route)
			out << request;
	return out;
}

} // namespace vto::services
