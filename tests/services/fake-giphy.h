#pragma once
// A fake of the Giphy sticker API on 127.0.0.1, serving from a thread of its
// own so that a scripted delay holds up only its own answers.
//
// Routes:
//   GET /v1/stickers/trending?api_key=&limit=&rating=&offset=&lang=
//   GET /v1/stickers/search?...&q=      the stickers whose title holds q
//   GET /media/<id>/200w.gif            a sticker's preview GIF
//   GET /media/<id>/giphy.gif           its original GIF
// A list answers {"data": [...], "pagination": {"total_count", "count",
// "offset"}, "meta": {"status", "msg", "response_id"}} with the
// renditions "fixed_width_downsampled", "preview_gif", "fixed_width_still"
// and "original" (sizes as strings, as Giphy gives them). A wrong api_key
// gets 401 with meta status 401. GIF files are made with ffmpeg's testsrc.

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrlQuery>

#include <memory>

namespace vto::services {

namespace giphy_route {
inline const QString trending = QStringLiteral("trending");
inline const QString search = QStringLiteral("search");
inline const QString media = QStringLiteral("media");
} // namespace giphy_route

struct GiphySticker {
	QString id;
	QString title;
	QSize previewSize{200, 113};
	QSize originalSize{480, 270};
	int previewFrames = 3;
	int originalFrames = 3;
	// Renditions as a reply may carry them: no downsampled one (the preview
	// is then "preview_gif"), sizes as JSON numbers.
	bool noDownsampled = false;
	bool numberSizes = false;
};

// A scripted answer for the next requests of one route.
struct GiphyFault {
	int delayMs = 0;
	int httpStatus = 200; // 302 adds a Location
	int metaStatus = 200; // the JSON's meta status (list routes)
	QByteArray body;      // replaces the body when set
	int times = 1;        // -1: all of them
};

struct GiphySeenRequest {
	QString route;
	QString path;
	QUrlQuery query;
	QByteArray url;
};

class FakeGiphy {
public:
	explicit FakeGiphy(const QString &apiKey);
	~FakeGiphy();

	bool start();
	void stop();
	QString baseUrl() const;

	// The catalogue, in trending order; a search keeps that order.
	void setStickers(const QList<GiphySticker> &stickers);
	QString previewUrl(const QString &id) const;
	QString originalUrl(const QString &id) const;
	void fail(const QString &route, const GiphyFault &fault);

	QList<GiphySeenRequest> requests() const;
	QList<GiphySeenRequest> requests(const QString &route) const;

	// A GIF of frames frames of size (ffmpeg testsrc, 10 frames a second),
	// made once per size and count; empty when ffmpeg fails.
	static QByteArray makeGif(const QSize &size, int frames);

private:
	struct Impl;
	std::unique_ptr<Impl> d;
};

} // namespace vto::services
