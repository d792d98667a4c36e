// The countdown question, and the time-outs of alerts whose owner goes
// away while they are open.

#include <libwidgetkit/VTOAlertView.h>

#include <host-api/alert-sink.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// The map both picks the buttons and labels them; Apply is the default in the cases below, so its
// label is the one that gets the seconds.
const VTOAlertView::ButtonMap k_end_buttons{{QDialogButtonBox::Cancel, QStringLiteral("Keep going")},
					    {QDialogButtonBox::Apply, QStringLiteral("End now")}};

class WidgetKitCountdown : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	void TearDown() override
	{
		// The scale is static and would shorten the countdowns of later cases if it stayed.
		VTOAlertView::setCountdownScale(1.0);
		vto::alerts::clearHandler();
	}

	// Calls onShown once with the open alert, from its own loop; a guard
	// ends the alert unanswered after bound so that no case can hang.
	static void whenShown(const std::function<void(VTOAlertView *)> &onShown, QObject *context, int boundMs = 10000)
	{
		// Arm this before the blocking call: the timer fires in the event loop the alert itself
		// runs. As a child of context it ends with the test body even if no alert appears.
		auto *poll = new QTimer(context);
		poll->setInterval(1);
		QObject::connect(poll, &QTimer::timeout, poll, [poll, onShown] {
			auto *box = qobject_cast<VTOAlertView *>(QApplication::activeModalWidget());
			// There may be no modal widget yet, or one still hidden; the poll then tries again a
			// millisecond later.
			if (!box || !box->isVisible())
				return;
			// Stopped before onShown, which may end or destroy the alert, so it cannot be called
			// twice. The timer is running this very lambda, so it is deleted later and not on the
			// spot.
			poll->stop();
			poll->deleteLater();
			onShown(box);
		});
		poll->start();
		// The guard takes whichever alert is modal when the bound is reached, and destroying
		// context cancels it. The 0 it passes equals NoButton.
		QTimer::singleShot(boundMs, context, [] {
			if (auto *box = qobject_cast<VTOAlertView *>(QApplication::activeModalWidget()))
				box->done(0);
		});
	}

	static QList<QTimer *> runningTimers(QObject *view)
	{
		// The search covers children at every depth, and stopped timers are left out because they
		// may live on as objects.
		QList<QTimer *> running;
		for (QTimer *timer : view->findChildren<QTimer *>())
			if (timer->isActive())
				running.append(timer);
		return running;
	}
};

TEST_F(WidgetKitCountdown, TheSinkHearsAQuestionWithTheCountdownAndItsDefault)
{
	// At 0.01 the 10000 ms would be 100 ms, so a scale applied to the request would show in
	// timeoutMs.
	VTOAlertView::setCountdownScale(0.01);
	vto::alerts::AlertRequest seen;
	vto::alerts::setHandler([&seen](const vto::alerts::AlertRequest &request) {
		seen = request;
		// Cancel is not the default, so getting it back shows that the answer came from the
		// handler.
		return int(QDialogButtonBox::Cancel);
	});

	const auto pressed = VTOAlertView::questionWithCountdownView(
		nullptr, QStringLiteral("Confirm"), QStringLiteral("End the live?"), QString(), k_end_buttons,
		QDialogButtonBox::Apply, 10000, 170);

	EXPECT_EQ(pressed, QDialogButtonBox::Cancel);
	EXPECT_EQ(seen.kind, QStringLiteral("question"));
	EXPECT_EQ(seen.title, QStringLiteral("Confirm"));
	EXPECT_EQ(seen.message, QStringLiteral("End the live?"));
	// The scale shortens the shown view only: callers' tests see their own length.
	EXPECT_EQ(seen.timeoutMs, 10000);
	EXPECT_EQ(seen.defaultButton, int(QDialogButtonBox::Apply));
	EXPECT_EQ(seen.buttons, int(QDialogButtonBox::Cancel | QDialogButtonBox::Apply));
	const QMap<int, QString> labels{{int(QDialogButtonBox::Cancel), QStringLiteral("Keep going")},
					{int(QDialogButtonBox::Apply), QStringLiteral("End now")}};
	EXPECT_EQ(seen.buttonLabels, labels);
}

