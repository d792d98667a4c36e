/*
 * Opens the current profile's basic.ini, upgrades values stored under older keys and registers the
 * defaults that apply where the user set nothing. InitBasicConfig finds and opens the file, then
 * hands over to InitBasicConfigDefaults, which migrates, registers defaults and fixes the canvas
 * and output sizes on first use. engine_settings_ahead builds audio and video settings from the
 * same file and size defaults without writing to disk. Encoder defaults and the fallback to x264
 * are separate steps, because they depend on which encoders exist. User values and defaults are
 * distinct in a config: config_has_user_value ignores defaults, and the migrations rest on that.
 */
#include "engine-helpers.hpp"
#include "profile-defaults.hpp"
#include "window-basic-main.hpp"

#include "config-paths.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "profile-upgrades.hpp"
#include "video-audio-parameters.hpp"

#include <platform/linux-platform.h>

#include <util/platform.h>
#include <util/profiler.hpp>

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstring>
#include <string>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr size_t k_path_size = 512;
// 2,073,600 pixels; a screen with exactly that many still keeps its own size as canvas.
constexpr uint64_t k_max_canvas_pixels = 1920 * 1080;
constexpr uint32_t k_max_output_pixels = 1280 * 720;
constexpr int k_bilinear_filter = 3;

// A null on either side, or on both, counts as not equal.
bool equal(const char *a, const char *b)
{
	return a && b && std::strcmp(a, b) == 0;
}

// Returns either a literal or the pointer it was given, so an unmapped result lives only as long
// as the argument. None of the new names is itself an old one, so mapping twice changes nothing
// more.
const char *mapped_recording_format(const char *format)
{
	static const std::pair<const char *, const char *> renames[] = {
		{"ts", "mpegts"}, {"m3u8", "hls"}, {"fmp4", "fragmented_mp4"}, {"fmov", "fragmented_mov"}};
	for (const auto &[from, to] : renames) {
		if (equal(format, from))
			return to;
	}
	return format;
}

// Goes through a "tmp" file, so a failed write does not leave a half-written basic.ini. A failure
// is only logged; the values stay in memory and the caller carries on.
void save_profile(config_t *profile)
{
	if (config_save_safe(profile, "tmp", nullptr) != CONFIG_SUCCESS)
		log_error(false, k_module, __FILE__, __LINE__, "basic.ini could not be saved");
}

// Defaults are not user values: they answer reads of unset keys and are not written out by a save.
void register_output_stream_defaults(config_t *c)
{
	config_set_default_string(c, "Output", "Mode", "Simple");

	config_set_default_bool(c, "Stream1", "IgnoreRecommended", false);
	config_set_default_bool(c, "Stream1", "EnableMultitrackVideo", false);
	config_set_default_bool(c, "Stream1", "MultitrackVideoMaximumAggregateBitrateAuto", true);
	config_set_default_bool(c, "Stream1", "MultitrackVideoMaximumVideoTracksAuto", true);
}

// RecFormat2 is also the key upgrade_recording_format fills from the older RecFormat; its user
// value wins over the "mkv" here.
void register_simple_defaults(config_t *c, const char *videos)
{
	config_set_default_string(c, "SimpleOutput", "FilePath", videos);
	config_set_default_string(c, "SimpleOutput", "RecFormat2", "mkv");
	config_set_default_uint(c, "SimpleOutput", "VBitrate", 2500);
	config_set_default_uint(c, "SimpleOutput", "ABitrate", 160);
	config_set_default_bool(c, "SimpleOutput", "UseAdvanced", false);
	config_set_default_string(c, "SimpleOutput", "Preset", "veryfast");
	config_set_default_string(c, "SimpleOutput", "NVENCPreset2", "p5");
	config_set_default_string(c, "SimpleOutput", "RecQuality", "Stream");
	config_set_default_bool(c, "SimpleOutput", "RecRB", false);
	config_set_default_int(c, "SimpleOutput", "RecRBTime", 20);
	config_set_default_int(c, "SimpleOutput", "RecRBSize", 512);
	config_set_default_string(c, "SimpleOutput", "RecRBPrefix", "Replay");
	config_set_default_string(c, "SimpleOutput", "StreamAudioEncoder", "aac");
	config_set_default_string(c, "SimpleOutput", "RecAudioEncoder", "aac");
	config_set_default_uint(c, "SimpleOutput", "RecTracks", 1);
}

