// YouTube's live-information dialog against the fake YouTube over real HTTP:
// what the title and description checks cut and say, when OK and Rehearsal
// are offered, the stamp of a broadcast started from the dialog, the layout
// while live, the schedule drop-down and switching between broadcasts, one
// save per press, a failed opening, the stored schedule choice and the
// latency radios.

#include "fake-youtube.h"
#include "journal-records.hpp"
#include "live-fixture.hpp"
#include "shipped-texts.hpp"
#include "youtube-rest-fixture.hpp"

#include "VTOPlatformApi/common/VTOScheduleCombox.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "VTOPlatformApi/youtube/VTOLiveInfoYoutube.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"

#include <harness/events.h>
#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOTextEdit.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::FakeYoutube;
using vto::services::Fault;
using vto::services::SeenRequest;
using vto::services::YoutubeChannel;

namespace youtube_dialog_test {
namespace {

// The fixture base is built with this channel and addAt adds to its id, so the broadcasts a test
// adds belong to the channel the platform works for.
const YoutubeChannel k_channel{"UCdialog", "ya29.dialog-access", "1//dialog-refresh"};
// The key the channel is seeded under in SetUp, and the one a stored schedule choice is written
// to.
constexpr const char *k_uuid = "{youtube-dialog}";
// What every broadcast started from the dialog says at the end of its description.
const QString k_stamp = QStringLiteral("This stream is created with #VeltoCast");

using live_test::iso;

// A test adds broadcasts to the fake, selects one or leaves the new broadcast in place, opens the
// dialog under a live status and works its widgets. It then reads the outcome from the form, the
// requests the fake saw, the alerts and the journal. Tests with several rows reset the dialog
// between openings.
class YoutubeDialogTest : public live_test::YoutubeChannelTest {
protected:
	YoutubeDialogTest() : YoutubeChannelTest(k_channel, true) {}

	void SetUp() override
	{
		YoutubeChannelTest::SetUp();
		// A fatal assertion in the base SetUp ends that function alone, so it is checked here
		// before anything the base should have prepared is used.
		if (HasFatalFailure())
			return;
		// The second before a schedule's start options are written passes at once.
		vto::clock::setSpeedForTesting(100);
		// Installed before a dialog is built, so its texts are looked up in the same table from
		// which shipped() takes the expected ones.
		qApp->installTranslator(&texts);
		// Read once, in seconds, so that the start times within a test keep their distance from
		// each other however long the test takes.
		now = QDateTime::currentSecsSinceEpoch();
		seedChannel(k_uuid);
	}

	void TearDown() override
	{
		// The dialog was built on the platform, so it goes before the base takes its part down.
		dialog.reset();
		// TearDown also runs after a failed SetUp, when api may still be null. The status is put
		// back so that the one set by open() does not outlast the test.
		if (api)
			api->setLiveStatusForTesting(VTOPlatformApi::Normal);
		qApp->removeTranslator(&texts);
		YoutubeChannelTest::TearDown();
	}

	// Adds a broadcast starting at the given second and returns its id. Title and start replace
	// equal keys in the snippet argument, and the finished snippet replaces one in the last
	// argument, so further snippet fields belong in the third parameter.
	QString addAt(const QString &title, qint64 secs, QJsonObject snippet = {}, const QJsonObject &more = {})
	{
		snippet.insert("title", title);
		snippet.insert("scheduledStartTime", iso(secs));
		QJsonObject fields = more;
		fields.insert("snippet", snippet);
		return youtube.addBroadcast(k_channel.id, fields);
	}

	bool loadScheduleList()
	{
		// Empty means no answer yet, which keeps a refusal apart from a timeout while waiting. The
		// value is read after the wait has succeeded, so it is never read while empty.
		std::optional<bool> result;
		platform->requestScheduleList([&result](bool ok) { result = ok; }, platform, true);
		return vto::test::waitUntil([&] { return result.has_value(); }, 10s) && *result;
	}

	// The upcoming broadcast with that id, selected for going live.
	bool select(const QString &id)
	{
		// The records come from the platform's own list, which has to be fetched again before a
		// broadcast just added to the fake can be found in it.
		if (!loadScheduleList())
			return false;
		for (const VTOYoutubeLiveinfoData &record : platform->getYoutubeScheduleList())
			if (record.id == id) {
				platform->setSelectData(record);
				return true;
			}
		// The id was not in the list. Tests assert on the result, since they would otherwise go on
		// with no broadcast or an earlier one selected.
		return false;
	}

