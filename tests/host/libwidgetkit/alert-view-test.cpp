/*
 * Checks both ways an alert gets its answer. With a handler set, the call turns into an
 * AlertRequest, which the case copies into a local, and the handler's return value becomes the
 * result. Without one, a modal box blocks the call, so a timer armed beforehand has to press a
 * button from inside the box's event loop, or the time-out answers. The handler is shared by the
 * process, so the fixture clears it after each case and the cases that show a box rely on that.
 * The last test covers the conversions between the button types of QMessageBox and
 * QDialogButtonBox.
 */
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStandardButton.h>

#include <host-api/alert-sink.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

class WidgetKitAlertView : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	void TearDown() override { vto::alerts::clearHandler(); }
};

struct KindCase {
	const char *kind;
	// One signature for the four static calls, whose other arguments stay at their defaults.
	std::function<VTOAlertView::Button(const QString &, const QString &)> show;
};

TEST_F(WidgetKitAlertView, SinkAnswersEveryKindWithTheRequestFilledIn)
{
	const KindCase cases[] = {
		{"information",
		 [](const QString &t, const QString &m) { return VTOAlertView::information(nullptr, t, m); }},
		{"question", [](const QString &t, const QString &m) { return VTOAlertView::question(nullptr, t, m); }},
		{"warning", [](const QString &t, const QString &m) { return VTOAlertView::warning(nullptr, t, m); }},
		{"critical", [](const QString &t, const QString &m) { return VTOAlertView::critical(nullptr, t, m); }},
	};
	for (const KindCase &c : cases) {
		vto::alerts::AlertRequest seen;
		vto::alerts::setHandler([&seen](const vto::alerts::AlertRequest &request) {
			seen = request;
			// None of the calls names a button, so Retry coming back points to the handler.
			return int(QDialogButtonBox::Retry);
		});
		EXPECT_EQ(c.show(QStringLiteral("Title"), QStringLiteral("Message")), QDialogButtonBox::Retry)
			<< c.kind;
		EXPECT_EQ(seen.kind, QString::fromLatin1(c.kind));
		EXPECT_EQ(seen.title, QStringLiteral("Title"));
		EXPECT_EQ(seen.message, QStringLiteral("Message"));
	}
}

