#pragma once
// What the status bar measures of the machine: the whole CPU's use between
// two readings, and how busy the graphics engines are, from the DRM
// drivers' per-client busy times ("drm-engine-*" in /proc/<pid>/fdinfo),
// for the program's process tree and for each graphics card.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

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

enum GpuEngineType : int32_t {
	Engine3D = 1,
	VideoDecode = 2,
	VideoEncode = 4,
	Copy = 8,
	Compute = 16,
};
constexpr int k_gpu_engine_types = 5;

struct EngineUsage {
	int32_t type = Engine3D;
	double percent = 0.0;
};
// Always five entries, in the order of GpuEngineType.
using EngineList = std::vector<EngineUsage>;
EngineList unfilled_engine_list();
EngineList engine_list(const double (&percent)[k_gpu_engine_types]);

// Index (0..4) of the engine a DRM engine name stands for, or -1.
int engine_index_of(const std::string &drmName);

struct GpuAdapterInfo {
	uint32_t luidLow = 0;
	int32_t luidHigh = 0;
	std::string name;
	uint32_t sharedSystemMemoryMB = 0;
	uint32_t dedicatedVideoMemoryMB = 0;
	EngineList engines = unfilled_engine_list();
	// The card's PCI address, as "drm-pdev" names it.
	std::string pdev;
};

struct PerfSnapshot {
	uint32_t pid = 0;
	std::string processName;
	double tree3D = 0.0;
	EngineList engines = unfilled_engine_list();
	std::vector<GpuAdapterInfo> adapters;
};

// The status bar's figures: the process tree's busiest engine, and the
// machine's use of that engine over all cards (capped at 100).
struct GpuFigures {
	double velto = 0.0;
	double total = 0.0;
};
GpuFigures gpu_figures(const PerfSnapshot &snapshot);

// Samples once a second on a thread of its own; one instance a process.
class PerfCounter {
public:
	struct Options {
		// Folders standing for /proc and /sys (tests build fake trees).
		std::string procRoot = "/proc";
		std::string sysRoot = "/sys";
		int intervalMs = 1000;
		// Nanoseconds of a monotonic clock.
		std::function<uint64_t()> clockNs;
		// False: nothing runs until Start (or the test drives Update).
		bool start = true;
	};

	static PerfCounter &Instance(uint32_t pid = 0);

	explicit PerfCounter(uint32_t pid);
	PerfCounter(uint32_t pid, Options options);
	~PerfCounter();
	PerfCounter(const PerfCounter &) = delete;
	PerfCounter &operator=(const PerfCounter &) = delete;

	bool Start();
	void Stop();
	void Close();
	// False (and the argument untouched) until a snapshot was published.
	bool GetSnapshot(PerfSnapshot &snapshot) const;

	// The sampling thread's set-up and one tick; tests drive them directly.
	bool Prepare();
	void Update();

	// Stands in for the sampled figures while set.
	void injectSnapshot(std::optional<PerfSnapshot> snapshot);

	// The process tree as the last scan left it, root first.
	std::vector<uint32_t> processIds() const;
	int counterCount() const { return mCounterCount.load(); }

private:
	struct ClientTime {
		uint64_t ns[k_gpu_engine_types] = {};
	};
	// A DRM client: its device and id.
	using ClientKey = std::string;
	struct ProcessEntry {
		uint32_t seen = 0;
		uint32_t pid = 0;
		std::string name;
		EngineList engines = unfilled_engine_list();
		bool counter = false;
		std::map<ClientKey, ClientTime> previous;
	};
	struct ClientRead {
		std::string pdev;
		ClientTime time;
	};

	void run();
	void InitGpuCounters();
	void EnumGpuAdapters();
	void UpdateGpuEngines(double elapsedNs);
	void ScanProcesses(bool aggregate, double elapsedNs);
	void AddProcess(uint32_t pid, const std::string &name);
	void PruneProcesses();
	void AggregateProcesses(double elapsedNs);
	void ReadProcessGpu(ProcessEntry &entry, double elapsedNs);
	void TakeSnapshot();
	bool readClients(uint32_t pid, std::map<ClientKey, ClientRead> &clients) const;
	uint64_t now() const;

	Options mOptions;
	DIR *mQuery = nullptr;
	uint32_t mPid = 0;
	std::atomic<uint32_t> mCounterCount{0};
	std::atomic<bool> mReady{false};
	bool mSnapshotValid = false;
	mutable std::mutex mMutex;
	std::vector<GpuAdapterInfo> mAdapters;
	bool mGpuCounter = false;
	std::map<ClientKey, ClientTime> mMachinePrevious;
	double mTree3D = 0.0;
	EngineList mTreeEngines = unfilled_engine_list();
	std::vector<ProcessEntry> mProcesses;
	std::mutex mStopMutex;
	std::condition_variable mStopEvent;
	bool mStopSignalled = false;
	std::thread mThread;
	PerfSnapshot mSnapshot;
	std::optional<PerfSnapshot> mInjected;
	uint64_t mLastTickNs = 0;
};

} // namespace VTOPerf