	// Opens the dialog with the live status given and waits until its opening
	// ended (the form is filled, or the dialog closed).
	void open(int status)
	{
		// Set before the dialog is built, so that the constructor already finds the status the
		// test asked for.
		api->setLiveStatusForTesting(status);
		dialog = std::make_unique<VTOLiveInfoYoutube>(platform, nullptr);
		// Tests with several rows open several dialogs on one fixture, so the flag of the last
		// opening has to be cleared.
		loaded = false;
		// Connected before show(), so that an opening which ends quickly is not missed. The dialog
		// is also the context object, so the connection ends with it.
		QObject::connect(dialog.get(), &VTOLiveInfoBase::loadingFinished, dialog.get(),
				 [this] { loaded = true; });
		dialog->show();
		// An opening that fails may close the dialog instead of filling the form, hence the second
		// condition. A fatal failure leaves this helper alone, and a closed dialog counts as
		// ended, so the tests check visibility themselves.
		ASSERT_TRUE(vto::test::waitUntil([this] { return loaded || !dialog->isVisible(); }, 10s));
		// The queued schedule check after the opening.
		vto::test::drainEvents();
	}

	// Looks a widget up by its object name and type. EXPECT is used because a fatal assertion
	// needs a function returning void; a wrong name is reported together with the name that was
	// asked for.
	template<class Widget> Widget *child(const char *name) const
	{
		auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
		EXPECT_NE(widget, nullptr) << name;
		return widget;
	}

	VTOLineEdit *title() const { return child<VTOLineEdit>("lineEditTitle"); }
	VTOTextEdit *description() const { return child<VTOTextEdit>("textEditDescribe"); }
	QPushButton *okButton() const { return child<QPushButton>("okButton"); }
	QPushButton *rehearsalButton() const { return child<QPushButton>("rehearsalButton"); }
	VTOScheduleCombox *scheduleButton() const { return child<VTOScheduleCombox>("sPushButton"); }

	// The rows the drop-down shows now.
	std::vector<VTOScheComboxItemData> menuRows() const
	{
		// Built anew from the list's widgets at each call, so the copies stay valid when the
		// drop-down is refilled. Items without a schedule row widget are left out.
		std::vector<VTOScheComboxItemData> rows;
		QListWidget *list = scheduleButton()->menu()->listWidget();
		for (int i = 0; i < list->count(); ++i)
			if (auto *row = qobject_cast<VTOScheduleComboxItem *>(list->itemWidget(list->item(i))))
				rows.push_back(row->data());
		return rows;
	}

	// Opens the drop-down as a press would and waits for its rows after the loading row.
	std::vector<VTOScheComboxItemData> openMenu(std::vector<VTOScheComboxItemData> *first = nullptr)
	{
		// The first callback presses, the second tells when the real rows are there, the third
		// whether the menu is hidden. The optional copy is taken right after the press signal
		// returns, before the event loop can deliver the schedule list, so it holds the loading
		// row.
		const vto::test::PopupPress press = vto::test::pressUntilShown(
			scheduleButton(),
			[&] {
				emit scheduleButton()->pressed();
				if (first)
					*first = menuRows();
			},
			[this] {
				const auto rows = menuRows();
				// An empty list or a leading loading row does not count as shown; the wait goes on
				// until the first row is of another type.
				return !rows.empty() && rows.front().type != LoadingItem;
			},
			[this] { return scheduleButton()->isMenuHidden(); }, 10s);
		EXPECT_TRUE(press.shown) << press;
		return menuRows();
	}

	// Clicks the first row of the open drop-down with that id and waits for
	// the form to refresh.
	void choose(const QString &id)
	{
		QListWidget *list = scheduleButton()->menu()->listWidget();
		const std::vector<VTOScheComboxItemData> rows = menuRows();
		// An empty id finds the first row without one, which is "New" or the placeholder when
		// nothing is scheduled.
		const auto row = std::find_if(rows.begin(), rows.end(),
					      [&id](const VTOScheComboxItemData &data) { return data.id == id; });
		ASSERT_NE(row, rows.end()) << id.toStdString();
		// The position among the rows serves as the list row, which is right as long as each list
		// item carries a schedule row widget, since menuRows() leaves the others out. The menu
		// must be hidden by the time the signal returns.
		emit list->itemClicked(list->item(int(row - rows.begin())));
		EXPECT_TRUE(scheduleButton()->isMenuHidden());
		ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isLoading(); }, 10s));
	}

	// Sets the title as typing would and lets its queued check run.
	void typeTitle(const QString &text)
	{
		title()->setText(text);
		vto::test::drainEvents();
	}

	// The messages in the order they were shown. Tests compare the whole list, so an extra alert
	// fails them as much as a missing one.
	QStringList alertTexts() const
	{
		QStringList out;
		for (const vto::alerts::AlertRequest &request : shownAlerts)
			out << request.message;
		return out;
	}

	// A key that is not in the table gives an empty text. Tests that rely on one assert first that
	// it is not empty, or an empty message could match an empty expectation.
	QString shipped(const char *key) const { return texts.texts.value(QLatin1String(key)); }

	// Compares the whole route, verb included, and keeps the order of arrival, so last() is the
	// newest request of that kind.
	QList<SeenRequest> requestsOf(const QString &route) const
	{
		QList<SeenRequest> found;
		for (const SeenRequest &request : youtube.requests())
			if (request.route == route)
				found << request;
		return found;
	}

	// Waits for the dialog to be hidden, not destroyed: the fixture still owns it, so its result
	// can be read afterwards.
	bool waitClosed() const
	{
		return vto::test::waitUntil([this] { return !dialog->isVisible(); }, 10s);
	}

	std::unique_ptr<VTOLiveInfoYoutube> dialog;
	vto::test::ShippedTexts texts;
	qint64 now = 0;
	bool loaded = false;
};

