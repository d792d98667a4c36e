// The restarts the settings dialog ends with: at once, after a question, or
// not at all without a main frame; the program starts again with no launch
// type once the application object is gone.

#include "exit-fixture.hpp"
#include "journal-records.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "main/restart-app.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <util/config-file.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QTimer>

using namespace std::chrono_literals;

namespace exit_test {
namespace {

// Ends the settings dialog with a chosen result and checks which restart follows, by the alerts
// raised, the journal and the record the relaunched program leaves. The dialog and the alert
// handler run on the fixture's studio; every question goes into asked before the fixed answer is
// returned. A restart first closes the main frame, and the program starts again after
// endApplication, so the checks follow that order.
class RestartSettingsTest : public ExitTest {
protected:
	// The settings dialog opens and ends with result.
	void settingsEndWith(int result)
	{
		// Queued before the dialog opens, so that it fires in the event loop running while the
		// call below blocks; queued after it, nothing would end the dialog.
		QTimer::singleShot(0, studio, [this, result] {
			if (auto *dialog = qobject_cast<QDialog *>(studio->settingsDialog()))
				dialog->done(result);
		});
		studio->onPopupSettingView(QStringLiteral("General"), QString());
	}
	void answerWith(int answer)
	{
		vto::alerts::setHandler([this, answer](const vto::alerts::AlertRequest &request) {
			asked.push_back(request);
			return answer;
		});
	}
	std::vector<vto::alerts::AlertRequest> asked;
};

TEST_F(RestartSettingsTest, ARestartDuringALiveAsksNothingAndStartsThePlainProgramAfterTheEnd)
{
	start();
	// The exit confirmation is on and a live is running, so a question that did come would be
	// recorded in asked and answered Cancel.
	config_set_bool(app->GlobalConfig(), "General", "ConfirmOnExit", true);
	VTOChannelDataAPI::instance()->setLiving(true);
	answerWith(QDialogButtonBox::Cancel);

	settingsEndWith(1280);
	// The streamed text is evaluated on failure alone, so front() is not called on an empty
	// vector.
	EXPECT_TRUE(asked.empty()) << asked.front().message.toStdString();
	ASSERT_TRUE(frameGone(20s));
	VTOChannelDataAPI::instance()->setLiving(false);
	EXPECT_FALSE(QFile::exists(argvRecord)) << "started before the application object went";
	const auto records = vto::test::journalRecords();
	EXPECT_GE(vto::test::indexOfMessage(records, "velto app start restart."), 0);

	endApplication();
	const std::optional<QStringList> relaunched = relaunchedWith(10s);
	ASSERT_TRUE(relaunched.has_value());
	EXPECT_EQ(*relaunched, QStringList{"started"}) << "no launch type";
	const auto after = vto::test::journalRecords();
	const int param = vto::test::indexOfMessage(after, "restart app param = ");
	// Fatal because param indexes the records next: -1 cast to size_t would be far out of range.
	ASSERT_GE(param, 0);
	EXPECT_EQ(after[size_t(param)]["module"], "RestartApp");
	EXPECT_GT(vto::test::indexOfMessage(after, "Velto Cast restarting now..."), param);
}

TEST_F(RestartSettingsTest, ARestartThatNeedsConsentAsksAndOnlyYesRestarts)
{
	start();
	struct Case {
		int answer;
		bool restarts;
	};
	// No first: the studio stays for the Yes that follows.
	for (const Case &c : {Case{QDialogButtonBox::No, false}, Case{QDialogButtonBox::Yes, true}}) {
		SCOPED_TRACE(c.answer);
		// The handler appends, so without this the second pass would count two requests.
		asked.clear();
		answerWith(c.answer);
		settingsEndWith(1281);
		ASSERT_EQ(asked.size(), 1u);
		EXPECT_EQ(asked[0].title, lookup_text("Confirm"));
		EXPECT_EQ(asked[0].message, lookup_text("Basic.Settings.NeedRestart"));
		EXPECT_NE(asked[0].message, "Basic.Settings.NeedRestart") << "the text is translated";
		EXPECT_EQ(asked[0].buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No));
		EXPECT_EQ(restart_pending(), c.restarts);
		// After No the frame must still be there now, hence no wait; after Yes it has 20 seconds
		// to go.
		EXPECT_EQ(frameGone(c.restarts ? 20s : 0s), c.restarts);
	}
}

TEST_F(RestartSettingsTest, WithoutAMainFrameNothingIsArranged)
{
	initApp();
	auto *bare = new VTOBasic(nullptr);
	ASSERT_EQ(bare->getMainView(), nullptr);
	bare->restartApp();
	EXPECT_FALSE(restart_pending());
	const auto records = vto::test::journalRecords();
	const int logged = vto::test::indexOfMessage(records, "mainview pointer is nullptr");
	ASSERT_GE(logged, 0);
	EXPECT_EQ(records[size_t(logged)]["module"], "main/main-frame");
	EXPECT_EQ(vto::test::indexOfMessage(records, "velto app start restart."), -1);
	delete bare;
}

} // namespace
} // namespace exit_test
