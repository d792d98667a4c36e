/*
 * Walks the profile folders and rewrites old output, reconnect and NVENC preset settings under
 * their newer keys. For each folder, basic.ini is handled first, because it holds the encoder ids
 * that decide how the two encoder JSON files beside it are converted. Those files and the simple
 * output mode share one table that turns an old preset name into a new preset, tune and multipass.
 * An upgrade reports true when it changed the profile, and the caller does the saving.
 */
#include "profile-upgrades.hpp"

#include "config-paths.hpp"

#include <util/platform.h>

#include <strings.h>

#include <cstring>
#include <string>

namespace {

// A null on either side counts as different, so a missing setting matches no name.
bool same_text_ignoring_case(const char *a, const char *b)
{
	return a && b && strcasecmp(a, b) == 0;
}

// One conversion rule. The codecs differ only in the new preset; tune and multipass are the same
// for both.
struct PresetRow {
	bool (*matches)(const char *preset, const char *rate_control);
	const char *h264_preset2;
	const char *hevc_preset2;
	const char *tune;
	const char *multipass;
};

bool lossless_not_mq(const char *preset, const char *rc)
{
	return same_text_ignoring_case(rc, "lossless") && !same_text_ignoring_case(preset, "mq");
}
bool lossless_not_hp(const char *preset, const char *rc)
{
	return same_text_ignoring_case(rc, "lossless") && !same_text_ignoring_case(preset, "hp");
}
template<const char *Name> bool preset_is(const char *preset, const char *)
{
	return same_text_ignoring_case(preset, Name);
}

// Named arrays because a string literal cannot be a template argument; each one gives preset_is a
// plain function that fits the matches pointer.
constexpr char k_mq[] = "mq", k_hq[] = "hq", k_default[] = "default", k_hp[] = "hp", k_ll[] = "ll", k_llhq[] = "llhq",
	       k_llhp[] = "llhp";

// The first matching row wins, so the lossless rows must stay on top: "hq" with lossless rate
// control becomes p3 (H.264) or p5 (HEVC) with tune "lossless", not the p5 or p6 of the "hq" row.
constexpr PresetRow k_preset_rows[] = {
	{lossless_not_mq, "p3", "p5", "lossless", "disabled"}, {lossless_not_hp, "p2", "p3", "lossless", "disabled"},
	{preset_is<k_mq>, "p5", "p6", "hq", "qres"},           {preset_is<k_hq>, "p5", "p6", "hq", "disabled"},
	{preset_is<k_default>, "p3", "p5", "hq", "disabled"},  {preset_is<k_hp>, "p1", "p1", "hq", "disabled"},
	{preset_is<k_ll>, "p3", "p3", "ll", "disabled"},       {preset_is<k_llhq>, "p4", "p4", "ll", "disabled"},
	{preset_is<k_llhp>, "p2", "p2", "ll", "disabled"},
};

void convert_nvenc_preset(obs_data_t *settings, bool hevc)
{
	const char *preset = obs_data_get_string(settings, "preset");
	const char *rate_control = obs_data_get_string(settings, "rate_control");
	// A name such as "p5" is already in the new form: it is copied, and tune and multipass are
	// left alone.
	if (preset[0] == 'p' || preset[0] == 'P') {
		obs_data_set_string(settings, "preset2", preset);
		return;
	}
	for (const PresetRow &row : k_preset_rows) {
		if (!row.matches(preset, rate_control))
			continue;
		obs_data_set_string(settings, "preset2", hevc ? row.hevc_preset2 : row.h264_preset2);
		obs_data_set_string(settings, "tune", row.tune);
		obs_data_set_string(settings, "multipass", row.multipass);
		return;
	}
}

// A folder whose basic.ini cannot be opened is skipped whole, since without the encoder ids the
// JSON files cannot be matched to a codec.
void upgrade_profile(const std::string &folder)
{
	const std::string ini_path = folder + "/basic.ini";
	config_t *profile = nullptr;
	if (config_open(&profile, ini_path.c_str(), CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS) {
		config_close(profile);
		return;
	}

	bool changed = upgrade_ffmpeg_output(profile);
	if (!changed)
		changed = upgrade_reconnect_settings(profile);
	if (changed)
		config_save_safe(profile, "tmp", nullptr);

	// Copied: closing the file frees the strings.
	const char *rec_encoder = config_get_string(profile, "AdvOut", "RecEncoder");
	const char *stream_encoder = config_get_string(profile, "AdvOut", "Encoder");
	const std::string rec_id = rec_encoder ? rec_encoder : "";
	const std::string stream_id = stream_encoder ? stream_encoder : "";
	// Each id must go with its own file: recording and streaming may use different codecs, and the
	// codec picks the preset column.
	upgrade_encoder_json(rec_id.c_str(), (folder + "/recordEncoder.json").c_str());
	upgrade_encoder_json(stream_id.c_str(), (folder + "/streamEncoder.json").c_str());

	config_close(profile);
}

} // namespace

void convert_nvenc_h264_preset(obs_data_t *settings)
{
	convert_nvenc_preset(settings, false);
}

void convert_nvenc_hevc_preset(obs_data_t *settings)
{
	convert_nvenc_preset(settings, true);
}

// Splits a file path kept in FFURL into folder and extension; the file name is dropped. A value
// with "://" is a network address and stays as it is.
bool upgrade_ffmpeg_output(config_t *profile)
{
	if (config_has_user_value(profile, "AdvOut", "FFOutputToFile"))
		return false;
	const char *url = config_get_string(profile, "AdvOut", "FFURL");
	if (!url || std::strstr(url, "://"))
		return false;

	const std::string text = url;
	std::string extension;
	std::string folder = text;
	// Runs from the end and also visits index 0. For "/tmp/a.flv" the dot at 6 gives "flv", then
	// the slash at 4 gives "/tmp" and ends the search.
	for (size_t i = text.size(); i-- > 0;) {
		if (text[i] == '.') {
			extension = text.substr(i + 1);
		} else if (text[i] == '/' || text[i] == '\\') {
			folder = text.substr(0, i);
			break;
		}
	}
	// Checked before the first write, so a path without an extension, or a file directly under
	// "/", leaves the profile as it was.
	if (folder.empty() || extension.empty())
		return false;

	config_remove_value(profile, "AdvOut", "FFURL");
	config_set_string(profile, "AdvOut", "FFFilePath", folder.c_str());
	config_set_string(profile, "AdvOut", "FFExtension", extension.c_str());
	config_set_bool(profile, "AdvOut", "FFOutputToFile", true);
	return true;
}

// Copies only values the user set, so defaults never become fixed values in "Output". The old keys
// stay; the caller removes them.
bool move_reconnect_keys(config_t *profile, const char *section)
{
	bool moved = false;
	if (config_has_user_value(profile, section, "Reconnect")) {
		config_set_bool(profile, "Output", "Reconnect", config_get_bool(profile, section, "Reconnect"));
		moved = true;
	}
	for (const char *key : {"RetryDelay", "MaxRetries"}) {
		if (config_has_user_value(profile, section, key)) {
			config_set_uint(profile, "Output", key, config_get_uint(profile, section, key));
			moved = true;
		}
	}
	return moved;
}

bool upgrade_reconnect_settings(config_t *profile)
{
	if (!config_has_user_value(profile, "Output", "Mode"))
		return false;
	const char *mode = config_get_string(profile, "Output", "Mode");
	const char *section = mode && std::strcmp(mode, "Advanced") == 0 ? "AdvOut" : "SimpleOutput";
	if (!move_reconnect_keys(profile, section))
		return false;
	// The section of the mode in use wins and both old copies go. With Advanced mode, RetryDelay 5
	// in AdvOut and 10 in SimpleOutput, "Output" gets 5 and the 10 is dropped.
	for (const char *old_section : {"SimpleOutput", "AdvOut"}) {
		for (const char *key : {"Reconnect", "RetryDelay", "MaxRetries"})
			config_remove_value(profile, old_section, key);
	}
	return true;
}

void upgrade_encoder_json(const char *encoder_id, const char *json_path)
{
	obs_data_t *settings = obs_data_create_from_json_file_safe(json_path, "bak");
	if (!settings)
		return;

	// Stays null for other encoders, and their file is then not written.
	void (*convert)(obs_data_t *) = nullptr;
	if (same_text_ignoring_case(encoder_id, "jim_nvenc") || same_text_ignoring_case(encoder_id, "ffmpeg_nvenc"))
		convert = convert_nvenc_h264_preset;
	else if (same_text_ignoring_case(encoder_id, "jim_hevc_nvenc") ||
		 same_text_ignoring_case(encoder_id, "ffmpeg_hevc_nvenc"))
		convert = convert_nvenc_hevc_preset;

	if (convert && obs_data_has_user_value(settings, "preset") && !obs_data_has_user_value(settings, "preset2")) {
		convert(settings);
		obs_data_save_json_safe(settings, json_path, "tmp", "bak");
	}
	obs_data_release(settings);
}

bool upgrade_simple_nvenc_preset(config_t *profile)
{
	if (config_has_user_value(profile, "SimpleOutput", "NVENCPreset2") ||
	    !config_has_user_value(profile, "SimpleOutput", "NVENCPreset"))
		return false;

	// The conversion works on obs_data, so a scratch object carries the name through it. No rate
	// control is set, so the lossless rows cannot match: "hq" gives p6 for nvenc_hevc and p5
	// otherwise.
	obs_data_t *settings = obs_data_create();
	obs_data_set_string(settings, "preset", config_get_string(profile, "SimpleOutput", "NVENCPreset"));
	const char *encoder = config_get_string(profile, "SimpleOutput", "StreamEncoder");
	if (same_text_ignoring_case(encoder, "nvenc_hevc"))
		convert_nvenc_hevc_preset(settings);
	else
		convert_nvenc_h264_preset(settings);
	// Must come before the release, which frees the string being read.
	config_set_string(profile, "SimpleOutput", "NVENCPreset2", obs_data_get_string(settings, "preset2"));
	obs_data_release(settings);
	return true;
}

void upgrade_profile_encoder_settings()
{
	char path[512];
	const int len = get_config_path(path, sizeof(path), "VeltoCast/basic/profiles");
	if (len <= 0 || static_cast<size_t>(len) >= sizeof(path))
		return;

	os_dir_t *dir = os_opendir(path);
	if (!dir)
		return;
	while (struct os_dirent *entry = os_readdir(dir)) {
		if (!entry->directory || std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
			continue;
		// The check below counts the closing null: 20 bytes for the longest file name, so a folder
		// path may have up to 492 characters.
		const std::string folder = std::string(path) + "/" + entry->d_name;
		// Same bound as the folder path itself.
		if (folder.size() + sizeof("/recordEncoder.json") > sizeof(path))
			continue;
		upgrade_profile(folder);
	}
	os_closedir(dir);
}
