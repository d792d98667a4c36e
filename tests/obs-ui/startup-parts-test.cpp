// The parts of start-up that need no engine: profile texts to engine
// parameters, computed profile defaults and migrations, failure texts, module
// folder rules, which modules start-up opens early, and the crash record.

#include "engine-start-ahead.hpp"
#include "launch-switches.hpp"
#include "module-folders.hpp"
#include "profile-defaults.hpp"
#include "startup-failure-texts.hpp"
#include "video-audio-parameters.hpp"

#include "laboratory/VTOLaboratoryManage.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <libcrashscope/third-party-crash.h>

#include <gtest/gtest.h>

#include <obs.h>
#include <util/config-file.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

// A profile held in memory only.
struct Profile {
	// Owned by this object and closed in its destructor, so a pointer taken through the conversion
	// below must not outlive it.
	config_t *config = nullptr;
	explicit Profile(const char *ini) { config_open_string(&config, ini); }
	~Profile() { config_close(config); }
	operator config_t *() const { return config; }
};

// Type 0 reads a named rate, 1 a whole number and 2 a fraction. A missing type or an unknown one
// such as 7 is treated as a named rate, and a name that is not known, such as "29,97" with a
// comma, gives 30/1.
TEST(StartupParts, FrameRatesFromTheProfile)
{
	struct Case {
		const char *ini;
		uint32_t num;
		uint32_t den;
	} cases[] = {
		{"[Video]\nFPSType=0\nFPSCommon=29.97\n", 30000, 1001},
		{"[Video]\nFPSType=0\nFPSCommon=30\n", 30, 1},
		{"[Video]\nFPSType=0\nFPSCommon=24 NTSC\n", 24000, 1001},
		{"[Video]\nFPSCommon=59.94\n", 60000, 1001},
		{"[Video]\nFPSCommon=50 PAL\n", 50, 1},
		{"[Video]\nFPSCommon=29,97\n", 30, 1},
		{"[Video]\nFPSType=1\nFPSInt=45\n", 45, 1},
		{"[Video]\nFPSType=1\nFPSInt=0\n", 0, 1}, // becomes 30 at the reset
		{"[Video]\nFPSType=2\nFPSNum=120000\nFPSDen=1001\n", 120000, 1001},
		{"[Video]\nFPSType=7\nFPSCommon=48\n", 48, 1},
	};
	for (const Case &c : cases) {
		Profile profile(c.ini);
		// Zeroed so that a denominator left unset shows: no case expects 0 there.
		uint32_t num = 0, den = 0;
		configured_fps(profile, num, den);
		EXPECT_EQ(num, c.num) << c.ini;
		EXPECT_EQ(den, c.den) << c.ini;
	}
}

