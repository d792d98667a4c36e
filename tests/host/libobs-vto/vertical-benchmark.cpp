// Render cost of the vertical canvas: the main render loop's frame time for a
// scene of 50 image items, against its floor measured in the same run: the
// same 50 images drawn by libobs itself on a plain second scene in a second
// view of 1080x1920. Cases: dual output off; the floor; dual output on with
// an empty vertical canvas; on with a vertical twin for every item. Run under
// an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" obsvto_vertical_benchmark [seconds per case] [rounds]

#include <libobs-vto/vertical-canvas.h>

#include <obs-nix-platform.h>
#include <obs.h>
#include <obs.hpp>

#include <QImage>
#include <QTemporaryDir>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kItems = 50;

bool load_module(const char *name)
{
	obs_module_t *module = nullptr;
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

bool start_engine(const std::string &config)
{
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	Display *display = XOpenDisplay(nullptr);
	if (!display)
		return false;
	obs_set_nix_platform_display(display);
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
	if (!obs_reset_audio(&oai) || !load_module("image-source"))
		return false;
	obs_post_load_modules();
	return true;
}

// CPU time the graphics thread has used, from the kernel's schedstat (ns).
// llvmpipe is told to draw on the calling thread, so this is the whole cost of
// a frame, and less bent by other work on the machine than the wall clock.
std::string graphics_thread_stat()
{
	for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
		std::ifstream comm(task.path() / "comm");
		std::string name;
		std::getline(comm, name);
		if (name.rfind("libobs: graphic", 0) == 0)
			return (task.path() / "schedstat").string();
	}
	return {};
}

uint64_t cpu_ns(const std::string &stat)
{
	std::ifstream in(stat);
	uint64_t ns = 0;
	in >> ns;
	return ns;
}

struct Sample {
	double frame_ms; // libobs' average render time (wall clock)
	double cpu_ms;   // graphics thread CPU per frame
};

// Sampled over the window after the case has settled.
Sample measure(double seconds, const std::string &stat)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(1500));
	const uint64_t cpu_start = cpu_ns(stat);
	const uint32_t frames_start = obs_get_total_frames();
	const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
	double sum = 0.0;
	int samples = 0;
	while (std::chrono::steady_clock::now() < end) {
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		sum += static_cast<double>(obs_get_average_frame_time_ns());
		samples++;
	}
	const uint32_t frames = obs_get_total_frames() - frames_start;
	const double cpu = frames ? double(cpu_ns(stat) - cpu_start) / frames / 1e6 : 0.0;
	return {samples ? sum / samples / 1e6 : 0.0, cpu};
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Case {
	const char *name;
	std::vector<Sample> samples;

	double frame_ms() const
	{
		std::vector<double> values;
		for (const Sample &s : samples)
			values.push_back(s.frame_ms);
		return median(values);
	}
	double cpu_ms() const
	{
		std::vector<double> values;
		for (const Sample &s : samples)
			values.push_back(s.cpu_ms);
		return median(values);
	}
};

} // namespace

