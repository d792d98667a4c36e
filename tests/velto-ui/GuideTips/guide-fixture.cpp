/*
 * Runs guide tests in a real OBS engine on an X server, with the profile, the recordings and the
 * configuration in temporary folders. SetUp goes from the application and its texts to the engine,
 * the modules, the window and at last the outputs, each needing what came before. TearDown stops
 * the outputs and takes the objects down before the engine. The flag started and the null checks
 * let it cope with a SetUp that ended early. Settings go into the window's profile, while the
 * profile readers look at the files on disk.
 */
#include "guide-fixture.hpp"

#include "frame-app.hpp"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "locale.hpp"
#include "main/VTOOutputHandler.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <host-api/host-api.h>
#include <libobs-vto/vertical-canvas.h>

#include <obs.hpp>
#include <util/config-file.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>

#include <cstdio>

namespace guide_test {
namespace {

constexpr const char *kPluginBin = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
constexpr const char *kPluginData = "/usr/share/obs/obs-plugins/";

// For "obs-x264" the library is "obs-x264.so" in the plugin folder and the data folder ends in
// "obs-x264". A module that fails to open is not initialized, because the second call is skipped.
bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = kPluginBin + name + ".so";
	const std::string data = kPluginData + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// Follows snprintf: the result is the full length needed, so a value of size or more means the
// path was cut short.
int config_in_home(char *buffer, size_t size, const char *name)
{
	const QByteArray base = (vto::test::tempHome() + QStringLiteral("/.config/")).toUtf8();
	return std::snprintf(buffer, size, "%s%s", base.constData(), name);
}

} // namespace

GuideWindow::GuideWindow(const QString &folder_, QWidget *parent) : VTOBasic(parent), folder(folder_)
{
	// Opens even when the new folder has no basic.ini yet.
	profileConfig.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS);
}

int GuideWindow::ProfileFilePath(char *path, size_t size, const char *file) const
{
	// Lets a test act out a profile without a path: 0 is returned and the buffer stays untouched.
	if (noProfilePath)
		return 0;
	const QByteArray full = (folder + "/" + file).toUtf8();
	return std::snprintf(path, size, "%s", full.constData());
}

// A failed assertion leaves SetUp at once, but googletest still calls TearDown, which therefore
// can't rely on the later steps.
void GuideTest::SetUp()
{
	// The application object the main window's video reset reads, with the
	// shipped English texts.
	ASSERT_TRUE(frame_test::freshAppWithTexts());
	translator = std::make_unique<OBSTranslator>();
	QCoreApplication::installTranslator(translator.get());
	vto_set_config_path(config_in_home);
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	// Set only once the engine runs; TearDown uses it to decide whether there is an engine to shut
	// down.
	started = true;
	ASSERT_TRUE(vto::test::resetVideo(kCx, kCy));
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	ASSERT_TRUE(obs_reset_audio(&oai));
	for (const char *name : {"obs-ffmpeg", "obs-x264", "obs-outputs", "rtmp-services"})
		ASSERT_TRUE(load_module(name)) << name;
	obs_post_load_modules();

	// Both keep state beyond a single test, so they are reset here as well as at the end.
	VTOSyncServerManager::instance()->resetForTesting();
	ResolutionGuidePage::resetForTesting();
	// The tip's seconds and the spacer's delay, shortened.
	ResolutionGuidePage::setIntervals(60, 20);

	folder = vto::test::makeTempDir("profile");
	recordFolder = vto::test::makeTempDir("recordings");
	if (withMainFrame())
		frame = std::make_unique<VTOMainView>();
	// Without a main frame the parent is null and the window stands alone.
	window = std::make_unique<GuideWindow>(folder, frame.get());
	frame_test::frameApp().setMainWindow(window.get());
	config_t *profile = window->ProfileConfig();
	config_set_string(profile, "Output", "Mode", "Simple");
	config_set_string(profile, "Output", "FilenameFormatting", "rec %CCYY-%MM-%DD %hh-%mm-%ss");
	config_set_string(profile, "SimpleOutput", "FilePath", recordFolder.toUtf8().constData());
	config_set_string(profile, "SimpleOutput", "StreamEncoder", "x264");
	config_set_string(profile, "SimpleOutput", "RecEncoder", "x264");
	config_set_string(profile, "SimpleOutput", "StreamAudioEncoder", "aac");
	config_set_string(profile, "SimpleOutput", "RecAudioEncoder", "aac");
	config_set_int(profile, "SimpleOutput", "VBitrate", 1000);
	config_set_int(profile, "SimpleOutput", "ABitrate", 128);
	config_set_string(profile, "SimpleOutput", "Preset", "ultrafast");
	config_set_string(profile, "SimpleOutput", "RecQuality", "Small");
	config_set_string(profile, "SimpleOutput", "RecFormat2", "mkv");
	config_set_int(profile, "SimpleOutput", "RecTracks", 1);
	config_set_int(profile, "Audio", "SampleRate", 48000);
	setVideo(kCx, kCy, 30);
	// Saved before the outputs are built, so that the file on disk already holds these values when
	// a test reads it back.
	config_save(profile);
	window->ResetOutputs();

	// Each alert is recorded before it is answered, so a test sees it whatever the answer. With no
	// answer function set, OK is given. The handler captures this object, so TearDown has to clear
	// it.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts << request;
		return answer ? answer(request) : vto::alerts::AlertAnswer{int(QDialogButtonBox::Ok), false, -1};
	});
}

