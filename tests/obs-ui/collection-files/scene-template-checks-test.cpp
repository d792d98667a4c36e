// The questions a template installation asks first: the program version it
// needs and the canvas shape it was made for; and the tip after loading a
// template's collection whose sources have a newer type.

#include "collection-files/collection-files-fixture.hpp"

#include <host-api/version-check.h>

#include <QJsonArray>
#include <QVersionNumber>

namespace startup_test {
namespace {

// A small template: one scene, "Stage", with a single colour item. It names no media file, so the
// configuration alone is enough to install it.
QByteArray checksTemplateConfig()
{
	QJsonObject item{{"sceneNodeType", "item"}, {"id", "a"},    {"name", "Backdrop"}, {"x", 0}, {"y", 0},
			 {"scaleX", 0.0},           {"scaleY", 0.0}};
	item.insert("content", QJsonObject{{"nodeType", "ColorNode"}, {"settings", QJsonObject{{"color", 255}}}});
	const QJsonObject scene{{"name", "Stage"},
				{"sceneId", "s"},
				{"slots", QJsonObject{{"nodeType", "SlotsNode"}, {"items", QJsonArray{item}}}}};
	const QJsonObject config{
		{"nodeType", "RootNode"},
		{"scenes", QJsonObject{{"nodeType", "ScenesNode"}, {"items", QJsonArray{scene}}}},
		{"transition", QJsonObject{{"nodeType", "TransitionNode"}, {"type", "fade_transition"}}}};
	return QJsonDocument(config).toJson();
}

// A profile whose base and output sizes are both taller than wide, so that a landscape template
// does not fit its shape.
const char *const k_portrait_video = "[Video]\nBaseCX=1080\nBaseCY=1920\nOutputCX=1080\nOutputCY=1920\n"
				     "FPSType=1\nFPSInt=10\n";

const QString k_landscape_question =
	"This scene template is made for a landscape canvas. Change the canvas resolution to match it?";

class SceneTemplateChecksTest : public CollectionFilesTest {
protected:
	// Alerts are answered with `answer` from here on.
	void answerAlerts(QDialogButtonBox::StandardButton button)
	{
		// Records each alert and answers it with the given button. The button is captured by value
		// because the handler outlives this call. Calling answerAlerts again replaces the answer.
		vto::alerts::setHandler([this, button](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return int(button);
		});
	}
	// Returns a value, so it uses EXPECT: googletest's ASSERT macros work only in functions
	// returning void.
	QString templateFolder()
	{
		const QString folder = vto::test::makeTempDir("template");
		EXPECT_TRUE(vto::test::writeFile(folder + "/config.json", checksTemplateConfig()));
		return folder;
	}
	// Reads the profile's setting, which is what a change of canvas must have written, and not the
	// engine's current video size.
	uint64_t video(const char *key) const { return config_get_uint(window()->ProfileConfig(), "Video", key); }
};

TEST_F(SceneTemplateChecksTest, ATemplateOfTheCanvasShapeInstallsUnasked)
{
	// The small canvas is 320 x 180, as wide for its height as 1920 x 1080.
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	answerAlerts(QDialogButtonBox::Yes);
	// The two numbers are height, then width: 1080, 1920 is a landscape template, as the question
	// in the next test shows. "Show" becomes the new collection's name.
	EXPECT_TRUE(window()->installSceneTemplate({1080, 1920, "", templateFolder(), "Show", "t"}, true));
	EXPECT_TRUE(alerts.empty());
	EXPECT_EQ(configured("SceneCollection"), "Show");
	// 320 / 180 and 1920 / 1080 are the same ratio, so the canvas keeps its size: the shape is
	// compared, not the resolution.
	EXPECT_EQ(video("BaseCX"), 320u);
}

TEST_F(SceneTemplateChecksTest, ALandscapeTemplateOnAPortraitCanvasAsksWhetherToChangeIt)
{
	startWithAB(k_portrait_video);
	ASSERT_FALSE(HasFatalFailure());
	// The cases share one window and their order matters. Cancel leaves the canvas portrait, so
	// the second install asks again; the other way round it would already be landscape. The first
	// install also takes the name "Show", which makes the second "Show (2)".
	const struct {
		const char *what;
		QDialogButtonBox::StandardButton answer;
		const char *collection;
		uint64_t baseCx, baseCy;
	} cases[] = {
		{"kept", QDialogButtonBox::Cancel, "Show", 1080, 1920},
		{"changed", QDialogButtonBox::Yes, "Show (2)", 1920, 1080},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		alerts.clear();
		answerAlerts(c.answer);
		EXPECT_TRUE(window()->installSceneTemplate({1080, 1920, "", templateFolder(), "Show", "t"}, true))
			<< "both answers install";
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].message, k_landscape_question);
		EXPECT_EQ(configured("SceneCollection"), c.collection);
		EXPECT_EQ(video("BaseCX"), c.baseCx);
		EXPECT_EQ(video("BaseCY"), c.baseCy);
	}
}

