// The main frame's place across runs, Alt+F4 around the first show, and the
// main window inside the frame after a whole start-up.

#include "startup-fixture.hpp"

#include "config-paths.hpp"
#include "journal-records.hpp"

#include "main/VTOBasicStatusBar.h"
#include "main/VTOMainView.h"
#include "velto-login/VTOLoginMainView.h"

#include <harness/test-env.h>
#include <libwidgetkit/VTOViews.h>

#include <gtest/gtest.h>

#include <util/config-file.h>
#include <util/util.hpp>

#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace std::chrono_literals;

namespace frame_test {
namespace {

// "BasicWindow"/"geometry" as the file on disk holds it.
std::string saved_geometry_on_disk()
{
	// Opens the file afresh instead of asking the app's loaded configuration, so a value that was
	// set but not written does not count. A file that cannot be opened and a missing value both
	// give an empty string.
	ConfigFile file;
	if (file.Open(config_path_string("VeltoCast/global.ini").c_str(), CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS)
		return {};
	const char *value = config_get_string(file, "BasicWindow", "geometry");
	return value ? value : "";
}

bool shown_and_exposed(QWidget *widget)
{
	// isVisible() turns true as soon as show() is called; the exposed state comes later, from the
	// window system, and so needs the wait.
	return vto::test::waitUntil(
		[widget] {
			return widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
		},
		10s);
}

int records_with(const std::string &module, const std::string &message)
{
	int count = 0;
	for (const vto::test::Record &record : vto::test::journalRecords()) {
		// The whole message must match: a record ending in "by ALT+F4" is not counted as a plain
		// "VTOMainView::closeEvent", which the Alt+F4 test relies on.
		if (record.value("module", "") == module && record.value("message", "") == message)
			++count;
	}
	return count;
}

// Holds no frame of its own, because the tests decide when one is made, shown and destroyed.
class FrameCloseTest : public startup_test::StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		initApp();
	}
};

TEST_F(FrameCloseTest, AClosedFrameSavesItsPlaceAndTheNextOneOpensThere)
{
	const QRect place(150, 120, 1100, 700);
	for (const bool maximized : {false, true}) {
		SCOPED_TRACE(maximized ? "maximised" : "normal");
		// The first pass leaves its place in the configuration; without this the maximised pass
		// would start with a stored place.
		config_remove_value(app->GlobalConfig(), "BasicWindow", "geometry");
		{
			VTOMainView frame;
			frame.setGeometry(place);
			frame.show();
			ASSERT_TRUE(shown_and_exposed(&frame));
			if (maximized) {
				frame.showMaximized();
				ASSERT_TRUE(vto::test::waitUntil([&] { return frame.isMaximized(); }, 5s));
			}
			// The frame is closed and then destroyed at the end of this block, so the next one can
			// learn the place only from what was saved.
			ASSERT_TRUE(frame.close());
		}
		ASSERT_FALSE(saved_geometry_on_disk().empty());

		VTOMainView next;
		next.show();
		ASSERT_TRUE(shown_and_exposed(&next));
		EXPECT_EQ(next.isMaximized(), maximized);
		// For a maximised window geometry() would be the maximised area. normalGeometry() is the
		// place it returns to, so both passes expect 150, 120 and 1100x700.
		EXPECT_EQ(next.normalGeometry(), place);
	}
}

TEST_F(FrameCloseTest, NoPlaceIsSavedBeforeTheFirstShowAndAForeignOneIsIgnored)
{
	{
		VTOMainView frame;
		EXPECT_TRUE(frame.close());
	}
	EXPECT_FALSE(config_has_user_value(app->GlobalConfig(), "BasicWindow", "geometry"));

	// Bytes that are not ours (another version's): the default place.
	config_set_string(app->GlobalConfig(), "BasicWindow", "geometry",
			  QByteArray("not ours").toBase64().constData());
	VTOMainView frame;
	frame.show();
	ASSERT_TRUE(shown_and_exposed(&frame));
	EXPECT_FALSE(frame.isMaximized());
	EXPECT_EQ(frame.size(), frame.initialSize());
	// An absolute count, so the message must be logged once and not again by the time the frame is
	// exposed.
	EXPECT_EQ(records_with("main/main-frame", "the saved main frame geometry is not usable"), 1);
}

TEST_F(FrameCloseTest, WithNoSavedPlaceTheFrameOpensInsideAScreenSmallerThanItsSize)
{
	config_remove_value(app->GlobalConfig(), "BasicWindow", "geometry");
	VTOMainView frame;
	ASSERT_NE(frame.screen(), nullptr);
	const QRect room = frame.screen()->availableGeometry();
	// As the first size of a large screen is on a laptop's.
	frame.resize(room.size() + QSize(400, 300));
	frame.show();
	ASSERT_TRUE(shown_and_exposed(&frame));
	// Never below the frame's least size, on a screen smaller still.
	EXPECT_EQ(frame.size(), room.size().expandedTo(frame.minimumSize()));
	// Containment is asked only where the frame can fit. With room for 1366x768 and a least size
	// of 1000x800, the expected size is 1366x800, which no position could fit inside the room.
	if (room.size() == room.size().expandedTo(frame.minimumSize())) {
		const QRect place = frame.geometry();
		EXPECT_TRUE(room.contains(place))
			<< place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
	}
}

TEST_F(FrameCloseTest, AltF4IsIgnoredBeforeTheFirstShowAndLoggedAfterIt)
{
	struct Case {
		const char *name;
		bool shown;
		bool altF4;
		bool closes;
		// Null when no close record is expected at all; otherwise the exact message whose count
		// must rise by one.
		const char *record;
	};
	const Case cases[] = {
		{"Alt+F4 before the first show", false, true, false, nullptr},
		{"Alt+F4 after it", true, true, true, "VTOMainView::closeEvent by ALT+F4"},
		{"a close without the keys", true, false, true, "VTOMainView::closeEvent"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Records of earlier cases stay in the journal, so each case compares with the counts
		// taken here.
		const int byKeys = records_with("main/scene", "VTOMainView::closeEvent by ALT+F4");
		const int plain = records_with("main/scene", "VTOMainView::closeEvent");
		auto frame = std::make_unique<VTOMainView>();
		int callbacks = 0;
		// Passes the event on to the frame's own handling and counts it, which shows whether a
		// close got as far as the callback. It uses the local frame pointer, so the frame must
		// still be held when the close happens.
		frame->setCloseEventCallback([&](QCloseEvent *event) {
			++callbacks;
			frame->frameCloseEvent(event);
		});
		if (c.shown) {
			frame->show();
			ASSERT_TRUE(shown_and_exposed(frame.get()));
		}

		if (c.altF4) {
			// The keys go straight to the frame as Qt events, so no window manager turns them into
			// a close; whatever closes the frame here is its own key handling.
			QTest::keyPress(frame.get(), Qt::Key_Alt, Qt::AltModifier);
			QTest::keyPress(frame.get(), Qt::Key_F4, Qt::AltModifier);
			QTest::keyRelease(frame.get(), Qt::Key_F4, Qt::AltModifier);
			QTest::keyRelease(frame.get(), Qt::Key_Alt);
		} else {
			frame->close();
		}

		EXPECT_EQ(callbacks, c.closes ? 1 : 0);
		EXPECT_EQ(frame->isVisible(), false);
		if (!c.closes) {
			// Still there to be shown: a later close works as ever.
			EXPECT_TRUE(frame->isFirstShow());
			EXPECT_FALSE(vto_is_main_window_closing());
		}
		// The two counts exclude each other: the second case raises only the ALT+F4 one, the third
		// only the plain one, and the first, with no record, neither.
		const bool byAltF4 = c.record && std::string(c.record).find("ALT+F4") != std::string::npos;
		EXPECT_EQ(records_with("main/scene", "VTOMainView::closeEvent by ALT+F4"), byKeys + (byAltF4 ? 1 : 0));
		EXPECT_EQ(records_with("main/scene", "VTOMainView::closeEvent"),
			  plain + (c.record && !byAltF4 ? 1 : 0));
		frame.reset();
		// The closing flag is not part of the frame and outlives it, so it is put back for the
		// next case, which may expect it to be false.
		vto_set_main_window_closing(false);
	}
}

TEST_F(FrameCloseTest, TheMainWindowSitsInTheFramelessFrameWhichSavesItsPlaceAtClose)
{
	// Nobody signs in here: the login window lets the start go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	const bool initialized = app->OBSInit();
	// The answer is taken back before the result is asserted, so a failed start does not leave it
	// set for later tests.
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	ASSERT_TRUE(initialized);
	VTOMainView *frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	ASSERT_NE(frame, nullptr);
	ASSERT_NE(window(), nullptr);

	EXPECT_TRUE(frame->isWindow());
	EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
	EXPECT_EQ(window()->parentWidget(), frame->content());
	EXPECT_FALSE(window()->isWindow());
	ASSERT_TRUE(shown_and_exposed(frame));
	EXPECT_TRUE(window()->isVisible());
	EXPECT_TRUE(frame->getStatusBar()->isVisible());
	EXPECT_TRUE(frame->content()->rect().contains(window()->geometry()));

	frame->showMaximized();
	ASSERT_TRUE(vto::test::waitUntil([&] { return frame->isMaximized(); }, 5s));
	// The main window's close runs the frame's own step.
	EXPECT_TRUE(frame->close());
	EXPECT_FALSE(saved_geometry_on_disk().empty());
}

} // namespace
} // namespace frame_test
