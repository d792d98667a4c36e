/*
 * Runs libobs, an application object and a main window around each test, with the profile in a
 * temporary folder. SetUp writes basic.ini through its own handle, closes it, and only then makes
 * the window, which opens the same file; profile points first at the one configuration and then at
 * the other, so set() reaches whichever is current. TearDown goes the other way: outputs stop, the
 * window goes, the scene is released, and the engine shuts down last.
 */
#include "settings-dialog-fixture.hpp"

#include "main/VTOOutputHandler.h"
#include "obs-app.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>

#include <QDir>
#include <QDirIterator>

#include <cstdio>

namespace settings_dialog_test {
namespace {

constexpr const char *kSettingsPluginBin = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
constexpr const char *kSettingsPluginData = "/usr/share/obs/obs-plugins/";

// The module is initialised only if it opened, so false means that either step failed. The name
// "obs-x264" gives obs-x264.so in the first folder and the data folder obs-x264 in the second.
bool loadSettingsModule(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = kSettingsPluginBin + name + ".so";
	const std::string data = kSettingsPluginData + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

OBSApp *g_settings_app = nullptr;

} // namespace

OBSApp &settingsApp()
{
	if (!g_settings_app) {
		// Qt keeps references to argc and argv for as long as the application object lives, so
		// they are static.
		static int argc = 1;
		static char name[] = "obsui-settings-dialog-test";
		static char *argv[] = {name, nullptr};
		vto::test::releaseApp();
		g_settings_app = new OBSApp(argc, argv, nullptr);
		// Its global configuration belongs to the case's home.
		vto::test::atCaseEnd([] {
			// Clearing the pointer makes the next call to settingsApp build a new application.
			delete g_settings_app;
			g_settings_app = nullptr;
		});
		g_settings_app->MakeUserDirs();
		g_settings_app->InitGlobalConfig();
	}
	return *g_settings_app;
}

// The base constructor runs before folder is set, and virtual calls made in it do not reach the
// override below.
SettingsTestWindow::SettingsTestWindow(QString folder_) : VTOBasic(nullptr), folder(std::move(folder_)) {}

// Returns the full length even when the path was cut: "/tmp/p" with "basic.ini" needs 16, so a
// size of 16 or less loses the end.
int SettingsTestWindow::ProfileFilePath(char *path, size_t size, const char *file) const
{
	const QByteArray full = (folder + "/" + file).toUtf8();
	return std::snprintf(path, size, "%s", full.constData());
}

void SettingsDialogTest::SetUp()
{
	settingsApp();
	ASSERT_TRUE(vto::test::selectX11EnginePlatform()) << "needs the X server";
	const std::string config = vto::test::makeTempDir("obs_config").toStdString();
	ASSERT_TRUE(obs_startup("en-US", config.c_str(), nullptr));
	// From here TearDown has an engine to shut down, even if a later assertion leaves SetUp early.
	started = true;

	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = kCx;
	ovi.base_height = ovi.output_height = kCy;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	ASSERT_EQ(obs_reset_video(&ovi), OBS_VIDEO_SUCCESS);
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	ASSERT_TRUE(obs_reset_audio(&oai));
	for (const char *name : {"image-source", "obs-ffmpeg", "obs-x264", "obs-outputs", "rtmp-services"})
		ASSERT_TRUE(loadSettingsModule(name)) << name;
	obs_post_load_modules();

	folder = vto::test::makeTempDir("profile");
	ASSERT_EQ(initialProfile.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS),
		  CONFIG_SUCCESS);
	// set() writes through this pointer, so it has to be assigned before the first key.
	profile = initialProfile;
	set("Output", "Mode", "Simple");
	set("SimpleOutput", "FilePath", vto::test::makeTempDir("recordings").toUtf8().constData());
	set("SimpleOutput", "StreamEncoder", "x264");
	set("SimpleOutput", "RecEncoder", "x264");
	set("SimpleOutput", "StreamAudioEncoder", "aac");
	set("SimpleOutput", "RecAudioEncoder", "aac");
	set("SimpleOutput", "VBitrate", 1000);
	set("SimpleOutput", "ABitrate", 128);
	set("SimpleOutput", "Preset", "ultrafast");
	set("SimpleOutput", "RecQuality", "Small");
	set("SimpleOutput", "RecFormat2", "mkv");
	set("SimpleOutput", "RecTracks", 1);
	// A complete advanced section, as the profile defaults give: the Output
	// page's checks find nothing to say about it.
	set("AdvOut", "Encoder", "obs_x264");
	set("AdvOut", "RecEncoder", "obs_x264");
	set("AdvOut", "AudioEncoder", "ffmpeg_aac");
	set("AdvOut", "RecAudioEncoder", "ffmpeg_aac");
	set("AdvOut", "RecFormat2", "mkv");
	set("AdvOut", "RecTracks", 1);
	set("AdvOut", "TrackIndex", 1);
	set("AdvOut", "StreamMultiTrackAudioMixes", 1);
	set("Video", "BaseCX", kCx);
	set("Video", "BaseCY", kCy);
	set("Video", "OutputCX", kCx);
	set("Video", "OutputCY", kCy);
	set("Audio", "SampleRate", 48000);
	// Runs after the values above, so a derived fixture can override them, and before the save, so
	// its keys reach the file.
	writeProfile();
	saveProfile();

