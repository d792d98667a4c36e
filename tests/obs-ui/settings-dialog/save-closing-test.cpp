// The settings dialog's buttons and closing: the question before closing
// with changes and each of its answers, the result codes, Escape, the main
// window closing, and the alert area's height and which alerts it shows.

#include "settings-dialog-fixture.hpp"

#include "locale.hpp"
#include "obs-app.hpp"

#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>

#include <util/config-file.h>
#include <util/util.hpp>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <vector>

namespace saveclosing_test {

using namespace std::chrono_literals;
using settings_dialog_test::SettingsDialogTest;

// Drives the settings dialog through its buttons, its close paths and its alert area, and checks
// what it leaves on disk, in memory and in its result code. The fixture puts a scripted handler in
// place of the alert boxes: each request lands in asked and is answered from answers first, then
// from answer. Most tests start with shownWithEdit, which stores the profile, remembers its bytes
// and makes one bitrate edit; nothingWritten later compares against those bytes. A test therefore
// has to set its answer before the step that raises a question, since the handler replies at once.
class SaveClosingTest : public SettingsDialogTest {
protected:
	// A fatal failure in the base SetUp returns only from that function, so it is checked here
	// before the handler goes in. The handler captures this and must not outlive the fixture.
	void SetUp() override
	{
		SettingsDialogTest::SetUp();
		if (HasFatalFailure())
			return;
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			asked.push_back(request);
			// Scripted answers are used up from the front. With answers {Yes, No} and answer
			// Cancel, three questions get Yes, No and Cancel.
			if (!answers.empty()) {
				const int next = answers.front();
				answers.erase(answers.begin());
				return next;
			}
			return answer;
		});
	}
	// The handler goes first because it points into this fixture. restart_requested is shared by
	// the whole process, so a test that sets it would otherwise hand it on to the next one.
	void TearDown() override
	{
		vto::alerts::clearHandler();
		restart_requested = false;
		SettingsDialogTest::TearDown();
	}

	// A dialog on screen with one Output page edit, the profile on disk as
	// it was before it.
	std::unique_ptr<OBSBasicSettings> shownWithEdit()
	{
		// The save comes before the read, so diskBefore holds what this profile writes with no
		// dialog edit in it. The edit follows last, after the dialog has loaded, so that it counts
		// as the user's change.
		saveProfile();
		diskBefore = vto::test::readFile(folder + "/basic.ini");
		auto dialog = makeDialog();
		dialog->show();
		dialog->form()->simpleOutputVBitrate->setValue(2500);
		return dialog;
	}
	QPushButton *button(OBSBasicSettings &dialog, QDialogButtonBox::StandardButton which)
	{
		return dialog.form()->buttonBox->button(which);
	}
	// Looks at both copies of the profile: the bitrate in memory must still be 1000, and the file
	// must match byte for byte. A value set in memory but not yet flushed is caught too.
	bool nothingWritten() const
	{
		return config_get_int(profile, "SimpleOutput", "VBitrate") == 1000 &&
		       vto::test::readFile(folder + "/basic.ini") == diskBefore;
	}
	// Waits for the dialog to be hidden, for at most five seconds, instead of expecting it at
	// once.
	bool closed(OBSBasicSettings &dialog)
	{
		return vto::test::waitUntil([&] { return !dialog.isVisible(); }, 5s);
	}
	// sendEvent delivers the key before it returns, so a question raised by it is already in asked
	// on the next line.
	static void pressEscape(QWidget *target)
	{
		QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
		QApplication::sendEvent(target, &press);
	}

	// The default is the answer that keeps the dialog open, so a question a test did not expect
	// also shows up as a dialog that fails to close.
	int answer = int(QDialogButtonBox::Cancel);
	// Answered first, in order; then answer.
	std::vector<int> answers;
	// Grows over the whole test unless cleared, so its size counts all questions so far, not those
	// of the last step.
	std::vector<vto::alerts::AlertRequest> asked;
	QByteArray diskBefore;
};

TEST_F(SaveClosingTest, NoChangeClosesWithoutAQuestion)
{
	auto dialog = makeDialog();
	dialog->show();
	EXPECT_TRUE(dialog->close());
	EXPECT_TRUE(closed(*dialog));
	EXPECT_TRUE(asked.empty());
}