// ---- Title and description ------------------------------------------------------------

TEST_F(YoutubeDialogTest, TitleIsCutAtAHundredAndLosesAngleBracketsWithTheirAlerts)
{
	// arg() fills the lowest-numbered marker first, so the limit goes in before the platform name.
	const QString length = shipped("LiveInfo.Title.Length.Check.arg").arg(100).arg("YouTube");
	const QString special = shipped("LiveInfo.Youtube.Title.Contain.Special.Text");
	ASSERT_FALSE(length.isEmpty());
	ASSERT_FALSE(special.isEmpty());
	struct Row {
		const char *name;
		QString typed;
		QString kept;
		QStringList alerts;
	};
	// The last row types 120 characters. The cut leaves 50 x, the bracket and 49 y, and removing
	// the bracket leaves 99. Cleaning first would leave 119 and then cut to 100, so one y more
	// would stay and the row would fail.
	const Row rows[] = {
		{"a hundred kept", QString(100, 'a'), QString(100, 'a'), {}},
		{"a hundred and one cut", QString(100, 'b') + "c", QString(100, 'b'), {length}},
		{"brackets removed", "a<b>", "ab", {special}},
		// Cut first, then cleaned: 99 characters stay.
		{"both, length first",
		 QString(50, 'x') + "<" + QString(69, 'y'),
		 QString(50, 'x') + QString(49, 'y'),
		 {length, special}},
	};
	open(VTOPlatformApi::Normal);
	ASSERT_TRUE(dialog->isVisible());
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		// All rows share one dialog, so the alerts of the row before have to go first.
		shownAlerts.clear();
		typeTitle(row.typed);
		EXPECT_EQ(title()->text(), row.kept);
		EXPECT_EQ(alertTexts(), row.alerts);
		for (const vto::alerts::AlertRequest &request : shownAlerts) {
			EXPECT_EQ(request.kind, "warning");
			EXPECT_EQ(request.title, shipped("Alert.Title"));
			EXPECT_EQ(request.buttons, 0x00000400) << "OK alone";
		}
	}
}

TEST_F(YoutubeDialogTest, DescriptionOfFiveThousandIsKeptAndOneMoreIsCutWithItsAlert)
{
	const QString alert = shipped("LiveInfo.Youtube.Description.Length.Check.arg").arg("YouTube");
	ASSERT_FALSE(alert.isEmpty());
	open(VTOPlatformApi::Normal);
	ASSERT_TRUE(dialog->isVisible());

	// Exactly at the limit: no alert may appear, which is why the queued check is given time to
	// run before looking.
	description()->setText(QString(5000, 'd'));
	vto::test::drainEvents();
	EXPECT_EQ(description()->toPlainText(), QString(5000, 'd'));
	EXPECT_TRUE(shownAlerts.empty());

	// 5001 characters, one too many. Keeping the f and losing the g shows that the end is cut off,
	// not that the whole text is refused or the former one restored.
	description()->setText(QString(4999, 'e') + "fg");
	vto::test::drainEvents();
	EXPECT_EQ(description()->toPlainText(), QString(4999, 'e') + "f");
	EXPECT_EQ(alertTexts(), QStringList{alert});
}

TEST_F(YoutubeDialogTest, TheDescriptionFieldTakesMarkupAsText)
{
	open(VTOPlatformApi::Normal);
	ASSERT_TRUE(dialog->isVisible());
	// Read as rich text, this would come back as "bold & more", without the tags the user typed.
	description()->setText("<b>bold</b> & more");
	EXPECT_EQ(description()->toPlainText(), "<b>bold</b> & more");
}

// ---- When OK and Rehearsal are offered ------------------------------------------------------

TEST_F(YoutubeDialogTest, BlankTitleOrUnansweredKidsQuestionDisableOkAndRehearsal)
{
	struct Row {
		const char *name;
		QString title;
		const char *kidsAnswer; // the radio to click, none when null
		bool enabled;
	};
	// The three blanks are there because a title that is not empty can still be blank. The last
	// row has a good title, so the missing answer alone has to disable both buttons.
	const Row rows[] = {
		{"title and answer", "Live", "notKidsRadioButton", true},
		{"answered for kids", "Live", "kidsRadioButton", true},
		{"spaces only", "   ", "notKidsRadioButton", false},
		{"empty", "", "kidsRadioButton", false},
		{"no kids answer", "Live", nullptr, false},
	};
	// A fresh dialog for each row, because an answer once clicked would stay and the row without
	// one could not be tested.
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		open(VTOPlatformApi::PrepareLive);
		ASSERT_TRUE(dialog->isVisible());
		ASSERT_TRUE(rehearsalButton()->isVisibleTo(dialog.get()));
		typeTitle(row.title);
		if (row.kidsAnswer)
			child<QRadioButton>(row.kidsAnswer)->click();
		EXPECT_EQ(okButton()->isEnabled(), row.enabled);
		EXPECT_EQ(rehearsalButton()->isEnabled(), row.enabled);
		dialog.reset();
	}
}

