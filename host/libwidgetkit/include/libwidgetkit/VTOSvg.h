#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// An SVG drawn at `size` (logical pixels) for the primary screen's pixel
// ratio; pixmaps are shared by path and size. Null when the file is no SVG.
QPixmap vto_shared_paint_svg(const QString &path, const QSize &size);