TEST(StartupParts, ColourFormatsSpacesScaleTypesAndSpeakerLayouts)
{
	// Names match in any letter case, and an unknown, empty or null name gives BGRA.
	const std::pair<const char *, video_format> formats[] = {
		{"NV12", VIDEO_FORMAT_NV12}, {"nv12", VIDEO_FORMAT_NV12}, {"I420", VIDEO_FORMAT_I420},
		{"i444", VIDEO_FORMAT_I444}, {"I010", VIDEO_FORMAT_I010}, {"P010", VIDEO_FORMAT_P010},
		{"RGB", VIDEO_FORMAT_BGRA},  {"", VIDEO_FORMAT_BGRA},     {nullptr, VIDEO_FORMAT_BGRA},
	};
	for (const auto &[name, format] : formats)
		EXPECT_EQ(video_format_from_name(name), format) << (name ? name : "null");

	// Here letter case counts: "2100pq" is not "2100PQ" and falls back to sRGB like any unknown
	// name.
	const std::pair<const char *, video_colorspace> spaces[] = {
		{"601", VIDEO_CS_601},          {"709", VIDEO_CS_709},     {"2100PQ", VIDEO_CS_2100_PQ},
		{"2100HLG", VIDEO_CS_2100_HLG}, {"2100pq", VIDEO_CS_SRGB}, {"sRGB", VIDEO_CS_SRGB},
		{nullptr, VIDEO_CS_SRGB},
	};
	for (const auto &[name, space] : spaces)
		EXPECT_EQ(color_space_from_name(name), space) << (name ? name : "null");

	// Matched in any letter case again, with bicubic for whatever is not known.
	const std::pair<const char *, obs_scale_type> scales[] = {
		{"bilinear", OBS_SCALE_BILINEAR}, {"Lanczos", OBS_SCALE_LANCZOS}, {"AREA", OBS_SCALE_AREA},
		{"bicubic", OBS_SCALE_BICUBIC},   {"point", OBS_SCALE_BICUBIC},   {nullptr, OBS_SCALE_BICUBIC},
	};
	for (const auto &[name, scale] : scales)
		EXPECT_EQ(scale_type_from_name(name), scale) << (name ? name : "null");

	// Matched exactly: "5.1 " with a trailing space and "mono" in small letters both end up as
	// stereo.
	const std::pair<const char *, speaker_layout> layouts[] = {
		{"Mono", SPEAKERS_MONO},    {"2.1", SPEAKERS_2POINT1}, {"4.0", SPEAKERS_4POINT0},
		{"4.1", SPEAKERS_4POINT1},  {"5.1", SPEAKERS_5POINT1}, {"7.1", SPEAKERS_7POINT1},
		{"5.1 ", SPEAKERS_STEREO},  {"mono", SPEAKERS_STEREO}, {"Stereo", SPEAKERS_STEREO},
		{nullptr, SPEAKERS_STEREO},
	};
	for (const auto &[name, layout] : layouts)
		EXPECT_EQ(speaker_layout_from_name(name), layout) << (name ? name : "null");
}

TEST(StartupParts, VideoResetFailuresHaveTheirTexts)
{
	// The last two codes share one general text; the first three each have their own.
	const std::pair<int, const char *> texts[] = {
		{OBS_VIDEO_MODULE_NOT_FOUND, "Failed to initialize video:  Graphics module not found"},
		{OBS_VIDEO_INVALID_PARAM, "Failed to initialize video:  Invalid parameters"},
		{OBS_VIDEO_NOT_SUPPORTED,
		 "Failed to initialize video:\n\nRequired graphics API functionality not found.  Your GPU may not be "
		 "supported."},
		{OBS_VIDEO_FAIL,
		 "Failed to initialize video.  Your GPU may not be supported, or your graphics drivers may need to be "
		 "updated."},
		{OBS_VIDEO_CURRENTLY_ACTIVE,
		 "Failed to initialize video.  Your GPU may not be supported, or your graphics drivers may need to be "
		 "updated."},
	};
	for (const auto &[code, text] : texts)
		EXPECT_EQ(video_reset_failure_text(code), text) << code;
}

// New profiles take the screen's size in real pixels, capped at 1920x1080: 1920x1080 at a ratio of
// 1.5 would be 2880x1620 and becomes 1920x1080. With the older defaults there is no cap, so the
// same screen at 1.25 gives 2400x1350. The output divides the canvas until it is no larger than
// 1280x720, dropping fractions: 1366x768 divided by 1.25 is 1092x614.
TEST(StartupParts, CanvasAndOutputSizesFromTheScreen)
{
	struct Case {
		int screen_cx, screen_cy;
		double ratio;
		bool pre19;
		canvas_size canvas, output;
	} cases[] = {
		{2560, 1440, 1.0, false, {1920, 1080}, {1280, 720}},
		{1920, 1080, 1.5, false, {1920, 1080}, {1280, 720}},
		{1920, 1080, 1.0, false, {1920, 1080}, {1280, 720}},
		{1366, 768, 1.0, false, {1366, 768}, {1092, 614}},
		{1280, 720, 1.0, false, {1280, 720}, {1280, 720}},
		{3840, 2160, 1.0, true, {3840, 2160}, {1280, 720}},
		{1920, 1080, 1.25, true, {2400, 1350}, {1200, 675}}, // 2.0 is the first to fit
	};
	for (const Case &c : cases) {
		const canvas_size canvas = default_canvas_size(c.screen_cx, c.screen_cy, c.ratio, c.pre19);
		EXPECT_EQ(canvas.cx, c.canvas.cx) << c.screen_cx << "x" << c.screen_cy << "@" << c.ratio;
		EXPECT_EQ(canvas.cy, c.canvas.cy) << c.screen_cx << "x" << c.screen_cy << "@" << c.ratio;
		// Worked out from the canvas just computed, so a wrong canvas can show up in the output's
		// size too.
		const canvas_size output = default_output_size(canvas);
		EXPECT_EQ(output.cx, c.output.cx) << c.screen_cx << "x" << c.screen_cy;
		EXPECT_EQ(output.cy, c.output.cy) << c.screen_cx << "x" << c.screen_cy;
	}
}

