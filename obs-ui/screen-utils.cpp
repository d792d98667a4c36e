/*
 * Accepts partial overlap: one shared pixel with any screen's available area is enough.
 */
#include "screen-utils.hpp"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

bool is_rect_on_any_screen(const QRect &rect)
{
	for (const QScreen *screen : QGuiApplication::screens()) {
		if (screen->availableGeometry().intersects(rect))
			return true;
	}
	return false;
}
