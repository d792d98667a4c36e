// The main window's scene list over the registry: scenes made on libobs
// threads, the saved order's rule, and the front-end API's scene order.

#include "collection-fixture.hpp"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneListView.h"
#include "scene/VTOScrollAreaContent.h"

#include <harness/test-env.h>

#include <obs-frontend-api.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

// Drives scene creation through libobs, often from a worker thread, and reads the result back from
// the VTOSceneDataManager singleton and from the window's list. A scene's registry entry is there
// as soon as its creation returns, while its tile comes later on the UI thread. The tests
// therefore check the count at once but poll for the tile.
class SceneListTest : public CollectionTest {
protected:
	// Tiles are made once the list has been shown.
	void showList()
	{
		window().resize(800, 600);
		// Goes up from the list to the top-level window, because a widget is visible only when its
		// ancestors are shown too.
		for (QWidget *widget = window().SceneList(); widget; widget = widget->parentWidget())
			widget->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return window().SceneList()->isVisible(); }, 5s));
	}

	static VTOSceneDataManager *manager() { return VTOSceneDataManager::instance(); }

	// Copies each name into a std::string, so the result stays valid after the caller frees the
	// source list.
	static std::vector<std::string> names(const obs_frontend_source_list &list)
	{
		std::vector<std::string> out;
		for (size_t i = 0; i < list.sources.num; ++i)
			out.emplace_back(obs_source_get_name(list.sources.array[i]));
		return out;
	}
};

TEST_F(SceneListTest, ASceneMadeOnAWorkerIsListedAtOnceAndGetsItsTileLater)
{
	showList();
	// Both flags start at the value that fails the checks below, so a worker that never sets them
	// cannot pass.
	std::atomic<bool> listed = false;
	std::atomic<bool> hadTile = true;
	OBSScene made;
	std::thread worker([&] {
		OBSSceneAutoRelease scene = obs_scene_create("Worker");
		listed = manager()->getSceneCount() == 1 && manager()->findSceneSource(obs_scene_get_source(scene));
		hadTile = manager()->findScene("Worker") != nullptr;
		// Takes a reference of its own, since the auto-release drops the creation reference when
		// the lambda ends and the pointer is compared later.
		made = scene.Get();
	});
	// The join blocks the UI thread without running its events, so no queued tile can be made
	// before the checks that follow.
	worker.join();
	EXPECT_TRUE(listed) << "listed before the worker went on";
	EXPECT_FALSE(hadTile) << "the tile is made on the UI thread";
	EXPECT_EQ(manager()->findScene("Worker"), nullptr) << "not during the creation";

	ASSERT_TRUE(vto::test::waitUntil([&] { return manager()->findScene("Worker") != nullptr; }, 2s));
	VTOSceneItemView *tile = manager()->findScene("Worker");
	EXPECT_EQ(tile->parent(), qobject_cast<VTOSceneListView *>(window().SceneList())->scrollContent());
	EXPECT_EQ(tile->getScene().Get(), made.Get());
	EXPECT_EQ(manager()->getSceneItems().front().scene.Get(), nullptr) << "the tile took the reference";
	EXPECT_TRUE(window().SceneList()->HasScene(made));
}

TEST_F(SceneListTest, ASceneRemovedBeforeItsTileIsMadeGetsNone)
{
	std::thread worker([&] {
		OBSSceneAutoRelease scene = obs_scene_create("Brief");
		obs_source_remove(obs_scene_get_source(scene));
	});
	worker.join();
	ASSERT_TRUE(vto::test::waitUntil([&] { return manager()->getSceneCount() == 0; }, 2s));
	// A predicate that is never true turns the wait into 50 ms of event handling, time for a late
	// tile to turn up. The false it returns is expected and ignored.
	vto::test::waitUntil([] { return false; }, 50ms);
	EXPECT_EQ(manager()->findScene("Brief"), nullptr);
	EXPECT_TRUE(qobject_cast<VTOSceneListView *>(window().SceneList())
			    ->scrollContent()
			    ->findChildren<VTOSceneItemView *>()
			    .isEmpty());
}

TEST_F(SceneListTest, TheSavedOrderAppliesOnlyWhenItNamesEveryScene)
{
	for (const char *name : {"A", "B", "C"})
		OBSSceneAutoRelease scene = obs_scene_create(name);
	VTOSceneListView *list = qobject_cast<VTOSceneListView *>(window().SceneList());
	using Names = std::vector<std::string>;
	// Two names for three rows leave B out. The next order has the right length but repeats A, so
	// comparing lengths alone would let it through.
	EXPECT_FALSE(list->setSceneOrder({"C", "A"}));
	EXPECT_FALSE(list->setSceneOrder({"C", "A", "A"})) << "a name twice would drop B";
	EXPECT_FALSE(list->setSceneOrder({}));
	// A refused order must leave the rows untouched, not half sorted.
	EXPECT_EQ(list->getSceneOrder(), (Names{"A", "B", "C"}));
	EXPECT_TRUE(list->setSceneOrder({"C", "A", "B"}));
	EXPECT_EQ(list->getSceneOrder(), (Names{"C", "A", "B"}));
	EXPECT_EQ(list->getFirstSceneName(), "C");
}

