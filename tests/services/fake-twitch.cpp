#include "fake-twitch.h"
#include "server-thread.h"

#include <harness/test-env.h>
#include <host-api/settings.h>

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>

#include <mutex>

namespace vto::services {

namespace {

constexpr const char *k_twitch_key_route = "GET /helix/streams/key";
constexpr const char *k_twitch_channels_route = "GET /helix/channels";
constexpr const char *k_twitch_videos_route = "GET /helix/videos";

struct TwitchAnswer {
	int status = 200;
	QJsonObject json;
	QByteArray raw; // when set, sent instead of json
	QByteArray contentType = "application/json; charset=utf-8";

	QHttpServerResponse response() const
	{
		const QByteArray body = raw.isNull() ? QJsonDocument(json).toJson(QJsonDocument::Compact) : raw;
		return QHttpServerResponse(contentType, body, QHttpServerResponse::StatusCode(status));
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
		// Helix checks the credentials before anything else.
		const QByteArray client = request.headers.value("client-id");
		if (client.isEmpty())
			return twitchError(401, "Client ID is missing");
		const TwitchChannel *caller = channelOfToken(request.headers.value("authorization"));
		if (!caller || QString::fromUtf8(client) != clientId)
			return twitchError(401, "Invalid OAuth token");

		auto it = faults.find(request.route);
		if (it != faults.end() && !it->isEmpty()) {
			const TwitchFault fault = it->first();
			if (fault.times > 0 && --it->first().times == 0)
				it->removeFirst();
			if (fault.notJson)
				return {200, {}, "<html><body>Bad Gateway</body></html>", "text/html; charset=utf-8"};
			if (!fault.body.isNull())
				return {fault.status ? fault.status : 200, {}, fault.body};
			if (fault.emptyData)
				return {200, QJsonObject{{"data", QJsonArray()}}};
			if (fault.status)
				return twitchError(fault.status, "Scripted failure.");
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
	     {QStringLiteral("/helix/streams/key"), QStringLiteral("/helix/channels"), QStringLiteral("/helix/videos")})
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