// Keys for tracks come in two kinds. RecTracks and FFAudioMixes are bit masks, where 1 means track
// 1 and 4 means track 3, while TrackIndex counts from 1.
void register_advanced_defaults(config_t *c, const char *videos)
{
	config_set_default_bool(c, "AdvOut", "ApplyServiceSettings", true);
	config_set_default_bool(c, "AdvOut", "UseRescale", false);
	config_set_default_uint(c, "AdvOut", "TrackIndex", 1);
	config_set_default_uint(c, "AdvOut", "TrackIndexV", 1);
	config_set_default_uint(c, "AdvOut", "VodTrackIndex", 2);
	config_set_default_string(c, "AdvOut", "Encoder", "obs_x264");
	config_set_default_string(c, "AdvOut", "RecType", "Standard");
	config_set_default_string(c, "AdvOut", "RecFilePath", videos);
	config_set_default_string(c, "AdvOut", "RecFormat2", "mkv");
	config_set_default_bool(c, "AdvOut", "RecUseRescale", false);
	config_set_default_uint(c, "AdvOut", "RecTracks", 1);
	config_set_default_string(c, "AdvOut", "RecEncoder", "none");
	config_set_default_uint(c, "AdvOut", "FLVTrack", 1);
	config_set_default_uint(c, "AdvOut", "StreamMultiTrackAudioMixes", 1);
	config_set_default_bool(c, "AdvOut", "FFOutputToFile", true);
	config_set_default_string(c, "AdvOut", "FFFilePath", videos);
	config_set_default_string(c, "AdvOut", "FFExtension", "mp4");
	config_set_default_uint(c, "AdvOut", "FFVBitrate", 2500);
	config_set_default_uint(c, "AdvOut", "FFVGOPSize", 250);
	config_set_default_bool(c, "AdvOut", "FFUseRescale", false);
	config_set_default_bool(c, "AdvOut", "FFIgnoreCompat", false);
	config_set_default_uint(c, "AdvOut", "FFABitrate", 160);
	config_set_default_uint(c, "AdvOut", "FFAudioMixes", 1);
	// Gives Track1Bitrate to Track6Bitrate the same default.
	for (int track = 1; track <= 6; ++track) {
		const std::string key = "Track" + std::to_string(track) + "Bitrate";
		config_set_default_uint(c, "AdvOut", key.c_str(), 160);
	}
	config_set_default_uint(c, "AdvOut", "RecSplitFileTime", 15);
	config_set_default_uint(c, "AdvOut", "RecSplitFileSize", 2048);
	config_set_default_bool(c, "AdvOut", "RecRB", false);
	config_set_default_uint(c, "AdvOut", "RecRBTime", 20);
	config_set_default_int(c, "AdvOut", "RecRBSize", 512);
}

// The rest of the "Output" section; Mode is set in register_output_stream_defaults.
void register_remaining_output_defaults(config_t *c)
{
	config_set_default_string(c, "Output", "FilenameFormatting", "%CCYY-%MM-%DD %hh-%mm-%ss");
	config_set_default_bool(c, "Output", "DelayEnable", false);
	config_set_default_uint(c, "Output", "DelaySec", 20);
	config_set_default_bool(c, "Output", "DelayPreserve", true);
	config_set_default_bool(c, "Output", "Reconnect", true);
	config_set_default_uint(c, "Output", "RetryDelay", 2);
	config_set_default_uint(c, "Output", "MaxRetries", 25);
	config_set_default_string(c, "Output", "BindIP", "default");
	config_set_default_string(c, "Output", "IPFamily", "IPv4+IPv6");
	config_set_default_bool(c, "Output", "NewSocketLoopEnable", false);
	config_set_default_bool(c, "Output", "LowLatencyEnable", false);
}

