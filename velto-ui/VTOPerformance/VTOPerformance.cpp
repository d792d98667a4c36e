/*
 * Turns the kernel's running counters into percentages by comparing two readings, for the CPU and
 * for the graphics engines. The sampling thread runs Prepare once, which lists the cards and the
 * process tree, and then Update after each interval. Update reads the DRM clients' busy times,
 * first for the cards and then for the processes, and TakeSnapshot copies the result under mMutex,
 * from where GetSnapshot copies it out. The first Update has no earlier reading to compare with
 * and only lays the baseline; the second is the first to publish.
 */
#include "VTOPerformance.h"

#include "log/log-wrappers.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unistd.h>

namespace VTOPerf {

// For "cpu 100 0 50 800 50 0 0 0" idle is 800 + 50 = 850 and total 1000, so busy is 150. Both
// outputs stay untouched when this returns false.
bool MachineCpuUsage::parseLine(const std::string &line, uint64_t &busy, uint64_t &total)
{
	std::istringstream in(line);
	std::string name;
	in >> name;
	if (name != "cpu")
		return false;
	// user nice system idle iowait irq softirq steal; guest time is already
	// inside user and nice.
	uint64_t field[8] = {};
	int read = 0;
	while (read < 8 && in >> field[read])
		++read;
	// Idle is the fourth field, so a shorter line is of no use. Later fields that are absent stay
	// 0 and add nothing to the sums.
	if (read < 4)
		return false;
	const uint64_t idle = field[3] + field[4];
	total = 0;
	for (uint64_t value : field)
		total += value;
	busy = total - idle;
	return true;
}

double MachineCpuUsage::query()
{
	std::ifstream stat("/proc/stat");
	std::string line;
	uint64_t busy = 0, total = 0;
	if (!std::getline(stat, line) || !parseLine(line, busy, total))
		return 0.0;
	// A counter that went backwards counts as no change; the unsigned subtraction would otherwise
	// wrap to a huge number. Going from busy 150 of 1000 to busy 200 of 1200 gives 50 / 200, which
	// is 25 percent.
	const uint64_t dBusy = busy >= lastBusy ? busy - lastBusy : 0;
	const uint64_t dTotal = total >= lastTotal ? total - lastTotal : 0;
	lastBusy = busy;
	lastTotal = total;
	// Two calls within one clock jiffy see the same total, and there is nothing to divide by.
	if (dTotal == 0)
		return 0.0;
	return std::clamp(100.0 * double(dBusy) / double(dTotal), 0.0, 100.0);
}

namespace {

constexpr const char *k_module = "main/performance";
// The position in this array is the engine's index everywhere here: in ClientTime::ns, in the
// sums, in an EngineList and in what engine_index_of returns. The orders must change together.
constexpr int32_t k_types[k_gpu_engine_types] = {Engine3D, VideoDecode, VideoEncode, Copy, Compute};

bool is_number(const char *text)
{
	// Empty text must fail: EnumGpuAdapters passes what follows "card", which is empty for an
	// entry named just that.
	if (!text || !*text)
		return false;
	for (const char *c = text; *c; ++c)
		if (*c < '0' || *c > '9')
			return false;
	return true;
}

std::string read_line(const std::string &path)
{
	std::ifstream in(path);
	std::string line;
	std::getline(in, line);
	return line;
}

// A missing or empty file reads as 0. Base 16 accepts the "0x" prefix that sysfs writes; text
// after the number is ignored.
uint64_t read_number(const std::string &path, int base)
{
	const std::string text = read_line(path);
	return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, base);
}

// "pid (comm) state ppid ...": comm may hold spaces and parentheses.
bool read_stat(const std::string &path, uint32_t &pid, std::string &name, uint32_t &parent)
{
	const std::string line = read_line(path);
	const size_t open = line.find('(');
	// The last parenthesis closes the name: "42 (a (b)) S 7" gives pid 42, name "a (b)" and parent
	// 7. Splitting at spaces would take part of the name for the state.
	const size_t close = line.rfind(')');
	if (open == std::string::npos || close == std::string::npos || close < open)
		return false;
	pid = static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10));
	name = line.substr(open + 1, close - open - 1);
	std::istringstream rest(line.substr(close + 1));
	std::string state;
	// Stays -1 when the line ends before the parent's pid, which the check below turns into a
	// failure. A parent of 0 is valid.
	long ppid = -1;
	rest >> state >> ppid;
	if (ppid < 0 || pid == 0)
		return false;
	parent = static_cast<uint32_t>(ppid);
	return true;
}

} // namespace

