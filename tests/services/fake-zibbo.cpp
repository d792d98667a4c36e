#include "fake-zibbo.h"
#include "gateway-request.h"
#include "server-thread.h"

#include <libgatesign/sign-manager.h>

#include <QBuffer>
#include <QColor>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <mutex>
#include <string>

namespace vto::services {

namespace {

// The first part of a multipart/form-data body.
void zibbo_multipart(const QByteArray &contentType, const QByteArray &body, ZibboSeenRequest &seen)
{
	const qsizetype at = contentType.indexOf("boundary=");
	if (at < 0)
		return;
	QByteArray boundary = contentType.mid(at + 9);
	if (boundary.startsWith('"'))
		boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
	const QByteArray delimiter = "--" + boundary;
	const qsizetype start = body.indexOf(delimiter);
	if (start < 0)
		return;
	const qsizetype headersEnd = body.indexOf("\r\n\r\n", start);
	const qsizetype end = body.indexOf("\r\n" + delimiter, headersEnd);
	if (headersEnd < 0 || end < 0)
		return;
	const QString headers = QString::fromUtf8(body.mid(start, headersEnd - start));
	const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("name=\"([^\"]*)\"")).match(headers);
	const QRegularExpressionMatch file = QRegularExpression(QStringLiteral("filename=\"([^\"]*)\"")).match(headers);
	seen.partName = name.captured(1);
	seen.fileName = file.captured(1);
	seen.fileData = body.mid(headersEnd + 4, end - headersEnd - 4);
}

QHttpServerResponse zibbo_json(int status, const QJsonObject &object)
{
	return QHttpServerResponse("application/json", QJsonDocument(object).toJson(QJsonDocument::Compact),
				   QHttpServerResponse::StatusCode(status));
}

QJsonObject zibbo_category(const QString &id, const QString &name)
{
	return {{"id", id}, {"name", name}, {"logoUrl", "http://127.0.0.1/logo/" + id + ".png"}};
}

// A 2x2 picture, so a test can tell the channel's picture arrived whole.
QByteArray zibbo_avatar_png()
{
	QImage image(2, 2, QImage::Format_RGB32);
	image.fill(QColor(20, 160, 90));
	QByteArray png;
	QBuffer buffer(&png);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return png;
}

} // namespace

struct FakeZibbo::Impl {
	QByteArray key;
	QByteArray session;
	ServerThread server;
	mutable std::mutex mutex;
	QString rtmpBase = QStringLiteral("rtmp://127.0.0.1:1935/live");
	QList<ZibboChannel> channels;
	QMap<QString, ZibboLive> lives;
	QByteArray channelListBody;
	QByteArray uploadBody;
	QMap<QString, QList<ZibboFault>> faults;
	QList<ZibboSeenRequest> seen;
	int liveCounter = 0;

	QString path(const QString &below) const { return QLatin1String(k_zibbo_prefix) + below; }

	void routeTo(const QString &route, const QString &below)
	{
		server.route(path(below),
			     [this, route](const QHttpServerRequest &request) { return handle(route, request); });
	}

	void routeLive(const QString &liveId)
	{
		routeTo(zibbo_route::liveInfo, "/live/" + liveId);
		routeTo(zibbo_route::uploadImage, "/live/" + liveId + "/thumbnail");
	}

	const ZibboChannel *channelOf(const QString &id) const
	{
		for (const ZibboChannel &channel : channels)
			if (channel.channelId == id)
				return &channel;
		return nullptr;
	}

	QString thumbnailOf(const QString &liveId) const { return server.baseUrl() + "/thumbnails/" + liveId + ".png"; }

