#include "libbasekit/basekit-testing.h"
#include "libbasekit/basekit.h"

#include <QDir>
#include <QFile>

namespace {

bool is_all_zero(const QString &address)
{
	for (QChar c : address) {
		if (c != QLatin1Char('0') && c != QLatin1Char(':'))
			return false;
	}
	return true;
}

} // namespace

QString vto_get_local_mac_in(const QString &netClassDir)
{
	QDir dir(netClassDir);
	// Interfaces are links in sysfs, so links must not be filtered out.
	const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
	for (const QString &name : names) {
		if (name == QLatin1String("lo"))
			continue;
		QFile file(dir.filePath(name) + QStringLiteral("/address"));
		if (!file.open(QIODevice::ReadOnly))
			continue;
		const QString address = QString::fromLatin1(file.readAll()).trimmed();
		if (address.isEmpty() || is_all_zero(address))
			continue;
		return address;
	}
	return {};
}

QString vto_get_local_mac()
{
	return vto_get_local_mac_in(QStringLiteral("/sys/class/net"));
}
