/*
 * Locates the user's thumbnail file and loads it into a pixmap, accepting Base64 text or raw image
 * bytes.
 */
#include "host-api/user-thumbnail.h"

#include <libbasekit/velto-paths.h>

#include <QFile>
#include <QImage>

QString vto_velto_user_thumbnail_path()
{
	const QString folder = vto_get_velto_subpath(QStringLiteral("user"), false);
	return folder.isEmpty() ? QString() : folder + QStringLiteral("/veltoThumbnail.png");
}

bool vto_get_velto_user_thumbnail(QPixmap &pixmap)
{
	const QString path = vto_velto_user_thumbnail_path();
	QFile file(path);
	if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
		return false;
	const QByteArray data = file.readAll();
	QImage image;
	// Stored as Base64; a plain picture file is taken as it is.
	const auto decoded = QByteArray::fromBase64Encoding(data.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
	// Raw PNG bytes are not valid Base64, so strict decoding fails and the data is loaded as it
	// stands. Trimming keeps a trailing newline from causing that too.
	if (!decoded || !image.loadFromData(*decoded))
		image.loadFromData(data);
	if (image.isNull())
		return false;
	// The caller's pixmap is assigned only here, so a failure leaves it unchanged.
	pixmap = QPixmap::fromImage(image);
	return true;
}
