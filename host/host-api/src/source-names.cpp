/*
 * Supplies display names for source types and the current locale, whole or shortened.
 */
#include "host-api/source-names.h"

#include <libbasekit/basekit.h>
#include <obs.h>

QString vto_source_get_display_name(const char *id)
{
	if (!id || !*id)
		return {};
	const char *name = obs_source_get_display_name(id);
	// A type without a display name shows its id instead of blank text.
	return QString::fromUtf8(name && *name ? name : id);
}

QString vto_get_current_language()
{
	return vto_velto_get_locale();
}

QString vto_get_current_language_short_str()
{
	const QString language = vto_get_current_language();
	// "en-US" gives "en"; a locale without a hyphen comes back whole.
	return language.section(QLatin1Char('-'), 0, 0);
}
