// The shopping-live dialog's companions under Xvfb: the scale worker making
// the schedules' rounded thumbnail copies off the UI thread, and the link
// button whose press still counts when a popup takes its release (the real
// pointer, moved and pressed through the X server's XTEST extension).

#include "liveinfo-torvushopping-dialog-fixture.hpp"

#include "channels/LiveInfo/torvu-shopping-live/VTOVTOTorvuShoppingLIVEImageScaleThread.h"

#include <harness/test-env.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>

#include <dlfcn.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace shopping_test {
namespace {

using namespace std::chrono_literals;
using ScaleThread = VTOVTOTorvuShoppingLIVEImageScaleThread;

// libXtst's calls, found at run time: the machine has the library but not its headers.
struct XTest {
	using Button = int (*)(Display *, unsigned int, int, unsigned long);
	using Motion = int (*)(Display *, int, int, int, unsigned long);
	// If the library or either symbol is missing, its pointer stays null, and usable() turns that
	// into one answer for the caller.
	XTest()
	{
		library = dlopen("libXtst.so.6", RTLD_NOW);
		if (library) {
			button = reinterpret_cast<Button>(dlsym(library, "XTestFakeButtonEvent"));
			motion = reinterpret_cast<Motion>(dlsym(library, "XTestFakeMotionEvent"));
		}
	}
	// The two function pointers point into the library, so neither may be called once it is
	// closed.
	~XTest()
	{
		if (library)
			dlclose(library);
	}
	// Asked once the case's application exists: the fixture is made before it.
	bool usable()
	{
		// The display is borrowed from Qt's X11 connection and is not closed here. On another
		// platform plugin nativeInterface gives null and usable() stays false. moveTo() and left()
		// use the display unchecked, so usable() has to succeed before either is called.
		if (!display && qGuiApp)
			if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
				display = x11->display();
		return button && motion && display;
	}
	void moveTo(const QPoint &global)
	{
		// Screen -1 means the screen the pointer is already on, and the last 0 asks for no delay.
		// Xlib buffers requests, so without the flush the motion could sit unsent while the test
		// waits for its effect.
		motion(display, -1, global.x(), global.y(), 0);
		XFlush(display);
	}
	// Button 1 is the left one. The X server keeps it held until a release is sent, whichever
	// window is then under the pointer.
	void left(bool press)
	{
		button(display, 1, press ? 1 : 0, 0);
		XFlush(display);
	}

