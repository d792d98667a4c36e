// One collection row: its save-time texts, how its name is drawn next to
// the time, its two forms' clicks and the more-menu.

#include "collection-list-fixture.hpp"

#include "scene-collection/VTOSceneCollectionItem.h"

#include <libwidgetkit/VTOViews.h>

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <utime.h>

using namespace std::chrono_literals;

namespace collection_test {
namespace {

// Exercises VTOSceneCollectionItem on its own, without a list around it. The first case checks the
// plain mapping from an age in seconds to a text key and number; the others build rows on real
// files, which RowTest writes and then dates back, so a row finds its age on disk. What was drawn
// is read after grab(), which lays out and paints a row without showing it, and clicks are read
// through signal spies. The menu case runs its checks from a timer, because the call that opens
// the menu blocks until the menu closes.
TEST(CollectionRow, SaveTimeTexts)
{
	// Each limit stands beside the second after it. A limit still belongs to the smaller unit:
	// 3600 gives 60 minutes and 3601 gives 1 hour. Parts of a unit are dropped, so 30 seconds give
	// 0 minutes and 3599 give 59.
	struct Case {
		qint64 seconds;
		const char *key; // null: no time shown
		qint64 value;
	} cases[] = {
		{30, "Scene.Collection.Save.Minute", 0},    {3599, "Scene.Collection.Save.Minute", 59},
		{3600, "Scene.Collection.Save.Minute", 60}, {3601, "Scene.Collection.Save.Hour", 1},
		{86400, "Scene.Collection.Save.Hour", 24},  {86401, "Scene.Collection.Save.Day", 1},
		{604800, "Scene.Collection.Save.Day", 7},   {604801, nullptr, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.seconds);
		const VTOSceneCollectionItem::SaveTime time = VTOSceneCollectionItem::saveTimeFor(c.seconds);
		EXPECT_EQ(time.shown, c.key != nullptr);
		// With no time shown, key and value carry no meaning and stay unchecked.
		if (!c.key)
			continue;
		EXPECT_STREQ(time.key, c.key);
		EXPECT_EQ(time.value, c.value);
	}
}

class RowTest : public CollectionFolderTest {
protected:
	// A collection file saved `seconds` ago.
	QString savedAgo(const QString &name, qint64 seconds)
	{
		const QString path = write(name + ".json", "{}");
		// The age goes on growing after this call, so callers choose ages well away from a limit,
		// such as 30, or 604801 + 60.
		const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - seconds);
		const utimbuf times{when, when};
		EXPECT_EQ(::utime(path.toUtf8().constData(), &times), 0);
		return path;
	}
	// Counts exact matches with alpha masked off, so the blended pixels at the edges of letters do
	// not count. The area must lie inside the image; QRect's right() and bottom() are the last
	// pixels within it, hence the <= in both loops.
	static int countColour(const QImage &image, QRgb colour, const QRect &area)
	{
		int n = 0;
		for (int y = area.top(); y <= area.bottom(); ++y)
			for (int x = area.left(); x <= area.right(); ++x)
				n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
		return n;
	}
};

TEST_F(RowTest, ARowShowsHowLongAgoItsFileWasSaved)
{
	VTOSceneCollectionItem fresh("Show", savedAgo("fresh", 30), false, false);
	EXPECT_TRUE(fresh.timeShown());
	EXPECT_FALSE(fresh.saveTimeText().isEmpty());
	VTOSceneCollectionItem old("Show", savedAgo("old", 604801 + 60), false, false);
	EXPECT_FALSE(old.timeShown());
	VTOSceneCollectionItem popup("Show", savedAgo("popup", 30), false, true);
	EXPECT_FALSE(popup.timeShown()) << "text-form rows show no time";
}

TEST_F(RowTest, ALongNameIsElidedToLeaveEightPixelsBeforeTheTime)
{
	const QString name = QString("A scene collection with a very long name ").repeated(3);
	VTOSceneCollectionItem row(name, savedAgo("long", 30), false, false);
	// The fixed width makes the space for the name predictable: 260 - 12 - 12 - 8 leaves 228 less
	// the width of the time.
	row.resize(260, 40);
	row.grab();

	const QFontMetrics timeMetrics(row.form().timeLabel->font());
	const int timeWidth = timeMetrics.horizontalAdvance(row.saveTimeText());
	// Row width less the right inset with a time (12), the left inset and the gap.
	const int space = 260 - 12 - 12 - (timeWidth + 8);
	EXPECT_EQ(row.nameRect(), QRect(12, 0, space, 40));
	EXPECT_TRUE(row.drawnName().endsWith(QChar(0x2026))) << row.drawnName().toStdString();
	// Eliding cuts at whole characters, so the drawn text may be narrower than its space.
	EXPECT_LE(QFontMetrics(row.form().nameLabel->font()).horizontalAdvance(row.drawnName()), space);
	// The time ends at 12 + (228 - timeWidth) + 8 + timeWidth = 248, which is 12 short of the
	// row's right edge.
	EXPECT_EQ(row.timeRect().left(), 12 + space + 8);
	EXPECT_EQ(row.timeRect().width(), timeWidth);

	VTOSceneCollectionItem shortRow("Show", savedAgo("short", 30), false, false);
	shortRow.resize(260, 40);
	shortRow.grab();
	const int nameWidth = QFontMetrics(shortRow.form().nameLabel->font()).horizontalAdvance("Show");
	EXPECT_EQ(shortRow.drawnName(), "Show");
	// A short name does not push the time to the right edge: the time follows the name at the same
	// gap of 8.
	EXPECT_EQ(shortRow.timeRect().left(), 12 + nameWidth + 8);
}

TEST_F(RowTest, TheCurrentCollectionIsBoldAndYellowInBothForms)
{
	const QRgb yellow = qRgb(0xef, 0xfc, 0x35);
	for (bool textMode : {false, true}) {
		SCOPED_TRACE(textMode ? "popup row" : "side view row");
		VTOSceneCollectionItem current("Current show", savedAgo("current", 30), true, textMode);
		VTOSceneCollectionItem other("Current show", savedAgo("other", 30), false, textMode);
		// Wide enough to draw the name whole, since the check below compares nameRect with the
		// width of the full text.
		for (VTOSceneCollectionItem *row : {&current, &other})
			row->resize(600, 40);
		const QImage currentImage = current.grab().toImage();
		const QImage otherImage = other.grab().toImage();
		EXPECT_GT(countColour(currentImage, yellow, current.nameRect()), 0);
		EXPECT_EQ(countColour(otherImage, yellow, other.nameRect()), 0);
		EXPECT_GT(countColour(otherImage, qRgb(255, 255, 255), other.nameRect()), 0);
		// Bold covers more of the same rectangle than normal weight.
		QFont bold = current.form().nameLabel->font();
		bold.setWeight(QFont::Bold);
		EXPECT_EQ(current.nameRect().width(), QFontMetrics(bold).horizontalAdvance("Current show"));
		EXPECT_TRUE(current.form().nameLabel->property("current").toBool());
	}
}

TEST_F(RowTest, APressOnAPopupRowSwitchesAndADoubleClickOnASideRowToo)
{
	const QString path = savedAgo("show", 30);
	VTOSceneCollectionItem popup("Show", path, false, true);
	VTOSceneCollectionItem side("Show", path, false, false);
	popup.resize(200, 40);
	side.resize(200, 40);
	popup.show();
	side.show();
	QSignalSpy popupApply(&popup, &VTOSceneCollectionItem::applyClicked);
	QSignalSpy sideApply(&side, &VTOSceneCollectionItem::applyClicked);

	QTest::mousePress(&popup, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
	ASSERT_EQ(popupApply.count(), 1);
	// The last argument tells the two forms apart: true from the popup row here, false from the
	// side row below.
	EXPECT_EQ(popupApply[0], (QList<QVariant>{"Show", path, true}));

	QTest::mousePress(&side, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
	EXPECT_EQ(sideApply.count(), 0) << "a press on a full row does not switch";
	QTest::mouseDClick(&side, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
	ASSERT_EQ(sideApply.count(), 1);
	EXPECT_EQ(sideApply[0], (QList<QVariant>{"Show", path, false}));
}

TEST_F(RowTest, TheMoreMenuKeepsTheHoverLookAndIsAModalView)
{
	VTOSceneCollectionItem row("Show", savedAgo("show", 30), false, false);
	row.resize(300, 40);
	row.show();
	row.SetHoverState(true);
	ASSERT_TRUE(row.buttonsShown());

	QSignalSpy duplicated(&row, &VTOSceneCollectionItem::duplicateClicked);
	bool sawMenu = false;
	// Queued before the call that opens the menu, because OnAdvBtnClicked returns only once the
	// menu is closed; the timer fires inside the menu's event loop.
	QTimer::singleShot(0, &row, [&] {
		auto *menu = row.findChild<QMenu *>("advButtonMenu");
		sawMenu = menu != nullptr;
		// A plain if, not an ASSERT: leaving the lambda early would skip the close at its end and
		// the menu would stay open.
		if (menu) {
			EXPECT_EQ(vto_top_modal_view(), menu);
			EXPECT_TRUE(row.isMenuOpen());
			// The pointer leaves the row for the menu.
			row.SetHoverState(false);
			EXPECT_TRUE(row.buttonsShown());
			EXPECT_EQ(row.property("status").toString(), "hover");
			EXPECT_EQ(menu->actions().size(), 2);
			if (!menu->actions().isEmpty())
				menu->actions()[0]->trigger();
		}
		// trigger() runs the action but does not take the menu down. Closing the popup ends the
		// menu's loop and lets OnAdvBtnClicked return.
		if (QWidget *popup = QApplication::activePopupWidget())
			popup->close();
	});
	row.OnAdvBtnClicked();
	EXPECT_TRUE(sawMenu);
	EXPECT_EQ(duplicated.count(), 1);
	EXPECT_FALSE(row.isMenuOpen());
	EXPECT_EQ(vto_top_modal_view(), nullptr);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !row.buttonsShown(); }, 2s)) << "the posted leave ends the hover";
	EXPECT_EQ(row.property("status").toString(), "normal");
}

} // namespace
} // namespace collection_test
