// The collection lists: the order file and how it merges with the disk,
// the delete-button rule, dragging rows, search and the user's own paths.

#include "collection-list-fixture.hpp"

#include "scene-collection/VTOSceneCollectionItem.h"
#include "scene-collection/VTOSceneCollectionListView.h"
#include "scene-collection/VTOSceneCollectionModel.h"
#include "scene-collection/VTOSceneCollectionView.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOSearchLineEdit.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace collection_test {
namespace {

// The view is built after the base has emptied the scenes folder, so it cannot pick up an order
// file from an earlier test. It is destroyed before the base clears the time source.
class OrderTest : public CollectionFolderTest {
protected:
	void SetUp() override
	{
		CollectionFolderTest::SetUp();
		view = std::make_unique<VTOSceneCollectionView>();
	}
	void TearDown() override
	{
		view.reset();
		CollectionFolderTest::TearDown();
	}

	// Only builds the path. The tests hand the view records and write no collection file, so the
	// times a merge needs come from useTimes(), which goes by file name.
	QString pathOf(const QString &name) const { return folder + name + ".json"; }
	VTOSceneCollectionData record(const QString &name) const
	{
		VTOSceneCollectionData data;
		data.name = name;
		data.path = pathOf(name);
		return data;
	}
	VTOSceneCollectionList records(const QStringList &names) const
	{
		VTOSceneCollectionList list;
		for (const QString &name : names)
			list.append(record(name));
		return list;
	}
	static QStringList names(const VTOSceneCollectionList &list)
	{
		QStringList out;
		for (const VTOSceneCollectionData &data : list)
			out.append(data.name);
		return out;
	}
	// Writes one object per row with the same three keys that the view stores. A failed ASSERT
	// leaves only this helper, not the test that called it.
	void writeOrder(const std::vector<std::pair<QString, QString>> &entries)
	{
		QJsonArray order;
		for (const auto &[name, path] : entries)
			order.append(QJsonObject{{"name", name}, {"path", path}, {"userLocalPath", ""}});
		ASSERT_TRUE(vto_write_json(VTOSceneCollectionView::orderFilePath(), QJsonObject{{"order", order}}));
	}
	QStringList orderFileNames() const
	{
		QJsonObject root;
		// A marker instead of an empty list, so that a missing or broken order file cannot pass
		// for one with no entries.
		if (!vto_read_json(root, VTOSceneCollectionView::orderFilePath()))
			return {"<unreadable>"};
		QStringList out;
		for (const QJsonValue &entry : root.value("order").toArray())
			out.append(entry.toObject().value("name").toString());
		return out;
	}
	// The deferred refresh of the rows has run.
	bool deleteButtonsAre(VTOSceneCollectionListView *list, const std::vector<bool> &disabled)
	{
		// The row widgets follow the model later, so the state is polled for up to two seconds. A
		// different row count or a row still without its widget means not yet, not failure.
		return vto::test::waitUntil(
			[&] {
				if (list->model()->rowCount() != int(disabled.size()))
					return false;
				for (int row = 0; row < int(disabled.size()); ++row) {
					VTOSceneCollectionItem *item = list->itemWidget(row);
					// The vector says which buttons are off, so a button whose enabled state
					// equals its entry is in the wrong state.
					if (!item || item->form().deleteBtn->isEnabled() == disabled[size_t(row)])
						return false;
				}
				return true;
			},
			2s);
	}

