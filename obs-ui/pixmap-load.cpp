/*
 * Draws an SVG at the wanted size and loads any other file through Qt, trying it once more as PNG
 * when the first load fails.
 */
#include "pixmap-load.hpp"

#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOSvg.h>

namespace {

constexpr const char *k_module = "Channels";

} // namespace

void loadPixmap(QPixmap &pixmap, const QString &path, const QSize &size)
{
	// Cleared first, so an empty path leaves no earlier picture behind.
	pixmap = QPixmap();
	if (path.isEmpty())
		return;
	if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
		pixmap = vto_shared_paint_svg(path, size);
		return;
	}
	if (pixmap.load(path))
		return;
	// Files saved under the wrong suffix are mostly PNG.
	const QString note = QStringLiteral("error when load image: ") + path +
			     QStringLiteral(" , may be the image suffix is not right");
	log_info(false, k_module, __FILE__, __LINE__, "Channels :%s ", note.toUtf8().constData());
	pixmap.load(path, "PNG");
}
