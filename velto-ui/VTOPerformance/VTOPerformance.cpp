#include "VTOPerformance.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace VTOPerf {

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
	const uint64_t dBusy = busy >= lastBusy ? busy - lastBusy : 0;
	const uint64_t dTotal = total >= lastTotal ? total - lastTotal : 0;
	lastBusy = busy;
	lastTotal = total;
	if (dTotal == 0)
		return 0.0;
	return std::clamp(100.0 * double(dBusy) / double(dTotal), 0.0, 100.0);
}

int engine_type_of(const std::string &name)
{
	// The five engine kinds the figures know, by the names DRM drivers use.
	if (name == "render" || name == "gfx" || name == "3d")
		return 0;
	if (name == "copy" || name == "dma")
		return 1;
	if (name == "video" || name == "dec" || name == "video-decode")
		return 2;
	if (name == "video-enhance" || name == "enc" || name == "video-encode")
		return 3;
	if (name == "compute" || name == "compute-0")
		return 4;
	return -1;
}

GpuFigures gpu_figures(const GpuSnapshot &snapshot)
{
	int engine = 0;
	double most = snapshot.own[0];
	for (int i = 1; i < k_gpu_engine_types; ++i)
		if (snapshot.own[i] > most) {
			most = snapshot.own[i];
			engine = i;
		}
	double sum = 0.0;
	for (const ProcessGpuUsage &process : snapshot.processes)
		sum += process.usage[engine];
	return {most, std::min(sum, 100.0)};
}

PerfCounter::PerfCounter(int) {}

PerfCounter::~PerfCounter()
{
	Stop();
}

void PerfCounter::Start()
{
	if (running.exchange(true))
		return;
	{
		std::lock_guard lock(mutex);
		stopping = false;
	}
	worker = std::thread([this] { run(); });
}

void PerfCounter::Stop()
{
	{
		std::lock_guard lock(mutex);
		stopping = true;
	}
	wake.notify_all();
	if (worker.joinable())
		worker.join();
	running = false;
}

std::optional<GpuSnapshot> PerfCounter::latestSnapshot() const
{
	std::lock_guard lock(mutex);
	return snapshot;
}

void PerfCounter::injectSnapshot(std::optional<GpuSnapshot> value)
{
	std::lock_guard lock(mutex);
	snapshot = std::move(value);
	injected = snapshot.has_value();
}

void PerfCounter::run()
{
	std::unique_lock lock(mutex);
	while (!stopping) {
		lock.unlock();
		sample();
		lock.lock();
		wake.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return stopping; });
	}
}

namespace {

struct FdInfo {
	std::string client;
	std::array<uint64_t, k_gpu_engine_types> ns{};
	bool engines = false;
};

bool read_fdinfo(const std::string &path, FdInfo &info)
{
	std::ifstream in(path);
	std::string line;
	std::string pdev;
	while (std::getline(in, line)) {
		const auto colon = line.find(':');
		if (colon == std::string::npos)
			continue;
		const std::string key = line.substr(0, colon);
		const std::string value = line.substr(colon + 1);
		if (key == "drm-client-id")
			info.client = value;
		else if (key == "drm-pdev")
			pdev = value;
		else if (key.rfind("drm-engine-", 0) == 0 && key.find("capacity") == std::string::npos) {
			const int type = engine_type_of(key.substr(11));
			if (type >= 0) {
				info.ns[type] += std::strtoull(value.c_str(), nullptr, 10);
				info.engines = true;
			}
		}
	}
	info.client = pdev + "/" + info.client;
	return info.engines && info.client.size() > 1;
}

} // namespace

void PerfCounter::sample()
{
	{
		std::lock_guard lock(mutex);
		if (injected)
			return;
	}
	const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
				    std::chrono::steady_clock::now().time_since_epoch())
				    .count();
	std::map<std::string, ClientTime> current;
	if (DIR *proc = opendir("/proc")) {
		while (dirent *entry = readdir(proc)) {
			const int pid = std::atoi(entry->d_name);
			if (pid <= 0)
				continue;
			const std::string fdDir = std::string("/proc/") + entry->d_name + "/fdinfo";
			DIR *fds = opendir(fdDir.c_str());
			if (!fds)
				continue;
			while (dirent *fd = readdir(fds)) {
				if (fd->d_name[0] == '.')
					continue;
				FdInfo info;
				if (!read_fdinfo(fdDir + "/" + fd->d_name, info))
					continue;
				// One client is often open through several descriptors.
				current.emplace(info.client, ClientTime{pid, info.ns});
			}
			closedir(fds);
		}
		closedir(proc);
	}

	const int64_t elapsed = now - previousAtNs;
	const bool comparable = previousAtNs != 0 && elapsed > 0;
	std::optional<GpuSnapshot> next;
	if (comparable && !current.empty()) {
		GpuSnapshot made;
		std::map<int, EngineUsage> byPid;
		const int self = getpid();
		for (const auto &[client, time] : current) {
			auto before = previous.find(client);
			if (before == previous.end())
				continue;
			EngineUsage &usage = byPid[time.pid];
			for (int i = 0; i < k_gpu_engine_types; ++i) {
				const uint64_t was = before->second.ns[i];
				if (time.ns[i] > was)
					usage[i] += 100.0 * double(time.ns[i] - was) / double(elapsed);
			}
		}
		for (auto &[pid, usage] : byPid) {
			for (double &value : usage)
				value = std::min(value, 100.0);
			if (pid == self)
				made.own = usage;
			made.processes.push_back({pid, usage});
		}
		next = std::move(made);
	}
	previous = std::move(current);
	previousAtNs = now;

	std::lock_guard lock(mutex);
	if (!injected && next)
		snapshot = std::move(next);
}

} // namespace VTOPerf