	QHttpServerResponse handle(QString route, const QHttpServerRequest &request)
	{
		ZibboSeenRequest seenRequest;
		seenRequest.method = http_method_text(request.method());
		// One address serves reading and changing a live, or adding and removing its thumbnail.
		if (route == zibbo_route::liveInfo && seenRequest.method == QLatin1String("PUT"))
			route = zibbo_route::updateLive;
		if (route == zibbo_route::uploadImage && seenRequest.method == QLatin1String("DELETE"))
			route = zibbo_route::deleteImage;
		seenRequest.route = route;
		seenRequest.path = request.url().path().mid(int(qstrlen(k_zibbo_prefix)));
		seenRequest.query = QUrlQuery(request.url());
		seenRequest.url = request.url().toString(QUrl::FullyEncoded).toUtf8();
		for (const auto &[name, value] : request.headers())
			seenRequest.headers.insert(QString::fromLatin1(name).toLower(), value);
		seenRequest.body = request.body();
		seenRequest.json = QJsonDocument::fromJson(seenRequest.body).object();
		if (route == zibbo_route::uploadImage)
			zibbo_multipart(seenRequest.headers.value("content-type"), seenRequest.body, seenRequest);
		seenRequest.signatureOk = gateway_signature_ok(key, seenRequest.url);
		seenRequest.sessionOk = seenRequest.headers.value("cookie") == session;

		std::lock_guard lock(mutex);
		const QString token = QString::fromUtf8(seenRequest.headers.value("x-velto-access-token"));
		for (const ZibboChannel &channel : std::as_const(channels))
			if (!token.isEmpty() && channel.token == token)
				seenRequest.tokenOf = channel.channelId;
		QHttpServerResponse response = dispatch(seenRequest);
		seen << seenRequest;
		return response;
	}

	// The channel a request concerns, from its path.
	QString concernedChannel(const ZibboSeenRequest &request) const
	{
		const QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
		if (request.route == zibbo_route::channelInfo)
			return parts.value(1);
		if (request.route == zibbo_route::createLive)
			return parts.value(0);
		if (request.route == zibbo_route::liveInfo || request.route == zibbo_route::updateLive ||
		    request.route == zibbo_route::uploadImage || request.route == zibbo_route::deleteImage) {
			const QString liveId = parts.value(1);
			return lives.contains(liveId) ? lives.value(liveId).channelId : liveId;
		}
		return {};
	}

	QHttpServerResponse refuse(ZibboSeenRequest &request, const char *why)
	{
		request.status = 401;
		return zibbo_json(401, {{"code", 401}, {"message", why}});
	}

	// The account's token: the first channel's it may stream on.
	QString accountToken() const
	{
		for (const ZibboChannel &channel : channels)
			if (channel.enabled)
				return channel.token;
		return channels.isEmpty() ? QString() : channels.first().token;
	}

