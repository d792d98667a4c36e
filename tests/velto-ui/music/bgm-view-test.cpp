// The play-list view and its painter on the X server: row drags and their
// drop rows, file drops, the cover cache and what the rows look like.

#include "music/VTOBgmDragView.h"
#include "music/VTOBgmItemDelegate.h"
#include "music/VTOBgmItemViewModel.h"

#include <harness/test-env.h>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

namespace bgm_view_test {

// Feeds a real drag view with synthetic mouse, drag and drop events and checks the signals, row
// data and painted pixels that follow. The fixture shows a view holding six songs, s0 to s5; tests
// that need other rows replace them through SetData. A press and a long enough move make the view
// start a drag, which DroppingView answers by replaying a drop at a chosen point, so the whole
// chain has run when dragRow returns. Points are worked out from the row height and suppose an
// unscrolled list.
constexpr int k_row = VTOBgmItemDelegate::RowHeight;

// The URL and the duration are stored under `type`, so song("s2") and song("s2", 3) share title
// and path but differ in duration_type and in the slot that holds them. The path need not exist on
// disk.
VTOBgmItemData song(const QString &title, int type = 0)
{
	VTOBgmItemData data;
	data.title = title;
	data.producer = "Band";
	data.duration_type = type;
	data.setUrl("/songs/" + title + ".mp3", type);
	data.setDuration(type, 75);
	data.is_local_file = true;
	return data;
}

// Drops where the test says instead of waiting for a user.
class DroppingView : public VTOBgmDragView {
public:
	// Viewport point for the drops to come; it stays set from one drag to the next. While it is
	// empty, RunDrag counts the drag and sends nothing.
	std::optional<QPoint> dropAt;
	int drags = 0;

protected:
	// Sends enter, move and drop in that order, at one point and with the drag's own mime data.
	// sendEvent is synchronous, so the view has handled the drop before this returns.
	void RunDrag(QDrag *drag) override
	{
		++drags;
		if (!dropAt)
			return;
		QDragEnterEvent enter(*dropAt, Qt::CopyAction | Qt::MoveAction, drag->mimeData(), Qt::LeftButton,
				      Qt::NoModifier);
		QCoreApplication::sendEvent(viewport(), &enter);
		QDragMoveEvent move(*dropAt, Qt::CopyAction | Qt::MoveAction, drag->mimeData(), Qt::LeftButton,
				    Qt::NoModifier);
		QCoreApplication::sendEvent(viewport(), &move);
		// Read between move and drop, because the drop is expected to clear the markers.
		markerBeforeDrop = indicatorAt(*dropAt);
		QDropEvent drop(*dropAt, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
		QCoreApplication::sendEvent(viewport(), &drop);
	}

public:
	DropIndicator markerBeforeDrop = DropIndicator::NoIndicator;
	// A point below the last row has no index and gives row -1, so the last row is read instead:
	// with six rows, a point at row 7 reads row 5. The list must not be empty.
	DropIndicator indicatorAt(QPoint at) const
	{
		int row = indexAt(at).row();
		if (row < 0)
			row = Count() - 1;
		return GetData(row).dropIndicator;
	}
};

class BgmDragView : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		view = std::make_unique<DroppingView>();
		// Height for eight rows while six are filled; the blank rest is where the drop onto row 7
		// lands.
		view->resize(300, 8 * k_row);
		QList<VTOBgmItemData> rows;
		for (int i = 0; i < 6; ++i)
			rows.append(song(QString("s%1").arg(i)));
		view->SetData(rows);
		view->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return view->isVisible(); }, std::chrono::seconds(5)));
		savedDistance = QApplication::startDragDistance();
		// The distance belongs to the whole application, hence the restore in TearDown. A fixed 3
		// makes the threshold known whatever the desktop is set to.
		QApplication::setStartDragDistance(3);
	}
	void TearDown() override
	{
		QApplication::setStartDragDistance(savedDistance);
		view.reset();
	}

	// `buttons` are the buttons still held after the event, so a release passes NoButton; the
	// button that caused the event is given as the left one even for moves.
	void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
	{
		QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
		QCoreApplication::sendEvent(view->viewport(), &event);
	}
	// Presses on a row and moves by `distance` to the right.
	void dragRow(int row, int distance)
	{
		// The middle of the row: for row 1, y is 70 + 35 = 105.
		const QPoint start(100, row * k_row + k_row / 2);
		mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
		mouse(QEvent::MouseMove, start + QPoint(distance, 0), Qt::LeftButton);
		// Sent whether or not a drag began, so the next dragRow starts with no button held.
		mouse(QEvent::MouseButtonRelease, start + QPoint(distance, 0), Qt::NoButton);
	}

	std::unique_ptr<DroppingView> view;
	int savedDistance = 0;
};