TEST(StartupParts, RecordingFormatUpgrades)
{
	// The new key wins when both are present: "fmov" with an old "ts" beside it becomes
	// "fragmented_mov". Values are compared with letter case, so "M3U8" stays, and just the
	// section that is named is looked at, so an old value under AdvOut is left alone.
	struct Case {
		const char *ini;
		bool changed;
		const char *format2; // RecFormat2 afterwards, null: not set
	} cases[] = {
		{"[SimpleOutput]\nRecFormat=m3u8\n", true, "hls"},
		{"[SimpleOutput]\nRecFormat=ts\n", true, "mpegts"},
		{"[SimpleOutput]\nRecFormat2=fmp4\n", true, "fragmented_mp4"},
		{"[SimpleOutput]\nRecFormat2=fmov\nRecFormat=ts\n", true, "fragmented_mov"},
		{"[SimpleOutput]\nRecFormat2=mp4\n", false, "mp4"},
		{"[SimpleOutput]\nRecFormat=mkv\n", true, "mkv"}, // the new key appears
		{"[SimpleOutput]\nRecFormat2=M3U8\n", false, "M3U8"},
		{"[AdvOut]\nRecFormat=m3u8\n", false, nullptr},
	};
	for (const Case &c : cases) {
		Profile profile(c.ini);
		// The result says whether the profile changed. Copying "mkv" unaltered to the new key
		// counts as a change, because the key was not there before.
		EXPECT_EQ(upgrade_recording_format(profile, "SimpleOutput"), c.changed) << c.ini;
		if (c.format2)
			EXPECT_STREQ(config_get_string(profile, "SimpleOutput", "RecFormat2"), c.format2) << c.ini;
		else
			EXPECT_FALSE(config_has_user_value(profile, "SimpleOutput", "RecFormat2")) << c.ini;
	}
}

