/*
 * Runs profile tests against a started engine and a real main window, with a plugin library that
 * is reached through its exported C functions. SetUp brings up the application, libobs, video,
 * audio and the modules, then empties the profile root. A test writes its profile folders and
 * names the current one, and openWindow then loads them; the menu lookups need that window.
 * Results can be read from the global settings, from the INI files on disk, from the menu and from
 * the plugin. TearDown takes the window down before the engine.
 */
#include "profiles-fixture.hpp"

#include "../frame-app.hpp"

#include "config-paths.hpp"
#include "main/restart-app.hpp"

#include <harness/engine.h>
#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOViews.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace profiles_test {
namespace {

bool load_profiles_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

} // namespace

// RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
// plugin's symbols to itself, so they are looked up by name. A failed load leaves a null handle,
// which SetUp checks.
ProfilesPlugin::ProfilesPlugin()
	: handle(dlopen(qPrintable(vto::test::buildPath(PROFILES_TEST_PLUGIN_PATH)), RTLD_NOW | RTLD_LOCAL))
{
}

// The plugin's code may be gone after this, which is why TearDown stops it listening first.
ProfilesPlugin::~ProfilesPlugin()
{
	if (handle)
		dlclose(handle);
}

void ProfilesPlugin::listen(bool on)
{
	call<void (*)(bool)>("prtest_listen")(on);
}

// Offers room for 64 events and cuts the list to the count returned, so three events give a list
// of three. The count must lie between 0 and 64.
std::vector<int> ProfilesPlugin::takeEvents()
{
	std::vector<int> events(64);
	events.resize(size_t(call<int (*)(int *, int)>("prtest_take_events")(events.data(), int(events.size()))));
	return events;
}

// The names come as one text, separated by line breaks. An empty text is handled apart, because
// splitting it would give a list with one empty name.
QStringList ProfilesPlugin::profiles()
{
	char buffer[4096];
	call<int (*)(char *, int)>("prtest_profiles")(buffer, int(sizeof(buffer)));
	const QString joined = QString::fromUtf8(buffer);
	return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char('\n'));
}

QString ProfilesPlugin::currentProfile()
{
	char buffer[512];
	call<int (*)(char *, int)>("prtest_current_profile")(buffer, int(sizeof(buffer)));
	return QString::fromUtf8(buffer);
}

void ProfilesPlugin::setCurrentProfile(const char *name)
{
	call<void (*)(const char *)>("prtest_set_current_profile")(name);
}

void ProfilesPlugin::createProfile(const char *name)
{
	call<void (*)(const char *)>("prtest_create_profile")(name);
}

void ProfilesPlugin::duplicateProfile(const char *name)
{
	call<void (*)(const char *)>("prtest_duplicate_profile")(name);
}

void ProfilesPlugin::deleteProfile(const char *name)
{
	call<void (*)(const char *)>("prtest_delete_profile")(name);
}

void ProfilesTest::SetUp()
{
	ASSERT_TRUE(frame_test::freshAppWithTexts());
	frame_test::frameApp().setLocaleTag("en-US");
	ASSERT_TRUE(plugin.loaded()) << dlerror();
	// The platform has to be chosen before libobs starts.
	ASSERT_TRUE(vto::test::selectX11EnginePlatform()) << "needs the X server";
	const std::string config = vto::test::makeTempDir("obs_config").toStdString();
	ASSERT_TRUE(obs_startup("en-US", config.c_str(), nullptr));
	// GoogleTest runs TearDown even when SetUp fails halfway; this flag tells it whether there is
	// an engine to shut down.
	started = true;
	ASSERT_TRUE(vto::test::resetVideo(1280, 720));
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	ASSERT_TRUE(obs_reset_audio(&oai));
	for (const char *name : {"obs-ffmpeg", "obs-x264", "obs-outputs", "rtmp-services"})
		ASSERT_TRUE(load_profiles_module(name)) << name;
	obs_post_load_modules();

	root = QString::fromStdString(config_path_string("VeltoCast/basic/profiles/"));
	// An empty path would stand for the current directory, which the next line would then delete.
	ASSERT_FALSE(root.isEmpty());
	QDir(root).removeRecursively();
	ASSERT_TRUE(QDir().mkpath(root));
	vto_set_app_exiting(false);
}

void ProfilesTest::TearDown()
{
	if (plugin.loaded())
		plugin.listen(false);
	// The application lets go of its pointer before the window is destroyed.
	frame_test::frameApp().setMainWindow(nullptr);
	window.reset();
	vto::alerts::clearHandler();
	// The restart state and the flags below belong to the whole process, so they are reset lest
	// the next test inherit them.
	cancel_restart();
	set_restart_launcher({});
	restart_requested = false;
	vto_set_main_window_closing(false);
	vto_set_app_exiting(false);
	if (started) {
		// Empties channel 0, so that no source is held there when the engine shuts down.
		obs_set_output_source(0, nullptr);
		vto::test::shutdownEngine();
	}
}