TEST_F(BgmDragView, RowsAre70PixelsHigh)
{
	// A literal 70 instead of k_row: the other tests follow a changed constant, this one fails.
	EXPECT_EQ(view->visualRect(view->GetIndex(0)).height(), 70);
	EXPECT_EQ(view->visualRect(view->GetIndex(3)).top(), 3 * 70);
}

TEST_F(BgmDragView, ADragStartsBeyondTheStartDistance)
{
	dragRow(1, 3);
	EXPECT_EQ(view->drags, 0);
	dragRow(1, 4);
	EXPECT_EQ(view->drags, 1);
}

TEST_F(BgmDragView, ADroppedRowLandsWhereItWasDropped)
{
	struct Case {
		int from, onto;
		bool upper;
		int dest;
	};
	// `dest` is the row's index after it was taken out of its old place. Moving 0 above 3 gives 2,
	// since the rows after 0 have moved up by one; moving 4 above 1 gives 1, since nothing before
	// it moved.
	const Case cases[] = {
		{4, 1, true, 1},  {4, 1, false, 2}, {0, 3, true, 2},
		{0, 3, false, 3}, {2, 5, false, 5}, // the lower half of the last row keeps the last row
		{2, 7, false, 5},                   // below the last row targets the last row
	};
	// The rows are not refilled between cases. Only row numbers are checked, not titles, so the
	// order an earlier case left behind does not matter.
	for (const Case &c : cases) {
		SCOPED_TRACE(QString("%1 onto %2 %3")
				     .arg(c.from)
				     .arg(c.onto)
				     .arg(c.upper ? "upper" : "lower")
				     .toStdString());
		QSignalSpy moved(view.get(), &VTOBgmDragView::RowChanged);
		// Of the 70 pixels, 10 lies in the upper half and 50 in the lower. Row 7 gives 7 * 70 + 50
		// = 540, below the last row's end at 420 and still inside the view.
		view->dropAt = QPoint(120, c.onto * k_row + (c.upper ? 10 : 50));
		dragRow(c.from, 10);
		ASSERT_EQ(moved.count(), 1);
		EXPECT_EQ(view->markerBeforeDrop, c.upper ? DropIndicator::AboveItem : DropIndicator::BelowItem);
		EXPECT_EQ(moved[0][0].toInt(), c.from);
		EXPECT_EQ(moved[0][1].toInt(), c.dest);
	}
	// The marker the drop left behind is gone.
	for (int i = 0; i < view->Count(); ++i)
		EXPECT_EQ(view->GetData(i).dropIndicator, DropIndicator::NoIndicator) << i;
}

