// Hand-run (under xvfb-run -s "-screen 0 1920x1080x24", or with DISPLAY set):
// the region capture source capturing the whole 1920 x 1080 screen against
// Debian's xshm_input on the same screen, the floor, in the same run. Each
// source alone is the output of a 1920 x 1080 canvas; libobs' profiler
// times its tick and its render in the video thread. Prints the mean of
// tick plus render over 300 frames for each (three rounds in turns), and the
// ratio.
// "--tree" also prints the profiler's entries.

#include "capture-helpers.h"

#include <harness/engine.h>

#include <obs.hpp>
#include <util/profiler.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr uint32_t kFrames = 300; // each source, over all rounds
constexpr uint32_t kRounds = 3;
constexpr uint32_t kWarmUp = 30;
constexpr uint32_t kCx = 1920;
constexpr uint32_t kCy = 1080;
// The video thread's steps that tick every source and draw the output's.
const char *const kMeasured[] = {"tick_sources", "render_main_texture"};

struct Totals {
	std::map<std::string, std::pair<uint64_t, uint64_t>> byName; // microseconds, calls
};

bool collect(void *param, profiler_snapshot_entry_t *entry)
{
	auto *totals = static_cast<Totals *>(param);
	uint64_t sum = 0;
	profiler_time_entries_t *times = profiler_snapshot_entry_times(entry);
	for (size_t i = 0; i < times->num; ++i)
		sum += times->array[i].time_delta * times->array[i].count;
	auto &slot = totals->byName[profiler_snapshot_entry_name(entry)];
	slot.first += sum;
	slot.second += profiler_snapshot_entry_overall_count(entry);
	profiler_snapshot_enumerate_children(entry, collect, param);
	return true;
}

Totals snapshot()
{
	Totals totals;
	profiler_snapshot_t *snap = profile_snapshot_create();
	profiler_snapshot_enumerate_roots(snap, collect, &totals);
	profile_snapshot_free(snap);
	return totals;
}

bool waitFrames(uint32_t count)
{
	const uint32_t start = obs_get_total_frames();
	return vto::test::waitUntil([&] { return obs_get_total_frames() - start >= count; }, std::chrono::seconds(60));
}

// Mean milliseconds of tick plus render per frame with the source alone on
// the canvas; negative when the frames did not come.
double measure(obs_source_t *source)
{
	obs_set_output_source(0, source);
	double ms = -1;
	if (waitFrames(kWarmUp)) {
		const Totals before = snapshot();
		const uint32_t frames = obs_get_total_frames();
		if (waitFrames(kFrames / kRounds)) {
			const Totals after = snapshot();
			const uint32_t done = obs_get_total_frames() - frames;
			uint64_t us = 0;
			for (const char *name : kMeasured) {
				auto a = after.byName.find(name), b = before.byName.find(name);
				if (a != after.byName.end())
					us += a->second.first - (b != before.byName.end() ? b->second.first : 0);
			}
			ms = double(us) / 1000.0 / double(done);
		}
	}
	obs_set_output_source(0, nullptr);
	return ms;
}

bool loadEngineModule(const char *name)
{
	const std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
	const std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
	obs_module_t *module = nullptr;
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

int fail(const char *what)
{
	std::fprintf(stderr, "no measurement of %s (frames did not come, or the capture is not 1920x1080)\n", what);
	return 1;
}

bool printEntry(void *param, profiler_snapshot_entry_t *entry)
{
	const int depth = *static_cast<int *>(param);
	std::printf("%*s%s (%llu calls)\n", depth * 2, "", profiler_snapshot_entry_name(entry),
		    static_cast<unsigned long long>(profiler_snapshot_entry_overall_count(entry)));
	int next = depth + 1;
	profiler_snapshot_enumerate_children(entry, printEntry, &next);
	return true;
}

} // namespace

int main(int argc, char **argv)
{
	const bool tree = argc > 1 && std::strcmp(argv[1], "--tree") == 0;
	QApplication app(argc, argv);
	profiler_start();
	profiler_name_store_t *names = profiler_name_store_create();
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(kCx, kCy)) {
		std::fprintf(stderr, "needs the X server (run under xvfb-run)\n");
		return 1;
	}
	if (!vto::test::monitor_capture::loadModule() || !loadEngineModule("linux-capture")) {
		std::fprintf(stderr, "the capture modules did not load (build velto-monitor-capture first)\n");
		return 1;
	}

	// In turns, so that a drift of the machine weighs on both alike; only
	// the measured source exists while it is measured (libobs ticks every
	// source).
	double regionMs = 0, floorMs = 0;
	for (uint32_t round = 0; round < kRounds; ++round) {
		{
			OBSDataAutoRelease settings = obs_data_create();
			OBSDataAutoRelease rect = obs_data_create();
			obs_data_set_int(rect, "width", kCx);
			obs_data_set_int(rect, "height", kCy);
			obs_data_set_obj(settings, "region_select", rect);
			obs_data_set_bool(settings, "capture_cursor", true);
			OBSSourceAutoRelease region =
				obs_source_create_private("velto_region_source", "bench region", settings);
			const double ms = region ? measure(region) : -1;
			if (ms < 0)
				return fail("region source");
			regionMs += ms / kRounds;
		}
		waitFrames(5); // a source's teardown runs on the video thread
		{
			OBSDataAutoRelease settings = obs_data_create();
			obs_data_set_int(settings, "screen", 0);
			obs_data_set_bool(settings, "show_cursor", true);
			OBSSourceAutoRelease floor = obs_source_create_private("xshm_input", "bench floor", settings);
			const double ms = floor ? measure(floor) : -1;
			if (ms <= 0 || obs_source_get_width(floor) != kCx || obs_source_get_height(floor) != kCy)
				return fail("xshm_input");
			floorMs += ms / kRounds;
		}
		waitFrames(5);
	}
	if (tree) {
		profiler_snapshot_t *snap = profile_snapshot_create();
		int depth = 0;
		profiler_snapshot_enumerate_roots(snap, printEntry, &depth);
		profile_snapshot_free(snap);
	}
	std::printf("velto_region_source 1920x1080: %.3f ms tick + render a frame (mean of %u frames)\n", regionMs,
		    kFrames);
	std::printf("xshm_input (floor)  1920x1080: %.3f ms tick + render a frame (mean of %u frames)\n", floorMs,
		    kFrames);
	std::printf("ratio: %.2f\n", regionMs / floorMs);
	vto::test::shutdownEngine();
	profiler_stop();
	profiler_free();
	profiler_name_store_free(names);
	return 0;
}
