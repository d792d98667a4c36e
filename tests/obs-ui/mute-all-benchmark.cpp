// Mute-all then unmute-all over 100 audio sources placed in 50 scenes of 40
// items, timed until every queued reaction to the sources' mute changes has
// run, against the floor of muting and unmuting the same sources directly,
// in one run on the X server named by DISPLAY:
//   obsui-mute-all-benchmark [rounds]

#include "audio-mixer/VTOAudioControl.h"
#include "engine-x11-connection.hpp"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <obs-nix-platform.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class BenchApp : public OBSApp {
public:
	using OBSApp::OBSApp;
	// Assigns the inherited pointer directly. main sets it before the first source exists and puts
	// it back to null before deleting the window, so the app does not keep a pointer to a dead
	// window.
	void setMainWindow(OBSBasic *window) { mainWindowPtr = window; }
};

class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

// Runs everything queued so far, the reactions included.
void drain()
{
	// The marker is queued behind the calls already posted to this thread, so by the time it sets
	// `ran` they have run. It writes to a local by reference, so the loop must not be left before
	// that.
	bool ran = false;
	QMetaObject::invokeMethod(
		qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
	while (!ran)
		QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

double median(std::vector<double> values)
{
	// Sorts its own copy, so the caller keeps the order of the rounds. Nine values give index 4,
	// the true middle; four give index 2, the upper of the middle two. An empty vector has no
	// element to return, and main runs at least one round.
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	// atoi gives 0 for text that is no number, so "abc", "0" and "-3" all end up as one round.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
	constexpr int kSources = 100, kScenes = 50, kItems = 40;
	BenchApp app(argc, argv, nullptr);
	// Null when Qt runs on a platform other than X11, so it is checked before the display is taken
	// from it.
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11) {
		std::fprintf(stderr, "needs the X server\n");
		return 1;
	}
	// Platform and display are set ahead of obs_startup and obs_reset_video, which work with them.
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	QTemporaryDir config;
	if (!obs_startup("en-US", config.path().toUtf8().constData(), nullptr))
		return 1;
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = 320;
	ovi.base_height = ovi.output_height = 180;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	obs_module_t *module = nullptr;
	// The checks run left to right and stop at the first failure: video, audio, then the module
	// that provides "ffmpeg_source", the type of all the sources below.
	if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS || !obs_reset_audio(&oai) ||
	    obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/obs-ffmpeg.so",
			    "/usr/share/obs/obs-plugins/obs-ffmpeg") != MODULE_SUCCESS ||
	    !obs_init_module(module))
		return 1;
	obs_post_load_modules();

	// The results live outside the block so that the block can end, with the references it holds,
	// before obs_shutdown.
	double ratio = 0.0, measured = 0.0, floorTime = 0.0;
	{
		auto *window = new BenchWindow;
		window->InitOBSCallbacks();
		window->endStartup();
		app.setMainWindow(window);

		std::vector<OBSSource> sources;
		for (int i = 0; i < kSources; ++i) {
			const std::string name = "audio " + std::to_string(i);
			// The creation reference is released at the end of the pass; the vector's OBSSource
			// takes one of its own.
			OBSSourceAutoRelease source =
				obs_source_create("ffmpeg_source", name.c_str(), nullptr, nullptr);
			sources.emplace_back(source.Get());
		}
		std::vector<OBSScene> scenes;
		for (int s = 0; s < kScenes; ++s) {
			const std::string name = "scene " + std::to_string(s);
			OBSSceneAutoRelease scene = obs_scene_create(name.c_str());
			for (int j = 0; j < kItems; ++j) {
				// Scene 0 takes sources 0 to 39, scene 2 takes 80 to 99 and then 0 to 19. The 2000
				// items give each source 20 places, none twice in one scene.
				obs_scene_add(scene, sources[static_cast<size_t>((s * kItems + j) % kSources)]);
			}
			scenes.emplace_back(scene.Get());
		}
		// Reactions to building the scenes must not run inside the first round's time.
		drain();

		VTOAudioControl *control = VTOAudioControl::instance();
		std::vector<double> times, floors;
		for (int round = 0; round < rounds; ++round) {
			QElapsedTimer timer;
			timer.start();
			// The clock stops before the queue is run, so the floor is the cost of the 200 calls
			// alone.
			for (const OBSSource &source : sources)
				obs_source_set_muted(source, true);
			for (const OBSSource &source : sources)
				obs_source_set_muted(source, false);
			floors.push_back(timer.nsecsElapsed() / 1e6);
			// The reactions to the floor's changes are not part of either time.
			drain();

			timer.restart();
			// Both drains lie inside the time, and the first keeps the reactions to muting from
			// mixing with the unmuting.
			control->setAllMuted(true);
			drain();
			control->setAllMuted(false);
			drain();
			times.push_back(timer.nsecsElapsed() / 1e6);
		}
		measured = median(times);
		floorTime = median(floors);
		ratio = measured / floorTime;

		// The references held here go first, then the window's scene data, then the window itself.
		scenes.clear();
		sources.clear();
		window->ClearSceneData();
		app.setMainWindow(nullptr);
		delete window;
	}
	std::printf("mute-all + unmute-all: %.3f ms; floor (obs_source_set_muted on the same %d sources): %.3f ms; "
		    "ratio %.1f\n",
		    measured, kSources, floorTime, ratio);
	obs_shutdown();
	return 0;
}