int main(int argc, char **argv)
{
	const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
	const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
	setenv("LP_NUM_THREADS", "0", 0);
	QTemporaryDir dir;
	const QString png = dir.filePath("item.png");
	QImage image(160, 90, QImage::Format_ARGB32);
	image.fill(QColor(40, 120, 220, 255));
	if (!image.save(png) || !start_engine(dir.filePath("config").toStdString())) {
		std::fprintf(stderr, "could not start the engine\n");
		return 1;
	}

	// The cases take turns, so a change in the machine's load hits all.
	Case off{"dual output off", {}}, floor{"floor: libobs, second view", {}}, empty{"dual output on, no twins", {}},
		on{"dual output on, 50 twins", {}};
	{
		OBSSceneAutoRelease scene = obs_scene_create("bench");
		OBSSceneAutoRelease plain = obs_scene_create_private("floor");
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "file", png.toUtf8().constData());
		std::vector<OBSSourceAutoRelease> sources;
		std::vector<obs_sceneitem_t *> items;
		// Where a twin starts: the horizontal place scaled to the vertical
		// width and centred on its height.
		const float k = 1080.0f / 1280.0f;
		const float top = (1920.0f - 720.0f * k) / 2.0f;
		for (int i = 0; i < kItems; i++) {
			const std::string name = "image " + std::to_string(i);
			sources.emplace_back(obs_source_create("image_source", name.c_str(), settings, nullptr));
			obs_sceneitem_t *item = obs_scene_add(scene, sources.back());
			vec2 pos;
			vec2_set(&pos, float(i % 10) * 110.0f, float(i / 10) * 120.0f);
			obs_sceneitem_set_pos(item, &pos);
			items.push_back(item);

			obs_sceneitem_t *copy = obs_scene_add(plain, sources.back());
			vec2 scaled, scale;
			vec2_set(&scaled, pos.x * k, pos.y * k + top);
			vec2_set(&scale, k, k);
			obs_sceneitem_set_pos(copy, &scaled);
			obs_sceneitem_set_scale(copy, &scale);
		}
		obs_set_output_source(0, obs_scene_get_source(scene));
		std::this_thread::sleep_for(std::chrono::seconds(2)); // images load, shaders compile
		const std::string stat = graphics_thread_stat();
		if (stat.empty()) {
			std::fprintf(stderr, "no graphics thread found\n");
			return 1;
		}

		obs_video_info second;
		obs_get_video_info(&second);
		second.base_width = second.output_width = 1080;
		second.base_height = second.output_height = 1920;

		for (int round = 0; round < rounds; round++) {
			off.samples.push_back(measure(seconds, stat));

			obs_view_t *view = obs_view_create();
			obs_view_set_source(view, 0, obs_scene_get_source(plain));
			obs_view_add2(view, &second);
			floor.samples.push_back(measure(seconds, stat));
			obs_view_remove(view);
			obs_view_set_source(view, 0, nullptr);
			obs_view_destroy(view);

			vto_set_dual_output_on(true, 1080, 1920);
			empty.samples.push_back(measure(seconds, stat));
			std::vector<obs_sceneitem_t *> twins;
			for (obs_sceneitem_t *item : items)
				twins.push_back(vto_vertical_scene_add(scene, obs_sceneitem_get_source(item), item));
			on.samples.push_back(measure(seconds, stat));
			for (obs_sceneitem_t *twin : twins)
				obs_sceneitem_remove(twin);
			vto_set_dual_output_on(false);
		}
		obs_set_output_source(0, nullptr);
	}
	obs_wait_for_destroy_queue();
	obs_shutdown();

	std::printf("items: %d, %d rounds of %.1f s per case, medians\n", kItems, rounds, seconds);
	std::printf("%-30s %12s %12s\n", "case", "frame ms", "cpu ms");
	for (const Case *c : {&off, &floor, &empty, &on})
		std::printf("%-30s %12.3f %12.3f\n", c->name, c->frame_ms(), c->cpu_ms());
	// Each round's cases ran side by side: the median of the rounds' own
	// ratios is the least bent by load that changes from round to round.
	auto ratio = [](const Case &a, const Case &b, double Sample::*field) {
		std::vector<double> ratios;
		for (size_t i = 0; i < a.samples.size() && i < b.samples.size(); i++)
			if (b.samples[i].*field > 0.0)
				ratios.push_back(a.samples[i].*field / b.samples[i].*field);
		return median(ratios);
	};
	std::printf("ratio layer/floor:  frame %.2f, cpu %.2f\n", ratio(on, floor, &Sample::frame_ms),
		    ratio(on, floor, &Sample::cpu_ms));
	std::printf("ratio on/off:       frame %.2f, cpu %.2f\n", ratio(on, off, &Sample::frame_ms),
		    ratio(on, off, &Sample::cpu_ms));
	return 0;
}
