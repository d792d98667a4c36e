/*
 * Serves sticker lists and GIF files over a local HTTP server in place of the GIPHY API. The list
 * routes filter, page and wrap the stickers the test has set, and the media addresses they name
 * lead to routes that setStickers() adds. Both kinds of handler journal the request, take one
 * scripted fault for their route and then answer. The image bytes come from makeGif(), which runs
 * ffmpeg once for each size and frame count and keeps the result for the whole process.
 */
#include "fake-giphy.h"
#include <harness/process.h>

#include "server-thread.h"

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QUuid>

namespace vto::services {

// The mutex guards stickers, faults and seen. record() and takeFault() lock it themselves and
// QMutex is not recursive by default, so they must not be called with it held.
struct FakeGiphy::Impl {
	QString apiKey;
	ServerThread server;
	mutable QMutex mutex;
	QList<GiphySticker> stickers;
	QMap<QString, QList<GiphyFault>> faults;
	QList<GiphySeenRequest> seen;

	// The next scripted answer of route, taken.
	std::optional<GiphyFault> takeFault(const QString &route)
	{
		// Returns a copy, so the caller can go on using the fault without the lock. Each request
		// lowers a positive times by one and the entry goes at 0; an entry that starts at 0 or
		// below stays at the front for good.
		QMutexLocker lock(&mutex);
		QList<GiphyFault> &list = faults[route];
		if (list.isEmpty())
			return std::nullopt;
		GiphyFault fault = list.first();
		if (list.first().times > 0 && --list.first().times == 0)
			list.removeFirst();
		return fault;
	}

	void record(const QString &route, const QHttpServerRequest &request)
	{
		QMutexLocker lock(&mutex);
		seen.append({route, request.url().path(), QUrlQuery(request.url()), request.url().toEncoded()});
	}

	// Sizes are sent as JSON numbers or as text, 200 or "200", as the sticker asks, so a client
	// can be tried with both forms.
	QJsonValue size_value(const GiphySticker &s, int value) const
	{
		return s.numberSizes ? QJsonValue(value) : QJsonValue(QString::number(value));
	}

	QJsonObject rendition(const GiphySticker &s, const QString &url, const QSize &size) const
	{
		return {{"url", url}, {"width", size_value(s, size.width())}, {"height", size_value(s, size.height())}};
	}

	QJsonObject item(const GiphySticker &s) const
	{
		const QString base = server.baseUrl() + "/media/" + s.id;
		QJsonObject images;
		const QJsonObject preview = rendition(s, base + "/200w.gif", s.previewSize);
		// Without a downsampled rendition the key stays, with an empty object as its value, and
		// "preview_gif" still holds the preview.
		images["fixed_width_downsampled"] = s.noDownsampled ? QJsonObject() : preview;
		images["preview_gif"] = preview;
		images["fixed_width_still"] = rendition(s, base + "/200w_s.gif", s.previewSize);
		images["original"] = rendition(s, base + "/giphy.gif", s.originalSize);
		return {{"type", "sticker"}, {"id", s.id}, {"title", s.title}, {"rating", "g"}, {"images", images}};
	}