EngineList unfilled_engine_list()
{
	return EngineList(k_gpu_engine_types);
}

// The parameter is a reference to an array, so the compiler accepts only one with exactly
// k_gpu_engine_types values.
EngineList engine_list(const double (&percent)[k_gpu_engine_types])
{
	EngineList list(k_gpu_engine_types);
	for (int i = 0; i < k_gpu_engine_types; ++i)
		list[i] = {k_types[i], percent[i]};
	return list;
}

int engine_index_of(const std::string &name)
{
	// The engine names the DRM drivers use for the five kinds.
	if (name == "render" || name == "gfx")
		return 0;
	if (name == "dec" || name == "video")
		return 1;
	if (name == "enc")
		return 2;
	if (name == "copy" || name == "dma")
		return 3;
	// A prefix match, so numbered names such as "compute0" and "compute1" share one index. The
	// other names must match whole: "video-enhance" is not "video" and yields -1.
	if (name.rfind("compute", 0) == 0)
		return 4;
	return -1;
}

GpuFigures gpu_figures(const PerfSnapshot &snapshot)
{
	// The process tree picks the engine and the cards are then summed for that one. With tree
	// figures 10, 40, 0, 0, 0 engine 1 wins; two cards at 50 and 70 on it make 120, reported as
	// 100. A tie keeps the lower index.
	int engine = 0;
	double most = snapshot.engines.empty() ? 0.0 : snapshot.engines[0].percent;
	for (int i = 1; i < static_cast<int>(snapshot.engines.size()); ++i)
		if (snapshot.engines[i].percent > most) {
			most = snapshot.engines[i].percent;
			engine = i;
		}
	double sum = 0.0;
	for (const GpuAdapterInfo &adapter : snapshot.adapters)
		if (engine < static_cast<int>(adapter.engines.size()))
			sum += adapter.engines[engine].percent;
	return {most, std::min(sum, 100.0)};
}

PerfCounter &PerfCounter::Instance(uint32_t pid)
{
	// Built at the first call, so a pid passed to any later call has no effect.
	static PerfCounter counter(pid);
	return counter;
}

PerfCounter::PerfCounter(uint32_t pid) : PerfCounter(pid, Options{}) {}

PerfCounter::PerfCounter(uint32_t pid, Options options) : mOptions(std::move(options)), mPid(pid)
{
	// Starting in the body means that all members, also those declared after mThread, exist before
	// the thread uses them.
	if (mOptions.start)
		Start();
}

PerfCounter::~PerfCounter()
{
	// A thread that has already returned from run is still joinable and must be joined, or
	// destroying mThread would end the program. The other branch covers a Prepare called directly,
	// without a thread.
	if (mThread.joinable())
		Stop();
	else if (mQuery)
		Close();
}

uint64_t PerfCounter::now() const
{
	if (mOptions.clockNs)
		return mOptions.clockNs();
	return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
					     std::chrono::steady_clock::now().time_since_epoch())
					     .count());
}

bool PerfCounter::Start()
{
	log_info(false, k_module, __FILE__, __LINE__, "[VTOPerfCounter] %s", "VTOPerf::PerfCounter::Start");
	{
		std::lock_guard lock(mStopMutex);
		mStopSignalled = false;
	}
	mThread = std::thread([this] { run(); });
	return true;
}

