// The shopping-live live-information dialog's form: opening while going
// live and at other times, the language, opening offline, the channel
// store's button signals, the field rules (default title, length limits,
// read-only schedules, the test schedule's toast, the rehearsal write-back),
// the OK rule and the expiry signal.

#include "liveinfo-torvushopping-dialog-fixture.hpp"

#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingCalenderWidget.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingComboxMenu.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace shopping_test {
namespace {

// The bottom row's buttons, left to right.
QStringList bottomOrder(Ui::VTOLiveInfoTorvuShoppingLIVE *form)
{
	// Layout items without a widget, such as spacers, give null and are skipped, so the names
	// follow the visible order of the buttons.
	QStringList names;
	for (int i = 0; i < form->horizontalLayout->count(); ++i)
		if (QWidget *widget = form->horizontalLayout->itemAt(i)->widget())
			names << widget->objectName();
	return names;
}

TEST_F(ShoppingDialogTest, OpenedFromThePreparationWhileGoingLiveOffersRehearsalBetweenCancelAndOk)
{
	platform->setPrepareLiveInfo(readyNewBroadcast());
	// Set by hand because this test goes through onPrepareLive() and not through the fixture's
	// open().
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	bool seen = false;
	QStringList order;
	bool rehearsalVisible = false;
	// onPrepareLive() holds the test in the dialog's modal loop, so whatever looks at the dialog
	// has to run from a timer inside that loop.
	QTimer poll;
	poll.setInterval(20);
	QObject::connect(&poll, &QTimer::timeout, [&] {
		auto *open = qobject_cast<Dialog *>(QApplication::activeModalWidget());
		// After the first sight the later ticks do nothing, so the recorded order and visibility
		// are those from before Cancel.
		if (!open || seen)
			return;
		seen = true;
		order = bottomOrder(open->form());
		rehearsalVisible = open->form()->rehearsalButton->isVisible();
		// Ends the modal loop; without this click the call below would not return.
		open->form()->cancelButton->click();
	});
	poll.start();
	platform->onPrepareLive(true);
	poll.stop();
	ASSERT_TRUE(seen);
	EXPECT_TRUE(rehearsalVisible);
	EXPECT_EQ(order, (QStringList{"cancelButton", "rehearsalButton", "okButton"}));
	// Cancel wrote nothing and sent nothing but the products' detail read.
	EXPECT_EQ(platform->prepareLiveInfo().title, QStringLiteral("Spring live"));
	// The pattern keeps each line that is not exactly "GET /v1/products", so a POST /v1/broadcasts
	// would remain and fail the comparison.
	EXPECT_EQ(journal().filter(QRegularExpression("^(?!GET /v1/products$)")), QStringList())
		<< journal().join(", ").toStdString();
}

TEST_F(ShoppingDialogTest, OpenedOutsideGoingLiveHidesRehearsalAndPutsCancelLast)
{
	open(VTOPlatformApi::Normal);
	// Before show() every child reports itself as not visible, and the check on the rehearsal
	// button would prove nothing.
	dialog->show();
	EXPECT_FALSE(form()->rehearsalButton->isVisible());
	EXPECT_EQ(bottomOrder(form()).last(), QStringLiteral("cancelButton"));
}

TEST_F(ShoppingDialogTest, AnEnglishInterfaceShowsTheDateInEnglishWithAmPmAfterTheMinutes)
{
	Prepared prepared = readyNewBroadcast();
	open();
	EXPECT_EQ(form()->yearButton->property("lang").toString(), QStringLiteral("en-US"));
	const int ap = form()->horizontalLayout_8->indexOf(form()->apButton);
	const int year = form()->horizontalLayout_8->indexOf(form()->yearButton);
	// The hour and minute sit in a nested layout, so their position is found by going through the
	// items. If it is not found, times stays -1 and the comparison with the year button fails.
	int times = -1;
	for (int i = 0; i < form()->horizontalLayout_8->count(); ++i)
		if (form()->horizontalLayout_8->itemAt(i)->layout() == form()->horizontalLayout_12)
			times = i;
	EXPECT_LT(year, times);
	EXPECT_GT(ap, times);
	// The order matters: index 0 is AM and index 1 is PM, and the dialog's record stores that
	// index.
	EXPECT_EQ(form()->apButton->getAmPmTexts(), (QStringList{"AM", "PM"}));
}

TEST_F(ShoppingDialogTest, AKoreanInterfaceShowsTheDateInKoreanWithAmPmBeforeTheHour)
{
	// The interface language is global.ini's, read at each use.
	const QString global = vto_config_path("VeltoCast/global.ini");
	ASSERT_FALSE(global.isEmpty());
	// Written before open(), since the dialog arranges and words its date row while it is being
	// built.
	ASSERT_TRUE(vto::test::writeFile(global, "[General]\nLanguage=ko-KR\n"));
	const qint64 start = nowSecs() + 3 * 86400;
	fake.setSchedules({scheduleAt("6401", start)});
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open();
	EXPECT_EQ(form()->yearButton->property("lang").toString(), QStringLiteral("ko-KR"));
	int times = -1;
	for (int i = 0; i < form()->horizontalLayout_8->count(); ++i)
		if (form()->horizontalLayout_8->itemAt(i)->layout() == form()->horizontalLayout_12)
			times = i;
	// With the Korean interface the AM/PM button moves in front of the nested time layout; in
	// English it comes after it.
	EXPECT_LT(form()->horizontalLayout_8->indexOf(form()->apButton), times);
	const QLocale korean(QLocale::Korean);
	EXPECT_EQ(form()->apButton->getAmPmTexts(), (QStringList{korean.amText(), korean.pmText()}));
	ASSERT_TRUE(pickSchedule("6401"));
	// Taken as a local date from the epoch value, while the fake sends the same moment as a UTC+9
	// wall-clock time. The text below matches only if the dialog converts between the two.
	const QDate day = QDateTime::fromSecsSinceEpoch(start).date();
	EXPECT_EQ(form()->yearButton->text(), korean.toString(day, QStringLiteral("yyyy. MM. dd. ddd")));
	// Compares positions and not words: hours 0 to 11 expect index 0, hours 12 to 23 index 1.
	EXPECT_EQ(form()->apButton->getAmPmTexts().indexOf(form()->apButton->text()),
		  QDateTime::fromSecsSinceEpoch(start).time().hour() < 12 ? 0 : 1);
}

TEST_F(ShoppingDialogTest, ThePickerButtonsOpenTheirListsAndTakeAPick)
{
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open();
	// The popups open from a visible dialog and take real mouse clicks, so it has to be on screen.
	dialog->show();
	struct Case {
		const char *name;
		VTOShoppingCalenderCombox *button;
		QString pick;
		// A function and not a value, so that the dialog's record is read after the pick.
		std::function<QString()> stored;
		QString expected;
	};
	const Case cases[] = {
		{"hour", form()->hourButton, "09", [this] { return dialog->prepareInfo().startHour; }, "09"},
		{"minute", form()->minuteButton, "45", [this] { return dialog->prepareInfo().startMinute; }, "45"},
		{"AM/PM", form()->apButton, "PM",
		 [this] { return QString::number(dialog->prepareInfo().startAmPmIndex); }, "1"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(c.button->isEnabled());
		c.button->click();
		VTOShoppingComboxMenu *popup = c.button->popup();
		ASSERT_TRUE(vto::test::waitUntil([&] { return popup->isVisible(); }, 5s));
		QListWidget *list = popup->listWidget();
		// An exact match, so that one entry and no longer text that contains "09" or "45" is
		// found.
		const QList<QListWidgetItem *> found = list->findItems(c.pick, Qt::MatchExactly);
		ASSERT_EQ(found.size(), 1);
		// An entry further down lies outside the viewport; without scrolling, the click at its
		// rectangle would miss it.
		list->scrollToItem(found.first());
		// Sent to the viewport, because that is the widget visualItemRect() gives its coordinates
		// for.
		QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
		EXPECT_FALSE(popup->isVisible());
		// The button stays checked while its popup is open, so a pick has to release it as well as
		// close the list.
		EXPECT_FALSE(c.button->isChecked());
		EXPECT_EQ(c.button->text(), c.pick);
		// The hour and minute are stored as the picked text, AM/PM as an index, so "PM" is
		// expected as "1".
		EXPECT_EQ(c.stored(), c.expected);
	}
	// The date button opens the calendar on its date, marked.
	form()->yearButton->click();
	VTOShoppingComboxMenu *popup = form()->yearButton->popup();
	ASSERT_TRUE(vto::test::waitUntil([&] { return popup->isVisible(); }, 5s));
	EXPECT_TRUE(popup->calendarWidget()->isVisible());
	EXPECT_EQ(popup->calendarWidget()->currentSelectDate(), form()->yearButton->getDate());
	// Closed by hand, because no date is picked that would close it.
	popup->hide();
}

TEST_F(ShoppingDialogTest, OfflineItSendsNothingAndShowsTheStoredProducts)
{
	Prepared prepared = readyNewBroadcast();
	// A stored schedule is the harder case: online, opening on it asks the service for the
	// schedule list.
	prepared.isNowLiving = false;
	prepared.scheduleId = QStringLiteral("5001");
	prepared.shoppingProducts = {product("prod-21"), product("prod-22", 1)};
	platform->setPrepareLiveInfo(prepared);
	// Goes offline before open(), so that already the first load is held back. TearDown reports
	// the network as available again.
	vto::NetworkState::instance()->reportAvailability(false);
	open();
	EXPECT_TRUE(journal().isEmpty()) << journal().join(", ").toStdString();
	const auto shown = form()->productWidget->allProducts();
	ASSERT_EQ(shown.size(), 2);
	// The main product comes first and the sub product (type 1) second, as in the stored record.
	EXPECT_EQ(shown[0].key, QStringLiteral("prod-21"));
	EXPECT_EQ(shown[1].key, QStringLiteral("prod-22"));
}

TEST_F(ShoppingDialogTest, TheStoresButtonSignalsActAsTheButtons)
{
	// OK outside going live on a new broadcast: accepted, nothing sent.
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open();
	emit store->toStartBroadcastInInfoView();
	ASSERT_TRUE(vto::test::waitUntil([this] { return dialog->result() == QDialog::Accepted; }, 5s));
	// The products' detail read is allowed; any other line is left over by the filter and fails.
	EXPECT_EQ(journal().filter(QRegularExpression("^(?!GET /v1/products$)")), QStringList())
		<< journal().join(", ").toStdString();

	// Accepting ended the first dialog, so each further signal gets a fresh one.
	open();
	emit store->toStopRehearsal();
	ASSERT_TRUE(idle());
	// Stopping a rehearsal closes the dialog as Cancel does.
	EXPECT_EQ(dialog->result(), QDialog::Rejected);

	// Rehearsal while going live creates a test living.
	open(VTOPlatformApi::PrepareLive);
	// Clears what opening sent, so that the first journal line is the one the rehearsal causes.
	fake.clearSeen();
	emit store->toStartRehearsal();
	ASSERT_TRUE(vto::test::waitUntil([this] { return dialog->result() == QDialog::Accepted; }, 10s))
		<< alertMessages().join("; ").toStdString();
	EXPECT_EQ(journal().value(0), QStringLiteral("POST /v1/broadcasts"));
}

TEST_F(ShoppingDialogTest, TheExpirySignalClosesTheDialogRejected)
{
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open();
	// A new dialog's result is already Rejected, so another value is set first to make the effect
	// of the signal visible.
	dialog->setResult(QDialog::Accepted);
	emit platform->closeDialogByExpired();
	ASSERT_TRUE(idle());
	EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// The platform's requests and alerts belong to the dialog while it is open.
TEST_F(ShoppingDialogTest, WhileOpenItIsThePlatformsOpenDialog)
{
	// Shows that the pointer is empty beforehand, so the value after open() comes from this
	// dialog.
	ASSERT_EQ(platform->receiverWidget.data(), nullptr);
	open();
	EXPECT_EQ(platform->receiverWidget.data(), static_cast<QWidget *>(dialog.get()));
	// Destroying the dialog has to clear the pointer, or later alerts would be given a parent that
	// no longer exists.
	dialog.reset();
	EXPECT_EQ(platform->receiverWidget.data(), nullptr);
}

TEST_F(ShoppingDialogTest, TheToastIsOneLabelForFiveSecondsAfterItsLastTextAndItsCloseButtonEndsIt)
{
	fake.setSchedules({scheduleAt("6301", nowSecs() + 86400)});
	open();
	ASSERT_TRUE(pickSchedule("6301"));
	dialog->show();
	emit form()->linkButton->clicked();
	// A QPointer turns null when the label is deleted, which is how the test sees the deletion
	// further down.
	QPointer<QLabel> first = dialog->toastLabel();
	ASSERT_TRUE(first);
	EXPECT_EQ(first->objectName(), QStringLiteral("labelToast"));
	// The toast keeps 25 pixels free on either side: a dialog 1220 wide gets a label 1170 wide.
	EXPECT_EQ(first->geometry(), QRect(25, 110, dialog->width() - 50, 40));
	QTimer *timer = nullptr;
	// The toast's timer has no name to look up, so it is recognised among the dialog's direct
	// children as the single-shot timer that is running.
	for (QTimer *child : dialog->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
		if (child->isSingleShot() && child->isActive())
			timer = child;
	ASSERT_NE(timer, nullptr);
	// A second text within the five seconds: the same label, the time counted again.
	timer->stop();
	emit form()->linkButton->clicked();
	// The same address means that the label was given the new text and not replaced.
	EXPECT_EQ(dialog->toastLabel(), first.data());
	EXPECT_TRUE(timer->isActive());
	EXPECT_EQ(timer->interval(), 5000);

	auto *close = first->findChild<QPushButton *>(QStringLiteral("pushButtonClear"));
	ASSERT_NE(close, nullptr);
	close->click();
	// The label is deleted later, not at once. Deferred deletions wait for an event loop, so they
	// are delivered here explicitly.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_FALSE(first);
	EXPECT_EQ(dialog->toastLabel(), nullptr);
	// With the label gone, the next text has to create a new one and not write to the old pointer.
	emit form()->linkButton->clicked();
	ASSERT_NE(dialog->toastLabel(), nullptr);
	EXPECT_EQ(dialog->toastLabel()->text(), text("torvushopping.copy.url.tooltip"));
}

TEST_F(ShoppingDialogTest, TheContentsRightMarginFollowsTheScrollBar)
{
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open();
	dialog->resize(1220, 766);
	dialog->show();
	QScrollBar *bar = form()->scrollArea->verticalScrollBar();
	// Shown and hidden directly, so the test does not depend on whether the form is taller than
	// the window.
	bar->show();
	// Margin and scroll bar together stay 24 wide: a bar of 10 leaves a margin of 14, so the
	// contents do not shift when it appears.
	EXPECT_EQ(form()->verticalLayout->contentsMargins().right(), 24 - bar->width());
	bar->hide();
	EXPECT_EQ(form()->verticalLayout->contentsMargins().right(), 24);
	EXPECT_EQ(form()->verticalLayout->contentsMargins().left(), 25);
}

// ---- Fields ----------------------------------------------------------------------------------

TEST_F(ShoppingDialogTest, AnEmptyTitleShowsTheDefaultWithTheNickname)
{
	Prepared prepared = readyNewBroadcast();
	// An empty title is what calls for the default; the nickname comes from the fixture's SetUp.
	prepared.title.clear();
	platform->setPrepareLiveInfo(prepared);
	open();
	EXPECT_EQ(form()->lineEditTitle->text(), text("torvushopping.liveinfo.default.title").arg("Mina Shop"));
	EXPECT_TRUE(form()->lineEditTitle->isEnabled());
	// A new broadcast has no page to link to yet.
	EXPECT_FALSE(form()->linkButton->isVisibleTo(dialog.get()));
}

TEST_F(ShoppingDialogTest, TitleAndSummaryAreHeldToTheirLengthsInCodePoints)
{
	// This character takes two UTF-16 units, so forty of them have a QString size of 80 but count
	// as 40 code points. A limit on size() would cut the text in half.
	const QString astral = QString::fromUcs4(U"\U0001F600");
	QString fortyAstral;
	for (int i = 0; i < 40; ++i)
		fortyAstral += astral;
	// The first arg() fills in the limit and the second the channel name.
	const QString titleAlert =
		text("LiveInfo.Title.Length.Check.arg").arg(40).arg(text("Channels.torvu_shopping_live"));
	const QString summaryAlert = text("torvushopping.liveinfo.max.summary.length");
	struct Case {
		const char *name;
		bool title;
		QString typed;
		QString kept;
		QString alert;
	} cases[] = {
		{"41 letters in the title", true, QString(41, 'a'), QString(40, 'a'), titleAlert},
		{"40 astral characters in the title", true, fortyAstral, fortyAstral, {}},
		{"16 letters in the summary", false, QString(16, 'b'), QString(15, 'b'), summaryAlert},
		{"15 letters in the summary", false, QString(15, 'b'), QString(15, 'b'), {}},
	};
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		shownAlerts.clear();
		// Both fields follow the same pattern with their own limit and alert: 40 for the title, 15
		// for the summary.
		VTOLineEdit *edit = c.title ? form()->lineEditTitle : form()->summaryLineEdit;
		edit->setText(c.typed);
		// The cut and the alert are expected once the dialog is idle, not directly after
		// setText().
		ASSERT_TRUE(idle());
		EXPECT_EQ(edit->text(), c.kept);
		if (c.alert.isEmpty()) {
			EXPECT_TRUE(shownAlerts.empty());
		} else {
			// One alert per overlong text; putting the shortened text back must not raise a second
			// one.
			ASSERT_EQ(shownAlerts.size(), 1u);
			EXPECT_EQ(shownAlerts.front().message, c.alert);
		}
	}
	// A percent sign left in the expected text would mean that a placeholder was not filled.
	EXPECT_FALSE(titleAlert.contains("%"));
}

TEST_F(ShoppingDialogTest, ALoadedLongSummaryIsCutWithoutAnAlert)
{
	Prepared prepared = readyNewBroadcast();
	// Twenty letters exceed the summary's limit of 15, but they come from the stored record and
	// not from the user.
	prepared.description = QString(20, 'c');
	platform->setPrepareLiveInfo(prepared);
	open();
	ASSERT_TRUE(idle());
	EXPECT_EQ(form()->summaryLineEdit->text(), QString(15, 'c'));
	EXPECT_TRUE(shownAlerts.empty());
}

TEST_F(ShoppingDialogTest, AScheduledBroadcastIsReadOnlyWithItsLinkButton)
{
	// Three days ahead, so the schedule is among the upcoming ones in the menu.
	const qint64 start = nowSecs() + 3 * 86400;
	fake.setSchedules({scheduleAt("6001", start)});
	Prepared prepared = readyNewBroadcast();
	open();
	ASSERT_TRUE(pickSchedule("6001"));
	EXPECT_EQ(dialog->prepareInfo().scheduleId, QStringLiteral("6001"));
	EXPECT_EQ(form()->lineEditTitle->text(), QStringLiteral("Schedule 6001"));
	EXPECT_EQ(form()->summaryLineEdit->text(), QStringLiteral("About 6001"));
	// The thumbnail and the products are not in this list, since those can still be changed on a
	// schedule.
	for (QWidget *field :
	     std::initializer_list<QWidget *>{form()->lineEditTitle, form()->summaryLineEdit, form()->yearButton,
					      form()->hourButton, form()->minuteButton, form()->apButton,
					      form()->radioButton_allow, form()->notifyRadioButtonWidget})
		EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
	EXPECT_TRUE(form()->linkButton->isVisibleTo(dialog.get()));
	EXPECT_TRUE(form()->dateItemWidget->isVisibleTo(dialog.get()));
	// The pickers show the start as the local clock reads it.
	const QDateTime local = QDateTime::fromSecsSinceEpoch(start);
	// For the hour below, Qt reads hh on the 12-hour clock only if the format also has AP. 13:05
	// gives "01@PM", and the part before the @ is "01".
	EXPECT_EQ(form()->yearButton->getDate(), local.date());
	// Beside AM and PM the hour reads on the 12-hour clock.
	EXPECT_EQ(form()->hourButton->text(),
		  QLocale(QLocale::English).toString(local.time(), "hh@AP").section(QLatin1Char('@'), 0, 0));
	EXPECT_EQ(form()->minuteButton->text(), local.time().toString("mm"));
	EXPECT_EQ(form()->apButton->text(), local.time().hour() < 12 ? "AM" : "PM");

	emit form()->linkButton->clicked();
	ASSERT_NE(dialog->toastLabel(), nullptr);
	EXPECT_EQ(dialog->toastLabel()->text(), text("torvushopping.copy.url.tooltip"));
	// The copied link is the schedule's own, with its id at the end.
	EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://shop.example/schedules/6001"));
}

TEST_F(ShoppingDialogTest, AGoingLiveTestScheduleShowsItsToastSelectsNotificationAndOnlyRehearses)
{
	QJsonObject quiet = scheduleAt("6101", nowSecs() + 86400, "TEST");
	// The service says no notification here, yet the pick is expected to select sending, so the
	// form does not simply mirror the schedule.
	quiet.insert("sendNotification", false);
	QJsonObject test = scheduleAt("6102", nowSecs() + 2 * 86400, "TEST");
	fake.setSchedules({quiet, test});
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open(VTOPlatformApi::PrepareLive);
	ASSERT_TRUE(pickSchedule("6101"));
	// The toast comes from the pick itself; nothing else was clicked.
	ASSERT_NE(dialog->toastLabel(), nullptr);
	EXPECT_EQ(dialog->toastLabel()->text(), text("torvushopping.liveinfo.choose.test.schedule.toast"));
	EXPECT_TRUE(form()->sendRadioButton->isChecked());

	ASSERT_TRUE(pickSchedule("6102"));
	// A TEST schedule cannot go live for real, so OK is off while the rehearsal stays possible.
	EXPECT_FALSE(form()->okButton->isEnabled());
	EXPECT_TRUE(form()->rehearsalButton->isEnabled());
}

TEST_F(ShoppingDialogTest, TheRehearsalWriteBackOfANewBroadcastStoresTestAndLiveType2)
{
	Prepared prepared = readyNewBroadcast();
	// Starts from REAL, so that TEST in the saved record can come only from the rehearsal.
	prepared.releaseLevel = QStringLiteral("REAL");
	platform->setPrepareLiveInfo(prepared);
	open(VTOPlatformApi::PrepareLive);
	form()->lineEditTitle->setText(QStringLiteral("Rehearsed title"));
	// Changes a second kind of field, so the write-back is checked for a radio button as well as
	// for text.
	form()->notSendRadioButton->setChecked(true);
	// The create fails, so the written record stays to be read.
	fake.fail(QStringLiteral("create"), {500, R"({"errorCode":"E1","errorMessage":"down"})"});
	emit form()->rehearsalButton->clicked();
	ASSERT_TRUE(idle());
	// The record was written before the create was sent, so it holds the rehearsal's values
	// although the request failed.
	const Prepared &saved = platform->prepareLiveInfo();
	EXPECT_EQ(saved.releaseLevel, QStringLiteral("TEST"));
	EXPECT_EQ(saved.liveType, 2);
	EXPECT_EQ(saved.title, QStringLiteral("Rehearsed title"));
	EXPECT_FALSE(saved.sendNotification);
	EXPECT_EQ(saved.thumbnailPath, thumbnail);
	ASSERT_EQ(saved.shoppingProducts.size(), 1);
	EXPECT_EQ(saved.shoppingProducts.first().key, QStringLiteral("prod-11"));
	// The failed create keeps the dialog from being accepted, while its edits are already stored.
	EXPECT_NE(dialog->result(), QDialog::Accepted);
}

// ---- OK rule -------------------------------------------------------------------------------------

TEST_F(ShoppingDialogTest, OkAndRehearsalNeedAThumbnailTitleSummaryAndAMainProduct)
{
	struct Case {
		const char *name;
		// Each case starts from a complete record and spoils one thing in it, so a disabled button
		// points to that one condition.
		std::function<void(Prepared &)> change;
		bool enabled;
	} cases[] = {
		{"all given", [](Prepared &) {}, true},
		{"no thumbnail", [](Prepared &p) { p.thumbnailPath.clear(); }, false},
		{"spaces for a title", [](Prepared &p) { p.title = "   "; }, false},
		{"empty summary", [](Prepared &p) { p.description.clear(); }, false},
		{"spaces for a summary", [](Prepared &p) { p.description = "  "; }, false},
		{"no product", [](Prepared &p) { p.shoppingProducts.clear(); }, false},
		{"only sub products", [](Prepared &p) { p.shoppingProducts = {product("prod-31", 1)}; }, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Prepared prepared = readyNewBroadcast();
		// Applied before the record goes to the platform, because the dialog reads it on opening.
		c.change(prepared);
		platform->setPrepareLiveInfo(prepared);
		open(VTOPlatformApi::PrepareLive);
		// OK and Rehearsal follow the same rule here; they part only for schedules such as a TEST
		// one.
		EXPECT_EQ(form()->okButton->isEnabled(), c.enabled);
		EXPECT_EQ(form()->rehearsalButton->isEnabled(), c.enabled);
	}
}

TEST_F(ShoppingDialogTest, AnUnchangedPlanningScheduleNeedsNoProductsUntilItIsChanged)
{
	QJsonObject planning = scheduleAt("6201", nowSecs() + 86400);
	fake.setSchedules({planning});
	platform->setPrepareLiveInfo(readyNewBroadcast());
	open(VTOPlatformApi::PrepareLive);
	ASSERT_TRUE(pickSchedule("6201"));
	// The schedule has no products, so the enabled buttons below rest on its being unchanged and
	// not on a complete form.
	ASSERT_TRUE(form()->productWidget->allProducts().isEmpty());
	EXPECT_TRUE(form()->okButton->isEnabled());
	EXPECT_TRUE(form()->rehearsalButton->isEnabled());
	// A new picture is a change: products are needed again.
	const QString other = vto::test::makeTempDir("other") + "/other.png";
	ASSERT_TRUE(vto::test::writeFile(other, vto::services::shopping_png()));
	form()->thumbnailButton->setImagePath(other);
	// The signal is emitted by hand after the path is set. The buttons are read straight
	// afterwards without idle(), so the rule has to be applied while the signal is handled.
	emit form()->thumbnailButton->imageSelected(other);
	EXPECT_FALSE(form()->okButton->isEnabled());
	EXPECT_FALSE(form()->rehearsalButton->isEnabled());
}

} // namespace
} // namespace shopping_test
