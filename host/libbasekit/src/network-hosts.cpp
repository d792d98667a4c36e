#include "libbasekit/network-hosts.h"

#include "libbasekit/basekit-process.h"
#include "libbasekit/basekit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QUrl>

#include <mutex>
#include <optional>
#include <thread>

namespace {

std::mutex g_valid_hosts_lock;
std::optional<QList<QString>> g_valid_hosts_override;

} // namespace

QList<QString> vto_get_valid_hosts()
{
	{
		std::lock_guard guard(g_valid_hosts_lock);
		if (g_valid_hosts_override)
			return *g_valid_hosts_override;
	}
	QList<QString> hosts;
	for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
		const auto flags = iface.flags();
		if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
		    flags.testFlag(QNetworkInterface::IsLoopBack))
			continue;
		for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
			const QHostAddress address = entry.ip();
			if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
				hosts.append(address.toString());
		}
	}
	return hosts;
}

void vto_set_valid_hosts_for_testing(const QList<QString> &hosts)
{
	std::lock_guard guard(g_valid_hosts_lock);
	g_valid_hosts_override = hosts;
}

void vto_clear_valid_hosts_for_testing()
{
	std::lock_guard guard(g_valid_hosts_lock);
	g_valid_hosts_override.reset();
}

void vto_show_in_graphical_shell(const QString &path)
{
	if (path.isEmpty())
		return;
	const QFileInfo info(path);
	QDBusMessage call = QDBusMessage::createMethodCall(
		QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
		QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
	call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
	QDBusConnection bus = QDBusConnection::sessionBus();
	if (bus.isConnected()) {
		const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
		if (reply.type() == QDBusMessage::ReplyMessage)
			return;
	}
	// No file manager on the bus: the folder alone, by argument list.
	vto_open_with_desktop(QUrl::fromLocalFile(info.absolutePath()));
}

namespace {

bool file_manager_shows(const char *method, const QString &path)
{
	QDBusConnection bus = QDBusConnection::sessionBus();
	if (!bus.isConnected())
		return false;
	QDBusMessage call = QDBusMessage::createMethodCall(
		QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
		QStringLiteral("org.freedesktop.FileManager1"), QString::fromLatin1(method));
	call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
	return bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
}

// xdg-open ends at once with a non-zero code when it knows no program for
// the folder; one still running after the wait has started one.
bool xdg_open_shows(const QString &folder)
{
	const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
	if (opener.isEmpty())
		return false;
	vto_process_t *process = vto_process_spawn(opener, {folder}, QString());
	if (!process)
		return false;
	if (!vto_process_wait(process, 3000)) {
		// Our child: its end is waited for, or it would stay a zombie.
		std::thread([process] {
			vto_process_wait(process, -1);
			vto_process_destroy(process);
		}).detach();
		return true;
	}
	const bool shown = vto_process_exit_code(process, 1) == 0;
	vto_process_destroy(process);
	return shown;
}

} // namespace

bool vto_open_folder(const QString &folder)
{
	if (folder.isEmpty() || !QFileInfo(folder).isDir())
		return false;
	return file_manager_shows("ShowFolders", folder) || xdg_open_shows(folder);
}

bool vto_show_file_in_folder(const QString &path)
{
	if (path.isEmpty())
		return false;
	const QFileInfo info(path);
	if (info.exists() && file_manager_shows("ShowItems", path))
		return true;
	return vto_open_folder(info.absolutePath());
}

bool vto_open_with_desktop(const QUrl &url)
{
	const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
	if (opener.isEmpty() || !url.isValid())
		return false;
	const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
	vto_process_t *process = vto_process_create(opener, {target}, QString(), true);
	vto_process_destroy(process);
	return process != nullptr;
}

void VTODesktopOpener::open(const QUrl &url)
{
	vto_open_with_desktop(url);
}
