#include "system-info.hpp"

#include <obs.h>
#include <util/platform.h>

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string sysinfo_trimmed(std::string text)
{
	const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
	text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
	text.erase(std::find_if_not(text.rbegin(), text.rend(), space).base(), text.end());
	return text;
}

std::optional<std::string> sysinfo_read_file(const fs::path &path)
{
	std::ifstream in(path);
	if (!in)
		return std::nullopt;
	std::stringstream text;
	text << in.rdbuf();
	return sysinfo_trimmed(text.str());
}

std::optional<uint64_t> sysinfo_read_number(const fs::path &path, int base)
{
	const auto text = sysinfo_read_file(path);
	if (!text || text->empty())
		return std::nullopt;
	char *end = nullptr;
	const unsigned long long value = std::strtoull(text->c_str(), &end, base);
	if (end == text->c_str())
		return std::nullopt;
	return value;
}

// KEY=value lines, values optionally in double quotes.
std::map<std::string, std::string> sysinfo_read_os_release(const std::string &path)
{
	std::map<std::string, std::string> fields;
	std::ifstream in(path);
	std::string line;
	while (std::getline(in, line)) {
		const size_t equals = line.find('=');
		if (equals == std::string::npos || line[0] == '#')
			continue;
		std::string value = sysinfo_trimmed(line.substr(equals + 1));
		if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
		    value.back() == value.front())
			value = value.substr(1, value.size() - 2);
		fields[sysinfo_trimmed(line.substr(0, equals))] = value;
	}
	return fields;
}

// The release name of the last successful read, for the whole process.
std::string &sysinfo_release_buffer()
{
	static std::string release = "unavailable";
	return release;
}
std::mutex sysinfo_release_mutex;

