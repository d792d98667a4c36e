#include "profile-upgrades.hpp"

#include <harness/test-env.h>

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Closes the config when its owner goes out of scope, also when a failed ASSERT leaves the test
// early.
struct ConfigCloser {
	void operator()(config_t *config) const { config_close(config); }
};
using Config = std::unique_ptr<config_t, ConfigCloser>;

// An obs_data object is counted, so the owner gives back its one reference instead of deleting the
// object.
struct ProfileDataReleaser {
	void operator()(obs_data_t *data) const { obs_data_release(data); }
};
using ProfileData = std::unique_ptr<obs_data_t, ProfileDataReleaser>;

// No file stands behind this config, so an upgrade is seen through the same object. Values parsed
// from the text count as user values, which the config_has_user_value checks rely on.
Config config_from(const char *ini)
{
	config_t *config = nullptr;
	config_open_string(&config, ini);
	return Config(config);
}

std::string text(config_t *config, const char *section, const char *key)
{
	const char *value = config_get_string(config, section, key);
	return value ? value : "<none>";
}

// obs_data_get_string gives an empty string for a missing key, so presence has to be asked
// separately. A mere default counts as missing.
std::string text(obs_data_t *data, const char *key)
{
	return obs_data_has_user_value(data, key) ? obs_data_get_string(data, key) : "<none>";
}

struct FfmpegCase {
	const char *name;
	const char *ini;
	bool changed;
	const char *folder;
	const char *extension;
};

// GoogleTest finds this by the argument's type and prints the case name instead of the bytes of
// the struct.
void PrintTo(const FfmpegCase &c, std::ostream *os)
{
	*os << c.name;
}

class FfmpegOutputUpgradeTest : public testing::TestWithParam<FfmpegCase> {};

TEST_P(FfmpegOutputUpgradeTest, SplitsAFilePathOnce)
{
	const FfmpegCase &c = GetParam();
	Config config = config_from(c.ini);
	ASSERT_TRUE(config);
	EXPECT_EQ(upgrade_ffmpeg_output(config.get()), c.changed);
	EXPECT_EQ(text(config.get(), "AdvOut", "FFFilePath"), c.folder);
	EXPECT_EQ(text(config.get(), "AdvOut", "FFExtension"), c.extension);
	// Checked for upgraded cases only, because an untouched config may rightly still have its
	// FFURL.
	if (c.changed) {
		EXPECT_EQ(text(config.get(), "AdvOut", "FFURL"), "<none>");
		EXPECT_TRUE(config_get_bool(config.get(), "AdvOut", "FFOutputToFile"));
	}
}

INSTANTIATE_TEST_SUITE_P(
	Profiles, FfmpegOutputUpgradeTest,
	testing::Values(
		FfmpegCase{"file_path", "[AdvOut]\nFFURL=/home/me/videos/show.mkv\n", true, "/home/me/videos", "mkv"},
		FfmpegCase{"two_dots", "[AdvOut]\nFFURL=/rec/show.part.mkv\n", true, "/rec", "part.mkv"},
		// libobs stores a backslash escaped.
		FfmpegCase{"windows_path", "[AdvOut]\nFFURL=C:\\\\rec\\\\show.mp4\n", true, "C:\\rec", "mp4"},
		FfmpegCase{"network_address", "[AdvOut]\nFFURL=rtmp://127.0.0.1/live.x\n", false, "<none>", "<none>"},
		FfmpegCase{"already_upgraded", "[AdvOut]\nFFOutputToFile=false\nFFURL=/rec/a.mkv\n", false, "<none>",
			   "<none>"},
		FfmpegCase{"no_extension", "[AdvOut]\nFFURL=/rec/show\n", false, "<none>", "<none>"},
		FfmpegCase{"no_folder", "[AdvOut]\nFFURL=/show.mkv\n", false, "<none>", "<none>"},
		FfmpegCase{"no_url", "[AdvOut]\nEncoder=obs_x264\n", false, "<none>", "<none>"}),
	[](const testing::TestParamInfo<FfmpegCase> &info) { return std::string(info.param.name); });