TEST_F(BgmDragView, OnlyExistingFilesWithAnAudioSuffixAreTakenFromADrop)
{
	const QString dir = vto::test::makeTempDir("drops");
	QList<QUrl> urls;
	// Near misses beside one good name in upper case. The order counts: mid(2, 3) below picks
	// x.p3, "a." and noext.
	for (const char *name : {"a.MP3", "b.txt", "x.p3", "a.", "noext"}) {
		const QString path = QDir(dir).filePath(name);
		ASSERT_TRUE(vto::test::writeFile(path, "x"));
		urls.append(QUrl::fromLocalFile(path));
	}
	// The right suffix but no file: it passes a check by name and has to be left out by the check
	// on disk.
	urls.append(QUrl::fromLocalFile(QDir(dir).filePath("gone.mp3")));
	struct Case {
		const char *name;
		QList<QUrl> urls;
		bool entered;
		QStringList expected;
	};
	// Entering and dropping are judged apart. The web address is let in, yet its drop signals an
	// empty list because it names no local file.
	const Case cases[] = {
		{"files", urls, true, {QDir(dir).filePath("a.MP3")}},
		{"refused suffixes", urls.mid(2, 3), false, {}},
		{"web addresses", {QUrl("https://cdn.test/a.mp3")}, true, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		QSignalSpy dropped(view.get(), &VTOBgmDragView::AudioFileDraggedIn);
		QMimeData mime;
		mime.setUrls(c.urls);
		QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
		QCoreApplication::sendEvent(view->viewport(), &enter);
		EXPECT_EQ(enter.isAccepted(), c.entered);
		QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
		QCoreApplication::sendEvent(view->viewport(), &drop);
		// A drag the view turned away at the door is never dropped on it.
		ASSERT_EQ(dropped.count(), c.entered ? 1 : 0);
		if (c.entered) {
			EXPECT_EQ(dropped[0][0].toStringList(), c.expected);
		}
	}
}

TEST_F(BgmDragView, OnlyCoversInTheCoverCacheAreDeleted)
{
	ASSERT_TRUE(QDir().mkpath(VTOBgmDragView::CoverCacheDir()));
	const QString cached = QDir(VTOBgmDragView::CoverCacheDir()).filePath("musicImages-test-cached.png");
	const QString library = QDir(VTOBgmDragView::CoverCacheDir()).filePath("musicImages-test-library.png");
	const QString outside = QDir(vto::test::makeTempDir("user")).filePath("important.png");
	// Begins with the cache directory as text but climbs out of it with "..", so comparing
	// prefixes alone would take it for a cached cover.
	const QString sneaky =
		VTOBgmDragView::CoverCacheDir() + "/../" + QFileInfo(outside).dir().dirName() + "/important.png";
	for (const QString &path : {cached, library, outside})
		ASSERT_TRUE(vto::test::writeFile(path, "png"));

	VTOBgmItemData local = song("local"), mine = song("mine"), climbing = song("climbing"), free = song("free");
	local.cover_path = cached;
	mine.cover_path = outside;
	climbing.cover_path = sneaky;
	// This cover lies in the cache too, so is_local_file = false is the one thing that keeps it.
	free.cover_path = library;
	free.is_local_file = false;
	view->SetData({local, mine, climbing, free});

	// Removed on its own first, so the next check speaks for Remove; Clear then deals with the
	// other three.
	view->Remove(free);
	EXPECT_TRUE(QFile::exists(library)) << "a library song's cover stays";
	view->Clear();
	EXPECT_EQ(view->Count(), 0);
	EXPECT_FALSE(QFile::exists(cached));
	EXPECT_TRUE(QFile::exists(outside)) << "a cover outside the cache is the user's";
	QFile::remove(library);
}

TEST_F(BgmDragView, SetCurrentMarksEveryRowOfTheSameSongOnly)
{
	// Same path and type as row 2 but another producer: the producer is no part of a song's
	// identity, and the current song takes over the new value.
	VTOBgmItemData playing = song("s2");
	playing.producer = "new producer";
	view->SetCurrent(playing);
	EXPECT_EQ(view->GetCurrentRow(), 2);
	EXPECT_EQ(view->GetCurrent().producer, "new producer");
	// Type 3 matches no row, so the mark on row 2 must go as well instead of staying behind.
	view->SetCurrent(song("s2", 3));
	EXPECT_EQ(view->GetCurrentRow(), -1) << "another cut of the song is another song";
	EXPECT_TRUE(view->ExistUrl("/songs/s4.mp3"));
	EXPECT_EQ(view->GetRow(song("s4")), 4);
	EXPECT_EQ(view->GetRow(song("s4", 2)), -1);
}

TEST_F(BgmDragView, TheDeleteButtonAndDoubleClicksReachTheView)
{
	QSignalSpy deleted(view.get(), &VTOBgmDragView::DelButtonClickedSignal);
	QSignalSpy doubled(view.get(), &VTOBgmDragView::MouseDoublePressedSignal);
	const QRect row = view->visualRect(view->GetIndex(1));
	const QPoint button = VTOBgmItemDelegate::DeleteRect(row).center();
	const QPoint title(row.left() + 60, row.top() + 20);

	// Press and release must both fall on the button to count as a deletion.
	mouse(QEvent::MouseButtonPress, button, Qt::LeftButton);
	mouse(QEvent::MouseButtonRelease, title, Qt::NoButton);
	EXPECT_EQ(deleted.count(), 0) << "released away from the button";
	mouse(QEvent::MouseButtonPress, button, Qt::LeftButton);
	mouse(QEvent::MouseButtonRelease, button, Qt::NoButton);
	ASSERT_EQ(deleted.count(), 1);
	EXPECT_EQ(deleted[0][0].value<VTOBgmItemData>().title, "s1");

	// A double click on the button is not passed on as one on the song.
	mouse(QEvent::MouseButtonDblClick, button, Qt::LeftButton);
	EXPECT_EQ(doubled.count(), 0);
	mouse(QEvent::MouseButtonDblClick, title, Qt::LeftButton);
	ASSERT_EQ(doubled.count(), 1);
	EXPECT_EQ(doubled[0][0].toModelIndex().row(), 1);
}

TEST_F(BgmDragView, RowsArePaintedInTheirStatusColours)
{
	VTOBgmItemData normal = song("Normal Song"), playing = song("Playing Song"), invalid = song("Invalid Song");
	VTOBgmItemData hovered = song("Hovered Song");
	view->SetData({normal, playing, invalid, hovered});
	view->SetMediaStatus(1, MediaStatus::Playing);
	view->SetMediaStatus(2, MediaStatus::Invalid);
	// Hover and drop marker are set through the model's roles, as neither a pointer nor a drag is
	// at work here.
	view->SetRowValue(3, QVariant::fromValue(RowStatus::Hovered), VTOBgmItemViewModel::RowStatusRole);
	view->SetRowValue(0, QVariant::fromValue(DropIndicator::AboveItem), VTOBgmItemViewModel::DropIndicatorRole);
	view->viewport()->setAttribute(Qt::WA_Hover, false);
	const QImage image = view->viewport()->grab().toImage();

	// One exact pixel is enough: the smoothed edges of letters blend with the ground, but their
	// strokes reach the full colour somewhere.
	auto hasColour = [&](const QRect &area, const QColor &colour) {
		for (int y = area.top(); y <= area.bottom(); ++y)
			for (int x = area.left(); x <= area.right(); ++x)
				if (image.pixelColor(x, y).rgb() == colour.rgb())
					return true;
		return false;
	};
	struct Case {
		int row;
		QColor title, background;
	};
	const Case cases[] = {
		{0, QColor("#bababa"), QColor("#1e1e1e")},
		{1, QColor("#effc35"), QColor("#1e1e1e")},
		{2, QColor("#666666"), QColor("#1e1e1e")},
		{3, QColor("#bababa"), QColor("#272727")},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.row);
		const QRect row = view->visualRect(view->GetIndex(c.row));
		EXPECT_TRUE(hasColour(QRect(row.left() + 52, row.top() + 15, 120, 18), c.title));
		EXPECT_EQ(image.pixelColor(row.right() - 5, row.top() + 5).rgb(), c.background.rgb());
	}
	EXPECT_EQ(image.pixelColor(150, 0).rgb(), QColor("#effc35").rgb()) << "the drop marker";
	EXPECT_EQ(view->GetData(3).rowStatus, RowStatus::Normal) << "a forced hover lasts one paint";
}

