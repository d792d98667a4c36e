// Which chosen setting values of real libobs sources reach the action log,
// and the type names of action records.

#include "journal-records.hpp"

#include "log/action-log.hpp"
#include "log/source-content-action.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libobs-vto/private-data.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>
#include <string>
#include <vector>

namespace source_content_test {
namespace {

constexpr const char *k_plugins = "/usr/lib/x86_64-linux-gnu/obs-plugins/";
constexpr const char *k_plugin_data = "/usr/share/obs/obs-plugins/";

std::mutex g_log_mutex;
std::vector<std::string> g_engine_log;

void capture_engine_log(int, const char *format, va_list args, void *)
{
	char text[4096];
	vsnprintf(text, sizeof(text), format, args);
	std::lock_guard lock(g_log_mutex);
	g_engine_log.emplace_back(text);
}

int engine_lines(const std::string &line)
{
	std::lock_guard lock(g_log_mutex);
	int count = 0;
	for (const std::string &text : g_engine_log)
		count += text == line;
	return count;
}

void register_test_type(const char *id, obs_icon_type icon)
{
	obs_source_info info = {};
	info.id = id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.icon_type = icon;
	info.get_name = [](void *) { return "Test"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * {
		static int instance;
		return &instance;
	};
	info.destroy = [](void *) {};
	// libobs refuses a video type without a size.
	info.get_width = [](void *) { return 16u; };
	info.get_height = [](void *) { return 16u; };
	obs_register_source(&info);
}

bool g_ready = false;

class EngineEnvironment : public testing::Environment {
public:
	void SetUp() override
	{
		base_set_log_handler(capture_engine_log, nullptr);
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		ASSERT_TRUE(vto::test::resetVideo(640, 360));
		for (const char *name : {"image-source", "text-freetype2", "obs-ffmpeg", "linux-v4l2"}) {
			obs_module_t *module = nullptr;
			const std::string bin = std::string(k_plugins) + name + ".so";
			const std::string data = std::string(k_plugin_data) + name;
			ASSERT_EQ(obs_open_module(&module, bin.c_str(), data.c_str()), MODULE_SUCCESS) << name;
			ASSERT_TRUE(obs_init_module(module)) << name;
		}
		register_test_type("browser_source", OBS_ICON_TYPE_BROWSER);
		register_test_type("vto_test_ndi", static_cast<obs_icon_type>(950992898));
		register_test_type("vto_test_timer", static_cast<obs_icon_type>(950992907));
		register_test_type("vto_test_other", OBS_ICON_TYPE_PROCESS_AUDIO_OUTPUT);
		g_ready = true;
	}
	void TearDown() override
	{
		if (obs_initialized())
			vto::test::shutdownEngine();
	}
};

[[maybe_unused]] testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

OBSData data_of(const char *json)
{
	OBSDataAutoRelease data = obs_data_create_from_json(json);
	return OBSData(data.Get());
}

struct Written {
	std::vector<vto::test::Record> text;
	std::vector<QJsonObject> actions;
};

class SourceContentTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(g_ready) << "libobs did not start";
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		reset_action_logs_for_tests();
	}

	OBSSourceAutoRelease make(const char *type, const char *settings = "{}")
	{
		OBSData data = data_of(settings);
		return obs_source_create(type, "content test", data, nullptr);
	}