// Shared by the window's start and engine_settings_ahead through register_engine_defaults, so a
// default changed here reaches both.
void register_video_audio_defaults(config_t *c)
{
	config_set_default_uint(c, "Video", "FPSType", 0);
	config_set_default_string(c, "Video", "FPSCommon", "30");
	config_set_default_uint(c, "Video", "FPSInt", 30);
	config_set_default_uint(c, "Video", "FPSNum", 30);
	config_set_default_uint(c, "Video", "FPSDen", 1);
	config_set_default_string(c, "Video", "ScaleType", "bicubic");
	config_set_default_string(c, "Video", "ColorFormat", "NV12");
	config_set_default_string(c, "Video", "ColorSpace", "709");
	config_set_default_string(c, "Video", "ColorRange", "Partial");
	config_set_default_uint(c, "Video", "SdrWhiteLevel", 300);
	config_set_default_uint(c, "Video", "HdrNominalPeakLevel", 1000);

	config_set_default_string(c, "Audio", "MonitoringDeviceId", "default");
	// The default name is translated, so it follows the interface language until the user picks a
	// device. The named string keeps the bytes alive for the c_str() below.
	const std::string monitoring =
		lookup_text("Basic.Settings.Advanced.Audio.MonitoringDevice.Default").toStdString();
	config_set_default_string(c, "Audio", "MonitoringDeviceName", monitoring.c_str());
	config_set_default_uint(c, "Audio", "SampleRate", 48000);
	config_set_default_string(c, "Audio", "ChannelSetup", "Stereo");
	config_set_default_double(c, "Audio", "MeterDecayRate", 23.53);
	config_set_default_uint(c, "Audio", "PeakMeterType", 0);
}

} // namespace

// Screen size times pixel ratio, with fractions cut off: 1707 at 1.5 gives 2560. Above 1920x1080
// pixels the result is 1920x1080 whatever the screen's shape, so 2560x1440 and 3440x1440 both end
// there, while 1366x768 is kept. With pre19_defaults the full size is kept.
canvas_size default_canvas_size(int screen_cx, int screen_cy, double pixel_ratio, bool pre19_defaults)
{
	canvas_size size{static_cast<uint32_t>(screen_cx * pixel_ratio),
			 static_cast<uint32_t>(screen_cy * pixel_ratio)};
	// The product is taken in 32 bits, as the settings always did.
	const uint32_t pixels = size.cx * size.cy;
	if (!pre19_defaults && pixels > k_max_canvas_pixels)
		size = {1920, 1080};
	return size;
}

// Tries ever larger divisors until the picture has at most 921,600 pixels. A 1920x1080 canvas is
// still too large at 1.25 (1536x864) and at 4/3 (1440x810), and stops at 1.5 with 1280x720. The
// 0.0 ends the list, so a very large canvas keeps its size at 3.0: 7680x4320 gives 2560x1440,
// still over the limit.
canvas_size default_output_size(canvas_size canvas)
{
	static const double factors[] = {1.0, 1.25, 4.0 / 3.0, 1.5, 5.0 / 3.0, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0, 0.0};
	canvas_size size = canvas;
	for (const double *factor = factors; *factor != 0.0 && size.cx * size.cy > k_max_output_pixels; ++factor) {
		// Divides the canvas, not the last result; otherwise the factors would multiply and the
		// sizes shrink too fast.
		size.cx = static_cast<uint32_t>(canvas.cx / *factor);
		size.cy = static_cast<uint32_t>(canvas.cy / *factor);
	}
	return size;
}