TEST_F(SceneTemplateChecksTest, ChangingTheCanvasWhileVideoRunsIsRefused)
{
	startWithAB(k_portrait_video);
	ASSERT_FALSE(HasFatalFailure());
	answerAlerts(QDialogButtonBox::Yes);
	// A raw video consumer keeps the engine's video active, as an output does.
	auto consumer = [](void *, video_data *) {};
	// The engine refuses to reset its video while something consumes it, and this callback is
	// enough for that.
	obs_add_raw_video_callback(nullptr, consumer, nullptr);
	const bool installed = window()->installSceneTemplate({1080, 1920, "", templateFolder(), "Show", "t"}, true);
	// Removed before any check, so a failing ASSERT cannot leave it registered. Callback and
	// parameter must match those it was added with.
	obs_remove_raw_video_callback(consumer, nullptr);
	EXPECT_FALSE(installed);
	// Two alerts: the question about the canvas, answered with Yes, and then the refusal.
	ASSERT_EQ(alerts.size(), 2u);
	EXPECT_EQ(alerts[1].message, lookup_text("Resolution.InputIsActived"));
	// A text equal to its key would mean that the lookup found no translation, and the comparison
	// above could pass with two bare keys.
	EXPECT_NE(alerts[1].message, "Resolution.InputIsActived");
	// The refused change stops the whole installation: the current collection and the canvas are
	// as before.
	EXPECT_EQ(configured("SceneCollection"), "A");
	EXPECT_EQ(video("BaseCX"), 1080u);
}

TEST_F(SceneTemplateChecksTest, ATemplateForANewerProgramAsksForTheUpdate)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	answerAlerts(QDialogButtonBox::Cancel);
	// The program sets its version at start-up; this one is the project's.
	vto_set_velto_version(QVersionNumber(4, 4, 2));
	const QString update = "This scene template uses sources this version does not have. Update to version %1 "
			       "or later to use it.";
	// The comparison sign is left out of the question: ">= 9.0.0" asks for 9.0.0. A requirement
	// that cannot be read refuses the template and is quoted whole, while an empty one asks for
	// nothing.
	const struct {
		QString version;
		bool installs;
		std::vector<QString> asked;
	} cases[] = {
		{">= 9.0.0", false, {update.arg("9.0.0")}},
		{"> 9.1", false, {update.arg("9.1")}},
		{"not a version", false, {update.arg("not a version")}},
		{">= 1.0.0", true, {}},
		{"", true, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.version.toStdString());
		alerts.clear();
		// Height and width are 0 here, and the expected alerts hold no question about the canvas.
		EXPECT_EQ(window()->installSceneTemplate({0, 0, c.version, templateFolder(), "Show", "t"}, false),
			  c.installs);
		std::vector<QString> asked;
		for (const auto &alert : alerts)
			asked.push_back(alert.message);
		EXPECT_EQ(asked, c.asked);
		if (!c.asked.empty()) {
			EXPECT_EQ(alerts[0].kind, "question");
		}
	}
}