TEST_F(SaveClosingTest, CancelInTheQuestionKeepsEveryEditAndApply)
{
	auto dialog = shownWithEdit();
	ASSERT_TRUE(button(*dialog, QDialogButtonBox::Apply)->isEnabled());
	answer = int(QDialogButtonBox::Cancel);
	EXPECT_FALSE(dialog->close());
	ASSERT_EQ(asked.size(), 1u);
	EXPECT_EQ(asked[0].title, lookup_text("Basic.Settings.ConfirmTitle"));
	EXPECT_EQ(asked[0].message, lookup_text("Basic.Settings.Confirm"));
	// The buttons travel as one integer of flags, so this also fails if a fourth button is
	// offered.
	EXPECT_EQ(asked[0].buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel));
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_EQ(dialog->form()->simpleOutputVBitrate->value(), 2500);
	EXPECT_TRUE(dialog->outputsChanged);
	EXPECT_TRUE(button(*dialog, QDialogButtonBox::Apply)->isEnabled());
	EXPECT_TRUE(nothingWritten());

	// A question closed without a button counts as Cancel.
	answer = int(QDialogButtonBox::NoButton);
	// The refused close left the edit in place, so the same dialog can be closed a second time and
	// has to ask again.
	EXPECT_FALSE(dialog->close());
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_TRUE(dialog->outputsChanged);
}

TEST_F(SaveClosingTest, TheCancelButtonEndsWithOneAsksNothingAndWritesNothing)
{
	auto dialog = shownWithEdit();
	button(*dialog, QDialogButtonBox::Cancel)->click();
	EXPECT_TRUE(closed(*dialog));
	// The Cancel button gives 1, the value of QDialog::Accepted, while closing with No gives 0.
	// Code that reads the result can't take 1 to mean that something was saved.
	EXPECT_EQ(dialog->result(), 1);
	EXPECT_TRUE(asked.empty());
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_TRUE(nothingWritten());
}

TEST_F(SaveClosingTest, NoReloadsOnlyTheChangedPagesAndWritesNothing)
{
	auto dialog = shownWithEdit();
	Ui::OBSBasicSettings *ui = dialog->form();
	// An edit of an unmarked page, which No leaves as it is.
	dialog->loading = true;
	// Text set while loading is true leaves stream1Changed false, as the assertion below confirms.
	// If No reloaded all pages, this text would be lost.
	ui->key->setText("not reloaded");
	dialog->loading = false;
	ASSERT_FALSE(dialog->stream1Changed);
	// Set by hand so that the check after closing can see No clear it.
	restart_requested = true;

	answer = int(QDialogButtonBox::No);
	EXPECT_TRUE(dialog->close());
	EXPECT_EQ(asked.size(), 1u);
	EXPECT_TRUE(closed(*dialog));
	// The stored 1000 is back in place of the edited 2500, so No reloads the page before the
	// dialog goes away.
	EXPECT_EQ(ui->simpleOutputVBitrate->value(), 1000) << "the Output page shows its stored value";
	EXPECT_EQ(ui->key->text(), "not reloaded");
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_FALSE(button(*dialog, QDialogButtonBox::Apply)->isEnabled());
	EXPECT_FALSE(restart_requested);
	EXPECT_TRUE(nothingWritten());
	EXPECT_EQ(dialog->result(), 0);
}

TEST_F(SaveClosingTest, YesSavesAndCloses)
{
	auto dialog = shownWithEdit();
	answer = int(QDialogButtonBox::Yes);
	EXPECT_TRUE(dialog->close());
	EXPECT_TRUE(closed(*dialog));
	EXPECT_EQ(asked.size(), 1u);
	EXPECT_FALSE(dialog->AnyChanged());
	// A fresh ConfigFile reads the file itself; the profile in memory would show 2500 even if the
	// save never reached the disk.
	ConfigFile reread;
	ASSERT_EQ(reread.Open((folder + "/basic.ini").toUtf8().constData(), CONFIG_OPEN_EXISTING), CONFIG_SUCCESS);
	EXPECT_EQ(config_get_int(reread, "SimpleOutput", "VBitrate"), 2500);
}

