// The live-cost benchmark's floor: libobs alone, linked with nothing of ours,
// with the modules, video and audio settings, global audio sources, scene,
// encoders and output the studio's run used (handed over on standard input
// by live-cost-benchmark). Idle it draws the scene into an X window of the
// studio preview's size, as the preview does; live it has no window. Writes
// what it measured to the file VTO_LIVE_COST_RESULTS names. With
// VTO_LIVE_COST_FLOOR_PROFILER=1 it runs libobs' profiler, as the studio does.

#include "live-cost-common.hpp"

#include <graphics/graphics.h>
#include <obs-nix-platform.h>
#include <obs.h>
#include <util/base.h>
#include <util/profiler.h>

#include <X11/Xlib.h>

#include <deque>
#include <iostream>

namespace {

// Empty fields between separators are kept, but one at the very end is dropped: "a", tab, tab, "b"
// gives three parts, while "a", tab gives one. An empty line gives none, so callers check the size
// before they index.
std::vector<std::string> split(const std::string &line, char by)
{
	std::vector<std::string> parts;
	std::stringstream in(line);
	for (std::string part; std::getline(in, part, by);)
		parts.push_back(part);
	return parts;
}

// The main thread's queue: the stall probe's calls wait in it as they
// would in an event loop.
std::mutex g_mutex;
std::condition_variable g_wake;
std::deque<std::function<void()>> g_calls;
// Guarded by g_mutex like the queue, so the main loop can wait for either to change.
bool g_done = false;

// May be called from any thread; the main thread runs the calls in the order they were posted. The
// lock is released before the notification so that the woken thread doesn't run straight into it.
void post(std::function<void()> fn)
{
	{
		std::lock_guard<std::mutex> lock(g_mutex);
		g_calls.push_back(std::move(fn));
	}
	g_wake.notify_one();
}

struct Preview {
	// A zero in either means that no preview size was handed over, and the idle phase then opens
	// no window.
	uint32_t cx = 0, cy = 0;
};

void draw_preview(void *data, uint32_t cx, uint32_t cy)
{
	(void)data;
	obs_video_info ovi{};
	obs_get_video_info(&ovi);
	// Fitted and centred, as the studio's preview draws the canvas.
	const double scale = std::min(double(cx) / ovi.base_width, double(cy) / ovi.base_height);
	// A 1920x1080 canvas in a 960x600 window gives a scale of min(0.5, 0.56) = 0.5, so the picture
	// is 960x540 and sits 30 pixels below the top edge.
	const int w = int(ovi.base_width * scale), h = int(ovi.base_height * scale);
	gs_viewport_push();
	gs_projection_push();
	// The projection is in canvas units while the viewport is in window pixels, so the main
	// texture fills the fitted area without scaling of its own. Both are pushed first and popped
	// in reverse order, to leave the caller's state as it was.
	gs_ortho(0.0f, float(ovi.base_width), 0.0f, float(ovi.base_height), -100.0f, 100.0f);
	gs_set_viewport((int(cx) - w) / 2, (int(cy) - h) / 2, w, h);
	obs_render_main_texture();
	gs_projection_pop();
	gs_viewport_pop();
}

} // namespace

