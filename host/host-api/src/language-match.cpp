/*
 * Compares the studio's language with a QLocale language and turns it into an Accept-Language
 * value, taking names written with "-" or "_".
 */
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

QString vto_get_current_accept_language()
{
	QString name = vto_get_current_language().trimmed();
	name.replace(QLatin1Char('_'), QLatin1Char('-'));
	if (name.isEmpty())
		name = QStringLiteral("en-US");
	const QString language = name.section(QLatin1Char('-'), 0, 0);
	if (language == name)
		return name;
	// "ko_KR" ends as "ko-KR,ko;q=0.9"; a bare "ko" has returned above.
	return name + QLatin1Char(',') + language + QStringLiteral(";q=0.9");
}