	void *library = nullptr;
	Button button = nullptr;
	Motion motion = nullptr;
	Display *display = nullptr;
};

// Saves a plain, opaque 64x48 picture and returns its path. A failed save is reported but the path
// still comes back.
QString picture(const QString &folder, const char *name, const QColor &colour)
{
	QImage image(64, 48, QImage::Format_RGB32);
	image.fill(colour);
	const QString path = folder + "/" + name;
	EXPECT_TRUE(image.save(path));
	return path;
}

class ShoppingScaleWorkerTest : public ShoppingDialogTest {};

TEST_F(ShoppingScaleWorkerTest, TwoTasksForOnePictureScaleItOnceAndAnEarlierCopyIsUsedAsIs)
{
	const QString folder = vto::test::makeTempDir("stand-by");
	const QString source = picture(folder, "a.png", Qt::red);
	const QString scaled = VTOPlatformTorvuShoppingLIVE::getScaledImagePath(source);
	EXPECT_EQ(scaled, folder + "/a-scaled.png");
	// Atomic because the hook counts on the worker's thread while the wait below reads on the
	// test's.
	std::atomic_int taken{0};
	{
		ScaleThread worker;
		worker.setTaskTakenForTesting([&](const VTOTorvuShoppingImageScaleTask &) { ++taken; });
		worker.setRunning(true);
		worker.start();
		worker.addTask(QSize(20, 10), source, platform);
		worker.addTask(QSize(20, 10), source, platform);
		// The count reaches 2 only if the second, identical task is taken as well. It tells of
		// tasks taken, so the copy is looked for only after the brace below has destroyed the
		// worker.
		ASSERT_TRUE(vto::test::waitUntil([&] { return taken.load() == 2 && worker.queuedCount() == 0; }, 5s));
	}
	ASSERT_TRUE(QFileInfo::exists(scaled));
	const QImage copy(scaled);
	// The copy has exactly the size asked for, although 64x48 is 4:3 and 20x10 is 2:1.
	EXPECT_EQ(copy.size(), QSize(20, 10));
	// Cut to rounded corners: the corner is see-through, the middle the picture.
	EXPECT_EQ(copy.pixelColor(0, 0).alpha(), 0);
	EXPECT_EQ(copy.pixelColor(10, 5), QColor(Qt::red));
	// Kept to show at the end that a later task for the same picture leaves the file untouched.
	const QDateTime written = QFileInfo(scaled).lastModified();
	QString shown;
	EXPECT_TRUE(platform->getScheduleImagePath(shown, source));
	EXPECT_EQ(shown, scaled);

	// A copy left by an earlier run is found on disk and kept, whatever the size asked.
	const QString other = picture(folder, "b.png", Qt::blue);
	// A 5x5 green image cannot be mistaken for a 20x10 copy of the blue source, so its size tells
	// whether it was overwritten.
	QImage earlier(5, 5, QImage::Format_ARGB32);
	earlier.fill(Qt::green);
	ASSERT_TRUE(earlier.save(folder + "/b-scaled.png"));
	{
		ScaleThread worker;
		std::atomic_int done{0};
		worker.setTaskTakenForTesting([&](const VTOTorvuShoppingImageScaleTask &) { ++done; });
		worker.setRunning(true);
		worker.start();
		worker.addTask(QSize(20, 10), other, platform);
		// This worker is a new object, so it can know of the 20x10 copy only from the disk. Asking
		// for 30x30 would show in the size if the copy were made again.
		worker.addTask(QSize(30, 30), source, platform);
		ASSERT_TRUE(vto::test::waitUntil([&] { return done.load() == 2 && worker.queuedCount() == 0; }, 5s));
	}
	EXPECT_EQ(QImage(folder + "/b-scaled.png").size(), QSize(5, 5));
	EXPECT_EQ(QImage(scaled).size(), QSize(20, 10));
	// The size alone would not reveal a rewrite at 20x10; the modification time can.
	EXPECT_EQ(QFileInfo(scaled).lastModified(), written);
}

TEST_F(ShoppingScaleWorkerTest, ClosingWithQueuedTasksFinishesTheOneInProgressAndDropsTheRest)
{
	const QString folder = vto::test::makeTempDir("stand-by");
	const QStringList sources{picture(folder, "1.png", Qt::red), picture(folder, "2.png", Qt::green),
				  picture(folder, "3.png", Qt::blue)};
	// "started" tells the test that the first task is in the worker's hands, and "go" holds it
	// there until the close is under way.
	QSemaphore started, go;
	auto *worker = new ScaleThread();
	worker->setTaskTakenForTesting([&](const VTOTorvuShoppingImageScaleTask &task) {
		// Only the first picture blocks. A later task, if taken, would run straight through and
		// leave the copy that the checks below rule out.
		if (task.path == sources[0]) {
			started.release();
			go.acquire();
		}
	});
	worker->setRunning(true);
	worker->start();
	for (const QString &source : sources)
		worker->addTask(QSize(16, 16), source, platform);
	// Without this wait the delete could begin before any task was taken, and there would be none
	// in progress to finish.
	ASSERT_TRUE(started.tryAcquire(1, 5000));
	// Let the first task go on only once the close has begun.
	std::thread releaser([&] {
		// Waits for the running flag to drop, for at most 5000 sleeps of 1 ms. "go" is released in
		// either case, so a flag that never drops cannot hold the first task for good.
		for (int i = 0; i < 5000 && worker->runningFlag(); ++i)
			std::this_thread::sleep_for(1ms);
		go.release();
	});
	// The delete occupies the test's own thread while the first task is still blocked in the hook,
	// which is why another thread has to release it.
	delete worker;
	releaser.join();
	EXPECT_TRUE(QFileInfo::exists(VTOPlatformTorvuShoppingLIVE::getScaledImagePath(sources[0])));
	EXPECT_FALSE(QFileInfo::exists(VTOPlatformTorvuShoppingLIVE::getScaledImagePath(sources[1])));
	EXPECT_FALSE(QFileInfo::exists(VTOPlatformTorvuShoppingLIVE::getScaledImagePath(sources[2])));
}

class ShoppingLinkButtonTest : public ShoppingDialogTest {
protected:
	// Leaves the dialog visible with schedule 6001 picked, three days (259200 s) ahead, and the
	// copy counter armed.
	void openOnSchedule()
	{
		const qint64 start = nowSecs() + 3 * 86400;
		fake.setSchedules({scheduleAt("6001", start)});
		readyNewBroadcast();
		open();
		ASSERT_TRUE(pickSchedule("6001"));
		dialog->show();
		dialog->raise();
		dialog->activateWindow();
		ASSERT_TRUE(vto::test::waitUntil([&] { return form()->linkButton->isVisible(); }, 5s));
		// Cleared before the signal is connected, so that the clearing is not observed and no
		// older text can pass for the link.
		QGuiApplication::clipboard()->clear();
		QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, dialog.get(), [this] {
			if (QGuiApplication::clipboard()->text() ==
			    QStringLiteral("https://shop.example/schedules/6001"))
				++copies;
		});
	}
	// XTEST motion takes positions on the screen, not in the widget, hence the mapping. It is
	// meaningful only once the dialog is shown and placed.
	QPoint linkCentre() const { return form()->linkButton->mapToGlobal(form()->linkButton->rect().center()); }

