#pragma once
// What the live-cost benchmark's two sides share: the scene they stream, the
// phases they run and what they measure. libobs and the standard library
// only, so the floor links nothing of ours.

#include <media-io/video-io.h>
#include <obs.h>

#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace live_cost {

inline double cpu_seconds()
{
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The main thread's own CPU seconds (its task is the process id).
inline double main_thread_cpu_seconds()
{
	std::ifstream stat("/proc/self/task/" + std::to_string(getpid()) + "/stat");
	std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
	const size_t close = text.rfind(')');
	if (close == std::string::npos)
		return 0;
	std::istringstream fields(text.substr(close + 2));
	std::string field;
	unsigned long long user = 0, system = 0;
	for (int i = 3; i < 14; ++i)
		fields >> field;
	fields >> user >> system;
	return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds of this process's threads by kind: the software renderer's
// threads, libobs' graphics thread, the main thread and the rest.
inline std::map<std::string, double> cpu_by_thread_kind()
{
	std::map<std::string, double> kinds;
	const std::string self = std::to_string(getpid());
	DIR *tasks = opendir("/proc/self/task");
	if (!tasks)
		return kinds;
	while (dirent *entry = readdir(tasks)) {
		if (entry->d_name[0] == '.')
			continue;
		std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
		std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
		const size_t open = text.find('('), close = text.rfind(')');
		if (open == std::string::npos || close == std::string::npos)
			continue;
		const std::string name = text.substr(open + 1, close - open - 1);
		std::istringstream fields(text.substr(close + 2));
		std::string field;
		unsigned long long user = 0, system = 0;
		for (int i = 3; i < 14; ++i)
			fields >> field;
		fields >> user >> system;
		const std::string kind = entry->d_name == self                   ? "main"
					 : name.rfind("llvmpipe", 0) == 0        ? "renderer"
					 : name.rfind("libobs: graphic", 0) == 0 ? "graphics"
					 : name.rfind("video-io", 0) == 0 || name.rfind("obs_x264", 0) == 0 ||
							 name.rfind("audio-io", 0) == 0
						 ? "encoding"
						 : "other";
		kinds[kind] += double(user + system) / double(sysconf(_SC_CLK_TCK));
	}
	closedir(tasks);
	return kinds;
}

inline double resident_mb()
{
	std::ifstream statm("/proc/self/statm");
	long pages = 0, resident = 0;
	statm >> pages >> resident;
	return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What malloc has handed out and not had back: tells a heap that grows from
// memory mapped otherwise (textures, thread stacks).
inline double heap_in_use_mb()
{
	const struct mallinfo2 info = mallinfo2();
	return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

inline double now_s()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline void sleep_s(double seconds)
{
	std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The clock's text, changed once a second as a clock source would.
inline std::string clock_text()
{
	const std::time_t t = std::time(nullptr);
	std::tm local{};
	localtime_r(&t, &local);
	char text[16];
	std::strftime(text, sizeof(text), "%H:%M:%S", &local);
	return text;
}

struct SceneFiles {
	std::string picture;
	std::string media;
};

// A colour, a picture, a text with a clock and a looping media file, on a
// 1920x1080 canvas. Returns the text source (referenced) for the clock.
inline obs_source_t *add_live_scene(obs_scene_t *scene, const SceneFiles &files)
{
	auto add = [scene](const char *id, const char *name, obs_data_t *settings, float x, float y) {
		obs_source_t *source = obs_source_create(id, name, settings, nullptr);
		obs_sceneitem_t *item = obs_scene_add(scene, source);
		vec2 pos{x, y};
		obs_sceneitem_set_pos(item, &pos);
		obs_data_release(settings);
		return source;
	};
	obs_data_t *color = obs_data_create();
	obs_data_set_int(color, "color", 0xff6a3d1f);
	obs_data_set_int(color, "width", 1920);
	obs_data_set_int(color, "height", 1080);
	obs_source_release(add("color_source", "Live colour", color, 0, 0));

	obs_data_t *picture = obs_data_create();
	obs_data_set_string(picture, "file", files.picture.c_str());
	obs_source_release(add("image_source", "Live picture", picture, 80, 80));

	obs_data_t *media = obs_data_create();
	obs_data_set_bool(media, "is_local_file", true);
	obs_data_set_string(media, "local_file", files.media.c_str());
	obs_data_set_bool(media, "looping", true);
	obs_data_set_bool(media, "restart_on_activate", false);
	obs_source_release(add("ffmpeg_source", "Live media", media, 1040, 80));

	obs_data_t *text = obs_data_create();
	obs_data_set_string(text, "text", clock_text().c_str());
	obs_data_t *font = obs_data_create();
	obs_data_set_string(font, "face", "DejaVu Sans");
	obs_data_set_int(font, "size", 120);
	obs_data_set_obj(text, "font", font);
	obs_data_release(font);
	return add("text_ft2_source", "Live clock", text, 120, 820);
}

// Keeps the clock's text current until stopped.
class Clock {
public:
	explicit Clock(obs_source_t *text) : text(text)
	{
		thread = std::thread([this] {
			std::unique_lock<std::mutex> lock(mutex);
			while (!done) {
				obs_data_t *settings = obs_data_create();
				obs_data_set_string(settings, "text", clock_text().c_str());
				obs_source_update(this->text, settings);
				obs_data_release(settings);
				wake.wait_for(lock, std::chrono::seconds(1), [this] { return done; });
			}
		});
	}
	~Clock()
	{
		{
			std::lock_guard<std::mutex> lock(mutex);
			done = true;
		}
		wake.notify_all();
		thread.join();
		obs_source_release(text);
	}

private:
	obs_source_t *text;
	std::mutex mutex;
	std::condition_variable wake;
	bool done = false;
	std::thread thread;
};

// The longest wait of a call handed to the main thread, probed every 10 ms.
class StallProbe {
public:
	using Post = std::function<void(std::function<void()>)>;
	explicit StallProbe(Post post) : post(std::move(post))
	{
		thread = std::thread([this] { run(); });
	}
	~StallProbe()
	{
		stop = true;
		thread.join();
	}
	// The longest wait since the last reset, in milliseconds.
	double takeLongest() { return longest.exchange(0) / 1e3; }

private:
	void run()
	{
		while (!stop) {
			auto answered = std::make_shared<std::atomic<bool>>(false);
			const double sent = now_s();
			post([answered] { *answered = true; });
			while (!*answered && !stop)
				std::this_thread::sleep_for(std::chrono::microseconds(500));
			const long waited_us = long((now_s() - sent) * 1e6);
			long seen = longest.load();
			while (waited_us > seen && !longest.compare_exchange_weak(seen, waited_us)) {
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
	}
	Post post;
	std::atomic<bool> stop{false};
	std::atomic<long> longest{0};
	std::thread thread;
};

struct FrameCounts {
	uint32_t lagged = 0;
	uint32_t skipped = 0;
	uint32_t rendered = 0;
	int dropped = 0;
};

inline FrameCounts frame_counts(obs_output_t *output)
{
	FrameCounts counts;
	counts.lagged = obs_get_lagged_frames();
	counts.rendered = obs_get_total_frames();
	if (video_t *video = obs_get_video())
		counts.skipped = video_output_get_skipped_frames(video);
	if (output)
		counts.dropped = obs_output_get_frames_dropped(output);
	return counts;
}

// What one side runs and reports, one "NAME value" line each.
struct Phases {
	double settleSeconds = 10;
	double idleSeconds = 60;
	double liveMinutes = 2;
	std::function<void()> beginIdle = [] {};
	std::function<void()> endIdle = [] {};
	// After the idle figures: diagnostics that may change what is drawn.
	std::function<void(std::map<std::string, double> &)> afterIdle = [](std::map<std::string, double> &) {};
	std::function<bool()> startLive;
	// Referenced; null when the live has no output (it failed).
	std::function<obs_output_t *()> liveOutput;
	std::function<void()> stopLive = [] {};
	StallProbe::Post post;
};

inline std::map<std::string, double> run_phases(Phases &phases)
{
	std::map<std::string, double> out;
	StallProbe probe(phases.post);

	phases.beginIdle();
	sleep_s(phases.settleSeconds);
	probe.takeLongest();
	double cpu0 = cpu_seconds(), main0 = main_thread_cpu_seconds(), t0 = now_s();
	sleep_s(phases.idleSeconds);
	out["idle_cpu_per_min"] = (cpu_seconds() - cpu0) / (now_s() - t0) * 60.0;
	out["idle_main_cpu_per_min"] = (main_thread_cpu_seconds() - main0) / (now_s() - t0) * 60.0;
	out["idle_stall_ms"] = probe.takeLongest();
	phases.afterIdle(out);
	phases.endIdle();

	if (!phases.startLive()) {
		out["live_failed"] = 1;
		return out;
	}
	obs_output_t *output = nullptr;
	for (int i = 0; i < 300 && !output; ++i) {
		output = phases.liveOutput();
		if (output && !obs_output_active(output)) {
			obs_output_release(output);
			output = nullptr;
		}
		if (!output)
			sleep_s(0.1);
	}
	if (!output) {
		out["live_failed"] = 1;
		return out;
	}
	// The first minute is the live's own start: buffers, caches, the encoder.
	const double live = phases.liveMinutes * 60.0;
	const double warmup = std::min(60.0, live / 3.0);
	sleep_s(warmup);
	probe.takeLongest();
	const FrameCounts before = frame_counts(output);
	const std::map<std::string, double> kinds0 = cpu_by_thread_kind();
	cpu0 = cpu_seconds();
	main0 = main_thread_cpu_seconds();
	t0 = now_s();
	const double rss0 = resident_mb();
	const double heap0 = heap_in_use_mb();
	double rssPeak = rss0;
	// Sampled to fit a slope: two end points alone take a passing peak for growth.
	std::vector<std::pair<double, double>> samples{{0.0, rss0}};
	while (now_s() - t0 < live - warmup) {
		sleep_s(std::min(10.0, live - warmup - (now_s() - t0)));
		const double rss = resident_mb();
		rssPeak = std::max(rssPeak, rss);
		samples.emplace_back(now_s() - t0, rss);
	}
	const double elapsed = now_s() - t0;
	out["live_cpu_per_min"] = (cpu_seconds() - cpu0) / elapsed * 60.0;
	out["live_main_cpu_per_min"] = (main_thread_cpu_seconds() - main0) / elapsed * 60.0;
	for (const auto &[kind, seconds] : cpu_by_thread_kind())
		out["live_cpu_per_min_" + kind] =
			(seconds - (kinds0.count(kind) ? kinds0.at(kind) : 0.0)) / elapsed * 60.0;
	// The curve, a point a minute, for a reader to see where memory goes.
	for (size_t i = 0; i < samples.size(); i += 6)
		out["rss_at_min_" + std::to_string(i / 6 + 1)] = samples[i].second;
	out["live_stall_ms"] = probe.takeLongest();
	const FrameCounts after = frame_counts(output);
	out["rss_start_mb"] = rss0;
	out["heap_start_mb"] = heap0;
	out["heap_end_mb"] = heap_in_use_mb();
	out["rss_end_mb"] = samples.back().second;
	out["rss_peak_mb"] = rssPeak;
	double sx = 0, sy = 0, sxx = 0, sxy = 0;
	for (const auto &[x, y] : samples) {
		sx += x;
		sy += y;
		sxx += x * x;
		sxy += x * y;
	}
	const double n = double(samples.size());
	const double slope = n > 1 && n * sxx - sx * sx > 0 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0.0;
	out["rss_growth_mb_per_10min"] = slope * 600.0;
	out["measured_minutes"] = elapsed / 60.0;
	out["frames_rendered"] = after.rendered - before.rendered;
	out["frames_lagged"] = after.lagged - before.lagged;
	out["frames_skipped"] = after.skipped - before.skipped;
	out["frames_dropped"] = after.dropped - before.dropped;
	const FrameCounts whole = frame_counts(output);
	out["frames_lagged_since_start"] = whole.lagged;
	out["frames_skipped_since_start"] = whole.skipped;
	obs_output_release(output);
	phases.stopLive();
	return out;
}

inline void write_results(const std::map<std::string, double> &results, const std::string &extra, const char *path)
{
	FILE *file = path && *path ? std::fopen(path, "w") : stdout;
	if (!file)
		file = stdout;
	for (const auto &[name, value] : results)
		std::fprintf(file, "%s %.6f\n", name.c_str(), value);
	std::fputs(extra.c_str(), file);
	std::fflush(file);
	if (file != stdout)
		std::fclose(file);
}

} // namespace live_cost