	QHttpServerResponse dispatch(ZibboSeenRequest &request)
	{
		if (!request.signatureOk)
			return refuse(request, "signature not valid");
		if (!request.sessionOk)
			return refuse(request, "no login session");
		if (request.route == zibbo_route::token && request.method != QLatin1String("POST")) {
			request.status = 405;
			return zibbo_json(405, {});
		}
		if (request.tokenOf.isEmpty() && request.route != zibbo_route::token)
			return refuse(request, "access token not valid");
		const QString concerned = concernedChannel(request);
		if (!concerned.isEmpty() && concerned != request.tokenOf)
			return refuse(request, "access token of another channel");

		auto fault = faults.find(request.route);
		if (fault != faults.end() && !fault->isEmpty()) {
			const ZibboFault scripted = fault->first();
			if (scripted.times > 0 && --fault->first().times == 0)
				fault->removeFirst();
			request.status = scripted.status;
			return QHttpServerResponse("application/json", scripted.body,
						   QHttpServerResponse::StatusCode(scripted.status));
		}
		request.status = 200;
		if (request.route == zibbo_route::token)
			return zibbo_json(200, {{"accessToken", accountToken()}});
		if (request.route == zibbo_route::channelList)
			return channelList();
		if (request.route == zibbo_route::channelInfo)
			return zibbo_json(200, {{"channel", channelObject(*channelOf(concerned))}});
		if (request.route == zibbo_route::createLive)
			return createLive(concerned, request.json);
		if (request.route == zibbo_route::liveInfo)
			return liveAnswer(request.path.section(QLatin1Char('/'), 2, 2));
		if (request.route == zibbo_route::updateLive)
			return updateLive(request.path.section(QLatin1Char('/'), 2, 2), request.json);
		if (request.route == zibbo_route::uploadImage) {
			const QString liveId = request.path.section(QLatin1Char('/'), 2, 2);
			if (lives.contains(liveId))
				lives[liveId].thumbnailUrl = thumbnailOf(liveId);
			if (!uploadBody.isNull())
				return QHttpServerResponse("application/json", uploadBody);
			return zibbo_json(200, {{"thumbnailUrl", thumbnailOf(liveId)}});
		}
		if (request.route == zibbo_route::deleteImage) {
			const QString liveId = request.path.section(QLatin1Char('/'), 2, 2);
			if (lives.contains(liveId))
				lives[liveId].thumbnailUrl.clear();
			return zibbo_json(200, {});
		}
		if (request.route == zibbo_route::search) {
			const QString keyword = request.query.queryItemValue("keyword", QUrl::FullyDecoded);
			QJsonArray categories;
			for (const QJsonObject &category :
			     {zibbo_category("c-talk", "Talk"), zibbo_category("c-game", "Game"),
			      zibbo_category("c-music", "Music")})
				if (category.value("name").toString().contains(keyword, Qt::CaseInsensitive))
					categories.append(category);
			return zibbo_json(200, {{"categories", categories}});
		}
		request.status = 404;
		return zibbo_json(404, {});
	}

	QJsonObject channelObject(const ZibboChannel &channel) const
	{
		return {{"channelId", channel.channelId},
			{"channelName", channel.name},
			{"channelEnabled", channel.enabled},
			{"channelLink", server.baseUrl() + "/channel/" + channel.channelId},
			{"channelThumbnailUrl", server.baseUrl() + "/avatar/" + channel.channelId + ".png"},
			{"channelDescription", channel.description},
			{"defaultLiveTitle", channel.title},
			{"defaultThumbnailImageUrl", channel.thumbnailUrl},
			{"defaultLiveCategory",
			 QJsonObject{{"id", channel.categoryId}, {"name", channel.categoryName}}},
			{"extraFields", channel.extraFields}};
	}

	QHttpServerResponse channelList() const
	{
		if (!channelListBody.isNull())
			return QHttpServerResponse("application/json", channelListBody);
		QJsonArray array;
		for (const ZibboChannel &channel : channels)
			array.append(channelObject(channel));
		return zibbo_json(200, {{"channels", array}});
	}

	QJsonObject liveObject(const ZibboLive &live) const
	{
		return {{"liveId", live.liveId},
			{"title", live.title},
			{"rtmpPath", rtmpBase + "/" + live.streamKey},
			{"liveLink", server.baseUrl() + "/live/" + live.liveId},
			{"liveThumbnailImageUrl", live.thumbnailUrl},
			{"liveCategory", QJsonObject{{"id", live.categoryId}, {"name", live.categoryName}}},
			{"extraFields", live.extraFields}};
	}

	static void readLive(ZibboLive &live, const QJsonObject &body)
	{
		live.title = body.value("title").toString();
		live.categoryId = body.value("liveCategory").toString();
		live.categoryName = live.categoryId.isEmpty() ? QString() : "Category " + live.categoryId;
		live.extraFields = body.value("extraFields").toObject();
	}

	QHttpServerResponse createLive(const QString &channelId, const QJsonObject &body)
	{
		ZibboLive live;
		live.liveId = QStringLiteral("live-%1").arg(++liveCounter);
		live.channelId = channelId;
		live.streamKey = QStringLiteral("zkey-%1-%2").arg(channelId).arg(liveCounter);
		readLive(live, body);
		lives.insert(live.liveId, live);
		routeLive(live.liveId);
		return zibbo_json(200, {{"live", liveObject(live)}});
	}