int main()
{
	std::vector<std::string> modules, channels;
	std::string videoLine, audioLine, venc, aenc, outputLine;
	Preview preview;
	for (std::string line; std::getline(std::cin, line);) {
		// Each prefix is cut off by its own length, 7 characters for "module ". Modules and
		// channels add up; for the others the last line counts, and unknown lines are passed over.
		// The encoder and output lines are split by tabs because their JSON may contain spaces.
		if (line.rfind("module ", 0) == 0)
			modules.push_back(line.substr(7));
		else if (line.rfind("video ", 0) == 0)
			videoLine = line.substr(6);
		else if (line.rfind("audio_info ", 0) == 0)
			audioLine = line.substr(11);
		else if (line.rfind("channel ", 0) == 0)
			channels.push_back(line.substr(8));
		else if (line.rfind("venc\t", 0) == 0)
			venc = line.substr(5);
		else if (line.rfind("aenc\t", 0) == 0)
			aenc = line.substr(5);
		else if (line.rfind("output\t", 0) == 0)
			outputLine = line.substr(7);
		else if (line.rfind("preview ", 0) == 0)
			std::istringstream(line.substr(8)) >> preview.cx >> preview.cy;
	}
	const char *resultsPath = getenv("VTO_LIVE_COST_RESULTS");
	// Drops libobs' log messages from here on, start-up included.
	base_set_log_handler([](int, const char *, va_list, void *) {}, nullptr);

	Display *display = XOpenDisplay(nullptr);
	if (!display) {
		fprintf(stderr, "no X display\n");
		return 2;
	}
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	obs_set_nix_platform_display(display);
	const std::string config = std::string(getenv("HOME") ? getenv("HOME") : "/tmp") + "/.config/floor";
	// As the studio's start does, when asked: libobs' profiler records every
	// frame's timings for the whole run.
	profiler_name_store_t *names = nullptr;
	if (getenv("VTO_LIVE_COST_FLOOR_PROFILER")) {
		// The store has to exist before obs_startup, which takes it as an argument. When it is
		// null libobs makes one of its own.
		names = profiler_name_store_create();
		profiler_start();
	}
	if (!obs_startup("en-US", config.c_str(), names))
		return 2;
	obs_audio_info ai{};
	{
		// Read as a plain int because the enum has no stream operator, then converted.
		int speakers = SPEAKERS_STEREO;
		std::istringstream(audioLine) >> ai.samples_per_sec >> speakers;
		ai.speakers = speaker_layout(speakers);
	}
	if (!obs_reset_audio(&ai))
		return 2;
	obs_video_info ovi{};
	{
		int format = 0, cs = 0, range = 0, scale = 0;
		// Ten numbers in a fixed order, which has to stay the order in which the studio's line is
		// written.
		std::istringstream(videoLine) >> ovi.base_width >> ovi.base_height >> ovi.output_width >>
			ovi.output_height >> ovi.fps_num >> ovi.fps_den >> format >> cs >> range >> scale;
		ovi.output_format = video_format(format);
		ovi.colorspace = video_colorspace(cs);
		ovi.range = video_range_type(range);
		ovi.scale_type = obs_scale_type(scale);
	}
	ovi.graphics_module = "libobs-opengl.so.29";
	ovi.gpu_conversion = true;
	ovi.adapter = 0;
	if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS)
		return 2;
	for (const std::string &line : modules) {
		// A line holds the module's binary and its data folder, parted by a bar. One that has no
		// bar or can't be opened is left out and the run goes on.
		const size_t bar = line.find('|');
		obs_module_t *module = nullptr;
		if (bar != std::string::npos && obs_open_module(&module, line.substr(0, bar).c_str(),
								line.substr(bar + 1).c_str()) == MODULE_SUCCESS)
			obs_init_module(module);
	}
	// Comes after the whole loop, since modules use this step to look at what the others have
	// registered.
	obs_post_load_modules();

	for (const std::string &line : channels) {
		const std::vector<std::string> parts = split(line, '\t');
		// The fields are the channel number, the source's type, its name and its settings as JSON.
		if (parts.size() < 4)
			continue;
		obs_data_t *settings = obs_data_create_from_json(parts[3].c_str());
		obs_source_t *source = obs_source_create(parts[1].c_str(), parts[2].c_str(), settings, nullptr);
		obs_set_output_source(std::stoi(parts[0]), source);
		// The output channel holds a reference of its own, so the source lives on after this
		// release.
		obs_source_release(source);
		obs_data_release(settings);
	}
	obs_scene_t *scene = obs_scene_create("Scene");
	const live_cost::SceneFiles files{getenv("VTO_LIVE_COST_PICTURE"), getenv("VTO_LIVE_COST_MEDIA")};
	live_cost::Clock clock(live_cost::add_live_scene(scene, files));
	// Channel 0 carries the scene that is drawn and encoded. It is set after the channels handed
	// over, so the scene is what stays there.
	obs_set_output_source(0, obs_scene_get_source(scene));

	live_cost::Phases phases;
	phases.idleSeconds = atof(getenv("VTO_LIVE_COST_IDLE_SECONDS"));
	phases.liveMinutes = atof(getenv("VTO_LIVE_COST_MINUTES"));
	phases.post = post;

	Window window = 0;
	obs_display_t *obsDisplay = nullptr;
	phases.beginIdle = [&] {
		if (!preview.cx || !preview.cy)
			return;
		window =
			XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, preview.cx, preview.cy, 0, 0, 0);
		XMapWindow(display, window);
		// Waits until the X server has created and mapped the window, before libobs is told to
		// draw into it.
		XSync(display, False);
		gs_init_data init{};
		init.cx = preview.cx;
		init.cy = preview.cy;
		init.format = GS_BGRA;
		init.zsformat = GS_ZS_NONE;
		init.window.id = window;
		init.window.display = display;
		obsDisplay = obs_display_create(&init, 0xff000000);
		obs_display_add_draw_callback(obsDisplay, draw_preview, nullptr);
	};
	// The display goes before its window, because libobs would otherwise still be drawing into a
	// window that no longer exists. Without a preview there is nothing to undo.
	phases.endIdle = [&] {
		if (obsDisplay) {
			obs_display_destroy(obsDisplay);
			obsDisplay = nullptr;
			XDestroyWindow(display, window);
			XSync(display, False);
		}
	};

	// Declared outside the callbacks because startLive creates them and liveOutput needs the
	// output afterwards.
	obs_encoder_t *video = nullptr, *audio = nullptr;
	obs_output_t *output = nullptr;
	obs_service_t *service = nullptr;
	phases.startLive = [&] {
		const std::vector<std::string> v = split(venc, '\t'), a = split(aenc, '\t'),
					       o = split(outputLine, '\t');
		// Each line needs a type and its JSON settings. The check comes before anything is
		// created, so a failure here leaves nothing behind.
		if (v.size() < 2 || a.size() < 2 || o.size() < 2)
			return false;
		obs_data_t *vs = obs_data_create_from_json(v[1].c_str());
		obs_data_t *as = obs_data_create_from_json(a[1].c_str());
		obs_data_t *os = obs_data_create_from_json(o[1].c_str());
		video = obs_video_encoder_create(v[0].c_str(), "floor video", vs, nullptr);
		audio = obs_audio_encoder_create(a[0].c_str(), "floor audio", as, 0, nullptr);
		// The encoders are tied to libobs' video and audio, and the output to its encoders and
		// service, before the start; an output can't start without them.
		obs_encoder_set_video(video, obs_get_video());
		obs_encoder_set_audio(audio, obs_get_audio());
		output = obs_output_create(o[0].c_str(), "floor stream", os, nullptr);
		obs_data_t *ss = obs_data_create();
		obs_data_set_string(ss, "server", getenv("VTO_LIVE_COST_URL"));
		obs_data_set_string(ss, "key", "floor");
		service = obs_service_create("rtmp_custom", "floor service", ss, nullptr);
		obs_data_release(ss);
		obs_data_release(vs);
		obs_data_release(as);
		obs_data_release(os);
		obs_output_set_video_encoder(output, video);
		obs_output_set_audio_encoder(output, audio, 0);
		obs_output_set_service(output, service);
		// True means that the start was accepted. The connection to the server is made in the
		// background and can still fail later.
		return obs_output_start(output);
	};
	// Hands out a new reference, which the receiver has to release, or null if the output is
	// already going away.
	phases.liveOutput = [&] { return obs_output_get_ref(output); };

	std::map<std::string, double> results;
	// The phases run on a thread of their own, so that the main thread is free to carry out the
	// calls they post.
	std::thread driver([&] {
		results = live_cost::run_phases(phases);
		std::lock_guard<std::mutex> lock(g_mutex);
		g_done = true;
		g_wake.notify_one();
	});
	{
		std::unique_lock<std::mutex> lock(g_mutex);
		while (!g_done) {
			// The condition is checked under the lock, so a notification sent before the wait
			// began isn't lost and a spurious wake-up does no harm.
			g_wake.wait(lock, [] { return g_done || !g_calls.empty(); });
			while (!g_calls.empty()) {
				std::function<void()> fn = std::move(g_calls.front());
				g_calls.pop_front();
				// The lock is released while the call runs, so others can post meanwhile and the
				// call may post itself. A slow call holds up those behind it, as it would in an
				// event loop.
				lock.unlock();
				fn();
				lock.lock();
			}
		}
	}
	driver.join();
	// The driver has been joined, so nothing else touches results any more.
	live_cost::write_results(results, {}, resultsPath);
	// Leaves without running destructors or shutting libobs down, which is still running at this
	// point. The results therefore have to be written before this line.
	_exit(0);
}
