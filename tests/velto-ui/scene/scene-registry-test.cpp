// The scene registry as tables of operations on real tiles, and the
// draw-pen canvases it keeps in step.

#include "main/VTODrawPen/VTODrawPenMgr.h"
#include "scene-collection-texts.hpp"
#include "scene/VTOSceneDataManager.h"
#include "scene/VTOSceneDisplay.h"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <thread>

#include <memory>
#include <vector>

namespace {

// The registry and the pen manager are both reached through instance(), so what one case leaves in
// them would be there for the next. Each case therefore gets a config file of its own with
// "Studio" as the current collection, and TearDown empties the registry again.
class SceneRegistryTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		const QString file = vto::test::makeTempDir("registry") + "/global.ini";
		ASSERT_EQ(config_open(&config, file.toUtf8().constData(), CONFIG_OPEN_ALWAYS), CONFIG_SUCCESS);
		// The collection name is in the config before the registry is given it, so its first look
		// already finds "Studio".
		useCollection("Studio");
		VTOSceneDataManager::setConfigForTesting(config);
	}

	void TearDown() override
	{
		// The order matters: clear() gives up the tiles, flushDeletes() carries out their deferred
		// deletion, and the registry lets go of the config before it is closed, so it never holds
		// a closed one.
		manager()->clear();
		flushDeletes();
		views.clear();
		VTOSceneDataManager::setConfigForTesting(nullptr);
		config_close(config);
	}

	static VTOSceneDataManager *manager() { return VTOSceneDataManager::instance(); }
	static VTODrawPenMgr *pens() { return VTODrawPenMgr::instance(); }
	// No event loop runs between the steps of a case, so an object given to deleteLater() would
	// stay alive. This delivers the pending deletions at once; the null receiver means those of
	// all objects.
	static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

	void useCollection(const char *file) { set_collection_file_setting(config, file); }

	// The tile has no parent and the fixture never deletes it. The QPointer kept in views only
	// watches: it turns null when the tile is destroyed, which is how a case can tell that the
	// registry deleted it.
	VTOSceneItemView *view(const QString &name)
	{
		auto *made = new VTOSceneItemView(name, nullptr, DisplayMethodText);
		views.emplace_back(made);
		return made;
	}

	// Adds one tile per letter, in order.
	void addScenes(const QString &letters)
	{
		for (const QChar letter : letters)
			manager()->addScene(letter, view(letter));
	}

	// Joins the names the entries hold, not the names the tiles give, with no separator: A, Stage,
	// C reads "AStageC". The two kinds of name can differ after SetName, and some cases rely on
	// that.
	static QString order(const QString &key = QString())
	{
		QString names;
		for (const SceneEntry &entry : manager()->getSceneItems(key))
			names += entry.name;
		return names;
	}

	config_t *config = nullptr;
	std::vector<QPointer<VTOSceneItemView>> views;
};

// A second addScene of "B" must not append: the order stays "ABC" and the count 3, while findScene
// already gives the new tile.
TEST_F(SceneRegistryTest, AddingAListedNameReplacesItsViewInPlace)
{
	addScenes("ABC");
	VTOSceneItemView *replacement = view("B");
	manager()->addScene("B", replacement);
	EXPECT_EQ(order(), "ABC");
	EXPECT_EQ(manager()->findScene("B"), replacement);
	EXPECT_EQ(manager()->getSceneCount(), 3);
	EXPECT_EQ(manager()->findScene("Z"), nullptr);
}

struct RemoveCase {
	const char *scenes;
	const char *removed;
	const char *expectedNext; // "" for null
	const char *left;
};

class RemoveTest : public SceneRegistryTest, public testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveTest, ReturnsTheNextViewElseThePreviousAndTellsThePens)
{
	const RemoveCase &c = GetParam();
	addScenes(c.scenes);
	// Gives the pens a canvas of that name even for "X", which the registry does not list, so that
	// the check below has something to see dropped.
	pens()->addScene(c.removed);
	// Taken before the removal, as the name cannot be looked up afterwards. For the unlisted "X"
	// it is null from the start, and the last check then holds by itself.
	QPointer<VTOSceneItemView> gone = manager()->findScene(c.removed);

