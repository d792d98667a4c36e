#include "goliveapi-postdata.hpp"

using nlohmann::json;

namespace {

template<typename T> json golive_optional(const std::optional<T> &value)
{
	return value ? json(*value) : json(nullptr);
}

// A number member; true and false count as 1 and 0, fractions are cut off.
template<typename T> T golive_number(const json &value, const char *key)
{
	const json &member = value.at(key);
	if (member.is_boolean())
		return static_cast<T>(member.get<bool>() ? 1 : 0);
	if (member.is_number_float())
		return static_cast<T>(member.get<double>());
	if (!member.is_number())
		throw json::type_error::create(302, std::string("type must be number, but is ") + member.type_name(),
					       &member);
	return member.is_number_unsigned() ? static_cast<T>(member.get<uint64_t>())
					   : static_cast<T>(member.get<int64_t>());
}

template<typename T> void golive_number_or(const json &value, const char *key, T &field)
{
	if (value.contains(key))
		field = golive_number<T>(value, key);
}

void golive_string_or(const json &value, const char *key, std::string &field)
{
	if (value.contains(key))
		field = value.at(key).get<std::string>();
}

template<typename T> void golive_optional_or(const json &value, const char *key, std::optional<T> &field)
{
	if (!value.contains(key))
		return;
	const json &member = value.at(key);
	if (member.is_null())
		field.reset();
	else
		field = member.get<T>();
}

template<typename T> void golive_list_or(const json &value, const char *key, std::vector<T> &field)
{
	if (!value.contains(key))
		return;
	const json &member = value.at(key);
	if (!member.is_array())
		throw json::type_error::create(302, std::string("type must be array, but is ") + member.type_name(),
					       &member);
	field = member.get<std::vector<T>>();
}

void golive_require_object(const json &value)
{
	if (!value.is_object())
		throw json::type_error::create(302, std::string("type must be object, but is ") + value.type_name(),
					       &value);
}

const std::pair<obs_scale_type, const char *> golive_scale_types[] = {
	{OBS_SCALE_DISABLE, "OBS_SCALE_DISABLE"}, {OBS_SCALE_POINT, "OBS_SCALE_POINT"},
	{OBS_SCALE_BICUBIC, "OBS_SCALE_BICUBIC"}, {OBS_SCALE_BILINEAR, "OBS_SCALE_BILINEAR"},
	{OBS_SCALE_LANCZOS, "OBS_SCALE_LANCZOS"}, {OBS_SCALE_AREA, "OBS_SCALE_AREA"},
};

json golive_scale_type_json(obs_scale_type type)
{
	for (const auto &[value, text] : golive_scale_types)
		if (value == type)
			return text;
	return golive_scale_types[0].second;
}

obs_scale_type golive_scale_type_of(const json &value)
{
	for (const auto &[type, text] : golive_scale_types)
		if (value == json(text))
			return type;
	return golive_scale_types[0].first;
}

} // namespace

void to_json(json &j, const GoLiveFrameRate &v)
{
	j = json{{"numerator", v.numerator}, {"denominator", v.denominator}};
}

void from_json(const json &j, GoLiveFrameRate &v)
{
	golive_require_object(j);
	v.numerator = golive_number<uint32_t>(j, "numerator");
	v.denominator = golive_number<uint32_t>(j, "denominator");
}

void to_json(json &j, const GoLiveCpu &v)
{
	j = json{{"physical_cores", v.physical_cores},
		 {"logical_cores", v.logical_cores},
		 {"speed", golive_optional(v.speed)},
		 {"name", golive_optional(v.name)}};
}

void to_json(json &j, const GoLiveMemory &v)
{
	j = json{{"total", v.total}, {"free", v.free}};
}

void to_json(json &j, const GoLiveGamingFeatures &v)
{
	j = json{{"game_bar_enabled", golive_optional(v.game_bar_enabled)},
		 {"game_dvr_allowed", golive_optional(v.game_dvr_allowed)},
		 {"game_dvr_enabled", golive_optional(v.game_dvr_enabled)},
		 {"game_dvr_bg_recording", golive_optional(v.game_dvr_bg_recording)},
		 {"game_mode_enabled", golive_optional(v.game_mode_enabled)},
		 {"hags_enabled", golive_optional(v.hags_enabled)}};
}

void to_json(json &j, const GoLiveSystem &v)
{
	j = json{{"version", v.version},   {"name", v.name}, {"build", v.build}, {"release", v.release},
		 {"revision", v.revision}, {"bits", v.bits}, {"arm", v.arm},     {"armEmulation", v.armEmulation}};
}

void to_json(json &j, const GoLiveGpu &v)
{
	j = json{{"model", v.model},
		 {"vendor_id", v.vendor_id},
		 {"device_id", v.device_id},
		 {"dedicated_video_memory", v.dedicated_video_memory},
		 {"shared_system_memory", v.shared_system_memory},
		 {"driver_version", golive_optional(v.driver_version)}};
}

void to_json(json &j, const GoLiveCapabilities &v)
{
	j = json{{"cpu", v.cpu},
		 {"memory", v.memory},
		 {"gaming_features", golive_optional(v.gaming_features)},
		 {"system", v.system},
		 {"gpu", golive_optional(v.gpu)}};
}

void to_json(json &j, const GoLiveClient &v)
{
	j = json{{"name", v.name}, {"version", v.version}, {"supported_codecs", v.supported_codecs}};
}

