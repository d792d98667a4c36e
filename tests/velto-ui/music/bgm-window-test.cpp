// The music dock as a window: its form after construction, files dropped on
// the empty play list, dragging it by the no-song label, and closing.

#include "bgm-dock-fixture.hpp"

#include "absolute-slider.hpp"
#include "locale.hpp"
#include "music/VTOBgmDropFrame.h"

#include <libwidgetkit/VTODelayResponseButton.h>
#include <libwidgetkit/VTOStyle.h>

#include <QFile>
#include <QImage>
#include <QMap>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace bgm_window_test {

using bgm_dock_test::drain;

// Its handlers called as the drag manager would.
class OpenDropFrame : public VTOBgmDropFrame {
public:
	using VTOBgmDropFrame::dragEnterEvent;
	using VTOBgmDropFrame::dropEvent;
};

// Reaches the widgets of the dock's form by type and object name, as the tests check what the form
// shows and not only what the view's methods report.
class BgmWindow : public bgm_dock_test::BgmDock {
protected:
	// A missing child is reported by name and returned as null. ASSERT works only in functions
	// that return void, so ending the test is left to the caller.
	template<typename T> T *part(const char *name)
	{
		T *found = view->findChild<T *>(name);
		EXPECT_NE(found, nullptr) << name;
		return found;
	}
};

TEST_F(BgmWindow, TheFormStartsWithoutASourceAndWithNoSong)
{
	auto *slider = part<AbsoluteSlider>("playingSlider");
	ASSERT_NE(slider, nullptr);
	EXPECT_EQ(slider->maximum(), 1024);
	EXPECT_NE(part<QRadioButton>("loopBtn"), nullptr);
	EXPECT_NE(part<VTOBgmDropFrame>("noPlayListFrame"), nullptr);
	EXPECT_NE(part<DragLabel>("noSongLabel"), nullptr);
	EXPECT_EQ(page()->objectName(), "noSourcePage");
	EXPECT_EQ(part<QLabel>("currentTimeLabel")->text(), "00:00");
	auto *play = part<QPushButton>("playBtn");
	// The buttons' properties stand for their state; the picture test below changes the same ones
	// and expects another picture.
	EXPECT_EQ(play->property("state").toString(), "play");
	EXPECT_EQ(play->toolTip(), lookup_text("Bgm.Play"));
	EXPECT_FALSE(play->isEnabled()) << "no song to play";
	EXPECT_EQ(part<QPushButton>("refreshBtn")->property("playMode").toString(), "inOrder");
	struct Tip {
		const char *name;
		const char *key;
	};
	for (const Tip &tip : {Tip{"preBtn", "Bgm.Previous"}, Tip{"nextBtn", "Bgm.Next"}, Tip{"loopBtn", "Bgm.Repeat"},
			       Tip{"refreshBtn", "Bgm.PlayInOrder"}}) {
		SCOPED_TRACE(tip.name);
		EXPECT_EQ(part<QWidget>(tip.name)->toolTip(), lookup_text(tip.key));
	}
	EXPECT_EQ(part<QLabel>("noticeLabel")->text(), lookup_text("Bgm.No.Free.Music"));
	// isVisible holds only when the parents are shown as well, so these checks need the dock on
	// screen.
	view->show();
	drain();
	EXPECT_TRUE(part<QWidget>("addSourceBtn")->isVisible());
	EXPECT_FALSE(part<QWidget>("addMusicBtn")->isVisible());
	EXPECT_FALSE(part<QWidget>("loadingBtn")->isVisible());
	EXPECT_TRUE(part<QWidget>("noSongFrame")->isVisible());
	view->hide();
}