TEST_F(SaveClosingTest, YesWithAMissingEncoderKeepsTheFlagsBehindTheExitBox)
{
	auto dialog = shownWithEdit();
	Ui::OBSBasicSettings *ui = dialog->form();
	// Index -1 selects no entry, which is how a missing encoder looks. isVisibleTo asks about the
	// box within its own page, so the check holds while another page is shown.
	ui->simpleOutStrAEncoder->setCurrentIndex(-1);
	ASSERT_TRUE(ui->simpleOutStrAEncoder->isVisibleTo(ui->easyOutputsPage));

	answer = int(QDialogButtonBox::Yes);
	EXPECT_FALSE(dialog->close());
	// With answers empty, both boxes get Yes. Even so the dialog stays open with its edit still
	// marked, and the file is untouched.
	ASSERT_EQ(asked.size(), 2u) << "the question, then the exit check's box";
	EXPECT_EQ(asked[1].title, lookup_text("CodecCompat.CodecMissingOnExit.Title"));
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_TRUE(dialog->outputsChanged);
	EXPECT_TRUE(button(*dialog, QDialogButtonBox::Apply)->isEnabled());
	EXPECT_TRUE(nothingWritten());
}

TEST_F(SaveClosingTest, ApplySavesAndStaysOpenThenCancelEndsWithOne)
{
	auto dialog = shownWithEdit();
	button(*dialog, QDialogButtonBox::Apply)->click();
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_FALSE(button(*dialog, QDialogButtonBox::Apply)->isEnabled());
	EXPECT_EQ(config_get_int(profile, "SimpleOutput", "VBitrate"), 2500);
	EXPECT_NE(vto::test::readFile(folder + "/basic.ini"), diskBefore);
	EXPECT_TRUE(asked.empty());
	EXPECT_EQ(dialog->result(), 0) << "no restart without an audio or browser change";

	// Apply has cleared the changes, so Cancel has nothing left to drop, and the applied 2500
	// stays. The result moves from 0 to 1.
	button(*dialog, QDialogButtonBox::Cancel)->click();
	EXPECT_TRUE(closed(*dialog));
	EXPECT_EQ(dialog->result(), 1);
	EXPECT_TRUE(asked.empty());
}

TEST_F(SaveClosingTest, OkSavesAndClosesWithoutAQuestion)
{
	auto dialog = shownWithEdit();
	button(*dialog, QDialogButtonBox::Ok)->click();
	EXPECT_TRUE(closed(*dialog));
	EXPECT_TRUE(asked.empty());
	EXPECT_EQ(config_get_int(profile, "SimpleOutput", "VBitrate"), 2500);
}

TEST_F(SaveClosingTest, EscapeAsksBeforeClosing)
{
	auto dialog = shownWithEdit();
	answer = int(QDialogButtonBox::Cancel);
	pressEscape(dialog.get());
	EXPECT_EQ(asked.size(), 1u);
	EXPECT_TRUE(dialog->isVisible());
	EXPECT_TRUE(dialog->outputsChanged);

	// The first Escape left the dialog open with its edit, so the second one asks again; asked is
	// not cleared, hence the total of 2.
	answer = int(QDialogButtonBox::No);
	pressEscape(dialog.get());
	EXPECT_TRUE(closed(*dialog));
	EXPECT_EQ(asked.size(), 2u) << "asked once per Escape";
	EXPECT_TRUE(nothingWritten());
}

TEST_F(SaveClosingTest, TheMainWindowClosingClosesWithoutAsking)
{
	auto dialog = shownWithEdit();
	// The test makes this connection itself, so the signal emitted next runs the dialog's slot.
	QObject::connect(window.get(), &OBSBasic::mainClosing, dialog.get(), &OBSBasicSettings::onMainClosing);
	emit window->mainClosing();
	EXPECT_TRUE(closed(*dialog));
	EXPECT_TRUE(asked.empty());
	// Qt deletes children with their parent. Once detached, the dialog belongs to the unique_ptr
	// alone and can't be deleted twice when the window goes.
	EXPECT_EQ(dialog->parentWidget(), nullptr);
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_TRUE(nothingWritten());
}

