// What the accepted close leaves: the dock layout only after a first show,
// the dialogs over the frame noted and hidden, the modal views ended.

#include "exit-fixture.hpp"

#include "journal-records.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>
#include <libwidgetkit/VTOViews.h>

#include <util/config-file.h>

#include <QDialog>
#include <QPointer>

using namespace std::chrono_literals;

namespace exit_test {
namespace {

using ExitCloseOrderTest = ExitTest;

// The state has to be read while the close is still running, so the test takes its readings inside
// mainCloseFinished and judges them only after the frame is gone.
TEST_F(ExitCloseOrderTest, DialogsAreHiddenAndModalViewsEndedBeforeTheCloseFinishes)
{
	start();
	// A marker to be overwritten: if the close left the key alone, the comparison below would find
	// "before" again.
	config_set_string(app->GlobalConfig(), "BasicWindow", "DockState", "before");
	// Top-level, as the studio's own dialogs are once their owner is gone.
	auto *side = new QDialog;
	side->setAttribute(Qt::WA_DeleteOnClose);
	side->show();
	auto *modal = new QDialog(frame);
	modal->setWindowModality(Qt::ApplicationModal);
	modal->show();
	vto_push_modal_view(modal);
	ASSERT_TRUE(vto::test::waitUntil([&] { return side->isVisible() && modal->isVisible(); }, 5s));
	QPointer<QDialog> sideAlive(side);

	bool sideHidden = false;
	bool modalEnded = false;
	QByteArray dockState;
	QObject::connect(studio, &OBSBasic::mainCloseFinished, [&] {
		sideHidden = sideAlive && !sideAlive->isVisible();
		// The list is asked first: once the view is out of it, the raw pointer is not
		// dereferenced, which matters if the dialog has already been destroyed.
		modalEnded = !vto_modal_views().contains(modal) || !modal->isVisible();
		const char *state = config_get_string(app->GlobalConfig(), "BasicWindow", "DockState");
		dockState = state ? QByteArray(state) : QByteArray();
	});
	studio->getExitAction()->trigger();
	ASSERT_TRUE(frameGone(20s));

	EXPECT_TRUE(sideHidden) << "the dialog over the frame is hidden with it";
	EXPECT_TRUE(modalEnded);
	EXPECT_NE(dockState, "before") << "a shown frame's layout is kept";
	// Needed beside the check above: a missing value becomes an empty array, which differs from
	// "before" but fails here. The marker itself would pass this one, since its six letters are
	// valid base64 and decode to four bytes.
	EXPECT_FALSE(QByteArray::fromBase64(dockState).isEmpty());
	// WA_DeleteOnClose may have destroyed the dialog already; the guarded pointer is then null and
	// the delete does nothing.
	delete sideAlive.data();
}

TEST_F(ExitCloseOrderTest, TheChatPagesAreReleasedBeforeTheShutdownFinishes)
{
	start();
	studio->getExitAction()->trigger();
	ASSERT_TRUE(frameGone(20s));
	const auto records = vto::test::journalRecords();
	const int released = vto::test::indexOfMessage(records, "VTOChat quit to release cef data");
	const int finished = vto::test::indexOfMessage(records, "main window shutdown finished");
	// Checked before the order, because a negative index would be lower than any real position and
	// pass the comparison below.
	ASSERT_GE(released, 0) << "the close released the chat's pages";
	ASSERT_GE(finished, 0);
	EXPECT_LT(released, finished);
}

} // namespace
} // namespace exit_test