TEST_F(WidgetKitCountdown, TheDefaultButtonCountsDownAndIsAnsweredWhenTheTimeRunsOut)
{
	// 10 s at 0.05: 500 ms, a "second" every 50 ms.
	VTOAlertView::setCountdownScale(0.05);
	QObject context;
	QString first_label;
	QStringList later_labels;
	whenShown(
		[&](VTOAlertView *box) {
			QAbstractButton *apply = box->button(QMessageBox::Apply);
			first_label = apply->text();
			// As a child of the box the watch timer ends with it, so apply is not read after the
			// button is gone. It samples each millisecond and appends a label only when the text
			// has changed.
			auto *watch = new QTimer(box);
			watch->setInterval(1);
			QObject::connect(watch, &QTimer::timeout, box, [apply, &later_labels] {
				if (later_labels.isEmpty() || later_labels.last() != apply->text())
					later_labels.append(apply->text());
			});
			watch->start();
		},
		&context);

	QElapsedTimer elapsed;
	elapsed.start();
	const auto pressed = VTOAlertView::questionWithCountdownView(
		nullptr, QStringLiteral("Confirm"), QStringLiteral("End the live?"), QString(), k_end_buttons,
		QDialogButtonBox::Apply, 10000, 170);

	EXPECT_EQ(pressed, QDialogButtonBox::Apply);
	// Ends 50 ms under the nominal 500 ms, since Qt's coarse timers may fire a little early. The
	// upper bound is the unscaled time, so a countdown that ignored the scale fails.
	EXPECT_GE(elapsed.elapsed(), 450);
	EXPECT_LT(elapsed.elapsed(), 10000);
	EXPECT_EQ(first_label, QStringLiteral("End now (10)"));
	// Two labels are looked for instead of the full sequence, as sampling on a busy machine can
	// miss one.
	EXPECT_TRUE(later_labels.contains(QStringLiteral("End now (9)"))) << later_labels.join('|').toStdString();
	EXPECT_TRUE(later_labels.contains(QStringLiteral("End now (1)"))) << later_labels.join('|').toStdString();
}

TEST_F(WidgetKitCountdown, AClickBeforeTheEndWinsAndStopsTheCountdown)
{
	VTOAlertView::setCountdownScale(0.05);
	QObject context;
	QList<QTimer *> running_before;
	QList<QTimer *> running_after;
	whenShown(
		[&](VTOAlertView *box) {
			// Timers have to be running before the click, or finding none afterwards would prove
			// nothing. Both lists are filled while the box still exists, and later only tested for
			// being empty.
			running_before = runningTimers(box);
			box->button(QMessageBox::Cancel)->click();
			running_after = runningTimers(box);
		},
		&context);

	const auto pressed = VTOAlertView::questionWithCountdownView(
		nullptr, QStringLiteral("Confirm"), QStringLiteral("End the live?"), QString(), k_end_buttons,
		QDialogButtonBox::Apply, 10000, 170);

	EXPECT_EQ(pressed, QDialogButtonBox::Cancel);
	EXPECT_FALSE(running_before.isEmpty());
	EXPECT_TRUE(running_after.isEmpty());
}

// The owner of an open alert is destroyed, as a panel is when its channel
// goes away while it asks: the alert goes with it and answers nothing.
struct OwnerCase {
	const char *name;
	// Blocks until the alert has ended; the form with a check box hands on just its button.
	std::function<VTOAlertView::Button(QWidget *owner)> ask;
};

TEST_F(WidgetKitCountdown, AnAlertWhoseOwnerIsDestroyedWhileItsTimeOutRunsAnswersNoButton)
{
	VTOAlertView::setCountdownScale(0.05);
	// Each form has a time-out and a real default button, so an alert that outlived its owner and
	// timed out would answer Yes, Apply or Ok and fail the check.
	const OwnerCase cases[] = {
		{"question",
		 [](QWidget *owner) {
			 return VTOAlertView::question(owner, QStringLiteral("Reconnect"), QStringLiteral("Try again?"),
						       QDialogButtonBox::Yes | QDialogButtonBox::No,
						       QDialogButtonBox::Yes, 500);
		 }},
		{"labelled warning",
		 [](QWidget *owner) {
			 return VTOAlertView::warning(owner, QStringLiteral("Output"), QStringLiteral("Failed."),
						      k_end_buttons, QDialogButtonBox::Apply, 500);
		 }},
		{"two-part question",
		 [](QWidget *owner) {
			 return VTOAlertView::question(QStringLiteral("Remove"), QStringLiteral("Remove this scene?"),
						       QStringLiteral("Scene 2"), owner,
						       QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
						       QDialogButtonBox::Ok, 500);
		 }},
		{"information with check box",
		 [](QWidget *owner) {
			 return VTOAlertView::information(owner, QStringLiteral("Tip"), QStringLiteral("Hotkeys."),
							  QStringLiteral("Do not show again"), false,
							  QDialogButtonBox::Ok, QDialogButtonBox::Ok, 500)
				 .button;
		 }},
		{"countdown",
		 [](QWidget *owner) {
			 return VTOAlertView::questionWithCountdownView(
				 owner, QStringLiteral("Confirm"), QStringLiteral("End the live?"), QString(),
				 k_end_buttons, QDialogButtonBox::Apply, 10000, 170);
		 }},
	};
	for (const OwnerCase &c : cases) {
		// On the heap, because the callback deletes it while ask is still running.
		QPointer<QWidget> owner = new QWidget;
		owner->show();
		QObject context;
		bool asked = false;
		whenShown(
			[&](VTOAlertView *) {
				asked = true;
				// This runs inside the alert's own event loop, which has to return although its
				// alert is gone. The poll timer belongs to context and not to owner, so it
				// survives the delete.
				delete owner;
			},
			&context);

		// NoButton alone could also come from the guard; asked tells that the owner was really
		// deleted under an open alert.
		EXPECT_EQ(c.ask(owner), QDialogButtonBox::NoButton) << c.name;
		EXPECT_TRUE(asked) << c.name;
	}
}

} // namespace
