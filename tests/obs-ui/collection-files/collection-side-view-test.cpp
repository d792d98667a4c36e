// The collection popup in a started main window: its size for the number
// of collections, and its footer opening the side view.

#include "collection-files/collection-files-fixture.hpp"

#include "scene-collection/VTOClickButton.h"

#include <libwidgetkit/VTOSearchLineEdit.h>

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace startup_test {
namespace {

TEST_F(CollectionFilesTest, ThePopupIsSizedForItsCollectionsAndItsFooterOpensTheSideView)
{
	startWith({{"A", cfTestCollection("A", "Red")}}, "A");
	OBSBasic *main = window();
	VTOSceneCollectionManagement *popup = main->SceneCollectionManagement();
	VTOMenuPushButton *title = main->SceneCollectionTitleButton();
	// One row makes 83 pixels and each further row adds 40, so three rows give 83 + 2 * 40 = 163.
	// Growth ends at four rows, 83 + 3 * 40 = 203, which is why ten rows get 203 too.
	const struct {
		int collections;
		int height;
		bool fixed;
	} cases[] = {{1, 83, true}, {3, 163, false}, {10, 203, false}};
	int listed = 1;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.collections);
		// `listed` starts at 1 for "A" and carries on from case to case: the second case adds More
		// 1 and More 2, the third More 3 to More 9.
		for (; listed < c.collections; ++listed) {
			const QString name = QString("More %1").arg(listed);
			// The side view and the popup are filled separately, so a row has to go into both. The
			// files named here are not created; only the rows matter.
			main->SceneCollectionView()->AddSceneCollectionItem(name, folder() + name + ".json");
			popup->AddSceneCollectionItem(name, folder() + name + ".json");
		}
		emit title->ResizeMenu();
		EXPECT_EQ(popup->size(), QSize(198, c.height));
		EXPECT_EQ(popup->listView()->property("fixed").toBool(), c.fixed);
	}
	title->popupMenu()->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup->isVisible(); }, 5s));
	// Checked only now, since the scroll range is settled once the list has been laid out on
	// screen.
	EXPECT_TRUE(popup->listView()->verticalScrollBar()->maximum() > 0) << "ten rows scroll in four";

	ASSERT_FALSE(main->SceneCollectionView()->isVisible());
	// The order matters: the right press must leave the menu open, so that the left press still
	// has a footer to hit. Both are presses without a release, so the footer has to act on the
	// press itself.
	QTest::mousePress(popup->footer(), Qt::RightButton);
	EXPECT_TRUE(title->popupMenu()->isVisible()) << "only the left button opens the side view";
	QTest::mousePress(popup->footer(), Qt::LeftButton);
	EXPECT_EQ(popup->footer()->property("status").toString(), "clicked");
	EXPECT_FALSE(title->popupMenu()->isVisible());
	EXPECT_TRUE(main->SceneCollectionView()->isVisible());
	// Hidden again so that the arrow has to bring the view back by itself.
	main->SceneCollectionView()->hide();

	// The arrow does the same.
	title->popupMenu()->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup->goButton()->isVisible(); }, 5s));
	popup->goButton()->click();
	EXPECT_FALSE(title->popupMenu()->isVisible());
	EXPECT_TRUE(main->SceneCollectionView()->isVisible());
}

} // namespace
} // namespace startup_test

namespace startup_test {
namespace {

TEST_F(CollectionFilesTest, TheSideViewResetsItsSearchOnShowAndItsImportTileOffersTwoChoices)
{
	startWithAB();
	OBSBasic *main = window();
	auto *view = qobject_cast<VTOSceneCollectionView *>(main->SceneCollectionView());
	main->ShowSceneCollectionView();
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->isVisible(); }, 5s));
	EXPECT_EQ(view->size(), QSize(870, 670));

	view->searchEdit()->setText("B");
	// The switch to the search page is waited for, so it need not happen within setText.
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return view->shownPage() == VTOSceneCollectionView::Page::Search; }, 5s));
	EXPECT_EQ(view->searchListView()->GetDatas().size(), 1);
	view->close();
	EXPECT_FALSE(view->isVisible());
	EXPECT_EQ(main->SceneCollectionView(), view) << "closing keeps the view";
	main->ShowSceneCollectionView();
	// Read straight after showing, without a wait: the search text and the page must already be
	// reset when the call returns.
	EXPECT_TRUE(view->searchEdit()->text().isEmpty());
	EXPECT_EQ(view->shownPage(), VTOSceneCollectionView::Page::Items);
	EXPECT_EQ(view->listView()->GetDatas().size(), 2);

	// Hovered, the import tile shows its choices; the new tile has none.
	const struct {
		VTOClickButton *tile;
		bool overlay;
	} tiles[] = {{view->importTile(), true}, {view->newTile(), false}};
	for (const auto &t : tiles) {
		SCOPED_TRACE(t.overlay);
		// The events are sent to the tile directly, so the result does not depend on where the
		// real pointer is, and sendEvent returns only after the tile has handled them. Overlay and
		// base take turns: one is visible exactly when the other is not.
		QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
		QCoreApplication::sendEvent(t.tile, &enter);
		EXPECT_EQ(t.tile->overlayView()->isVisible(), t.overlay);
		EXPECT_EQ(t.tile->base()->isVisible(), !t.overlay);
		QEvent leave(QEvent::Leave);
		QCoreApplication::sendEvent(t.tile, &leave);
		EXPECT_FALSE(t.tile->overlayView()->isVisible());
		EXPECT_TRUE(t.tile->base()->isVisible());
	}
	EXPECT_EQ(view->importTile()->importFromOther()->text(), "Import from OBS and other apps");

	// Enough rows for a scroll bar: the rows move closer to the edge.
	EXPECT_EQ(view->itemPageLayout()->contentsMargins().right(), 12);
	for (int i = 0; i < 30; ++i)
		view->AddSceneCollectionItem(QString("Row %1").arg(i), folder() + QString("Row_%1.json").arg(i));
	// With two rows the margin was 12; thirty more overflow the page and it drops to 2. That
	// follows from a layout pass, hence the wait. The search page must follow although it is not
	// the one shown.
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->itemPageLayout()->contentsMargins().right() == 2; }, 5s));
	EXPECT_EQ(view->searchPageLayout()->contentsMargins().right(), 2);
	view->hide();
}

} // namespace
} // namespace startup_test