void PerfCounter::Stop()
{
	log_info(false, k_module, __FILE__, __LINE__, "[VTOPerfCounter] %s: mQuery=%p", "VTOPerf::PerfCounter::Stop",
		 static_cast<void *>(mQuery));
	{
		// Set under the mutex that the waiting thread holds while it tests the flag, so the
		// notification cannot fall between its test and its sleep.
		std::lock_guard lock(mStopMutex);
		mStopSignalled = true;
	}
	mStopEvent.notify_all();
	if (mThread.joinable()) {
		// A thread cannot join itself. The flag is already set, so run leaves at its next wait.
		if (mThread.get_id() == std::this_thread::get_id()) {
			log_warn(false, k_module, __FILE__, __LINE__,
				 "[VTOPerfCounter] %s: called on the sampling thread", "VTOPerf::PerfCounter::Stop");
			return;
		}
		mThread.join();
	}
	// Comes after the join because the sampling thread tests and logs mQuery during Update.
	Close();
	log_info(false, k_module, __FILE__, __LINE__, "[VTOPerfCounter] %s: Exit", "VTOPerf::PerfCounter::Stop");
}

void PerfCounter::Close()
{
	log_info(false, k_module, __FILE__, __LINE__, "[VTOPerfCounter] %s: mQuery=%p", "VTOPerf::PerfCounter::Close",
		 static_cast<void *>(mQuery));
	if (mQuery)
		closedir(mQuery);
	mQuery = nullptr;
}

bool PerfCounter::GetSnapshot(PerfSnapshot &snapshot) const
{
	std::lock_guard lock(mMutex);
	// An injected snapshot wins over the sampled one and is handed out even before any sampling
	// has taken place.
	if (mInjected) {
		snapshot = *mInjected;
		return true;
	}
	if (!mSnapshotValid)
		return false;
	snapshot = mSnapshot;
	return true;
}

void PerfCounter::injectSnapshot(std::optional<PerfSnapshot> snapshot)
{
	std::lock_guard lock(mMutex);
	mInjected = std::move(snapshot);
}

std::vector<uint32_t> PerfCounter::processIds() const
{
	std::vector<uint32_t> ids;
	for (const ProcessEntry &entry : mProcesses)
		ids.push_back(entry.pid);
	return ids;
}

bool PerfCounter::Prepare()
{
	// The process folder stands for the counter query.
	mQuery = opendir(mOptions.procRoot.c_str());
	if (!mQuery) {
		log_warn(false, k_module, __FILE__, __LINE__, "[VTOPerfCounter] Fail to open pdh query, error 0x%x.",
			 static_cast<unsigned>(errno));
		return false;
	}
	log_info(false, k_module, __FILE__, __LINE__, "[VTOPerfCounter] %s: PdhOpenQuery=%d mQuery=%p",
		 "VTOPerf::PerfCounter::Start::<lambda_1>::operator ()", 0, static_cast<void *>(mQuery));
	InitGpuCounters();
	mLastTickNs = now();
	// Registers the processes without measuring them, so that mCounterCount covers them before the
	// first Update tests it.
	ScanProcesses(false, 0.0);
	return true;
}

void PerfCounter::run()
{
	if (!Prepare())
		return;
	for (;;) {
		std::unique_lock lock(mStopMutex);
		// True means stop and false means that the interval ran out. The predicate also covers a
		// stop signalled before the wait began and wakeups without cause.
		if (mStopEvent.wait_for(lock, std::chrono::milliseconds(mOptions.intervalMs),
					[this] { return mStopSignalled; }))
			return;
		// Sampling runs unlocked, so Stop can set its flag meanwhile; it then waits in join for at
		// most the tick in progress.
		lock.unlock();
		Update();
	}
}

void PerfCounter::InitGpuCounters()
{
	EnumGpuAdapters();
	if (!mAdapters.empty()) {
		mGpuCounter = true;
		++mCounterCount;
	}
}

