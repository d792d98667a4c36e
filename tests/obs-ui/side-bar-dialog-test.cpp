// Side-bar windows: where they first open, what they keep in their feature's
// section of the global configuration, and when.

#include "frame-app.hpp"

#include "common/VTOSideBarDialogView.h"
#include "main/VTOMainView.h"

#include <harness/test-env.h>
#include <host-api/window-config.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSet>

#include <memory>

using namespace std::chrono_literals;
using frame_test::frameApp;

namespace {

// Opens side-bar dialogs next to a main frame and checks what they write to the global
// configuration, in memory and in the file on disk. The fixture makes a new configuration and a
// frame for each test, and the tests show that frame first, because dialogs store nothing before
// its first show. Show and hide write the show mode at once, but the geometry is written at
// destruction, so inner blocks end a dialog's life at a chosen point. The last two tests call the
// id lookup and the right-edge fit directly, without the fixture.
constexpr int k_giphy = 2;
constexpr const char *k_giphy_section = "GiphyStickersConfig";

class SideBarDialogTest : public testing::Test {
protected:
	// A failed ASSERT here makes gtest skip the test body, so no test runs on settings left by
	// another. frameApp() comes first because a QWidget needs the application to exist.
	void SetUp() override
	{
		frameApp();
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		frame = std::make_unique<VTOMainView>();
		// Small enough for a window beside it on the offscreen screen.
		frame->setMinimumSize(0, 0);
		frame->setGeometry(10, 20, 300, 200);
	}
	void TearDown() override
	{
		// The exiting flag outlives the fixture, and gtest runs TearDown after a failed test too,
		// so the flag set by one test does not change what later dialogs save on hide.
		vto_set_app_exiting(false);
		frame.reset();
	}

	void showFrame()
	{
		frame->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return frame->isVisible(); }, 5s));
		ASSERT_FALSE(frame->isFirstShow());
	}
	static void showAndSettle(QWidget &window)
	{
		window.show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return window.isVisible(); }, 5s));
		// The deferred placement steps run after the show.
		frame_test::drainQueuedCalls();
	}

	static config_t *config() { return frameApp().GlobalConfig(); }
	static const char *stored(const char *key) { return config_get_string(config(), k_giphy_section, key); }
	// Reads the file afresh, so it sees what was saved and not what is merely set in memory. A
	// stored false, a missing key and a missing file all give false; hasShowModeOnDisk() tells the
	// first from the others.
	static bool showModeOnDisk()
	{
		ConfigFile file = frame_test::readGlobalConfigFile();
		return file && config_get_bool(file, k_giphy_section, "showMode");
	}
	static bool hasShowModeOnDisk()
	{
		ConfigFile file = frame_test::readGlobalConfigFile();
		return file && config_has_user_value(file, k_giphy_section, "showMode");
	}

	std::unique_ptr<VTOMainView> frame;
};

TEST_F(SideBarDialogTest, FirstOpenIsBesideTheFrameAtTheDefaultSize)
{
	showFrame();
	const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
	ASSERT_GT(screen.width(), 300 + 5 + 200) << "the window must fit beside the frame";

	VTOSideBarDialogView window(DialogInfo{200, 150, 5, k_giphy});
	EXPECT_EQ(window.configSection(), k_giphy_section);
	showAndSettle(window);
	// QRect::right() is the last column inside the frame, hence the + 1: a frame at x 10 that is
	// 300 wide ends at 309, so the window starts at 309 + 1 + 5 = 315.
	EXPECT_EQ(window.geometry(), QRect(frame->geometry().right() + 1 + 5, frame->geometry().top(), 200, 150));
	EXPECT_TRUE(window.isFrameless());
}

