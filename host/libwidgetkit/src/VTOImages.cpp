#include "libwidgetkit/VTOImages.h"

// TODO(VTOImages): the circle mask, the centre square and the file loading.
QImage vto_shared_circle_mask_image(const QImage &image)
{
	return image;
}

QPixmap vto_shared_circle_mask_image(const QPixmap &pixmap)
{
	return pixmap;
}

QImage vto_shared_get_cube_pix(const QImage &image)
{
	return image;
}

QPixmap vto_shared_get_cube_pix(const QPixmap &pixmap)
{
	return pixmap;
}

QPixmap vto_load_pixmap(const QString &, const QSize &)
{
	return {};
}