// Returns true when it wrote something. A stored RecFormat2 is rewritten only if it holds an old
// name, as "ts" becoming "mpegts". With only RecFormat stored, its value is copied to RecFormat2
// even if unchanged, and the old key stays. A second run then finds RecFormat2 up to date and
// returns false.
bool upgrade_recording_format(config_t *profile, const char *section)
{
	const bool has_new = config_has_user_value(profile, section, "RecFormat2");
	if (!has_new && !config_has_user_value(profile, section, "RecFormat"))
		return false;
	// Copied, because setting RecFormat2 below may release the string the config handed out, and
	// upgraded can point into this copy.
	const std::string format = config_get_string(profile, section, has_new ? "RecFormat2" : "RecFormat") ?: "";
	const char *upgraded = mapped_recording_format(format.c_str());
	if (has_new && format == upgraded)
		return false;
	config_set_string(profile, section, "RecFormat2", upgraded);
	return true;
}

// Returns whether the profile should be saved. The conditions look at user values and the steps
// leave a mark, either a new key or a removed old one, so a later start does not redo them over
// the user's newer choices.
bool migrate_profile_values(config_t *c, config_t *global)
{
	bool changed = false;

	if (config_has_user_value(c, "AdvOut", "FFAudioTrack") &&
	    !config_has_user_value(c, "AdvOut", "Pre22.1Settings")) {
		// A track number becomes a mask with one bit: track 3 gives 1 << 2 = 4. Outside 1 to 32 no
		// mask is written, but the marker is still set, so the old value is not looked at again.
		const int64_t track = config_get_int(c, "AdvOut", "FFAudioTrack");
		if (track >= 1 && track <= 32)
			config_set_uint(c, "AdvOut", "FFAudioMixes", 1ULL << (track - 1));
		config_set_bool(c, "AdvOut", "Pre22.1Settings", true);
		changed = true;
	}
	if (config_has_user_value(c, "AdvOut", "RecTrackIndex") && !config_has_user_value(c, "AdvOut", "RecTracks")) {
		const int64_t track = config_get_int(c, "AdvOut", "RecTrackIndex");
		if (track >= 1 && track <= 32)
			config_set_uint(c, "AdvOut", "RecTracks", 1ULL << (track - 1));
		// Removed even when the number was out of range; RecTracks then falls back to its default
		// of 1.
		config_remove_value(c, "AdvOut", "RecTrackIndex");
		changed = true;
	}
	if (global && config_get_bool(global, "General", "Pre24.1Defaults") &&
	    !config_has_user_value(c, "Twitch", "AddonChoice")) {
		config_set_int(c, "Twitch", "AddonChoice", 3);
		changed = true;
	}
	if (config_has_user_value(c, "SimpleOutput", "EnforceBitrate") &&
	    !config_has_user_value(c, "Stream1", "IgnoreRecommended") &&
	    !config_has_user_value(c, "Stream1", "MovedOldEnforce")) {
		// The new key has the opposite sense: enforcing the bitrate means not ignoring the
		// recommendation, so a stored false becomes IgnoreRecommended true.
		const bool enforce = config_get_bool(c, "SimpleOutput", "EnforceBitrate");
		config_set_bool(c, "Stream1", "IgnoreRecommended", !enforce);
		config_set_bool(c, "Stream1", "MovedOldEnforce", true);
		changed = true;
	}
	// A stored 0 or less is raised to 1; an unset key is left to the default of 2.
	if (config_has_user_value(c, "Output", "RetryDelay") && config_get_int(c, "Output", "RetryDelay") < 1) {
		config_set_uint(c, "Output", "RetryDelay", 1);
		changed = true;
	}
	// The call stands on the right of |=, so it runs even when changed is already true. A
	// short-circuiting || would skip the upgrade.
	changed |= upgrade_recording_format(c, "AdvOut");
	changed |= upgrade_recording_format(c, "SimpleOutput");

	// Written, but not reason enough to save.
	if (config_get_bool(c, "AdvOut", "Rescale") && !config_has_user_value(c, "AdvOut", "RescaleFilter"))
		config_set_int(c, "AdvOut", "RescaleFilter", k_bilinear_filter);
	// If no save follows, the filter key is still missing at the next load and is set again, so
	// the result is the same.
	if (config_get_bool(c, "AdvOut", "RecRescale") && !config_has_user_value(c, "AdvOut", "RecRescaleFilter"))
		config_set_int(c, "AdvOut", "RecRescaleFilter", k_bilinear_filter);
	return changed;
}

