// The frame's remote-control dialog: side-bar entry 12 follows it, and
// closing it from its own title bar only hides it.
#include "startup-fixture.hpp"

#include "laboratory/VTORemoteControlConfigView.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"

#include <harness/test-env.h>

#include <QPointer>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace remote_control_entry_test {
namespace {

class RemoteControlEntry : public startup_test::StartupTest {
protected:
	void SetUp() override
	{
		StartupTest::SetUp();
		initApp();
		frame = new VTOMainView;
		window = new VTOBasic(frame);
	}
	void TearDown() override
	{
		// The test deletes the frame itself; the QPointer is null by then and deleting null does
		// nothing. After an early failure this line does the work.
		delete frame.data();
		StartupTest::TearDown();
	}

	QPointer<VTOMainView> frame;
	VTOBasic *window = nullptr;
};

TEST_F(RemoteControlEntry, TheDialogDrivesEntryTwelveAndCloseOnlyHides)
{
	QPointer<VTORemoteControlConfigView> view = frame->remoteControlConfigView();
	ASSERT_NE(view, nullptr);
	EXPECT_FALSE(view->isVisible());

	frame->toggleRemoteControlView();
	ASSERT_TRUE(vto::test::waitUntil([&] { return view->isVisible(); }, 5s));
	EXPECT_TRUE(frame->sideBarButtonShowMode(12));

	// close returns false because the dialog refuses the close event. It hides itself instead, so
	// the pointer stays set while the entry goes off.
	EXPECT_FALSE(view->close());
	EXPECT_TRUE(view) << "closing keeps the dialog";
	EXPECT_FALSE(view->isVisible());
	EXPECT_FALSE(frame->sideBarButtonShowMode(12));

	// Shown by the setter, then toggled: the toggle must go by the dialog's present state, however
	// it came about, and therefore hide it.
	frame->setRemoteControlViewVisible(true);
	EXPECT_TRUE(frame->sideBarButtonShowMode(12));
	frame->toggleRemoteControlView();
	EXPECT_FALSE(view->isVisible());
	EXPECT_FALSE(frame->sideBarButtonShowMode(12));

	// Deleted within the test, so that the dialog's end can be seen.
	delete frame.data();
	EXPECT_TRUE(view.isNull()) << "the dialog lives as long as the frame";
}

} // namespace
} // namespace remote_control_entry_test