// Each case runs on its own profile and global configuration. The result must be true just when
// something was changed, and the check then looks at the values.
TEST(StartupParts, ProfileMigrations)
{
	// Track numbers turn into bit masks: track 3 is 1 << 2 = 4 and track 2 is 1 << 1 = 2. A mask
	// that already exists is not replaced. Retry delays below 1 become 1, and EnforceBitrate=false
	// turns into its opposite, IgnoreRecommended=true.
	struct Case {
		const char *name;
		const char *ini;
		const char *global;
		bool changed;
		std::function<void(config_t *)> check;
	} cases[] = {
		{"track_index", "[AdvOut]\nRecTrackIndex=3\n", "", true,
		 [](config_t *c) {
			 EXPECT_EQ(config_get_uint(c, "AdvOut", "RecTracks"), 4u);
			 EXPECT_FALSE(config_has_user_value(c, "AdvOut", "RecTrackIndex"));
		 }},
		{"track_index_with_tracks", "[AdvOut]\nRecTrackIndex=3\nRecTracks=2\n", "", false,
		 [](config_t *c) { EXPECT_EQ(config_get_uint(c, "AdvOut", "RecTracks"), 2u); }},
		{"ffmpeg_track", "[AdvOut]\nFFAudioTrack=2\n", "", true,
		 [](config_t *c) {
			 EXPECT_EQ(config_get_uint(c, "AdvOut", "FFAudioMixes"), 2u);
			 EXPECT_TRUE(config_get_bool(c, "AdvOut", "Pre22.1Settings"));
		 }},
		{"retry_delay_zero", "[Output]\nRetryDelay=0\n", "", true,
		 [](config_t *c) { EXPECT_EQ(config_get_int(c, "Output", "RetryDelay"), 1); }},
		{"retry_delay_negative", "[Output]\nRetryDelay=-4\n", "", true,
		 [](config_t *c) { EXPECT_EQ(config_get_int(c, "Output", "RetryDelay"), 1); }},
		{"enforce_bitrate", "[SimpleOutput]\nEnforceBitrate=false\n", "", true,
		 [](config_t *c) {
			 EXPECT_TRUE(config_get_bool(c, "Stream1", "IgnoreRecommended"));
			 EXPECT_TRUE(config_get_bool(c, "Stream1", "MovedOldEnforce"));
		 }},
		{"twitch_addon_pre24_1", "", "[General]\nPre24.1Defaults=true\n", true,
		 [](config_t *c) { EXPECT_EQ(config_get_int(c, "Twitch", "AddonChoice"), 3); }},
		{"rescale_filter_not_saved", "[AdvOut]\nRescale=true\n", "", false,
		 [](config_t *c) { EXPECT_EQ(config_get_int(c, "AdvOut", "RescaleFilter"), 3); }},
		{"nothing_old", "[Output]\nRetryDelay=5\n", "", false,
		 [](config_t *c) { EXPECT_EQ(config_get_int(c, "Output", "RetryDelay"), 5); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Profile profile(c.ini);
		// A separate configuration because one migration, the Twitch add-on choice, depends on a
		// value in the global file and not in the profile.
		Profile global(c.global);
		// In the rescale case the result is false although the filter then reads as 3: the value
		// is there for this run but gives no reason to save the profile.
		EXPECT_EQ(migrate_profile_values(profile, global), c.changed);
		c.check(profile);
	}
}

TEST(StartupParts, ModuleFolderRules)
{
	::setenv("OBS_PLUGINS_PATH", "/opt/plugins/bin", 1);
	::unsetenv("OBS_PLUGINS_DATA_PATH");
	EXPECT_TRUE(environment_module_folders(true).empty()) << "a path without its data path is not used";
	::setenv("OBS_PLUGINS_DATA_PATH", "/opt/plugins/data", 1);
	// With true the environment's folder is all there is; with false the machine-wide folder joins
	// it.
	const std::vector<vto_module_folder> portable = environment_module_folders(true);
	// An ASSERT, since the next lines index the list.
	ASSERT_EQ(portable.size(), 1u);
	EXPECT_EQ(portable[0].bin_path, "/opt/plugins/bin");
	EXPECT_EQ(portable[0].data_path, "/opt/plugins/data/%module%");
	EXPECT_EQ(environment_module_folders(false).size(), 2u) << "and the machine-wide folder";
	::unsetenv("OBS_PLUGINS_PATH");
	::unsetenv("OBS_PLUGINS_DATA_PATH");

	// Captures nothing, so it converts to a plain function pointer. It returns what snprintf does,
	// the length of the path.
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", qgetenv("XDG_CONFIG_HOME").constData(), name);
	});
	// The module folders are found relative to the program's: two levels up from /run/bin/64bit is
	// /run, and the last part, 64bit, is used again below velto-plugins.
	const std::vector<vto_module_folder> product = product_module_folders("/run/bin/64bit");
	ASSERT_EQ(product.size(), 2u);
	EXPECT_EQ(product[0].bin_path, "/run/velto-plugins/64bit");
	EXPECT_EQ(product[0].data_path, "/run/data/velto-plugins/%module%");
	EXPECT_TRUE(QString::fromStdString(product[1].bin_path).endsWith("/VeltoCast/laboratory/lab-plugins/64bit"))
		<< "lab plug-ins come from the user's lab tree, not " << product[1].bin_path;

	// The names are split at the bars. The second argument must be true for any names to come
	// back, and the third decides whether frontend-tools stays in the list.
	EXPECT_TRUE(safe_module_names("", true, false).empty());
	EXPECT_EQ(safe_module_names("a|frontend-tools|b", true, false), (std::vector<std::string>{"a", "b"}));
	EXPECT_EQ(safe_module_names("a|frontend-tools", true, true), (std::vector<std::string>{"a", "frontend-tools"}));
	EXPECT_TRUE(safe_module_names("a|b", false, false).empty());

	// The whole base name is compared, in any letter case, so a longer name that merely begins the
	// same way is not refused.
	EXPECT_TRUE(is_refused_module_file("/x/SL-Browser-Plugin.so"));
	EXPECT_FALSE(is_refused_module_file("/x/sl-browser-plugin-extra.so"));

	VTOLaboratoryManage *lab = VTOLaboratoryManage::instance();
	// The instance is shared by the whole process, so it is reset before use and again at the end
	// for the tests that follow.
	lab->resetForTesting();
	EXPECT_FALSE(lab->isLabModuleAllowed(lab->getLabPluginDir() + "/lab.so")) << "no record names it";
	// The folder decides and not the name: a file called lab-plugins.so outside the lab folder
	// needs no record.
	EXPECT_TRUE(lab->isLabModuleAllowed("/run/velto-plugins/64bit/lab-plugins.so"));
	lab->resetForTesting();
	vto_set_config_path(nullptr);
}

