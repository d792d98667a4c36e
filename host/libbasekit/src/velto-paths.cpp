/*
 * Resolves folders below the data root and finds an IPv4 address of this machine. A subpath is
 * checked before it is joined to the root, and a refused one gives an empty string.
 */
#include "libbasekit/velto-paths.h"
#include "libbasekit/basekit.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// Compares whole segments, so "a/../b" is refused while "a..b" passes.
bool is_safe_sub(const QString &sub)
{
	if (sub.isEmpty() || sub.startsWith(QLatin1Char('/')))
		return false;
	for (const QString &segment : sub.split(QLatin1Char('/'), Qt::SkipEmptyParts))
		if (segment == QLatin1String(".."))
			return false;
	return true;
}

QString data_root()
{
	const QString configured = vto_config_path("VeltoCast");
	// A configured path wins over the default application folder.
	return configured.isEmpty() ? vto_get_app_data_dir(QStringLiteral("VeltoCast")) : configured;
}

} // namespace

QString vto_get_velto_subpath(const QString &sub, bool create)
{
	if (!is_safe_sub(sub))
		return {};
	const QString root = data_root();
	if (root.isEmpty())
		return {};
	const QString path = QDir::cleanPath(root + QLatin1Char('/') + sub);
	// Owner-only rights are set just when this call made the folder, and on the last level alone;
	// an existing folder keeps its mode.
	if (create && !QDir(path).exists() && QDir().mkpath(path))
		QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
	return path;
}

QString vto_get_local_ip()
{
	ifaddrs *list = nullptr;
	if (getifaddrs(&list) != 0)
		return QStringLiteral("127.0.0.1");
	QString found;
	for (const ifaddrs *entry = list; entry && found.isEmpty(); entry = entry->ifa_next) {
		// Takes the first IPv4 address on an interface that is up and not loopback, in the order
		// the system lists them. Entries without an address are possible, hence the null check.
		if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP) ||
		    (entry->ifa_flags & IFF_LOOPBACK))
			continue;
		char text[INET_ADDRSTRLEN] = {};
		const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
		if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)))
			found = QString::fromLatin1(text);
	}
	freeifaddrs(list);
	return found.isEmpty() ? QStringLiteral("127.0.0.1") : found;
}