// Keys have the form Section/Key and need the slash. Lines are gathered by section first, so that
// each header is written once: name "Main" with Auth/Type=Twitch gives [Auth] with Type=Twitch,
// then [General] with Name=Main, as the map sorts its sections. A null name writes no Name line.
void ProfilesTest::writeProfile(const QString &folder, const char *name, const IniValues &values)
{
	QMap<QString, QStringList> sections;
	if (name)
		sections["General"] << QStringLiteral("Name=") + QString::fromUtf8(name);
	for (auto it = values.begin(); it != values.end(); ++it) {
		const QStringList parts = it.key().split(QLatin1Char('/'));
		sections[parts[0]] << parts[1] + QLatin1Char('=') + it.value();
	}
	QByteArray text;
	for (auto it = sections.begin(); it != sections.end(); ++it) {
		text += "[" + it.key().toUtf8() + "]\n";
		for (const QString &line : it.value())
			text += line.toUtf8() + "\n";
		text += "\n";
	}
	ASSERT_TRUE(vto::test::writeFile(folderPath(folder) + QStringLiteral("/basic.ini"), text));
}

// Name and folder are set separately, as they may differ. Call this before openWindow, which loads
// the current profile.
void ProfilesTest::setCurrent(const char *name, const char *folder)
{
	config_t *global = frame_test::frameApp().GlobalConfig();
	config_set_string(global, "Basic", "Profile", name);
	config_set_string(global, "Basic", "ProfileDir", folder);
}

// The config comes first because the later steps build on it. The plugin listens last, so that
// events from the opening itself are not among those a test takes.
void ProfilesTest::openWindow()
{
	window = std::make_unique<ProfilesWindow>();
	ASSERT_TRUE(window->InitBasicConfig());
	window->InitEncoderDefaults();
	window->CheckSimpleModeEncoderFallback();
	ASSERT_TRUE(window->InitService());
	window->ResetOutputs();
	window->EndStartupDeferral();
	frame_test::frameApp().setMainWindow(window.get());
	window->RefreshProfiles();
	plugin.listen(true);
}

// A missing key and an empty value both give an empty string.
std::string ProfilesTest::global(const char *key) const
{
	const char *value = config_get_string(frame_test::frameApp().GlobalConfig(), "Basic", key);
	return value ? value : "";
}

// Opens the file anew on each call, so it shows what was saved and not what the window holds in
// memory. A missing file and a missing key give different texts.
std::string ProfilesTest::onDisk(const QString &folder, const char *section, const char *key) const
{
	ConfigFile file;
	const QString path = folderPath(folder) + QStringLiteral("/basic.ini");
	if (file.Open(path.toUtf8().constData(), CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS)
		return "<no file>";
	const char *value = config_get_string(file, section, key);
	return value ? value : "<none>";
}

// Submenus of profiles are told from others in the menu by their "name" property. Needs an open
// window.
std::vector<QMenu *> ProfilesTest::profileSubmenus() const
{
	std::vector<QMenu *> menus;
	auto *menu = window->findChild<QMenu *>(QStringLiteral("profileMenu"));
	for (QAction *action : menu->actions()) {
		if (action->menu() && action->menu()->property("name").isValid())
			menus.push_back(action->menu());
	}
	return menus;
}

// Title and text must match exactly; null if no profile or no action does.
QAction *ProfilesTest::entry(const QString &profile, const char *text) const
{
	for (QMenu *submenu : profileSubmenus()) {
		if (submenu->title() != profile)
			continue;
		for (QAction *action : submenu->actions())
			if (action->text() == QString::fromUtf8(text))
				return action;
	}
	return nullptr;
}

// Makes the folder again until its time of creation, in milliseconds, is strictly later than that
// of the previous one, for at most five seconds. Each try deletes the folder with its contents, so
// call this before writing a profile into it. Where the file system records no time of birth, the
// last change stands in.
void ProfilesTest::waitForNewerBirth(const QString &folder, const QString &previous)
{
	const auto created = [](const QString &path) {
		const QFileInfo info(path);
		const QDateTime birth = info.birthTime();
		return (birth.isValid() ? birth : info.lastModified()).toMSecsSinceEpoch();
	};
	const qint64 before = created(folderPath(previous));
	// A folder made again until the clock has moved on since the previous one.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			QDir(folderPath(folder)).removeRecursively();
			QDir().mkpath(folderPath(folder));
			return created(folderPath(folder)) > before;
		},
		5s));
}

// The mask drops the file type and keeps the permission bits, so a regular file of mode 0100600
// gives 0600; -1 if the path cannot be read.
int fileMode(const QString &path)
{
	struct stat st {};
	if (::stat(path.toUtf8().constData(), &st) != 0)
		return -1;
	return int(st.st_mode & 0777);
}

} // namespace profiles_test
