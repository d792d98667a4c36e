// The notice poll: its period, held back while an output runs and run again
// once all have ended, and the start-up prompts of the first show.

#include "exit-fixture.hpp"
#include "journal-records.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "obs-app.hpp"
#include "velto-login/VTOLoginDataHandler.h"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWindow>

using namespace std::chrono_literals;

namespace exit_test {
namespace {

using vto::backend::Backend;

// Valid for another 3600 * 1000 ms, one hour from the call, so it cannot run out during a test.
QJsonArray one_notice()
{
	return QJsonArray{QJsonObject{{"noticeSeq", 12},
				      {"title", "Maintenance tonight"},
				      {"content", ""},
				      {"detailLink", ""},
				      {"validUntilAt", QDateTime::currentMSecsSinceEpoch() + 3600 * 1000}}};
}

// Reads the whole journal on each call, so the result is a total and not the number since the last
// call. A record without a message counts as an empty one.
int count_of(const std::string &message)
{
	int count = 0;
	for (const auto &record : vto::test::journalRecords())
		count += record.value("message", "") == message;
	return count;
}

class NoticePollTest : public ExitTest {
protected:
	int noticeRequests() const { return int(backend.requestsTo(Backend::k_notice_path).size()); }
	// A timeout here marks the test as failed but returns only from this helper; the calling test
	// goes on.
	void waitForStartupPrompts()
	{
		ASSERT_TRUE(vto::test::waitUntil([] { return count_of("start-up prompts done") > 0; }, 20s));
	}
};

TEST_F(NoticePollTest, ThePeriodComesFromTheProductSettingWithAnHourForAnythingBelowOne)
{
	initApp();
	const QString ini = vto_get_app_data_dir("VeltoCast") + "/VeltoCast.ini";
	const struct {
		const char *name;
		const char *line; // null: no setting
		int seconds;
	} cases[] = {{"absent", nullptr, 3600},
		     {"zero", "FUTI=0", 3600},
		     {"negative", "FUTI=-5", 3600},
		     {"ten minutes", "FUTI=600", 600}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Removed in each round, so the line of the case before cannot be read again and "absent"
		// really has no setting.
		QFile::remove(ini);
		if (c.line) {
			ASSERT_TRUE(vto::test::writeFile(ini, QByteArray("[General]\n") + c.line + "\n"));
		}
		auto *bare = new VTOBasic(nullptr);
		// The setting is in seconds and the timer in milliseconds: FUTI=600 gives 600000, while 0,
		// -5 and a missing line all give 3600000.
		EXPECT_EQ(bare->getNoticeTimer().interval(), c.seconds * 1000);
		EXPECT_FALSE(bare->getNoticeTimer().isActive()) << "started by the first show";
		delete bare;
	}
}

TEST_F(NoticePollTest, ABroadcastStopsThePollAndItsEndPollsAtOnceAndStartsAFullPeriod)
{
	// Written before start(), because the period is already fixed once the window has been
	// constructed.
	ASSERT_TRUE(
		vto::test::writeFile(vto_get_app_data_dir("VeltoCast") + "/VeltoCast.ini", "[General]\nFUTI=600\n"));
	start();
	waitForStartupPrompts();
	QTimer &timer = studio->getNoticeTimer();
	ASSERT_TRUE(timer.isActive());
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();

	// The state is set before the signal goes out, so whatever the signal starts already finds it.
	store->setLiving(true);
	emit studio->outputStateChanged();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !timer.isActive(); }, 5s));
	EXPECT_FALSE(studio->getLogoutAction()->isEnabled()) << "no log-out while live";

	const int before = noticeRequests();
	store->setLiving(false);
	emit studio->outputStateChanged();
	// With a period of 600 seconds an ordinary tick cannot fall into this wait, so a new request
	// has to come from the end of the broadcast.
	ASSERT_TRUE(vto::test::waitUntil([&] { return noticeRequests() > before && timer.isActive(); }, 10s));
	// A full period is 600000 ms; the limit leaves ten seconds for the time between the restart
	// and this reading.
	EXPECT_GT(timer.remainingTime(), 590 * 1000) << "a full period after the end";
	EXPECT_TRUE(studio->getLogoutAction()->isEnabled());
	EXPECT_GE(count_of("restart notice timer"), 1);
}

