// The file manager's lists: the user's items stored across a restart of the
// store, the recent list's bound, deletion by list, the validity rule, and
// the clearing of background template sources on Debian's engine.

#include "virtual-bg-fixture.hpp"

#include "virtual-template/VTOMotionFileManager.h"
#include "virtual-template/VTOVirtualBgManager.h"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <obs-module.h>
#include <obs.hpp>

#include <QFile>
#include <QSignalSpy>

using namespace virtual_bg_test;

namespace {

using FileManagerTest = VirtualBgTest;

// Every test goes through this one shared instance, so a list entry or cached pixmap that one step
// leaves behind can be seen by a later one. That is why some tests clear what they put in.
VTOMotionFileManager *manager()
{
	return VTOMotionFileManager::instance();
}

// A user's item whose files exist: the picture where the user keeps it, the
// thumbnail in the given folder.
MotionData userItem(const QString &itemId, const QString &thumbnailDir)
{
	// The result passes the validity rule as it stands, and the tests spoil single fields from
	// here. The resource goes to a temporary folder of the user's, apart from the thumbnail, so a
	// test can tell the deletion of one from the deletion of the other.
	MotionData md;
	md.itemId = itemId;
	md.title = itemId + ".png";
	md.type = 2;
	md.groupId = "MY";
	md.canDelete = true;
	md.resourcePath = makeFile(vto::test::makeTempDir("user") + "/" + itemId + ".png");
	md.thumbnailPath = makeFile(thumbnailDir + "/" + itemId + "_thunmb.png");
	// The still picture and the thumbnail are one file, so removing the thumbnail takes the still
	// away as well.
	md.staticImgPath = md.thumbnailPath;
	md.resourceState = md.staticImgState = md.thumbnailState = 1;
	md.foregroundState = md.foregroundStaticImgState = 4;
	return md;
}

// Keeps the order and any duplicates of the list, so comparing two results checks membership and
// order at once while ignoring every other field.
QStringList ids(const QList<MotionData> &list)
{
	QStringList out;
	for (const MotionData &md : list)
		out.append(md.itemId);
	return out;
}

TEST_F(FileManagerTest, UserItemIsStoredWithItsAttributesAndSurvivesARestart)
{
	MotionData md = userItem("a1", VTOMotionFileManager::thumbnailFolder());
	// The foreground paths are only stored and read back. The record still counts as valid at the
	// end of the test, so the validity rule does not ask for these files.
	md.foregroundPath = "/f/fg.png";
	md.foregroundStaticImgPath = "/f/fgs.png";
	const MotionData stored = manager()->insertMotionData(md, "myFileList");
	EXPECT_EQ(stored.groupId, "MY");
	EXPECT_TRUE(stored.canDelete);
	ASSERT_TRUE(stored.item.isValid());
	// One row for each attribute the stored item must carry. The key is the name under which the
	// custom item keeps it, so renaming a key on the storing side fails here.
	const struct {
		const char *key;
		QJsonValue value;
	} expected[] = {
		{"groupId", "MY"},
		{"canDelete", true},
		{"foregroundPath", "/f/fg.png"},
		{"foregroundStaticImgPath", "/f/fgs.png"},
		{"itemId", "a1"},
		{"title", "a1.png"},
		{"type", 2},
		{"resourcePath", md.resourcePath},
		{"staticImgPath", md.thumbnailPath},
		{"thumbnailPath", md.thumbnailPath},
		{"resourceState", 1},
		{"thumbnailState", 1},
		{"staticImgState", 1},
		{"foregroundState", 4},
		{"foregroundStaticImgState", 4},
	};
	// Both sides are turned into QVariant, so text, numbers and booleans can share one table and
	// one comparison.
	for (const auto &row : expected)
		EXPECT_EQ(stored.item.customAttr(row.key).toVariant(), row.value.toVariant()) << row.key;

	// The library forgets its custom items when it starts again; the store
	// brings them back.
	vto::rsm::getResourceManager()->removeCustomItems(CategoryVirtualTemplate::id(), "MY", false);
	// Without this check the test could pass on items that never left the list, and would say
	// nothing about the store.
	ASSERT_TRUE(category->getMyList().isEmpty());
	category->restoreUserLists();
	const QList<MotionData> my = category->getMyList();
	ASSERT_EQ(my.size(), 1);
	EXPECT_EQ(my.first().itemId, "a1");
	EXPECT_EQ(my.first().foregroundStaticImgPath, "/f/fgs.png");
	EXPECT_EQ(my.first().foregroundState, 4);
	EXPECT_TRUE(CategoryVirtualTemplate::isSameMotion(my.first(), stored));
	EXPECT_TRUE(manager()->isValidMotionData(my.first(), false));
}

// Items r0 to r34 go in one after the other. With 35 inserted and 30 kept, the five oldest, r0 to
// r4, drop out. The list runs newest first, so it starts at r34 and ends at r5.
TEST_F(FileManagerTest, RecentListKeepsTheThirtyNewest)
{
	const QString dir = vto::test::makeTempDir("thumbs");
	for (int i = 0; i < 35; ++i) {
		const MotionData stored =
			manager()->insertMotionData(userItem(QString("r%1").arg(i), dir), "myFileList");
		// The record passed in belongs to MY. Inserting it under the recent key gives back a
		// record whose group is RECENT, while the item stays in the user's own list.
		const MotionData recent = manager()->insertMotionData(stored, "propertyRecentList");
		EXPECT_EQ(recent.groupId, "RECENT");
	}
	const QList<MotionData> recent = category->getMotionList("RECENT");
	ASSERT_EQ(recent.size(), 30);
	EXPECT_EQ(recent.first().itemId, "r34");
	EXPECT_EQ(recent.last().itemId, "r5");
	for (const MotionData &md : recent) {
		EXPECT_TRUE(md.canDelete);
		EXPECT_EQ(md.groupId, "RECENT");
	}
	// The two ways of reading the recent items must agree in content and in order.
	EXPECT_EQ(ids(category->getRecentList()), ids(recent));
}

TEST_F(FileManagerTest, DeleteByList)
{
	// What one call does for each list key. Removing from the user's list takes the recent entry
	// along, while removing from the recent list leaves the user's item and its thumbnail. Keys
	// are matched by exact case: "MyFileList" is unknown, returns false and changes nothing.
	struct Row {
		const char *key;
		bool result;
		bool myKept;
		bool recentKept;
		int finishedSignals;
	};
	const Row rows[] = {
		{"virtualRecentList", true, true, true, 0}, {"propertyRecentList", true, true, false, 0},
		{"myFileList", true, false, false, 1},      {"", false, true, true, 0},
		{"MyFileList", false, true, true, 0},
	};
	// Only its address matters: the finished signal must hand back the same object, so that a view
	// can recognise its own request.
	QObject view;
	for (const Row &row : rows) {
		const QString thumbs = VTOMotionFileManager::thumbnailFolder();
		const MotionData stored = manager()->insertMotionData(userItem("d1", thumbs), "myFileList");
		manager()->insertMotionData(stored, "propertyRecentList");
		QSignalSpy finished(manager(), &VTOMotionFileManager::deleteResourceFinished);
		EXPECT_EQ(manager()->deleteResource(&view, stored, row.key, true, false), row.result) << row.key;
		EXPECT_EQ(ids(category->getMyList()).contains("d1"), row.myKept) << row.key;
		EXPECT_EQ(ids(category->getRecentList()).contains("d1"), row.recentKept) << row.key;
		// The thumbnail lives exactly as long as the item in the user's list, so the same column
		// serves for both. Dropping only the recent entry must not delete a file the user's list
		// still shows.
		EXPECT_EQ(QFile::exists(stored.thumbnailPath), row.myKept) << row.key;
		ASSERT_EQ(finished.size(), row.finishedSignals) << row.key;
		// Only deletion from the user's list announces its end. The checks run right after the
		// call with no waiting, so the signal has to be sent before deleteResource returns.
		if (row.finishedSignals) {
			EXPECT_EQ(finished.first().at(0).value<QObject *>(), &view);
			EXPECT_EQ(finished.first().at(1).toString(), "d1");
			EXPECT_TRUE(finished.first().at(2).toBool());
			EXPECT_FALSE(finished.first().at(3).toBool());
		}
		// Each row uses the same id, d1, so both lists are emptied here. Otherwise an entry kept
		// by one row would be found by the next.
		vto::rsm::getResourceManager()->removeCustomItems(CategoryVirtualTemplate::id(), "MY", false);
		category->removeAllUsedItems();
	}
}

// Deletion removes a thumbnail only when it lies directly in the manager's thumbnail folder. One
// in another folder, or in a subfolder such as VIRTUAL_BG_1, stays on disk although its item
// leaves the list.
TEST_F(FileManagerTest, DeletingKeepsOtherItemsAndThumbnailsOutsideItsFolder)
{
	const MotionData keep =
		manager()->insertMotionData(userItem("k1", VTOMotionFileManager::thumbnailFolder()), "myFileList");
	// A thumbnail elsewhere, and one in a subfolder of the thumbnail folder.
	const MotionData elsewhere =
		manager()->insertMotionData(userItem("e1", vto::test::makeTempDir("other")), "myFileList");
	const MotionData nested = manager()->insertMotionData(
		userItem("n1", VTOMotionFileManager::thumbnailFolder() + "/VIRTUAL_BG_1"), "myFileList");
	QObject view;
	EXPECT_TRUE(manager()->deleteResource(&view, elsewhere, "myFileList", false, false));
	EXPECT_TRUE(manager()->deleteResource(&view, nested, "myFileList", false, false));
	EXPECT_TRUE(QFile::exists(elsewhere.thumbnailPath));
	EXPECT_TRUE(QFile::exists(nested.thumbnailPath));
	EXPECT_TRUE(QFile::exists(elsewhere.resourcePath));
	EXPECT_EQ(ids(category->getMyList()), QStringList{"k1"});
	EXPECT_TRUE(QFile::exists(keep.thumbnailPath));
}

TEST_F(FileManagerTest, ValidityOfRecords)
{
	const QString dir = vto::test::makeTempDir("thumbs");
	// Each row changes one valid item and gives the verdict with the group rule applied and with
	// it skipped. The two differ only for a deletable item of FREE: deletable items are accepted
	// in MY and RECENT, and a FREE item passes once canDelete is false.
	struct Row {
		const char *name;
		std::function<void(MotionData &)> change;
		bool valid;
		bool validSkippingGroup;
	};
	const Row rows[] = {
		{"a user's item", [](MotionData &) {}, true, true},
		{"a recent item", [](MotionData &md) { md.groupId = "RECENT"; }, true, true},
		{"a deletable item of FREE", [](MotionData &md) { md.groupId = "FREE"; }, false, true},
		{"a downloaded item of FREE",
		 [](MotionData &md) {
			 md.groupId = "FREE";
			 md.canDelete = false;
		 },
		 true, true},
		{"no id", [](MotionData &md) { md.itemId.clear(); }, false, false},
		{"no type", [](MotionData &md) { md.type = 0; }, false, false},
		{"no title", [](MotionData &md) { md.title.clear(); }, false, false},
		{"the picture gone", [](MotionData &md) { QFile::remove(md.resourcePath); }, false, false},
		{"the thumbnail a folder", [dir](MotionData &md) { md.thumbnailPath = dir; }, false, false},
		{"a still picture that is missing", [](MotionData &md) { md.staticImgPath = "/nowhere.png"; }, false,
		 false},
		{"the still picture is the resource", [](MotionData &md) { md.staticImgPath = md.resourcePath; }, true,
		 true},
	};
	for (const Row &row : rows) {
		// A newly made item for each row, with its files written again, since one row deletes the
		// picture from disk and not just the path from the record.
		MotionData md = userItem("v1", dir);
		row.change(md);
		EXPECT_EQ(manager()->isValidMotionData(md, false), row.valid) << row.name;
		EXPECT_EQ(manager()->isValidMotionData(md, true), row.validSkippingGroup) << row.name;
	}
}

// The filters fill a list and return whether its ids differ from those of the list given second.
// The caller can then leave a view alone when nothing it shows has changed.
TEST_F(FileManagerTest, FilteringAndCollectingByItemId)
{
	const QString dir = vto::test::makeTempDir("thumbs");
	const MotionData a = userItem("a", dir);
	const MotionData b = userItem("b", dir);
	MotionData gone = userItem("c", dir);
	gone.resourcePath = "/nowhere.png";
	QList<MotionData> valid, invalid;
	MotionData aRetitled = a;
	aRetitled.title = "other";
	// Same ids in the same order: no change, whatever else differs.
	EXPECT_FALSE(manager()->filterValidItems(valid, {aRetitled, b}, {a, gone, b}, &invalid));
	EXPECT_EQ(ids(valid), (QStringList{"a", "b"}));
	EXPECT_EQ(ids(invalid), QStringList{"c"});
	valid.clear();
	// The same two ids in another order count as a change.
	EXPECT_TRUE(manager()->filterValidItems(valid, {b, a}, {a, b}));

	// A cached thumbnail keeps a missing item on show.
	QList<MotionData> shown;
	// With no cached thumbnail the missing item c is left out, so the result is just a, as before,
	// and the answer is false. Once c has a pixmap the result is a, c, and the answer turns true.
	EXPECT_FALSE(manager()->filterShowItems(shown, {a}, {a, gone}));
	manager()->setThumbnailPixmap("c", QPixmap(4, 4));
	shown.clear();
	EXPECT_TRUE(manager()->filterShowItems(shown, {a}, {a, gone}));
	EXPECT_EQ(ids(shown), (QStringList{"a", "c"}));
	manager()->removeThumbnailPixmap("c");
	EXPECT_FALSE(manager()->hasThumbnailPixmap("c"));

	// Each missing item is new once.
	QList<MotionData> known{gone};
	QList<MotionData> fresh;
	// A match uses up its entry in the known list. The first call finds c there, reports nothing
	// new and leaves the list empty, so the second call reports both c and a.
	EXPECT_FALSE(VTOMotionFileManager::collectNewItems(fresh, {gone}, known));
	EXPECT_TRUE(known.isEmpty());
	EXPECT_TRUE(VTOMotionFileManager::collectNewItems(fresh, {gone, a}, known));
	EXPECT_EQ(ids(fresh), (QStringList{"c", "a"}));

	// Ids are compared with their case, so "A" takes nothing. Only the first match is removed: a,
	// b, a becomes b, a.
	QList<MotionData> list{a, b, a};
	MotionData taken;
	EXPECT_FALSE(VTOMotionFileManager::takeMotionData(taken, list, "A"));
	EXPECT_TRUE(VTOMotionFileManager::takeMotionData(taken, list, "a"));
	EXPECT_EQ(taken.itemId, "a");
	EXPECT_EQ(ids(list), (QStringList{"b", "a"}));
}

TEST_F(FileManagerTest, DeletingAllAnnouncesItFirst)
{
	const QString thumbs = VTOMotionFileManager::thumbnailFolder();
	const MotionData one = manager()->insertMotionData(userItem("m1", thumbs), "myFileList");
	const MotionData two = manager()->insertMotionData(userItem("m2", thumbs), "myFileList");
	manager()->insertMotionData(one, "propertyRecentList");
	manager()->setThumbnailPixmap("m1", QPixmap(4, 4));
	QStringList seenAtAnnouncement;
	bool thumbnailThere = false;
	// The slot runs inside the emission, so it sees the lists and files as they are when the
	// signal is sent. Listeners rely on this to let go of items while they still exist. It
	// captures locals by reference, and so is disconnected before they go out of scope.
	const QMetaObject::Connection connection =
		QObject::connect(manager(), &VTOMotionFileManager::deleteMyResources, [&] {
			seenAtAnnouncement = ids(category->getMyList());
			thumbnailThere = QFile::exists(one.thumbnailPath);
		});
	QObject view;
	manager()->deleteAllMyResources(&view);
	QObject::disconnect(connection);
	// The user's list keeps the order of insertion, unlike the recent list, which puts the newest
	// first.
	EXPECT_EQ(seenAtAnnouncement, (QStringList{"m1", "m2"}));
	EXPECT_TRUE(thumbnailThere);
	EXPECT_TRUE(category->getMyList().isEmpty());
	// The thumbnails go on the delete thread.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return !QFile::exists(one.thumbnailPath) && !QFile::exists(two.thumbnailPath); },
		std::chrono::seconds(10)));
	EXPECT_TRUE(
		vto::test::waitUntil([&] { return !manager()->hasThumbnailPixmap("m1"); }, std::chrono::seconds(10)));
	// The user's own pictures are never touched; the recent list stays.
	EXPECT_TRUE(QFile::exists(one.resourcePath));
	EXPECT_EQ(ids(category->getRecentList()), QStringList{"m1"});
}

