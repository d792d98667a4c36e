#include "host-api/language-match.h"
#include "host-api/source-names.h"

bool vto_is_match_current_language(QLocale::Language language)
{
	if (language == QLocale::AnyLanguage)
		return false;
	QString name = vto_get_current_language();
	name.replace(QLatin1Char('-'), QLatin1Char('_'));
	// QLocale takes an unknown name for "C", which is no language of ours.
	const QLocale locale(name);
	return !name.isEmpty() && locale.language() != QLocale::C && locale.language() == language;
}