// Writes the path of a file in the current profile, or of its folder when file is null or empty.
// Returns the length written, and zero or less on failure, so callers test for <= 0.
int profile_file_path(config_t *global, char *path, size_t size, const char *file)
{
	const char *dir = global ? config_get_string(global, "Basic", "ProfileDir") : nullptr;
	if (!dir || !path)
		return -1;

	char root[k_path_size];
	const int length = get_config_path(root, sizeof(root), "VeltoCast/basic/profiles");
	if (length <= 0)
		return length;
	// A cut path would name another folder.
	if (static_cast<size_t>(length) >= sizeof(root))
		return -1;

	const int written = (!file || !*file) ? snprintf(path, size, "%s/%s", root, dir)
					      : snprintf(path, size, "%s/%s/%s", root, dir, file);
	// snprintf returns the length the full text needs, so a result of size or more means the path
	// was cut short. That is a failure too, as a cut path would point elsewhere.
	if (written < 0 || static_cast<size_t>(written) >= size)
		return -1;
	return written;
}

// Without an application object the global config is null and the result is -1.
int OBSBasic::ProfileFilePath(char *path, size_t size, const char *file) const
{
	return profile_file_path(App() ? App()->GlobalConfig() : nullptr, path, size, file);
}

// Output defaults come from the canvas passed in, not from a BaseCX the user stored. The upright
// output is the same size turned round: a 1920x1080 canvas gives 1280x720 and, for OutputCXV and
// OutputCYV, 720x1280. The upright base stays 1080x1920 on every screen.
void register_engine_defaults(config_t *profile, canvas_size canvas)
{
	config_set_default_uint(profile, "Video", "BaseCX", canvas.cx);
	config_set_default_uint(profile, "Video", "BaseCY", canvas.cy);
	config_set_default_uint(profile, "Video", "BaseCXV", 1080);
	config_set_default_uint(profile, "Video", "BaseCYV", 1920);
	const canvas_size output = default_output_size(canvas);
	config_set_default_uint(profile, "Video", "OutputCX", output.cx);
	config_set_default_uint(profile, "Video", "OutputCY", output.cy);
	config_set_default_uint(profile, "Video", "OutputCXV", output.cy);
	config_set_default_uint(profile, "Video", "OutputCYV", output.cx);
	register_video_audio_defaults(profile);
}

