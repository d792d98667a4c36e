#include "VTOModuleMonitor.h"

#include "dll-load-blocking.hpp"
#include "log/log-wrappers.hpp"
#include "main/launcher-arguments.hpp"

#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>

#include <link.h>

#include <mutex>
#include <set>
#include <vector>

namespace {

constexpr const char *k_module = "main/main-frame";

std::mutex g_write_mutex;
std::atomic<uint64_t> g_writes_finished{0};

struct LoadedModule {
	std::string path;
	uintptr_t base = 0;
	uintptr_t end = 0;
};

int collect_module(dl_phdr_info *info, size_t, void *data)
{
	auto *modules = static_cast<std::vector<LoadedModule> *>(data);
	uintptr_t low = UINTPTR_MAX;
	uintptr_t high = 0;
	for (int i = 0; i < info->dlpi_phnum; ++i) {
		const ElfW(Phdr) &header = info->dlpi_phdr[i];
		if (header.p_type != PT_LOAD)
			continue;
		low = std::min<uintptr_t>(low, info->dlpi_addr + header.p_vaddr);
		high = std::max<uintptr_t>(high, info->dlpi_addr + header.p_vaddr + header.p_memsz);
	}
	if (high == 0)
		return 0;
	// Mappings begin on a page.
	const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
	low &= ~(page - 1);
	std::string path = info->dlpi_name ? info->dlpi_name : "";
	// The program itself comes first, without a name.
	if (path.empty() && modules->empty())
		path = QCoreApplication::applicationFilePath().toStdString();
	if (path.empty())
		return 0;
	modules->push_back({std::move(path), low, high});
	return 0;
}

QString address_text(uintptr_t address)
{
	return QStringLiteral("%1").arg(static_cast<qulonglong>(address), 16, 16, QLatin1Char('0')).toUpper();
}

// A listed library that the system mapped in before any loader was asked
// (LD_PRELOAD, a dependency) cannot be refused any more.
void note_listed_module(const std::string &path)
{
	static std::mutex mutex;
	static std::set<std::string> noted;
	if (!is_listed_module(path))
		return;
	std::lock_guard lock(mutex);
	if (noted.insert(path).second)
		log_warn(false, k_module, __FILE__, __LINE__,
			 "module %s is on the block list but was mapped in before it could be refused", path.c_str());
}

QByteArray md5_of(const QByteArray &bytes)
{
	return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

} // namespace

VTOModuleMonitor *VTOModuleMonitor::instance()
{
	static QPointer<VTOModuleMonitor> monitor;
	if (!monitor) {
		monitor = new VTOModuleMonitor();
		if (QCoreApplication *app = QCoreApplication::instance())
			monitor->setParent(app);
	}
	return monitor;
}

VTOModuleMonitor::~VTOModuleMonitor()
{
	StopMonitor();
}

void VTOModuleMonitor::StartMonitor()
{
	if (timer)
		return;
	timer = new QTimer();
	timer->setInterval(intervalMs);
	connect(
		timer, &QTimer::timeout, timer,
		[] { QThreadPool::globalInstance()->start([] { write_module_list(); }); }, Qt::DirectConnection);
	timer->start();
}

void VTOModuleMonitor::StopMonitor()
{
	if (!timer)
		return;
	timer->stop();
	delete timer;
	timer = nullptr;
}

uint64_t VTOModuleMonitor::writesFinished()
{
	return g_writes_finished.load();
}

QJsonArray loaded_module_objects()
{
	std::vector<LoadedModule> modules;
	dl_iterate_phdr(collect_module, &modules);
	QJsonArray array;
	for (const LoadedModule &module : modules) {
		note_listed_module(module.path);
		QJsonObject object;
		object[QStringLiteral("ModuleName")] = QString::fromStdString(module.path);
		object[QStringLiteral("SizeOfImage")] = static_cast<qint64>(module.end - module.base);
		object[QStringLiteral("modBaseAddr")] = address_text(module.base);
		object[QStringLiteral("modEndAddr")] = address_text(module.end);
		array.append(object);
	}
	return array;
}

QString module_list_path()
{
	const QString folder = vto_get_app_data_dir(QStringLiteral("VeltoCast"));
	if (folder.isEmpty())
		return {};
	return folder + QStringLiteral("/crashDump/modules.json");
}

bool write_bytes_to_file(const QByteArray &bytes, const QString &path)
{
	if (path.isEmpty())
		return false;
	// Written beside and renamed: a crash mid-write keeps the last whole list.
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	if (file.write(bytes) != bytes.size()) {
		file.cancelWriting();
		return false;
	}
	return file.commit();
}

void write_module_list()
{
	std::unique_lock lock(g_write_mutex, std::try_to_lock);
	if (!lock.owns_lock())
		return;
	const QJsonArray modules = loaded_module_objects();
	if (modules.isEmpty()) {
		++g_writes_finished;
		return;
	}
	const QString path = module_list_path();
	if (path.isEmpty()) {
		++g_writes_finished;
		return;
	}
	QByteArray current;
	QFile file(path);
	if (file.open(QIODevice::ReadOnly))
		current = file.readAll();
	file.close();

	QJsonObject root;
	root[QStringLiteral("modules")] = modules;
	root[QStringLiteral("veltoSession")] = QString::fromStdString(log_session_id());
	const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
	if (md5_of(current) != md5_of(text))
		write_bytes_to_file(text, path);
	++g_writes_finished;
}
