#include "module-folders.hpp"
#include "window-basic-main.hpp"

#include "config-paths.hpp"
#include "lab-modules.hpp"
#include "launch-switches.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/windows/dll-load-blocking.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "ui_OBSBasic.h"

#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libcrashscope/third-party-crash.h>
#include <libobs-vto/module-loader.h>
#include <libobs-vto/module-preloader.h>
#include <libwidgetkit/VTOAlertView.h>

#include <util/profiler.hpp>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cstdlib>
#include <sstream>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr size_t k_path_size = 512;
// The build's safe-module list; empty in the delivered configuration.
constexpr const char *k_safe_module_list = "";
constexpr int k_base_major = 30;
constexpr int k_base_minor = 2;
constexpr int k_base_patch = 3;

const std::set<std::string> &safe_mode_excluded_modules()
{
	static const std::set<std::string> excluded{"frontend-tools", "obs-websocket"};
	return excluded;
}

// Empty unless safe mode registered names: then only those load.
std::set<std::string> &safe_modules()
{
	static std::set<std::string> names;
	return names;
}

std::string env_text(const char *name)
{
	const char *value = std::getenv(name);
	return value ? value : "";
}

bool is_product_module(const std::string &bin_path, const std::vector<vto_module_folder> &product)
{
	const QString dir = QFileInfo(QString::fromStdString(bin_path)).absolutePath();
	if (dir == QFileInfo(QString::fromStdString(vto_system_module_folder().bin_path)).absoluteFilePath())
		return true;
	OBSLabModules *lab = LabModules();
	for (const vto_module_folder &folder : product) {
		if (dir == QFileInfo(QString::fromStdString(folder.bin_path)).absoluteFilePath() &&
		    !(lab && lab->isInsideLabTree(QString::fromStdString(bin_path))))
			return true;
	}
	return false;
}

void log_third_party_module(const char *name, bool first_party)
{
	if (first_party)
		return;
	log_ex(false, VTO_LOG_INFO, "action-log", __FILE__, __LINE__, {{"third-plugins", name}}, "third_plugins : %s",
	       name);
}

vto_module_preloader &module_preloader()
{
	static vto_module_preloader preloader;
	return preloader;
}

std::string own_module_base(const std::string &app_dir)
{
	return QDir::cleanPath(QString::fromStdString(app_dir) + QStringLiteral("/../..")).toStdString();
}

} // namespace

std::vector<vto_module_folder> environment_module_folders(bool portable)
{
	std::vector<vto_module_folder> folders;
	const std::string bin = env_text("OBS_PLUGINS_PATH");
	const std::string data = env_text("OBS_PLUGINS_DATA_PATH");
	if (!bin.empty() && !data.empty())
		folders.push_back({bin, data + "/%module%"});

	if (!portable) {
		char base[k_path_size];
		if (get_program_data_path(base, sizeof(base), "ruz-orirav/plugins/%module%") > 0)
			folders.push_back({std::string(base) + "/bin/64bit", std::string(base) + "/data"});
	}
	return folders;
}

std::vector<std::string> safe_module_names(const std::string &list, bool safe_mode, bool first_party_only)
{
	std::vector<std::string> names;
	std::stringstream stream(list);
	std::string name;
	while (std::getline(stream, name, '|')) {
		if (name.empty())
			continue;
		if (first_party_only || (safe_mode && !safe_mode_excluded_modules().count(name)))
			names.push_back(name);
	}
	return names;
}

std::vector<vto_module_folder> product_module_folders(const std::string &app_dir)
{
	const std::string base = own_module_base(app_dir);
	// Lab plug-ins live in the user's lab tree, never beside the program.
	std::vector<vto_module_folder> folders{{base + "/velto-plugins/64bit", base + "/data/velto-plugins/%module%"}};
	OBSLabModules *lab = LabModules();
	const QString labPlugins = lab ? lab->getLabPluginDir() : QString();
	if (!labPlugins.isEmpty())
		folders.push_back({labPlugins.toStdString(), lab->getLabPluginDataRoot().toStdString() + "/%module%"});
	return folders;
}

bool is_refused_module_file(const char *bin_path)
{
	const QString stem = QFileInfo(QString::fromUtf8(bin_path)).completeBaseName();
	return stem.compare(QStringLiteral("sl-browser-plugin"), Qt::CaseInsensitive) == 0;
}