// A failed category list: while preparing the form stays with OK disabled
// (the platform has alerted); otherwise the dialog closes unsaved.
TEST_F(YoutubeDialogTest, CategoryFailureRejectsOutsidePreparingAndDisablesOkWhilePreparing)
{
	struct Row {
		const char *name;
		int status;
		bool shown;
	};
	const Row rows[] = {
		{"preparing", VTOPlatformApi::PrepareLive, true},
		{"before a live", VTOPlatformApi::Normal, false},
		{"live", VTOPlatformApi::Living, false},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		// Without this the alert of the row before would satisfy the check that this failure was
		// told.
		shownAlerts.clear();
		// Set before the opening, since the category list is fetched as part of it. It is set
		// again for each row.
		youtube.fail("GET /videoCategories", Fault{500});
		open(row.status);
		EXPECT_FALSE(shownAlerts.empty()) << "the platform tells why";
		EXPECT_FALSE(dialog->isLoading());
		if (row.shown) {
			EXPECT_TRUE(dialog->isVisible());
			// No category arrived, so none can be chosen. That is what keeps the buttons disabled
			// below although title and kids question are answered.
			EXPECT_EQ(child<QComboBox>("comboBoxCategory")->count(), 0);
			// Even with a title and the kids question answered.
			typeTitle("Live");
			child<QRadioButton>("notKidsRadioButton")->click();
			EXPECT_FALSE(okButton()->isEnabled());
			EXPECT_FALSE(rehearsalButton()->isEnabled());
		} else {
			EXPECT_FALSE(dialog->isVisible());
			EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
		}
		dialog.reset();
	}
	// Checked once for all rows together: no failed opening may have created a broadcast or
	// changed one.
	EXPECT_TRUE(requestsOf("POST /liveBroadcasts").isEmpty());
	EXPECT_TRUE(requestsOf("PUT /videos").isEmpty());
}

// ---- The stamp and saving ---------------------------------------------------------------------

// The description saved for a scheduled broadcast when only OK is pressed
// (or the title changed while live).
TEST_F(YoutubeDialogTest, PreparingAppendsTheStampAndSavesItAsAChangeLiveDoesNot)
{
	struct Row {
		const char *name;
		int status;
		QString stored;
		std::optional<QString> saved;                // none: no update of the video at all
		std::optional<QString> typed = std::nullopt; // the description field as the user left it
	};
	const Row rows[] = {
		{"three letters", VTOPlatformApi::PrepareLive, "abc", "abc\n" + k_stamp},
		{"empty", VTOPlatformApi::PrepareLive, "", k_stamp},
		// Nothing differs from what YouTube holds, yet the stamp goes.
		{"stamp typed away", VTOPlatformApi::PrepareLive, "abc", "abc\n" + k_stamp, QStringLiteral("abc")},
		{"stamp held already: nothing to change", VTOPlatformApi::PrepareLive, "abc\n" + k_stamp, std::nullopt},
		{"live", VTOPlatformApi::Living, "abc", "abc"},
	};
	int index = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		++index;
		// The index starts at 1, so the shows start one, two, three hours from now and so on, none
		// of them at the present second, and no two share a title or a start.
		const QString id =
			addAt(QStringLiteral("Show %1").arg(index), now + 3600 * index, {{"description", row.stored}});
		ASSERT_TRUE(select(id));
		// The fake keeps its requests over all rows, so each row compares with the count from
		// before its own dialog opened.
		const qsizetype before = requestsOf("PUT /videos").size();
		open(row.status);
		ASSERT_TRUE(dialog->isVisible());
		ASSERT_TRUE(okButton()->isEnabled());
		// A live broadcast needs some change before an update is sent. With a new title there is
		// an update to look at, and its description must still be "abc" without the stamp.
		if (row.status == VTOPlatformApi::Living)
			typeTitle("Renamed while live");
		// Taking the stamp away leaves "abc", the very text YouTube holds. A comparison of form
		// and stored text alone would find nothing to save, yet the update with the stamp is
		// expected.
		if (row.typed) {
			description()->setText(*row.typed);
			vto::test::drainEvents();
		}
		okButton()->click();
		ASSERT_TRUE(waitClosed());
		EXPECT_EQ(dialog->result(), int(QDialog::Accepted)) << platform->getErrorText().toStdString();
		const QList<SeenRequest> updates = requestsOf("PUT /videos");
		// The stored description already ends in the stamp and nothing else was touched, so OK has
		// to close the dialog as accepted without a request.
		if (!row.saved) {
			EXPECT_EQ(updates.size(), before);
		} else {
			ASSERT_EQ(updates.size(), before + 1) << "saved as a change";
			const QJsonObject video = updates.last().json;
			EXPECT_EQ(video["snippet"]["description"].toString(), *row.saved);
		}
		dialog.reset();
	}
}