	VTOSceneItemView *next = manager()->removeScene(c.removed);
	// A null QString equals an empty one, so a null view matches the "" of the table.
	EXPECT_EQ(next ? next->getName() : QString(), QString(c.expectedNext));
	EXPECT_EQ(order(), c.left);
	EXPECT_FALSE(pens()->hasScene(c.removed)) << "told even when nothing was listed";
	flushDeletes();
	EXPECT_TRUE(gone.isNull()) << "the removed tile is deleted";
}

// Without B, the follower C is returned. D is last, so the one before it, C, is returned instead.
// A alone leaves nobody, and X is not listed, so both give null.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveTest,
			 testing::Values(RemoveCase{"ABCD", "B", "C", "ACD"}, RemoveCase{"ABCD", "D", "C", "ABC"},
					 RemoveCase{"A", "A", "", ""}, RemoveCase{"AB", "X", "", "AB"}));

TEST_F(SceneRegistryTest, RemovingSwitchesTheTileOff)
{
	addScenes("AB");
	VTOSceneItemView *a = manager()->findScene("A");
	auto *display = a->findChild<VTOSceneDisplay *>();
	ASSERT_NE(display, nullptr);
	// Switched on first, so that the false below can only come from the removal.
	a->SetRenderFlag(true);
	// The display is read after its tile was removed. That relies on the deletion being deferred:
	// flushDeletes() must not run between the two lines.
	manager()->removeScene("A");
	EXPECT_FALSE(display->GetRenderFlag());
}

TEST_F(SceneRegistryTest, RenameKeepsThePositionAndMovesTheCanvas)
{
	addScenes("ABC");
	// Kept to compare identity: after the rename the same canvas must be found under "Stage", not
	// a new one of equal content.
	const auto canvas = pens()->drawing("B");
	ASSERT_NE(canvas, nullptr);
	manager()->renameScene("B", "Stage");
	EXPECT_EQ(order(), "AStageC");
	EXPECT_FALSE(pens()->hasScene("B"));
	EXPECT_EQ(pens()->drawing("Stage"), canvas) << "the strokes follow the name";

	// Renaming a scene that is not listed must neither add an entry nor make a canvas for the new
	// name.
	manager()->renameScene("Nowhere", "Else");
	EXPECT_EQ(order(), "AStageC");
	EXPECT_FALSE(pens()->hasScene("Else"));
}

struct MoveCase {
	const char *what;
	// A plain function pointer, so the lambdas of the table must capture nothing; they get the
	// registry as their argument.
	void (*move)(VTOSceneDataManager *);
	const char *scenes;
	const char *expected;
};

class MoveTest : public SceneRegistryTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, GivesTheOrder)
{
	addScenes(GetParam().scenes);
	GetParam().move(manager());
	EXPECT_EQ(order(), GetParam().expected);
}

