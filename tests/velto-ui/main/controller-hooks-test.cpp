// The controller's hooks for scenes and sources, on the real engine with the
// studio's own source modules: free names, the region source, deleting with
// undo.

#include "collection-fixture.hpp"
#include "journal-records.hpp"
#include "plugin-modules.h"

#include "VTOBasic.h"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneListView.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QRect>

#include <obs-frontend-api.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace controller_hooks_test {
namespace {

class StudioWindow : public VTOBasic {
public:
	void endStartup() { EndStartupDeferral(); }
	using OBSBasic::UndoStack;
};

void drain()
{
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
}

std::vector<std::string> item_names(obs_scene_t *scene)
{
	std::vector<std::string> names;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *data) {
			static_cast<std::vector<std::string> *>(data)->push_back(
				obs_source_get_name(obs_sceneitem_get_source(item)));
			return true;
		},
		&names);
	return names;
}

class HooksTest : public obsui_test::CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		if (HasFatalFailure())
			return;
		for (const char *module : {"velto-sticker-source", "velto-monitor-capture"})
			ASSERT_NE(vto::test::loadStudioModule(module), nullptr) << module;
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return int(QDialogButtonBox::Yes);
		});
		auto *made = new StudioWindow;
		main.reset(made);
		made->InitOBSCallbacks();
		made->endStartup();
		scene = obs_scene_create("Main");
		studio().SetCurrentScene(OBSSource(obs_scene_get_source(scene)), true);
		ASSERT_TRUE(vto::test::waitUntil([&] { return current() == scene.Get(); }, 5s));
	}
	void TearDown() override
	{
		vto_set_app_exiting(false);
		scene = nullptr;
		// A properties window still open may ask on its way.
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::No); });
		CollectionTest::TearDown();
		vto::alerts::clearHandler();
	}
	StudioWindow &studio() { return static_cast<StudioWindow &>(window()); }
	obs_scene_t *current()
	{
		OBSSceneAutoRelease now = window().GetCurrentScene();
		return now.Get();
	}

	OBSSceneAutoRelease scene;
	std::vector<vto::alerts::AlertRequest> alerts;
};

TEST_F(HooksTest, ANewSourceTakesTheFirstFreeNameOfItsType)
{
	const std::string d = obs_source_get_display_name("color_source");
	const struct {
		std::vector<std::string> existing;
		std::string expected;
	} cases[] = {
		{{}, d},
		{{d}, d + " 2"},
		{{d, d + " 2"}, d + " 3"},
		{{d + " 2"}, d},
		{{d, d + " 3"}, d + " 2"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.expected);
		std::vector<OBSSourceAutoRelease> held;
		for (const std::string &name : c.existing)
			held.emplace_back(colorSource(name.c_str()));
		OBSSource made;
		ASSERT_TRUE(studio().CreateSource("color_source", made));
		EXPECT_EQ(obs_source_get_name(made), c.expected);
		EXPECT_TRUE(alerts.empty());
	}
}

TEST_F(HooksTest, ARegionRectangleMakesAFocusedRegionSourceInTheCurrentScene)
{
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("journal")));
	const QRect rect(10, 20, 300, 200);
	// As the region capture calls it, by name.
	ASSERT_TRUE(QMetaObject::invokeMethod(&studio(), "AddSelectRegionSource", Qt::DirectConnection,
					      Q_ARG(const char *, "velto_region_source"), Q_ARG(QRect, rect)));
	const std::vector<std::string> names = item_names(scene);
	ASSERT_EQ(names.size(), 1u);
	OBSSourceAutoRelease source = obs_get_source_by_name(names[0].c_str());
	ASSERT_TRUE(source);
	EXPECT_STREQ(obs_source_get_id(source), "velto_region_source");
	EXPECT_EQ(names[0], obs_source_get_display_name("velto_region_source"));
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	OBSDataAutoRelease region = obs_data_get_obj(settings, "region_select");
	ASSERT_TRUE(region);
	EXPECT_EQ(obs_data_get_int(region, "left"), 10);
	EXPECT_EQ(obs_data_get_int(region, "top"), 20);
	EXPECT_EQ(obs_data_get_int(region, "width"), 300);
	EXPECT_EQ(obs_data_get_int(region, "height"), 200);

	QWidget *properties = studio().getPropertiesWindow();
	ASSERT_NE(properties, nullptr);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return properties->isActiveWindow() && QApplication::focusWidget() != nullptr; }, 5s));

	drain();
	const auto records = vto::test::journalRecords();
	const auto added = vto::test::findMessage(records, "User add source: velto_region_source");
	ASSERT_FALSE(added.is_null());

	// A second region gets the next free name.
	studio().AddSelectRegionSource("velto_region_source", QRect(0, 0, 50, 50));
	EXPECT_EQ(item_names(scene).size(), 2u);
	EXPECT_EQ(item_names(scene)[1], names[0] + " 2");
}