TEST_F(BgmWindow, EveryTransportButtonShowsAPictureThatFollowsItsState)
{
	view->show();
	drain();
	// Pixels that differ from the button's own ground, at its corner.
	const auto ink = [](QWidget *button) {
		// The ground is read at (1, 1), just inside the edge. Only pixels more than 40 grey levels
		// away from it count, so slight shading does not pass for a picture.
		const QImage image = button->grab().toImage();
		const QRgb ground = image.pixel(1, 1);
		int count = 0;
		for (int y = 0; y < image.height(); ++y)
			for (int x = 0; x < image.width(); ++x)
				count += qAbs(qGray(image.pixel(x, y)) - qGray(ground)) > 40;
		return count;
	};
	// Pictures from the starting state, kept to compare with the changed states below.
	QMap<QString, QImage> shown;
	for (const char *name : {"preBtn", "playBtn", "nextBtn", "loopBtn", "refreshBtn"}) {
		SCOPED_TRACE(name);
		QWidget *button = part<QWidget>(name);
		ASSERT_NE(button, nullptr);
		EXPECT_GT(ink(button), 8) << "a blank button";
		shown.insert(name, button->grab().toImage());
	}
	auto *play = part<QPushButton>("playBtn");
	// Nothing is played here: only the property changes, so a new picture must come from the style
	// following it.
	vto_flush_style(play, "state", "pause");
	drain();
	EXPECT_NE(play->grab().toImage(), shown.value("playBtn")) << "pause looks unlike play";
	auto *mode = part<QPushButton>("refreshBtn");
	vto_flush_style(mode, "playMode", "random");
	drain();
	EXPECT_NE(mode->grab().toImage(), shown.value("refreshBtn")) << "random looks unlike in order";
	view->hide();
}