// A stand-in for the background template source: it keeps what it is given.
const char k_template_id[] = "velto_background_template_source";

obs_source_info templateSourceInfo()
{
	obs_source_info info = {};
	info.id = k_template_id;
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = [](void *) { return "background template (test)"; };
	// libobs takes a null result from create as a failure, so the source itself serves as the
	// instance data. Nothing is allocated, and destroy has nothing to free.
	info.create = [](obs_data_t *, obs_source_t *source) -> void * { return source; };
	info.destroy = [](void *) {};
	// libobs does not register a synchronous video input that lacks its size callbacks, so both
	// are given although no test looks at the size.
	info.get_width = [](void *) -> uint32_t { return 16; };
	info.get_height = [](void *) -> uint32_t { return 16; };
	info.video_render = [](void *, gs_effect_t *) {};
	return info;
}

// The engine is started once for the whole suite and shared by its tests. When it cannot start,
// the flag stays false: SetUp then fails each test before it touches libobs, and no shutdown is
// tried.
class TemplateSourceTest : public FileManagerTest {
public:
	static void SetUpTestSuite()
	{
		started = vto::test::startEngineOnX11() && vto::test::resetVideo(640, 360);
		if (started) {
			const obs_source_info info = templateSourceInfo();
			obs_register_source(&info);
		}
	}
	static void TearDownTestSuite()
	{
		if (started)
			vto::test::shutdownEngine();
		started = false;
	}

protected:
	void SetUp() override
	{
		FileManagerTest::SetUp();
		ASSERT_TRUE(started);
	}
	// Fills all five settings with values that are neither empty nor zero, so that cleared() can
	// tell a source that was emptied from one left alone. The source holds its own reference to
	// the settings, so releasing them here is fine.
	static OBSSourceAutoRelease make(const char *id, const char *name, const char *itemId)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "item_id", itemId);
		obs_data_set_string(settings, "file_path", "/bg/file.mp4");
		obs_data_set_string(settings, "image_file_path", "/bg/image.png");
		obs_data_set_string(settings, "thumbnail_file_path", "/bg/thumb.png");
		obs_data_set_int(settings, "item_type", 1);
		return obs_source_create(id, name, settings, nullptr);
	}
	// True only when all five settings are empty or zero. libobs returns an empty string or 0 for
	// a setting that is absent, so erasing a setting and blanking it both count as cleared.
	static bool cleared(obs_source_t *source)
	{
		OBSDataAutoRelease s = obs_source_get_settings(source);
		return !*obs_data_get_string(s, "item_id") && !*obs_data_get_string(s, "file_path") &&
		       !*obs_data_get_string(s, "image_file_path") && !*obs_data_get_string(s, "thumbnail_file_path") &&
		       obs_data_get_int(s, "item_type") == 0;
	}
	static bool started;
};

