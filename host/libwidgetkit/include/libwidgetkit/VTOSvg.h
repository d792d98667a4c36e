#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// An SVG drawn at `size` (logical pixels) for the primary screen's pixel
// ratio; pixmaps are shared by path and size. Null when the file is no SVG.
QPixmap vto_shared_paint_svg(const QString &path, const QSize &size);
// The same drawing as an image, at `size` device pixels and not shared: any
// thread may ask (pixmaps and their cache belong to the main thread).
QImage vto_shared_paint_svg_image(const QString &path, const QSize &size);
