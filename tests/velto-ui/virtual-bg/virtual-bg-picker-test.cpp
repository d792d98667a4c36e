// The picker of virtual backgrounds: its tile grid as a table of pooled
// tiles, its lists, its tabs and choices, and its error tip.

#include "virtual-bg-fixture.hpp"

#include "virtual-template/VTOImageListView.h"
#include "virtual-template/VTOMotionErrorLayer.h"
#include "virtual-template/VTOMotionFileManager.h"
#include "virtual-template/VTOMotionImageListView.h"
#include "virtual-template/VTOMotionItemView.h"
#include "virtual-template/VTOMyMotionListView.h"
#include "virtual-template/VTORecentListView.h"
#include "virtual-template/VTOVirtualBackgroundView.h"

#include "frontend-api/RUZOriravAPI.h"

#include "locale.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <libwidgetkit/VTOCheckBox.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>

#include <chrono>
#include <memory>
#include <vector>

using namespace virtual_bg_test;

namespace {

using namespace std::chrono_literals;

// What the studio shows for a key (the key itself without its texts).
QString text(const char *key)
{
	return lookup_text(key);
}

// A user's item whose picture and thumbnail exist.
MotionData pickerUserItem(const QString &itemId)
{
	// The static image shares the thumbnail's path, so a case that removes resourcePath takes away
	// the picture alone and leaves the other two paths valid.
	MotionData md;
	md.itemId = itemId;
	md.title = itemId + ".png";
	md.type = 2;
	md.groupId = "MY";
	md.canDelete = true;
	const QString dir = vto::test::makeTempDir("user");
	md.resourcePath = makePng(dir + "/" + itemId + ".png", 64, 36);
	md.thumbnailPath = makePng(VTOMotionFileManager::thumbnailFolder() + "/" + itemId + "_thumb.png", 64, 36);
	md.staticImgPath = md.thumbnailPath;
	md.resourceState = md.staticImgState = md.thumbnailState = 1;
	md.foregroundState = md.foregroundStaticImgState = 4;
	return md;
}

// Records with an id and a type but no files, enough for the cases that compare ids, tiles and
// marks. The order of ids is the order of the records.
QList<MotionData> pickerRecords(const QStringList &ids)
{
	QList<MotionData> out;
	for (const QString &id : ids) {
		MotionData md;
		md.itemId = id;
		md.type = 2;
		out.append(md);
	}
	return out;
}

// The alerts asked while it lives, each answered with `button`.
class PickerAlerts {
public:
	// The handler captures this, so it must not outlive the object. The destructor clears the
	// handler whoever set it: keep one of these alive at a time, or the end of one takes away the
	// answers of another.
	explicit PickerAlerts(int button = QDialogButtonBox::Ok)
	{
		vto::alerts::setHandler([this, button](const vto::alerts::AlertRequest &request) {
			asked.append(request.message);
			return button;
		});
	}
	~PickerAlerts() { vto::alerts::clearHandler(); }
	// Messages in the order asked. Cases compare the whole list, so an extra, missing or swapped
	// alert fails them.
	QStringList asked;
};

class PickerTest : public VirtualBgTest {
protected:
	void SetUp() override
	{
		VirtualBgTest::SetUp();
		vto::test::app();
		VTOMotionFileManager::instance();
	}
	void TearDown() override
	{
		// The pickers must go before the base class tears down. Left to the member's own
		// destruction, they would live until the fixture itself is destroyed, which is after
		// TearDown.
		pickers.clear();
		VirtualBgTest::TearDown();
	}
	// The fixture owns the picker and the pointer is good until TearDown. A growing vector moves
	// the unique_ptrs and not the pickers, so earlier pointers stay valid.
	VTOMotionImageListView *makePicker(int mode)
	{
		pickers.push_back(std::make_unique<VTOMotionImageListView>(nullptr, mode));
		return pickers.back().get();
	}
	// Hands back the record that insertMotionData returns, not the one passed in.
	MotionData addMine(const QString &itemId)
	{
		return VTOMotionFileManager::instance()->insertMotionData(pickerUserItem(itemId), "myFileList");
	}
	std::vector<std::unique_ptr<VTOMotionImageListView>> pickers;
};

QStringList tileIds(const VTOImageListView &grid)
{
	QStringList out;
	for (const VTOMotionItemView *tile : grid.tiles())
		out.append(tile->motionData().itemId);
	return out;
}

TEST_F(PickerTest, TheGridReusesTilesInPlaceAndTakesOrGivesBackOnlyTheDifference)
{
	VTOImageListView grid;
	// The longest step below needs five tiles. Preparing eight keeps the pool from running dry,
	// which would upset the idle arithmetic.
	VTOMotionItemView::preallocate(8, true);
	// Read after the preparation, so tiles that earlier cases left in the pool do not matter: the
	// checks below are relative to this number.
	const int idle = VTOMotionItemView::idleCount();
	grid.setItems(pickerRecords({"a", "b", "c", "d"}));
	ASSERT_EQ(VTOMotionItemView::idleCount(), idle - 4);
	const QList<VTOMotionItemView *> first = grid.tiles();

	struct Step {
		const char *name;
		QStringList ids;
		int kept; // tiles of the first four still at the head
	};
	// The steps build on each other: the grid goes from 4 tiles to 4, 2, 5 and 0, and the idle
	// count to idle - 4, idle - 2, idle - 5 and idle. The longer step is sure of two old tiles
	// because the third and fourth went back to the pool in the step before.
	const Step steps[] = {
		{"same length", {"w", "x", "y", "z"}, 4},
		{"shorter", {"p", "q"}, 2},
		{"longer", {"p", "q", "r", "s", "t"}, 2},
		{"empty", {}, 0},
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.name);
		grid.setItems(pickerRecords(step.ids));
		EXPECT_EQ(tileIds(grid), step.ids);
		EXPECT_EQ(VTOMotionItemView::idleCount(), idle - int(step.ids.size()));
		for (int i = 0; i < step.kept; ++i)
			EXPECT_EQ(grid.tiles().at(i), first.at(i)) << i;
	}
}