TEST_F(SideBarDialogTest, ShowAndHideAreKeptAsShowModeAndTheGeometryAtDestruction)
{
	showFrame();
	QRect placed;
	{
		VTOSideBarDialogView window(DialogInfo{200, 150, 5, k_giphy});
		showAndSettle(window);
		EXPECT_TRUE(showModeOnDisk()) << "saved at once";
		window.hide();
		EXPECT_TRUE(hasShowModeOnDisk());
		EXPECT_FALSE(showModeOnDisk());
		window.setGeometry(40, 60, 210, 160);
		placed = window.geometry();
		EXPECT_EQ(stored("geometry"), nullptr) << "written only when the window goes";
	}
	// Guards the comparison below: EXPECT_STREQ takes two null pointers as equal, so without this
	// check a geometry stored nowhere would pass.
	ASSERT_NE(stored("geometry"), nullptr);
	ConfigFile onDisk = frame_test::readGlobalConfigFile();
	ASSERT_TRUE(onDisk);
	EXPECT_STREQ(config_get_string(onDisk, k_giphy_section, "geometry"), stored("geometry"));

	// The next window of the feature opens where the last one was.
	VTOSideBarDialogView again(DialogInfo{200, 150, 5, k_giphy});
	showAndSettle(again);
	EXPECT_EQ(again.geometry(), placed);
}

TEST_F(SideBarDialogTest, AWindowOpenAtExitStaysMarkedShown)
{
	showFrame();
	VTOSideBarDialogView open(DialogInfo{200, 150, 5, k_giphy});
	showAndSettle(open);
	// Set between the show and the hide: the show has already saved true, and a hide during the
	// exit must leave that in place.
	vto_set_app_exiting(true);
	open.hide();
	EXPECT_TRUE(showModeOnDisk()) << "it reopens at the next start";
	EXPECT_TRUE(config_get_bool(config(), k_giphy_section, "showMode"));
}

TEST_F(SideBarDialogTest, NothingIsWrittenBeforeTheFrameWasShown)
{
	showFrame();
	QByteArray placed;
	{
		VTOSideBarDialogView window(DialogInfo{200, 150, 5, k_giphy});
		showAndSettle(window);
		window.setGeometry(50, 70, 220, 170);
	}
	// Copied, because the pointer from stored() belongs to the configuration and the text is
	// compared again after two more dialogs have come and gone.
	placed = stored("geometry");
	ASSERT_FALSE(placed.isEmpty());

	// A new frame, not shown yet (a start that ends before the frame shows).
	frame = std::make_unique<VTOMainView>();
	ASSERT_TRUE(frame->isFirstShow());
	{
		VTOSideBarDialogView window(DialogInfo{200, 150, 5, k_giphy});
		showAndSettle(window);
		EXPECT_EQ(window.geometry(), QRect(50, 70, 220, 170)) << "restored from the stored geometry";
		window.setGeometry(90, 90, 230, 180);
	}
	EXPECT_EQ(QByteArray(stored("geometry")), placed);

	// No frame at all: nothing either.
	frame.reset();
	{
		VTOSideBarDialogView window(DialogInfo{200, 150, 5, k_giphy});
		showAndSettle(window);
		window.setGeometry(95, 95, 230, 180);
	}
	EXPECT_EQ(QByteArray(stored("geometry")), placed);
}

// A window made but never shown (the alert list at a start that keeps it
// closed) was never placed: it stores nothing, and the next one opens
// beside the frame, not where an unplaced window stands.
TEST_F(SideBarDialogTest, AWindowNeverShownStoresNoPlace)
{
	showFrame();
	{
		VTOSideBarDialogView unshown(DialogInfo{200, 150, 5, k_giphy});
	}
	EXPECT_EQ(stored("geometry"), nullptr);
	VTOSideBarDialogView window(DialogInfo{200, 150, 5, k_giphy});
	showAndSettle(window);
	EXPECT_EQ(window.geometry(), QRect(frame->geometry().right() + 1 + 5, frame->geometry().top(), 200, 150));
}