// Computes the engine's settings from the profile without the window. audio and video are written
// only when it returns true; on false they keep their old contents.
bool engine_settings_ahead(config_t *global, obs_audio_info2 &audio, obs_video_info &video)
{
	QScreen *primary = QGuiApplication::primaryScreen();
	char ini[k_path_size];
	if (!global || !primary || profile_file_path(global, ini, sizeof(ini), "basic.ini") <= 0)
		return false;
	// Read only: the window's own start writes what a first start writes.
	ConfigFile profile;
	const QFileInfo file(QString::fromLocal8Bit(ini));
	// No basic.ini yet is a normal case: an empty config in memory then answers with defaults
	// alone. A file that exists but cannot be opened returns false instead, so defaults do not
	// pass for the user's settings.
	if (file.exists()) {
		if (!file.isFile() || profile.Open(ini, CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS)
			return false;
	} else if (profile.OpenString("") != CONFIG_SUCCESS) {
		return false;
	}
	const QSize screen = primary->size();
	register_engine_defaults(profile,
				 default_canvas_size(screen.width(), screen.height(), primary->devicePixelRatio(),
						     config_get_bool(global, "General", "Pre19Defaults")));
	audio = audio_from_profile(profile, global);
	video = main_video_from_profile(profile, global).info;
	return true;
}

// Shows an error and returns false at the first step that fails. The folder has to exist before
// the open, since CONFIG_OPEN_ALWAYS creates a missing file but not its folders.
bool OBSBasic::InitBasicConfig()
{
	ProfileScope("OBSBasic::InitBasicConfig");

	char folder[k_path_size];
	if (ProfileFilePath(folder, sizeof(folder), "") <= 0) {
		alert_critical(nullptr, QStringLiteral("Error"), QStringLiteral("Failed to get profile path"));
		return false;
	}
	if (os_mkdirs(folder) == MKDIR_ERROR) {
		alert_critical(nullptr, QStringLiteral("Error"), QStringLiteral("Failed to create profile path"));
		return false;
	}

	char ini[k_path_size];
	if (ProfileFilePath(ini, sizeof(ini), "basic.ini") <= 0) {
		alert_critical(nullptr, QStringLiteral("Error"), QStringLiteral("Failed to get basic.ini path"));
		return false;
	}

	// Lets go of the profile opened before, as this object is reused for the next one.
	profileConfig.Close();
	const int code = profileConfig.Open(ini, CONFIG_OPEN_ALWAYS);
	if (code != CONFIG_SUCCESS) {
		alert_critical(nullptr, QStringLiteral("Error"),
			       QStringLiteral("Failed to open basic.ini: %1").arg(code));
		return false;
	}

	// Stores the display name in the profile itself; without it ForEachProfile would list the
	// profile under its folder name.
	if (!config_has_user_value(profileConfig, "General", "Name")) {
		const char *name = config_get_string(App()->GlobalConfig(), "Basic", "Profile");
		config_set_string(profileConfig, "General", "Name", name ? name : "");
		save_profile(profileConfig);
	}
	return InitBasicConfigDefaults();
}

// Needs profileConfig to be open already, which InitBasicConfig sees to.
bool OBSBasic::InitBasicConfigDefaults()
{
	QScreen *primary = QGuiApplication::primaryScreen();
	if (QGuiApplication::screens().isEmpty() || !primary) {
		alert_critical(
			nullptr, QStringLiteral("Error"),
			QStringLiteral(
				"There appears to be no monitors.  Er, this technically shouldn't be possible."));
		return false;
	}

	config_t *global = App()->GlobalConfig();
	const QSize screen = primary->size();
	const canvas_size canvas = default_canvas_size(screen.width(), screen.height(), devicePixelRatioF(),
						       config_get_bool(global, "General", "Pre19Defaults"));

	config_t *c = profileConfig;
	// Saved only when something was migrated, so an up-to-date file is not rewritten at this
	// point.
	if (migrate_profile_values(c, global))
		save_profile(c);

	const std::string videos = vto::platform::videosFolder().substr(0, 260);
	register_output_stream_defaults(c);
	register_simple_defaults(c, videos.c_str());
	register_advanced_defaults(c, videos.c_str());
	register_engine_defaults(c, canvas);

	// Fixed on first use, so a later screen does not move the canvas.
	if (!config_has_user_value(c, "Video", "BaseCX") || !config_has_user_value(c, "Video", "BaseCY")) {
		config_set_uint(c, "Video", "BaseCX", canvas.cx);
		config_set_uint(c, "Video", "BaseCY", canvas.cy);
		save_profile(c);
	}

	register_remaining_output_defaults(c);

	// Worked out from this screen's canvas, even if the profile already stores another base size.
	// If either output key is missing both are written, so width and height stay a pair.
	const canvas_size output = default_output_size(canvas);
	if (!config_has_user_value(c, "Video", "OutputCX") || !config_has_user_value(c, "Video", "OutputCY")) {
		config_set_uint(c, "Video", "OutputCX", output.cx);
		config_set_uint(c, "Video", "OutputCY", output.cy);
		save_profile(c);
	}

	ensure_cookie_id();
	return true;
}

// The simple-mode default is nvenc only if that encoder is available and the install is not
// flagged Pre23Defaults; otherwise it is x264. These are defaults, so an encoder the user picked
// stays.
void OBSBasic::InitEncoderDefaults()
{
	config_t *c = profileConfig;
	const bool nvenc = encoder_available("ffmpeg_nvenc") &&
			   !config_get_bool(App()->GlobalConfig(), "General", "Pre23Defaults");
	const char *video = nvenc ? "nvenc" : "x264";
	config_set_default_string(c, "SimpleOutput", "StreamEncoder", video);
	config_set_default_string(c, "SimpleOutput", "RecEncoder", video);

	// First available wins; ffmpeg_aac is the last resort and is taken without a check.
	const char *audio = encoder_available("CoreAudio_AAC") ? "CoreAudio_AAC"
			    : encoder_available("libfdk_aac")  ? "libfdk_aac"
							       : "ffmpeg_aac";
	config_set_default_string(c, "AdvOut", "AudioEncoder", audio);
	config_set_default_string(c, "AdvOut", "RecAudioEncoder", audio);

	if (upgrade_simple_nvenc_preset(c))
		save_profile(c);
}

namespace {

// The engine encoder types the simple-mode hardware encoders need.
constexpr const char *k_simple_encoder_types[EncoderAvailability::kTypes] = {
	"obs_qsv11",
	"obs_qsv11_av1",
	"ffmpeg_nvenc",
	"h265_texture_amf",
	"ffmpeg_hevc_nvenc",
	"h264_texture_amf",
	"av1_texture_amf",
	"com.apple.videotoolbox.videoencoder.ave.avc",
	"com.apple.videotoolbox.videoencoder.ave.hevc",
};

// The number is an index into k_simple_encoder_types, so reordering that list means renumbering
// here. "amd", for example, has 5 and needs "h264_texture_amf"; "nvenc" and "nvenc_av1" share
// entry 2.
const std::pair<const char *, int> k_simple_encoder_needs[] = {
	{"qsv", 0},        {"qsv_av1", 1}, {"nvenc", 2},   {"nvenc_av1", 2},  {"amd_hevc", 3},
	{"nvenc_hevc", 4}, {"amd", 5},     {"amd_av1", 6}, {"apple_h264", 7}, {"apple_hevc", 8},
};

} // namespace

// Takes a snapshot of the engine's registered encoder types; a type registered later is not in it.
EncoderAvailability EncoderAvailability::FromEngine()
{
	EncoderAvailability availability;
	const char *type = nullptr;
	for (size_t i = 0; obs_enum_encoder_types(i, &type); ++i) {
		// With |= a match from one engine type is not cleared by the next type that differs.
		for (int t = 0; t < kTypes; ++t)
			availability.available[t] |= equal(type, k_simple_encoder_types[t]);
	}
	return availability;
}

// Returns false only when it replaced id with "x264". An id that is not in the table, such as
// "x264" itself or an empty one, needs no hardware and passes unchanged. changed is set but not
// cleared here, so it adds up over several calls.
bool ResolveSimpleEncoder(EncoderAvailability &availability, std::string &id)
{
	for (const auto &[name, type] : k_simple_encoder_needs) {
		if (id != name)
			continue;
		if (availability.available[type])
			return true;
		id = "x264";
		availability.changed = true;
		return false;
	}
	return true;
}

// Both keys are checked against one snapshot, and changed gathers the outcome, so two replaced
// encoders cost one save.
void OBSBasic::CheckSimpleModeEncoderFallback()
{
	EncoderAvailability availability = EncoderAvailability::FromEngine();
	for (const char *key : {"StreamEncoder", "RecEncoder"}) {
		// This read also returns defaults, so an unavailable default encoder is replaced by a
		// stored "x264" as well.
		const char *value = config_get_string(profileConfig, "SimpleOutput", key);
		std::string id = value ? value : "";
		if (!ResolveSimpleEncoder(availability, id))
			config_set_string(profileConfig, "SimpleOutput", key, id.c_str());
	}
	if (availability.changed)
		save_profile(profileConfig);
}
