#pragma once
// A description of the machine (processor, memory, system, graphics
// adapters), sent with a multitrack stream's configuration request. Read from
// libobs, /proc, /etc/os-release and the DRM cards in /sys; logs nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GpuInfo {
	std::string model;
	uint32_t vendor_id = 0;
	uint32_t device_id = 0;
	uint64_t dedicated_video_memory = 0;
	uint64_t shared_system_memory = 0;
	std::optional<std::string> driver_version;
};

// Windows' capture-related settings: never present on Linux.
struct GamingFeatures {
	std::optional<bool> game_bar_enabled;
	std::optional<bool> game_dvr_allowed;
	std::optional<bool> game_dvr_enabled;
	std::optional<bool> game_dvr_bg_recording;
	std::optional<bool> game_mode_enabled;
	std::optional<bool> hags_enabled;
};

struct SystemCapabilities {
	struct Cpu {
		int32_t physical_cores = 0;
		int32_t logical_cores = 0;
		std::optional<uint32_t> speed;
		std::optional<std::string> name;
	} cpu;
	struct Memory {
		uint64_t total = 0;
		uint64_t free = 0;
	} memory;
	std::optional<GamingFeatures> gaming_features;
	struct System {
		std::string version;
		std::string name;
		int32_t build = 0;
		std::string release;
		int32_t revision = 0;
		int32_t bits = 0;
		bool arm = false;
		bool armEmulation = false;
	} system;
	std::optional<std::vector<GpuInfo>> gpu;
};

// Where the facts are read; tests point them at fixtures.
struct SystemInfoSources {
	std::string cpuinfo = "/proc/cpuinfo";
	std::string meminfo = "/proc/meminfo";
	std::string osRelease = "/etc/os-release";
	std::string drmClass = "/sys/class/drm";
	// The renderer libobs draws with; read from the engine when empty.
	std::string renderer;
};

void collect_system_info(SystemCapabilities &record);
void collect_system_info(SystemCapabilities &record, const SystemInfoSources &sources);
// One adapter per DRM card ("card<N>"; its connectors are skipped), in card
// order; absent when the class folder cannot be read. The renderer names the
// card libobs draws with.
std::optional<std::vector<GpuInfo>> collect_gpu_list(const std::string &drmClass, const std::string &renderer);
void read_processor_info(const std::string &cpuinfo, std::optional<std::string> &name, std::optional<uint32_t> &speed);