// A list move names the final index: 0 to 2 turns ABCD into BCAD. A grid move takes source row and
// column, target row and column, then the number of columns, and puts the tile before the one in
// the target cell. With 2 columns, (0,0) to (1,1) is index 0 to 1*2+1 = 3, so A lands before D:
// BCADE. A target cell past the last tile means the end, but a source cell past it, or a list
// index outside 0 to 3, changes nothing.
INSTANTIATE_TEST_SUITE_P(
	Moves, MoveTest,
	testing::Values(
		MoveCase{"list_0_to_2", [](VTOSceneDataManager *m) { m->moveInList(0, 2); }, "ABCD", "BCAD"},
		MoveCase{"list_3_to_0", [](VTOSceneDataManager *m) { m->moveInList(3, 0); }, "ABCD", "DABC"},
		MoveCase{"list_out_of_range", [](VTOSceneDataManager *m) { m->moveInList(1, 4); }, "ABCD", "ABCD"},
		MoveCase{"list_negative", [](VTOSceneDataManager *m) { m->moveInList(-1, 2); }, "ABCD", "ABCD"},
		MoveCase{"grid_A_to_D", [](VTOSceneDataManager *m) { m->moveInGrid(0, 0, 1, 1, 2); }, "ABCDE", "BCADE"},
		MoveCase{"grid_E_to_B", [](VTOSceneDataManager *m) { m->moveInGrid(2, 0, 0, 1, 2); }, "ABCDE", "AEBCD"},
		MoveCase{"grid_past_the_end", [](VTOSceneDataManager *m) { m->moveInGrid(0, 0, 2, 1, 2); }, "ABCDE",
			 "BCDEA"},
		MoveCase{"grid_after_a_full_row", [](VTOSceneDataManager *m) { m->moveInGrid(0, 1, 2, 0, 2); }, "ABCD",
			 "ACDB"},
		MoveCase{"grid_same_cell", [](VTOSceneDataManager *m) { m->moveInGrid(1, 0, 1, 0, 2); }, "ABCD",
			 "ABCD"},
		MoveCase{"grid_source_past_the_end", [](VTOSceneDataManager *m) { m->moveInGrid(2, 0, 0, 0, 2); },
			 "ABCD", "ABCD"},
		MoveCase{"last_to_1", [](VTOSceneDataManager *m) { m->moveLastTo(1); }, "ABCD", "ADBC"},
		MoveCase{"last_to_out_of_range", [](VTOSceneDataManager *m) { m->moveLastTo(4); }, "ABCD", "ABCD"},
		MoveCase{"top", [](VTOSceneDataManager *m) { m->moveToTop("C"); }, "ABCD", "CABD"},
		MoveCase{"top_of_first", [](VTOSceneDataManager *m) { m->moveToTop("A"); }, "ABCD", "ABCD"},
		MoveCase{"up_of_first", [](VTOSceneDataManager *m) { m->moveUp("A"); }, "ABCD", "ABCD"},
		MoveCase{"up", [](VTOSceneDataManager *m) { m->moveUp("C"); }, "ABCD", "ACBD"},
		MoveCase{"down", [](VTOSceneDataManager *m) { m->moveDown("B"); }, "ABCD", "ACBD"},
		MoveCase{"down_of_last", [](VTOSceneDataManager *m) { m->moveDown("D"); }, "ABCD", "ABCD"},
		MoveCase{"bottom", [](VTOSceneDataManager *m) { m->moveToBottom("A"); }, "ABCD", "BCDA"},
		MoveCase{"unknown_name", [](VTOSceneDataManager *m) { m->moveToTop("Z"); }, "ABCD", "ABCD"}),
	[](const testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.what); });

TEST_F(SceneRegistryTest, AListMoveTakesTheTilesCurrentName)
{
	addScenes("ABC");
	// Changes only the tile; its entry is still listed as "A". The move then takes the name anew
	// from the tile, so the entry becomes "Renamed" as well as going last.
	manager()->findScene("A")->SetName("Renamed");
	manager()->moveInList(0, 2);
	EXPECT_EQ(order(), "BCRenamed");
}

TEST_F(SceneRegistryTest, AnEmptyKeyIsTheCurrentCollectionReadEachCall)
{
	addScenes("AB");
	EXPECT_EQ(VTOSceneDataManager::currentCollectionKey(), "Studio");
	EXPECT_EQ(order("Studio"), order());
	EXPECT_EQ(manager()->getSceneCount("Studio"), 2);

	// Only the setting changes; the registry is not told. The count of 0 shows that an empty key
	// is looked up in the config at every call, while the "Studio" list stays as it was.
	useCollection("Other");
	EXPECT_EQ(manager()->getSceneCount(), 0) << "the key is not cached";
	EXPECT_EQ(manager()->getSceneCount("Studio"), 2);
	EXPECT_TRUE(manager()->getSceneItems("Missing").isEmpty());
	EXPECT_EQ(manager()->removeScene("A"), nullptr) << "only the current collection";
	EXPECT_EQ(manager()->getSceneCount("Studio"), 2);
}