	QHttpServerResponse liveAnswer(const QString &liveId)
	{
		if (!lives.contains(liveId)) {
			// A channel's own id before it made a live: its channel information.
			if (const ZibboChannel *channel = channelOf(liveId))
				return zibbo_json(200, {{"live", QJsonObject()}, {"channel", channelObject(*channel)}});
			return zibbo_json(404, {{"code", 404}, {"message", "no such live"}});
		}
		return zibbo_json(200, {{"live", liveObject(lives.value(liveId))}});
	}

	QHttpServerResponse updateLive(const QString &liveId, const QJsonObject &body)
	{
		if (!lives.contains(liveId)) {
			// A channel's own id: the service makes the live it stands for.
			ZibboLive live;
			live.liveId = liveId;
			live.channelId = liveId;
			live.streamKey = QStringLiteral("zkey-%1").arg(liveId);
			lives.insert(liveId, live);
		}
		readLive(lives[liveId], body);
		return zibbo_json(200, {{"live", liveObject(lives.value(liveId))}});
	}
};

FakeZibbo::FakeZibbo(const QByteArray &key, const QByteArray &sessionCookie) : d(std::make_unique<Impl>())
{
	d->key = key;
	d->session = sessionCookie;
}

FakeZibbo::~FakeZibbo()
{
	stop();
}

bool FakeZibbo::start()
{
	d->routeTo(zibbo_route::channelList, "/channel/list");
	d->routeTo(zibbo_route::search, "/search/categories");
	d->routeTo(zibbo_route::token, "/token");
	return d->server.start();
}

void FakeZibbo::stop()
{
	d->server.stop();
}

QString FakeZibbo::baseUrl() const
{
	return d->server.baseUrl();
}

void FakeZibbo::setRtmpBase(const QString &url)
{
	std::lock_guard lock(d->mutex);
	d->rtmpBase = url;
}

void FakeZibbo::addChannel(const ZibboChannel &channel)
{
	{
		std::lock_guard lock(d->mutex);
		bool replaced = false;
		for (ZibboChannel &known : d->channels)
			if (known.channelId == channel.channelId) {
				known = channel;
				replaced = true;
			}
		if (!replaced)
			d->channels.append(channel);
	}
	d->routeTo(zibbo_route::channelInfo, "/channel/" + channel.channelId);
	d->routeTo(zibbo_route::createLive, "/" + channel.channelId + "/live");
	d->routeLive(channel.channelId);
	d->server.route("/avatar/" + channel.channelId + ".png", [](const QHttpServerRequest &) {
		return QHttpServerResponse("image/png", zibbo_avatar_png());
	});
}

void FakeZibbo::setChannelListBody(const QByteArray &body)
{
	std::lock_guard lock(d->mutex);
	d->channelListBody = body;
}

void FakeZibbo::setUploadBody(const QByteArray &body)
{
	std::lock_guard lock(d->mutex);
	d->uploadBody = body;
}

void FakeZibbo::fail(const QString &route, const ZibboFault &fault)
{
	std::lock_guard lock(d->mutex);
	d->faults[route].append(fault);
}

QList<ZibboLive> FakeZibbo::lives() const
{
	std::lock_guard lock(d->mutex);
	return d->lives.values();
}

ZibboLive FakeZibbo::live(const QString &liveId) const
{
	std::lock_guard lock(d->mutex);
	return d->lives.value(liveId);
}

QList<ZibboSeenRequest> FakeZibbo::requests() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QList<ZibboSeenRequest> FakeZibbo::requests(const QString &route) const
{
	QList<ZibboSeenRequest> matching;
	for (const ZibboSeenRequest &request : requests())
		if (request.route == route)
			matching << request;
	return matching;
}

QString FakeZibbo::thumbnailUrlOf(const QString &liveId) const
{
	return d->thumbnailOf(liveId);
}

} // namespace vto::services