TEST_F(PickerTest, TheGridRemembersAMarkForATileThatComesLater)
{
	VTOImageListView grid;
	grid.setItems(pickerRecords({"a", "b"}));
	// An id without a tile returns false yet is kept as the selected id, and the next setItems
	// marks the tile that brings it.
	EXPECT_FALSE(grid.selectItem("c"));
	EXPECT_EQ(grid.selectedId(), "c");
	grid.setItems(pickerRecords({"a", "c"}));
	EXPECT_TRUE(grid.findItemView("c")->isSelected());
	EXPECT_FALSE(grid.findItemView("a")->isSelected());
}

TEST_F(PickerTest, RemovingTheMarkedTileTellsThePickerUnlessSilent)
{
	VTOMotionImageListView *picker = makePicker(1);
	// The grid is a child of the picker but lives on the stack. It is destroyed at the end of the
	// case, while the picker lasts until TearDown, so the parent never deletes it.
	VTOImageListView grid(picker);
	QSignalSpy failed(picker, &VTOMotionImageListView::setSelectedItemFailed);
	// Each round fills the grid and marks "b" again, since the removal took both the tile and its
	// mark.
	for (const bool silent : {true, false}) {
		SCOPED_TRACE(silent);
		failed.clear();
		grid.setItems(pickerRecords({"a", "b"}));
		ASSERT_TRUE(grid.selectItem("b"));
		grid.removeItem("b", silent);
		EXPECT_EQ(tileIds(grid), QStringList{"a"});
		EXPECT_EQ(failed.count(), silent ? 0 : 1);
	}
}