TEST_F(SceneRegistryTest, TheKeyAnotherThreadReadsIsAlwaysAWholeNameWhileTheMainThreadSwitches)
{
	// Long names: each write frees the text the last one left.
	const std::string first(300, 'a');
	// The lengths differ, so a read that mixed the two texts or saw a freed one would equal
	// neither name.
	const std::string second(500, 'b');
	const QString names[2] = {QString::fromStdString(first), QString::fromStdString(second)};
	// Set before the reader starts; otherwise it could still read "Studio" and count that as torn.
	useCollection(first.c_str());
	std::atomic<bool> stop{false};
	std::atomic<int> reads{0};
	std::atomic<int> torn{0};
	// The reader only counts, in atomics, and the main thread judges the total after the join.
	std::thread reader([&] {
		while (!stop.load()) {
			const QString key = VTOSceneDataManager::currentCollectionKey();
			if (key != names[0] && key != names[1])
				++torn;
			++reads;
		}
	});
	// At least 20000 switches, and more until the reader has managed 1000 reads, so a thread that
	// starts late still overlaps with the writes. The first switch goes to the second name, as the
	// first is already set.
	for (int i = 0; i < 20000 || reads.load() < 1000; ++i)
		useCollection(i % 2 ? first.c_str() : second.c_str());
	stop = true;
	reader.join();
	EXPECT_EQ(torn.load(), 0);
}

TEST_F(SceneRegistryTest, RenamingTheCollectionMovesItsList)
{
	addScenes("AB");
	// Moves the list to the new key but leaves the setting alone: the current collection is still
	// "Studio", now empty, until the case switches to "Stage" itself.
	manager()->renameCollection("Studio", "Stage");
	EXPECT_EQ(manager()->getSceneCount(), 0);
	useCollection("Stage");
	EXPECT_EQ(order(), "AB");

	// The target key holds a list here, which must not be overwritten with nothing when the source
	// is unknown.
	manager()->renameCollection("Missing", "Stage");
	EXPECT_EQ(order(), "AB") << "an unknown key changes nothing";
}

TEST_F(SceneRegistryTest, SetSceneItemsReplacesTheList)
{
	addScenes("ABC");
	SceneEntryList reversed = manager()->getSceneItems();
	std::reverse(reversed.begin(), reversed.end());
	manager()->setSceneItems(reversed);
	EXPECT_EQ(order(), "CBA");
}

TEST_F(SceneRegistryTest, ClearDeletesEveryTileAndDropsEveryCanvas)
{
	addScenes("AB");
	// Tiles in two collections, with "Other" current: clear() has to reach the lists that are not
	// current too, so A and B must go as well as C.
	useCollection("Other");
	addScenes("C");
	manager()->clear();
	flushDeletes();
	for (const auto &made : views)
		EXPECT_TRUE(made.isNull());
	EXPECT_TRUE(pens()->sceneNames().isEmpty());
	EXPECT_EQ(manager()->getSceneCount("Studio"), 0);
	EXPECT_EQ(manager()->firstSceneName(), QString());
}

TEST_F(SceneRegistryTest, FirstSceneNameIsThatOfTheFirstKeysTile)
{
	useCollection("B-collection");
	// Filled first, yet its key sorts second. While "A-collection" is empty the search goes on to
	// X; once that holds a tile, its key comes first. The answer is then "Shown", the tile's name,
	// although the entry is listed as "Q".
	addScenes("XY");
	useCollection("A-collection");
	EXPECT_EQ(manager()->firstSceneName(), "X") << "an empty list is passed over";
	addScenes("Q");
	manager()->findScene("Q")->SetName("Shown");
	EXPECT_EQ(manager()->firstSceneName(), "Shown") << "key order; the tile's own name";
}