// Advanced is active, so RetryDelay=7 moves to Output. MaxRetries=99 belongs to the inactive mode:
// it is dropped, not moved, and both old sections end up empty of these keys.
TEST(ReconnectUpgrade, MovesTheKeysOfTheActiveModeToOutput)
{
	Config config = config_from("[Output]\nMode=Advanced\n[AdvOut]\nReconnect=false\nRetryDelay=7\n"
				    "[SimpleOutput]\nMaxRetries=99\n");
	ASSERT_TRUE(upgrade_reconnect_settings(config.get()));
	EXPECT_FALSE(config_get_bool(config.get(), "Output", "Reconnect"));
	EXPECT_EQ(config_get_uint(config.get(), "Output", "RetryDelay"), 7u);
	EXPECT_FALSE(config_has_user_value(config.get(), "Output", "MaxRetries"));
	for (const char *section : {"AdvOut", "SimpleOutput"})
		for (const char *key : {"Reconnect", "RetryDelay", "MaxRetries"})
			EXPECT_FALSE(config_has_user_value(config.get(), section, key)) << section << " " << key;
}

// The active mode has nothing to move here, so the inactive section keeps its key, unlike above,
// where a move clears both sections. Without a Mode there is no active section to take keys from.
TEST(ReconnectUpgrade, NothingToMoveOrNoModeChangesNothing)
{
	Config simple = config_from("[Output]\nMode=Simple\n[AdvOut]\nRetryDelay=7\n");
	EXPECT_FALSE(upgrade_reconnect_settings(simple.get()));
	EXPECT_TRUE(config_has_user_value(simple.get(), "AdvOut", "RetryDelay"));

	Config no_mode = config_from("[SimpleOutput]\nRetryDelay=7\n");
	EXPECT_FALSE(upgrade_reconnect_settings(no_mode.get()));
}

struct PresetCase {
	bool hevc;
	const char *preset;
	const char *rate_control;
	const char *preset2;
	const char *tune;
	const char *multipass;
};

TEST(NvencPresetConversion, MapsOldPresets)
{
	// Lossless rate control decides the tune whatever the preset, and letter case does not matter
	// in "LOSSLESS" or "HP". For mq, HEVC lands one step above H.264: p3 against p2 when lossless,
	// p6 against p5 otherwise. A preset already in the new form is copied with its case kept and
	// gets no tune or multipass; an unknown one such as "slow" writes nothing.
	const PresetCase cases[] = {
		{false, "mq", "lossless", "p2", "lossless", "disabled"},
		{true, "mq", "lossless", "p3", "lossless", "disabled"},
		{false, "hq", "LOSSLESS", "p3", "lossless", "disabled"},
		{false, "hq", "CBR", "p5", "hq", "disabled"},
		{false, "mq", "VBR", "p5", "hq", "qres"},
		{true, "mq", "VBR", "p6", "hq", "qres"},
		{true, "default", "CBR", "p5", "hq", "disabled"},
		{false, "HP", "CBR", "p1", "hq", "disabled"},
		{false, "ll", "CBR", "p3", "ll", "disabled"},
		{false, "llhq", "CBR", "p4", "ll", "disabled"},
		{true, "llhp", "CBR", "p2", "ll", "disabled"},
		{false, "p4", "lossless", "p4", "<none>", "<none>"},
		{false, "P7", "CBR", "P7", "<none>", "<none>"},
		{false, "slow", "CBR", "<none>", "<none>", "<none>"},
	};
	for (const PresetCase &c : cases) {
		// A new object for each row, so that no key written for one row is seen by the next.
		ProfileData data(obs_data_create());
		obs_data_set_string(data.get(), "preset", c.preset);
		obs_data_set_string(data.get(), "rate_control", c.rate_control);
		(c.hevc ? convert_nvenc_hevc_preset : convert_nvenc_h264_preset)(data.get());
		const std::string where = std::string(c.hevc ? "hevc " : "h264 ") + c.preset + "/" + c.rate_control;
		EXPECT_EQ(text(data.get(), "preset2"), c.preset2) << where;
		EXPECT_EQ(text(data.get(), "tune"), c.tune) << where;
		EXPECT_EQ(text(data.get(), "multipass"), c.multipass) << where;
	}
}

