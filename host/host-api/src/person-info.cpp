/*
 * Takes an upper-case country part from the locale and masks personal text.
 */
#include "host-api/host-api.h"

#include <libbasekit/basekit.h>

QString vto_get_current_country_short_str()
{
	const QString locale = vto_velto_get_locale();
	const QString country = locale.section(QLatin1Char('-'), 1, 1);
	return country.toUpper();
}

QString vto_masking_person_info(const QString &value)
{
	if (value.size() <= 1)
		return value.isEmpty() ? value : QStringLiteral("*");
	if (value.size() == 2)
		return value.left(1) + QLatin1Char('*');
	// Only the ends stay readable: "Maria" becomes "M***a", with 5 - 2 = 3 stars.
	return value.left(1) + QString(value.size() - 2, QLatin1Char('*')) + value.right(1);
}
