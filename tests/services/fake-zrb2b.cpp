#include "fake-zrb2b.h"
#include "gateway-request.h"
#include "server-thread.h"

#include <QBuffer>
#include <QColor>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <mutex>

namespace vto::services {

namespace {

constexpr const char k_zrb2b_refresh_path[] = "/velto_pc/velto-auth-api/oauth/zorp/refresh";

QHttpServerResponse zrb2b_json(int status, const QJsonObject &object)
{
	return QHttpServerResponse("application/json", QJsonDocument(object).toJson(QJsonDocument::Compact),
				   QHttpServerResponse::StatusCode(status));
}

} // namespace

struct FakeZrb2b::Impl {
	QByteArray key;
	QByteArray session;
	QString serviceId;
	ServerThread server;
	mutable std::mutex mutex;
	QString rtmpBase = QStringLiteral("rtmp://127.0.0.1:1935/live");
	QString accessToken = QStringLiteral("zorp-access-0");
	QString refreshToken = QStringLiteral("zorp-refresh-0");
	int expiresIn = 3600;
	int tokenCounter = 0;
	int liveCounter = 0;
	QList<Zrb2bChannel> channels;
	QMap<QString, Zrb2bLive> lives;
	QMap<QString, QList<Zrb2bScript>> scripts;
	QList<Zrb2bSeenRequest> seen;

	QString servicePath(const QString &below) const
	{
		return QStringLiteral("/partner/zorp/service/") + serviceId + below;
	}

	void routeTo(const QString &route, const QString &path)
	{
		server.route(path, [this, route](const QHttpServerRequest &request) { return handle(route, request); });
	}

	void routeChannel(const QString &channelId)
	{
		routeTo(zrb2b_route::scheduleList, servicePath("/" + channelId + "/lives"));
		routeTo(zrb2b_route::createLive, servicePath("/" + channelId + "/live"));
	}

	void routeLive(const QString &liveId) { routeTo(zrb2b_route::liveInfo, servicePath("/live/" + liveId)); }

	QHttpServerResponse handle(QString route, const QHttpServerRequest &request)
	{
		Zrb2bSeenRequest seenRequest;
		seenRequest.method = http_method_text(request.method());
		if (route == zrb2b_route::liveInfo && seenRequest.method == QLatin1String("PUT"))
			route = zrb2b_route::updateLive;
		seenRequest.route = route;
		seenRequest.path = request.url().path();
		seenRequest.query = QUrlQuery(request.url());
		seenRequest.url = request.url().toString(QUrl::FullyEncoded).toUtf8();
		for (const auto &[name, value] : request.headers())
			seenRequest.headers.insert(QString::fromLatin1(name).toLower(), value);
		seenRequest.body = request.body();
		seenRequest.json = QJsonDocument::fromJson(seenRequest.body).object();
		seenRequest.signatureOk = gateway_signature_ok(key, seenRequest.url);
		std::lock_guard lock(mutex);
		QHttpServerResponse response = dispatch(seenRequest);
		seen << seenRequest;
		return response;
	}

	QHttpServerResponse refuse(Zrb2bSeenRequest &request, const char *why)
	{
		request.status = 401;
		return zrb2b_json(401, {{"code", 401}, {"message", why}});
	}

