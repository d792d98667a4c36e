// What the multiview costs the GPU: the mean GPU time of Multiview::Draw of
// the 25-scene layout with 25 colour-source scenes over a run of frames,
// against the 25 scenes drawn with obs_source_video_render into the same
// viewports (the floor). Phases take turns in each round. On an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" obsui-multiview-benchmark [frames] [rounds]

#include "engine-x11-connection.hpp"
#include "multiview/multiview.hpp"
#include "qt-display.hpp"
#include "window-basic-main.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <obs-nix-platform.h>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Canvas, output, colour sources and display all use this size, so at a device pixel ratio of 1
// the scale in drawFloor is 1.
constexpr uint32_t k_cx = 1280;
constexpr uint32_t k_cy = 720;

class BenchWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

bool start_engine()
{
	// Null when Qt runs on another platform than X11; the benchmark then ends with an error.
	auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
	if (!x11)
		return false;
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	// Static, because libobs goes on using the X display after this function returns. Platform and
	// display are both set before obs_startup.
	static EngineX11Connection engineX11;
	obs_set_nix_platform_display(engineX11.open(x11->display()));
	const std::string config = vto::test::makeTempDir("obs_config").toStdString();
	if (!obs_startup("en-US", config.c_str(), nullptr))
		return false;
	obs_video_info ovi = {};
	ovi.graphics_module = "libobs-opengl";
	ovi.fps_num = 60;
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
	// image-source provides the colour sources that fill the scenes, text-freetype2 the text
	// source for the multiview's labels.
	for (const char *name : {"image-source", "text-freetype2"}) {
		obs_module_t *module = nullptr;
		const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
		const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
		if (obs_open_module(&module, bin.c_str(), data.c_str()) != MODULE_SUCCESS || !obs_init_module(module))
			return false;
	}
	obs_post_load_modules();
	return true;
}

enum class Phase { Idle, Multiview, Floor };

// The main thread runs the phases while libobs calls draw on its graphics thread. The two atomics
// hand work over between them, and the timers are created, read and destroyed inside the graphics
// context.
struct Bench {
	Multiview *multiview = nullptr;
	std::vector<obs_source_t *> scenes;
	std::atomic<Phase> phase = Phase::Idle;
	std::vector<gs_timer_t *> timers;
	// Both the number of finished timings and the index of the next timer to use.
	std::atomic<size_t> timed = 0;

	// The 25 scenes alone, each in the viewport the multiview gives its cell.
	void drawFloor(uint32_t cx, uint32_t cy)
	{
		const float f = std::min(float(cx) / float(k_cx), float(cy) / float(k_cy));
		const float w = float(k_cx) / 5.0f, h = float(k_cy) / 5.0f;
		for (size_t i = 0; i < scenes.size(); ++i) {
			// Scene 7, for example, lies in column 2 of row 1: at scale 1 its viewport starts at
			// 518,150 and measures 244x132, a 256x144 cell less 6 pixels on each side.
			const float x = float(i % 5) * w + 6.0f, y = float(i / 5) * h + 6.0f;
			gs_projection_push();
			gs_viewport_push();
			gs_set_viewport(int(x * f), int(y * f), int((w - 12.0f) * f), int((h - 12.0f) * f));
			// The whole canvas is mapped into the small viewport, so the scene is scaled down and
			// not cropped.
			gs_ortho(0.0f, float(k_cx), 0.0f, float(k_cy), -100.0f, 100.0f);
			obs_source_video_render(scenes[i]);
			gs_viewport_pop();
			gs_projection_pop();
		}
	}

	static void draw(void *data, uint32_t cx, uint32_t cy)
	{
		auto *self = static_cast<Bench *>(data);
		const Phase phase = self->phase;
		if (phase == Phase::Idle)
			return;
		const size_t i = self->timed;
		// Draws go on after the last timer is used, until the main thread sets Idle; those are not
		// timed.
		gs_timer_t *timer = i < self->timers.size() ? self->timers[i] : nullptr;
		if (timer)
			gs_timer_begin(timer);
		if (phase == Phase::Multiview)
			self->multiview->Draw(cx, cy);
		else
			self->drawFloor(cx, cy);
		if (timer) {
			gs_timer_end(timer);
			// Counted only after the timer has ended, so run never sees a timing that is still
			// open.
			self->timed = i + 1;
		}
	}