	XTest xtest;
	// Counts clipboard changes that carry the link, so copying the same link twice shows as 2.
	int copies = 0;
};

TEST_F(ShoppingLinkButtonTest, APressWhoseReleaseGoesToAPopupCopiesTheLinkOnceAfterThePhysicalRelease)
{
	openOnSchedule();
	ASSERT_TRUE(xtest.usable());
	QPushButton *link = form()->linkButton;
	xtest.moveTo(linkCentre());
	// The pointer's move arrives through the event loop. Pressing before the button has seen it
	// could send the press elsewhere.
	ASSERT_TRUE(vto::test::waitUntil([&] { return link->underMouse(); }, 5s));
	xtest.left(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return link->isDown(); }, 5s));
	// A popup takes the mouse while the button is held.
	QMenu popup;
	popup.addAction("Elsewhere");
	// The menu opens 40 pixels right of and below the pointer, so the release is not aimed at its
	// entry.
	popup.popup(linkCentre() + QPoint(40, 40));
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup.isVisible(); }, 5s));
	// Held down: no click yet.
	QCoreApplication::processEvents();
	EXPECT_EQ(copies, 0);
	// The popup has the mouse now, so the button gets no release event of its own and must notice
	// by other means that the physical button is up.
	xtest.left(false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return copies > 0; }, 5s));
	EXPECT_FALSE(link->isDown());
	popup.close();
	// The timer stopped with its click: no second one comes.
	ASSERT_TRUE(idle());
	QCoreApplication::processEvents();
	// The wait above ends at the first copy, so only this check, made after the loop has settled,
	// can catch a second.
	EXPECT_EQ(copies, 1);
}

TEST_F(ShoppingLinkButtonTest, ANormalClickCopiesTheLinkOnce)
{
	openOnSchedule();
	ASSERT_TRUE(xtest.usable());
	QPushButton *link = form()->linkButton;
	// Counted apart from the copies, so that a click emitted twice is caught even if the link were
	// copied once.
	int clicks = 0;
	QObject::connect(link, &QPushButton::clicked, dialog.get(), [&] { ++clicks; });
	xtest.moveTo(linkCentre());
	ASSERT_TRUE(vto::test::waitUntil([&] { return link->underMouse(); }, 5s));
	xtest.left(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return link->isDown(); }, 5s));
	xtest.left(false);
	// Waits for the button to come up as well, so the checks below see the whole click and not its
	// middle.
	ASSERT_TRUE(vto::test::waitUntil([&] { return copies > 0 && !link->isDown(); }, 5s));
	ASSERT_TRUE(idle());
	QCoreApplication::processEvents();
	EXPECT_EQ(copies, 1);
	EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace shopping_test