void GuideTest::TearDown()
{
	if (ResolutionGuidePage *guide = ResolutionGuidePage::current())
		guide->close();
	drainEvents();
	vto::alerts::clearHandler();
	if (started && window && window->OutputHandler()) {
		VTOOutputHandler *outputs = window->OutputHandler();
		outputs->StopStreaming(true, 2);
		if (BasicOutputHandler *h = outputs->horizontalHandler())
			h->StopRecording(true);
		// Stopping may finish later, so the window is kept until no output is active, for ten
		// seconds at most.
		vto::test::waitUntil([outputs] { return !outputs->Active(); }, std::chrono::seconds(10));
	}
	if (started)
		frame_test::frameApp().setMainWindow(nullptr);
	// The window goes before its parent frame. In the other order the frame would delete its
	// child, and the pointer here would delete it again.
	window.reset();
	frame.reset();
	drainEvents();
	vto_set_dual_output_on(false);
	VTOSyncServerManager::instance()->resetForTesting();
	ResolutionGuidePage::resetForTesting();
	if (started)
		vto::test::shutdownEngine();
	vto_set_config_path(nullptr);
	if (translator)
		QCoreApplication::removeTranslator(translator.get());
	translator.reset();
}

// Base and output size are set alike, so nothing is scaled. This only changes the configuration in
// memory; a test that needs it on disk has to save it.
void GuideTest::setVideo(int cx, int cy, int fps)
{
	config_t *profile = window->ProfileConfig();
	config_set_uint(profile, "Video", "BaseCX", cx);
	config_set_uint(profile, "Video", "BaseCY", cy);
	config_set_uint(profile, "Video", "OutputCX", cx);
	config_set_uint(profile, "Video", "OutputCY", cy);
	config_set_uint(profile, "Video", "FPSType", 1);
	config_set_int(profile, "Video", "FPSInt", fps);
}

// A file that can't be opened and an empty one both give an empty result.
QByteArray GuideTest::profileBytes(const char *file) const
{
	QFile f(folder + "/" + file);
	return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives -1 when the file can't be opened, while a key that is absent reads as 0.
int64_t GuideTest::profileInt(const char *section, const char *key) const
{
	// From disk, as the next start reads it.
	ConfigFile saved;
	if (saved.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS)
		return -1;
	return config_get_int(saved, section, key);
}

void GuideTest::drainEvents()
{
	// Deferred deletions are sent explicitly because processEvents alone may leave them queued.
	// Several rounds are made since a destructor or handler can post further events.
	for (int i = 0; i < 3; ++i) {
		QCoreApplication::processEvents();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	}
}

} // namespace guide_test
