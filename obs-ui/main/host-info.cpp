#include "host-info.hpp"

#include <libbasekit/basekit.h>

#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <sys/utsname.h>

std::array<uint32_t, 4> parse_kernel_release(const QString &release)
{
	std::array<uint32_t, 4> numbers{};
	static const QRegularExpression number(QStringLiteral("\\d+"));
	size_t i = 0;
	for (auto it = number.globalMatch(release); it.hasNext() && i < numbers.size(); ++i)
		numbers[i] = it.next().captured().toUInt();
	return numbers;
}

std::array<uint32_t, 4> kernel_version_numbers()
{
	struct utsname name {};
	if (::uname(&name) != 0)
		return {};
	return parse_kernel_release(QString::fromLatin1(name.release));
}

QString cpu_name_from(const QString &cpuinfoPath)
{
	QFile file(cpuinfoPath);
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
		return {};
	// /proc files report no size: read line by line.
	while (!file.atEnd()) {
		const QString line = QString::fromUtf8(file.readLine());
		if (!line.startsWith(QLatin1String("model name")))
			continue;
		const qsizetype colon = line.indexOf(QLatin1Char(':'));
		if (colon >= 0)
			return line.mid(colon + 1).trimmed();
	}
	return {};
}

QString cpu_name()
{
	return cpu_name_from(QStringLiteral("/proc/cpuinfo"));
}

QVariant product_setting(const QString &key, const QVariant &defaultValue)
{
	QSettings settings(vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/VeltoCast.ini"),
			   QSettings::IniFormat);
	return settings.value(key, defaultValue);
}