void PerfCounter::EnumGpuAdapters()
{
	namespace fs = std::filesystem;
	const fs::path drm = fs::path(mOptions.sysRoot) / "class/drm";
	std::error_code ec;
	std::vector<std::pair<int, fs::path>> cards;
	// With an error code a missing folder gives an empty loop instead of an exception, and
	// mGpuCounter then stays false.
	for (const fs::directory_entry &entry : fs::directory_iterator(drm, ec)) {
		const std::string name = entry.path().filename().string();
		// "card0", not its connectors ("card0-DP-1") nor render nodes.
		if (name.rfind("card", 0) != 0 || !is_number(name.c_str() + 4))
			continue;
		cards.emplace_back(std::atoi(name.c_str() + 4), entry.path());
	}
	// Sorts by number, so card2 comes before card10, which sorting by name would reverse.
	std::sort(cards.begin(), cards.end());
	for (const auto &[index, card] : cards) {
		const fs::path device = card / "device";
		const std::string vendorText = read_line((device / "vendor").string());
		if (vendorText.empty())
			continue;
		GpuAdapterInfo adapter;
		adapter.luidLow = static_cast<uint32_t>(index);
		const unsigned vendor = static_cast<unsigned>(std::strtoul(vendorText.c_str(), nullptr, 16));
		const unsigned model = static_cast<unsigned>(read_number((device / "device").string(), 16));
		std::string driver;
		std::ifstream uevent((device / "uevent").string());
		for (std::string line; std::getline(uevent, line);) {
			if (line.rfind("PCI_SLOT_NAME=", 0) == 0)
				adapter.pdev = line.substr(14);
			else if (line.rfind("DRIVER=", 0) == 0)
				driver = line.substr(7);
		}
		// The device link's real folder bears the PCI address. It has to equal the clients'
		// "drm-pdev" text, by which UpdateGpuEngines assigns them to cards.
		if (adapter.pdev.empty())
			adapter.pdev = fs::canonical(device, ec).filename().string();
		char ids[16];
		std::snprintf(ids, sizeof(ids), "%04x:%04x", vendor, model);
		adapter.name = driver.empty() ? std::string(ids) : driver + " " + ids;
		// The files give bytes and the shift makes them MiB: 8589934592 >> 20 is 8192. A driver
		// without these files yields 0.
		adapter.dedicatedVideoMemoryMB =
			static_cast<uint32_t>(read_number((device / "mem_info_vram_total").string(), 10) >> 20);
		adapter.sharedSystemMemoryMB =
			static_cast<uint32_t>(read_number((device / "mem_info_gtt_total").string(), 10) >> 20);
		mAdapters.push_back(std::move(adapter));
	}
}

// Only adds to clients, so UpdateGpuEngines can gather every process in one map. A client that two
// processes share then counts once for the machine, while each process counts it in its own map.
bool PerfCounter::readClients(uint32_t pid, std::map<ClientKey, ClientRead> &clients) const
{
	const std::string folder = mOptions.procRoot + "/" + std::to_string(pid) + "/fdinfo";
	DIR *fds = opendir(folder.c_str());
	if (!fds)
		return false;
	const std::string links = mOptions.procRoot + "/" + std::to_string(pid) + "/fd/";
	while (dirent *fd = readdir(fds)) {
		if (fd->d_name[0] == '.')
			continue;
		// Only descriptors of a DRM device carry busy times; a browser has
		// thousands of others, not worth reading each second.
		char target[64];
		// readlink writes no terminating null, hence the view with a length. A cut-off target does
		// no harm, as only its start is compared. When the link cannot be read, the descriptor's
		// fdinfo is still tried.
		const ssize_t length = readlink((links + fd->d_name).c_str(), target, sizeof(target) - 1);
		if (length > 0 && std::string_view(target, static_cast<size_t>(length)).rfind("/dev/dri/", 0) != 0)
			continue;
		std::ifstream in(folder + "/" + fd->d_name);
		std::string line, client, pdev;
		ClientTime time;
		bool engines = false;
		while (std::getline(in, line)) {
			const size_t colon = line.find(':');
			if (colon == std::string::npos)
				continue;
			const std::string key = line.substr(0, colon);
			size_t from = line.find_first_not_of(" \t", colon + 1);
			const std::string value = from == std::string::npos ? std::string() : line.substr(from);
			if (key == "drm-client-id") {
				client = value;
			} else if (key == "drm-pdev") {
				pdev = value;
			} else if (key.rfind("drm-engine-", 0) == 0 && key.rfind("drm-engine-capacity-", 0) != 0) {
				// "drm-engine-" is 11 characters long. The capacity keys left out above tell how
				// many engines there are, not a time.
				const int index = engine_index_of(key.substr(11));
				if (index >= 0) {
					// Adds up because several names can share an index. The number's " ns" ending
					// stops strtoull.
					time.ns[index] += std::strtoull(value.c_str(), nullptr, 10);
					engines = true;
				}
			}
		}
		// One client is often open through several descriptors.
		if (engines && !client.empty())
			clients.emplace(pdev + "/" + client, ClientRead{pdev, time});
	}
	closedir(fds);
	return true;
}