void to_json(json &j, const GoLivePreferences &v)
{
	j = json{{"maximum_aggregate_bitrate", golive_optional(v.maximum_aggregate_bitrate)},
		 {"maximum_video_tracks", golive_optional(v.maximum_video_tracks)},
		 {"vod_track_audio", v.vod_track_audio},
		 {"width", v.width},
		 {"height", v.height},
		 {"framerate", v.framerate},
		 {"canvas_width", v.canvas_width},
		 {"canvas_height", v.canvas_height},
		 {"composition_gpu_index", golive_optional(v.composition_gpu_index)}};
}

void to_json(json &j, const GoLivePostData &v)
{
	j = json{{"service", v.service}, {"schema_version", v.schema_version}, {"authentication", v.authentication},
		 {"client", v.client},   {"capabilities", v.capabilities},     {"preferences", v.preferences}};
}

void to_json(json &j, const GoLiveStatusResult &v)
{
	switch (v) {
	case GoLiveStatusResult::Success:
		j = "success";
		break;
	case GoLiveStatusResult::Warning:
		j = "warning";
		break;
	case GoLiveStatusResult::Error:
		j = "error";
		break;
	default:
		j = nullptr;
	}
}

void from_json(const json &j, GoLiveStatusResult &v)
{
	if (j == json("success"))
		v = GoLiveStatusResult::Success;
	else if (j == json("warning"))
		v = GoLiveStatusResult::Warning;
	else if (j == json("error"))
		v = GoLiveStatusResult::Error;
	else
		v = GoLiveStatusResult::Unknown;
}

void to_json(json &j, const GoLiveMeta &v)
{
	j = json{{"service", v.service}, {"schema_version", v.schema_version}, {"config_id", v.config_id}};
}

void from_json(const json &j, GoLiveMeta &v)
{
	golive_require_object(j);
	v.service = j.at("service").get<std::string>();
	v.schema_version = j.at("schema_version").get<std::string>();
	v.config_id = j.at("config_id").get<std::string>();
}

void to_json(json &j, const GoLiveStatus &v)
{
	j = json{{"result", v.result}, {"html_en_us", golive_optional(v.html_en_us)}};
}

void from_json(const json &j, GoLiveStatus &v)
{
	golive_require_object(j);
	v.result = j.contains("result") ? j.at("result").get<GoLiveStatusResult>() : GoLiveStatusResult::Unknown;
	golive_optional_or(j, "html_en_us", v.html_en_us);
}

void to_json(json &j, const GoLiveIngestEndpoint &v)
{
	j = json{{"protocol", v.protocol},
		 {"url_template", v.url_template},
		 {"authentication", golive_optional(v.authentication)}};
}

void from_json(const json &j, GoLiveIngestEndpoint &v)
{
	golive_require_object(j);
	golive_string_or(j, "protocol", v.protocol);
	golive_string_or(j, "url_template", v.url_template);
	golive_optional_or(j, "authentication", v.authentication);
}

void to_json(json &j, const GoLiveVideoEncoderConfig &v)
{
	j = json{{"type", v.type},
		 {"width", v.width},
		 {"height", v.height},
		 {"framerate", golive_optional(v.framerate)},
		 {"gpu_scale_type", v.gpu_scale_type ? golive_scale_type_json(*v.gpu_scale_type) : json(nullptr)},
		 {"settings", v.settings}};
}

void from_json(const json &j, GoLiveVideoEncoderConfig &v)
{
	golive_require_object(j);
	golive_string_or(j, "type", v.type);
	golive_number_or(j, "width", v.width);
	golive_number_or(j, "height", v.height);
	golive_optional_or(j, "framerate", v.framerate);
	if (j.contains("gpu_scale_type")) {
		const json &type = j.at("gpu_scale_type");
		if (type.is_null())
			v.gpu_scale_type.reset();
		else
			v.gpu_scale_type = golive_scale_type_of(type);
	}
	if (j.contains("settings"))
		v.settings = j.at("settings");
}

void to_json(json &j, const GoLiveAudioConfig &v)
{
	j = json{{"codec", v.codec}, {"track_id", v.track_id}, {"channels", v.channels}, {"settings", v.settings}};
}

void from_json(const json &j, GoLiveAudioConfig &v)
{
	golive_require_object(j);
	v.codec = j.at("codec").get<std::string>();
	v.track_id = golive_number<uint32_t>(j, "track_id");
	v.channels = golive_number<uint32_t>(j, "channels");
	v.settings = j.at("settings");
}

void to_json(json &j, const GoLiveAudioConfigs &v)
{
	j = json{{"live", v.live}, {"vod", golive_optional(v.vod)}};
}

void from_json(const json &j, GoLiveAudioConfigs &v)
{
	golive_require_object(j);
	golive_list_or(j, "live", v.live);
	if (j.contains("vod")) {
		const json &vod = j.at("vod");
		if (vod.is_null()) {
			v.vod.reset();
		} else {
			std::vector<GoLiveAudioConfig> list;
			golive_list_or(j, "vod", list);
			v.vod = std::move(list);
		}
	}
}

void to_json(json &j, const GoLiveConfig &v)
{
	j = json{{"meta", v.meta},
		 {"status", golive_optional(v.status)},
		 {"ingest_endpoints", v.ingest_endpoints},
		 {"encoder_configurations", v.encoder_configurations},
		 {"audio_configurations", v.audio_configurations}};
}

void from_json(const json &j, GoLiveConfig &v)
{
	golive_require_object(j);
	if (j.contains("meta"))
		v.meta = j.at("meta").get<GoLiveMeta>();
	golive_optional_or(j, "status", v.status);
	golive_list_or(j, "ingest_endpoints", v.ingest_endpoints);
	golive_list_or(j, "encoder_configurations", v.encoder_configurations);
	if (j.contains("audio_configurations"))
		v.audio_configurations = j.at("audio_configurations").get<GoLiveAudioConfigs>();
}