TEST(StartupParts, ACrashedModuleIsRememberedUntilItsFileChanges)
{
	const QString dir = vto::test::makeTempDir("crash-record");
	const QString module = vto::test::makeTempDir("modules") + "/fragile.so";
	ASSERT_TRUE(vto::test::writeFile(module, "v1"));
	const std::string path = module.toStdString();

	vto_set_module_crash_dir(dir.toUtf8().constData());
	// Begin and end bracket a load. A begin without its end is what a crash leaves behind.
	vto_begin_module_load(path.c_str());
	vto_end_module_load(path.c_str());
	EXPECT_FALSE(vto::check_third_party_crash(path.c_str())) << "a load that ended is no crash";

	vto_begin_module_load(path.c_str());
	// As if the process had died: the next one reads the folder anew.
	vto_set_module_crash_dir(dir.toUtf8().constData());
	// Setting the folder again has turned the unfinished load into a record and removed its
	// marker, which the last check of this block confirms.
	const std::optional<ThirdPartyPlugin> record = vto::check_third_party_crash(path.c_str());
	// Guards the uses of the record below, which would read an empty optional.
	ASSERT_TRUE(record);
	EXPECT_EQ(record->name, "fragile");
	// No notice has been shown for this crash yet.
	EXPECT_FALSE(record->notified);
	EXPECT_EQ(record->path, path);
	EXPECT_FALSE(QFile::exists(dir + "/module-loading"));

	vto_set_module_crash_dir(dir.toUtf8().constData());
	EXPECT_TRUE(vto::check_third_party_crash(path.c_str())) << "kept for later starts";
	// The record holds for this path and not for others that begin with it.
	EXPECT_FALSE(vto::check_third_party_crash((path + "x").c_str()));

	// An updated module is tried again.
	ASSERT_TRUE(vto::test::writeFile(module, "version 2"));
	// The new text is 9 bytes long against 2, so the change shows in the size as well as in the
	// file's time.
	EXPECT_FALSE(vto::check_third_party_crash(path.c_str()));
	vto_set_module_crash_dir(nullptr);
}