	// Close frees the configuration, so the pointer must not outlive it.
	profile = nullptr;
	initialProfile.Close();
	window = std::make_unique<SettingsTestWindow>(folder);
	ASSERT_TRUE(window->InitBasicConfig());
	window->InitEncoderDefaults();
	profile = window->ProfileConfig();
	ASSERT_NE(profile, nullptr);

	scene = obs_scene_create("settings test");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "color", 0xFF3060C0);
	obs_data_set_int(settings, "width", kCx);
	obs_data_set_int(settings, "height", kCy);
	// This reference ends with SetUp; the scene item made next keeps the source alive.
	OBSSourceAutoRelease color = obs_source_create("color_source", "color", settings, nullptr);
	obs_scene_add(scene, color);
	obs_set_output_source(0, obs_scene_get_source(scene));
}

void SettingsDialogTest::TearDown()
{
	if (!started)
		return;
	if (window && window->OutputHandler()) {
		if (BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler()) {
			handler->StopRecording(true);
			handler->StopReplayBuffer(true);
		}
		window->OutputHandler()->StopStreaming(true, 2);
		// libobs ends a stop on its own thread; releasing the outputs before
		// then frees what it still uses.
		VTOOutputHandler *outputs = window->OutputHandler();
		vto::test::waitUntil([outputs] { return !outputs->Active(); }, std::chrono::seconds(10));
	}
	// The window owns this configuration.
	profile = nullptr;
	window.reset();
	vto_set_dual_output_on(false);
	// The output channel and the fixture each hold a reference to the scene, and both must be gone
	// before the engine shuts down.
	obs_set_output_source(0, nullptr);
	scene = nullptr;
	vto::test::shutdownEngine();
}

std::unique_ptr<OBSBasicSettings> SettingsDialogTest::makeDialog()
{
	return std::make_unique<OBSBasicSettings>(window.get());
}

void SettingsDialogTest::set(const char *section, const char *key, const char *value)
{
	config_set_string(profile, section, key, value);
}

// A literal 0 fits both overloads equally and does not compile; write int64_t(0).
void SettingsDialogTest::set(const char *section, const char *key, int64_t value)
{
	config_set_int(profile, section, key, value);
}

void SettingsDialogTest::saveProfile()
{
	config_save(profile);
}

// Keys are paths relative to the folder, such as "basic.ini", so two snapshots can be compared
// directly.
std::map<QString, QByteArray> SettingsDialogTest::profileFiles() const
{
	std::map<QString, QByteArray> files;
	QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
	while (it.hasNext()) {
		const QString path = it.next();
		files[QDir(folder).relativeFilePath(path)] = vto::test::readFile(path);
	}
	return files;
}

} // namespace settings_dialog_test
