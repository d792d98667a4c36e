/*
 * Converts between QColor and an integer with red in the lowest byte, then green, blue and alpha:
 * opaque red is 0xff0000ff, and higher bits are ignored.
 */
#include "libwidgetkit/VTOColorValue.h"

QColor vto_qint64_to_qcolor(long long value)
{
	const auto packed = static_cast<unsigned long long>(value);
	return QColor(int(packed & 0xff), int((packed >> 8) & 0xff), int((packed >> 16) & 0xff),
		      int((packed >> 24) & 0xff));
}

long long vto_qcolor_to_qint64(const QColor &color)
{
	return (static_cast<long long>(color.alpha()) << 24) | (static_cast<long long>(color.blue()) << 16) |
	       (static_cast<long long>(color.green()) << 8) | static_cast<long long>(color.red());
}