TEST_F(SceneTemplateChecksTest, AcceptingTheUpdateWithNoUpdateOfferedDownloadsNothing)
{
	startWithAB();
	ASSERT_FALSE(HasFatalFailure());
	answerAlerts(QDialogButtonBox::Ok);
	vto_set_velto_version(QVersionNumber(4, 4, 2));
	// No update server answers here: the check fails and no download page
	// opens (it would wait for the user).
	EXPECT_FALSE(window()->installSceneTemplate({0, 0, ">= 9.0.0", templateFolder(), "Show", "t"}, false));
	// Only the first alert is fixed, the question itself; the failed check may add alerts of its
	// own.
	ASSERT_FALSE(alerts.empty());
	EXPECT_EQ(alerts[0].kind, "question");
	// No dialog may be left open, as it would block whatever runs next.
	EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
	EXPECT_EQ(configured("SceneCollection"), "A");
}

TEST_F(SceneTemplateChecksTest, ATemplatesCollectionWithANewerSourceTypeGetsTheTipAfterItsLoad)
{
	// A source of the older chat type; its newer type is registered here.
	auto collection = [](std::optional<bool> fromTemplate) {
		QJsonObject chat{{"id", "velto_chat_source"}, {"versioned_id", "velto_chat_source"}, {"name", "Chat"}};
		QJsonObject scene{
			{"id", "scene"},
			{"versioned_id", "scene"},
			{"name", "Stage"},
			{"settings", QJsonObject{{"id_counter", 1},
						 {"items", QJsonArray{QJsonObject{
								   {"name", "Chat"}, {"id", 1}, {"visible", true}}}}}}};
		QJsonObject root{{"name", "T"},
				 {"current_scene", "Stage"},
				 {"scene_order", QJsonArray{QJsonObject{{"name", "Stage"}}}},
				 {"sources", QJsonArray{scene, chat}}};
		// Three states: without a value the key is left out entirely, which is different from
		// writing false.
		if (fromTemplate)
			root.insert("fromSceneTemplate", *fromTemplate);
		return QJsonDocument(root).toJson();
	};
	const QString tip = "Some sources of this scene collection have a newer version. Install the scene template "
			    "again to use it.";
	startWith({{"A", cfTestCollection("A", "Red")},
		   {"T1", collection(std::nullopt)},
		   {"T2", collection(true)},
		   {"T3", collection(false)}},
		  "A");
	ASSERT_FALSE(HasFatalFailure());
	static obs_source_info newer = [] {
		obs_source_info info = {};
		info.id = "velto_chatv2_source";
		info.type = OBS_SOURCE_TYPE_INPUT;
		info.output_flags = OBS_SOURCE_VIDEO;
		info.get_name = [](void *) { return "Chat"; };
		info.create = [](obs_data_t *, obs_source_t *) -> void * { return reinterpret_cast<void *>(1); };
		info.destroy = [](void *) {};
		info.get_width = [](void *) -> uint32_t { return 16; };
		info.get_height = [](void *) -> uint32_t { return 16; };
		info.video_render = [](void *, gs_effect_t *) {};
		return info;
	}();
	// An unknown type has no display name. Registration lasts as long as the engine runs, so the
	// type is added only if it is not there yet.
	if (!obs_source_get_display_name("velto_chatv2_source"))
		obs_register_source(&newer);
	// The launch banner is not wanted: the tip comes at once after the load.
	config_set_bool(app->GlobalConfig(), "LauncherConfig", "DontShow", true);
	// A collection without the key gets the tip just like one marked true; only an explicit false
	// keeps it away.
	const struct {
		const char *file;
		bool tipped;
	} cases[] = {{"T3", false}, {"T1", true}, {"T2", true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		alerts.clear();
		window()->Load(pathOf(c.file).toUtf8().constData(), false);
		EXPECT_TRUE(alerts.empty()) << "nothing is shown inside the load";
		// The result is ignored on purpose, because the comparison below decides. Where no tip is
		// expected the full 300 ms pass, which gives a wrong one time to appear; an expected tip
		// ends the wait early.
		vto::test::waitUntil([&] { return !alerts.empty(); }, c.tipped ? 3s : 300ms);
		std::vector<QString> shown;
		for (const auto &alert : alerts)
			shown.push_back(alert.message);
		// Comparing the whole list also catches a tip shown twice or joined by another alert.
		EXPECT_EQ(shown, c.tipped ? std::vector<QString>{tip} : std::vector<QString>{});
	}
}

} // namespace
} // namespace startup_test
