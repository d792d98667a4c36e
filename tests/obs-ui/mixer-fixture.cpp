#include "mixer-fixture.hpp"

#include "frame-app.hpp"

#include "frontend-api/frontend-callbacks.hpp"

#include <harness/engine.h>
#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/frontend-events.h>
#include <obs-compat/obs-compat.h>

#include <QLocale>

using namespace std::chrono_literals;

namespace mixer_test {

namespace {

bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

} // namespace

QString writeToneFile()
{
	// The same bytes every time: running ffmpeg for each case took most of
	// the group's time.
	static QByteArray tone;
	const QString file = vto::test::makeTempDir("tone") + "/tone.wav";
	if (tone.isEmpty()) {
		const vto::test::ProcessResult made =
			vto::test::runProcess("ffmpeg",
					      {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
					       "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2", file},
					      20s);
		EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
		if (made.exitCode == 0)
			tone = vto::test::readFile(file);
		return made.exitCode == 0 && !tone.isEmpty() ? file : QString();
	}
	return vto::test::writeFile(file, tone) ? file : QString();
}

int HostEvents::count(int code) const
{
	int n = 0;
	for (const auto &[event, arguments] : events)
		n += event == code;
	return n;
}

QVariantList HostEvents::last(int code) const
{
	for (auto it = events.rbegin(); it != events.rend(); ++it)
		if (it->first == code)
			return it->second;
	return {};
}

void MixerFixture::SetUp()
{
	frame_test::frameApp();
	// Names sort as an English user sees them, not by code point.
	QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
	ASSERT_TRUE(frame_test::freshAppWithTexts());
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	started = true;
	ASSERT_TRUE(vto::test::resetVideo(320, 180));
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	ASSERT_TRUE(obs_reset_audio(&oai));
	ASSERT_TRUE(load_module("obs-ffmpeg"));
	obs_post_load_modules();
	signal_handler_t *handler = obs_get_signal_handler();
	announcements.emplace_back(handler, "source_activate", onSourceActivate, &announced);
	announcements.emplace_back(handler, "source_deactivate", onSourceDeactivate, &announced);

	mainWindow = createWindow();
	window = dynamic_cast<MixerWindow *>(mainWindow);
	mainWindow->InitOBSCallbacks();
	finishStartup();
	frame_test::frameApp().setMainWindow(mainWindow);
}

void MixerFixture::TearDown()
{
	vto::alerts::clearHandler();
	if (listening)
		vto_frontend_remove_event_callback(HostEvents::record, &hostEvents);
	held.clear();
	scenes.clear();
	if (mainWindow) {
		for (int channel = 0; channel < 64; ++channel)
			obs_set_output_source(channel, nullptr);
		mainWindow->ClearSceneData();
		frame_test::frameApp().setMainWindow(nullptr);
		delete mainWindow;
		mainWindow = nullptr;
		window = nullptr;
	}
	announcements.clear();
	if (started) {
		vto::test::shutdownEngine();
		ReleaseRetiredFrontendCallbacks();
	}
}

OBSBasic *MixerFixture::createWindow()
{
	return new MixerWindow;
}

void MixerFixture::finishStartup()
{
	window->endStartup();
}

OBSSource MixerFixture::makeTone(const char *name)
{
	if (toneFile.isEmpty()) {
		toneFile = writeToneFile();
		EXPECT_FALSE(toneFile.isEmpty()) << "no tone file";
	}
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_bool(settings, "is_local_file", true);
	obs_data_set_string(settings, "local_file", toneFile.toUtf8().constData());
	obs_data_set_bool(settings, "looping", true);
	OBSSourceAutoRelease made = obs_source_create("ffmpeg_source", name, settings, nullptr);
	held.emplace_back(made.Get());
	return made.Get();
}

OBSSource MixerFixture::makeSilent(const char *name)
{
	OBSSourceAutoRelease made = obs_source_create("ffmpeg_source", name, nullptr, nullptr);
	held.emplace_back(made.Get());
	return made.Get();
}

OBSScene MixerFixture::makeScene(const char *name)
{
	OBSSceneAutoRelease scene = obs_scene_create(name);
	scenes.emplace_back(scene.Get());
	return scene.Get();
}

std::string MixerFixture::uuidOf(obs_source_t *source)
{
	const char *uuid = obs_source_get_uuid(source);
	return uuid ? uuid : "";
}

bool MixerFixture::waitPlaying(obs_source_t *source)
{
	// A source is active as soon as an output takes it, but libobs announces
	// that on a later video tick, and the window makes the strip from the
	// queued call of the announcement: a strip seen before that call is
	// deleted and made again under the case's hands.
	if (!vto::test::waitUntil(
		    [&] {
			    return obs_source_active(source) && obs_source_audio_active(source) &&
				   announcedActive(source);
		    },
		    15s))
		return false;
	// Our handler saw the announcement; the window's handler of the same
	// emission may still be running. Connecting to the signal waits the
	// emission out, and then the window's call is queued before the drain's.
	{
		OBSSignal barrier(
			obs_get_signal_handler(), "source_activate", [](void *, calldata_t *) {}, nullptr);
	}
	frame_test::drainQueuedCalls();
	return true;
}

void MixerFixture::onSourceActivate(void *data, calldata_t *params)
{
	auto *record = static_cast<Announced *>(data);
	const std::lock_guard hold(record->lock);
	record->sources.insert(static_cast<obs_source_t *>(calldata_ptr(params, "source")));
}

void MixerFixture::onSourceDeactivate(void *data, calldata_t *params)
{
	auto *record = static_cast<Announced *>(data);
	const std::lock_guard hold(record->lock);
	record->sources.erase(static_cast<obs_source_t *>(calldata_ptr(params, "source")));
}

bool MixerFixture::announcedActive(obs_source_t *source)
{
	const std::lock_guard hold(announced.lock);
	return announced.sources.count(source) != 0;
}

void MixerFixture::listenToHostEvents()
{
	ASSERT_TRUE(vto_frontend_add_event_callback(HostEvents::record, &hostEvents));
	listening = true;
}

} // namespace mixer_test
