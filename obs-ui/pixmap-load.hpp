#pragma once
// Pictures from resource or disk files.

#include <QPixmap>
#include <QSize>
#include <QString>

// Loads an image file: an SVG is drawn at `size`, any other file keeps its
// own size. A file that cannot be read leaves `pixmap` null and is logged.
void loadPixmap(QPixmap &pixmap, const QString &path, const QSize &size);