// The same hq becomes p6 with the HEVC stream encoder and p5 with the other. A second call on a
// converted config must report no change, and so must a config without an old preset.
TEST(SimpleNvencPreset, ConvertsOnceByTheStreamEncoder)
{
	Config hevc = config_from("[SimpleOutput]\nStreamEncoder=NVENC_HEVC\nNVENCPreset=hq\n");
	ASSERT_TRUE(upgrade_simple_nvenc_preset(hevc.get()));
	EXPECT_EQ(text(hevc.get(), "SimpleOutput", "NVENCPreset2"), "p6");
	EXPECT_FALSE(upgrade_simple_nvenc_preset(hevc.get()));

	Config h264 = config_from("[SimpleOutput]\nStreamEncoder=nvenc\nNVENCPreset=hq\n");
	ASSERT_TRUE(upgrade_simple_nvenc_preset(h264.get()));
	EXPECT_EQ(text(h264.get(), "SimpleOutput", "NVENCPreset2"), "p5");

	Config none = config_from("[SimpleOutput]\nStreamEncoder=nvenc\n");
	EXPECT_FALSE(upgrade_simple_nvenc_preset(none.get()));
}

TEST(ProfileUpgrade, RewritesEveryProfileOnDisk)
{
	const QString profiles = vto::test::tempHome() + "/.config/VeltoCast/basic/profiles";
	ASSERT_TRUE(vto::test::writeFile(profiles + "/Main/basic.ini",
					 "[AdvOut]\nEncoder=jim_nvenc\nRecEncoder=ffmpeg_hevc_nvenc\n"
					 "FFURL=/rec/show.mkv\n"));
	// Neither JSON file names a rate control, so the conversion takes the path that is not
	// lossless: hq for the H.264 stream encoder and default for the HEVC recording encoder both
	// become p5.
	ASSERT_TRUE(vto::test::writeFile(profiles + "/Main/streamEncoder.json", R"({"preset":"hq"})"));
	ASSERT_TRUE(vto::test::writeFile(profiles + "/Main/recordEncoder.json", R"({"preset":"default"})"));
	// Its encoder is not NVENC: the JSON stays as it is.
	ASSERT_TRUE(vto::test::writeFile(profiles + "/Other/basic.ini", "[AdvOut]\nEncoder=obs_x264\n"));
	ASSERT_TRUE(vto::test::writeFile(profiles + "/Other/streamEncoder.json", R"({"preset":"hq"})"));
	// No basic.ini: its JSON is not touched either.
	ASSERT_TRUE(vto::test::writeFile(profiles + "/Broken/streamEncoder.json", R"({"preset":"hq"})"));

	upgrade_profile_encoder_settings();

	// The temporary owner lives until the end of the full expression, so the pointer passed to
	// text() is valid there, and text() returns a copy.
	const auto json = [&](const QString &file) {
		return ProfileData(obs_data_create_from_json_file((profiles + file).toUtf8().constData()));
	};
	EXPECT_EQ(text(json("/Main/streamEncoder.json").get(), "preset2"), "p5");
	EXPECT_EQ(text(json("/Main/recordEncoder.json").get(), "preset2"), "p5");
	EXPECT_EQ(text(json("/Main/recordEncoder.json").get(), "tune"), "hq");
	EXPECT_EQ(text(json("/Other/streamEncoder.json").get(), "preset2"), "<none>");
	EXPECT_EQ(text(json("/Broken/streamEncoder.json").get(), "preset2"), "<none>");

	// Opened anew from disk, so the checks prove that the upgrade was saved; CONFIG_OPEN_EXISTING
	// makes a missing file an error instead of creating one.
	config_t *raw = nullptr;
	ASSERT_EQ(config_open(&raw, (profiles + "/Main/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING),
		  CONFIG_SUCCESS);
	Config saved(raw);
	EXPECT_EQ(text(saved.get(), "AdvOut", "FFFilePath"), "/rec");
	EXPECT_EQ(text(saved.get(), "AdvOut", "FFURL"), "<none>");
}

} // namespace
