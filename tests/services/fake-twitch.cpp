#include "fake-twitch.h"
#include "server-thread.h"

#include <harness/test-env.h>
#include <host-api/settings.h>

#include <QBuffer>
#include <QColor>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <mutex>

namespace vto::services {

namespace {

constexpr const char *k_twitch_key_route = "GET /helix/streams/key";
constexpr const char *k_twitch_channels_route = "GET /helix/channels";
constexpr const char *k_twitch_videos_route = "GET /helix/videos";
constexpr const char *k_twitch_users_route = "GET /helix/users";
constexpr const char *k_twitch_authorize_route = "GET /oauth2/authorize";
constexpr const char *k_twitch_validate_route = "GET /oauth2/validate";
constexpr const char *k_twitch_done_route = "GET /oauth2/done";
constexpr const char *k_twitch_picture_route = "GET /profile-image.png";

// A picture of one colour, as Twitch serves its users' pictures.
QByteArray twitchPicture(const QString &id)
{
	QImage image(64, 64, QImage::Format_RGB32);
	image.fill(QColor::fromHsv(int(qHash(id) % 360), 160, 200));
	QByteArray png;
	QBuffer buffer(&png);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return png;
}

QString htmlEscaped(const QString &text)
{
	return text.toHtmlEscaped();
}

struct TwitchAnswer {
	int status = 200;
	QJsonObject json;
	QByteArray raw; // when set, sent instead of json
	QByteArray contentType = "application/json; charset=utf-8";
	QByteArray location; // a redirect's target

	QHttpServerResponse response() const
	{
		const QByteArray body = raw.isNull() ? QJsonDocument(json).toJson(QJsonDocument::Compact) : raw;
		QHttpServerResponse reply(contentType, body, QHttpServerResponse::StatusCode(status));
		if (!location.isEmpty())
			reply.addHeader("Location", location);
		return reply;
	}
};

// Helix's error body.
TwitchAnswer twitchError(int status, const QString &message)
{
	QString error = QStringLiteral("Bad Request");
	if (status == 401)
		error = QStringLiteral("Unauthorized");
	else if (status == 403)
		error = QStringLiteral("Forbidden");
	else if (status == 404)
		error = QStringLiteral("Not Found");
	else if (status >= 500)
		error = QStringLiteral("Internal Server Error");
	return {status, QJsonObject{{"error", error}, {"status", status}, {"message", message}}};
}

QString twitchMethodName(QHttpServerRequest::Method method)
{
	return method == QHttpServerRequest::Method::Get ? QStringLiteral("GET") : QStringLiteral("OTHER");
}

} // namespace

struct FakeTwitch::Impl {
	ServerThread server;
	mutable std::mutex mutex;
	QString clientId = QStringLiteral("test-client-id");
	QString globalIngestHost = QStringLiteral("127.0.0.1:1");
	QList<TwitchChannel> channels;
	QMap<QString, QStringList> videos; // broadcaster id -> video ids, newest first
	QMap<QString, QList<TwitchFault>> faults;
	QList<TwitchRequest> seen;
	QString signInLogin;
	TwitchSignIn signIn = TwitchSignIn::Authorize;
	QString redirect() const { return server.baseUrl() + QStringLiteral("/oauth2/done"); }

	const TwitchChannel *channelOfLogin(const QString &login) const
	{
		for (const TwitchChannel &channel : channels)
			if (channel.login == login)
				return &channel;
		return nullptr;
	}

