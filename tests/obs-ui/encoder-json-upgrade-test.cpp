// Which encoder settings files the NVENC preset upgrade rewrites.

#include "profile-upgrades.hpp"

#include <harness/test-env.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Writes encoder settings files into fresh temporary folders, runs upgrade_encoder_json on them
// and reads the keys back from disk. The parameterized test covers which encoders and presets are
// rewritten, and a separate test covers recovery from a backup. Both read through member, which
// owns the parsed data by way of this deleter.
struct DataReleaser {
	void operator()(obs_data_t *data) const { obs_data_release(data); }
};
using Data = std::unique_ptr<obs_data_t, DataReleaser>;

// The two markers keep an unreadable file, an absent key and an empty string apart. Only the named
// file is read, never its .bak, so a value found here is in the file itself.
std::string member(const QString &path, const char *key)
{
	Data data(obs_data_create_from_json_file(path.toUtf8().constData()));
	if (!data)
		return "<unreadable>";
	return obs_data_has_user_value(data.get(), key) ? obs_data_get_string(data.get(), key) : "<none>";
}

struct EncoderJsonCase {
	const char *name;
	const char *encoder;
	const char *json; // null: no file
	const char *preset2;
	const char *tune;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const EncoderJsonCase &c, std::ostream *os)
{
	*os << c.name;
}

class EncoderJsonUpgradeTest : public testing::TestWithParam<EncoderJsonCase> {};

TEST_P(EncoderJsonUpgradeTest, RewritesOnlyOldNvencPresets)
{
	const EncoderJsonCase &c = GetParam();
	const QString path = vto::test::makeTempDir("profile") + "/streamEncoder.json";
	if (c.json) {
		ASSERT_TRUE(vto::test::writeFile(path, c.json));
	}

	upgrade_encoder_json(c.encoder, path.toUtf8().constData());

	// Without a file the upgrade must not create one, and the expected keys of the row are unused.
	if (!c.json) {
		EXPECT_FALSE(QFileInfo::exists(path));
		return;
	}
	EXPECT_EQ(member(path, "preset2"), c.preset2);
	EXPECT_EQ(member(path, "tune"), c.tune);
}

// The encoder chooses the table: "hq" becomes p5 for FFmpeg_NVENC but p6 for jim_hevc_nvenc. A
// "p4" is copied without a tune, and an existing preset2 is kept.
INSTANTIATE_TEST_SUITE_P(
	Encoders, EncoderJsonUpgradeTest,
	testing::Values(
		EncoderJsonCase{"jim_nvenc_lossless_mq", "jim_nvenc", R"({"preset":"mq","rate_control":"lossless"})",
				"p2", "lossless"},
		EncoderJsonCase{"ffmpeg_nvenc_any_case", "FFmpeg_NVENC", R"({"preset":"hq","rate_control":"CBR"})",
				"p5", "hq"},
		EncoderJsonCase{"jim_hevc_uses_the_hevc_table", "jim_hevc_nvenc", R"({"preset":"hq"})", "p6", "hq"},
		EncoderJsonCase{"ffmpeg_hevc", "ffmpeg_hevc_nvenc", R"({"preset":"default"})", "p5", "hq"},
		EncoderJsonCase{"new_preset_copied_alone", "jim_nvenc", R"({"preset":"p4"})", "p4", "<none>"},
		EncoderJsonCase{"already_upgraded", "jim_nvenc", R"({"preset":"hq","preset2":"p7"})", "p7", "<none>"},
		EncoderJsonCase{"no_old_preset", "jim_nvenc", R"({"rate_control":"CBR"})", "<none>", "<none>"},
		EncoderJsonCase{"other_encoder", "obs_x264", R"({"preset":"hq"})", "<none>", "<none>"},
		EncoderJsonCase{"no_encoder", "", R"({"preset":"hq"})", "<none>", "<none>"},
		EncoderJsonCase{"missing_file", "jim_nvenc", nullptr, "", ""}),
	[](const testing::TestParamInfo<EncoderJsonCase> &info) { return std::string(info.param.name); });

TEST(EncoderJsonUpgrade, DamagedFileIsRecoveredFromItsBackup)
{
	const QString path = vto::test::makeTempDir("profile") + "/recordEncoder.json";
	// The main file does not parse, so "llhq" can only come from the backup; it is then upgraded
	// to p4 and "ll".
	ASSERT_TRUE(vto::test::writeFile(path, "{ truncated"));
	ASSERT_TRUE(vto::test::writeFile(path + ".bak", R"({"preset":"llhq"})"));

	upgrade_encoder_json("jim_nvenc", path.toUtf8().constData());

	EXPECT_EQ(member(path, "preset"), "llhq");
	EXPECT_EQ(member(path, "preset2"), "p4");
	EXPECT_EQ(member(path, "tune"), "ll");
}

} // namespace
