// What open projectors cost the engine: libobs' average frame time
// (obs_get_average_frame_time_ns, the whole graphics tick) with a full-screen
// scene projector and a windowed multiview projector open, against the same
// scenes with no projector open (the floor). Phases take turns in each round;
// the ratio is the median of the rounds' own ratios. On an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" obsui-projectors-benchmark [seconds] [rounds]

#include "engine-x11-connection.hpp"
#include "window-basic-main.hpp"
#include "window-projector.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <obs-nix-platform.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Canvas and output share this size, so no rescaling between them enters the frame time.
constexpr uint32_t k_cx = 1920;
constexpr uint32_t k_cy = 1080;
constexpr int k_scenes = 8;

// Gives main a public way to call EndStartupDeferral on the window.
class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

bool start_engine()
{
	// Null when Qt runs on another platform than X11, in which case there is no display to hand to
	// the engine.
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return false;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// Static, so that the connection outlives this function; the engine goes on using the display.
	// Platform and display must both be set before obs_startup.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	const std::string config = vto::test::makeTempDir("obs_config").toStdString();
	if (!obs_startup("en-US", config.c_str(), nullptr))
		return false;
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	// 30/1 frames a second leaves about 33.3 ms for each frame, the scale to read the printed
	// times against.
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = k_cx;
	ovi.base_height = ovi.output_height = k_cy;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS)
		return false;
	obs_audio_info oai = {48000, SPEAKERS_STEREO};
	if (!obs_reset_audio(&oai))
		return false;
	obs_module_t *module = nullptr;
	if (obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/text-freetype2.so",
			    "/usr/share/obs/obs-plugins/text-freetype2") != MODULE_SUCCESS ||
	    !obs_init_module(module))
		return false;
	obs_post_load_modules();
	return true;
}

// Mean of libobs' running frame-time average sampled every 50 ms, in ms.
double frame_ms(double seconds)
{
	QTest::qWait(1000); // the running average forgets the last phase
	std::vector<double> samples;
	QElapsedTimer wall;
	wall.start();
	// qWait runs the event loop between samples, so the windows stay responsive while measured.
	// Three seconds give at most about 60 samples.
	while (wall.elapsed() < seconds * 1000.0) {
		QTest::qWait(50);
		samples.push_back(double(obs_get_average_frame_time_ns()) / 1e6);
	}
	double sum = 0.0;
	for (double s : samples)
		sum += s;
	return samples.empty() ? 0.0 : sum / double(samples.size());
}

// Takes a copy, so sorting leaves the caller's order alone. The vector must not be empty; an even
// count gives the upper middle value, 3 for {1, 2, 3, 4}.
double median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	// Text that is no number reads as 0 and is raised to the minimum: half a second here, one
	// round below.
	const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 3.0;
	const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
	QApplication app(argc, argv);
	if (!start_engine()) {
		std::fprintf(stderr, "could not start the engine\n");
		return 1;
	}
	// The inner block destroys the window and the scene references before shutdownEngine runs.
	int result = 0;
	{
		auto window = std::make_unique<BenchWindow>();
		window->InitOBSCallbacks();
		window->endStartup();

		std::vector<OBSScene> scenes;
		for (int i = 0; i < k_scenes; ++i) {
			const std::string name = "Scene " + std::to_string(i + 1);
			OBSSceneAutoRelease scene = obs_scene_create(name.c_str());
			for (int k = 0; k < 6; ++k) {
				OBSDataAutoRelease settings = obs_data_create();
				// The OR keeps the top byte at FF: for the last item, 47 * 0x0A0F14 is 0x1D8C4AC,
				// whose carry into that byte is absorbed.
				obs_data_set_int(settings, "color", 0xFF000000u | (uint32_t(i * 6 + k) * 0x0A0F14u));
				obs_data_set_int(settings, "width", k_cx / 3);
				obs_data_set_int(settings, "height", k_cy / 2);
				const std::string fill = name + " colour " + std::to_string(k);
				OBSSourceAutoRelease source =
					obs_source_create("color_source", fill.c_str(), settings, nullptr);
				obs_sceneitem_t *item = obs_scene_add(scene, source);
				vec2 pos;
				// Three columns by two rows: k = 4 is column 1, row 1, so it lands at (640, 540).
				vec2_set(&pos, float((k % 3) * (k_cx / 3)), float((k / 3) * (k_cy / 2)));
				obs_sceneitem_set_pos(item, &pos);
			}
			// Takes a reference of its own, since the auto-release one ends with this iteration.
			scenes.emplace_back(scene.Get());
		}
		window->SetCurrentScene(obs_scene_get_source(scenes[0]), true);
		obs_set_output_source(0, obs_scene_get_source(scenes[0]));
		QCoreApplication::processEvents();

		std::vector<double> open, none, ratios;
		for (int round = 0; round < rounds && result == 0; ++round) {
			QWidget *fullScreen = window->CreateProjector(obs_scene_get_source(scenes[0]), 0,
								      ProjectorType::Scene, false);
			QWidget *multiview = window->CreateProjector(nullptr, -1, ProjectorType::Multiview, false);
			if (multiview)
				multiview->resize(1280, 720);
			OBSProjector::UpdateMultiviewProjectors();
			// findChild searches only below the returned widget, never the widget itself.
			auto *a = fullScreen ? fullScreen->findChild<OBSProjector *>() : nullptr;
			auto *b = multiview ? multiview->findChild<OBSProjector *>() : nullptr;
			if (!a || !b ||
			    !vto::test::waitUntil([&] { return a->GetDisplay() && b->GetDisplay(); },
						  std::chrono::seconds(10))) {
				std::fprintf(stderr, "the projectors never got their displays\n");
				result = 1;
				break;
			}
			// Measured only once both displays exist; sooner, the phase would include frames
			// without them.
			const double withProjectors = frame_ms(seconds);
			window->ClearProjectors();
			QCoreApplication::processEvents();
			const double floor = frame_ms(seconds);
			open.push_back(withProjectors);
			none.push_back(floor);
			// Dividing within the round cancels slow drift of the machine. Rounds of 4/2, 6/2 and
			// 5/4 ms give a median ratio of 2, though the medians 5 and 2 would give 2.5.
			ratios.push_back(withProjectors / floor);
			std::printf("round %d: projectors open %.2f ms, none open %.2f ms, ratio %.2f\n", round + 1,
				    withProjectors, floor, withProjectors / floor);
		}
		if (result == 0)
			std::printf(
				"median frame time: full-screen scene projector and multiview projector open %.2f ms, "
				"none open %.2f ms, ratio %.2f\n",
				median(open), median(none), median(ratios));
		// Also reached after a failed round, whose projectors are still open. Channel 0 and the
		// vector let go of the scenes before the window clears its own data.
		window->ClearProjectors();
		obs_set_output_source(0, nullptr);
		scenes.clear();
		window->ClearSceneData();
	}
	vto::test::shutdownEngine();
	return result;
}