TEST_F(PickerTest, AClickChoosesOnceAndAUserItemWhoseFileIsGoneOnlyTellsSo)
{
	// Both items go in before the picker is made. An item inserted directly later does not show in
	// a list whose tab is already open, as the tabs case below relies on.
	const MotionData kept = addMine("u1");
	const MotionData gone = addMine("u2");
	VTOMotionImageListView *picker = makePicker(1);
	QSignalSpy chosen(picker, &VTOMotionImageListView::currentResourceChanged);
	VTOImageListView *grid = picker->myList()->imageListView();
	ASSERT_NE(grid->findItemView("u1"), nullptr);

	PickerAlerts alerts;
	grid->movieViewClicked(grid->findItemView("u1"));
	ASSERT_EQ(chosen.count(), 1);
	EXPECT_EQ(chosen.at(0).at(0).toString(), "u1");
	EXPECT_TRUE(grid->findItemView("u1")->isSelected());
	// The marked tile again: nothing.
	grid->movieViewClicked(grid->findItemView("u1"));
	EXPECT_EQ(chosen.count(), 1);

	// The picture goes but the tile stays, so it is the click that has to notice the loss. The
	// earlier choice, u1, must survive it.
	ASSERT_TRUE(QFile::remove(gone.resourcePath));
	grid->movieViewClicked(grid->findItemView("u2"));
	EXPECT_EQ(chosen.count(), 1);
	EXPECT_EQ(alerts.asked, QStringList{text("virtual.resource.localfile.disappear.tip")});
	EXPECT_EQ(picker->currentChoice().itemId, "u1");
	(void)kept;
}

TEST_F(PickerTest, DeletingAsksExceptFromTheRecentList)
{
	addMine("d1");
	addMine("d2");
	VTOMotionImageListView *picker = makePicker(1);
	VTOImageListView *mine = picker->myList()->imageListView();
	QSignalSpy deleted(picker, &VTOMotionImageListView::deleteCurrentResource);
	{
		// Declined: nothing changes.
		PickerAlerts alerts(QDialogButtonBox::No);
		// The answer No has to leave the signal, the stored list and the tile untouched; the same
		// call is answered Yes in the next block.
		mine->deleteFileButtonClicked(mine->findItemView("d1")->motionData());
		EXPECT_EQ(alerts.asked, QStringList{text("virtual.resource.file.delete.tip")});
		EXPECT_EQ(deleted.count(), 0);
		EXPECT_EQ(category->getItems("MY").size(), 2);
	}
	{
		// In a block of its own, so that the handler answering No is already cleared when this one
		// is set.
		PickerAlerts alerts(QDialogButtonBox::Yes);
		mine->deleteFileButtonClicked(mine->findItemView("d1")->motionData());
		EXPECT_EQ(deleted.count(), 1);
		EXPECT_EQ(category->getItems("MY").size(), 1);
		EXPECT_EQ(mine->findItemView("d1"), nullptr);
	}
	// The recent list deletes without asking and without telling the owner.
	picker->myList()->imageListView()->movieViewClicked(mine->findItemView("d2"));
	// The click on d2 made it a recent choice. The recent list is filled by hand here instead of
	// by a switch of tabs.
	picker->recentList()->setItems(category->getItems("RECENT"));
	VTOImageListView *recent = picker->recentList()->imageListView();
	ASSERT_NE(recent->findItemView("d2"), nullptr);
	PickerAlerts none;
	// The deletion of d1 left one signal in the spy, so it is emptied before the count is expected
	// to be 0.
	deleted.clear();
	recent->deleteFileButtonClicked(recent->findItemView("d2")->motionData());
	EXPECT_TRUE(none.asked.isEmpty());
	EXPECT_EQ(deleted.count(), 0);
	EXPECT_EQ(recent->findItemView("d2"), nullptr);
	EXPECT_TRUE(category->getItems("RECENT").isEmpty());
}