	// Twitch's consent page: the account, Authorize and Cancel.
	TwitchAnswer authorize(const TwitchRequest &request)
	{
		const QString redirectUri = request.param("redirect_uri");
		if (request.param("client_id") != clientId)
			return {400, QJsonObject{{"status", 400}, {"message", "invalid client"}}};
		if (redirectUri != redirect())
			return {400, QJsonObject{{"status", 400},
						 {"message", "Parameter redirect_uri does not match registered URI"}}};
		if (request.param("response_type") != QLatin1String("token"))
			return {400, QJsonObject{{"status", 400}, {"message", "unsupported response type"}}};
		const QString state = request.param("state");
		QUrlQuery refusal;
		refusal.addQueryItem("error", "access_denied");
		refusal.addQueryItem("error_description", "The user denied you access");
		refusal.addQueryItem("state", state);
		const QStringList asked = request.param("scope").split(' ', Qt::SkipEmptyParts);
		for (const QString &scope : FakeTwitch::requiredScopes()) {
			if (!asked.contains(scope)) {
				QUrlQuery invalid;
				invalid.addQueryItem("error", "invalid_scope");
				invalid.addQueryItem("error_description", "Missing scope " + scope);
				invalid.addQueryItem("state", state);
				return {302,
					{},
					QByteArray(),
					"text/html",
					(redirectUri + "?" + invalid.toString(QUrl::FullyEncoded)).toUtf8()};
			}
		}
		const TwitchChannel *channel = channelOfLogin(signInLogin);
		if (!channel && !channels.isEmpty())
			channel = &channels.first();
		QUrlQuery granted;
		granted.addQueryItem("access_token", channel ? channel->accessToken : QString());
		granted.addQueryItem("scope", asked.join(' '));
		granted.addQueryItem("state",
				     signIn == TwitchSignIn::ForgedState ? QStringLiteral("forged") + state : state);
		granted.addQueryItem("token_type", "bearer");
		const QString allow = redirectUri + "#" + granted.toString(QUrl::FullyEncoded);
		const QString deny = redirectUri + "?" + refusal.toString(QUrl::FullyEncoded);
		QString press;
		if (signIn == TwitchSignIn::Authorize || signIn == TwitchSignIn::ForgedState)
			press = "authorize";
		else if (signIn == TwitchSignIn::Deny)
			press = "cancel";
		const QString name =
			channel ? (channel->displayName.isEmpty() ? channel->login : channel->displayName) : QString();
		QString page = QStringLiteral(
			"<!doctype html><html><head><meta charset=utf-8><title>Authorize application</title>"
			"<style>body{font-family:sans-serif;background:#0e0e10;color:#efeff1;text-align:center;padding-"
			"top:60px}"
			"a{display:inline-block;margin:12px;padding:10px "
			"28px;border-radius:4px;color:#fff;text-decoration:none}"
			"#authorize{background:#9147ff}#cancel{background:#3a3a3d}</style></head><body>"
			"<h1>twitch (local fake)</h1><p>VeltoCast wants to access your account</p><h2 "
			"id=account>%1</h2>"
			"<p>%2</p><a id=cancel href=\"%3\">Cancel</a><a id=authorize href=\"%4\">Authorize</a>");
		page = page.arg(htmlEscaped(name), htmlEscaped(asked.join(", ")), htmlEscaped(deny),
				htmlEscaped(allow));
		if (!press.isEmpty())
			page += "<script>window.addEventListener('load',()=>setTimeout(()=>document.getElementById('" +
				press + "').click(),200));</script>";
		page += "</body></html>";
		return {200, {}, page.toUtf8(), "text/html; charset=utf-8"};
	}

	TwitchAnswer validate(const TwitchRequest &request) const
	{
		const QByteArray authorization = request.headers.value("authorization");
		const TwitchChannel *caller =
			authorization.startsWith("OAuth ") ? channelOfToken("Bearer " + authorization.mid(6)) : nullptr;
		if (!caller)
			return {401, QJsonObject{{"status", 401}, {"message", "invalid access token"}}};
		QJsonArray scopes;
		for (const QString &scope : FakeTwitch::requiredScopes())
			scopes.append(scope);
		return {200, QJsonObject{{"client_id", clientId},
					 {"login", caller->login},
					 {"scopes", scopes},
					 {"user_id", caller->broadcasterId},
					 {"expires_in", 5011271}}};
	}

	const TwitchChannel *channelOfToken(const QByteArray &authorization) const
	{
		if (!authorization.startsWith("Bearer "))
			return nullptr;
		const QString token = QString::fromUtf8(authorization.mid(7));
		for (const TwitchChannel &channel : channels)
			if (!token.isEmpty() && channel.accessToken == token)
				return &channel;
		return nullptr;
	}

	const TwitchChannel *channelOfId(const QString &id) const
	{
		for (const TwitchChannel &channel : channels)
			if (channel.broadcasterId == id)
				return &channel;
		return nullptr;
	}

	bool scriptedFault(const TwitchRequest &request, TwitchAnswer &answer)
	{
		auto it = faults.find(request.route);
		if (it == faults.end() || it->isEmpty())
			return false;
		const TwitchFault fault = it->first();
		if (fault.times > 0 && --it->first().times == 0)
			it->removeFirst();
		if (fault.notJson)
			answer = {200, {}, "<html><body>Bad Gateway</body></html>", "text/html; charset=utf-8"};
		else if (!fault.body.isNull())
			answer = {fault.status ? fault.status : 200, {}, fault.body};
		else if (fault.emptyData)
			answer = {200, QJsonObject{{"data", QJsonArray()}}};
		else if (fault.status)
			answer = twitchError(fault.status, "Scripted failure.");
		else
			return false;
		return true;
	}