TEST(BgmItemDelegate, RoomForTextAndTheAnimationFrame)
{
	EXPECT_EQ(VTOBgmItemDelegate::TitleWidth(300, true, true), 191);
	EXPECT_EQ(VTOBgmItemDelegate::TitleWidth(300, true, false), 156);
	// Centred in height with whole numbers: (70 - 19) / 2 = 25, and 70 + 25 = 95.
	EXPECT_EQ(VTOBgmItemDelegate::DeleteRect(QRect(0, 70, 300, 70)), QRect(260, 95, 19, 19));
	VTOBgmItemDelegate::SetFrameCount(21);
	// Frames run from 1 to the count: after 21 of 21 comes 1, and 22, being out of range, leaves 1
	// too.
	VTOBgmItemDelegate::SetFrame(21);
	VTOBgmItemDelegate::AdvanceFrame();
	EXPECT_EQ(VTOBgmItemDelegate::Frame(), 1);
	VTOBgmItemDelegate::SetFrame(22);
	EXPECT_EQ(VTOBgmItemDelegate::Frame(), 1);
	VTOBgmItemDelegate::SetFrame(5);
	EXPECT_EQ(VTOBgmItemDelegate::Frame(), 5);
	// The count is static and shared by all delegates, so 21 must not stay behind for later tests.
	VTOBgmItemDelegate::SetFrameCount(8);
}

} // namespace bgm_view_test