TEST_F(PickerTest, TabsAreRecentEachDownloadedGroupAndMineAndTheUsersListOpensFirst)
{
	// The library keeps the groups a document of an earlier case brought:
	// without one the tabs are the recent list's (0) and the user's (1).
	QStringList groups;
	// Repeats the rule the tabs follow: valid groups that are not custom, in the library's order,
	// each one button after the recent list's.
	for (const vto::rsm::Group &group : category->getGroups())
		if (group.isValid() && !group.isCustom)
			groups.append(group.groupId);
	VTOMotionImageListView *picker = makePicker(1);
	// The user's tab comes after the groups: none give last = 1 and two tabs, two groups give last
	// = 3 and four tabs.
	const int last = int(groups.size()) + 1;
	ASSERT_EQ(picker->tabCount(), last + 1);
	QAbstractButton *recent = picker->tabGroup()->button(0);
	QAbstractButton *mine = picker->tabGroup()->button(last);
	ASSERT_TRUE(recent && mine);
	EXPECT_EQ(recent->objectName(), "btn_recent");
	EXPECT_EQ(mine->objectName(), "btn_my");
	for (int i = 0; i < groups.size(); ++i) {
		QAbstractButton *button = picker->tabGroup()->button(i + 1);
		const QString &id = groups.at(i);
		// The two known groups have object names of their own and no text; any other group shares
		// one object name and shows its id as text.
		const QString name = id == "VELTO" ? "btn_velto" : id == "FREE" ? "btn_free" : "motionCategoryBtn";
		EXPECT_EQ(button->objectName(), name);
		EXPECT_EQ(button->text(), name == "motionCategoryBtn" ? id : QString());
		EXPECT_EQ(button->property("groupId").toString(), id);
	}
	// Tab 1 is the user's list when the library holds no groups, where last is also 1, and
	// otherwise the first downloaded group.
	EXPECT_EQ(picker->currentTab(), 1);
	EXPECT_TRUE(picker->tabGroup()->button(1)->isChecked());

	// The shown tab's click reloads nothing and tells nobody.
	QSignalSpy switched(picker, &VTOMotionImageListView::clickCategoryIndex);
	// Inserted after the picker was made, so whether the user's list shows it tells whether that
	// list was loaded again.
	addMine("late");
	picker->buttonGroupSlot(1);
	EXPECT_EQ(switched.count(), 0);
	EXPECT_EQ(picker->myList()->imageListView()->itemCount(), 0);
	// Going to the recent tab and then to the user's tab are two real switches, hence two signals,
	// and the second loads the late item.
	picker->buttonGroupSlot(0);
	picker->buttonGroupSlot(last);
	EXPECT_EQ(switched.count(), 2);
	EXPECT_EQ(picker->myList()->imageListView()->itemCount(), 1);
}

TEST_F(PickerTest, OnlyThePropertyModeRecordsChoicesAsRecent)
{
	const MotionData md = addMine("r1");
	struct Case {
		int mode;
		int recent;
	};
	for (const Case c : {Case{0, 0}, Case{1, 1}}) {
		SCOPED_TRACE(c.mode);
		// The recent items belong to the shared category and not to a picker, so the round before
		// would otherwise add to this one's count.
		category->removeAllUsedItems();
		VTOMotionImageListView *picker = makePicker(c.mode);
		QSignalSpy chosen(picker, &VTOMotionImageListView::currentResourceChanged);
		// The second argument forces the choice. Three calls with the same item give counts of 1,
		// 1 and 2: the repeat without force is dropped and the forced one is announced again. In
		// mode 1 that still makes a single recent entry.
		picker->clickItem(md, false);
		picker->clickItem(md, false);
		EXPECT_EQ(chosen.count(), 1);
		picker->clickItem(md, true);
		EXPECT_EQ(chosen.count(), 2);
		EXPECT_EQ(category->getItems("RECENT").size(), c.recent);
		// A user's picture has no motion to switch off.
		EXPECT_FALSE(picker->motionOffCheckBox()->isEnabled());
	}
}

TEST_F(PickerTest, AStoredChoiceOpensTheTabThatHoldsIt)
{
	addMine("s1");
	VTOMotionImageListView *picker = makePicker(1);
	QSignalSpy failed(picker, &VTOMotionImageListView::setSelectedItemFailed);
	// Moves off the tab the picker opened with, so that the tab seen after setSelectedItem is the
	// result of that call.
	picker->buttonGroupSlot(0);
	picker->setSelectedItem("s1");
	EXPECT_EQ(picker->currentTab(), picker->tabCount() - 1);
	EXPECT_EQ(failed.count(), 0);
	picker->buttonGroupSlot(0);
	// An id that no list holds falls back to tab 1 and is reported once, with the id as the
	// signal's argument.
	picker->setSelectedItem("nowhere");
	EXPECT_EQ(picker->currentTab(), 1);
	ASSERT_EQ(failed.count(), 1);
	EXPECT_EQ(failed.at(0).at(0).toString(), "nowhere");
}