TEST_F(WidgetKitAlertView, SinkRequestCarriesButtonsTimeoutAndProperties)
{
	vto::alerts::AlertRequest seen;
	vto::alerts::setHandler([&seen](const vto::alerts::AlertRequest &request) {
		seen = request;
		// Differs from the default Ok, so a call that ignored the answer and returned its default
		// would fail.
		return int(QDialogButtonBox::Cancel);
	});
	const QVariantMap properties{{QStringLiteral("id"), QStringLiteral("quit-while-live")}};

	const auto pressed = VTOAlertView::information(nullptr, QStringLiteral("Quit"), QStringLiteral("Still live."),
						       QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
						       QDialogButtonBox::Ok, 2500, properties);

	EXPECT_EQ(pressed, QDialogButtonBox::Cancel);
	EXPECT_EQ(seen.buttons, int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
	EXPECT_EQ(seen.defaultButton, int(QDialogButtonBox::Ok));
	EXPECT_EQ(seen.timeoutMs, 2500);
	EXPECT_EQ(seen.properties, properties);
}

TEST_F(WidgetKitAlertView, WithoutASinkTheTimeoutClosesTheBoxWithTheDefault)
{
	// No handler is set and nobody presses a button, so the time-out is the one thing that can end
	// this box.
	QElapsedTimer elapsed;
	elapsed.start();
	// Yes/No has no escape button, so a plain close() would be refused.
	const auto pressed =
		VTOAlertView::question(nullptr, QStringLiteral("Reconnect"), QStringLiteral("Try again?"),
				       QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No, 200);
	EXPECT_EQ(pressed, QDialogButtonBox::No);
	// The 50 ms below the nominal 200 ms allow for a timer that fires early; a box that closed at
	// once would still be caught.
	EXPECT_GE(elapsed.elapsed(), 150);
	EXPECT_LT(elapsed.elapsed(), 10000);
}

TEST_F(WidgetKitAlertView, WithoutASinkTheShownBoxReturnsThePressedButton)
{
	// Filled while the box is open and checked after the call, when the box can no longer be
	// asked.
	QMessageBox::Icon icon = QMessageBox::NoIcon;
	QString title;
	QString text;
	QMessageBox::StandardButton default_button = QMessageBox::NoButton;
	QString retry_label;

	QTimer presser;
	// Repeats because the box may not be the active modal widget at the first tick. It has to be
	// started before the call below, which blocks.
	presser.setInterval(20);
	QObject::connect(&presser, &QTimer::timeout, [&] {
		auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
		if (!box)
			return;
		// Stopped before the click that ends the box, so no later tick acts on another one.
		presser.stop();
		icon = box->icon();
		title = box->windowTitle();
		text = box->text();
		// Turns the button pointer into its enum value, which stays usable after the box has gone.
		default_button = box->standardButton(box->defaultButton());
		retry_label = box->button(QMessageBox::Retry) ? box->button(QMessageBox::Retry)->text() : QString();
		box->button(QMessageBox::Retry)->click();
	});
	presser.start();

	// The timeout only bounds the test; a click must win long before it.
	const auto pressed = VTOAlertView::warning(nullptr, QStringLiteral("Output"), QStringLiteral("Failed."),
						   QDialogButtonBox::Retry | QDialogButtonBox::Cancel,
						   QDialogButtonBox::Cancel, 10000);

	EXPECT_EQ(pressed, QDialogButtonBox::Retry);
	EXPECT_EQ(icon, QMessageBox::Warning);
	EXPECT_EQ(title, QStringLiteral("Output"));
	EXPECT_EQ(text, QStringLiteral("Failed."));
	EXPECT_EQ(default_button, QMessageBox::Cancel);
	// The wording depends on style and language, so the label only has to be there.
	EXPECT_FALSE(retry_label.isEmpty());
}

TEST_F(WidgetKitAlertView, AnAlertAnsweredBeforeItsTimeoutLeavesNoTimeoutBehind)
{
	constexpr int timeout_ms = 60;
	VTOAlertView view(nullptr, VTOAlertView::IconQuestion, QStringLiteral("Reconnect"),
			  QStringLiteral("Try again?"), QString(), QDialogButtonBox::Yes | QDialogButtonBox::No,
			  QDialogButtonBox::Yes);
	int finished = 0;
	// Counts the ends of both runs: a time-out that closed the box an extra time would bring the
	// count above 2.
	QObject::connect(&view, &QDialog::finished, [&finished] { ++finished; });

	view.setTimeout(timeout_ms);
	// The zero timer fires once exec runs its loop. It presses No while the default is Yes, so a
	// time-out that answered instead would show in the result.
	QTimer::singleShot(0, &view, [&view] { view.button(QMessageBox::No)->click(); });
	ASSERT_EQ(view.exec(), int(QDialogButtonBox::No));

	// The same alert again, without a time-out, answered by a timer armed
	// after the first one's time-out: a time-out left behind would end this
	// exec first.
	view.setTimeout(std::nullopt);
	// Both delays are 60 ms but this one starts later, so a leftover time-out would be due first
	// and answer Yes. The precise timer keeps the click from firing early and hiding that.
	QTimer::singleShot(timeout_ms, Qt::PreciseTimer, &view, [&view] { view.button(QMessageBox::No)->click(); });
	EXPECT_EQ(view.exec(), int(QDialogButtonBox::No));
	EXPECT_EQ(view.pressedButton(), QDialogButtonBox::No);
	EXPECT_EQ(finished, 2);
}

TEST_F(WidgetKitAlertView, LabelMapOffersOnlyItsButtonsWithTheirLabels)
{
	vto::alerts::AlertRequest seen;
	vto::alerts::setHandler([&seen](const vto::alerts::AlertRequest &request) {
		seen = request;
		return int(QDialogButtonBox::Save);
	});
	// No separate button set is passed: the keys of the map are the set, which the request must
	// report as Save | Discard.
	const VTOAlertView::ButtonMap labels{{QDialogButtonBox::Save, QStringLiteral("Keep it")},
					     {QDialogButtonBox::Discard, QStringLiteral("Throw away")}};

	EXPECT_EQ(VTOAlertView::question(nullptr, QStringLiteral("Properties"), QStringLiteral("Save changes?"), labels,
					 QDialogButtonBox::Discard),
		  QDialogButtonBox::Save);
	EXPECT_EQ(seen.kind, QStringLiteral("question"));
	EXPECT_EQ(seen.buttons, int(QDialogButtonBox::Save | QDialogButtonBox::Discard));
	EXPECT_EQ(seen.defaultButton, int(QDialogButtonBox::Discard));
	// The request keys its labels by int, so the same pairs are spelled out again with converted
	// keys.
	const QMap<int, QString> expected{{int(QDialogButtonBox::Save), QStringLiteral("Keep it")},
					  {int(QDialogButtonBox::Discard), QStringLiteral("Throw away")}};
	EXPECT_EQ(seen.buttonLabels, expected);
}

TEST_F(WidgetKitAlertView, ShownLabelledBoxCarriesTheLabelsAndRichText)
{
	// Built directly instead of through a static call, so that the box can still be queried after
	// exec has returned.
	VTOAlertView view(nullptr, VTOAlertView::IconWarning, QStringLiteral("Output"), QStringLiteral("<b>Failed</b>"),
			  QStringLiteral("Check the server."),
			  VTOAlertView::ButtonMap{{QDialogButtonBox::Ok, QStringLiteral("Understood")}},
			  QDialogButtonBox::Ok);
	view.setTextFormat(Qt::RichText);

	QString ok_label;
	QString detail;
	QList<QAbstractButton *> buttons;
	// Runs inside exec, and reads the label, detail and buttons before the click ends the dialog.
	QTimer::singleShot(0, &view, [&] {
		ok_label = view.button(QMessageBox::Ok) ? view.button(QMessageBox::Ok)->text() : QString();
		detail = view.informativeText();
		buttons = view.buttons();
		view.button(QMessageBox::Ok)->click();
	});

	EXPECT_EQ(view.exec(), int(QDialogButtonBox::Ok));
	EXPECT_EQ(view.pressedButton(), QDialogButtonBox::Ok);
	EXPECT_EQ(view.kind(), QStringLiteral("warning"));
	EXPECT_EQ(view.icon(), QMessageBox::Warning);
	EXPECT_EQ(view.textFormat(), Qt::RichText);
	EXPECT_EQ(ok_label, QStringLiteral("Understood"));
	EXPECT_EQ(detail, QStringLiteral("Check the server."));
	// The map has one entry, so one button means that nothing was added to it.
	EXPECT_EQ(buttons.size(), 1);
}

TEST_F(WidgetKitAlertView, TwoPartQuestionReachesTheSinkAsOneMessage)
{
	vto::alerts::AlertRequest seen;
	vto::alerts::setHandler([&seen](const vto::alerts::AlertRequest &request) {
		seen = request;
		return int(QDialogButtonBox::Ok);
	});

	// This form takes the title first and the owner last. The request has one message field, so
	// both parts are joined by a line break.
	EXPECT_EQ(VTOAlertView::question(QStringLiteral("Remove"), QStringLiteral("Remove this scene?"),
					 QStringLiteral("Scene 2"), nullptr),
		  QDialogButtonBox::Ok);
	EXPECT_EQ(seen.title, QStringLiteral("Remove"));
	EXPECT_EQ(seen.message, QStringLiteral("Remove this scene?\nScene 2"));
	// The call passes no buttons, so Ok and Cancel without a default are what this form supplies
	// by itself.
	EXPECT_EQ(seen.buttons, int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
	EXPECT_EQ(seen.defaultButton, int(QDialogButtonBox::NoButton));
	EXPECT_TRUE(seen.buttonLabels.isEmpty());
}

TEST_F(WidgetKitAlertView, InformationWithCheckBoxReportsItsState)
{
	QTimer presser;
	presser.setInterval(20);
	QObject::connect(&presser, &QTimer::timeout, [&] {
		auto *box = qobject_cast<VTOAlertView *>(QApplication::activeModalWidget());
		// An alert without a check box is passed over, and the next tick looks again.
		if (!box || !box->checkBox())
			return;
		presser.stop();
		// The box opens unticked, so a true result can only come from this line. It comes before
		// the click, which ends the alert; had the time-out answered instead, the box would still
		// be unticked.
		box->checkBox()->setChecked(true);
		box->button(QMessageBox::Ok)->click();
	});
	presser.start();

	const VTOAlertView::Result result = VTOAlertView::information(
		nullptr, QStringLiteral("Tip"), QStringLiteral("Hotkeys work in the tray."),
		QStringLiteral("Do not show again"), false, QDialogButtonBox::Ok, QDialogButtonBox::Ok, 10000);

	EXPECT_EQ(result.button, QDialogButtonBox::Ok);
	EXPECT_TRUE(result.checkBoxChecked);
}

// Needs no fixture, since it converts enum values and shows nothing.
TEST(WidgetKitStandardButton, ConversionsAgreeBothWays)
{
	const QMessageBox::StandardButton message_buttons[] = {
		QMessageBox::Ok,     QMessageBox::Save,    QMessageBox::SaveAll,
		QMessageBox::Open,   QMessageBox::Yes,     QMessageBox::YesToAll,
		QMessageBox::No,     QMessageBox::NoToAll, QMessageBox::Abort,
		QMessageBox::Retry,  QMessageBox::Ignore,  QMessageBox::Close,
		QMessageBox::Cancel, QMessageBox::Discard, QMessageBox::Help,
		QMessageBox::Apply,  QMessageBox::Reset,   QMessageBox::RestoreDefaults,
	};
	// Gathers each button so that the set conversion is also tried with all of them at once.
	QMessageBox::StandardButtons all;
	for (QMessageBox::StandardButton button : message_buttons) {
		// The function has an overload for each direction, and the argument type selects it. A
		// button missing from the mapping would show as NoButton here, before the way back is
		// tried.
		const QDialogButtonBox::StandardButton box_button = vto_to_standard_button(button);
		EXPECT_NE(box_button, QDialogButtonBox::NoButton) << int(button);
		EXPECT_EQ(vto_to_standard_button(box_button), button);
		all |= button;
	}
	EXPECT_EQ(vto_to_standard_buttons(vto_to_standard_buttons(all)), all);
	// Kept out of the table because the loop demands a result other than NoButton.
	EXPECT_EQ(vto_to_standard_button(QMessageBox::NoButton), QDialogButtonBox::NoButton);
	EXPECT_EQ(vto_to_standard_buttons(QMessageBox::Yes | QMessageBox::No),
		  QDialogButtonBox::Yes | QDialogButtonBox::No);
}

} // namespace
