#pragma once
// Picture helpers of the channel views. The QImage forms may run on any
// thread; the QPixmap forms belong to the GUI thread.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// The image masked to the circle inscribed in it; outside is transparent.
QImage vto_shared_circle_mask_image(const QImage &image);
QPixmap vto_shared_circle_mask_image(const QPixmap &pixmap);
// The centred square of the image (its shorter side); a square stays as it is.
QImage vto_shared_get_cube_pix(const QImage &image);
QPixmap vto_shared_get_cube_pix(const QPixmap &pixmap);
// A picture file at size logical pixels for the screen's pixel ratio (an
// SVG is drawn at that size, other files are scaled); null when unreadable.
QPixmap vto_load_pixmap(const QString &path, const QSize &size);
