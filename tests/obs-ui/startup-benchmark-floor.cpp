// The start-up benchmark's floor: bare libobs in a program of its own that
// links nothing else, timed from its process start through obs_startup, the
// studio's video and audio and the loading of the modules the studio loaded
// (handed over as "<binary>|<data>" lines on standard input), then to the
// first frame libobs draws into a window of the studio preview's size (a
// "preview W H" line), as the studio is timed to its preview's first frame.
// Prints the milliseconds to the end of the module loading, the modules
// loaded and the milliseconds to that frame. Started by startup-benchmark.

#include <obs-nix-platform.h>
#include <obs.h>
#include <util/base.h>
#include <util/platform.h>

#include <X11/Xlib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

double ms_since_process_start()
{
	std::ifstream stat("/proc/self/stat");
	std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
	std::istringstream fields(text.substr(text.rfind(')') + 2));
	std::string field;
	for (int i = 3; i < 22; ++i)
		fields >> field;
	unsigned long long start_ticks = 0;
	fields >> start_ticks;
	timespec boot{};
	clock_gettime(CLOCK_BOOTTIME, &boot);
	return boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6 - start_ticks * 1000.0 / sysconf(_SC_CLK_TCK);
}

FILE *g_log = nullptr;

void log_to_file(int, const char *format, va_list args, void *)
{
	if (!g_log)
		return;
	fprintf(g_log, "%8.1f ", ms_since_process_start());
	vfprintf(g_log, format, args);
	fputc('\n', g_log);
}

std::atomic<uint64_t> g_first_frame_ns{0};

void draw_preview(void *, uint32_t cx, uint32_t cy)
{
	obs_video_info ovi{};
	obs_get_video_info(&ovi);
	// Fitted and centred, as the studio's preview draws the canvas.
	const double scale = std::min(double(cx) / ovi.base_width, double(cy) / ovi.base_height);
	const int w = int(ovi.base_width * scale), h = int(ovi.base_height * scale);
	gs_viewport_push();
	gs_projection_push();
	gs_ortho(0.0f, float(ovi.base_width), 0.0f, float(ovi.base_height), -100.0f, 100.0f);
	gs_set_viewport((int(cx) - w) / 2, (int(cy) - h) / 2, w, h);
	obs_render_main_texture();
	gs_projection_pop();
	gs_viewport_pop();
	uint64_t none = 0;
	g_first_frame_ns.compare_exchange_strong(none, os_gettime_ns());
}

} // namespace

int main()
{
	// Read before the clock matters less than the start itself; it is tiny.
	std::string modules;
	for (std::string line; std::getline(std::cin, line);)
		modules += line + '\n';

	if (const char *path = getenv("VTO_BENCHMARK_LOG"))
		g_log = fopen(path, "w");
	base_set_log_handler(log_to_file, nullptr);

	Display *display = XOpenDisplay(nullptr);
	if (!display) {
		fprintf(stderr, "no X display\n");
		return 2;
	}
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	obs_set_nix_platform_display(display);
	const std::string config = std::string(getenv("HOME") ? getenv("HOME") : "/tmp") + "/.config/floor";
	if (!obs_startup("en-US", config.c_str(), nullptr))
		return 2;

	obs_audio_info ai{};
	ai.samples_per_sec = 48000;
	ai.speakers = SPEAKERS_STEREO;
	if (!obs_reset_audio(&ai))
		return 2;
	obs_video_info ovi{};
	ovi.graphics_module = "libobs-opengl.so.29";
	ovi.fps_num = 30;
	ovi.fps_den = 1;
	ovi.base_width = 1920;
	ovi.base_height = 1080;
	ovi.output_width = 1280;
	ovi.output_height = 720;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS)
		return 2;

	int loaded = 0;
	uint32_t previewCx = 0, previewCy = 0;
	std::istringstream lines(modules);
	for (std::string line; std::getline(lines, line);) {
		if (line.rfind("preview ", 0) == 0) {
			std::istringstream(line.substr(8)) >> previewCx >> previewCy;
			continue;
		}
		const size_t bar = line.find('|');
		if (bar == std::string::npos)
			continue;
		const std::string bin = line.substr(0, bar);
		const std::string data = line.substr(bar + 1);
		obs_module_t *module = nullptr;
		if (obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module))
			++loaded;
	}
	obs_post_load_modules();
	const double done = ms_since_process_start();

	double firstFrame = -1;
	if (previewCx && previewCy) {
		const Window window =
			XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, previewCx, previewCy, 0, 0, 0);
		XMapWindow(display, window);
		XSync(display, False);
		gs_init_data init{};
		init.cx = previewCx;
		init.cy = previewCy;
		init.format = GS_BGRA;
		init.zsformat = GS_ZS_NONE;
		init.window.id = window;
		init.window.display = display;
		obs_display_t *preview = obs_display_create(&init, 0xff000000);
		if (!preview)
			return 2;
		obs_display_add_draw_callback(preview, draw_preview, nullptr);
		const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (g_first_frame_ns == 0 && std::chrono::steady_clock::now() < limit)
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		if (g_first_frame_ns == 0)
			return 3;
		// Back to the moment of the draw, as the studio's is taken.
		firstFrame = ms_since_process_start() - (os_gettime_ns() - g_first_frame_ns) / 1e6;
	}
	if (g_log)
		fclose(g_log);
	printf("%.1f %d %.1f\n", done, loaded, firstFrame);
	fflush(stdout);
	_exit(0);
}