std::vector<std::string> preloadable_module_files(const std::string &app_dir, bool portable)
{
	if (launch_switches::safe_mode || launch_switches::first_party_plugins_only)
		return {};
	// A module of the same name in an earlier folder is the one loaded.
	std::set<std::string> shadowing;
	for (const std::string &path : vto_module_files(environment_module_folders(portable), false, {}))
		shadowing.insert(QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString());
	const std::string base = own_module_base(app_dir);
	const std::vector<vto_module_folder> folders{{base + "/velto-plugins/64bit", {}}};
	return vto_module_files(folders, true, [&shadowing](const char *bin_path) {
		return is_refused_module_file(bin_path) || is_listed_module(bin_path) ||
		       vto::check_third_party_crash(bin_path).has_value() ||
		       shadowing.count(QFileInfo(QString::fromUtf8(bin_path)).completeBaseName().toStdString());
	});
}

// On the local back end the engine's modules ask no other host either
// (Debian's rtmp-services asks for a newer service list at every start, and
// keeps its own list when none comes): before any module library opens.
static void keep_module_fetches_local(const std::string &app_dir)
{
	const QString host = QUrl(vto::settings::backendBaseUrl()).host();
	if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost") && host != QLatin1String("::1"))
		return;
	std::string why;
	if (vto_keep_module_fetches_local(app_dir, &why))
		log_info(false, k_module, __FILE__, __LINE__,
			 "on the local back end the engine's modules ask no host but this machine");
	else
		log_warn(false, k_module, __FILE__, __LINE__,
			 "the engine's modules may ask other hosts: their guard did not load (%s)", why.c_str());
}

void start_module_preload(const std::string &app_dir, bool portable)
{
	keep_module_fetches_local(app_dir);
	module_preloader().start(
		preloadable_module_files(app_dir, portable),
		[](const char *bin_path) { vto_begin_module_load(bin_path); },
		[](const char *bin_path) { vto_end_module_load(bin_path); });
}

void finish_module_preload(bool release)
{
	if (release)
		module_preloader().release();
	else
		module_preloader().wait();
}

void OBSBasic::AddModuleFolder(const std::string &bin, const std::string &data)
{
	for (const vto_module_folder &folder : moduleFolders) {
		if (folder.bin_path == bin)
			return;
	}
	moduleFolders.push_back({bin, data});
}

void OBSBasic::addVeltoPlugins()
{
	for (const vto_module_folder &folder : product_module_folders(vto_get_app_dir().toStdString()))
		AddModuleFolder(folder.bin_path, folder.data_path);
	addOBSThirdPlugins();
}

void OBSBasic::addOBSThirdPlugins()
{
	// The installed upstream studio is Debian's, whose modules are loaded
	// anyway; its version is the engine's.
	const bool installed = QFileInfo::exists(QStringLiteral("/usr/bin/obs"));
	const uint32_t version = obs_get_version();
	const int major = static_cast<int>(version >> 24);
	const int minor = static_cast<int>((version >> 16) & 0xff);
	const int patch = static_cast<int>(version & 0xffff);
	const std::string text = installed ? QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch).toStdString()
					   : std::string("notInstalled");
	const bool used = installed && major == k_base_major && minor == k_base_minor;
	log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__,
	       {{"obsPluginUsed", used ? "yes" : "no"},
		{"obsInstalled", installed ? "yes" : "no"},
		{"obsVersion", text.c_str()}},
	       "current OBS version = %d.%d.%d (VELTO), OBS installed = %s, OBS version = %s, use 3rd-plugin from OBS: "
	       "%s",
	       k_base_major, k_base_minor, k_base_patch, installed ? "yes" : "no", text.c_str(), used ? "yes" : "no");
	// Debian's folder is searched last in any case (vto_system_module_folder).
}

