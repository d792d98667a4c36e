// The main frame's show signals and close handling.

#include "main/VTOMainView.h"

#include <harness/test-env.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTODialogView.h>

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

using namespace std::chrono_literals;

namespace {

// The tests show and close a real main frame and check who is told and whether it closes. A close
// can be refused by the close callback or by a registered check, and close listeners run only when
// it goes through. Frames that delete themselves on close are watched through a QPointer, because
// the deletion happens later in the event loop. The fixture only makes sure that an application
// object exists.
class MainFrameTest : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
};

TEST_F(MainFrameTest, ReportsItsFirstShowAndEveryShowAndHide)
{
	VTOMainView frame;
	QSignalSpy shown(&frame, &VTOMainView::isshowSignal);
	EXPECT_TRUE(frame.isFirstShow());

	frame.show();
	EXPECT_FALSE(frame.isFirstShow());
	frame.hide();
	frame.show();
	// Show, hide and show give three signals, so the first show is reported like any later one.
	ASSERT_EQ(shown.count(), 3);
	EXPECT_EQ(shown.at(0).at(0).toBool(), true);
	EXPECT_EQ(shown.at(1).at(0).toBool(), false);
	EXPECT_EQ(shown.at(2).at(0).toBool(), true);
	EXPECT_FALSE(frame.isFirstShow());
}

TEST_F(MainFrameTest, TheCloseCallbackDecidesWhetherTheFrameCloses)
{
	// The frame deletes itself after the accepted close; the QPointer turns null then, and the
	// last wait relies on that.
	QPointer<VTOMainView> frame = new VTOMainView;
	frame->setAttribute(Qt::WA_DeleteOnClose, true);
	int calls = 0;
	bool listenerRan = false;
	frame->addCloseListener([&listenerRan] { listenerRan = true; });
	frame->setCloseEventCallback([&calls, &frame](QCloseEvent *event) {
		// The first close is refused; the second goes on to the frame's own step.
		if (++calls == 1)
			event->ignore();
		else
			frame->frameCloseEvent(event);
	});
	frame->show();

	EXPECT_FALSE(frame->close());
	EXPECT_EQ(calls, 1);
	// Listeners run from the frame's own close step, which the refusing callback did not call.
	EXPECT_FALSE(listenerRan);
	EXPECT_TRUE(frame->isVisible());

	EXPECT_TRUE(frame->close());
	EXPECT_EQ(calls, 2);
	EXPECT_TRUE(listenerRan);
	EXPECT_TRUE(vto::test::waitUntil([&frame] { return frame.isNull(); }, 5s));
}

// As a failed stream start shows its error: a modal view on the stack, owned
// by the frame or by a widget inside it, and the close arrives while its own
// event loop runs.
TEST_F(MainFrameTest, ClosingUnderAnOpenModalViewEndsItBeforeTheFrameGoes)
{
	struct Case {
		const char *name;
		bool ownedByFrame;
		std::function<int(QWidget *owner)> runModal;
	};
	const Case cases[] = {
		{"alert", true,
		 [](QWidget *owner) {
			 VTOAlertView alert(owner, VTOAlertView::IconCritical, QStringLiteral("Stream"),
					    QStringLiteral("Could not connect."), QString(), QDialogButtonBox::Ok,
					    QDialogButtonBox::Ok);
			 return alert.exec();
		 }},
		{"dialog", false,
		 [](QWidget *owner) {
			 VTODialogView dialog(owner);
			 return dialog.exec();
		 }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		QPointer<VTOMainView> frame = new VTOMainView;
		frame->setAttribute(Qt::WA_DeleteOnClose, true);
		// Stands for a widget somewhere inside the frame, so the dialog case has an owner that
		// dies together with the frame.
		auto *inside = new QWidget(frame->content());
		frame->show();

		bool returned = false;
		bool frameAliveOnReturn = false;
		QTimer::singleShot(0, frame.data(), [&, inside] {
			// Queued before the modal view starts, so it fires inside that view's event loop. A
			// direct call would close the frame before any view was open.
			QTimer::singleShot(0, frame.data(), [&frame] { frame->close(); });
			c.runModal(c.ownedByFrame ? static_cast<QWidget *>(frame.data()) : inside);
			returned = true;
			// The view is an object on the stack with the frame or a child as its parent. If the
			// frame were deleted while exec still ran, the view would be destroyed under its own
			// call.
			frameAliveOnReturn = !frame.isNull();
		});

		// Asserted inside the loop body, because the queued functions refer to this round's local
		// variables.
		ASSERT_TRUE(vto::test::waitUntil([&] { return returned && frame.isNull(); }, 5s))
			<< "returned " << returned << ", frame alive " << !frame.isNull();
		EXPECT_TRUE(frameAliveOnReturn) << "the frame was deleted under the modal view's exec";
	}
}

TEST_F(MainFrameTest, ARefusingCheckKeepsTheFrameOpenAndItsListenersUninformed)
{
	// On the stack and without delete on close, so it can still be asked about its state after the
	// refused close.
	VTOMainView frame;
	bool listenerRan = false;
	frame.addCanCloseChecker([] { return false; });
	frame.addCloseListener([&listenerRan] { listenerRan = true; });
	frame.show();

	EXPECT_FALSE(frame.close());
	EXPECT_FALSE(listenerRan);
	EXPECT_TRUE(frame.isVisible());
}

} // namespace