TEST_F(YoutubeDialogTest, OkPressedTwiceQuicklySendsOneSave)
{
	const QString id = addAt("Twice", now + 3600);
	ASSERT_TRUE(select(id));
	open(VTOPlatformApi::PrepareLive);
	ASSERT_TRUE(dialog->isVisible());
	// Both clicks come before the event loop runs again, so the second one falls into the save the
	// first has started.
	okButton()->click();
	okButton()->click();
	ASSERT_TRUE(waitClosed());
	EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
	EXPECT_EQ(requestsOf("PUT /videos").size(), 1);
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	// One request alone would not tell why the second was missing; the journal entry shows that
	// the press reached the dialog and was ignored while loading.
	EXPECT_GE(vto::test::indexOfMessage(records, "Youtube ignore OK Button Click, because is loading"), 0);
	const int success = vto::test::indexOfMessage(records, "YouTube start live success");
	// Fatal, because the position is used as an index right below and is negative when the message
	// is missing.
	ASSERT_GE(success, 0);
	EXPECT_EQ(records[size_t(success)]["fields"]["platformName"], "YouTube");
	EXPECT_EQ(records[size_t(success)]["fields"]["startLiveStatus"], "Success");
	EXPECT_EQ(records[size_t(success)]["level"], "info");
}

TEST_F(YoutubeDialogTest, AFailedSaveKeepsTheDialogOpenWithItsValuesAndRecordsTheFailure)
{
	const QString id = addAt("Will fail", now + 3600);
	ASSERT_TRUE(select(id));
	open(VTOPlatformApi::PrepareLive);
	ASSERT_TRUE(dialog->isVisible());
	// Gives the save a change of its own, and a value that can be recognised in the form after the
	// failure and in the request of the second try.
	typeTitle("Typed before the failure");
	// Set after the opening has finished, so that the fault meets the save and nothing before it.
	youtube.fail("PUT /videos", Fault{500});
	okButton()->click();
	// The dialog is meant to stay, so there is no closing to wait for; the end of loading is the
	// sign that the failure was handled.
	ASSERT_TRUE(vto::test::waitUntil([this] { return !dialog->isLoading(); }, 10s));
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_EQ(title()->text(), "Typed before the failure");
	const std::vector<vto::test::Record> records = vto::test::journalRecords();
	const int failed = vto::test::indexOfMessage(records, "YouTube start live failed");
	ASSERT_GE(failed, 0);
	EXPECT_EQ(records[size_t(failed)]["fields"]["platformName"], "YouTube");
	EXPECT_EQ(records[size_t(failed)]["fields"]["startLiveStatus"], "Failed");
	EXPECT_TRUE(records[size_t(failed)]["fields"].contains("startLiveFailed"));
	EXPECT_EQ(records[size_t(failed)]["level"], "error");
	EXPECT_GE(vto::test::indexOfMessage(records, "Youtube liveinfo Save failed"), 0);

	// The user may press OK again.
	okButton()->click();
	// The fault was set once and has been used up by the first save, so this one is expected to go
	// through and close the dialog.
	ASSERT_TRUE(waitClosed());
	EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
	const QJsonObject video = requestsOf("PUT /videos").last().json;
	EXPECT_EQ(video["snippet"]["title"].toString(), "Typed before the failure");
}

TEST_F(YoutubeDialogTest, OkAfterTheBroadcastEndedClosesUnsaved)
{
	const QString id = addAt("Ending", now + 3600);
	ASSERT_TRUE(select(id));
	open(VTOPlatformApi::Living);
	ASSERT_TRUE(dialog->isVisible());
	// Leaves a change waiting to be saved. Without it, the missing update below could just mean
	// that there was nothing to send.
	typeTitle("Too late");
	// The end of the live is announced before the press. The dialog is closed by the press that
	// follows, as a rejection and without an update.
	emit platform->receiveLiveStop();
	okButton()->click();
	ASSERT_TRUE(waitClosed());
	EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
	EXPECT_TRUE(requestsOf("PUT /videos").isEmpty());
	EXPECT_GE(
		vto::test::indexOfMessage(vto::test::journalRecords(), "Youtube live stopped, ignore OK Button Click"),
		0);
}

TEST_F(YoutubeDialogTest, AnExpiredScheduleClosesTheDialogAtOnce)
{
	const QString id = addAt("Expiring", now + 3600);
	ASSERT_TRUE(select(id));
	open(VTOPlatformApi::PrepareLive);
	ASSERT_TRUE(dialog->isVisible());
	// Starts a save first, so that the expiry arrives while the dialog is loading and has both an
	// overlay and a window to close.
	okButton()->click();
	ASSERT_TRUE(dialog->isLoading());
	// Handled in the emitting call: closed and the overlay gone before it returns.
	emit platform->closeDialogByExpired();
	EXPECT_FALSE(dialog->isVisible());
	EXPECT_FALSE(dialog->isLoading());
	EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
}