	QHttpServerResponse list(const QString &route, const QHttpServerRequest &request)
	{
		record(route, request);
		// Taken before the API key is checked, so a request with a wrong key uses up a fault too,
		// and gets its delay, but is answered with 401.
		const std::optional<GiphyFault> fault = takeFault(route);
		// The sleep runs without the mutex, so the test can read the journal or add faults
		// meanwhile.
		if (fault && fault->delayMs > 0)
			QThread::msleep(fault->delayMs);
		const QUrlQuery query(request.url());
		if (query.queryItemValue("api_key") != apiKey) {
			const QJsonObject meta{{"status", 401}, {"msg", "Unauthorized"}, {"response_id", ""}};
			return QHttpServerResponse(QJsonObject{{"meta", meta}},
						   QHttpServerResponse::StatusCode::Unauthorized);
		}
		if (fault && fault->httpStatus == 302) {
			QHttpServerResponse moved("text/plain", "moved", QHttpServerResponse::StatusCode::Found);
			moved.addHeader("Location", (server.baseUrl() + "/elsewhere").toUtf8());
			return moved;
		}
		// A scripted body is sent as it is, with no search and no meta object around it.
		if (fault && !fault->body.isEmpty())
			return QHttpServerResponse("application/json", fault->body,
						   QHttpServerResponse::StatusCode(fault->httpStatus));
		const int limit = query.queryItemValue("limit").toInt();
		const int offset = query.queryItemValue("offset").toInt();
		const QString words = query.queryItemValue("q", QUrl::FullyDecoded);
		QList<GiphySticker> matching;
		{
			QMutexLocker lock(&mutex);
			// Trending ignores the words. A search looks for them within the title in any case,
			// and an empty "q" matches every sticker.
			for (const GiphySticker &s : std::as_const(stickers))
				if (route == giphy_route::trending || s.title.contains(words, Qt::CaseInsensitive))
					matching.append(s);
		}
		QJsonArray data;
		// With 5 matches, offset 2 and limit 2 this sends entries 2 and 3, while total_count stays
		// 5. A missing limit reads as 0 and gives an empty page, and so does a negative offset.
		for (int i = offset; i >= 0 && i < matching.size() && i < offset + limit; ++i)
			data.append(item(matching[i]));
		const int metaStatus = fault ? fault->metaStatus : 200;
		const QJsonObject meta{{"status", metaStatus},
				       {"msg", metaStatus == 200 ? "OK" : "Internal Server Error"},
				       {"response_id", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
		QJsonObject root{{"meta", meta}};
		// The status in meta is separate from the HTTP status, so a fault can send HTTP 200 with a
		// failed meta; data and pagination are then left out.
		if (metaStatus == 200) {
			root["data"] = data;
			root["pagination"] = QJsonObject{
				{"total_count", int(matching.size())}, {"count", int(data.size())}, {"offset", offset}};
		}
		return QHttpServerResponse(root, QHttpServerResponse::StatusCode(fault ? fault->httpStatus : 200));
	}

	QHttpServerResponse media(const GiphySticker &s, bool original, const QHttpServerRequest &request)
	{
		record(giphy_route::media, request);
		// Previews and originals share one queue of faults, so the next media request of either
		// kind takes the fault. One with status 200 only delays the image.
		const std::optional<GiphyFault> fault = takeFault(giphy_route::media);
		if (fault && fault->delayMs > 0)
			QThread::msleep(fault->delayMs);
		if (fault && fault->httpStatus != 200)
			return QHttpServerResponse("text/plain", "no",
						   QHttpServerResponse::StatusCode(fault->httpStatus));
		const QByteArray gif =
			original ? makeGif(s.originalSize, s.originalFrames) : makeGif(s.previewSize, s.previewFrames);
		return QHttpServerResponse("image/gif", gif);
	}
};

FakeGiphy::FakeGiphy(const QString &apiKey) : d(std::make_unique<Impl>())
{
	// Set before any route exists and not changed later, which is why list() reads it without the
	// lock.
	d->apiKey = apiKey;
	d->server.route("/v1/stickers/trending",
			[this](const QHttpServerRequest &request) { return d->list(giphy_route::trending, request); });
	d->server.route("/v1/stickers/search",
			[this](const QHttpServerRequest &request) { return d->list(giphy_route::search, request); });
}

// The handlers use this object and its Impl, so the server is stopped before either goes away.
FakeGiphy::~FakeGiphy()
{
	stop();
}

bool FakeGiphy::start()
{
	return d->server.start();
}

void FakeGiphy::stop()
{
	d->server.stop();
}

QString FakeGiphy::baseUrl() const
{
	return d->server.baseUrl();
}

void FakeGiphy::setStickers(const QList<GiphySticker> &stickers)
{
	{
		QMutexLocker lock(&d->mutex);
		d->stickers = stickers;
	}
	for (const GiphySticker &s : stickers) {
		// Each handler keeps its own copy of the sticker, so its sizes and frame counts are those
		// from when the route was added, even after the list is replaced.
		d->server.route("/media/" + s.id + "/200w.gif",
				[this, s](const QHttpServerRequest &request) { return d->media(s, false, request); });
		d->server.route("/media/" + s.id + "/giphy.gif",
				[this, s](const QHttpServerRequest &request) { return d->media(s, true, request); });
	}
}

QString FakeGiphy::previewUrl(const QString &id) const
{
	return baseUrl() + "/media/" + id + "/200w.gif";
}

QString FakeGiphy::originalUrl(const QString &id) const
{
	return baseUrl() + "/media/" + id + "/giphy.gif";
}

void FakeGiphy::fail(const QString &route, const GiphyFault &fault)
{
	QMutexLocker lock(&d->mutex);
	d->faults[route].append(fault);
}

QList<GiphySeenRequest> FakeGiphy::requests() const
{
	QMutexLocker lock(&d->mutex);
	return d->seen;
}

QList<GiphySeenRequest> FakeGiphy::requests(const QString &route) const
{
	QList<GiphySeenRequest> out;
	// requests() locks and returns a copy, so the filter runs without the mutex.
	for (const GiphySeenRequest &r : requests())
		if (r.route == route)
			out.append(r);
	return out;
}

QByteArray FakeGiphy::makeGif(const QSize &size, int frames)
{
	// Static, so all fakes of the process share the finished images, under keys such as
	// "200x100-5".
	static QMutex mutex;
	static QMap<QString, QByteArray> made;
	const QString key = QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height()).arg(frames);
	// Held while ffmpeg runs, so two requests for the same image cannot write the same file at
	// once; requests for other images wait as well.
	QMutexLocker lock(&mutex);
	if (made.contains(key))
		return made.value(key);
	// The files outlive the case's home: one folder of the process.
	static const QString folder =
		QDir::tempPath() + QStringLiteral("/vto-fake-giphy-%1").arg(QCoreApplication::applicationPid());
	QDir().mkpath(folder);
	const QString path = folder + "/" + key + ".gif";
	if (vto::test::runProcess("ffmpeg",
				  {"-v", "error", "-y", "-f", "lavfi", "-i",
				   QStringLiteral("testsrc=size=%1x%2:rate=10").arg(size.width()).arg(size.height()),
				   "-frames:v", QString::number(frames), path},
				  std::chrono::seconds(30))
		    .exitCode != 0)
		return {};
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return {};
	// Stored only after both ffmpeg and the read have worked. A failure returns empty bytes and
	// leaves no entry, so the next call tries again.
	made.insert(key, file.readAll());
	return made.value(key);
}

} // namespace vto::services
