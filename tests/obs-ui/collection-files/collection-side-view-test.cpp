// The collection popup in a started main window: its size for the number
// of collections, and its footer opening the side view.

#include "collection-files/collection-files-fixture.hpp"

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
	const struct {
		int collections;
		int height;
		bool fixed;
	} cases[] = {{1, 83, true}, {3, 163, false}, {10, 203, false}};
	int listed = 1;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.collections);
		for (; listed < c.collections; ++listed) {
			const QString name = QString("More %1").arg(listed);
			main->SceneCollectionView()->AddSceneCollectionItem(name, folder() + name + ".json");
			popup->AddSceneCollectionItem(name, folder() + name + ".json");
		}
		emit title->ResizeMenu();
		EXPECT_EQ(popup->size(), QSize(198, c.height));
		EXPECT_EQ(popup->listView()->property("fixed").toBool(), c.fixed);
	}
	title->popupMenu()->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup->isVisible(); }, 5s));
	EXPECT_TRUE(popup->listView()->verticalScrollBar()->maximum() > 0) << "ten rows scroll in four";

	ASSERT_FALSE(main->SceneCollectionView()->isVisible());
	QTest::mousePress(popup->footer(), Qt::RightButton);
	EXPECT_TRUE(title->popupMenu()->isVisible()) << "only the left button opens the side view";
	QTest::mousePress(popup->footer(), Qt::LeftButton);
	EXPECT_EQ(popup->footer()->property("status").toString(), "clicked");
	EXPECT_FALSE(title->popupMenu()->isVisible());
	EXPECT_TRUE(main->SceneCollectionView()->isVisible());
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