// ---- Layout by live status ------------------------------------------------------------------------

TEST_F(YoutubeDialogTest, LiveDisablesLatencyAndScheduleMovesCancelLastAndHidesRehearsal)
{
	struct Row {
		const char *name;
		int status;
		bool secondChannel;
		bool rehearsal;
		bool cancelLast;
		bool editable; // latency and schedule
	};
	// Rehearsal is expected while preparing with a single channel and in no other row. Cancel
	// comes before OK while preparing and after it otherwise, and being live is what locks latency
	// and schedule.
	const Row rows[] = {
		{"preparing, one channel", VTOPlatformApi::PrepareLive, false, true, false, true},
		{"preparing, two channels", VTOPlatformApi::PrepareLive, true, false, false, true},
		{"before a live", VTOPlatformApi::Normal, false, false, true, true},
		{"live", VTOPlatformApi::Living, false, false, true, false},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		// Added before the opening, so that the dialog is built with two channels present.
		if (row.secondChannel)
			addChannel("{rtmp-second}", "Second", 2);
		open(row.status);
		ASSERT_TRUE(dialog->isVisible());
		EXPECT_EQ(rehearsalButton()->isVisible(), row.rehearsal);
		auto *buttons = child<QWidget>("bottomButtonWidget");
		// The order is read from the positions in the layout: Cancel at 2 and OK at 1 means that
		// Cancel comes last.
		auto *layout = qobject_cast<QHBoxLayout *>(buttons->layout());
		ASSERT_NE(layout, nullptr);
		const int cancel = layout->indexOf(child<QPushButton>("cancelButton"));
		const int ok = layout->indexOf(okButton());
		EXPECT_EQ(cancel > ok, row.cancelLast);
		EXPECT_EQ(child<QWidget>("latencyRadioWidget")->isEnabled(), row.editable);
		EXPECT_EQ(scheduleButton()->isEnabled(), row.editable);
		EXPECT_TRUE(title()->isEnabled());
		EXPECT_TRUE(description()->isEnabled());
		// Closed before the second channel is removed, so that no dialog is open while the
		// channels change.
		dialog.reset();
		if (row.secondChannel) {
			// The rows after this one count on a single channel again, so the removal has to
			// settle before they start.
			store->removeChannelInfo("{rtmp-second}");
			ASSERT_TRUE(settle());
		}
	}
}

// ---- The schedule drop-down ----------------------------------------------------------------------

TEST_F(YoutubeDialogTest, DropDownShowsLoadingThenThePlaceholderWhenNothingIsScheduled)
{
	open(VTOPlatformApi::Normal);
	ASSERT_TRUE(dialog->isVisible());
	std::vector<VTOScheComboxItemData> first;
	const std::vector<VTOScheComboxItemData> rows = openMenu(&first);
	// The copy taken at the press: the loading row must stand alone, with no rows left over from
	// elsewhere.
	ASSERT_EQ(first.size(), 1u);
	EXPECT_EQ(first[0].type, LoadingItem);
	EXPECT_EQ(first[0].title, shipped("LiveInfo.live.loading.scheduled"));
	ASSERT_EQ(rows.size(), 1u);
	EXPECT_EQ(rows[0].type, NoScheduleItem);
	EXPECT_TRUE(rows[0].id.isEmpty());
	EXPECT_EQ(rows[0].title, shipped("New"));
	EXPECT_EQ(rows[0].timeText, shipped("LiveInfo.Youtube.no.scheduled"));

	// The placeholder leads nowhere.
	choose(QString());
	// The placeholder has an empty id, so choosing it must leave the new broadcast selected.
	EXPECT_TRUE(platform->getTempSelectID().isEmpty());
	// Guards the comparison of the time text above, which would also hold if the key were missing
	// and both sides were empty.
	EXPECT_FALSE(shipped("LiveInfo.Youtube.no.scheduled").isEmpty());
}

TEST_F(YoutubeDialogTest, DropDownOffersNewFirstAndNeverTheEditedBroadcast)
{
	const QString edited = addAt("Edited one", now + 3600);
	const QString other = addAt("Other one", now + 7200);
	// With one of the two broadcasts selected, the drop-down should hold two rows: "New" and the
	// other broadcast.
	ASSERT_TRUE(select(edited));
	open(VTOPlatformApi::Normal);
	ASSERT_TRUE(dialog->isVisible());
	const std::vector<VTOScheComboxItemData> rows = openMenu();
	ASSERT_EQ(rows.size(), 2u);
	// "New" is an ordinary row here, unlike the placeholder of the same title shown when nothing
	// is scheduled.
	EXPECT_EQ(rows[0].type, NormalItem);
	EXPECT_TRUE(rows[0].id.isEmpty());
	EXPECT_EQ(rows[0].title, shipped("New"));
	EXPECT_EQ(rows[1].type, ScheduleItem);
	EXPECT_EQ(rows[1].id, other);
	EXPECT_EQ(rows[1].title, "Other one");

	// "New" leads back to the new broadcast.
	choose(QString());
	EXPECT_TRUE(platform->getTempSelectID().isEmpty());
	EXPECT_EQ(scheduleButton()->menu()->isHidden(), true);
	EXPECT_NE(title()->text(), "Edited one");
}