TEST_F(SaveClosingTest, TheAlertAreaFitsItsLabelsUpTo300Pixels)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	std::vector<int> widths;
	// A fixed text height of 6 keeps the expected pixels free of the fonts on the machine. The
	// widths asked for are kept for the check after the loop.
	dialog->alertTextMeasure = [&widths](QLabel *, int width) {
		widths.push_back(width);
		return 6;
	};
	dialog->openOnPage("Output", QString());
	// Software encoding for both the stream and the recording is warned of.
	dialog->clearAlert(1, ui->simpleOutRecEncoder);
	QWidget *const keys[] = {ui->simpleOutputPath,     ui->simpleNoSpace,       ui->simpleOutRecFormat,
				 ui->simpleOutputVBitrate, ui->simpleOutStrEncoder, ui->simpleOutStrAEncoder,
				 ui->simpleOutputABitrate, ui->simpleOutAdvanced,   ui->simpleOutPreset,
				 ui->simpleOutRecQuality,  ui->simpleOutRecEncoder, ui->simpleOutRecAEncoder};

	// The heights fit labels of 30 each, held to 300 in sum, plus 5 between neighbours and 2 more:
	// 30 + 2 = 32, 60 + 5 + 2 = 67, and 300 + 11 * 5 + 2 = 357 where twelve labels alone would
	// need 360.
	const struct {
		int labels;
		int height;
	} cases[] = {{1, 32}, {2, 67}, {12, 357}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.labels);
		// Keys past the case's count are cleared, so each case has exactly its own number of
		// alerts whatever ran before it.
		for (int i = 0; i < 12; ++i) {
			if (i < c.labels)
				dialog->putAlert(0, keys[i], QStringLiteral("alert %1").arg(i));
			else
				dialog->clearAlert(0, keys[i]);
		}
		EXPECT_FALSE(ui->alertMessageFrame->isHidden());
		EXPECT_EQ(ui->alertMessageFrame->minimumHeight(), c.height);
		EXPECT_EQ(ui->alertMessageFrame->maximumHeight(), c.height);
		EXPECT_EQ(dialog->alertLabel(0, keys[0])->height(), 30);
	}
	ASSERT_FALSE(widths.empty());
	EXPECT_EQ(widths.back(), ui->settingsPages->width() - 80);

	for (QWidget *key : keys)
		dialog->clearAlert(0, key);
	EXPECT_TRUE(ui->alertMessageFrame->isHidden());
	// Called directly with no alert left: the frame is hidden, and the sum is down to the fixed 2.
	dialog->calculateErrorMsgSize();
	EXPECT_EQ(ui->alertMessageFrame->maximumHeight(), 2);
}

TEST_F(SaveClosingTest, AlertsShowForTheOutputModeAndTabShown)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->openOnPage("Output", QString());
	dialog->putAlert(0, ui->simpleOutputPath, "simple");
	dialog->putAlert(0, ui->advOutEncoder, "stream tab");
	dialog->putAlert(1, ui->advOutRecEncoder, "recording tab");
	dialog->putAlert(1, ui->outputPage, "whole page");
	// The label pointers are taken once and used to the end, so the dialog has to hide and show
	// these labels and not rebuild them on a refresh or a page change.
	QLabel *simple = dialog->alertLabel(0, ui->simpleOutputPath);
	QLabel *stream = dialog->alertLabel(0, ui->advOutEncoder);
	QLabel *recording = dialog->alertLabel(1, ui->advOutRecEncoder);
	QLabel *page = dialog->alertLabel(1, ui->outputPage);

	struct Shown {
		bool simple, stream, recording, page;
	};
	auto shown = [&] {
		// isHidden reports a label's own state, so a label does not count as hidden merely because
		// a parent is off screen.
		return Shown{!simple->isHidden(), !stream->isHidden(), !recording->isHidden(), !page->isHidden()};
	};
	auto expect = [&](Shown wanted, const char *what) {
		SCOPED_TRACE(what);
		const Shown now = shown();
		EXPECT_EQ(now.simple, wanted.simple);
		EXPECT_EQ(now.stream, wanted.stream);
		EXPECT_EQ(now.recording, wanted.recording);
		EXPECT_EQ(now.page, wanted.page);
	};

	expect({true, false, false, true}, "simple mode");
	ui->outputMode->setCurrentIndex(1);
	ui->advOutTabs->setCurrentWidget(ui->advOutputStreamTab);
	// After each change of tab the test asks for the refresh itself, so these checks cover which
	// alerts are chosen, not what triggers the choice.
	dialog->refreshAlerts();
	expect({false, true, false, true}, "advanced, streaming tab");
	ui->advOutTabs->setCurrentWidget(ui->advOutputRecordTab);
	dialog->refreshAlerts();
	expect({false, false, true, true}, "advanced, recording tab");
	dialog->openOnPage("Video", QString());
	expect({false, false, false, false}, "another page");
}

