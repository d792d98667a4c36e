#include "fake-torvutv-live.h"
#include "ingest.h"
#include "server-thread.h"

#include <harness/test-env.h>

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QUrl>

#include <mutex>
#include <set>

namespace vto::services {

namespace {

constexpr const char *k_live_prefix = "/torvutv/live/";

struct LiveAnswer {
	int status = 200;
	QByteArray body;

	QHttpServerResponse response() const
	{
		return QHttpServerResponse("application/json; charset=UTF-8", body,
					   QHttpServerResponse::StatusCode(status));
	}
};

LiveAnswer live_json(const QJsonObject &object)
{
	return {200, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

// The service's own error body.
LiveAnswer live_error(int status, int code, const QString &message)
{
	return {status,
		QJsonDocument(QJsonObject{{"code", code}, {"message", message}}).toJson(QJsonDocument::Compact)};
}

QString live_method(QHttpServerRequest::Method method)
{
	const char *key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
	return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("OTHER");
}

} // namespace

struct FakeTorvuTVLive::Impl {
	ServerThread server;
	mutable std::mutex mutex;
	QMap<QString, TorvuLiveChannel> channels; // by sub-channel id
	QMap<int, TorvuLive> lives;
	QMap<QString, bool> scripted;    // publishing by sub-channel id
	std::set<QString> publishedKeys; // keys publishing at the ingest now
	Ingest *ingest = nullptr;
	int listener = 0;
	int nextLiveId = 7001;
	QMap<QString, QList<TorvuLiveFault>> faults;
	QList<TorvuLiveRequest> seen;

	QString base() const { return server.baseUrl(); }
	QString pcUrl(int id) const { return base() + QStringLiteral("/watch/%1").arg(id); }
	QString mobileUrl(int id) const { return base() + QStringLiteral("/m/watch/%1").arg(id); }

	void routeAll()
	{
		const QList<std::pair<QString, QString>> routes = {
			{torvu_live_route::streamInfo, "stream-info"},
			{torvu_live_route::quickStart, "quick-start"},
			{torvu_live_route::open, "open"},
			{torvu_live_route::close, "close"},
			{torvu_live_route::modify, "modify"},
			{torvu_live_route::status, "status"},
		};
		for (const auto &[route, name] : routes)
			server.route(
				QString::fromLatin1(k_live_prefix) + name,
				[this, route](const QHttpServerRequest &request) { return handle(route, request); });
	}

	QHttpServerResponse handle(const QString &route, const QHttpServerRequest &request)
	{
		TorvuLiveRequest seenRequest;
		seenRequest.route = route;
		seenRequest.method = live_method(request.method());
		seenRequest.path = request.url().path();
		seenRequest.url = request.url().toEncoded();
		seenRequest.query = QUrlQuery(request.url());
		for (const auto &[name, value] : request.headers()) {
			const QString key = QString::fromLatin1(name).toLower();
			auto it = seenRequest.headers.find(key);
			if (it == seenRequest.headers.end())
				seenRequest.headers.insert(key, value);
			else
				*it += ", " + value;
		}
		seenRequest.body = request.body();
		const QJsonDocument document = QJsonDocument::fromJson(seenRequest.body);
		if (document.isObject())
			seenRequest.json = document.object();

		std::lock_guard lock(mutex);
		const LiveAnswer answer = dispatch(seenRequest);
		seenRequest.status = answer.status;
		seen << seenRequest;
		return answer.response();
	}

	LiveAnswer dispatch(const TorvuLiveRequest &request)
	{
		auto fault = faults.find(request.route);
		if (fault != faults.end() && !fault->isEmpty()) {
			const TorvuLiveFault scripted = fault->first();
			if (scripted.times > 0 && --fault->first().times == 0)
				fault->removeFirst();
			return {scripted.status ? scripted.status : 200, scripted.body};
		}
		const bool wantsGet =
			request.route == torvu_live_route::streamInfo || request.route == torvu_live_route::status;
		if (request.method != QLatin1String(wantsGet ? "GET" : "POST"))
			return live_error(405, 405, QStringLiteral("method not allowed"));
		if (request.route == torvu_live_route::streamInfo || request.route == torvu_live_route::quickStart) {
			const QString id = request.query.queryItemValue(QStringLiteral("channelId"));
			if (!channels.contains(id))
				return live_error(404, 32001, QStringLiteral("no such channel"));
			return request.route == torvu_live_route::streamInfo ? streamInfo(channels[id])
									     : quickStart(channels[id], request.json);
		}
		bool numeric = false;
		const int liveId = request.query.queryItemValue(QStringLiteral("liveId")).toInt(&numeric);
		auto live = lives.find(liveId);
		if (!numeric || live == lives.end())
			return live_error(404, 40401, QStringLiteral("no such live"));
		if (request.route == torvu_live_route::open) {
			if (!live->scheduled)
				return live_error(400, 40001, QStringLiteral("not a scheduled live"));
			++live->opens;
			live->status = QStringLiteral("OPEN");
			return live_json({{"currentStat", QJsonObject{{"pv", live->pv}}},
					  {"link", QJsonObject{{"pcLiveUrl", pcUrl(liveId)},
							       {"mobileLiveUrl", mobileUrl(liveId)}}}});
		}
		if (request.route == torvu_live_route::close) {
			++live->closes;
			live->status = QStringLiteral("CLOSED");
			return live_json({{"result", "OK"}});
		}
		if (request.route == torvu_live_route::modify) {
			live->title = request.json.value("title").toString();
			live->thumbnailImageUrl = request.json.value("thumbnailImageUrl").toString();
			return live_json({{"title", live->title}, {"thumbnail", live->thumbnailImageUrl}});
		}
		return live_json({{"status", live->status},
				  {"pv", live->pv},
				  {"likeCount", live->likeCount},
				  {"commentCount", live->commentCount}});
	}

	LiveAnswer streamInfo(const TorvuLiveChannel &channel) const
	{
		const auto it = scripted.constFind(channel.subChannelId);
		const bool publishing = it != scripted.cend() ? it.value() : publishedKeys.count(channel.streamKey) > 0;
		return live_json({{"streamKey", channel.streamKey},
				  {"serverUrl", channel.serverUrl},
				  {"publishing", publishing}});
	}

	LiveAnswer quickStart(const TorvuLiveChannel &channel, const QJsonObject &body)
	{
		TorvuLive live;
		live.id = nextLiveId++;
		live.subChannelId = channel.subChannelId;
		live.title = body.value("title").toString();
		live.rehearsalYn = body.value("rehearsalYn").toString();
		live.thumbnailImageUrl = body.value("thumbnailImageUrl").toString();
		live.status = QStringLiteral("OPEN");
		lives.insert(live.id, live);
		return live_json(
			{{"liveCommentOptions", QJsonObject{{"groupId", k_group_id},
							    {"ticketId", k_ticket_id},
							    {"objectId", k_object_id},
							    {"templateId", k_template_id},
							    {"idNo", k_id_no},
							    {"manager", true}}},
			 {"oliveModel", QJsonObject{{"id", live.id},
						    {"link", QJsonObject{{"pcLiveUrl", pcUrl(live.id)},
									 {"mobileLiveUrl", mobileUrl(live.id)}}}}}});
	}

	void onPublish(const PublishEvent &event)
	{
		std::lock_guard lock(mutex);
		if (event.started)
			publishedKeys.insert(event.streamKey);
		else
			publishedKeys.erase(event.streamKey);
	}
};

FakeTorvuTVLive::FakeTorvuTVLive() : d(std::make_unique<Impl>())
{
	d->routeAll();
}

FakeTorvuTVLive::~FakeTorvuTVLive()
{
	setIngest(nullptr);
	stop();
}

bool FakeTorvuTVLive::start()
{
	return d->server.start();
}

void FakeTorvuTVLive::stop()
{
	d->server.stop();
}

QString FakeTorvuTVLive::baseUrl() const
{
	return d->base();
}

void FakeTorvuTVLive::addChannel(const TorvuLiveChannel &channel)
{
	std::lock_guard lock(d->mutex);
	d->channels.insert(channel.subChannelId, channel);
}

void FakeTorvuTVLive::addScheduledLive(int liveId, const QString &subChannelId, qint64 pv)
{
	std::lock_guard lock(d->mutex);
	TorvuLive live;
	live.id = liveId;
	live.subChannelId = subChannelId;
	live.scheduled = true;
	live.status = QStringLiteral("READY");
	live.pv = pv;
	d->lives.insert(liveId, live);
}

void FakeTorvuTVLive::setNextLiveId(int id)
{
	std::lock_guard lock(d->mutex);
	d->nextLiveId = id;
}

QString FakeTorvuTVLive::pcLiveUrl(int liveId) const
{
	return d->pcUrl(liveId);
}

QString FakeTorvuTVLive::mobileLiveUrl(int liveId) const
{
	return d->mobileUrl(liveId);
}

void FakeTorvuTVLive::setPublishing(const QString &subChannelId, bool publishing)
{
	std::lock_guard lock(d->mutex);
	d->scripted.insert(subChannelId, publishing);
}

void FakeTorvuTVLive::setIngest(Ingest *ingest)
{
	if (d->ingest && d->listener)
		d->ingest->unlisten(d->listener);
	d->listener = 0;
	d->ingest = ingest;
	if (ingest)
		d->listener = ingest->listen([impl = d.get()](const PublishEvent &event) { impl->onPublish(event); });
}

void FakeTorvuTVLive::setLiveStatus(int liveId, const QString &status, qint64 pv, qint64 likeCount, qint64 commentCount)
{
	std::lock_guard lock(d->mutex);
	auto it = d->lives.find(liveId);
	if (it == d->lives.end())
		return;
	it->status = status;
	it->pv = pv;
	it->likeCount = likeCount;
	it->commentCount = commentCount;
}

TorvuLive FakeTorvuTVLive::live(int liveId) const
{
	std::lock_guard lock(d->mutex);
	return d->lives.value(liveId);
}

QList<TorvuLive> FakeTorvuTVLive::lives() const
{
	std::lock_guard lock(d->mutex);
	return d->lives.values();
}

void FakeTorvuTVLive::fail(const QString &route, const TorvuLiveFault &fault)
{
	std::lock_guard lock(d->mutex);
	d->faults[route] << fault;
}

QList<TorvuLiveRequest> FakeTorvuTVLive::requests() const
{
	std::lock_guard lock(d->mutex);
	return d->seen;
}

QList<TorvuLiveRequest> FakeTorvuTVLive::requests(const QString &route) const
{
	QList<TorvuLiveRequest> out;
	for (const TorvuLiveRequest &request : requests())
		if (request.route == route)
			out << request;
	return out;
}

void FakeTorvuTVLive::clearRequests()
{
	std::lock_guard lock(d->mutex);
	d->seen.clear();
}

QByteArray FakeTorvuTVLive::settingsText() const
{
	const QString base = baseUrl() + QString::fromLatin1(k_live_prefix);
	const QList<std::pair<const char *, QString>> values = {
		{"stream_info_url", base + "stream-info?api=%1&channelId=%2"},
		{"quick_start_url", base + "quick-start?api=%1&channelId=%2"},
		{"open_url", base + "open?api=%1&liveId=%2"},
		{"close_url", base + "close?api=%1&liveId=%2"},
		{"modify_url", base + "modify?api=%1&liveId=%2"},
		{"status_url", base + "status?api=%1&liveId=%2"},
	};
	QByteArray text = "[torvutv]\n";
	for (const auto &[key, value] : values)
		text += QByteArray(key) + "=" + value.toUtf8() + "\n";
	return text;
}

bool FakeTorvuTVLive::writeSettings(const QString &path, bool append) const
{
	QByteArray content = append ? vto::test::readFile(path) : QByteArray();
	if (!content.isEmpty() && !content.endsWith('\n'))
		content += '\n';
	return vto::test::writeFile(path, content + settingsText());
}

} // namespace vto::services
