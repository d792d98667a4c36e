// The start-up benchmark's floor: bare libobs in a program of its own that
// links nothing else, timed from its process start through obs_startup, the
// studio's video and audio and the loading of the modules the studio loaded
// (handed over as "<binary>|<data>" lines on standard input). Prints the
// milliseconds. Started by startup-benchmark.

#include <obs-nix-platform.h>
#include <obs.h>
#include <util/base.h>

#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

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
	std::istringstream lines(modules);
	for (std::string line; std::getline(lines, line);) {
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
	if (g_log)
		fclose(g_log);
	printf("%.1f %d\n", done, loaded);
	fflush(stdout);
	_exit(0);
}