	QHttpServerResponse dispatch(Zrb2bSeenRequest &request)
	{
		if (!request.signatureOk)
			return refuse(request, "signature not valid");
		if (request.route == zrb2b_route::refresh) {
			if (request.headers.contains("cookie") || request.headers.contains("x-velto-access-token"))
				return refuse(request, "credentials sent with a refresh");
			if (request.query.queryItemValue("serviceId", QUrl::FullyDecoded) != serviceId)
				return refuse(request, "unknown service");
			if (request.json.value("refreshToken").toString() != refreshToken)
				return refuse(request, "refresh token not valid");
		} else {
			if (request.headers.value("cookie") != session)
				return refuse(request, "no login session");
			if (QString::fromUtf8(request.headers.value("x-velto-access-token")) != accessToken)
				return refuse(request, "access token not valid");
		}
		auto script = scripts.find(request.route);
		if (script != scripts.end() && !script->isEmpty()) {
			const Zrb2bScript scripted = script->first();
			if (scripted.times > 0 && --script->first().times == 0)
				script->removeFirst();
			request.status = scripted.status;
			return QHttpServerResponse("application/json", scripted.body,
						   QHttpServerResponse::StatusCode(scripted.status));
		}
		request.status = 200;
		const QString last = request.path.section(QLatin1Char('/'), -1);
		const QString beforeLast = request.path.section(QLatin1Char('/'), -2, -2);
		if (request.route == zrb2b_route::refresh)
			return refresh();
		if (request.route == zrb2b_route::channelList)
			return channelList();
		if (request.route == zrb2b_route::scheduleList)
			return scheduleList(beforeLast, request.query.queryItemValue("status"));
		if (request.route == zrb2b_route::createLive)
			return createLive(beforeLast, request.json);
		if (request.route == zrb2b_route::liveInfo)
			return liveAnswer(last);
		if (request.route == zrb2b_route::updateLive)
			return updateLive(last, request.json);
		request.status = 404;
		return zrb2b_json(404, {});
	}

	QHttpServerResponse refresh()
	{
		++tokenCounter;
		accessToken = QStringLiteral("zorp-access-%1").arg(tokenCounter);
		refreshToken = QStringLiteral("zorp-refresh-%1").arg(tokenCounter);
		return zrb2b_json(
			200,
			{{"access_token", accessToken}, {"refresh_token", refreshToken}, {"expires_in", expiresIn}});
	}

	QHttpServerResponse channelList() const
	{
		QJsonArray array;
		for (const Zrb2bChannel &channel : channels) {
			QJsonObject object{
				{"channelId", channel.channelId},
				{"channelName", channel.name},
				{"channelLink", server.baseUrl() + "/channel/" + channel.channelId},
				{"channelThumbnailUrl", server.baseUrl() + "/avatar/" + channel.channelId + ".png"}};
			if (channel.hasEnabled)
				object.insert("channelEnabled", channel.enabled);
			array.append(object);
		}
		return zrb2b_json(200, {{"channels", array}});
	}

	QJsonObject liveObject(const Zrb2bLive &live) const
	{
		return {{"liveId", live.liveId},
			{"title", live.title},
			{"description", live.description},
			{"reservedAt", live.reservedAt},
			{"status", live.status},
			{"scope", live.scope},
			{"rtmpPath", rtmpBase + "/" + live.streamKey},
			{"liveLink", server.baseUrl() + "/live/" + live.liveId}};
	}

	QHttpServerResponse scheduleList(const QString &channelId, const QString &status) const
	{
		QJsonArray array;
		for (const Zrb2bLive &live : lives)
			if (live.channelId == channelId && live.status == status)
				array.append(liveObject(live));
		return zrb2b_json(200, {{"lives", array}});
	}

	static void readLive(Zrb2bLive &live, const QJsonObject &body)
	{
		live.title = body.value("title").toString();
		live.description = body.value("description").toString();
		live.scope = body.value("scope").toString();
		live.reservedAt = body.value("reservedAt").toString();
	}

	QHttpServerResponse createLive(const QString &channelId, const QJsonObject &body)
	{
		Zrb2bLive live;
		live.liveId = QStringLiteral("zlive-%1").arg(++liveCounter);
		live.channelId = channelId;
		live.status = QStringLiteral("READY");
		live.streamKey = QStringLiteral("zkey-%1-%2").arg(channelId).arg(liveCounter);
		readLive(live, body);
		lives.insert(live.liveId, live);
		routeLive(live.liveId);
		return zrb2b_json(200, {{"live", liveObject(live)}});
	}

