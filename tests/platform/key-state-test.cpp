// Key state from the application's own key events, and one display-change
// notice however many screen signals come at once.

#include <platform/display-changes.h>
#include <platform/key-state.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSignalSpy>

#include <memory>

namespace {

// Makes the one application object on the first call and hands out the same one afterwards,
// because Qt allows a single application object per process and the tests here share it.
QGuiApplication &gui_app()
{
	// QGuiApplication keeps a reference to argc and the argv pointers for its whole life, so all
	// three are static and outlive this call.
	static int argc = 1;
	static char name[] = "platform-tests";
	static char *argv[] = {name, nullptr};
	static auto *app = new QGuiApplication(argc, argv);
	return *app;
}

// sendEvent delivers straight away on this thread, without the window system or the event queue,
// so the key state can be checked on the next line.
void send_key(QObject *to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
	QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
	QCoreApplication::sendEvent(to, &event);
}

class KeyStateTest : public testing::Test {
protected:
	void SetUp() override
	{
		gui_app();
		keys = vto::platform::KeyState::instance();
		ASSERT_NE(keys, nullptr);
	}
	void TearDown() override
	{
		// Nothing held over into the next test.
		send_key(&receiver, QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier);
		send_key(&receiver, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
	}

	vto::platform::KeyState *keys = nullptr;
	QObject receiver;
};

TEST_F(KeyStateTest, AltThenF4IsDownTogetherAndAnnouncedOnce)
{
	QSignalSpy altF4(keys, &vto::platform::KeyState::altF4Pressed);
	send_key(&receiver, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
	EXPECT_TRUE(vto::platform::isKeyDown(Qt::Key_Alt));
	EXPECT_FALSE(vto::platform::isKeyDown(Qt::Key_F4));

	send_key(&receiver, QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
	// Held: the repeats and the same press passing up to a parent are no new presses.
	send_key(&receiver, QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier, true);
	send_key(&receiver, QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
	EXPECT_TRUE(vto::platform::isKeyDown(Qt::Key_F4));
	ASSERT_EQ(altF4.count(), 1);
	// The signal's first argument is the object the key event was sent to.
	EXPECT_EQ(altF4.at(0).at(0).value<QObject *>(), &receiver);

	send_key(&receiver, QEvent::KeyRelease, Qt::Key_F4, Qt::AltModifier, true);
	EXPECT_TRUE(vto::platform::isKeyDown(Qt::Key_F4)) << "an auto-repeat release is no release";
	send_key(&receiver, QEvent::KeyRelease, Qt::Key_F4, Qt::AltModifier);
	EXPECT_FALSE(vto::platform::isKeyDown(Qt::Key_F4));
	send_key(&receiver, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
	EXPECT_FALSE(vto::platform::isKeyDown(Qt::Key_Alt));
}

TEST_F(KeyStateTest, AnAltPressedBeforeWeHadTheFocusIsKnownFromTheModifiers)
{
	QSignalSpy altF4(keys, &vto::platform::KeyState::altF4Pressed);
	// No Alt press is sent in this test: the modifier on the F4 event is the one hint that Alt is
	// down.
	send_key(&receiver, QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
	EXPECT_TRUE(vto::platform::isKeyDown(Qt::Key_Alt));
	EXPECT_EQ(altF4.count(), 1);

	// F4 alone, Alt let go elsewhere: no Alt+F4.
	send_key(&receiver, QEvent::KeyRelease, Qt::Key_F4, Qt::NoModifier);
	// The missing modifier has to clear the Alt that was taken from the earlier F4 press. The
	// count is over the whole test, so it stays at 1.
	send_key(&receiver, QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
	EXPECT_FALSE(vto::platform::isKeyDown(Qt::Key_Alt));
	EXPECT_EQ(altF4.count(), 1);
}

TEST(DisplayChangesTest, SeveralScreenSignalsAtOnceGiveOneNotice)
{
	gui_app();
	QScreen *screen = QGuiApplication::primaryScreen();
	ASSERT_NE(screen, nullptr);
	vto::platform::DisplayChanges changes;
	QSignalSpy changed(&changes, &vto::platform::DisplayChanges::displayChanged);

	// Both signals are emitted by hand in the same turn of the event loop, so they have to melt
	// into one notice.
	emit screen->geometryChanged(QRect(0, 0, 1024, 768));
	emit screen->logicalDotsPerInchChanged(120.0);
	EXPECT_EQ(changed.count(), 0) << "told before the turn of the event loop";
	QCoreApplication::processEvents();
	EXPECT_EQ(changed.count(), 1);

	// A signal that comes after the notice starts a new one, so the count goes from 1 to 2:
	// joining signals must not swallow later changes.
	emit screen->orientationChanged(Qt::PortraitOrientation);
	QCoreApplication::processEvents();
	EXPECT_EQ(changed.count(), 2);
}

} // namespace
