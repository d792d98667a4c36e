#include "libbasekit/basekit-testing.h"
#include "libbasekit/basekit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>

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

bool is_section_line(const QString &trimmed)
{
	return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

QString section_name(const QString &trimmed)
{
	return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

// The file's lines with [General] Language set: the first such key is
// replaced, else the key ends the first [General] section, else a new
// section ends the file.
QStringList with_language(QStringList lines, const QString &locale)
{
	const QString entry = QStringLiteral("Language=") + locale;
	int general_end = -1;
	bool in_general = false;
	for (int i = 0; i < lines.size(); ++i) {
		QString line = lines[i].trimmed();
		if (is_section_line(line)) {
			if (in_general)
				break;
			in_general = section_name(line) == QLatin1String("General");
			if (in_general)
				general_end = i + 1;
			continue;
		}
		if (!in_general)
			continue;
		if (!line.isEmpty())
			general_end = i + 1;
		const qsizetype eq = line.indexOf(QLatin1Char('='));
		if (eq > 0 && line.left(eq).trimmed() == QLatin1String("Language")) {
			lines[i] = entry;
			return lines;
		}
	}
	if (general_end >= 0) {
		lines.insert(general_end, entry);
		return lines;
	}
	if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
		lines.append(QString());
	lines.append(QStringLiteral("[General]"));
	lines.append(entry);
	return lines;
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

bool vto_velto_set_locale(const QString &locale)
{
	const QString global_ini = vto_config_path("VeltoCast/global.ini");
	if (global_ini.isEmpty() || locale.isEmpty() || locale.contains(QLatin1Char('\n')))
		return false;

	QStringList lines;
	QByteArray bom;
	QFile current(global_ini);
	if (current.open(QIODevice::ReadOnly | QIODevice::Text)) {
		QByteArray bytes = current.readAll();
		// Decoding drops a byte order mark; the file keeps it.
		if (bytes.startsWith("\xEF\xBB\xBF")) {
			bom = bytes.left(3);
			bytes.remove(0, 3);
		}
		QString text = QString::fromUtf8(bytes);
		if (text.endsWith(QLatin1Char('\n')))
			text.chop(1);
		if (!text.isEmpty())
			lines = text.split(QLatin1Char('\n'));
	}

	QFileInfo(global_ini).dir().mkpath(QStringLiteral("."));
	QSaveFile out(global_ini);
	if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
		return false;
	out.write(bom + with_language(lines, locale).join(QLatin1Char('\n')).toUtf8() + '\n');
	return out.commit();
}