// Two rows of one name (a registry filled by hand; libobs itself keeps names
// apart) are taken by the saved order in list order, each once.
TEST_F(SceneListTest, TheSavedOrderTakesRowsOfOneNameInListOrder)
{
	for (const char *name : {"A", "B", "C"})
		OBSSceneAutoRelease scene = obs_scene_create(name);
	// The entries are edited in a local list; the registry changes when setSceneItems hands them
	// back.
	SceneEntryList entries = manager()->getSceneItems();
	ASSERT_EQ(entries.size(), 3);
	// Two rows will share a name, so rows are told apart by their sources instead.
	const OBSWeakSource first = entries[0].source;
	const OBSWeakSource third = entries[2].source;
	entries[2].name = QStringLiteral("A");
	manager()->setSceneItems(entries);

	VTOSceneListView *list = qobject_cast<VTOSceneListView *>(window().SceneList());
	using Names = std::vector<std::string>;
	EXPECT_FALSE(list->setSceneOrder({"B", "A"})) << "one A left out";
	EXPECT_FALSE(list->setSceneOrder({"B", "A", "C"})) << "no row named C any more";
	// The rows are now A, B, A. B takes row 1, the first A takes row 0 and the second A row 2, so
	// the old rows end up in the order 1, 0, 2.
	ASSERT_TRUE(list->setSceneOrder({"B", "A", "A"}));
	EXPECT_EQ(list->getSceneOrder(), (Names{"B", "A", "A"}));
	const SceneEntryList ordered = manager()->getSceneItems();
	ASSERT_EQ(ordered.size(), 3);
	EXPECT_EQ(ordered[1].source.Get(), first.Get()) << "the first A of the list comes first";
	EXPECT_EQ(ordered[2].source.Get(), third.Get());
	// Back to the same order by the same rule: the first A is still first.
	ASSERT_TRUE(list->setSceneOrder({"A", "B", "A"}));
	const SceneEntryList again = manager()->getSceneItems();
	EXPECT_EQ(again[0].source.Get(), first.Get());
	EXPECT_EQ(again[2].source.Get(), third.Get());
}

TEST_F(SceneListTest, TheFrontEndListsScenesInTheRegistrysOrder)
{
	for (const char *name : {"A", "B", "C", "D"})
		OBSSceneAutoRelease scene = obs_scene_create(name);
	// The target is the position after the move: A leaves index 0 and ends at index 2, which gives
	// B, C, A, D.
	manager()->moveInList(0, 2);

	// Must start zeroed, as the front-end call appends to it. The free call then releases both the
	// array and the source references.
	obs_frontend_source_list scenes = {};
	obs_frontend_get_scenes(&scenes);
	EXPECT_EQ(names(scenes), (std::vector<std::string>{"B", "C", "A", "D"}));
	obs_frontend_source_list_free(&scenes);

	// From a plug-in's thread too.
	std::vector<std::string> fromThread;
	// The UI thread sits in join() meanwhile, so the call has to finish without it; waiting for a
	// queued UI turn here would deadlock.
	std::thread plugin([&] {
		obs_frontend_source_list other = {};
		obs_frontend_get_scenes(&other);
		fromThread = names(other);
		obs_frontend_source_list_free(&other);
	});
	plugin.join();
	EXPECT_EQ(fromThread, (std::vector<std::string>{"B", "C", "A", "D"}));
}

TEST_F(SceneListTest, ScenesListedBeforeTheFirstShowGetTheirTilesThen)
{
	OBSSceneAutoRelease early = obs_scene_create("Early");
	// Events run for 50 ms while the list is still hidden, which shows that the tile waits for the
	// first show and not just for a turn of the event loop.
	vto::test::waitUntil([] { return false; }, 50ms);
	EXPECT_EQ(manager()->getSceneCount(), 1);
	EXPECT_EQ(manager()->findScene("Early"), nullptr);
	showList();
	ASSERT_NE(manager()->findScene("Early"), nullptr);
	EXPECT_EQ(manager()->findScene("Early")->getScene().Get(), early.Get());
}

TEST_F(SceneListTest, TheCurrentSceneIsTheCurrentTileAndLaidOut)
{
	showList();
	OBSSceneAutoRelease stage = obs_scene_create("Stage");
	OBSSceneAutoRelease spare = obs_scene_create("Spare");
	window().SetCurrentScene(OBSSource(obs_scene_get_source(spare)), true);
	VTOSceneListView *list = qobject_cast<VTOSceneListView *>(window().SceneList());
	ASSERT_NE(list->GetCurrentItem(), nullptr);
	EXPECT_EQ(list->GetCurrentItem()->getName(), "Spare");
	EXPECT_EQ(list->currentItemName(), "Spare");
	// Text rows are 40 pixels high, so Spare, the second scene, belongs at y = 1 * 40.
	ASSERT_TRUE(vto::test::waitUntil([&] { return manager()->findScene("Spare")->y() == 40; }, 2s))
		<< "text rows, one under the other";

	// The rename is made in libobs and reaches the list afterwards, hence the wait. One match then
	// shows that the row was renamed and not added a second time.
	obs_source_set_name(obs_scene_get_source(spare), "Renamed");
	ASSERT_TRUE(vto::test::waitUntil([&] { return list->currentItemName() == "Renamed"; }, 2s));
	EXPECT_EQ(list->findItemsByName("Renamed").size(), 1);
}

} // namespace
} // namespace obsui_test