	QHttpServerResponse liveAnswer(const QString &liveId) const
	{
		if (!lives.contains(liveId))
			return zrb2b_json(404, {{"code", 404}, {"message", "no such live"}});
		return zrb2b_json(200, {{"live", liveObject(lives.value(liveId))}});
	}

	QHttpServerResponse updateLive(const QString &liveId, const QJsonObject &body)
	{
		if (!lives.contains(liveId))
			return zrb2b_json(404, {{"code", 404}, {"message", "no such live"}});
		readLive(lives[liveId], body);
		return zrb2b_json(200, {{"live", liveObject(lives.value(liveId))}});
	}
};

FakeZrb2b::FakeZrb2b(const QByteArray &key, const QByteArray &sessionCookie, const QString &serviceId)
	: d(std::make_unique<Impl>())
{
	d->key = key;
	d->session = sessionCookie;
	d->serviceId = serviceId;
}

FakeZrb2b::~FakeZrb2b()
{
	stop();
}

bool FakeZrb2b::start()
{
	d->routeTo(zrb2b_route::refresh, QString::fromLatin1(k_zrb2b_refresh_path));
	d->routeTo(zrb2b_route::channelList, d->servicePath("/channel/list"));
	return d->server.start();
}

void FakeZrb2b::stop()
{
	d->server.stop();
}

QString FakeZrb2b::baseUrl() const
{
	return d->server.baseUrl();
}

void FakeZrb2b::setRtmpBase(const QString &url)
{
	std::lock_guard lock(d->mutex);
	d->rtmpBase = url;
}

void FakeZrb2b::setTokens(const QString &accessToken, const QString &refreshToken)
{
	std::lock_guard lock(d->mutex);
	d->accessToken = accessToken;
	d->refreshToken = refreshToken;
}

QString FakeZrb2b::accessToken() const
{
	std::lock_guard lock(d->mutex);
	return d->accessToken;
}

QString FakeZrb2b::refreshToken() const
{
	std::lock_guard lock(d->mutex);
	return d->refreshToken;
}

void FakeZrb2b::setExpiresIn(int seconds)
{
	std::lock_guard lock(d->mutex);
	d->expiresIn = seconds;
}

void FakeZrb2b::addChannel(const Zrb2bChannel &channel)
{
	{
		std::lock_guard lock(d->mutex);
		d->channels.append(channel);
	}
	d->routeChannel(channel.channelId);
	d->server.route("/avatar/" + channel.channelId + ".png", [](const QHttpServerRequest &) {
		QImage image(2, 2, QImage::Format_RGB32);
		image.fill(QColor(40, 90, 200));
		QByteArray png;
		QBuffer buffer(&png);
		buffer.open(QIODevice::WriteOnly);
		image.save(&buffer, "PNG");
		return QHttpServerResponse("image/png", png);
	});
}

void FakeZrb2b::addLive(const Zrb2bLive &live)
{
	{
		std::lock_guard lock(d->mutex);
		d->lives.insert(live.liveId, live);
	}
	d->routeLive(live.liveId);
}

void FakeZrb2b::script(const QString &route, const Zrb2bScript &answer)
{
	std::lock_guard lock(d->mutex);
	d->scripts[route].append(answer);
}

QList<Zrb2bLive> FakeZrb2b::lives() const
{
	std::lock_guard lock(d->mutex);
	return d->lives.values();
}

Zrb2bLive FakeZrb2b::live(const QString &liveId) const
{
	std::lock_guard lock(d->mutex);
	return d->lives.value(liveId);
}

QList<Zrb2bSeenRequest> FakeZrb2b::requests() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QList<Zrb2bSeenRequest> FakeZrb2b::requests(const QString &route) const
{
	QList<Zrb2bSeenRequest> matching;
	for (const Zrb2bSeenRequest &request : requests())
		if (request.route == route)
			matching << request;
	return matching;
}

} // namespace vto::services