TEST_F(HooksTest, AnEmptyRectangleCreatesNothing)
{
	for (const QRect &rect : {QRect(10, 20, 0, 100), QRect(10, 20, 100, 0), QRect()}) {
		studio().AddSelectRegionSource("velto_region_source", rect);
		EXPECT_TRUE(item_names(scene).empty());
	}
	EXPECT_EQ(studio().getPropertiesWindow(), nullptr);
	OBSSourceAutoRelease none = obs_get_source_by_name(obs_source_get_display_name("velto_region_source"));
	EXPECT_FALSE(none);
}

TEST_F(HooksTest, DeletingAnItemAsksThenUndoPutsItBackAndRedoRemovesIt)
{
	OBSSourceAutoRelease fill = colorSource("Fill");
	OBSSceneItem item = obs_scene_add(scene, fill);
	ASSERT_TRUE(item);
	studio().DeleteSceneItem(item);
	ASSERT_EQ(alerts.size(), 1u) << "asked first";
	EXPECT_TRUE(item_names(scene).empty());

	studio().UndoStack().undo();
	ASSERT_TRUE(vto::test::waitUntil([&] { return item_names(scene) == std::vector<std::string>{"Fill"}; }, 5s));
	studio().UndoStack().redo();
	ASSERT_TRUE(vto::test::waitUntil([&] { return item_names(scene).empty(); }, 5s));

	// A declined question removes nothing.
	OBSSceneItem again = obs_scene_add(scene, fill);
	vto::alerts::setHandler([](const vto::alerts::AlertRequest &) { return int(QDialogButtonBox::No); });
	studio().DeleteSceneItem(again);
	EXPECT_EQ(item_names(scene), std::vector<std::string>{"Fill"});
}

TEST_F(HooksTest, ARealTimeSwitchDuringALoadWaitsForTheCollectionChange)
{
	auto tips = [&] {
		return std::count_if(alerts.begin(), alerts.end(), [](const vto::alerts::AlertRequest &a) {
			return a.message == "Scene.Realtime.Limit.Tips";
		});
	};
	{
		std::vector<OBSSceneAutoRelease> more;
		for (int i = 0; i < 10; ++i)
			more.emplace_back(obs_scene_create(("S" + std::to_string(i)).c_str()));
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return VTOSceneDataManager::instance()->getSceneCount() == 11; }, 5s));
		drain();
		ASSERT_TRUE(window().Save(path("eleven.json").c_str()));
		for (auto &s : more)
			obs_source_remove(obs_scene_get_source(s));
		obs_source_remove(obs_scene_get_source(scene));
	}
	scene = nullptr;
	drain();
	alerts.clear();
	studio().setSceneDisplayMethod(0);
	studio().resize(800, 600);
	studio().show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return studio().isVisible(); }, 5s));

	window().Load(path("eleven.json").c_str(), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return VTOSceneDataManager::instance()->getSceneCount() == 11; }, 5s));
	ASSERT_TRUE(vto::test::waitUntil([&] { return studio().isSceneDisplayTipPending(); }, 5s));
	drain();
	EXPECT_EQ(tips(), 0) << "not in the middle of the load";
	EXPECT_EQ(studio().SceneList()->sceneDisplayMethod(), 1);

	VTOBasic::frontendEventHandler(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED, &studio());
	EXPECT_EQ(tips(), 1);
	EXPECT_FALSE(studio().isSceneDisplayTipPending());
	VTOBasic::frontendEventHandler(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED, &studio());
	EXPECT_EQ(tips(), 1) << "once";

	// Above ten scenes the menu offers no real time.
	QMenu *menu = studio().createSceneDisplayMethodMenu();
	emit menu->aboutToShow();
	const QList<QAction *> actions = menu->actions();
	ASSERT_EQ(actions.size(), 3);
	EXPECT_FALSE(actions[0]->isEnabled());
	EXPECT_TRUE(actions[1]->isEnabled() && actions[2]->isEnabled());
	delete menu;
}

} // namespace
} // namespace controller_hooks_test