TEST_F(SceneRegistryTest, APendingSceneGetsItsViewByName)
{
	// The entry is counted but has no view, so a lookup gives null and firstSceneName() has no
	// tile to ask. The later addScene fills this same entry rather than adding a second: the count
	// stays 1.
	manager()->addPendingScene("Worker", nullptr, {});
	ASSERT_EQ(manager()->getSceneCount(), 1);
	EXPECT_EQ(manager()->findScene("Worker"), nullptr) << "listed before it has a tile";
	EXPECT_EQ(manager()->firstSceneName(), QString());

	VTOSceneItemView *tile = view("Worker");
	manager()->addScene("Worker", tile);
	EXPECT_EQ(manager()->getSceneCount(), 1);
	EXPECT_EQ(manager()->findScene("Worker"), tile);
	EXPECT_TRUE(pens()->hasScene("Worker"));
}

// Two entries of one name, however they came to share it: every search by
// name takes the first, and the second once the first has gone.
struct SharedNameCase {
	const char *what;
	const char *scenes;
	void (*make)(VTOSceneDataManager *registry); // leaves the names "ABA"
};

class SharedNameTest : public SceneRegistryTest, public testing::WithParamInterface<SharedNameCase> {};

TEST_P(SharedNameTest, TheFirstEntryOfTheNameIsTheOneFoundChangedAndRemoved)
{
	addScenes(GetParam().scenes);
	GetParam().make(manager());
	ASSERT_EQ(order(), "ABA");
	const SceneEntryList before = manager()->getSceneItems();
	// The two tiles are told apart by position, since their entries share the name: index 0 and
	// index 2 of "ABA".
	VTOSceneItemView *first = before[0].view;
	VTOSceneItemView *second = before[2].view;
	ASSERT_NE(first, second);
	EXPECT_EQ(manager()->findScene("A"), first);

	VTOSceneItemView *fresh = view("A");
	manager()->addScene("A", fresh);
	const SceneEntryList after = manager()->getSceneItems();
	ASSERT_EQ(after.size(), 3);
	EXPECT_EQ(after[0].view, fresh);
	EXPECT_EQ(after[2].view, second);
	// Replacing the view took the old tile off the list without deleting it, so the case does so.
	// From here before[0].view dangles, and only before[1] is still read.
	delete first;

	EXPECT_EQ(manager()->removeScene("A"), before[1].view) << "the first goes: B follows it";
	EXPECT_EQ(order(), "BA");
	EXPECT_EQ(manager()->findScene("A"), second) << "the one left is found";
	// Only one "A" is left by now, so the rename makes "BZ" and the name is free: the addScene
	// that follows appends instead of replacing.
	manager()->renameScene("A", "Z");
	EXPECT_EQ(order(), "BZ");
	EXPECT_EQ(manager()->findScene("A"), nullptr);
	manager()->addScene("A", view("A"));
	EXPECT_EQ(order(), "BZA") << "a name no longer listed is a new entry";
}

// Three ways to "ABA": renaming C to A, setting a list whose third name was changed, and moving a
// tile that has a new name. In the last, "ACB" has its C tile renamed to A, and the move from 1 to
// 2 takes that name along: A, B, A.
INSTANTIATE_TEST_SUITE_P(
	Cases, SharedNameTest,
	testing::Values(SharedNameCase{"renamed_to_a_listed_name", "ABC",
				       [](VTOSceneDataManager *registry) { registry->renameScene("C", "A"); }},
			SharedNameCase{"set_with_a_name_twice", "ABC",
				       [](VTOSceneDataManager *registry) {
					       SceneEntryList entries = registry->getSceneItems();
					       entries[2].name = "A";
					       registry->setSceneItems(entries);
				       }},
			SharedNameCase{"moved_under_its_tiles_new_name", "ACB",
				       [](VTOSceneDataManager *registry) {
					       registry->findScene("C")->SetName("A");
					       registry->moveInList(1, 2);
				       }}),
	[](const testing::TestParamInfo<SharedNameCase> &info) { return std::string(info.param.what); });

} // namespace