void PerfCounter::Update()
{
	if (mCounterCount.load() == 0)
		return;
	if (!mQuery) {
		log_info(false, k_module, __FILE__, __LINE__, "[VTOPerfCounter] %s: PdhCollectQueryData=%d, mQuery=%p",
			 "VTOPerf::PerfCounter::Update", -1, static_cast<void *>(mQuery));
		return;
	}
	const uint64_t tick = now();
	// The real distance between ticks, since each lasts the interval plus the sampling itself. A
	// clock that has not advanced gives 0, and add_busy then adds nothing.
	const double elapsed = tick > mLastTickNs ? static_cast<double>(tick - mLastTickNs) : 0.0;
	mLastTickNs = tick;
	UpdateGpuEngines(elapsed);
	ScanProcesses(true, elapsed);
	TakeSnapshot();
	// Set after TakeSnapshot, which returns early while it is false. This keeps the first tick's
	// all-zero figures from being published.
	mReady = true;
}

namespace {

// Busy share in percent of each engine over the tick, from the clients'
// busy nanoseconds now and at the previous tick.
template<typename Current, typename Previous>
void add_busy(const Current &current, const Previous &previous, double elapsedNs, double (&sum)[k_gpu_engine_types])
{
	if (elapsedNs <= 0.0)
		return;
	// 250 million busy nanoseconds over a tick of one second add 25 percent. A counter that fell
	// is skipped, as the unsigned difference would wrap.
	for (int i = 0; i < k_gpu_engine_types; ++i)
		if (current.ns[i] > previous.ns[i])
			sum[i] += 100.0 * static_cast<double>(current.ns[i] - previous.ns[i]) / elapsedNs;
}

} // namespace

void PerfCounter::UpdateGpuEngines(double elapsedNs)
{
	if (!mGpuCounter)
		return;
	std::map<ClientKey, ClientRead> clients;
	DIR *proc = opendir(mOptions.procRoot.c_str());
	if (!proc)
		return;
	while (dirent *entry = readdir(proc)) {
		if (is_number(entry->d_name))
			readClients(static_cast<uint32_t>(std::strtoul(entry->d_name, nullptr, 10)), clients);
	}
	closedir(proc);
	for (GpuAdapterInfo &adapter : mAdapters) {
		double sum[k_gpu_engine_types] = {};
		for (const auto &[key, client] : clients) {
			if (client.pdev != adapter.pdev)
				continue;
			// A client first seen now has no earlier time. Its total since it was opened would
			// show as a spike, so it counts from the next tick on.
			const auto before = mMachinePrevious.find(key);
			if (before != mMachinePrevious.end())
				add_busy(client.time, before->second, elapsedNs, sum);
		}
		adapter.engines = engine_list(sum);
	}
	// Replaced rather than merged, so clients that have closed do not pile up.
	mMachinePrevious.clear();
	for (const auto &[key, client] : clients)
		mMachinePrevious.emplace(key, client.time);
}

