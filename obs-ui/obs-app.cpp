#include "obs-app.hpp"

#include "config-paths.hpp"
#include "locale.hpp"
#include "platform-helpers.hpp"
#include "portable-mode.hpp"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <util/profiler.hpp>

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <atomic>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr const char *k_product_version = "4.4.2.618";
constexpr const char *k_platform_suffix = "-linux";

// The host library takes a plain function pointer, so the instance whose
// texts it reads is kept here; cleared before the texts are destroyed.
std::atomic<OBSApp *> g_text_owner{nullptr};

const char *translate_for_host(const char *key)
{
	const OBSApp *app = g_text_owner.load();
	const char *text = nullptr;
	if (app && key && app->GetTextLookup() && text_lookup_getstr(app->GetTextLookup(), key, &text))
		return text;
	return key;
}

bool make_config_dir(const char *name)
{
	const std::string path = config_path_string(name);
	return !path.empty() && make_dirs_logged(path.c_str());
}

// An empty logs folder gets a dated marker file, so the folder shows when the
// program first ran.
void mark_empty_logs_folder()
{
	const std::string logs = config_path_string("VeltoCast/logs");
	if (logs.empty())
		return;
	const QString folder = QString::fromStdString(logs);
	if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
		return;
	const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
			     QStringLiteral(".txt");
	vto_write_data(folder + QLatin1Char('/') + name, QByteArray());
}

} // namespace

OBSApp::OBSApp(int &argc, char **argv, profiler_name_store_t *store)
	: QApplication(argc, argv), profilerNameStore(store)
{
	qRegisterMetaType<VoidFunc>("VoidFunc");

	g_text_owner.store(this);
	vto_set_translate_cb(translate_for_host);
}

OBSApp::~OBSApp()
{
	OBSApp *self = this;
	if (g_text_owner.compare_exchange_strong(self, nullptr))
		vto_set_translate_cb(nullptr);

	text_lookup_destroy(localeTexts);
	localeTexts = nullptr;
}

void OBSApp::AppInit()
{
	ProfileScope("OBSApp::AppInit");

	if (!MakeUserDirs())
		throw VTOCode::failed_create_user_directory;

	// The global configuration (global.ini: opening, migrations, defaults)
	// is opened here, between the folders and the locale.

	if (!InitLocale())
		throw VTOCode::failed_load_locale;

	// The profile and collection defaults, audio ducking and hotkey focus
	// settings follow here once the global configuration is opened.

	move_basic_to_profiles();
	move_basic_to_scene_collections();

	if (!MakeUserProfileDirs())
		throw VTOCode::failed_create_profile_directory;
}

bool OBSApp::MakeUserDirs()
{
	if (!make_config_dir("VeltoCast/basic") || !make_config_dir("VeltoCast/logs"))
		return false;

	mark_empty_logs_folder();

	static constexpr const char *folders[] = {
		"VeltoCast/profiler_data", "VeltoCast/crashes",       "VeltoCast/user",
		"VeltoCast/updates",       "VeltoCast/plugin_config", "VeltoCast/Cache",
		"VeltoCast/torvu_shopping", "VeltoCast/crashDump",    "VeltoCast/laboratory",
	};
	for (const char *folder : folders) {
		if (!make_config_dir(folder))
			return false;
	}
	return true;
}

bool OBSApp::MakeUserProfileDirs()
{
	return make_config_dir("VeltoCast/basic/profiles") && make_config_dir("VeltoCast/basic/scenes");
}

bool OBSApp::InitLocale()
{
	ProfileScope("OBSApp::InitLocale");

	vto_logex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__, {{"flow", "AppInit"}}, 0,
		  "initialize app language");

	localeTag = vto_velto_get_locale().toStdString();
	if (!localeTag.empty())
		QLocale::setDefault(QLocale(QString::fromStdString(localeTag).replace(QLatin1Char('-'), QLatin1Char('_'))));

	std::string folder;
	if (!get_data_file_path("locale", folder)) {
		vto_error(true, k_module, __FILE__, __LINE__, 1, "Failed to find %s.", folder.c_str());
		return false;
	}

	// Loading twice must not stack a second copy of every file.
	text_lookup_destroy(localeTexts);
	localeTexts = nullptr;

	load_locale_files(localeTexts, folder, "en-US");
	if (localeTag != "en-US")
		load_locale_files(localeTexts, folder, localeTag);
	return true;
}

bool OBSApp::TranslateString(const char *key, const char **out) const
{
	if (!key || !out)
		return false;

	for (const TranslationHook &hook : translationHooks) {
		if (hook && hook(key, out))
			return true;
	}
	return localeTexts && text_lookup_getstr(localeTexts, key, out);
}

// The newest hook is asked first and removed first.
void OBSApp::PushTranslationHook(TranslationHook hook)
{
	translationHooks.push_front(std::move(hook));
}

void OBSApp::PopTranslationHook()
{
	if (!translationHooks.empty())
		translationHooks.pop_front();
}

bool OBSApp::IsPortableMode() const
{
	return is_portable_mode();
}

std::string OBSApp::VersionString(bool platform)
{
	std::string version = k_product_version;
	if (platform)
		version += k_platform_suffix;
	return version;
}

void OBSApp::Exec(VoidFunc func)
{
	if (func)
		func();
}