TEST_F(BgmWindow, OnlyExistingSupportedFilesDroppedOnTheEmptyListArrive)
{
	const QString dir = vto::test::makeTempDir("drops");
	const QString song = QDir(dir).filePath("song.mp3"), text = QDir(dir).filePath("a.txt"),
		      m4 = QDir(dir).filePath("x.m4");
	// Opening for writing is enough to create the files. They stay empty, so the song is taken for
	// its suffix and its presence on disk, not for its content.
	for (const QString &path : {song, text, m4}) {
		QFile file(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	}
	// A frame apart from the dock, whose handlers are called directly; these files therefore never
	// reach the play list.
	OpenDropFrame opened;
	OpenDropFrame *frame = &opened;
	QSignalSpy dropped(frame, &VTOBgmDropFrame::AudioFileDraggedIn);
	struct Case {
		const char *name;
		QList<QUrl> urls;
		bool accepted;
		QStringList arrived;
	};
	// As in the play list, the enter check goes by the name and the drop check by the disk: the
	// missing song is accepted at the door, but nothing arrives from it.
	const Case cases[] = {
		{"a song and a text", {QUrl::fromLocalFile(song), QUrl::fromLocalFile(text)}, true, {song}},
		{"no songs", {QUrl::fromLocalFile(text), QUrl::fromLocalFile(m4)}, false, {}},
		{"a web address", {QUrl("https://music.test/song.mp3")}, true, {}},
		{"a missing song", {QUrl::fromLocalFile(QDir(dir).filePath("gone.mp3"))}, true, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		QMimeData mime;
		mime.setUrls(c.urls);
		QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
		// Starts out refused, so an accepted event can only be the handler's doing.
		enter.setAccepted(false);
		frame->dragEnterEvent(&enter);
		EXPECT_EQ(enter.isAccepted(), c.accepted);
		dropped.clear();
		QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
		// Called even after a refused enter, which shows that the drop filters for itself and
		// signals once with whatever is left, be it an empty list.
		frame->dropEvent(&drop);
		ASSERT_EQ(dropped.count(), 1) << "also when nothing is left";
		EXPECT_EQ(dropped.at(0).at(0).toStringList(), c.arrived);
	}

	// The dock's own frame adds what arrives to the current source.
	addMusic(scene, "Music");
	drain();
	// The source has to be the current one before the signal below, or the song would have no
	// place to go.
	view->SelectCurrentSource();
	ASSERT_EQ(view->CurrentSourceName(), "Music");
	auto *docked = part<VTOBgmDropFrame>("noPlayListFrame");
	ASSERT_NE(docked, nullptr);
	// Raised directly on the dock's frame, since the path from drop to signal was covered above.
	emit docked->AudioFileDraggedIn({song});
	ASSERT_EQ(view->PlayList()->Count(), 1);
	EXPECT_EQ(view->PlayList()->GetData(0).url(0), song);
}

TEST_F(BgmWindow, TheNoSongLabelDragsTheDockByEachMovesTravel)
{
	auto *label = part<DragLabel>("noSongLabel");
	ASSERT_NE(label, nullptr);
	QSignalSpy moves(label, &DragLabel::CoverPressed);
	// A release carries no held button; the other types report `button` as held too. A dragging
	// move therefore passes LeftButton.
	auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button) {
		QMouseEvent event(type, at, label->mapToGlobal(at), button,
				  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
				  Qt::NoModifier);
		QCoreApplication::sendEvent(label, &event);
		return event.isAccepted();
	};
	send(QEvent::MouseMove, {30, 30}, Qt::NoButton);
	EXPECT_EQ(moves.count(), 0) << "a move without a press";
	send(QEvent::MouseButtonPress, {10, 10}, Qt::RightButton);
	send(QEvent::MouseMove, {30, 30}, Qt::NoButton);
	EXPECT_EQ(moves.count(), 0) << "only the left button drags";
	send(QEvent::MouseButtonRelease, {30, 30}, Qt::RightButton);
	send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
	send(QEvent::MouseMove, {25, 14}, Qt::LeftButton);
	send(QEvent::MouseButtonRelease, {25, 14}, Qt::LeftButton);
	send(QEvent::MouseMove, {40, 40}, Qt::NoButton);
	// One signal for the whole sequence: the move to (40, 40) comes after the release and adds
	// none. The travel is (25, 14) - (10, 10) = (15, 4).
	ASSERT_EQ(moves.count(), 1);
	EXPECT_EQ(moves.at(0).at(0).toPoint(), QPoint(15, 4));
}

// The sizes the widget was given, in order.
class ResizeLog : public QObject {
public:
	// Watches from outside as an event filter, so the dock needs no hook of its own. A QObject's
	// filter is dropped when it is destroyed, so the log may go before the widget.
	explicit ResizeLog(QWidget *widget) { widget->installEventFilter(this); }
	std::vector<QSize> sizes;

protected:
	bool eventFilter(QObject *, QEvent *event) override
	{
		if (event->type() == QEvent::Resize)
			sizes.push_back(static_cast<QResizeEvent *>(event)->size());
		// False lets the event go on to the widget; true would swallow the resize.
		return false;
	}
};

TEST_F(BgmWindow, MovingToAnotherScreenLaysTheShownDockOutAgain)
{
	view->show();
	drain();
	// The native window exists only once the dock has been shown.
	QWindow *handle = view->window()->windowHandle();
	ASSERT_NE(handle, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([&] { return handle->isExposed(); }, 5s));
	const QSize size = view->size();
	// Attached after the first layout has settled, so the sizes of the first showing are not
	// recorded.
	ResizeLog log(view);
	// Raised by hand with the screen the window is already on, so the test needs no second
	// monitor.
	emit handle->screenChanged(handle->screen());
	// A shrink by a pixel (its minimum width may keep the width) and back.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			// Looks through the log and not at the present size, because the changed size may last
			// too briefly for polling to catch it.
			return std::any_of(log.sizes.begin(), log.sizes.end(),
					   [&](const QSize &given) { return given != size; });
		},
		5s))
		<< "the screen change went unheard";
	// The change must be undone, or each move between screens would leave the dock a little
	// smaller.
	EXPECT_TRUE(vto::test::waitUntil([&] { return view->size() == size; }, 5s));
	view->hide();
}

TEST_F(BgmWindow, ClosingHidesTheDockAndKeepsIt)
{
	// One song, so that a play list that survived can be told from an empty one.
	addMusic(scene, "Music", {"a.mp3"});
	drain();
	view->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->isVisible(); }, 5s));
	// Turns null by itself if closing destroys the view, which the plain pointer would not show.
	QPointer<VTOBackgroundMusicView> kept(view);
	view->close();
	drain();
	ASSERT_TRUE(kept);
	EXPECT_FALSE(view->isVisible());
	EXPECT_EQ(view->PlayList()->Count(), 1) << "its play list is kept";
	view->show();
	EXPECT_TRUE(view->isVisible());
	view->hide();
}

} // namespace bgm_window_test