TEST_F(SaveClosingTest, ALanguageChangeRestartsOnlyWhenConfirmed)
{
	const int yes = int(QDialogButtonBox::Yes);
	const int no = int(QDialogButtonBox::No);
	// Closing asks the save question first and the restart question second, so those cases need
	// two answers and OK needs one. The size of answers doubles as the expected number of
	// questions.
	const struct {
		const char *what;
		bool viaClose;
		std::vector<int> answers;
		int result;
		bool languageKept;
	} cases[] = {
		{"OK, restart", false, {yes}, 1280, true},
		{"OK, no restart", false, {no}, 0, false},
		{"closing, Yes, restart", true, {yes, yes}, 1280, true},
		{"closing, Yes, no restart", true, {yes, no}, 0, false},
	};
	const QString running = vto_velto_get_locale();
	// The target must differ from the running language, or the choice would be no change at all.
	const QString other = running == "ko-KR" ? "en-US" : "ko-KR";
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		asked.clear();
		// The previous case saved 2500. Without this reset, setting 2500 again would change
		// nothing in the spin box, and there would be no edit to save.
		config_set_int(profile, "SimpleOutput", "VBitrate", 1000);
		auto dialog = shownWithEdit();
		QComboBox *language = dialog->form()->language;
		for (const QString &tag : {running, other}) {
			// The test's install tree lists no languages of its own.
			const QSignalBlocker blocker(language);
			if (language->findData(tag) < 0)
				language->addItem(tag, tag);
		}
		// The blocker is gone by now, so this selection reaches the dialog as a user's edit,
		// unlike the entries added above.
		language->setCurrentIndex(language->findData(other));
		answers = c.answers;

		if (c.viaClose)
			EXPECT_TRUE(dialog->close());
		else
			button(*dialog, QDialogButtonBox::Ok)->click();
		EXPECT_TRUE(closed(*dialog));
		EXPECT_EQ(dialog->result(), c.result);
		ASSERT_EQ(asked.size(), c.answers.size());
		EXPECT_EQ(asked.back().message, lookup_text("Basic.Settings.General.language.changed"));
		// Refusing the restart puts the running language back in the box, while the bitrate edit
		// is saved in every case.
		EXPECT_EQ(language->currentData().toString(), c.languageKept ? other : running);
		EXPECT_EQ(config_get_int(profile, "SimpleOutput", "VBitrate"), 2500) << "the other edits are saved";
	}
}

TEST_F(SaveClosingTest, ApplyAfterAChannelSetupChangeAsksForARestart)
{
	auto dialog = shownWithEdit();
	QComboBox *channels = dialog->form()->channelSetup;
	ASSERT_EQ(channels->currentText(), "Stereo");
	// channelIndex holds the setup as it was loaded; the first Apply, with the channels unchanged,
	// must leave the result at 0.
	ASSERT_EQ(dialog->channelIndex, channels->currentIndex());

	button(*dialog, QDialogButtonBox::Apply)->click();
	EXPECT_EQ(dialog->result(), 0) << "the channels as loaded";
	{
		// Quietly, past the surround question; another edit enables Apply.
		const QSignalBlocker blocker(channels);
		channels->setCurrentIndex(channels->findText("5.1"));
	}
	// 3000 differs from the 2500 just applied, so it counts as a new edit.
	dialog->form()->simpleOutputVBitrate->setValue(3000);
	ASSERT_TRUE(button(*dialog, QDialogButtonBox::Apply)->isEnabled());
	button(*dialog, QDialogButtonBox::Apply)->click();
	// The restart is asked for through the result code alone, with the dialog still open. The
	// Cancel below then replaces 1281 with 1.
	EXPECT_EQ(dialog->result(), 1281);
	EXPECT_TRUE(dialog->isVisible());
	button(*dialog, QDialogButtonBox::Cancel)->click();
	EXPECT_TRUE(closed(*dialog));
	EXPECT_EQ(dialog->result(), 1);
}