TEST(StartupParts, OnlyModulesTheLoaderWouldOpenAreLinkedEarly)
{
	const QString root = vto::test::makeTempDir("preload-run");
	const QString own = root + "/velto-plugins/64bit";
	const QString environment = root + "/environment";
	ASSERT_TRUE(QDir().mkpath(own));
	ASSERT_TRUE(QDir().mkpath(environment));
	// Of these five just a.so may come back. The others are refused by name, kept out of early
	// linking, recorded as crashed, or present in the environment's folder as well.
	for (const char *name : {"a.so", "sl-browser-plugin.so", "DeckLink-Output-UI.so", "crashed.so", "shadowed.so"})
		ASSERT_TRUE(vto::test::writeFile(own + "/" + name, "x"));
	// The same file name in a second folder, which is enough to keep the first one off the list.
	ASSERT_TRUE(vto::test::writeFile(environment + "/shadowed.so", "x"));
	::setenv("OBS_PLUGINS_PATH", environment.toUtf8().constData(), 1);
	::setenv("OBS_PLUGINS_DATA_PATH", environment.toUtf8().constData(), 1);
	const QString crashDir = vto::test::makeTempDir("preload-crash");
	const std::string crashed = (own + "/crashed.so").toStdString();
	vto_set_module_crash_dir(crashDir.toUtf8().constData());
	// Begun and not ended, so that setting the folder again on the next line reads it as a crash.
	vto_begin_module_load(crashed.c_str());
	vto_set_module_crash_dir(crashDir.toUtf8().constData()); // as the next start reads it

	const std::string appDir = (root + "/bin/64bit").toStdString();
	const std::vector<std::string> files = preloadable_module_files(appDir, true);
	ASSERT_FALSE(files.empty());
	// Our own folder comes first and has one file to give; the loop then shows that everything
	// after it comes from Debian's folder.
	EXPECT_EQ(files.front(), (own + "/a.so").toStdString());
	const std::string debian = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
	for (size_t i = 1; i < files.size(); ++i)
		EXPECT_TRUE(files[i].starts_with(debian)) << "only our own and Debian's folders: " << files[i];
	// Needs the system's OBS modules to be installed on the machine that runs the test.
	EXPECT_NE(std::find(files.begin(), files.end(), debian + "obs-ffmpeg.so"), files.end());
	for (const std::string &left : {debian + "frontend-tools.so", debian + "obs-websocket.so"})
		EXPECT_EQ(std::find(files.begin(), files.end(), left), files.end()) << left;

	// Points at the program's global switch, so one loop can set, check and clear both modes.
	struct Mode {
		bool *flag;
		const char *name;
	};
	for (const Mode &mode : {Mode{&launch_switches::safe_mode, "safe mode"},
				 Mode{&launch_switches::first_party_plugins_only, "first-party only"}}) {
		*mode.flag = true;
		// An EXPECT, so the switch is cleared on the next line even when this fails and does not
		// reach later tests.
		EXPECT_TRUE(preloadable_module_files(appDir, true).empty()) << mode.name;
		*mode.flag = false;
	}
	::unsetenv("OBS_PLUGINS_PATH");
	::unsetenv("OBS_PLUGINS_DATA_PATH");
	vto_set_module_crash_dir(nullptr);
}