TEST_F(YoutubeDialogTest, NewThenScheduledThenNewKeepsWhatWasTyped)
{
	const QString scheduled = addAt("Scheduled show", now + 3600, {{"description", "Planned"}});
	open(VTOPlatformApi::Normal);
	ASSERT_TRUE(dialog->isVisible());
	auto *privacy = child<QComboBox>("comboBoxPublic");
	auto *category = child<QComboBox>("comboBoxCategory");
	// The third entry of each box is chosen below, so both need at least three.
	ASSERT_GE(privacy->count(), 3);
	ASSERT_GE(category->count(), 3);
	typeTitle("Typed title");
	description()->setText("Typed words");
	vto::test::drainEvents();
	privacy->setCurrentIndex(2);
	category->setCurrentIndex(2);
	const QString categoryText = category->currentText();
	child<QRadioButton>("radioButton_low")->click();
	child<QRadioButton>("kidsRadioButton")->click();
	// A plain colour of a known size, so that the picture can be compared pixel by pixel after the
	// switch back.
	QImage image(64, 36, QImage::Format_RGB32);
	image.fill(QColor(10, 200, 30));
	auto *thumbnail = child<VTOSelectImageButton>("thumbnailButton");
	thumbnail->updateImage(QPixmap::fromImage(image));

	openMenu();
	// The form now shows the scheduled broadcast, so the typed values have to be kept elsewhere to
	// return later.
	choose(scheduled);
	EXPECT_EQ(title()->text(), "Scheduled show");
	EXPECT_EQ(description()->toPlainText(), "Planned");
	EXPECT_EQ(platform->getTempSelectID(), scheduled);

	// The menu is opened again because the last choice closed it; with a broadcast selected, its
	// first row is the way back to "New".
	const std::vector<VTOScheComboxItemData> rows = openMenu();
	ASSERT_FALSE(rows.empty());
	EXPECT_EQ(rows[0].type, NormalItem);
	choose(QString());
	EXPECT_TRUE(platform->getTempSelectID().isEmpty());
	EXPECT_EQ(title()->text(), "Typed title");
	EXPECT_EQ(description()->toPlainText(), "Typed words");
	EXPECT_EQ(privacy->currentIndex(), 2);
	EXPECT_EQ(category->currentText(), categoryText);
	EXPECT_TRUE(child<QRadioButton>("radioButton_low")->isChecked());
	EXPECT_TRUE(child<QRadioButton>("kidsRadioButton")->isChecked());
	// A pixmap may turn into an image of another format, and images of different formats do not
	// compare equal, hence the conversion.
	EXPECT_EQ(thumbnail->picture().toImage().convertToFormat(QImage::Format_RGB32), image);
	EXPECT_EQ(scheduleButton()->isEnabled(), true);
}

// A schedule chosen elsewhere (the channels area) makes the dialog open on
// the soonest upcoming broadcast, whichever was stored.
TEST_F(YoutubeDialogTest, AStoredScheduleChoiceShowsTheSoonestBroadcast)
{
	const QString later = addAt("Later show", now + 7200);
	addAt("Sooner show", now + 3600);
	// The platform has to know both broadcasts before the dialog opens. The stored choice is the
	// later one on purpose, so the sooner title cannot come from the stored id.
	ASSERT_TRUE(loadScheduleList());
	ASSERT_TRUE(store->setChannelInfoValue(k_uuid, g_selectedSchedule, QVariantMap{{"id", later}}));
	open(VTOPlatformApi::Normal);
	ASSERT_TRUE(dialog->isVisible());
	EXPECT_EQ(title()->text(), "Sooner show");
	// The form and the platform's selection are checked apart, since a save works on the selection
	// and not on the title shown.
	EXPECT_EQ(platform->getTempSelectData().title, "Sooner show");
}

// ---- The thumbnail ---------------------------------------------------------------------------------