	Written build(obs_source_t *source, const char *before, const char *after, bool force)
	{
		build_source_content_action(source, data_of(before), data_of(after), force);
		Written written;
		for (const auto &record : vto::test::journalRecords()) {
			if (record["module"] == "action-log")
				written.text.push_back(record);
		}
		for (const QString &text : pending_action_logs_for_tests())
			written.actions.push_back(QJsonDocument::fromJson(text.toUtf8()).array().first().toObject());
		return written;
	}
};

struct Case {
	const char *name;
	const char *type;
	const char *before;
	const char *after;
	bool force;
	// Null: nothing is written.
	const char *value;
	const char *id;
	const char *kind;
	const char *label;
	const char *contentKey;
};

void PrintTo(const Case &c, std::ostream *os)
{
	*os << c.name;
}

class SourceContentTableTest : public SourceContentTest, public testing::WithParamInterface<Case> {};

TEST_P(SourceContentTableTest, WritesTheChosenValueOrNothing)
{
	const Case &c = GetParam();
	OBSSourceAutoRelease source = make(c.type);
	ASSERT_TRUE(source) << c.type;
	const Written written = build(source, c.before, c.after, c.force);

	if (!c.value) {
		EXPECT_TRUE(written.text.empty()) << written.text.front().dump();
		EXPECT_TRUE(written.actions.empty());
		return;
	}
	size_t at = 0;
	if (c.kind) {
		ASSERT_GE(written.text.size(), 1u);
		EXPECT_EQ(written.text[0]["message"],
			  std::string("Quzo action log. <") + c.id + "> [" + c.kind + " : " + c.value + "]");
		EXPECT_EQ(written.text[0]["fields"][c.kind], c.value);
		at = 1;
	}
	ASSERT_EQ(written.text.size(), at + 1);
	EXPECT_EQ(written.text[at]["message"], std::string("Source Content.<") + c.id + ">");
	EXPECT_EQ(written.text[at]["fields"]["plugin"], c.id);
	EXPECT_EQ(written.text[at]["fields"]["proptype"], c.contentKey);
	EXPECT_EQ(written.text[at]["fields"]["propContent"], c.value);

	ASSERT_EQ(written.actions.size(), 1u);
	EXPECT_EQ(written.actions[0].value("event1").toString(), "button");
	EXPECT_EQ(written.actions[0].value("event2").toString(), QString::fromUtf8(c.label));
	EXPECT_EQ(written.actions[0].value("event3").toString(), "confirmed");
	EXPECT_EQ(written.actions[0].value("targetId").toString(), QString::fromUtf8(c.value));
}

INSTANTIATE_TEST_SUITE_P(
	Sources, SourceContentTableTest,
	testing::Values(Case{"image_extension", "image_source", "{}", R"({"file":"/pics/d.jpeg"})", false, ".jpeg",
			     "image_source", "editEvent", "image", "file"},
			Case{"image_without_extension", "image_source", "{}", R"({"file":"/pics/photo"})", false,
			     "/pics/photo", "image_source", "editEvent", "image", "file"},
			Case{"image_five_letter_extension", "image_source", "{}", R"({"file":"/pics/d.abcde"})", false,
			     "/pics/d.abcde", "image_source", "editEvent", "image", "file"},
			Case{"image_unchanged", "image_source", R"({"file":"/pics/d.png"})",
			     R"({"file":"/pics/d.png"})", true, nullptr},
			Case{"image_cleared", "image_source", R"({"file":"/pics/d.png"})", "{}", false, nullptr},
			Case{"browser_local_file", "browser_source", "{}",
			     R"({"is_local_file":true,"local_file":"C:/web/a b.html"})", false,
			     "C%253A%252Fweb%252Fa%2520b.html", "browser_source", "editEvent", "web", "url"},
			Case{"browser_forced", "browser_source", R"({"url":"https://a.test/x"})",
			     R"({"url":"https://a.test/x"})", true, "https%253A%252F%252Fa.test%252Fx",
			     "browser_source", "editEvent", "web", "url"},
			Case{"colour", "color_source_v3", R"({"color":0})", R"({"color":255})", false, "ABGR#FF",
			     "color_source", "editEvent", "colorPanel", "color"},
			Case{"colour_high_bits_only", "color_source_v3", R"({"color":4294967551})",
			     R"({"color":8589934847})", false, nullptr},
			Case{"media_file", "ffmpeg_source", "{}",
			     R"({"is_local_file":true,"local_file":"/v/clip.mp4"})", false, ".mp4", "ffmpeg_source",
			     "editEvent", "video", "mediaFile"},
			Case{"text", "text_ft2_source_v2", R"({"text":"a"})", R"({"text":"b"})", false, "b",
			     "text_ft2_source", nullptr, "text", "text"},
			Case{"ndi_any_id", "vto_test_ndi", "{}", R"({"ndi_source_name":"Studio"})", false, "Studio",
			     "vto_test_ndi", "editEvent", "NDI\u2122 Source", "sourceName"},
			Case{"unlisted_icon_type", "vto_test_other", "{}", R"({"file":"/x.png"})", true, nullptr}),
	[](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST_F(SourceContentTest, NullSourceOrSettingsWriteNothing)
{
	OBSSourceAutoRelease source = make("image_source");
	build_source_content_action(nullptr, data_of("{}"), data_of(R"({"file":"/a.png"})"), true);
	build_source_content_action(source.Get(), nullptr, data_of(R"({"file":"/a.png"})"), true);
	EXPECT_TRUE(pending_action_logs_for_tests().empty());
	EXPECT_TRUE(vto::test::journalRecords().empty());
}

TEST_F(SourceContentTest, TextFontFamilyIsRecordedWhenItChanges)
{
	OBSSourceAutoRelease source = make("text_ft2_source_v2");
	const Written written = build(source, R"({"text":"a","font":{"face":"Sans"}})",
				      R"({"text":"a","font":{"face":"Serif"}})", false);
	ASSERT_EQ(written.text.size(), 1u) << "the text itself did not change";
	EXPECT_EQ(written.text[0]["fields"]["proptype"], "fontFamily");
	EXPECT_EQ(written.text[0]["fields"]["propContent"], "Serif");
	EXPECT_TRUE(written.actions.empty());
}

// A type handler that keeps what it was handed.
std::vector<std::string> g_private_data;

TEST_F(SourceContentTest, ANewlyChosenCameraIsRecordedAndToldOfTheConfirmation)
{
	obs_source_info info = {};
	info.id = "v4l2_input";
	vto_source_info_ext ext = {};
	ext.set_private_data = [](void *, obs_data_t *data) {
		g_private_data.emplace_back(obs_data_get_string(data, "method"));
	};
	register_vto_source_info(&info, &ext);
	// The type goes back to having no handler, for the cases after this one.
	struct Unregister {
		~Unregister()
		{
			obs_source_info camera = {};
			camera.id = "v4l2_input";
			register_vto_source_info(&camera, nullptr);
		}
	} unregister;
	OBSSourceAutoRelease camera = make("v4l2_input");
	ASSERT_TRUE(camera);

	// Opened and confirmed without a change: nothing.
	const char *chosen = R"({"device_id":"/dev/video9","device_id_selected_name":"Cam 9"})";
	Written written = build(camera, chosen, chosen, false);
	EXPECT_TRUE(written.actions.empty());
	EXPECT_TRUE(g_private_data.empty());

	// Just added, a device chosen.
	written = build(camera, "{}", chosen, true);
	ASSERT_EQ(written.actions.size(), 1u);
	EXPECT_EQ(written.actions[0].value("event2").toString(), "videoCaptureDevice");
	EXPECT_EQ(written.actions[0].value("targetId").toString(), "Cam 9");
	ASSERT_EQ(written.text.size(), 2u);
	EXPECT_EQ(written.text[0]["fields"]["editEvent"], "Cam 9");
	EXPECT_EQ(written.text[1]["fields"]["proptype"], "cameraDeviceName");
	EXPECT_EQ(g_private_data, std::vector<std::string>({"notify_user_confirm"}));
}

TEST_F(SourceContentTest, ACameraTypeWithoutAHandlerIgnoresTheConfirmationLoggedOnce)
{
	OBSSourceAutoRelease camera = make("v4l2_input");
	ASSERT_TRUE(camera);
	build(camera, "{}", R"({"device_id":"/dev/video9"})", true);
	build(camera, "{}", R"({"device_id":"/dev/video8"})", true);
	EXPECT_EQ(engine_lines("Source type 'v4l2_input' takes no private data; 'notify_user_confirm' ignored"), 1);
	OBSDataAutoRelease privateSettings = obs_source_get_private_settings(camera);
	EXPECT_FALSE(obs_data_has_user_value(privateSettings, "method"));
}

TEST(SourceIconTypeName, NamesEachKindOrGivesTheIdItself)
{
	ASSERT_TRUE(g_ready) << "libobs did not start";
	struct NameCase {
		const char *id;
		const char *name;
	};
	const NameCase cases[] = {
		{nullptr, "unknown"},
		{"scene", "scene"},
		{"group", "group"},
		{"image_source", "image"},
		{"color_source_v3", "colorPanel"},
		{"text_ft2_source_v2", "text"},
		{"ffmpeg_source", "video"},
		{"v4l2_input", "videoCaptureDevice"},
		{"browser_source", "web"},
		{"vto_test_ndi", "NDI\u2122 Source"},
		{"vto_test_timer", "timer"},
		{"vto_test_other", "vto_test_other"},
		{"no_such_type", "no_such_type"},
	};
	for (const NameCase &c : cases)
		EXPECT_EQ(source_icon_type_name(c.id), QString::fromUtf8(c.name)) << (c.id ? c.id : "null");
}

TEST(SourceContentForms, ExtensionAndDoubleEncoding)
{
	EXPECT_EQ(file_extension_form("C:/pics/d.jpeg"), ".jpeg");
	EXPECT_EQ(file_extension_form("archive."), "archive.");
	EXPECT_EQ(file_extension_form("a/b.c"), ".c");
	EXPECT_EQ(percent_encode_twice("a-b._~1"), "a-b._~1");
	EXPECT_EQ(percent_encode_twice("\u00e9"), "%25C3%25A9");
}

} // namespace
} // namespace source_content_test