TEST_F(PickerTest, DeletingAllEmptiesEveryOpenPicker)
{
	addMine("a1");
	addMine("a2");
	VTOMotionImageListView *first = makePicker(1);
	// The second picker is in the other mode and is not the one asked to delete, yet it must empty
	// and signal too.
	VTOMotionImageListView *second = makePicker(0);
	QSignalSpy firstRemoved(first, &VTOMotionImageListView::removeAllMyResource);
	QSignalSpy secondRemoved(second, &VTOMotionImageListView::removeAllMyResource);
	ASSERT_EQ(first->myList()->imageListView()->itemCount(), 2);
	PickerAlerts alerts(QDialogButtonBox::Ok);
	first->myList()->imageListView()->deleteAllButtonClicked();
	// One question in all, although two pickers are emptied.
	EXPECT_EQ(alerts.asked, QStringList{text("virtual.mylist.deleteAll.popup")});
	for (VTOMotionImageListView *picker : {first, second}) {
		EXPECT_EQ(picker->myList()->imageListView()->itemCount(), 0);
		// isVisibleTo, because these pickers are never shown and isVisible would be false for
		// anything in them.
		EXPECT_TRUE(picker->myList()->emptyWidget()->isVisibleTo(picker->myList()));
	}
	ASSERT_EQ(firstRemoved.count(), 1);
	EXPECT_EQ(secondRemoved.count(), 1);
	// The signal carries the ids that were removed, here both a1 and a2.
	EXPECT_EQ(firstRemoved.at(0).at(0).toStringList().size(), 2);
	EXPECT_TRUE(category->getItems("MY").isEmpty());
}

TEST_F(PickerTest, ARecentItemWhoseFilesWentIsReportedOncePerDisappearance)
{
	const MotionData md = addMine("m1");
	VTOMotionImageListView *picker = makePicker(1);
	picker->clickItem(md, false);
	QSignalSpy removed(VTOMotionFileManager::instance(), &VTOMotionFileManager::checkedRemoved);
	VTORecentListView *recent = picker->recentList();
	// Kept so that the same file can be put back later: a loss counts as new only after the file
	// was there again.
	const QByteArray picture = vto::test::readFile(md.resourcePath);
	ASSERT_TRUE(QFile::remove(md.resourcePath));
	recent->setItems(category->getItems("RECENT"));
	// The same loss seen a second time must not be reported again, so the count stays at 1.
	recent->setItems(category->getItems("RECENT"));
	EXPECT_EQ(removed.count(), 1);
	EXPECT_TRUE(recent->emptyWidget()->isVisibleTo(recent));
	ASSERT_TRUE(vto::test::writeFile(md.resourcePath, picture));
	recent->setItems(category->getItems("RECENT"));
	EXPECT_EQ(recent->imageListView()->itemCount(), 1);
	ASSERT_TRUE(QFile::remove(md.resourcePath));
	// The load in between found the file and showed its tile, so this loss is a new one and the
	// count becomes 2.
	recent->setItems(category->getItems("RECENT"));
	EXPECT_EQ(removed.count(), 2);
}

TEST_F(PickerTest, TheUsersListAlertsForTheErrorBitsOfItsOwnRound)
{
	VTOMotionImageListView *picker = makePicker(1);
	VTOMyMotionListView *mine = picker->myList();
	const QString general = text("virtual.resource.add.file.other.error.tip");
	const QString exceed = text("virtual.resource.add.file.exceed.tip");
	struct Case {
		int error;
		QStringList alerts;
	};
	// The error is a set of bits: 1 gives the exceed text and 2 the general one. 3 gives both,
	// with the general text first, and 0 gives none.
	const Case cases[] = {{3, {general, exceed}}, {1, {exceed}}, {2, {general}}, {0, {}}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error);
		PickerAlerts alerts;
		// The first argument names the list the round belongs to, and the list compares it with
		// itself. The call below passes the picker, so any alert from it would show as an extra
		// entry.
		mine->onAddResourcesFinished(mine, c.error);
		// Another list's round is not this list's business.
		mine->onAddResourcesFinished(picker, c.error);
		EXPECT_EQ(alerts.asked, c.alerts);
	}
}