	std::unique_ptr<VTOSceneCollectionView> view;
};

TEST_F(OrderTest, TheOrderFileMergesWithTheCollectionsOnDisk)
{
	// Entries matching a collection on disk keep their file order, and the rest go in by creation
	// time, newest first. In "new collection between" the file gives B, A with times 3 and 1, so C
	// with time 2 lands between them. In "same name other path" only B matches. C with time 3 goes
	// before it and A with time 1 after it, although the disk list starts with A.
	struct Case {
		const char *label;
		std::vector<std::pair<QString, QString>> order; // name, file key of the path
		std::map<QString, CollectionFileTimes> times;
		QStringList disk;
		QStringList shown;
	} cases[] = {
		{"new collection newest",
		 {{"B", "B"}, {"A", "A"}},
		 {{"A.json", {1, 1}}, {"B.json", {2, 2}}, {"C.json", {3, 3}}},
		 {"C", "B", "A"},
		 {"C", "B", "A"}},
		{"new collection between",
		 {{"B", "B"}, {"A", "A"}},
		 {{"A.json", {1, 1}}, {"C.json", {2, 2}}, {"B.json", {3, 3}}},
		 {"B", "C", "A"},
		 {"B", "C", "A"}},
		{"only a stale entry",
		 {{"Gone", "Gone"}},
		 {{"A.json", {1, 1}}, {"B.json", {2, 2}}, {"C.json", {3, 3}}},
		 {"C", "B", "A"},
		 {"C", "B", "A"}},
		// A with another path is not A: it goes in by its time, after B.
		{"same name other path",
		 {{"A", "elsewhere/A"}, {"B", "B"}},
		 {{"A.json", {1, 1}}, {"B.json", {2, 2}}, {"C.json", {3, 3}}},
		 {"A", "B", "C"},
		 {"C", "B", "A"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		std::vector<std::pair<QString, QString>> entries;
		for (const auto &[name, key] : c.order)
			entries.emplace_back(name, pathOf(key));
		// Has to come before SetSceneCollectionList(), which reads the order file and writes the
		// merged result back over it. This also replaces what the previous case left there.
		writeOrder(entries);
		useTimes(c.times);
		view->SetSceneCollectionList(records(c.disk));
		EXPECT_EQ(names(view->GetSceneCollectionList()), c.shown);
		EXPECT_EQ(orderFileNames(), c.shown) << "rewritten at once, stale entries dropped";
	}
}

TEST_F(OrderTest, WithoutAReadableOrderFileTheDiskOrderStands)
{
	view->SetSceneCollectionList(records({"B", "A"}));
	EXPECT_EQ(names(view->GetSceneCollectionList()), QStringList({"B", "A"}));
	// The next list is the reverse of the first, so if the order B, A were still in force it would
	// show up in the result.
	write("sceneCollection.config", "{ not json");
	view->SetSceneCollectionList(records({"A", "B"}));
	EXPECT_EQ(names(view->GetSceneCollectionList()), QStringList({"A", "B"}));
}

TEST_F(OrderTest, TheUsersOwnPathComesFromTheFileAndGoesToTheUpperRowOnly)
{
	QJsonArray order{QJsonObject{{"name", "B"}, {"path", pathOf("B")}, {"userLocalPath", "/home/u/b.json"}}};
	ASSERT_TRUE(vto_write_json(VTOSceneCollectionView::orderFilePath(), QJsonObject{{"order", order}}));
	view->SetSceneCollectionList(records({"A", "B"}));
	const VTOSceneCollectionList shown = view->GetSceneCollectionList();
	ASSERT_EQ(names(shown), QStringList({"B", "A"}));
	EXPECT_EQ(shown[0].userLocalPath, "/home/u/b.json");
	EXPECT_EQ(shown[1].userLocalPath, "");

	VTOSceneCollectionList shared = records({"Show"});
	shared.append(record("Show"));
	// Two rows now share a name and differ only in path. SetUserLocalPath() is given just the
	// name, and the upper row of the two takes the value.
	shared[1].path = folder + "Show2.json";
	view->SetSceneCollectionList(shared);
	view->SetUserLocalPath("Show", "/home/u/show.json");
	const VTOSceneCollectionList after = view->GetSceneCollectionList();
	EXPECT_EQ(after[0].userLocalPath, "/home/u/show.json");
	EXPECT_EQ(after[1].userLocalPath, "");
	QJsonObject root;
	ASSERT_TRUE(vto_read_json(root, VTOSceneCollectionView::orderFilePath()));
	EXPECT_EQ(root["order"].toArray()[0].toObject()["userLocalPath"].toString(), "/home/u/show.json");
	EXPECT_EQ(root["order"].toArray()[1].toObject()["userLocalPath"].toString(), "");
}

TEST_F(OrderTest, TheDeleteButtonIsOffExactlyWhenOneCollectionIsLeft)
{
	VTOSceneCollectionList one = records({"A"});
	// Marked as current to show that the rule goes by the number of collections: the button is off
	// here, and on again for the same row once B is added.
	one[0].current = true;
	view->SetSceneCollectionList(one);
	VTOSceneCollectionListView *list = view->listView();
	ASSERT_TRUE(deleteButtonsAre(list, {true}));
	// Belongs to the widget of row 0, so it is read before the list changes.
	const Ui::VTOSceneCollectionItem &form = list->itemWidget(0)->form();
	EXPECT_TRUE(form.applyBtn->isEnabled());
	EXPECT_TRUE(form.renameBtn->isEnabled());
	EXPECT_TRUE(form.advBtn->isEnabled());

	view->AddSceneCollectionItem("B", pathOf("B"));
	EXPECT_TRUE(deleteButtonsAre(list, {false, false})) << "the current one can be deleted too";
	view->RemoveSceneCollectionItem("B", pathOf("B"));
	EXPECT_TRUE(deleteButtonsAre(list, {true}));
	EXPECT_EQ(orderFileNames(), QStringList({"A"}));

	// Removing the last row leaves the order file with A still in it, so the file holds the last
	// order that was not empty.
	view->RemoveSceneCollectionItem("A", pathOf("A"));
	EXPECT_EQ(orderFileNames(), QStringList({"A"})) << "an empty list is never written";
}

TEST_F(OrderTest, ARenameToAnEmptyNameChangesNothing)
{
	view->SetSceneCollectionList(records({"A", "B"}));
	// The new path is a usable one, so it is the empty name alone that makes the view refuse. The
	// same call with the name X goes through and reaches the list, the row's widget and the order
	// file.
	view->RenameSceneCollectionItem("A", pathOf("A"), "", pathOf("X"));
	EXPECT_EQ(names(view->GetSceneCollectionList()), QStringList({"A", "B"}));
	view->RenameSceneCollectionItem("A", pathOf("A"), "X", pathOf("X"));
	EXPECT_EQ(names(view->GetSceneCollectionList()), QStringList({"X", "B"}));
	EXPECT_EQ(view->listView()->itemWidget(0)->name(), "X");
	EXPECT_EQ(orderFileNames(), QStringList({"X", "B"}));
}

class DragTest : public OrderTest {
protected:
	void SetUp() override
	{
		OrderTest::SetUp();
		view->resize(300, 400);
		view->SetSceneCollectionList(records({"A", "B", "C", "D", "E"}));
		view->show();
		list = view->listView();
		// Drop points are worked out from row positions, so the last row must be laid out first.
		// The height of 40 matters too: the cases place the middle of a row 20 pixels below its
		// top.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return list->visualRect(list->model()->index(4)).height() == 40; }, 2s));
	}
	int rowTop(int row) const { return list->visualRect(list->model()->index(row)).top(); }
	// Carries the source row as decimal text under the format the list looks for. The caller owns
	// the result, as the drag events only point to it.
	QMimeData *payload(int row) const
	{
		auto *mime = new QMimeData;
		mime->setData("sceneCollectionItem", QByteArray::number(row));
		return mime;
	}
	// The application sends moves and the drop to the widget that took the enter.
	bool enter(QMimeData *mime, QPoint point)
	{
		QDragEnterEvent enter(point, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(list->viewport(), &enter);
		// Qt's drag events start out ignored, so an accepted one means that the list took it.
		return enter.isAccepted();
	}
	void dragTo(QMimeData *mime, QPoint point)
	{
		EXPECT_TRUE(enter(mime, point));
		QDragMoveEvent move(point, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(list->viewport(), &move);
	}
	bool dropAt(QMimeData *mime, QPoint point)
	{
		QDropEvent drop(point, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
		QApplication::sendEvent(list->viewport(), &drop);
		return drop.isAccepted();
	}

	// Owned by the view and valid until OrderTest::TearDown() destroys it.
	VTOSceneCollectionListView *list = nullptr;
};

TEST_F(DragTest, ADropMovesTheRowWhereTheLineShowed)
{
	struct Case {
		const char *label;
		int source;
		int targetRow;
		int belowTop; // pixels below the target row's top
		// 1 is a line at the top of the target row, 2 one at its bottom.
		int expectedLine;
		// The row's index after the move, counted with the source already taken out. A from row 0
		// put before row 2 ends at 1, and put after row 2 it ends at 2. E from row 4 put before
		// row 1 ends at 1, since nothing above the target has shifted.
		int destination;
		QStringList order;
	} cases[] = {
		{"top row onto the lower half of row 2", 0, 2, 30, 2, 2, {"B", "C", "A", "D", "E"}},
		{"last row onto the upper half of row 1", 4, 1, 10, 1, 1, {"A", "E", "B", "C", "D"}},
		{"below the last row", 1, 4, 90, 2, 4, {"A", "C", "D", "E", "B"}},
		{"20 pixels below the top: line on top, drop after", 0, 2, 20, 1, 2, {"B", "C", "A", "D", "E"}},
		{"19 pixels below the top: before", 0, 2, 19, 1, 1, {"B", "A", "C", "D", "E"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		// Each drop writes the order file, and without this the order from the previous case would
		// be merged into the starting list.
		QFile::remove(VTOSceneCollectionView::orderFilePath());
		view->SetSceneCollectionList(records({"A", "B", "C", "D", "E"}));
		// Made anew for each case and after the list is filled, so the count of one belongs to
		// this drop.
		QSignalSpy moved(list, &VTOSceneCollectionListView::RowChanged);
		std::unique_ptr<QMimeData> mime(payload(c.source));
		const QPoint point(100, rowTop(c.targetRow) + c.belowTop);
		dragTo(mime.get(), point);
		// Must be read between the move and the drop, because the drop takes the line away again.
		VTOSceneCollectionItem *lined = VTOSceneCollectionListView::DropLineItem();
		ASSERT_EQ(lined, list->itemWidget(c.targetRow));
		EXPECT_EQ(lined->dropLine(), c.expectedLine);
		EXPECT_TRUE(dropAt(mime.get(), point));
		ASSERT_EQ(moved.count(), 1);
		EXPECT_EQ(moved[0][0].toInt(), c.source);
		EXPECT_EQ(moved[0][1].toInt(), c.destination);
		EXPECT_EQ(names(view->GetSceneCollectionList()), c.order);
		EXPECT_EQ(orderFileNames(), c.order) << "each drop is written";
		EXPECT_EQ(VTOSceneCollectionListView::DropLineItem(), nullptr);
	}
}

TEST_F(DragTest, OtherPayloadsAndTheSearchListTakeNoDrop)
{
	QSignalSpy moved(list, &VTOSceneCollectionListView::RowChanged);
	QMimeData text;
	// The text would be a valid row number, so the refusal has to come from the missing
	// sceneCollectionItem format.
	text.setText("1");
	EXPECT_FALSE(enter(&text, QPoint(100, rowTop(2) + 30)));
	EXPECT_FALSE(dropAt(&text, QPoint(100, rowTop(2) + 30)));
	EXPECT_EQ(moved.count(), 0);
	EXPECT_EQ(names(view->GetSceneCollectionList()), QStringList({"A", "B", "C", "D", "E"}));
	EXPECT_FALSE(view->searchListView()->IsDropEnabled());
	EXPECT_FALSE(view->searchListView()->acceptDrops());
}

TEST_F(OrderTest, SearchFindsNamesWithoutCaseAndShowsNewMatches)
{
	view->SetSceneCollectionList(records({"Abc", "Other", "xAB"}));
	VTOSearchLineEdit *search = view->searchEdit();
	using Page = VTOSceneCollectionView::Page;

	// Matches anywhere in the name: at the start of Abc and at the end of xAB. The page changes
	// some time after the text does, so each step waits for the page before it looks at the rows.
	search->setText("ab");
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->shownPage() == Page::Search; }, 2s));
	EXPECT_EQ(names(view->searchListView()->GetDatas()), QStringList({"Abc", "xAB"}));
	EXPECT_TRUE(search->IsDeleteBtnVisible());

	search->setText("zz");
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->shownPage() == Page::NoData; }, 2s));
	// Added while the search finds nothing. The new name contains zz in another case, so the page
	// must change without the text being typed again.
	view->AddSceneCollectionItem("ZZ top", pathOf("ZZ top"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->shownPage() == Page::Search; }, 2s));
	EXPECT_EQ(names(view->searchListView()->GetDatas()), QStringList({"ZZ top"}));

	search->setText("");
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->shownPage() == Page::Items; }, 2s));
	EXPECT_FALSE(search->IsDeleteBtnVisible());
	// The added collection stands at the front of the full list, and the search has left the order
	// of the others alone.
	EXPECT_EQ(names(view->GetSceneCollectionList()), QStringList({"ZZ top", "Abc", "Other", "xAB"}));
}

