#pragma once
// Reads the pictures embedded in songs on the dock's cover thread, scales
// them down for the cover panel and caches them as PNG files in the user's
// own cover folder.

#include "music/VTOBgmItemData.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>

class GetCoverThread : public QObject {
	Q_OBJECT

public:
	using QObject::QObject;

	// A copy of a raw picture (4 bytes a pixel, R, G, B, A, rows packed), or a
	// null image when there are no bytes or fewer than its size needs.
	static QImage ImageFromCoverData(int width, int height, const uint8_t *bytes, size_t byteCount);
	// A new, empty file of the cover folder whose name no other cover has, or
	// "" when the folder cannot be made safely.
	static QString MakeCoverCachePath(const QString &suffix, qint64 offset);
	// The user's own cover folder (0700, no link in its place), made when missing; "" when unsafe.
	static QString EnsureCoverCacheDir();
	// Scaled down to at most 390 px on its longer side, keeping its shape.
	static QImage FitCover(const QImage &image);

signals:
	void Finished(VTOBgmItemData data);
	// A null image when the song has none or cannot be read.
	void GetPreviewImage(QImage image, VTOBgmItemData data);

public slots:
	void SaveCoverToLocalPath(VTOBgmItemData data, QImage image);
	void GetCoverImage(const VTOBgmItemData &data);
	void NextTask();

private:
	// Caches image and tells its path; a null image leaves no file and no path.
	void SaveAndFinish(const VTOBgmItemData &data, const QImage &image);

	QList<VTOBgmItemData> queue;
};
