#pragma once
// The documents of a multitrack stream's configuration exchange: what is
// posted to the configuration service and the configuration it answers, as
// records with the JSON form the service reads and writes.

#include "system-info.hpp"

#include <obs.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GoLiveFrameRate {
	uint32_t numerator = 0;
	uint32_t denominator = 0;
};

// The machine's description is posted as the system information reads it.
using GoLiveCpu = SystemCapabilities::Cpu;
using GoLiveMemory = SystemCapabilities::Memory;
using GoLiveGamingFeatures = GamingFeatures;
using GoLiveSystem = SystemCapabilities::System;
using GoLiveGpu = GpuInfo;
using GoLiveCapabilities = SystemCapabilities;

struct GoLiveClient {
	std::string name = "ruz-orirav";
	std::string version;
	std::vector<std::string> supported_codecs;
};

struct GoLivePreferences {
	std::optional<uint64_t> maximum_aggregate_bitrate;
	std::optional<uint32_t> maximum_video_tracks;
	bool vod_track_audio = false;
	uint32_t width = 0;
	uint32_t height = 0;
	GoLiveFrameRate framerate;
	uint32_t canvas_width = 0;
	uint32_t canvas_height = 0;
	std::optional<uint32_t> composition_gpu_index;
};

struct GoLivePostData {
	std::string service = "IVS";
	std::string schema_version = "2024-06-04";
	std::string authentication;
	GoLiveClient client;
	GoLiveCapabilities capabilities;
	GoLivePreferences preferences;
};

enum class GoLiveStatusResult { Unknown = 0, Success = 1, Warning = 2, Error = 3 };

struct GoLiveMeta {
	std::string service;
	std::string schema_version;
	std::string config_id;
};

struct GoLiveStatus {
	GoLiveStatusResult result = GoLiveStatusResult::Unknown;
	std::optional<std::string> html_en_us;
};

struct GoLiveIngestEndpoint {
	std::string protocol;
	std::string url_template;
	std::optional<std::string> authentication;
};

struct GoLiveVideoEncoderConfig {
	std::string type;
	uint32_t width = 0;
	uint32_t height = 0;
	std::optional<GoLiveFrameRate> framerate;
	std::optional<obs_scale_type> gpu_scale_type;
	nlohmann::json settings;
};

struct GoLiveAudioConfig {
	std::string codec;
	uint32_t track_id = 0;
	uint32_t channels = 0;
	nlohmann::json settings;
};

struct GoLiveAudioConfigs {
	std::vector<GoLiveAudioConfig> live;
	std::optional<std::vector<GoLiveAudioConfig>> vod;
};

struct GoLiveConfig {
	GoLiveMeta meta;
	std::optional<GoLiveStatus> status;
	std::vector<GoLiveIngestEndpoint> ingest_endpoints;
	std::vector<GoLiveVideoEncoderConfig> encoder_configurations;
	GoLiveAudioConfigs audio_configurations;
};

// The JSON library's conversion hooks.
void to_json(nlohmann::json &j, const GoLiveFrameRate &v);
void from_json(const nlohmann::json &j, GoLiveFrameRate &v);
void to_json(nlohmann::json &j, const GoLiveCpu &v);
void to_json(nlohmann::json &j, const GoLiveMemory &v);
void to_json(nlohmann::json &j, const GoLiveGamingFeatures &v);
void to_json(nlohmann::json &j, const GoLiveSystem &v);
void to_json(nlohmann::json &j, const GoLiveGpu &v);
void to_json(nlohmann::json &j, const GoLiveCapabilities &v);
void to_json(nlohmann::json &j, const GoLiveClient &v);
void to_json(nlohmann::json &j, const GoLivePreferences &v);
void to_json(nlohmann::json &j, const GoLivePostData &v);
void to_json(nlohmann::json &j, const GoLiveStatusResult &v);
void from_json(const nlohmann::json &j, GoLiveStatusResult &v);
void to_json(nlohmann::json &j, const GoLiveMeta &v);
void from_json(const nlohmann::json &j, GoLiveMeta &v);
void to_json(nlohmann::json &j, const GoLiveStatus &v);
void from_json(const nlohmann::json &j, GoLiveStatus &v);
void to_json(nlohmann::json &j, const GoLiveIngestEndpoint &v);
void from_json(const nlohmann::json &j, GoLiveIngestEndpoint &v);
void to_json(nlohmann::json &j, const GoLiveVideoEncoderConfig &v);
void from_json(const nlohmann::json &j, GoLiveVideoEncoderConfig &v);
void to_json(nlohmann::json &j, const GoLiveAudioConfig &v);
void from_json(const nlohmann::json &j, GoLiveAudioConfig &v);
void to_json(nlohmann::json &j, const GoLiveAudioConfigs &v);
void from_json(const nlohmann::json &j, GoLiveAudioConfigs &v);
void to_json(nlohmann::json &j, const GoLiveConfig &v);
void from_json(const nlohmann::json &j, GoLiveConfig &v);