TEST_F(OrderTest, TheModelServesItsRolesAndRefusesBadMoves)
{
	VTOSceneCollectionModel model;
	VTOSceneCollectionList list = records({"A", "B"});
	list[1].current = true;
	list[1].userLocalPath = "/u/b.json";
	model.setDatas(list);
	const QModelIndex b = model.index(1);
	EXPECT_EQ(model.data(b, VTOSceneCollectionModel::DataRole).value<VTOSceneCollectionData>().name, "B");
	EXPECT_TRUE(model.data(b, VTOSceneCollectionModel::CurrentRole).toBool());
	EXPECT_EQ(model.data(b, VTOSceneCollectionModel::UserLocalPathRole).toString(), "/u/b.json");
	EXPECT_FALSE(model.data(b, Qt::UserRole + 1).isValid());
	// With two rows, row 5 gives an invalid index, which must yield an empty value here and a
	// refused write in the next check.
	EXPECT_FALSE(model.data(model.index(5), VTOSceneCollectionModel::DataRole).isValid());
	EXPECT_FALSE(model.setData(model.index(5), true, VTOSceneCollectionModel::EnterRole));
	EXPECT_EQ(model.rowCount(b), 0);
	EXPECT_EQ(model.currentRow(), 1);
	// Valid rows are 0 and 1. The pairs stand for a move onto itself, a source below the range, a
	// destination one past the end and a source past the end.
	const std::vector<std::pair<int, int>> refused{{0, 0}, {-1, 1}, {0, 2}, {2, 0}};
	for (auto [from, to] : refused)
		EXPECT_FALSE(model.moveData(from, to)) << from << "->" << to;
	// The destination is the final index, so 0 to 1 swaps the two rows. The result B, A also shows
	// that the refused moves left the order as it was.
	EXPECT_TRUE(model.moveData(0, 1));
	EXPECT_EQ(names(model.datas()), QStringList({"B", "A"}));
}

} // namespace
} // namespace collection_test
