// A base window's own scene list, made when no list is registered: what the
// window alone needs to show, switch, order and save its scenes and keep its
// transitions.

#include "collection-fixture.hpp"
#include "plain-scene-list.hpp"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QSpinBox>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

class PlainSceneListTest : public CollectionTest {
protected:
	void SetUp() override
	{
		studioMaker = OBSSceneList::setMaker({});
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request.message.toStdString());
			return int(QDialogButtonBox::Ok);
		});
		CollectionTest::SetUp();
	}
	void TearDown() override
	{
		scenes.clear();
		CollectionTest::TearDown();
		vto::alerts::clearHandler();
		OBSSceneList::setMaker(studioMaker);
	}

	OBSPlainSceneList *list() { return qobject_cast<OBSPlainSceneList *>(window().SceneList()); }
	std::vector<std::string> shownRows()
	{
		std::vector<std::string> texts;
		for (int i = 0; i < list()->rowsWidget()->count(); ++i)
			texts.push_back(list()->rowsWidget()->item(i)->text().toStdString());
		return texts;
	}
	std::string currentName()
	{
		OBSSceneAutoRelease current = window().GetCurrentScene();
		return sceneNameOf(obs_scene_get_source(current));
	}
	void makeScenes(std::initializer_list<const char *> names)
	{
		for (const char *name : names)
			scenes.emplace_back(obs_scene_create(name));
		ASSERT_TRUE(vto::test::drainEvents());
	}
	void clickRow(int row) { emit list()->rowsWidget()->itemClicked(list()->rowsWidget()->item(row)); }

	OBSSceneList::Maker studioMaker;
	std::vector<OBSSceneAutoRelease> scenes;
	std::vector<std::string> alerts;
};

TEST_F(PlainSceneListTest, TakesTheFormsPlaceAndListsTheScenes)
{
	ASSERT_NE(list(), nullptr) << window().SceneList()->metaObject()->className();
	EXPECT_EQ(list()->objectName().toStdString(), "scenesFrame");
	EXPECT_EQ(window().findChildren<QWidget *>(QStringLiteral("scenesFrame")).size(), 1);
	EXPECT_EQ(list()->minimumWidth(), 160);

	makeScenes({"Stage", "Guest", "Break"});
	ASSERT_FALSE(HasFatalFailure());
	const std::vector<std::string> expected{"Stage", "Guest", "Break"};
	EXPECT_EQ(list()->getSceneOrder(), expected);
	EXPECT_EQ(shownRows(), expected);
	EXPECT_EQ(list()->getFirstSceneName(), "Stage");
	EXPECT_TRUE(list()->HasScene(scenes[1]));
	EXPECT_EQ(list()->getSceneSources().size(), 3u);
}

TEST_F(PlainSceneListTest, AClickSwitchesAndMovesKeepTheRowsInStep)
{
	makeScenes({"Stage", "Guest", "Break"});
	ASSERT_FALSE(HasFatalFailure());
	window().SetCurrentScene(obs_scene_get_source(scenes[0]), true);

	clickRow(1);
	EXPECT_TRUE(vto::test::waitUntil([&] { return currentName() == "Guest"; }, 2s)) << currentName();
	ASSERT_NE(list()->GetCurrentItem(), nullptr);
	EXPECT_EQ(sceneNameOf(obs_scene_get_source(list()->GetCurrentItem()->getScene())), "Guest");

	list()->moveSceneUp();
	EXPECT_EQ(list()->getSceneOrder(), (std::vector<std::string>{"Guest", "Stage", "Break"}));
	list()->moveSceneUp(); // already first
	list()->moveSceneDown();
	list()->moveSceneDown();
	const std::vector<std::string> moved{"Stage", "Break", "Guest"};
	EXPECT_EQ(list()->getSceneOrder(), moved);
	EXPECT_EQ(shownRows(), moved);
	EXPECT_EQ(list()->rowsWidget()->currentRow(), 2);
}

TEST_F(PlainSceneListTest, AnOrderMustNameEveryRowOnce)
{
	makeScenes({"A", "B", "C"});
	ASSERT_FALSE(HasFatalFailure());
	const std::vector<std::string> start{"A", "B", "C"};
	struct Case {
		std::vector<std::string> order;
		bool taken;
	};
	const Case cases[] = {
		{{"C", "A", "B"}, true},  {{"A", "B"}, false},           {{"A", "B", "Z"}, false},
		{{"A", "A", "B"}, false}, {{"A", "B", "C", "A"}, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.order));
		ASSERT_TRUE(list()->setSceneOrder(start));
		EXPECT_EQ(list()->setSceneOrder(c.order), c.taken);
		EXPECT_EQ(list()->getSceneOrder(), c.taken ? c.order : start);
		EXPECT_EQ(shownRows(), list()->getSceneOrder());
	}
}