	// Mean GPU time of `frames` draws of one phase, in ms; negative when the
	// timer queries never answered.
	double run(Phase which, size_t frames)
	{
		obs_enter_graphics();
		timers.clear();
		for (size_t i = 0; i < frames; ++i)
			timers.push_back(gs_timer_create());
		obs_leave_graphics();
		// Reset before the phase is set, so that the first draw of the phase takes the first
		// timer.
		timed = 0;
		phase = which;
		vto::test::waitUntil([&] { return timed.load() >= frames; }, std::chrono::seconds(120));
		phase = Phase::Idle;

		double sumNs = 0.0;
		size_t answered = 0;
		// GPU results arrive some time after the draws, so the timers are polled. Each pass sums
		// from zero again, or timers that had already answered would count twice.
		vto::test::waitUntil(
			[&] {
				obs_enter_graphics();
				sumNs = 0.0;
				answered = 0;
				for (gs_timer_t *timer : timers) {
					uint64_t ticks = 0;
					if (timer && gs_timer_get_data(timer, &ticks)) {
						sumNs += double(ticks);
						++answered;
					}
				}
				obs_leave_graphics();
				return answered == timers.size();
			},
			std::chrono::seconds(5));
		obs_enter_graphics();
		for (gs_timer_t *timer : timers)
			gs_timer_destroy(timer);
		timers.clear();
		obs_leave_graphics();
		// OpenGL timers count nanoseconds, so a mean of 2,500,000 gives 2.5 ms. If some timers
		// stay silent, the mean covers those that answered.
		return answered ? sumNs / double(answered) / 1e6 : -1.0;
	}
};

// Takes a copy to sort and needs at least one value. For an even count it returns the upper middle
// one: of four values, the third.
double median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	// The limit is applied before the cast, so a negative number becomes 10 and does not wrap to a
	// huge size; text that is no number also gives 10.
	const size_t frames = argc > 1 ? size_t(std::max(10, std::atoi(argv[1]))) : 300;
	const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
	QApplication app(argc, argv);
	if (!start_engine()) {
		std::fprintf(stderr, "could not start the engine\n");
		return 1;
	}
	{
		auto window = std::make_unique<BenchWindow>();
		window->InitOBSCallbacks();
		window->endStartup();

		Bench bench;
		// Owns the scenes. The bench holds bare source pointers, which are valid only as long as
		// these references.
		std::vector<OBSSceneAutoRelease> made;
		for (int i = 0; i < 25; ++i) {
			const std::string name = "Scene " + std::to_string(i + 1);
			OBSSceneAutoRelease scene = obs_scene_create(name.c_str());
			OBSDataAutoRelease settings = obs_data_create();
			// Alpha stays full and every scene gets its own colour; the last product, for i = 24,
			// is 0x78F168 and still fits below the alpha byte.
			obs_data_set_int(settings, "color", 0xFF000000u | (uint32_t(i) * 0x050A0Fu));
			obs_data_set_int(settings, "width", k_cx);
			obs_data_set_int(settings, "height", k_cy);
			OBSSourceAutoRelease fill =
				obs_source_create("color_source", (name + " fill").c_str(), settings, nullptr);
			obs_scene_add(scene, fill);
			bench.scenes.push_back(obs_scene_get_source(scene));
			made.push_back(std::move(scene));
		}
		window->SetCurrentScene(bench.scenes[0], true);
		obs_set_output_source(0, bench.scenes[0]);
		// The window lists new scenes through queued events, which must run before Refresh can
		// find them.
		QCoreApplication::processEvents();
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents();

		auto multiview = std::make_unique<Multiview>(window.get());
		multiview->Refresh(MultiviewLayout::Scenes25, true, true);
		bench.multiview = multiview.get();
		if (multiview->SceneCount() != 25) {
			std::fprintf(stderr, "the multiview took %zu scenes, not 25\n", multiview->SceneCount());
			return 1;
		}

		auto display = std::make_unique<OBSQTDisplay>();
		display->resize(int(k_cx), int(k_cy));
		display->show();
		if (!vto::test::waitUntil([&] { return display->GetDisplay() != nullptr; }, std::chrono::seconds(10))) {
			std::fprintf(stderr, "the display never came\n");
			return 1;
		}
		// Draws can come in from here on, but do nothing while the phase is Idle.
		obs_display_add_draw_callback(display->GetDisplay(), &Bench::draw, &bench);

		std::vector<double> drawn, floors, ratios;
		for (int round = 0; round < rounds; ++round) {
			const double mv = bench.run(Phase::Multiview, frames);
			const double floor = bench.run(Phase::Floor, frames);
			if (mv < 0.0 || floor <= 0.0) {
				std::fprintf(stderr, "the GPU timer queries gave no answer\n");
				return 1;
			}
			drawn.push_back(mv);
			floors.push_back(floor);
			// The ratio is taken per round, where both phases ran one after the other, so slow
			// drift in GPU speed largely cancels out.
			ratios.push_back(mv / floor);
			std::printf("round %d: multiview %.3f ms, 25 scenes alone %.3f ms, ratio %.2f\n", round + 1, mv,
				    floor, mv / floor);
		}
		std::printf(
			"median GPU time over %zu frames: multiview of 25 scenes %.3f ms, the scenes alone %.3f ms, "
			"ratio %.2f\n",
			frames, median(drawn), median(floors), median(ratios));

		// The callback goes first, since a draw would otherwise reach a multiview already
		// destroyed. Channel 0 and the scene references are let go before the window clears its
		// data, and all of it before the engine shuts down.
		obs_display_remove_draw_callback(display->GetDisplay(), &Bench::draw, &bench);
		display.reset();
		multiview.reset();
		obs_set_output_source(0, nullptr);
		made.clear();
		window->ClearSceneData();
	}
	vto::test::shutdownEngine();
	return 0;
}