TEST_F(NoticePollTest, ATickDuringARecordingOnlyLogsAndAnEmptyRecordShowsNothing)
{
	start();
	waitForStartupPrompts();
	// Nothing should open, but if a notice did, it would be counted and closed instead of blocking
	// the test.
	ModalAnswerer notices("VTONoticeView", [](QDialog *dialog) { dialog->reject(); });
	QTimer &timer = studio->getNoticeTimer();
	// A period the case can wait for.
	timer.setInterval(20);
	// Unlike the broadcast test, no outputStateChanged is sent, so the timer keeps ticking and it
	// is the tick itself that has to hold back.
	VTOChannelDataAPI::instance()->setRecording(true);
	const int before = noticeRequests();
	ASSERT_TRUE(vto::test::waitUntil(
		[] { return count_of("polling time, output actived, can not request notice and update api") > 0; },
		5s));
	// The log line above proves that a tick came during the recording, so an unchanged count means
	// that it sent nothing.
	EXPECT_EQ(noticeRequests(), before);
	VTOChannelDataAPI::instance()->setRecording(false);

	// No notice is new: the poll asks and shows nothing.
	ASSERT_TRUE(vto::test::waitUntil([&] { return noticeRequests() > before + 1; }, 10s));
	// No new poll starts after the stop. The wait that follows has a condition that is never true,
	// so it simply runs the event loop for 100 ms and lets a late answer show itself.
	timer.stop();
	vto::test::waitUntil([&] { return false; }, 100ms);
	EXPECT_EQ(notices.seen(), 0);
	EXPECT_EQ(count_of("show notice view"), 0);
}

// The shown field is the complete list in order, so a prompt too many fails a case just as a
// missing one does.
struct StartupCase {
	const char *name;
	bool update;
	bool cloudFailed;
	QStringList shown;
};

void PrintTo(const StartupCase &c, std::ostream *os)
{
	*os << c.name;
}

class StartupPromptTest : public NoticePollTest, public testing::WithParamInterface<StartupCase> {};

TEST_P(StartupPromptTest, TheNoticeComesFirstThenTheUpdateOfferOrTheCloudWarning)
{
	const StartupCase &c = GetParam();
	backend.setNotices(one_notice());
	// start() is not used, since it would show the frame and the wizard before the update, the
	// cloud state and the answerers below are in place.
	startWindow(startup_test::k_small_video);
	frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	studio = qobject_cast<VTOBasic *>(app->GetMainWindow());
	ASSERT_TRUE(frame && studio);
	VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
	if (c.update)
		handler->parseUpdateInfo(
			QJsonDocument(QJsonObject{{"version", "4.4.3"},
						  {"fileUrl", "https://download.invalid/VeltoCast-4.4.3.1.deb"},
						  {"updateType", "NORMAL"}}));
	handler->setZRB2BServiceErrorState(c.cloudFailed);
	QStringList shown;
	// Both answerers and the alert handler append to the same list, which is what makes the order
	// of the prompts comparable.
	ModalAnswerer notices("VTONoticeView", [&](QDialog *dialog) {
		shown << "notice";
		dialog->reject();
	});
	ModalAnswerer tips("VTOUpdateView", [&](QDialog *dialog) {
		shown << "update";
		dialog->reject();
	});
	// Other alerts are answered with Ok too but left out of the list, so they cannot upset the
	// comparison.
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		if (request.message == lookup_text("Zrb2b.Living.Service.Disable"))
			shown << "cloud warning";
		return int(QDialogButtonBox::Ok);
	});
	frame->show();
	showLaunchWizard();
	waitForStartupPrompts();
	// The result is ignored on purpose: after a timeout the comparison below still runs and prints
	// what was shown.
	vto::test::waitUntil([&] { return shown.size() >= c.shown.size() && shown.size() > 0; }, 5s);
	EXPECT_EQ(shown, c.shown);
}

TEST_F(NoticePollTest, AStudioThatASignalEndsShowsNoStartUpNotice)
{
	// A notice is on offer, so an empty list at the end cannot come from an empty answer.
	backend.setNotices(one_notice());
	startWindow(startup_test::k_small_video);
	frame = qobject_cast<VTOMainView *>(app->GetMainFrame());
	studio = qobject_cast<VTOBasic *>(app->GetMainWindow());
	ASSERT_TRUE(frame && studio);
	QStringList shown;
	ModalAnswerer notices("VTONoticeView", [&](QDialog *dialog) {
		shown << "notice";
		dialog->reject();
	});
	// The signal's close waits for the start-up: nothing may ask then.
	studio->setExitForSignal(true);
	const int before = noticeRequests();
	frame->show();
	showLaunchWizard();
	// The poll itself still goes out; waiting for its request makes sure there is an answer that
	// could have opened a notice.
	ASSERT_TRUE(vto::test::waitUntil([&] { return noticeRequests() > before; }, 10s));
	// The answer's turn, and a little more.
	vto::test::waitUntil([&] { return !shown.isEmpty(); }, 500ms);
	EXPECT_TRUE(shown.isEmpty()) << shown.join(",").toStdString();
	EXPECT_EQ(count_of("start-up prompts done"), 0);
	studio->setExitForSignal(false);
}

// An update offer does not replace the cloud warning: when both apply, all three prompts come,
// with the update before the warning.
INSTANTIATE_TEST_SUITE_P(
	Cases, StartupPromptTest,
	testing::Values(StartupCase{"NoticeThenUpdate", true, true, {"notice", "update", "cloud warning"}},
			StartupCase{"NoticeThenCloudWarning", false, true, {"notice", "cloud warning"}},
			StartupCase{"NoticeAlone", false, false, {"notice"}}),
	[](const testing::TestParamInfo<StartupCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace exit_test