TEST_F(PickerTest, TheErrorTipSitsOverTheBottomOfAPropertyPicker)
{
	VTOMotionImageListView *picker = makePicker(1);
	picker->resize(600, 400);
	picker->show();
	picker->onBackgroundTemplateSourceError(7, 0);
	VTOMotionErrorLayer *tip = picker->errorLayer();
	ASSERT_NE(tip, nullptr);
	EXPECT_TRUE(tip->isVisible());
	EXPECT_EQ(tip->text(), text("virtual.resource.execute.fail.tip.no.newline"));
	EXPECT_EQ(tip->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
	// The tip's place is in screen coordinates, 10 from the sides and the bottom and 50 high: in a
	// picker of 600 by 400 the top is 400 - 50 - 10 = 340 and the width 600 - 20 = 580.
	EXPECT_EQ(tip->geometry(), QRect(picker->mapToGlobal(QPoint(10, 340)), QSize(580, 50)));
	picker->resize(500, 300);
	// A shown window may get its new size a little later, so the tip is measured once the picker
	// has it. The top is then 300 - 60 = 240 and the width 480.
	ASSERT_TRUE(vto::test::waitUntil([&] { return picker->size() == QSize(500, 300); }, 2s));
	EXPECT_EQ(tip->geometry(), QRect(picker->mapToGlobal(QPoint(10, 240)), QSize(480, 50)));
}

} // namespace

namespace {

// A downloaded background stored in a source's settings names its files
// relative to the configuration folder: a Cancel of the property page must
// find them there and keep the background.
TEST_F(PickerTest, FilesOfADownloadedItemAreFoundRelativeToTheConfigurationFolder)
{
	const QString relative = "VeltoCast/resources/virtual_bg/f1/background_static.png";
	makeFile(vto_get_user_path(relative));
	VTOMotionFileManager *manager = VTOMotionFileManager::instance();
	struct Case {
		const char *name;
		QStringList paths;
		bool present;
	};
	// Each non-empty path must name an existing file, with relative ones looked up below the
	// configuration folder. An empty path is skipped, and a folder counts as missing.
	const Case cases[] = {
		{"relative, there", {relative}, true},
		{"relative, gone", {"VeltoCast/resources/virtual_bg/f1/none.png"}, false},
		{"absolute, there", {vto_get_user_path(relative)}, true},
		{"empty paths are not asked for", {QString(), relative}, true},
		{"a folder is no file", {"VeltoCast/resources/virtual_bg/f1"}, false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(manager->filesPresent(c.paths), c.present) << c.name;
	// The picker writes downloaded paths relative, and only those below it.
	EXPECT_EQ(VTOMotionImageListView::templateFilePath(true, vto_get_user_path(relative)), relative);
	// With false the absolute path stays as it is, even below the configuration folder. With true,
	// a path outside that folder stays whole as well.
	EXPECT_EQ(VTOMotionImageListView::templateFilePath(false, vto_get_user_path(relative)),
		  vto_get_user_path(relative));
	EXPECT_EQ(VTOMotionImageListView::templateFilePath(true, "/elsewhere/x.png"), "/elsewhere/x.png");
}

} // namespace

namespace {

TEST_F(PickerTest, FilesAddedInOnePickerShowNewestFirstInBothAndOnlyItAppliesTheLast)
{
	VTOMotionImageListView *first = makePicker(1);
	VTOMotionImageListView *second = makePicker(1);
	QSignalSpy firstChose(first, &VTOMotionImageListView::currentResourceChanged);
	QSignalSpy secondChose(second, &VTOMotionImageListView::currentResourceChanged);
	const QString dir = vto::test::makeTempDir("added");
	QStringList files;
	for (const char *name : {"one.png", "two.png", "three.png"})
		files.append(makePng(dir + "/" + name, 64, 36));
	// The round's end too: the add thread is shared, and an end left to come
	// would reach the next case.
	QSignalSpy roundEnded(VTOMotionFileManager::instance(), &VTOMotionFileManager::addResourcesFinished);
	// The first picker's list is passed as the one that asked, which is why the choice falls to
	// that picker alone, though both lists gain the files.
	VTOMotionFileManager::instance()->addMyResources(first->myList(), files);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			// Three files arrive but one choice is expected, so the wait needs the lists, the
			// choice and the end of the round together.
			return first->myList()->items().size() == 3 && second->myList()->items().size() == 3 &&
			       firstChose.count() == 1 && roundEnded.count() == 1;
		},
		20s));
	for (VTOMotionImageListView *picker : {first, second}) {
		QStringList titles;
		for (const VTOMotionItemView *tile : picker->myList()->imageListView()->tiles())
			titles.append(tile->motionData().title);
		EXPECT_EQ(titles, (QStringList{"three.png", "two.png", "one.png"}));
	}
	// The newest item stands at the head of the list, so the applied choice is three.png, the last
	// file added.
	EXPECT_EQ(firstChose.at(0).at(0).toString(), first->myList()->items().first().itemId);
	EXPECT_EQ(secondChose.count(), 0);
}

} // namespace

