// The store popup of the product add dialog under Xvfb: its place and size
// for short, many and long names, the current store's colour, a pick, and a
// press on the store name while it is open closing it for good.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEStoreNameList.h"

#include <harness/events.h>
#include <harness/test-env.h>

#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using StoreList = VTOTorvuShoppingLIVEStoreNameList;

// Numbers run from 1, so a count of 3 gives the ids 701 to 703 with the names "Store 1" to "Store
// 3". The tests pass "702" as the current store, which needs a count of at least 2.
QList<StoreList::Store> numbered_stores(int count)
{
	QList<StoreList::Store> stores;
	for (int i = 1; i <= count; ++i)
		stores.append({QString("70%1").arg(i), QString("Store %1").arg(i)});
	return stores;
}

// The dialog owns the label and is the parent of each list. The list may also delete itself, so
// the tests reach it through a guarded pointer and must wait for it to turn null before they count
// it as closed.
class ShoppingStoreListTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		dialog = std::make_unique<QWidget>();
		auto *layout = new QVBoxLayout(dialog.get());
		name = new QLabel("Store 2", dialog.get());
		// The popup's place is worked out from the label's height, so that height must not depend
		// on font or layout.
		name->setFixedSize(120, 24);
		layout->addWidget(name);
		layout->addStretch();
		dialog->resize(500, 400);
		dialog->move(100, 100);
		dialog->show();
		// The label's global position is only meaningful once the window is shown, and the tests
		// compare the popup's place with it.
		ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->isVisible(); }, 5s));
	}
	void TearDown() override
	{
		// Leaves no list open for the next case.
		QCursor::setPos(0, 0);
		// The pointer is already null if the list deleted itself, and deleting null does nothing.
		// Otherwise the list goes here, ahead of its parent dialog.
		delete list;
		vto::test::drainEvents();
	}

	// Replaces the stored pointer without deleting the list before it, so a caller opening a
	// second list must first delete the old one or wait for its end.
	StoreList *open(const QList<StoreList::Store> &stores, const QString &current)
	{
		list = new StoreList(stores, current, dialog.get());
		list->popup(name);
		return list;
	}

	std::unique_ptr<QWidget> dialog;
	QLabel *name = nullptr;
	// Turns null when the list is destroyed, which is how the tests tell a deleted list from a
	// hidden one.
	QPointer<StoreList> list;
};

TEST_F(ShoppingStoreListTest, ThePopupFitsItsNamesUnderTheStoreName)
{
	const QString longName = QString("W").repeated(60);
	// The heights show the limit: five more stores add only 80 px, from 136 to 216, and the list
	// scrolls instead of growing to show them all.
	struct Case {
		const char *name;
		QList<StoreList::Store> stores;
		int height;
		bool scrolls;
		bool widest;
	};
	QList<StoreList::Store> withLong = numbered_stores(2);
	// Appended as the third store, so the shortened name is looked up at index 2 below.
	withLong.append({"709", longName});
	const Case cases[] = {
		{"three short names", numbered_stores(3), 136, false, false},
		{"eight stores", numbered_stores(8), 216, true, false},
		{"a name over 340 px", withLong, 136, false, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		open(c.stores, "702");
		ASSERT_TRUE(list->isVisible());
		// Left edges line up and 10 px stay free under the label: with its height of 24 the popup
		// starts 34 px below the label's top.
		EXPECT_EQ(list->pos(), name->mapToGlobal(QPoint(0, name->height() + 10)));
		EXPECT_EQ(list->height(), c.height);
		const int scrollBar = list->listWidget()->verticalScrollBar()->sizeHint().width();
		// Short names give 180 px and the long one stops at 380. A scroll bar's width is added on
		// top, so it takes no room from the names.
		EXPECT_EQ(list->width(), (c.widest ? 380 : 180) + (c.scrolls ? scrollBar : 0));
		QListWidgetItem *current = list->listWidget()->currentItem();
		ASSERT_NE(current, nullptr);
		EXPECT_EQ(current->text(), "Store 2");
		EXPECT_EQ(current->foreground().color(), QColor("#effc35"));
		if (c.widest) {
			const QString shown = list->listWidget()->item(2)->text();
			EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
			// The shortened name must leave 32 px of the viewport's width free, not merely end in
			// an ellipsis.
			EXPECT_LE(list->listWidget()->fontMetrics().horizontalAdvance(shown),
				  list->listWidget()->viewport()->width() - 32);
		}
		// open() overwrites the pointer for the next case, so this list is deleted first.
		delete list;
	}
}

TEST_F(ShoppingStoreListTest, APickAnswersOnceAndCloses)
{
	open(numbered_stores(3), "702");
	// Connected before the pick, since a spy records only what is emitted after it was made. Its
	// records stay readable once the list is gone.
	QSignalSpy picked(list.data(), &StoreList::storeSelected);
	// The index counts from 0, so 2 is the third store, "703".
	list->pick(2);
	ASSERT_EQ(picked.count(), 1);
	EXPECT_EQ(picked.at(0).at(0).toString(), "703");
	EXPECT_EQ(picked.at(0).at(1).toString(), "Store 3");
	EXPECT_TRUE(vto::test::waitUntil([&] { return list.isNull(); }, 5s));
}

TEST_F(ShoppingStoreListTest, APressOnTheStoreNameWhileOpenClosesItWithoutReopening)
{
	open(numbered_stores(3), "702");
	// The cursor's place is what marks the coming close as a press on the store name, so it must
	// be over the label before the list closes.
	QCursor::setPos(name->mapToGlobal(name->rect().center()));
	// Some displays ignore setPos(). Without the cursor on the label the case cannot be played, so
	// it is skipped rather than failed.
	if (!QRect(name->mapToGlobal(QPoint(0, 0)), name->size()).contains(QCursor::pos()))
		GTEST_SKIP() << "the display does not move the cursor";
	// What Qt does with a press outside a popup, then the name's release opens again.
	list->close();
	ASSERT_TRUE(vto::test::waitUntil([&] { return list.isNull(); }, 5s));
	open(numbered_stores(3), "702");
	// The list opened by the same press's release must stay hidden, and it must still delete
	// itself rather than linger under the dialog.
	EXPECT_FALSE(list->isVisible());
	EXPECT_TRUE(vto::test::waitUntil([&] { return list.isNull(); }, 5s));
	// The next press opens it again.
	open(numbered_stores(3), "702");
	// The close holds back one opening only; with the cursor still on the label, the following one
	// shows the list.
	EXPECT_TRUE(list->isVisible());
}

} // namespace