TEST_F(PlainSceneListTest, RenamesFollowLibobsAndTheRowsEditorUndoably)
{
	makeScenes({"Stage", "Guest"});
	ASSERT_FALSE(HasFatalFailure());

	obs_source_set_name(obs_scene_get_source(scenes[1]), "Interview");
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			return shownRows() == std::vector<std::string>{"Stage", "Interview"};
		},
		2s));

	// A name another source has is refused, and the row keeps its own.
	list()->rowsWidget()->item(0)->setText(QStringLiteral("Interview"));
	EXPECT_EQ(alerts.size(), 1u);
	EXPECT_EQ(shownRows(), (std::vector<std::string>{"Stage", "Interview"}));
	EXPECT_EQ(sceneNameOf(obs_scene_get_source(scenes[0])), "Stage");

	list()->rowsWidget()->item(0)->setText(QStringLiteral("  Opening "));
	EXPECT_EQ(sceneNameOf(obs_scene_get_source(scenes[0])), "Opening");
	EXPECT_EQ(list()->getSceneOrder(), (std::vector<std::string>{"Opening", "Interview"}));
	window().UndoStack().undo();
	EXPECT_EQ(sceneNameOf(obs_scene_get_source(scenes[0])), "Stage");
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			return shownRows() == std::vector<std::string>{"Stage", "Interview"};
		},
		2s));
}

TEST_F(PlainSceneListTest, ARemovedCurrentSceneHandsOverToItsNeighbour)
{
	makeScenes({"Stage", "Guest", "Break"});
	ASSERT_FALSE(HasFatalFailure());
	window().SetCurrentScene(obs_scene_get_source(scenes[2]), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return list()->rowsWidget()->currentRow() == 2; }, 2s));

	obs_source_remove(obs_scene_get_source(scenes[2]));
	EXPECT_TRUE(vto::test::waitUntil([&] { return list()->getSceneCount() == 2; }, 2s));
	EXPECT_EQ(shownRows(), (std::vector<std::string>{"Stage", "Guest"}));
	EXPECT_TRUE(vto::test::waitUntil([&] { return currentName() == "Guest"; }, 2s)) << currentName();
}

TEST_F(PlainSceneListTest, TheTransitionsAndSceneOrderSurviveASaveAndLoad)
{
	makeScenes({"Stage", "Guest", "Break"});
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(list()->setSceneOrder({"Break", "Stage", "Guest"}));
	window().SetCurrentScene(obs_scene_get_source(scenes[0]), true);
	OBSDataAutoRelease dipSettings = obs_data_create();
	obs_data_set_int(dipSettings, "color", 0xFF00FF00);
	OBSSourceAutoRelease dip = obs_source_create_private("fade_to_color_transition", "Dip", dipSettings);
	list()->AddTransition(dip);
	list()->SetTransition(dip);
	list()->setTransitionDuration(450);
	EXPECT_EQ(list()->getTransitionComboBox()->currentText().toStdString(), "Dip");
	dip = nullptr;

	const std::string file = path("plain.json");
	ASSERT_TRUE(window().Save(file.c_str()));
	const nlohmann::json saved = readJson(file);
	std::vector<std::string> order;
	for (const auto &entry : saved["scene_order"])
		order.push_back(entry["name"]);
	EXPECT_EQ(order, (std::vector<std::string>{"Break", "Stage", "Guest"}));
	EXPECT_EQ(saved["current_transition"], "Dip");
	EXPECT_EQ(saved["transition_duration"], 450);
	ASSERT_EQ(saved["transitions"].size(), 1u);
	EXPECT_EQ(saved["transitions"][0]["id"], "fade_to_color_transition");
	EXPECT_EQ(saved["transitions"][0]["settings"]["color"], 0xFF00FF00);

	scenes.clear();
	window().ClearSceneData();
	EXPECT_EQ(list()->getSceneCount(), 0);
	EXPECT_EQ(list()->rowsWidget()->count(), 0);
	window().Load(file.c_str(), false);
	EXPECT_EQ(list()->getSceneOrder(), (std::vector<std::string>{"Break", "Stage", "Guest"}));
	EXPECT_EQ(shownRows(), list()->getSceneOrder());
	EXPECT_EQ(currentName(), "Stage");
	ASSERT_NE(list()->currentTransition(), nullptr);
	EXPECT_STREQ(obs_source_get_name(list()->currentTransition()), "Dip");
	EXPECT_EQ(list()->getTransitionComboBox()->currentText().toStdString(), "Dip");
	EXPECT_EQ(list()->transitionDuration(), 450);
	EXPECT_EQ(list()->getTransitionDurationWidget()->value(), 450);
	OBSSourceAutoRelease output = obs_get_output_source(0);
	EXPECT_EQ(output.Get(), list()->currentTransition()) << "the picker's transition is the output's";
	EXPECT_TRUE(alerts.empty()) << alerts.front();
}

} // namespace
} // namespace obsui_test