void OBSBasic::LoadModules()
{
	ProfileScope("OBSBasic::LoadModules");

	if (launch_switches::safe_mode || launch_switches::first_party_plugins_only) {
		for (const std::string &name : safe_module_names(k_safe_module_list, launch_switches::safe_mode,
								 launch_switches::first_party_plugins_only))
			safe_modules().insert(name);
	} else {
		for (const vto_module_folder &folder : environment_module_folders(App()->IsPortableMode()))
			AddModuleFolder(folder.bin_path, folder.data_path);
	}
	addVeltoPlugins();

	blog(LOG_INFO, "---------------------------------");
	log_flow(false, VTO_LOG_INFO, k_module, "AppInit", __FILE__, __LINE__, "---------------------------------");
	log_flow(false, VTO_LOG_INFO, k_module, "AppInit", __FILE__, __LINE__, "start load app plugins");
	if (OBSLabModules *lab = LabModules()) {
		lab->logStatus(QStringLiteral("start load velto-plugins folder load all module"));
		lab->logStatus(QStringLiteral("end load velto-plugins folder load all module"));
	}
	log_flow(false, VTO_LOG_INFO, k_module, "AppInit", __FILE__, __LINE__,
		 "All plugins for the app have been loaded");

	vto_module_load_options options;
	options.folders = moduleFolders;
	options.filter = [this](const char *bin_path) {
		log_debug(false, k_module, __FILE__, __LINE__, "bin_path=%s", bin_path);
		if (is_refused_module_file(bin_path)) {
			log_flow(false, VTO_LOG_INFO, k_module, "AppInit", __FILE__, __LINE__,
				 "plugins for the app not loaded bin_path %s", bin_path);
			return false;
		}
		OBSLabModules *lab = LabModules();
		bool allowed = !lab || lab->isLabModuleAllowed(QString::fromUtf8(bin_path));
		if (!allowed)
			log_flow(false, VTO_LOG_INFO, k_module, "AppInit", __FILE__, __LINE__,
				 "plugins for the app not loaded bin_path %s", bin_path);
		if (!safe_modules().empty()) {
			const std::string name =
				QFileInfo(QString::fromUtf8(bin_path)).completeBaseName().toStdString();
			allowed = allowed && safe_modules().count(name);
		}
		if (std::optional<ThirdPartyPlugin> crashed = vto::check_third_party_crash(bin_path)) {
			crashedThirdPartyPlugins.emplace(crashed->name, *crashed);
			log_warn(false, k_module, __FILE__, __LINE__, "module crashed an earlier start, not loaded: %s",
				 bin_path);
			return false;
		}
		return allowed;
	};
	options.blocked = [](const char *bin_path) { return dll_load_blocked(bin_path); };
	options.before_load = [](const char *bin_path) { vto_begin_module_load(bin_path); };
	options.after_load = [](const char *bin_path) { vto_end_module_load(bin_path); };
	// One crash mark at a time: the preload's opens end before libobs' begin.
	finish_module_preload(false);
	moduleLoadResult = vto_load_modules(options);
	// libobs holds its own references to what it opened.
	finish_module_preload(true);

	blog(LOG_INFO, "--------------------------------- finish load app plugins");
	obs_log_loaded_modules();
	blog(LOG_INFO, "---------------------------------");

	const std::vector<vto_module_folder> product = product_module_folders(vto_get_app_dir().toStdString());
	for (const std::string &name : moduleLoadResult.loaded) {
		obs_module_t *module = obs_get_module(name.c_str());
		const char *bin = module ? obs_get_module_binary_path(module) : nullptr;
		log_third_party_module(name.c_str(), bin && is_product_module(bin, product));
	}

	log_info(false, k_module, __FILE__, __LINE__, "modules loaded: %d, refused: %d",
		 static_cast<int>(moduleLoadResult.loaded.size()), static_cast<int>(moduleLoadResult.refused.size()));
}

void OBSBasic::ShowFailedModules(const std::vector<std::string> &names)
{
	if (names.empty())
		return;
	QString list;
	for (const std::string &name : names)
		list += QString::fromStdString(name) + QLatin1Char('\n');
	QString text = lookup_text("PluginsFailedToLoad.Text");
	// Without its translation the key has no place for the list.
	if (!text.contains(QStringLiteral("%1")))
		text += QStringLiteral("\n\n%1");
	alert_warning(mainFrame.data(), lookup_text("PluginsFailedToLoad.Title"),
		      text.replace(QStringLiteral("%1"), list));
}

void OBSBasic::FinishStartupLoad()
{
	if (api)
		OnEvent(OBS_FRONTEND_EVENT_FINISHED_LOADING);

	bool tell = false;
	for (const auto &[name, plugin] : crashedThirdPartyPlugins)
		tell |= !plugin.notified;
	if (!tell)
		return;

	QStringList lines;
	for (const auto &[name, plugin] : crashedThirdPartyPlugins)
		lines << QStringLiteral("• ") + QString::fromStdString(name);
	VTOAlertView::information(mainFrame.data(), lookup_text("Alert.Title"),
				  lookup_text("thirdpartyplugin.alert.content") + QStringLiteral("\n\n") +
					  lines.join(QLatin1Char('\n')),
				  QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}