namespace {

TEST_F(PickerTest, ADestroyedGridLeavesItsTilesIdleInThePool)
{
	VTOMotionItemView::preallocate(4, true);
	const int idle = VTOMotionItemView::idleCount();
	QList<VTOMotionItemView *> tiles;
	{
		VTOImageListView grid;
		grid.setItems(pickerRecords({"a", "b", "c"}));
		// A copy of the pointers that outlives the grid. They may be used after the block because
		// the pool keeps the tiles.
		tiles = grid.tiles();
		ASSERT_EQ(VTOMotionItemView::idleCount(), idle - 3);
	}
	EXPECT_EQ(VTOMotionItemView::idleCount(), idle);
	for (VTOMotionItemView *tile : tiles) {
		EXPECT_FALSE(tile->isInUse());
		// A tile still parented to the grid would have been deleted with it, so a returned tile
		// must have no parent.
		EXPECT_EQ(tile->parentWidget(), nullptr);
	}
}

} // namespace

namespace {

TEST_F(PickerTest, MotionCanBeSwitchedOffOnlyForADownloadedMotionItem)
{
	VTOMotionImageListView *picker = makePicker(1);
	// Answers any question a click may raise, so that no case waits for a user.
	PickerAlerts alerts(QDialogButtonBox::Cancel);
	struct Case {
		const char *name;
		int type;
		bool canDelete;
		bool enabled;
	};
	const Case cases[] = {
		{"downloaded motion", 1, false, true},
		{"downloaded still", 2, false, false},
		{"the user's video", 1, true, false},
		{"the user's picture", 2, true, false},
	};
	// The id is built from the case's name, so each round clicks a different item with files of
	// its own. Type 1 without canDelete is the one pairing that enables the check box; either
	// condition alone is not enough.
	for (const Case &c : cases) {
		MotionData md = pickerUserItem(QString("m-%1").arg(c.name));
		md.type = c.type;
		md.canDelete = c.canDelete;
		picker->clickItem(md, true);
		EXPECT_EQ(picker->motionOffCheckBox()->isEnabled(), c.enabled) << c.name;
	}
}

} // namespace

namespace {

// A camera's button asks the front end for the picker: one window, in
// camera mode, raised when asked again; closed, it goes.
TEST_F(PickerTest, TheCamerasPickerWindowIsOneWindowInCameraMode)
{
	RUZOriravAPI api{nullptr};
	api.vto_show_virtual_background();
	// A QPointer turns null when the window is destroyed, which is how the wait at the end sees
	// that closing deleted it.
	QPointer<VTOVirtualBackgroundView> window = VTOVirtualBackgroundView::existing();
	ASSERT_NE(window, nullptr);
	EXPECT_TRUE(window->isVisible());
	ASSERT_NE(window->picker(), nullptr);
	EXPECT_EQ(window->picker()->window(), window.data());
	EXPECT_EQ(window->picker()->mode(), 0);
	EXPECT_EQ(window->windowTitle(), text("CameraProperties.VirtualBackgroundState.State.Button"));

	api.vto_show_virtual_background();
	// The second request must neither replace the window nor build a second picker inside it.
	EXPECT_EQ(VTOVirtualBackgroundView::existing(), window.data());
	EXPECT_EQ(window->findChildren<VTOMotionImageListView *>().size(), 1);

	window->close();
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			// A deleteLater is not carried out by merely processing events outside a running event
			// loop, so the deferred deletes are sent by hand; without this the wait could run out.
			QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
			return window.isNull();
		},
		5s));
	EXPECT_EQ(VTOVirtualBackgroundView::existing(), nullptr);
}

} // namespace