bool sysinfo_is_card_name(const std::string &name)
{
	return name.size() > 4 && name.compare(0, 4, "card") == 0 &&
	       std::all_of(name.begin() + 4, name.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string sysinfo_lower(std::string text)
{
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
	return text;
}

// Whether the renderer text names the vendor of the card.
bool sysinfo_renderer_names_vendor(const std::string &renderer, uint32_t vendor)
{
	const std::string text = sysinfo_lower(renderer);
	auto has = [&](const char *word) { return text.find(word) != std::string::npos; };
	switch (vendor) {
	case 0x1002:
		return has("amd") || has("radeon");
	case 0x10de:
		return has("nvidia") || has("geforce") || has("quadro");
	case 0x8086:
		return has("intel");
	case 0x1af4:
		return has("virgl") || has("virtio");
	default:
		return false;
	}
}

uint64_t sysinfo_available_memory(const std::string &meminfo)
{
	std::ifstream in(meminfo);
	std::string key;
	uint64_t kilobytes = 0;
	while (in >> key >> kilobytes) {
		if (key == "MemAvailable:")
			return kilobytes * 1024;
		in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
	}
	return 0;
}

std::string sysinfo_engine_renderer()
{
	if (!obs_initialized())
		return {};
	obs_enter_graphics();
	const char *name = gs_get_device_name();
	std::string renderer = name ? name : "";
	obs_leave_graphics();
	return renderer;
}

} // namespace

void read_processor_info(const std::string &cpuinfo, std::optional<std::string> &name, std::optional<uint32_t> &speed)
{
	std::ifstream in(cpuinfo);
	std::string line;
	while (std::getline(in, line) && (!name || !speed)) {
		const size_t colon = line.find(':');
		if (colon == std::string::npos)
			continue;
		const std::string key = sysinfo_trimmed(line.substr(0, colon));
		const std::string value = sysinfo_trimmed(line.substr(colon + 1));
		if (key == "model name" && !name && !value.empty())
			name = value;
		else if (key == "cpu MHz" && !speed) {
			const auto mhz = static_cast<uint32_t>(std::strtod(value.c_str(), nullptr) + 0.5);
			if (mhz != 0)
				speed = mhz;
		}
	}
}

std::optional<std::vector<GpuInfo>> collect_gpu_list(const std::string &drmClass, const std::string &renderer)
{
	std::error_code error;
	fs::directory_iterator entries(drmClass, error);
	if (error)
		return std::nullopt;
	std::map<unsigned long, fs::path> cards;
	for (const fs::directory_entry &entry : entries) {
		const std::string name = entry.path().filename().string();
		if (sysinfo_is_card_name(name))
			cards.emplace(std::stoul(name.substr(4)), entry.path());
	}

	std::vector<GpuInfo> list;
	for (const auto &[index, card] : cards) {
		const fs::path device = card / "device";
		GpuInfo info;
		info.vendor_id = static_cast<uint32_t>(sysinfo_read_number(device / "vendor", 16).value_or(0));
		info.device_id = static_cast<uint32_t>(sysinfo_read_number(device / "device", 16).value_or(0));
		info.dedicated_video_memory = sysinfo_read_number(device / "mem_info_vram_total", 10).value_or(0);
		info.shared_system_memory = sysinfo_read_number(device / "mem_info_gtt_total", 10).value_or(0);
		if (auto version = sysinfo_read_file(device / "driver" / "module" / "version");
		    version && !version->empty())
			info.driver_version = *version;
		const fs::path driver = fs::read_symlink(device / "driver", error);
		info.model = error ? std::string() : driver.filename().string();
		list.push_back(std::move(info));
	}

	// The renderer names the adapter libobs draws with; a lone card is it.
	if (!renderer.empty()) {
		auto used = std::find_if(list.begin(), list.end(), [&](const GpuInfo &gpu) {
			return sysinfo_renderer_names_vendor(renderer, gpu.vendor_id);
		});
		if (used == list.end() && list.size() == 1)
			used = list.begin();
		if (used != list.end())
			used->model = renderer.substr(0, 511);
	}
	return list;
}

void collect_system_info(SystemCapabilities &record)
{
	collect_system_info(record, SystemInfoSources{});
}

void collect_system_info(SystemCapabilities &record, const SystemInfoSources &sources)
{
	record.gpu = collect_gpu_list(sources.drmClass,
				      sources.renderer.empty() ? sysinfo_engine_renderer() : sources.renderer);

	record.cpu.physical_cores = os_get_physical_cores();
	record.cpu.logical_cores = os_get_logical_cores();
	record.cpu.name.reset();
	record.cpu.speed.reset();
	read_processor_info(sources.cpuinfo, record.cpu.name, record.cpu.speed);

	record.memory.total = os_get_sys_total_size();
	record.memory.free = os_get_sys_free_size();
	// libobs 29 answers 0 on Linux: what the kernel counts as available.
	if (record.memory.free == 0)
		record.memory.free = sysinfo_available_memory(sources.meminfo);

	const auto osRelease = sysinfo_read_os_release(sources.osRelease);
	auto field = [&](const char *key) -> std::string {
		auto found = osRelease.find(key);
		return found == osRelease.end() || found->second.empty() ? std::string() : found->second;
	};
	{
		std::lock_guard lock(sysinfo_release_mutex);
		if (const std::string codename = field("VERSION_CODENAME"); !codename.empty())
			sysinfo_release_buffer() = codename.substr(0, 255);
		record.system.release = sysinfo_release_buffer();
	}
	const std::string version = field("VERSION_ID");
	record.system.version = version.empty() ? "unavailable" : version;
	record.gaming_features.reset();
	record.system.name = "Linux";
	record.system.build = 0;
	record.system.revision = 0;
	record.system.bits = static_cast<int32_t>(sizeof(void *) * 8);
	utsname host = {};
	const std::string machine = uname(&host) == 0 ? host.machine : "";
	record.system.arm = machine.rfind("aarch64", 0) == 0 || machine.rfind("arm", 0) == 0;
	record.system.armEmulation = false;
}