bool TemplateSourceTest::started = false;

TEST_F(TemplateSourceTest, ClearsOnlyTheTemplateSourcesShowingTheItems)
{
	OBSSourceAutoRelease shows = make(k_template_id, "bg shows", "VIRTUAL_BG_7");
	OBSSourceAutoRelease other = make(k_template_id, "bg other", "VIRTUAL_BG_8");
	// Its id is the beginning of the ids asked for below, so a match by prefix instead of by the
	// whole id would show up here.
	OBSSourceAutoRelease prefix = make(k_template_id, "bg prefix", "VIRTUAL_BG_");
	// Another kind of source with the same setting is not a template source
	// (its module is not loaded: the engine keeps it with its settings).
	OBSSourceAutoRelease color = make("color_source_v3", "color", "VIRTUAL_BG_7");
	ASSERT_TRUE(shows && other && prefix && color);

	bool isVbUsed = false, isSourceUsed = false;
	VTOVirtualBgManager::checkResourceUsed("VIRTUAL_BG_7", isVbUsed, isSourceUsed);
	EXPECT_TRUE(isSourceUsed);
	EXPECT_FALSE(isVbUsed);
	// Set back to false so that the answer for the unused id cannot be the true left over from the
	// call before.
	isSourceUsed = false;
	VTOVirtualBgManager::checkResourceUsed("VIRTUAL_BG_9", isVbUsed, isSourceUsed);
	EXPECT_FALSE(isSourceUsed);

	// The second id belongs to no source, and must neither stop the clearing of the first nor
	// touch the others.
	sourceClearBackgroundTemplate({"VIRTUAL_BG_7", "VIRTUAL_BG_1"});
	EXPECT_TRUE(cleared(shows));
	EXPECT_FALSE(cleared(other));
	EXPECT_FALSE(cleared(prefix));
	OBSDataAutoRelease colorSettings = obs_source_get_settings(color);
	EXPECT_STREQ(obs_data_get_string(colorSettings, "item_id"), "VIRTUAL_BG_7");
}