// What the resets made ahead were made with is compared field by field: a
// field left out would hand the window an engine with other settings.
TEST(StartupParts, ResetSettingsAreTheSameOnlyWhenEveryFieldIs)
{
	// Zeroed first, so fields not set here, such as the adapter, have a known value that the
	// changes below can differ from.
	obs_video_info base = {};
	base.graphics_module = "libobs-opengl";
	base.fps_num = 30;
	base.fps_den = 1;
	base.base_width = 1920;
	base.base_height = 1080;
	base.output_width = 1280;
	base.output_height = 720;
	base.output_format = VIDEO_FORMAT_NV12;
	base.gpu_conversion = true;
	base.colorspace = VIDEO_CS_709;
	base.range = VIDEO_RANGE_PARTIAL;
	base.scale_type = OBS_SCALE_BICUBIC;
	// A string of its own with the same text: comparing pointers instead of names would call the
	// two settings different.
	const std::string sameModule = "libobs-opengl";
	obs_video_info copy = base;
	copy.graphics_module = sameModule.c_str();
	EXPECT_TRUE(same_video_info(base, copy)) << "the module is compared by its name";

	// One change for each field of the structure. A field added to it needs an entry here and a
	// comparison in same_video_info.
	const std::function<void(obs_video_info &)> changes[] = {
		[](obs_video_info &v) { v.graphics_module = "libobs-d3d11"; },
		[](obs_video_info &v) { v.fps_num = 60; },
		[](obs_video_info &v) { v.fps_den = 1001; },
		[](obs_video_info &v) { v.base_width = 1280; },
		[](obs_video_info &v) { v.base_height = 720; },
		[](obs_video_info &v) { v.output_width = 1920; },
		[](obs_video_info &v) { v.output_height = 1080; },
		[](obs_video_info &v) { v.output_format = VIDEO_FORMAT_I420; },
		[](obs_video_info &v) { v.adapter = 1; },
		[](obs_video_info &v) { v.gpu_conversion = false; },
		[](obs_video_info &v) { v.colorspace = VIDEO_CS_601; },
		[](obs_video_info &v) { v.range = VIDEO_RANGE_FULL; },
		[](obs_video_info &v) { v.scale_type = OBS_SCALE_LANCZOS; },
	};
	for (size_t i = 0; i < std::size(changes); ++i) {
		// A fresh copy each time, so exactly one field differs and a comparison that is left out
		// cannot hide behind another.
		obs_video_info other = base;
		changes[i](other);
		EXPECT_FALSE(same_video_info(base, other)) << "change " << i;
	}

	// Rate, speakers, buffering limit and fixed buffering: each of the four others differs from
	// this one in a single field.
	const obs_audio_info2 audio{48000, SPEAKERS_STEREO, 0, false};
	for (const obs_audio_info2 &other :
	     {obs_audio_info2{44100, SPEAKERS_STEREO, 0, false}, obs_audio_info2{48000, SPEAKERS_MONO, 0, false},
	      obs_audio_info2{48000, SPEAKERS_STEREO, 20, false}, obs_audio_info2{48000, SPEAKERS_STEREO, 0, true}})
		EXPECT_FALSE(same_audio_info(audio, other));
	EXPECT_TRUE(same_audio_info(audio, obs_audio_info2{48000, SPEAKERS_STEREO, 0, false}));
}

// Without an engine the audio reset fails, and no video reset follows it:
// the window's own start then meets the failure itself.
TEST(StartupParts, AResultMadeAheadIsTakenOnceAndOnlyForItsOwnSettings)
{
	// The expected failure below depends on there being no engine, so the test stops if one is
	// running.
	ASSERT_FALSE(obs_initialized());
	obs_audio_info2 audio{48000, SPEAKERS_STEREO, 0, false};
	obs_video_info video = {};
	video.graphics_module = "libobs-opengl";
	video.fps_num = 30;
	video.fps_den = 1;
	video.base_width = video.output_width = 1280;
	video.base_height = video.output_height = 720;

	EngineStartAhead none;
	EXPECT_EQ(none.takeAudio(audio), std::nullopt) << "nothing was started";

	EngineStartAhead ahead;
	ahead.start(audio, video);
	obs_audio_info2 other = audio;
	other.samples_per_sec = 44100;
	// Settings that do not match give no value at all, which tells the caller to do the reset
	// itself.
	EXPECT_EQ(ahead.takeAudio(other), std::nullopt) << "other settings reset again";
	// A new object, so that the matching request meets a result nobody has asked for yet.
	EngineStartAhead again;
	again.start(audio, video);
	// An optional holding false is a finished reset that failed, while an empty optional means
	// there is nothing to take. Comparing with the wrapped value keeps the two apart.
	EXPECT_EQ(again.takeAudio(audio), std::optional<bool>(false));
	EXPECT_EQ(again.takeAudio(audio), std::nullopt) << "taken once";
	EXPECT_EQ(again.takeVideo(video), std::nullopt) << "no video reset after a failed audio one";
}