// On a screen with no room beside the frame, the window first opens over the
// frame's body: never over its side bar or its title, whose buttons stay in
// reach, and on the screen.
TEST_F(SideBarDialogTest, WithoutRoomBesideTheFrameItCoversNeitherSideBarNorTitle)
{
	const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
	// Leaves 10 pixels on either side of the frame, too few for the gap of 5 and the width of 200.
	frame->setGeometry(screen.adjusted(10, 10, -10, -10));
	showFrame();
	VTOSideBarDialogView window(DialogInfo{200, 150, 5, k_giphy});
	showAndSettle(window);
	const QRect placed = window.frameGeometry();
	EXPECT_EQ(placed.size(), QSize(200, 150));
	EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
	for (const char *name : {"rightArea", "titleBar"}) {
		auto *part = frame->findChild<QWidget *>(QLatin1String(name));
		ASSERT_TRUE(part) << name;
		const QRect partOnScreen(part->mapToGlobal(QPoint(0, 0)), part->size());
		EXPECT_FALSE(placed.intersects(partOnScreen))
			<< name << ": " << placed.x() << ".." << placed.right() << " over " << partOnScreen.x() << ".."
			<< partOnScreen.right();
	}
}

TEST_F(SideBarDialogTest, AStoredMaximisedStateShowsTheWindowMaximised)
{
	showFrame();
	{
		VTOSideBarDialogView window(DialogInfo{200, 150, 5, k_giphy});
		showAndSettle(window);
	}
	config_set_bool(config(), k_giphy_section, "isMaxState", true);
	VTOSideBarDialogView window(DialogInfo{200, 150, 5, k_giphy});
	showAndSettle(window);
	EXPECT_TRUE(vto::test::waitUntil([&] { return window.isMaximized(); }, 5s));
}

TEST_F(SideBarDialogTest, AnIdThatIsNoFeatureReadsAndWritesNothing)
{
	showFrame();
	const size_t sections = config_num_sections(config());
	// 0 and 6 are gaps and 17 lies past the last id. Each window is destroyed at the end of its
	// pass, so the section count afterwards covers show, hide and destruction.
	for (const int id : {0, 6, 17}) {
		SCOPED_TRACE(id);
		VTOSideBarDialogView window(DialogInfo{200, 150, 5, id});
		EXPECT_TRUE(window.configSection().isEmpty());
		showAndSettle(window);
		window.hide();
	}
	EXPECT_EQ(config_num_sections(config()), sections);
}

TEST(WindowConfigEnum, EveryFeatureHasItsOwnKeyAndOtherIdsNone)
{
	QSet<QString> keys;
	for (const int id : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
		const QString key = vto_feature_id_key(id);
		EXPECT_FALSE(key.isEmpty()) << id;
		keys.insert(key);
	}
	// A set drops duplicates, so two of the 15 ids sharing a key would leave 14.
	EXPECT_EQ(keys.size(), 15);
	for (const int id : {-1, 0, 6, 17, 950992897})
		EXPECT_TRUE(vto_feature_id_key(id).isEmpty()) << id;
	// Sections the rest of the program already reads under these names.
	EXPECT_EQ(vto_feature_id_key(2), "GiphyStickersConfig");
	EXPECT_EQ(vto_feature_id_key(5), "ChatConfig");
}

TEST(WindowRightMarginFit, MovesLeftUntilTheWindowEndsOnItsScreen)
{
	frameApp();
	const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
	// right() is the screen's last column. In the second case the window spans right() - 49 to
	// right() + 50, so it moves left by 50 and starts at right() - 99. In the third no position
	// fits, and it stops at the screen's left edge.
	const struct {
		const char *name;
		QRect before;
		QPoint after;
	} cases[] = {
		{"inside", QRect(screen.left() + 10, screen.top() + 10, 100, 80),
		 QPoint(screen.left() + 10, screen.top() + 10)},
		{"past the right edge", QRect(screen.right() - 49, screen.top() + 10, 100, 80),
		 QPoint(screen.right() - 99, screen.top() + 10)},
		{"wider than the screen", QRect(screen.left() + 20, screen.top(), screen.width() + 50, 80),
		 QPoint(screen.left(), screen.top())},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		QWidget window;
		// pos() counts a window's frame and geometry() does not; without a frame both name the
		// same point.
		window.setWindowFlag(Qt::FramelessWindowHint);
		window.setGeometry(c.before);
		window.show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return window.isVisible(); }, 5s));
		vto_window_right_margin_fit(&window);
		EXPECT_EQ(window.pos(), c.after);
		EXPECT_EQ(window.size(), c.before.size());
	}
}

} // namespace
