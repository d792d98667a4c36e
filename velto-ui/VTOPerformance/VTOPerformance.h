#pragma once
// What the status bar measures of the machine: the whole CPU's use between
// two readings, and the GPU engines' busy time from the DRM drivers' fdinfo.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace VTOPerf {

// The whole machine's CPU use, from /proc/stat, between two readings.
class MachineCpuUsage {
public:
	// Busy share in percent since the previous call (since boot at the first).
	double query();
	// One "cpu ..." line of /proc/stat: busy and total jiffies, or nothing.
	static bool parseLine(const std::string &line, uint64_t &busy, uint64_t &total);

private:
	uint64_t lastBusy = 0;
	uint64_t lastTotal = 0;
};

constexpr int k_gpu_engine_types = 5;
using EngineUsage = std::array<double, k_gpu_engine_types>;

struct ProcessGpuUsage {
	int pid = 0;
	EngineUsage usage{};
};

struct GpuSnapshot {
	EngineUsage own{};
	std::vector<ProcessGpuUsage> processes;
};

// Engine type of a DRM engine name ("render", "video", ...), or -1.
int engine_type_of(const std::string &name);

// The program's largest engine use, and every process's use of that engine
// (capped at 100).
struct GpuFigures {
	double velto = 0.0;
	double total = 0.0;
};
GpuFigures gpu_figures(const GpuSnapshot &snapshot);

// Samples the GPU engines' busy time of every process on its own thread.
// Without a driver that reports "drm-engine-*" there is no snapshot.
class PerfCounter {
public:
	explicit PerfCounter(int flags = 0);
	~PerfCounter();
	PerfCounter(const PerfCounter &) = delete;
	PerfCounter &operator=(const PerfCounter &) = delete;

	void Start();
	void Stop();
	bool isRunning() const { return running; }
	std::optional<GpuSnapshot> latestSnapshot() const;
	// Stands in for the driver's figures.
	void injectSnapshot(std::optional<GpuSnapshot> snapshot);

	void setIntervalMs(int ms) { intervalMs = ms; }

private:
	struct ClientTime {
		int pid;
		std::array<uint64_t, k_gpu_engine_types> ns;
	};
	void run();
	void sample();

	int intervalMs = 1000;
	std::atomic<bool> running{false};
	std::thread worker;
	mutable std::mutex mutex;
	std::condition_variable wake;
	bool stopping = false;
	std::optional<GpuSnapshot> snapshot;
	bool injected = false;
	// Busy time per DRM client at the previous sample, and when it was.
	std::map<std::string, ClientTime> previous;
	int64_t previousAtNs = 0;
};

} // namespace VTOPerf