// Read before the main window exists, the profile gives what the window's
// start will reset with, and a first start's file is not written early.
TEST(StartupParts, TheSettingsReadAheadComeFromTheProfileWithoutWritingIt)
{
	vto::test::app(); // the canvas default is the screen's
	Profile global("[Basic]\nProfileDir=ahead-profile\n");
	char folder[512];
	// An empty file name gives the folder, and a positive result is the length of its path.
	ASSERT_GT(profile_file_path(global, folder, sizeof(folder), ""), 0);
	const QString ini = QString::fromLocal8Bit(folder) + QStringLiteral("/basic.ini");
	// A file from an earlier run would hide the defaults that the first half is about.
	QFile::remove(ini);

	obs_audio_info2 audio = {};
	obs_video_info video = {};
	ASSERT_TRUE(engine_settings_ahead(global, audio, video));
	EXPECT_FALSE(QFileInfo::exists(ini)) << "a first start's profile is written by the window";
	QScreen *screen = QGuiApplication::primaryScreen();
	ASSERT_NE(screen, nullptr);
	// Computed from the same screen by the function tested above, so the test holds on a screen of
	// any size.
	const canvas_size canvas =
		default_canvas_size(screen->size().width(), screen->size().height(), screen->devicePixelRatio(), false);
	EXPECT_EQ(video.base_width, canvas.cx);
	EXPECT_EQ(video.base_height, canvas.cy);
	EXPECT_EQ(video.output_width, default_output_size(canvas).cx);
	EXPECT_EQ(video.output_format, VIDEO_FORMAT_NV12);
	EXPECT_EQ(video.colorspace, VIDEO_CS_709);
	EXPECT_STREQ(video.graphics_module, "libobs-opengl");
	EXPECT_EQ(audio.samples_per_sec, 48000u);
	EXPECT_EQ(audio.speakers, SPEAKERS_STEREO);

	// The folder may not exist yet, since reading ahead is not meant to create the profile.
	ASSERT_TRUE(QDir().mkpath(QString::fromLocal8Bit(folder)));
	const QByteArray text = "[Video]\nBaseCX=1280\nBaseCY=720\nOutputCX=640\nOutputCY=360\nFPSType=1\n"
				"FPSInt=60\nColorFormat=I420\n[Audio]\nSampleRate=44100\nChannelSetup=Mono\n";
	ASSERT_TRUE(vto::test::writeFile(ini, text));
	const QDateTime written = QFileInfo(ini).lastModified();
	// Reads into the same two structures, so values left from the first read would show as
	// failures below.
	ASSERT_TRUE(engine_settings_ahead(global, audio, video));
	EXPECT_EQ(video.base_width, 1280u);
	EXPECT_EQ(video.base_height, 720u);
	EXPECT_EQ(video.output_width, 640u);
	EXPECT_EQ(video.output_height, 360u);
	// FPSType=1 selects the whole number in FPSInt, here 60.
	EXPECT_EQ(video.fps_num, 60u);
	EXPECT_EQ(video.output_format, VIDEO_FORMAT_I420);
	EXPECT_EQ(audio.samples_per_sec, 44100u);
	EXPECT_EQ(audio.speakers, SPEAKERS_MONO);
	QFile file(ini);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	EXPECT_EQ(file.readAll(), text) << "read, not rewritten";
	// The content could be rewritten unchanged; the file's time shows that it was not written at
	// all.
	EXPECT_EQ(QFileInfo(ini).lastModified(), written);

	Profile noProfile("[Basic]\n");
	EXPECT_FALSE(engine_settings_ahead(noProfile, audio, video)) << "no profile folder named";
	QFile::remove(ini);
	// A folder with the file's name cannot be read as a file. That is an error, unlike a missing
	// file, which gives the defaults as in the first half.
	ASSERT_TRUE(QDir().mkpath(ini));
	EXPECT_FALSE(engine_settings_ahead(global, audio, video)) << "a folder where the file should be";
	// Cleared away, or the folder would stand in the way of a file of that name in a later run.
	QDir(ini).removeRecursively();
}

} // namespace
