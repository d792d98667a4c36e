/*
 * Loads the key="text" lines of the English locale file into a map and serves them as a translator
 * that looks at the source text alone.
 */
#include "shipped-texts.hpp"

#include <harness/test-env.h>

#include <QFile>

namespace vto::test {

ShippedTexts::ShippedTexts()
{
	QFile file(sourcePath("data/velto-studio/locale/en-US.ini"));
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
		return;
	while (!file.atEnd()) {
		const QString line = QString::fromUtf8(file.readLine()).trimmed();
		const qsizetype eq = line.indexOf(QLatin1Char('='));
		if (eq <= 0 || !line.endsWith(QLatin1Char('"')) || line.at(eq + 1) != QLatin1Char('"'))
			continue;
		// Cuts off both quotes: Ok="Yes" has 8 characters with eq at 2, so mid(4, 3) gives Yes.
		texts.insert(line.left(eq), line.mid(eq + 2, line.size() - eq - 3));
	}
}

QString ShippedTexts::translate(const char *, const char *sourceText, const char *, int) const
{
	return texts.value(QString::fromUtf8(sourceText));
}

} // namespace vto::test
