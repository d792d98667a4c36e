#pragma once
// Frames and packages of reaction stickers made for a case, and the videos
// read back.

#include <QJsonArray>
#include <QString>

namespace vto::test {
class LocalHttpServer;

// count frames of size as PNG files; with alpha, a see-through left band.
bool makeStickerFrames(const QString &folder, int count, const QString &size, bool alpha);

struct ProbedStickerVideo {
	QString codec;
	QString pixels;
	int frames = 0;
	QString rate;
};
ProbedStickerVideo probeStickerVideo(const QString &path);

// A package "name" with a touch parameter file of items and the frame
// folders named, zipped and served at /pkg/<name>.zip; false on failure.
bool serveStickerPackage(LocalHttpServer &server, const QString &name, const QJsonArray &items,
			 const QStringList &frameFolders);
// The catalogue of one "Touch" group of items, served at /list.
void serveStickerCatalogue(LocalHttpServer &server, const QJsonArray &items);

} // namespace vto::test
