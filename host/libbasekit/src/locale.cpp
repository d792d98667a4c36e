#include "libbasekit/basekit-testing.h"
#include "libbasekit/basekit.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <mutex>

namespace {

std::mutex g_locale_mutex;
QString g_system_locale_for_testing;

// QSettings would turn some keys into "%General" sections and unescape
// values, so global.ini is read as the plain file the front end writes.
QString read_general_language(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
		return {};

	bool in_general = false;
	while (!file.atEnd()) {
		QString line = QString::fromUtf8(file.readLine()).trimmed();
		if (line.startsWith(QChar(0xFEFF)))
			line.remove(0, 1);
		if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
			continue;
		if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
			in_general = line.mid(1, line.size() - 2).trimmed() == QLatin1String("General");
			continue;
		}
		if (!in_general)
			continue;
		const qsizetype eq = line.indexOf(QLatin1Char('='));
		if (eq <= 0)
			continue;
		if (line.left(eq).trimmed() == QLatin1String("Language"))
			return line.mid(eq + 1).trimmed();
	}
	return {};
}

QString system_locale_name()
{
	{
		std::lock_guard lock(g_locale_mutex);
		if (!g_system_locale_for_testing.isEmpty())
			return g_system_locale_for_testing;
	}
	return QLocale::system().name();
}

} // namespace

void vto_set_system_locale_name_for_testing(const QString &name)
{
	std::lock_guard lock(g_locale_mutex);
	g_system_locale_for_testing = name;
}

QString vto_velto_get_locale()
{
	const QString global_ini = vto_config_path("VeltoCast/global.ini");
	if (!global_ini.isEmpty()) {
		const QString language = read_general_language(global_ini);
		if (!language.isEmpty())
			return language;
	}

	QString tag = system_locale_name();
	tag.replace(QLatin1Char('_'), QLatin1Char('-'));
	if (!tag.isEmpty() && tag != QLatin1String("C")) {
		const QString locale_file = vto_get_app_dir() + QStringLiteral("/../../data/velto-studio/locale/") +
					    tag + QStringLiteral(".ini");
		if (QFileInfo(locale_file).isFile())
			return tag;
	}

	return QStringLiteral("en-US");
}