void PerfCounter::ScanProcesses(bool aggregate, double elapsedNs)
{
	if (mPid == 0)
		mPid = static_cast<uint32_t>(getpid());
	DIR *proc = opendir(mOptions.procRoot.c_str());
	if (!proc)
		return;
	while (dirent *entry = readdir(proc)) {
		if (!is_number(entry->d_name))
			continue;
		uint32_t pid = 0, parent = 0;
		std::string name;
		if (!read_stat(mOptions.procRoot + "/" + entry->d_name + "/stat", pid, name, parent))
			continue;
		// The program and its direct children.
		if (pid != mPid && parent != mPid)
			continue;
		auto known = std::find_if(mProcesses.begin(), mProcesses.end(),
					  [pid](const ProcessEntry &process) { return process.pid == pid; });
		// Each scan adds 1 to a process it finds and PruneProcesses takes 1 from all of them. One
		// still running goes 1, 2, 1; one that has ended goes from 1 to 0 and is dropped.
		if (known != mProcesses.end())
			++known->seen;
		else
			AddProcess(pid, name);
	}
	closedir(proc);
	PruneProcesses();
	if (aggregate)
		AggregateProcesses(elapsedNs);
}

void PerfCounter::AddProcess(uint32_t pid, const std::string &name)
{
	ProcessEntry entry;
	// The prune at the end of this same scan brings it to 1; starting at 1 would remove the entry
	// at once.
	entry.seen = 2;
	entry.pid = pid;
	entry.name = name;
	const std::string folder = mOptions.procRoot + "/" + std::to_string(pid) + "/fdinfo";
	if (DIR *fds = opendir(folder.c_str())) {
		closedir(fds);
		entry.counter = true;
		++mCounterCount;
	} else {
		log_info(false, k_module, __FILE__, __LINE__, "[VTOPerfCounter] '%s' failed (0x%x) for '%s' (%s).",
			 "opendir", static_cast<unsigned>(errno), folder.c_str(), name.c_str());
	}
	// The root goes first even if a child was listed before it, because TakeSnapshot takes the
	// program's name from the front.
	if (pid == mPid)
		mProcesses.insert(mProcesses.begin(), std::move(entry));
	else
		mProcesses.push_back(std::move(entry));
}

void PerfCounter::PruneProcesses()
{
	for (auto it = mProcesses.begin(); it != mProcesses.end();) {
		if (--it->seen == 0) {
			// Undoes the increment from AddProcess, which only entries with a readable fdinfo
			// folder received.
			if (it->counter)
				--mCounterCount;
			it = mProcesses.erase(it);
		} else {
			++it;
		}
	}
}

void PerfCounter::ReadProcessGpu(ProcessEntry &entry, double elapsedNs)
{
	if (!entry.counter)
		return;
	std::map<ClientKey, ClientRead> clients;
	if (!readClients(entry.pid, clients))
		return;
	double sum[k_gpu_engine_types] = {};
	for (const auto &[key, client] : clients) {
		const auto before = entry.previous.find(key);
		if (before != entry.previous.end())
			add_busy(client.time, before->second, elapsedNs, sum);
	}
	entry.engines = engine_list(sum);
	entry.previous.clear();
	for (const auto &[key, client] : clients)
		entry.previous.emplace(key, client.time);
}

void PerfCounter::AggregateProcesses(double elapsedNs)
{
	double sum[k_gpu_engine_types] = {};
	for (ProcessEntry &entry : mProcesses) {
		ReadProcessGpu(entry, elapsedNs);
		for (int i = 0; i < k_gpu_engine_types; ++i)
			sum[i] += entry.engines[i].percent;
	}
	// Only the 3D figure is capped.
	sum[0] = std::min(sum[0], 100.0);
	// Taken after the cap, so tree3D and the first entry of the engine list agree.
	mTree3D = sum[0];
	mTreeEngines = engine_list(sum);
}

void PerfCounter::TakeSnapshot()
{
	if (!mReady)
		return;
	std::lock_guard lock(mMutex);
	mSnapshot.pid = mPid;
	mSnapshot.processName = mProcesses.empty() ? std::string() : mProcesses.front().name;
	mSnapshot.tree3D = mTree3D;
	mSnapshot.engines = mTreeEngines;
	mSnapshot.adapters = mAdapters;
	mSnapshotValid = true;
}

} // namespace VTOPerf