	QHttpServerResponse handle(const QString &path, const QHttpServerRequest &request)
	{
		TwitchRequest seenRequest;
		seenRequest.route = twitchMethodName(request.method()) + " " + path;
		seenRequest.query = QUrlQuery(request.url());
		for (const auto &[name, value] : request.headers()) {
			const QString key = QString::fromLatin1(name).toLower();
			auto it = seenRequest.headers.find(key);
			if (it == seenRequest.headers.end())
				seenRequest.headers.insert(key, value);
			else
				*it += ", " + value;
		}

		std::lock_guard lock(mutex);
		TwitchAnswer answer = dispatch(seenRequest);
		seenRequest.status = answer.status;
		seen << seenRequest;
		return answer.response();
	}

	TwitchAnswer dispatch(const TwitchRequest &request)
	{
		if (request.route == k_twitch_authorize_route)
			return authorize(request);
		if (request.route == k_twitch_done_route)
			return {200,
				{},
				"<!doctype html><html><body>Signed in.</body></html>",
				"text/html; charset=utf-8"};
		if (request.route == k_twitch_picture_route)
			return {200, {}, twitchPicture(request.param("id")), "image/png"};
		if (request.route == k_twitch_validate_route) {
			if (TwitchAnswer scripted; scriptedFault(request, scripted))
				return scripted;
			return validate(request);
		}
		// Helix checks the credentials before anything else.
		const QByteArray client = request.headers.value("client-id");
		if (client.isEmpty())
			return twitchError(401, "Client ID is missing");
		const TwitchChannel *caller = channelOfToken(request.headers.value("authorization"));
		if (!caller || QString::fromUtf8(client) != clientId)
			return twitchError(401, "Invalid OAuth token");

		if (TwitchAnswer scripted; scriptedFault(request, scripted))
			return scripted;

		if (request.route == k_twitch_users_route) {
			const QString name = caller->displayName.isEmpty() ? caller->login : caller->displayName;
			return {200, QJsonObject{{"data",
						  QJsonArray{QJsonObject{{"id", caller->broadcasterId},
									 {"login", caller->login},
									 {"display_name", name},
									 {"type", ""},
									 {"broadcaster_type", ""},
									 {"description", ""},
									 {"profile_image_url",
									  server.baseUrl() + "/profile-image.png?id=" +
										  caller->broadcasterId},
									 {"offline_image_url", ""},
									 {"view_count", 0},
									 {"created_at", "2016-12-14T20:32:28Z"}}}}}};
		}

		if (request.route == k_twitch_key_route) {
			if (!request.hasParam("broadcaster_id") || request.param("broadcaster_id").isEmpty())
				return twitchError(400, "Missing required parameter \"broadcaster_id\"");
			if (request.param("broadcaster_id") != caller->broadcasterId)
				return twitchError(401, "The ID in broadcaster_id must match the user ID found in the "
							"request's OAuth token.");
			return {200, QJsonObject{{"data", QJsonArray{QJsonObject{{"stream_key", caller->streamKey}}}}}};
		}
		if (request.route == k_twitch_channels_route) {
			if (!request.hasParam("broadcaster_id") || request.param("broadcaster_id").isEmpty())
				return twitchError(400, "Missing required parameter \"broadcaster_id\"");
			QJsonArray data;
			if (const TwitchChannel *channel = channelOfId(request.param("broadcaster_id")))
				data.append(QJsonObject{{"broadcaster_id", channel->broadcasterId},
							{"broadcaster_login", channel->login},
							{"broadcaster_name", channel->login},
							{"broadcaster_language", "en"},
							{"game_id", channel->gameName.isEmpty() ? "" : "509658"},
							{"game_name", channel->gameName},
							{"title", "A stream"},
							{"delay", 0},
							{"tags", QJsonArray()},
							{"content_classification_labels", QJsonArray()},
							{"is_branded_content", false}});
			return {200, QJsonObject{{"data", data}}};
		}
		if (request.route == k_twitch_videos_route) {
			if (!request.hasParam("user_id") || request.param("user_id").isEmpty())
				return twitchError(400, "Missing required parameter \"user_id\"");
			const QString userId = request.param("user_id");
			const TwitchChannel *channel = channelOfId(userId);
			QJsonArray data;
			for (const QString &id : videos.value(userId))
				data.append(QJsonObject{{"id", id},
							{"stream_id", id + "0"},
							{"user_id", userId},
							{"user_login", channel ? channel->login : QString()},
							{"title", "A past broadcast"},
							{"url", videoUrl(id)},
							{"type", "archive"},
							{"duration", "1m2s"}});
			return {200, QJsonObject{{"data", data}, {"pagination", QJsonObject()}}};
		}
		return twitchError(404, "Not Found");
	}
};

FakeTwitch::FakeTwitch() : d(std::make_unique<Impl>()) {}

FakeTwitch::~FakeTwitch()
{
	stop();
}

bool FakeTwitch::start()
{
	for (const QString &path :
	     {QStringLiteral("/helix/streams/key"), QStringLiteral("/helix/channels"), QStringLiteral("/helix/videos"),
	      QStringLiteral("/helix/users"), QStringLiteral("/oauth2/authorize"), QStringLiteral("/oauth2/validate"),
	      QStringLiteral("/oauth2/done"), QStringLiteral("/profile-image.png")})
		d->server.route(path, [impl = d.get(), path](const QHttpServerRequest &request) {
			return impl->handle(path, request);
		});
	return d->server.start();
}

void FakeTwitch::stop()
{
	d->server.stop();
}

QString FakeTwitch::baseUrl() const
{
	return d->server.baseUrl();
}

void FakeTwitch::setClientId(const QString &id)
{
	std::lock_guard lock(d->mutex);
	d->clientId = id;
}

QString FakeTwitch::clientId() const
{
	std::lock_guard lock(d->mutex);
	return d->clientId;
}

void FakeTwitch::setGlobalIngestHost(const QString &host)
{
	std::lock_guard lock(d->mutex);
	d->globalIngestHost = host;
}

void FakeTwitch::addChannel(const TwitchChannel &channel)
{
	std::lock_guard lock(d->mutex);
	d->channels << channel;
}

void FakeTwitch::setGameName(const QString &broadcasterId, const QString &gameName)
{
	std::lock_guard lock(d->mutex);
	for (TwitchChannel &channel : d->channels)
		if (channel.broadcasterId == broadcasterId)
			channel.gameName = gameName;
}

void FakeTwitch::setVideos(const QString &broadcasterId, const QStringList &videoIds)
{
	std::lock_guard lock(d->mutex);
	d->videos.insert(broadcasterId, videoIds);
}

QString FakeTwitch::videoUrl(const QString &videoId)
{
	return QStringLiteral("https://www.twitch.tv/videos/") + videoId;
}

void FakeTwitch::setSignIn(const QString &login, TwitchSignIn behaviour)
{
	std::lock_guard lock(d->mutex);
	d->signInLogin = login;
	d->signIn = behaviour;
}

QString FakeTwitch::redirectUrl() const
{
	return d->redirect();
}

QStringList FakeTwitch::requiredScopes()
{
	return {QStringLiteral("channel:read:stream_key"), QStringLiteral("channel:manage:broadcast")};
}

void FakeTwitch::fail(const QString &route, const TwitchFault &fault)
{
	std::lock_guard lock(d->mutex);
	d->faults[route] << fault;
}

QList<TwitchRequest> FakeTwitch::requests() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QList<TwitchRequest> FakeTwitch::requestsTo(const QString &route) const
{
	QList<TwitchRequest> matching;
	for (const TwitchRequest &request : requests())
		if (request.route == route)
			matching << request;
	return matching;
}

QStringList FakeTwitch::routes() const
{
	QStringList names;
	for (const TwitchRequest &request : requests())
		names << request.route;
	return names;
}

void FakeTwitch::route(const QString &path, vto::test::LocalHttpServer::Handler handler)
{
	d->server.route(path, std::move(handler));
}

QByteArray FakeTwitch::settingsText() const
{
	using namespace vto::settings;
	std::lock_guard lock(d->mutex);
	const QList<std::pair<const char *, QString>> values = {
		{k_twitch_api_base_url, d->server.baseUrl()},
		{k_twitch_client_id, d->clientId},
		{k_twitch_global_ingest_host, d->globalIngestHost},
		{"twitch/authorize_url", d->server.baseUrl() + "/oauth2/authorize"},
		{"twitch/token_url", d->server.baseUrl() + "/oauth2/validate"},
		{"twitch/redirect_url", d->redirect()},
	};
	// Every key is "twitch/<name>": one group.
	QByteArray text = "[twitch]\n";
	for (const auto &[key, value] : values)
		text += QByteArray(key).mid(QByteArray(key).indexOf('/') + 1) + "=" + value.toUtf8() + "\n";
	return text;
}

bool FakeTwitch::writeSettings(const QString &path, bool append) const
{
	QByteArray content = append ? vto::test::readFile(path) : QByteArray();
	if (!content.isEmpty() && !content.endsWith('\n'))
		content += '\n';
	return vto::test::writeFile(path, content + settingsText());
}

} // namespace vto::services