// Calls the announcing step directly, without deleteResource. That step alone has to find the
// source showing the item, clear it, and report in the signal that it was in use.
TEST_F(TemplateSourceTest, DeletingAUserItemClearsTheSourceShowingIt)
{
	const MotionData stored =
		manager()->insertMotionData(userItem("u7", VTOMotionFileManager::thumbnailFolder()), "myFileList");
	OBSSourceAutoRelease shows = make(k_template_id, "bg user", "u7");
	QSignalSpy removed(manager(), &VTOMotionFileManager::checkedRemoved);
	manager()->notifyCheckedRemoved({stored});
	ASSERT_EQ(removed.size(), 1);
	EXPECT_TRUE(removed.first().at(2).toBool()); // the source showed it
	EXPECT_TRUE(cleared(shows));
}

} // namespace

namespace {

// Unlike deleting all, this empties the recent list too, and the thumbnail is already gone when
// the call returns, so nothing waits here. The user's picture and the thumbnail outside the
// manager's folder stay.
TEST_F(FileManagerTest, LogoutRemovesTheUsersItemsTheirThumbnailsAndTheRecentList)
{
	const MotionData own =
		manager()->insertMotionData(userItem("l1", VTOMotionFileManager::thumbnailFolder()), "myFileList");
	const MotionData elsewhere =
		manager()->insertMotionData(userItem("l2", vto::test::makeTempDir("other")), "myFileList");
	manager()->insertMotionData(own, "propertyRecentList");
	manager()->setThumbnailPixmap("l1", QPixmap(4, 4));
	manager()->clearMyResources();
	EXPECT_TRUE(category->getMyList().isEmpty());
	EXPECT_TRUE(category->getRecentList().isEmpty());
	EXPECT_FALSE(QFile::exists(own.thumbnailPath));
	EXPECT_TRUE(QFile::exists(elsewhere.thumbnailPath));
	EXPECT_TRUE(QFile::exists(own.resourcePath));
	// The pixmaps stay until their items are looked at again.
	EXPECT_TRUE(manager()->hasThumbnailPixmap("l1"));
	manager()->removeThumbnailPixmap("l1");
	// And the store forgets them too.
	category->restoreUserLists();
	// Restoring would bring back whatever the store still held, so an empty list shows that the
	// items were removed there as well as from memory.
	EXPECT_TRUE(category->getMyList().isEmpty());
}

} // namespace