TEST_F(YoutubeDialogTest, TheEditedBroadcastsThumbnailIsDownloadedIntoTheChooser)
{
	// Pictures come from a server of their own; its address is known once it has started, so it
	// starts before the broadcast is given its thumbnail.
	vto::test::LocalHttpServer pictures;
	ASSERT_GT(pictures.start(), 0);
	QImage image(320, 180, QImage::Format_RGB32);
	image.fill(QColor(200, 40, 90));
	QByteArray png;
	QBuffer buffer(&png);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	// The handler holds its own copy of the finished PNG bytes, so they must be written before the
	// route is set.
	pictures.route("/thumb/show.png",
		       [png](const QHttpServerRequest &) { return QHttpServerResponse("image/png", png); });

	const QString id = addAt("Pictured", now + 3600);
	// Patched in before the selection, because select() fetches the list from which the platform
	// learns the thumbnail's address.
	youtube.patchBroadcast(
		id, {{"snippet",
		      QJsonObject{{"thumbnails",
				   QJsonObject{{"medium",
						QJsonObject{{"url", pictures.baseUrl() + "/thumb/show.png"}}}}}}}});
	ASSERT_TRUE(select(id));
	open(VTOPlatformApi::Normal);
	ASSERT_TRUE(dialog->isVisible());
	auto *thumbnail = child<VTOSelectImageButton>("thumbnailButton");
	// The download is not part of the opening and may end after it, so it gets a wait of its own.
	ASSERT_TRUE(vto::test::waitUntil([thumbnail] { return !thumbnail->picture().isNull(); }, 10s));
	// PNG loses nothing, so the downloaded picture must equal the drawn one exactly once the
	// formats agree.
	EXPECT_EQ(thumbnail->picture().toImage().convertToFormat(QImage::Format_RGB32), image);
	EXPECT_FALSE(child<QLabel>("thumDetailLabel")->isVisible());
}

// ---- Latency ----------------------------------------------------------------------------------------

TEST_F(YoutubeDialogTest, CaptionsDisableUltraLowAndUltraLowShowsItsTip)
{
	struct Row {
		const char *name;
		QString latency;
		QJsonValue captions;
		const char *checked;
		bool ultraEnabled;
		bool tip;
	};
	// The tip belongs to ultra low alone, and captions lock ultra low whatever latency is chosen,
	// which is why the last row uses normal.
	const Row rows[] = {
		{"ultra low", "ultraLow", "closedCaptionsDisabled", "radioButton_ultraLow", true, true},
		{"low", "low", "closedCaptionsDisabled", "radioButton_low", true, false},
		{"captions on", "normal", "closedCaptionsHttpPost", "radioButton_normal", false, false},
	};
	int index = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		++index;
		const QString id = addAt(QStringLiteral("Latency %1").arg(index), now + 3600 * index, {},
					 {{"contentDetails", QJsonObject{{"latencyPreference", row.latency},
									 {"closedCaptionsType", row.captions}}}});
		ASSERT_TRUE(select(id));
		open(VTOPlatformApi::Normal);
		ASSERT_TRUE(dialog->isVisible());
		auto *ultra = child<QRadioButton>("radioButton_ultraLow");
		auto *tip = child<QLabel>("ultraLowTipLabel");
		EXPECT_TRUE(child<QRadioButton>(row.checked)->isChecked());
		EXPECT_EQ(ultra->isEnabled(), row.ultraEnabled);
		EXPECT_EQ(tip->isVisible(), row.tip);
		// Clicks to the other side to see the tip follow: from ultra low to normal it must vanish,
		// from low to ultra low it must appear. With captions the radio is disabled and a click
		// would change nothing, so that row is left out.
		if (row.ultraEnabled) {
			child<QRadioButton>(row.tip ? "radioButton_normal" : "radioButton_ultraLow")->click();
			EXPECT_EQ(tip->isVisible(), !row.tip);
		}
		dialog.reset();
	}
}

// ---- Texts ----------------------------------------------------------------------------------------------

TEST_F(YoutubeDialogTest, EveryTextOnTheFormIsATranslation)
{
	open(VTOPlatformApi::PrepareLive);
	ASSERT_TRUE(dialog->isVisible());
	// A key whose text differs from it, shown as the key.
	const auto isKey = [this](const QString &text) {
		return texts.texts.contains(text) && texts.texts.value(text) != text;
	};
	QStringList keysShown;
	// findChildren also returns hidden widgets, so texts that are not on show at the moment are
	// checked as well.
	for (QLabel *label : dialog->findChildren<QLabel *>())
		if (isKey(label->text()))
			keysShown << label->text();
	for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
		if (isKey(button->text()))
			keysShown << button->text();
	// Collected first and checked once, so that one failure names all the keys found.
	EXPECT_TRUE(keysShown.isEmpty()) << keysShown.join(", ").toStdString();
	EXPECT_EQ(child<QLabel>("hlsTipLabel")->text(), shipped("youtube.liveinfo.hls.tip"));
	// Asks for containment, so a label may carry more than the bare title.
	EXPECT_TRUE(child<QLabel>("liveTitleLabel")->text().contains(shipped("LiveInfo.base.Title")));
	EXPECT_TRUE(child<QLabel>("kidsLabel")->text().contains(shipped("LiveInfo.Kids.Title")));
	EXPECT_EQ(description()->placeholderText(), shipped("Live.info.Description"));
	EXPECT_NE(dialog->findChild<QWidget *>("formLeftWidget_icon"), nullptr) << "the latency help icon";
}

} // namespace
} // namespace youtube_dialog_test
