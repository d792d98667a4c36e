// What the two editing previews cost the engine: libobs' average frame time
// (obs_get_average_frame_time_ns, the whole graphics tick) while both
// previews draw a scene of 50 items, each with a vertical twin, against the
// same run with both previews' displays off (the floor). Phases take turns in
// each round; the ratio is the median of the rounds' own ratios. On an X
// server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" obsui-preview-benchmark [seconds] [rounds]

#include "engine-x11-connection.hpp"
#include "window-basic-main.hpp"
#include "window-basic-preview.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>
#include <obs-nix-platform.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	using OBSBasic::ConnectPreviewDisplay;
};

bool start_engine()
{
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return false;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// The engine draws through a connection of its own, as in the program.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	const std::string config = vto::test::makeTempDir("obs_config").toStdString();
	if (!obs_startup("en-US", config.c_str(), nullptr))
		return false;
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = ovi.output_width = 1280;
	ovi.base_height = ovi.output_height = 720;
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
	if (obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/image-source.so",
			    "/usr/share/obs/obs-plugins/image-source") != MODULE_SUCCESS ||
	    !obs_init_module(module))
		return false;
	obs_post_load_modules();
	return vto_set_dual_output_on(true, 1080, 1920);
}

// Mean of libobs' running frame-time average sampled every 50 ms, in ms.
double frame_ms(double seconds)
{
	QTest::qWait(1000); // the running average forgets the last phase
	std::vector<double> samples;
	QElapsedTimer wall;
	wall.start();
	while (wall.elapsed() < seconds * 1000.0) {
		QTest::qWait(50);
		samples.push_back(double(obs_get_average_frame_time_ns()) / 1e6);
	}
	double sum = 0.0;
	for (double s : samples)
		sum += s;
	return samples.empty() ? 0.0 : sum / double(samples.size());
}

double median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 3.0;
	const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
	// Its own application object, gone before the statics of the libraries.
	QApplication app(argc, argv);
	if (!start_engine()) {
		std::fprintf(stderr, "could not start the engine\n");
		return 1;
	}
	{
		auto window = std::make_unique<BenchWindow>();
		window->InitOBSCallbacks();
		window->endStartup();
		window->resize(1200, 800);
		window->show();
		window->ConnectPreviewDisplay();
		window->CreateVerticalDisplay();
		OBSBasicPreview *preview = window->findChild<OBSBasicPreview *>(QStringLiteral("preview"));
		OBSBasicPreview *vertical = window->VerticalDisplay();
		if (!preview || !vertical)
			return 1;
		vertical->show();
		if (!vto::test::waitUntil([&] { return preview->GetDisplay() && vertical->GetDisplay(); },
					  std::chrono::seconds(10))) {
			std::fprintf(stderr, "the previews never got their displays\n");
			return 1;
		}

		OBSSceneAutoRelease scene = obs_scene_create("Bench");
		for (int i = 0; i < 50; ++i) {
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_int(settings, "color", 0xFF000000u | (uint32_t(i) * 0x050A0Fu));
			obs_data_set_int(settings, "width", 160);
			obs_data_set_int(settings, "height", 90);
			const std::string name = "colour " + std::to_string(i);
			OBSSourceAutoRelease source =
				obs_source_create("color_source", name.c_str(), settings, nullptr);
			obs_sceneitem_t *item = obs_scene_add(scene, source);
			vec2 pos;
			vec2_set(&pos, float((i * 97) % 1120), float((i * 53) % 630));
			obs_sceneitem_set_pos(item, &pos);
			obs_sceneitem_t *twin = vto_vertical_scene_add(scene, source, item);
			vto_sceneitem_set_visible(twin, true);
			// Half of each canvas selected: the previews draw their outlines too.
			obs_sceneitem_select(item, i % 2 == 0);
			obs_sceneitem_select(twin, i % 2 == 1);
		}
		window->SetCurrentScene(obs_scene_get_source(scene), true);
		obs_set_output_source(0, obs_scene_get_source(scene));

		std::vector<double> on, off, ratios;
		for (int round = 0; round < rounds; ++round) {
			obs_display_set_enabled(preview->GetDisplay(), true);
			obs_display_set_enabled(vertical->GetDisplay(), true);
			const double withPreviews = frame_ms(seconds);
			obs_display_set_enabled(preview->GetDisplay(), false);
			obs_display_set_enabled(vertical->GetDisplay(), false);
			const double floor = frame_ms(seconds);
			on.push_back(withPreviews);
			off.push_back(floor);
			ratios.push_back(withPreviews / floor);
			std::printf("round %d: both previews %.2f ms, previews off %.2f ms, ratio %.2f\n", round + 1,
				    withPreviews, floor, withPreviews / floor);
		}
		std::printf(
			"median frame time: both previews drawing 50 items with twins %.2f ms, previews off %.2f ms, "
			"ratio %.2f\n",
			median(on), median(off), median(ratios));
		obs_set_output_source(0, nullptr);
		window->ClearSceneData();
	}
	vto_set_dual_output_on(false);
	vto::test::shutdownEngine();
	return 0;
}
