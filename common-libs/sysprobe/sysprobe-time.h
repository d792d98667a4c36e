#pragma once
// The probe's time text: every number plain, without padding, and the zone
// in whole hours ("2025-5-28 10:2:11.45+9H").

#include <QByteArray>

#include <cstdio>
#include <ctime>

namespace sysprobe {

inline QByteArray time_text(const tm &local, int milliseconds, const QByteArray &zone)
{
	char text[96];
	std::snprintf(text, sizeof(text), "%d-%d-%d %d:%d:%d.%d+%sH", local.tm_year + 1900, local.tm_mon + 1,
		      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, milliseconds, zone.constData());
	return text;
}

// Whole hours east of UTC from the standard offset (seconds west, as the C
// library's `timezone`), truncated toward zero; daylight saving is left out.
inline QByteArray zone_text(long secondsWest)
{
	const long bias_minutes = secondsWest / 60;
	return QByteArray::number(bias_minutes / -60);
}

} // namespace sysprobe