TEST_F(SaveClosingTest, BrowsingStartsInTheFieldsFolderAndFillsItsField)
{
	const QString simple = vto::test::makeTempDir("simple_rec");
	const QString advanced = vto::test::makeTempDir("adv_rec");
	const QString chosen = vto::test::makeTempDir("chosen");
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->show();
	ui->simpleOutputPath->setText(simple);
	ui->advOutRecPath->setText(advanced);
	ui->advOutFFRecPath->setText("untouched");

	// The custom output's button starts in the recording path's folder, not in its own field,
	// which holds no path here. The recording case must stay last: it replaces the advanced path
	// with the chosen one, and the cases before it expect the old start.
	const struct {
		const char *what;
		QPushButton *browse;
		QString start;
		QLineEdit *target;
		bool choose;
	} cases[] = {
		{"simple", ui->simpleOutputBrowse, simple, ui->simpleOutputPath, true},
		{"custom output, cancelled", ui->advOutFFPathBrowse, advanced, ui->advOutFFRecPath, false},
		{"custom output", ui->advOutFFPathBrowse, advanced, ui->advOutFFRecPath, true},
		{"recording", ui->advOutRecPathBrowse, advanced, ui->advOutRecPath, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const QString before = c.target->text();
		QString startedIn;
		bool found = false;
		QTimer poll;
		poll.setInterval(20);
		// The click below does not return while the chooser is open, so the chooser is handled
		// from a timer that fires inside its event loop.
		QObject::connect(&poll, &QTimer::timeout, [&] {
			auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
			if (!chooser)
				return;
			poll.stop();
			found = true;
			startedIn = chooser->directory().absolutePath();
			if (c.choose) {
				chooser->setDirectory(chosen);
				// accept is protected in QFileDialog, and invoking it by name gets past that. The
				// direct connection runs it at once.
				QMetaObject::invokeMethod(chooser, "accept", Qt::DirectConnection);
			} else {
				chooser->reject();
			}
		});
		poll.start();
		QTimer deadline;
		deadline.setSingleShot(true);
		// If a modal window stays open for ten seconds it is closed, so the click returns and the
		// test fails instead of hanging. The settings dialog itself is spared.
		QObject::connect(&deadline, &QTimer::timeout, [&] {
			if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != dialog.get())
				modal->close();
		});
		deadline.start(10000);
		c.browse->click();
		poll.stop();
		ASSERT_TRUE(found) << "no folder chooser opened";
		EXPECT_EQ(startedIn, QDir(c.start).absolutePath());
		EXPECT_EQ(c.target->text(), c.choose ? QDir(chosen).absolutePath() : before);
	}
}

TEST_F(SaveClosingTest, AnAccountReloadWaitsForASave)
{
	auto dialog = shownWithEdit();
	// The account is dropped before the spy starts, so only a signal from a later reload is
	// counted.
	window->SetAuth(nullptr);
	QSignalSpy flow(window.get(), &OBSBasic::BroadcastFlowEnabled);
	dialog->accountReloadPending = true;

	answer = int(QDialogButtonBox::Cancel);
	EXPECT_FALSE(dialog->close());
	EXPECT_TRUE(dialog->accountReloadPending) << "Cancel saves nothing, so nothing reloads";
	EXPECT_EQ(flow.count(), 0);

	answer = int(QDialogButtonBox::No);
	dialog->form()->simpleOutputVBitrate->setValue(2600);
	dialog->show();
	EXPECT_TRUE(dialog->close());
	EXPECT_TRUE(dialog->accountReloadPending) << "No saves nothing either";
	EXPECT_EQ(flow.count(), 0);

	// Saving works on the closed dialog too: it clears the pending flag and reloads the account
	// exactly once.
	dialog->saveSettings();
	EXPECT_FALSE(dialog->accountReloadPending);
	EXPECT_EQ(flow.count(), 1) << "the account came back from the profile";
}

TEST_F(SaveClosingTest, TheOutputRowRebuildsTheServicesAfterDualOutputSwitched)
{
	auto dialog = makeDialog();
	dialog->show();
	ASSERT_FALSE(dialog->dualOutputAtFill);
	dialog->openOnPage("Output", QString());
	EXPECT_FALSE(dialog->dualOutputAtFill);
	dialog->openOnPage("General", QString());
	// Switched while another page is shown, so the change is picked up on the way back to the
	// Output page. The earlier visit, without a switch, left dualOutputAtFill false.
	vto_set_dual_output_on(true);
	dialog->openOnPage("Output", QString());
	EXPECT_TRUE(dialog->dualOutputAtFill) << "the service list was built again";
	EXPECT_EQ(dialog->form()->settingsPages->currentWidget(), dialog->form()->outputPage);
}

} // namespace saveclosing_test
