// The update check against the local back end: its outcome, the entries
// that show it, when the dialog is offered and what follows the answer.

#include "exit-fixture.hpp"
#include "journal-records.hpp"

#include "frontend-api/VTOAboutView.h"
#include "frontend-api/VTOUpdateView.h"
#include "main/app-version.hpp"

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "main/VTOLogo.h"
#include "main/VTONewIconActionWidget.h"
#include "obs-app.hpp"
#include "vcam-config.hpp"
#include "velto-login/VTOLoginCommon.h"
#include "velto-login/VTOLoginMainView.h"
#include "window-basic-main-outputs.hpp"

#include <harness/test-env.h>
#include <host-api/frontend-types.h>
#include <host-api/settings.h>
#include <libwebview/browser.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

using namespace std::chrono_literals;

namespace exit_test {
namespace {

using vto::backend::Backend;
using vto::backend::ScriptedReply;

// Runs the update check against the fixture's scripted back end and follows its result to the
// badges, the alert, the dialog and the download step. A case sets the answer with offerUpdate or
// a script, checkAppUpdate stores the result, and showUpdateView blocks until the dialog ends, so
// whatever answers the dialog is set up before that call. A declined version is stored under
// UpdateNextVersionInfo, which put_off reads back to tell whether a dialog's end wrote anything.
QString put_off()
{
	return readUpdateMessageInfo({"UpdateNextVersionInfo"}).value("UpdateNextVersionInfo").toString();
}

TEST(UpdateResult, HostCodesTakeTheControllersValues)
{
	// 7 is not among the named codes above it and must give 3, the same result as a failed check.
	const struct {
		int host;
		int result;
	} cases[] = {{VTO_CHECK_UPDATE_FAILED, 3}, {VTO_CHECK_UPDATE_CANCELED, 4}, {VTO_CHECK_UPDATE_AVAILABLE, 1},
		     {VTO_CHECK_UPDATE_NONE, 2},   {VTO_CHECK_UPDATE_UNKNOWN, 3},  {7, 3}};
	for (const auto &c : cases)
		EXPECT_EQ(VTOBasic::updateResultOfHostCode(c.host), c.result) << c.host;
}

class UpdateCheckTest : public ExitTest {
protected:
	// Answers each alert with Ok so that none blocks, then waits for the journal to record the end
	// of the start-up prompts. Without the wait a late prompt could land in alertsSeen and be
	// taken for one of the case's own.
	void start()
	{
		ExitTest::start();
		answerAlerts(QDialogButtonBox::Ok);
		// The first show's own prompts are over before a case checks anything.
		ASSERT_TRUE(vto::test::waitUntil(
			[] {
				return vto::test::indexOfMessage(vto::test::journalRecords(),
								 "start-up prompts done") >= 0;
			},
			20s));
	}
	VTOLogo *logo() const { return frame->findChild<VTOLogo *>(); }
	VTONewIconActionWidget *entry() const
	{
		// The menu entry is a widget held by a QWidgetAction, so its badge is reached through the
		// default widget.
		return qobject_cast<VTONewIconActionWidget *>(studio->getUpdateWidgetAction()->defaultWidget());
	}
};

TEST_F(UpdateCheckTest, TheBackEndsAnswerDecidesTheResultAndTheBadges)
{
	start();
	ASSERT_NE(logo(), nullptr);
	ASSERT_NE(entry(), nullptr);
	const QString path = Backend::updateCheckPath();
	// Results here are 1 for a newer version, 2 for none and 3 for a failure. A 400 whose body has
	// code 11505 still counts as 2, while the 500 gives 3 and is the one row that alerts.
	const struct {
		const char *name;
		std::optional<ScriptedReply> reply; // nullopt: a newer version
		int result;
		bool alert;
	} cases[] = {
		{"a newer version", std::nullopt, 1, false},
		{"this version",
		 ScriptedReply{200, R"({"version":"4.4.2","fileUrl":"https://x.invalid/V-4.4.2.618.deb"})"}, 2, false},
		{"no update code", ScriptedReply{400, R"({"code":11505,"message":"no update"})"}, 2, false},
		{"server error", ScriptedReply{500, R"({"code":500})"}, 3, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// Drops what the previous row scripted; offerUpdate then makes a newer version the default
		// answer, which a row's own reply replaces.
		backend.clearScripts();
		offerUpdate(false);
		if (c.reply)
			backend.script(path, {*c.reply});
		// Cleared right before the check, so that what is counted afterwards comes from this
		// check.
		alertsSeen.clear();
		studio->checkAppUpdate();
		EXPECT_EQ(studio->getCheckUpdateResult(), c.result);
		EXPECT_EQ(entry()->isBadgeVisible(), c.result == 1);
		EXPECT_EQ(logo()->isUpdateVisible(), c.result == 1);
		EXPECT_EQ(!alertsSeen.empty(), c.alert) << "a failed check says so while the window shows";
	}
	// Ended by a signal, the studio asks nobody: the alert would hold its close.
	studio->setExitForSignal(true);
	backend.clearScripts();
	backend.script(path, {ScriptedReply{500, R"({"code":500})"}});
	alertsSeen.clear();
	studio->checkAppUpdate();
	EXPECT_EQ(studio->getCheckUpdateResult(), 3);
	EXPECT_TRUE(alertsSeen.empty()) << "a failed check alerted a studio that a signal ends";
	studio->setExitForSignal(false);
	// Looks at the latest request, the one sent by the check made under the signal flag.
	EXPECT_TRUE(backend.requestsTo(path).last().signatureOk);
}

// One way to reach the offer: putOff stores the offered version as already declined, manual takes
// the menu's check instead of the poll, and offered says whether the dialog must appear.
struct OfferCase {
	const char *name;
	bool forced;
	bool putOff;
	bool manual;
	bool living;
	bool offered;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const OfferCase &c, std::ostream *os)
{
	*os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class UpdateOfferTest : public UpdateCheckTest, public testing::WithParamInterface<OfferCase> {};

TEST_P(UpdateOfferTest, APutOffVersionWaitsForAManualCheckAndAMandatoryOneNeverWaits)
{
	const OfferCase &c = GetParam();
	start();
	offerUpdate(c.forced);
	// The version on offer is 4.4.3: storing 4.4.3 means it was put off, storing 4.4.1 means an
	// older one was, which must not hold the new one back.
	writeUpdateMessageInfo({{"UpdateNextVersionInfo", c.putOff ? "4.4.3" : "4.4.1"}});
	VTOChannelDataAPI::instance()->setLiving(c.living);
	ModalAnswerer answerer("VTOUpdateView", [](QDialog *dialog) { dialog->reject(); });

	if (c.manual) {
		studio->on_checkUpdate_triggered();
	} else {
		// Counted beforehand because start-up may already have sent checks; a rise shows that this
		// poll sent its own.
		const int before = int(backend.requestsTo(Backend::updateCheckPath()).size());
		studio->checkNoticeAndForceUpdate();
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return backend.requestsTo(Backend::updateCheckPath()).size() > before; }, 10s));
		// The condition is never true, so this runs events for the full 100 ms: the request has
		// been seen, but its reply and a dialog that may follow still need time.
		vto::test::waitUntil([] { return false; }, 100ms);
	}
	// The channel data is one shared instance, so the live flag is put back for whatever runs
	// next.
	VTOChannelDataAPI::instance()->setLiving(false);
	EXPECT_EQ(answerer.seen(), c.offered ? 1 : 0);
	// Declined: put off from now on.
	EXPECT_EQ(put_off(), c.offered ? "4.4.3" : (c.putOff ? "4.4.3" : "4.4.1"));
}

// The names become part of the test names, so they must be unique and hold just letters, digits or
// underscores. Forced overrides an earlier put-off, as a manual check does, while a live holds the
// poll's offer back.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateOfferTest,
			 testing::Values(OfferCase{"PollNew", false, false, false, false, true},
					 OfferCase{"PollPutOff", false, true, false, false, false},
					 OfferCase{"ManualPutOff", false, true, true, false, true},
					 OfferCase{"PollForcedPutOff", true, true, false, false, true},
					 OfferCase{"PollWhileLive", false, false, false, true, false}),
			 [](const testing::TestParamInfo<OfferCase> &info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, AskingWhileTheDialogIsOpenRepointsItAndWritesNothing)
{
	start();
	offerUpdate(false);
	studio->checkAppUpdate();
	ASSERT_EQ(studio->getCheckUpdateResult(), 1);
	// A value no version has: finding it unchanged at the end proves that neither call wrote a
	// put-off version.
	writeUpdateMessageInfo({{"UpdateNextVersionInfo", "none"}});
	QSignalSpy repointed(studio.data(), &VTOBasic::sigUpdateUrlChanged);
	// Starts as true, so the check for false also fails if the answerer never ran.
	bool second = true;
	ModalAnswerer answerer("VTOUpdateView", [&](QDialog *dialog) {
		// Called from inside the outer call's dialog. It must return at once with false and
		// announce the address by signal, without opening a second dialog.
		second = studio->showUpdateView(studio);
		dialog->accept();
	});
	EXPECT_TRUE(studio->showUpdateView(studio));
	EXPECT_FALSE(second);
	ASSERT_EQ(repointed.count(), 1);
	EXPECT_EQ(repointed.at(0).at(0).toString(), "https://notes.invalid/en");
	EXPECT_EQ(put_off(), "none");
}

// Outputs of a type of the test's own: they take video and do nothing.
void register_test_output(const char *id)
{
	// Zeroed first, so that the callbacks not set below stay null.
	obs_output_info info = {};
	info.id = id;
	info.flags = OBS_OUTPUT_VIDEO;
	info.get_name = [](void *) { return "Update test output"; };
	// The output itself serves as the instance data: start and stop get it back as data, and
	// destroy has nothing to free.
	info.create = [](obs_data_t *, obs_output_t *output) -> void * { return output; };
	info.destroy = [](void *) {};
	// The output counts as active once data capture begins; returning false when it cannot begin
	// reports a failed start.
	info.start = [](void *data) {
		auto *output = static_cast<obs_output_t *>(data);
		return obs_output_can_begin_data_capture(output, 0) && obs_output_begin_data_capture(output, 0);
	};
	info.stop = [](void *data, uint64_t) { obs_output_end_data_capture(static_cast<obs_output_t *>(data)); };
	info.raw_video = [](void *, video_data *) {};
	obs_register_output(&info);
}

TEST_F(UpdateCheckTest, TheVirtualCameraRefusesTheHandOverAndThePollsGoOn)
{
	start();
	register_test_output("virtualcam_output");
	studio->vcamEnabled = true;
	studio->virtualCamConfig.type = VCamOutputKind::SceneOutput;
	// The outputs are made anew here, so the output type, vcamEnabled and the camera's
	// configuration are all set beforehand; the assert below then finds a virtual camera.
	studio->OutputHandler()->resetOutputs(false, studio.data());
	BasicOutputHandler *handler = studio->OutputHandler()->horizontalHandler();
	ASSERT_TRUE(handler && handler->virtualCam);
	ASSERT_TRUE(handler->StartVirtualCam());
	// Starting returns before the output need be active, and the refusal below depends on its
	// being active.
	ASSERT_TRUE(vto::test::waitUntil([this] { return studio->VirtualCamActive(); }, 5s));

	studio->startDownloading(false);
	ASSERT_EQ(alertsSeen.size(), 1u);
	EXPECT_EQ(alertsSeen[0].message, lookup_text("update.force.tooltip.virtual.camera.active"));
	EXPECT_TRUE(frame->isVisible()) << "the main window stays as it was";
	handler->StopVirtualCam();
	ASSERT_TRUE(vto::test::waitUntil([this] { return !studio->VirtualCamActive(); }, 5s));

	// Taken after the refusal, so that a rise can come only from a poll made since; a refusal that
	// left the polls stopped would show no rise.
	const int before = int(backend.requestsTo(Backend::k_notice_path).size());
	studio->checkNoticeAndForceUpdate();
	EXPECT_TRUE(
		vto::test::waitUntil([&] { return backend.requestsTo(Backend::k_notice_path).size() > before; }, 10s))
		<< "the poll after the refusal asks again";
}

TEST_F(UpdateCheckTest, TheAboutDialogNamesTheVersionAndRefusesTheCheckWhileAnOutputRuns)
{
	start();
	{
		// The inner scope destroys this dialog before the output starts; a new one is built for
		// the running state.
		VTOAboutView about(studio);
		// The test program installs no translator: texts show as their keys.
		EXPECT_EQ(about.findChild<QLabel *>("versionLabel")->text(),
			  QStringLiteral("Main.About.Text.Currentversion ") + k_app_version);
		EXPECT_TRUE(about.findChild<QPushButton *>("checkUpdateButton")->isEnabled());
	}
	register_test_output("virtualcam_output");
	studio->vcamEnabled = true;
	studio->virtualCamConfig.type = VCamOutputKind::SceneOutput;
	studio->OutputHandler()->resetOutputs(false, studio.data());
	BasicOutputHandler *handler = studio->OutputHandler()->horizontalHandler();
	ASSERT_TRUE(handler && handler->virtualCam);
	ASSERT_TRUE(handler->StartVirtualCam());
	ASSERT_TRUE(vto::test::waitUntil([this] { return studio->VirtualCamActive(); }, 5s));
	{
		VTOAboutView about(studio);
		QPushButton *check = about.findChild<QPushButton *>("checkUpdateButton");
		// Read straight after construction: the dialog must have looked at the running output by
		// then, not on a later event.
		EXPECT_FALSE(check->isEnabled());
		// Only the frame closes it then: Rejected.
		QTimer::singleShot(0, &about, [&] { about.close(); });
		// Blocks until the close queued above arrives in its own event loop.
		EXPECT_EQ(about.exec(), QDialog::Rejected);
	}
	handler->StopVirtualCam();
	ASSERT_TRUE(vto::test::waitUntil([this] { return !studio->VirtualCamActive(); }, 5s));
}

// Gives null when the dialog has no button of that name, which the optional update's cases rely
// on.
QPushButton *update_button(QDialog *dialog, const char *name)
{
	return dialog->findChild<QPushButton *>(name);
}

TEST_F(UpdateCheckTest, AMandatoryUpdateOffersOnlyConfirmAndAltF4LeavesItOpen)
{
	start();
	offerUpdate(true);
	studio->checkAppUpdate();
	ASSERT_EQ(studio->getCheckUpdateResult(), 1);
	ASSERT_TRUE(studio->isForceUpdate());
	bool stayedOpen = false;
	ModalAnswerer answerer("VTOUpdateView", [&](QDialog *dialog) {
		QPushButton *next = update_button(dialog, "nextUpdateBtn");
		QPushButton *now = update_button(dialog, "nowUpdateBtn");
		auto *bottom = dialog->findChild<QHBoxLayout *>("horizontalBottomLayout");
		EXPECT_FALSE(next->isVisible());
		// Hiding is not enough: the button must also be out of the layout, where indexOf gives -1
		// for a widget it does not hold.
		EXPECT_EQ(bottom->indexOf(next), -1);
		EXPECT_EQ(now->text(), "Confirm");
		EXPECT_EQ(dialog->findChild<QLabel *>("updateTopDescription")->text(), "Update.Toptip.Force.Text");
		// QTest sends just the key event, so the close that a window manager would add is made by
		// hand. The release comes after the visibility check, so that the close arrives while the
		// keys are still down.
		QTest::keyPress(dialog, Qt::Key_F4, Qt::AltModifier);
		dialog->close();
		stayedOpen = dialog->isVisible();
		QTest::keyRelease(dialog, Qt::Key_F4, Qt::AltModifier);
		// The one way left to end the dialog; without it showUpdateView would not return.
		now->click();
	});
	EXPECT_TRUE(studio->showUpdateView(studio));
	EXPECT_EQ(answerer.seen(), 1);
	EXPECT_TRUE(stayedOpen) << "Alt+F4 does not end a mandatory update";
}

TEST_F(UpdateCheckTest, OnlyUpdateNowAcceptsAnOptionalUpdate)
{
	start();
	offerUpdate(false);
	studio->checkAppUpdate();
	ASSERT_EQ(studio->getCheckUpdateResult(), 1);
	const struct {
		const char *how;
		bool accepted;
	} cases[] = {{"nextUpdateBtn", false}, {"close", false}, {"nowUpdateBtn", true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.how);
		ModalAnswerer answerer("VTOUpdateView", [&](QDialog *dialog) {
			EXPECT_TRUE(update_button(dialog, "nextUpdateBtn")->isVisible());
			EXPECT_EQ(update_button(dialog, "nowUpdateBtn")->text(), "Update.Bottom.Force.Button.Text");
			// No button is named "close", so that case falls to the else branch and closes the
			// window itself.
			if (QPushButton *button = update_button(dialog, c.how))
				button->click();
			else
				dialog->close();
		});
		EXPECT_EQ(studio->showUpdateView(studio), c.accepted);
		EXPECT_EQ(answerer.seen(), 1);
	}
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "UPDATE STATUS: show update view"), 0);
}

TEST_F(UpdateCheckTest, AnUpdateWithoutAWebPageLeavesTheMiddleEmptyAndTheButtonsWork)
{
	start();
	for (const char *address : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
		SCOPED_TRACE(address);
		// Built directly and shown without exec, so the clicks are handled in line and the result
		// can be read right after them.
		VTOUpdateView view(false, address, studio);
		view.show();
		EXPECT_EQ(view.page(), nullptr);
		EXPECT_TRUE(view.findChild<QFrame *>("middleWidget")->findChildren<QWidget *>().isEmpty());
		update_button(&view, "nextUpdateBtn")->click();
		EXPECT_EQ(view.result(), QDialog::Rejected);
		EXPECT_FALSE(view.isVisible());
		// The same dialog is shown again after the rejection; its result must change from Rejected
		// to Accepted.
		view.show();
		update_button(&view, "nowUpdateBtn")->click();
		EXPECT_EQ(view.result(), QDialog::Accepted);
	}
}

TEST_F(UpdateCheckTest, TheDialogFollowsTheMainFrameAndANewNoticeReplacesItsPage)
{
	start();
	const QString first = backend.baseUrl() + "/release/notes-1";
	const QString second = backend.baseUrl() + "/release/notes-2";
	// Both languages get the same page, so the case does not depend on the language in use.
	backend.setUpdateInfo({{"version", "4.4.3"},
			       {"fileUrl", "https://download.invalid/VeltoCast-4.4.3.1.deb"},
			       {"updateType", "NORMAL"},
			       {"updateInfoUrlList", QJsonObject{{"kr", first}, {"en", first}}}});
	studio->checkAppUpdate();
	ASSERT_EQ(studio->getCheckUpdateResult(), 1);
	bool hiddenWithFrame = false;
	bool backWithFrame = false;
	QString shownPage;
	QString keptPage;
	ModalAnswerer answerer("VTOUpdateView", [&](QDialog *dialog) {
		auto *view = qobject_cast<VTOUpdateView *>(dialog);
		vto::browser::IBrowser *browser = vto::browser::browserOf(view->page());
		ASSERT_NE(browser, nullptr);
		// Hiding a QDialog normally ends its exec. Here the dialog must vanish with the frame and
		// come back while showUpdateView still waits, and the click at the end must still count as
		// accepted.
		frame->hide();
		hiddenWithFrame = vto::test::waitUntil([&] { return !view->isVisible(); }, 5s);
		frame->show();
		backWithFrame = vto::test::waitUntil([&] { return view->isVisible(); }, 5s);

		// Asked again while it is open: the open dialog takes the new page.
		emit studio->sigUpdateUrlChanged(second);
		// The page loads asynchronously, so the address is waited for before it is recorded.
		vto::test::waitUntil([&] { return browser->url() == second; }, 10s);
		shownPage = browser->url();
		emit studio->sigUpdateUrlChanged("file:///etc/passwd");
		keptPage = browser->url();
		update_button(view, "nowUpdateBtn")->click();
	});
	EXPECT_TRUE(studio->showUpdateView(studio)) << "hiding with the frame does not end the dialog";
	EXPECT_TRUE(hiddenWithFrame);
	EXPECT_TRUE(backWithFrame);
	EXPECT_EQ(shownPage, second);
	EXPECT_EQ(keptPage, second) << "an address that is no web page is not loaded";
}

TEST_F(UpdateCheckTest, OfferedWhileTheFrameIsHiddenTheDialogWaitsForTheFrame)
{
	start();
	offerUpdate(false);
	studio->checkAppUpdate();
	ASSERT_EQ(studio->getCheckUpdateResult(), 1);
	frame->hide();
	// Becomes null if the dialog is destroyed, so the waits below never touch a dead view.
	QPointer<VTOUpdateView> seen;
	bool waitedHidden = false;
	QTimer watcher;
	QObject::connect(&watcher, &QTimer::timeout, [&] {
		if (!seen) {
			// The top-level widgets include hidden ones, so the dialog is found even if it was
			// hidden again between two ticks.
			for (QWidget *widget : QApplication::topLevelWidgets())
				if (auto *view = qobject_cast<VTOUpdateView *>(widget))
					seen = view;
			if (!seen)
				return;
		}
		// Stopped before the nested waits: they run events, and a further tick would enter this
		// function again.
		watcher.stop();
		// Shown by exec, hidden again at once: the frame is in the tray.
		waitedHidden = vto::test::waitUntil([&] { return seen && !seen->isVisible(); }, 5s);
		frame->show();
		// Both outcomes end the dialog, by accepting it or by rejecting it, so that a failure
		// shows in the expectations instead of blocking the test.
		if (vto::test::waitUntil([&] { return seen && seen->isVisible(); }, 5s))
			update_button(seen, "nowUpdateBtn")->click();
		else if (seen)
			seen->reject();
	});
	watcher.start(10);
	EXPECT_TRUE(studio->showUpdateView(studio));
	EXPECT_TRUE(waitedHidden);
}

TEST_F(UpdateCheckTest, ClosingTheStudioDuringAHeldCheckEndsItWithinTheTimeOut)
{
	start();
	constexpr int k_timeout_ms = 3000;
	const QString settings = vto::test::makeTempDir("held") + "/service-settings.ini";
	ASSERT_TRUE(backend.writeServiceSettings(settings));
	{
		// The scope matters: QSettings writes its pending change when destroyed, so the time-out
		// is in the file before useFile is given its path.
		QSettings file(settings, QSettings::IniFormat);
		file.setValue("backend/net_request_timeout_ms", k_timeout_ms);
	}
	vto::settings::useFile(settings);
	// The reply is held back, so the check stays open until it is ended or its time runs out.
	backend.script(Backend::updateCheckPath(), {ScriptedReply{200, {}, 0, true}});
	QTimer closer;
	// Waits until the back end really holds the request, then closes the studio from within the
	// event loop of the pending check.
	QObject::connect(&closer, &QTimer::timeout, [&] {
		if (backend.heldCount() == 0)
			return;
		closer.stop();
		studio->getExitAction()->trigger();
	});
	closer.start(10);
	QElapsedTimer clock;
	clock.start();
	studio->checkAppUpdate();
	// The bound is the 3000 ms time-out plus 5000 ms of slack, 8000 ms in all.
	EXPECT_LT(clock.elapsed(), k_timeout_ms + 5000);
	EXPECT_FALSE(closer.isActive()) << "the check was held when the studio closed";
	EXPECT_TRUE(frameGone(20s));
}

TEST_F(UpdateCheckTest, ADownloadPageEndingWithNothingBringsTheWindowBackUnlessTheUpdateIsMandatory)
{
	start();
	// The optional update goes first because the studio outlives it; the mandatory one ends the
	// studio, so nothing could follow it.
	for (bool forced : {false, true}) {
		SCOPED_TRACE(forced ? "mandatory" : "optional");
		offerUpdate(forced);
		studio->checkAppUpdate();
		// Makes the download page end with 0, standing for no result, without a user; the override
		// is removed right after the call so that it does not reach later cases.
		VTOLoginMainView::setAnswerForTesting(0);
		studio->startDownloading(forced);
		VTOLoginMainView::setAnswerForTesting(std::nullopt);
		if (!forced) {
			EXPECT_TRUE(frame->isVisible());
			continue;
		}
		EXPECT_TRUE(frameGone(20s)) << "a mandatory update ends the studio";
	}
}

} // namespace
} // namespace exit_test
