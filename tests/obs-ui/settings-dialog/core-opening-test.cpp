// Opening the settings dialog: from the controller, one at a time and on a
// named page; its alert area; the page list as the product shows it; and the
// small services that come with it.

#include "settings-dialog-fixture.hpp"

#include "main/VTOCompleter.h"

#include "qt-wrappers.hpp"

#include <harness/test-env.h>

#include <libjournal/journal.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using settings_dialog_test::SettingsDialogTest;

// The messages logged under "main/setting" while it exists.
class OpeningLogCapture {
public:
	// The handler gets this object's address as its parameter, which is why copying is deleted: a
	// copy would not be the object the logger writes to.
	OpeningLogCapture() { vto_set_log_handler(&OpeningLogCapture::handle, this); }
	// Runs before the members are destroyed, so the logger is turned away while the mutex and the
	// list still exist.
	~OpeningLogCapture() { vto_reset_log_handler(); }
	OpeningLogCapture(const OpeningLogCapture &) = delete;
	OpeningLogCapture &operator=(const OpeningLogCapture &) = delete;

	std::vector<std::string> messages() const
	{
		// Messages may be logged from other threads, so the list is copied under the lock and the
		// caller reads its own copy.
		std::lock_guard lock(mutex);
		return logged;
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		// A static function fits the plain callback type; the object comes back through the
		// parameter given in the constructor.
		auto *self = static_cast<OpeningLogCapture *>(param);
		// The null test comes first because a std::string cannot be made from a null pointer.
		// Messages of other modules are dropped, and a null text is kept as an empty string.
		if (module && std::string(module) == "main/setting") {
			std::lock_guard lock(self->mutex);
			self->logged.emplace_back(message ? message : "");
		}
		return true;
	}

	// Mutable so that the const messages() can lock it.
	mutable std::mutex mutex;
	std::vector<std::string> logged;
};

class SettingsOpeningTest : public SettingsDialogTest {};

TEST_F(SettingsOpeningTest, OpensOnTheNamedPage)
{
	// Names are matched by exact case: "output" falls back to row 0 like an unknown or empty page,
	// and the lower-case group leaves the output mode at 0. The group counts on the Output page
	// alone, as the Video case shows.
	const struct {
		const char *page;
		const char *group;
		int row;
		int outputMode;
	} cases[] = {
		{"General", "", 0, 0},
		{"Output", "", 2, 0},
		{"Output", "AudioMixerDualOutputAdvancedPage", 2, 1},
		{"Output", "audiomixerdualoutputadvancedpage", 2, 0},
		{"Video", "AudioMixerDualOutputAdvancedPage", 4, 0},
		{"Hotkeys", "", 0, 0},
		{"output", "", 0, 0},
		{"", "", 0, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.page) + "/" + c.group);
		auto dialog = makeDialog();
		dialog->openOnPage(QString::fromLatin1(c.page), QString::fromLatin1(c.group));
		EXPECT_EQ(dialog->form()->listWidget->currentRow(), c.row);
		// The row in the list and the page in the stack share one index, so both are compared with
		// the same number.
		EXPECT_EQ(dialog->form()->settingsPages->currentIndex(), c.row);
		EXPECT_EQ(dialog->form()->outputMode->currentIndex(), c.outputMode);
		// Opening on a page is no edit.
		if (c.outputMode == 0) {
			// The case that moves outputMode to 1 is left out: a change of that box sets
			// outputsChanged, as the page list test below shows.
			EXPECT_FALSE(dialog->AnyChanged());
		}
	}
}

TEST_F(SettingsOpeningTest, AlertsStandNewestErrorFirstAndShowOnTheirPage)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->openOnPage(QStringLiteral("Output"), QString());
	QVBoxLayout *area = ui->alertMessageFrameLayout;
	// Software encoding for both the stream and the recording is warned of.
	dialog->clearAlert(1, ui->simpleOutRecEncoder);

	// The first argument is the kind, 0 for an error and 1 for a warning. The warning goes in
	// first here, yet must end below the four errors added after it.
	dialog->putAlert(1, ui->simpleOutRecFormat, QStringLiteral("warning A"));
	dialog->putAlert(0, ui->simpleOutputPath, QStringLiteral("error 1"));
	dialog->putAlert(0, ui->advOutRecPath, QStringLiteral("error 2"));
	dialog->putAlert(0, ui->outputMode, QStringLiteral("error 3"));
	// This control is on the Video page, so its alert takes its place at the top of the order but
	// stays hidden while Output is shown.
	dialog->putAlert(0, ui->baseResolution, QStringLiteral("video error"));
	// Reads the texts in layout order whether the labels are hidden or not. Items that are no
	// labels and labels with an empty text are passed over, so a cleared alert does not count.
	auto texts = [&] {
		QStringList shown;
		for (int i = 0; i < area->count(); ++i)
			if (auto *label = qobject_cast<QLabel *>(area->itemAt(i)->widget());
			    label && !label->text().isEmpty())
				shown << label->text();
		return shown;
	};
	EXPECT_EQ(texts().join('|').toStdString(), "video error|error 3|error 2|error 1|warning A");

	// A second message for the same control replaces the first in place.
	dialog->putAlert(0, ui->simpleOutputPath, QStringLiteral("error 1 again"));
	// The text is new but the place is not: "error 1 again" stays fourth instead of moving to the
	// top as a new error would.
	EXPECT_EQ(texts().join('|').toStdString(), "video error|error 3|error 2|error 1 again|warning A");

	QLabel *video = dialog->alertLabel(0, ui->baseResolution);
	QLabel *first = dialog->alertLabel(0, ui->simpleOutputPath);
	QLabel *warning = dialog->alertLabel(1, ui->simpleOutRecFormat);
	ASSERT_TRUE(video && first && warning);
	EXPECT_EQ(first->objectName(), "alertMessageLabel");
	EXPECT_EQ(first->property("alertMessageType").toString(), "Error");
	EXPECT_EQ(warning->property("alertMessageType").toString(), "Warning");
	EXPECT_TRUE(first->wordWrap());
	// Only the Output page's alerts show while it is the page shown.
	EXPECT_FALSE(first->isHidden());
	// The "calculate" property goes with the page: true for an alert of the page shown, false for
	// one of another page.
	EXPECT_TRUE(first->property("calculate").toBool());
	EXPECT_TRUE(video->isHidden());
	EXPECT_FALSE(video->property("calculate").toBool());
	EXPECT_FALSE(ui->alertMessageFrame->isHidden());

	// Cleared and empty alerts count as gone.
	dialog->clearAlert(0, ui->simpleOutputPath);
	// Putting an empty text has the same effect as clearing, so the three errors of the Output
	// page are gone here and the warning is the last one shown.
	dialog->putAlert(0, ui->advOutRecPath, QString());
	dialog->clearAlert(0, ui->outputMode);
	EXPECT_TRUE(first->isHidden());
	EXPECT_FALSE(warning->isHidden());
	dialog->clearAlert(1, ui->simpleOutRecFormat);
	// The frame hides although the Video page's error is still held: what counts is whether the
	// page shown has an alert.
	EXPECT_TRUE(ui->alertMessageFrame->isHidden());

	// Switching to the Video page shows its alert.
	dialog->openOnPage(QStringLiteral("Video"), QString());
	EXPECT_FALSE(video->isHidden());
	EXPECT_FALSE(ui->alertMessageFrame->isHidden());
	EXPECT_TRUE(warning->isHidden());
	EXPECT_EQ(dialog->PageOfWidget(ui->baseResolution), ui->videoPage);
	// The page list stands outside the pages, so there is no page to answer with.
	EXPECT_EQ(dialog->PageOfWidget(ui->listWidget), nullptr);
}

TEST_F(SettingsOpeningTest, PageListHidesTheStreamRowAndMultitrackVideoIsNeverOffered)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	// Row 1 is hidden and not removed, so the rows after it keep the index of their page in the
	// stack: Output stays 2 and Video 4.
	ASSERT_EQ(ui->listWidget->count(), 8);
	for (int row = 0; row < 8; ++row)
		EXPECT_EQ(ui->listWidget->item(row)->isHidden(), row == 1) << row;
	EXPECT_EQ(ui->settingsPages->widget(1), ui->streamPage);
	EXPECT_TRUE(ui->multitrackVideoGroupBox->isHidden());

	// Advanced output takes the group into its own column, still hidden.
	ui->outputMode->setCurrentIndex(1);
	EXPECT_TRUE(dialog->outputsChanged);
	EXPECT_EQ(ui->multitrackVideoGroupBox->parentWidget(), ui->advOutTopContainer->parentWidget());
	// The group must stand directly under the container, so its index is compared with the
	// container's plus one rather than with a fixed number.
	EXPECT_EQ(ui->verticalLayout_14->indexOf(ui->multitrackVideoGroupBox),
		  ui->verticalLayout_14->indexOf(ui->advOutTopContainer) + 1);
	EXPECT_TRUE(ui->multitrackVideoGroupBox->isHidden());
	ui->outputMode->setCurrentIndex(0);
	// Going back to simple output moves the same group box back under the simple streaming group;
	// there is one box for both modes.
	EXPECT_EQ(ui->verticalLayout_52->indexOf(ui->multitrackVideoGroupBox),
		  ui->verticalLayout_52->indexOf(ui->simpleStreamingGroupBox) + 1);
}

TEST_F(SettingsOpeningTest, ControllerRunsOneDialogAtATimeAndReturnsItsResult)
{
	OpeningLogCapture log;
	int nested = 0;
	int row = -1;
	bool hadDialog = false;
	// showSettingView blocks until its dialog closes, so this work is queued beforehand and runs
	// in the dialog's own event loop.
	QTimer::singleShot(0, window.get(), [&] {
		auto *dialog = qobject_cast<OBSBasicSettings *>(window->settingsDialog());
		hadDialog = dialog && dialog->isModal() && dialog->isVisible();
		row = dialog ? dialog->form()->listWidget->currentRow() : -1;
		// A second request while a dialog is up returns -1 at once, without waiting and without
		// putting another page in front.
		nested = window->showSettingView(QStringLiteral("General"), QString());
		// The main window closing ends it without a question.
		emit window->mainClosing();
	});
	const int result = window->showSettingView(QStringLiteral("Video"), QString());
	EXPECT_TRUE(hadDialog);
	EXPECT_EQ(row, 4);
	EXPECT_EQ(nested, -1);
	// Rejected is 0 in Qt, the same number the log line below is searched for, and differs from
	// the -1 of a request that opened nothing.
	EXPECT_EQ(result, QDialog::Rejected);
	EXPECT_EQ(window->settingsDialog(), nullptr);
	// The count must be back at zero once the dialog is gone; a leftover would outlast this
	// request.
	EXPECT_EQ(window->disableOutputsRef, 0);
	const std::vector<std::string> logged = log.messages();
	EXPECT_NE(std::find(logged.begin(), logged.end(), "settings view closed with result 0"), logged.end());

	// The next request opens a dialog again; the entry answers "no request".
	QSignalSpy tooltip(window.get(), &VTOBasic::goLiveCheckTooltip);
	// Queued before the call for the same reason as above: onPopupSettingView does not return
	// while the dialog is open.
	QTimer::singleShot(0, window.get(), [&] {
		if (QWidget *dialog = window->settingsDialog())
			dialog->close();
	});
	window->onPopupSettingView(QStringLiteral("Output"), QString());
	EXPECT_EQ(tooltip.count(), 1);
	EXPECT_EQ(window->settingsDialog(), nullptr);
}

TEST_F(SettingsOpeningTest, RequestDuringABlockingTaskOpensOnceTheTaskEnded)
{
	// A count above zero stands for a running blocking task. The request then answers -1, as it
	// does with a dialog already open, but is kept for later.
	blocking_loop_count.store(1);
	EXPECT_EQ(window->showSettingView(QStringLiteral("Video"), QString()), -1);
	EXPECT_EQ(window->settingsDialog(), nullptr);

	int row = -1;
	QTimer poll;
	// The dialog opens from a retry and not from a call made here, so the timer looks for it every
	// 20 ms, notes its page and closes it.
	QObject::connect(&poll, &QTimer::timeout, [&] {
		auto *dialog = qobject_cast<OBSBasicSettings *>(window->settingsDialog());
		if (!dialog)
			return;
		row = dialog->form()->listWidget->currentRow();
		dialog->close();
	});
	poll.start(20);
	// Still blocked at the first retry: it is put off again.
	QTimer::singleShot(1500, [] { blocking_loop_count.store(0); });
	// The block is lifted after 1.5 seconds, and the wait of 5 leaves room for the retry after
	// that. Row 4 then shows that the page name was kept with the request.
	EXPECT_TRUE(vto::test::waitUntil([&] { return row != -1; }, 5s));
	EXPECT_EQ(row, 4);
	// Closing does not clear the window's pointer at once for the poll, so its end is waited for
	// separately.
	EXPECT_TRUE(vto::test::waitUntil([&] { return window->settingsDialog() == nullptr; }, 5s));
}

TEST_F(SettingsOpeningTest, EngineSignalsAskForRebuildsOnlyWhileTheDialogLives)
{
	auto dialog = makeDialog();
	ASSERT_FALSE(dialog->audioSourcesReloadPending);
	ASSERT_FALSE(dialog->hotkeyReloadPending);
	// A source without audio has no rows: the hotkey's relay, queued after
	// it, arrives with no audio rebuild asked for.
	OBSSourceAutoRelease silent = obs_source_create("color_source", "settings relay", nullptr, nullptr);
	// The callback does nothing because registering alone sends the signal the dialog listens for.
	const obs_hotkey_id hotkey = obs_hotkey_register_frontend(
		"settings.relay", "settings relay", [](void *, obs_hotkey_id, obs_hotkey_t *, bool) {}, nullptr);
	// The relays are queued, so the flags change only once events are processed, which waitUntil
	// leaves room for.
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->hotkeyReloadPending; }, 5s));
	EXPECT_FALSE(dialog->audioSourcesReloadPending);
	OBSSourceAutoRelease source = obs_source_create("audio_line", "settings relay audio", nullptr, nullptr);
	ASSERT_TRUE(source);
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->audioSourcesReloadPending; }, 5s));
	// Put back by hand, so that the flag turning true again can come only from unregistering the
	// hotkey.
	dialog->hotkeyReloadPending = false;
	obs_hotkey_unregister(hotkey);
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->hotkeyReloadPending; }, 5s));
	EXPECT_FALSE(dialog->AnyChanged());

	// Gone, it is told nothing more.
	dialog.reset();
	OBSSourceAutoRelease later = obs_source_create("color_source", "settings relay later", nullptr, nullptr);
	const obs_hotkey_id laterHotkey = obs_hotkey_register_frontend(
		"settings.relay.later", "settings relay later", [](void *, obs_hotkey_id, obs_hotkey_t *, bool) {},
		nullptr);
	// Delivers whatever is still queued. There is nothing to compare: the test holds if creating,
	// registering and unregistering run through without touching the destroyed dialog.
	QCoreApplication::processEvents();
	obs_hotkey_unregister(laterHotkey);
	QCoreApplication::processEvents();
}

// What the opener runs when the main window closes.
TEST_F(SettingsOpeningTest, ClosingForTheMainWindowEndsAnEditedDialogWithoutAQuestion)
{
	auto dialog = makeDialog();
	dialog->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->isVisible(); }, 5s));
	// Moves the value by 50 so that the spin box really reports a change; setting the value it
	// already has would send no signal and leave nothing edited.
	dialog->form()->simpleOutputVBitrate->setValue(dialog->form()->simpleOutputVBitrate->value() + 50);
	ASSERT_TRUE(dialog->outputsChanged);
	ASSERT_TRUE(dialog->applyButton()->isEnabled());

	dialog->closeForMainWindow();
	EXPECT_FALSE(dialog->isVisible());
	// Without a parent the dialog is no longer deleted along with the main window; here the
	// pointer from makeDialog goes on owning it.
	EXPECT_EQ(dialog->parentWidget(), nullptr);
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
	EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SettingsOpeningTest, EscapeStillReachesTheDialog)
{
	auto dialog = makeDialog();
	dialog->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->isVisible(); }, 5s));
	// F5 goes first to show that a key press as such does not close the dialog. sendEvent delivers
	// directly, so neither key depends on the keyboard focus.
	QKeyEvent other(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
	QCoreApplication::sendEvent(dialog.get(), &other);
	EXPECT_TRUE(dialog->isVisible());
	QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
	QCoreApplication::sendEvent(dialog.get(), &escape);
	EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SettingsOpeningTest, ServiceNamesAreKeptInTheirStudioForm)
{
	// "YouTube" gains its suffix, "Twitch - RTMPS" loses its own and "Twitch - WHIP" becomes
	// "WHIP". Names already in the kept form stay as they are, and so do "youtube", since case
	// matters, and the empty name.
	const std::pair<const char *, const char *> cases[] = {
		{"YouTube", "YouTube - RTMPS"},
		{"Twitch - WHIP", "WHIP"},
		{"Twitch - RTMPS", "Twitch"},
		{"YouTube - RTMPS", "YouTube - RTMPS"},
		{"Twitch", "Twitch"},
		{"youtube", "youtube"},
		{"", ""},
	};
	for (const auto &[given, kept] : cases) {
		window->setServiceName(QString::fromUtf8(given));
		EXPECT_EQ(window->getServiceName(), QString::fromUtf8(kept)) << given;
	}
}

TEST_F(SettingsOpeningTest, CompleterPutsThePickedWordAndSaysSo)
{
	QLineEdit edit;
	edit.setText(QStringLiteral("%CCYY"));
	const QStringList words = {QStringLiteral("%CCYY-%MM-%DD"), QStringLiteral("%hh-%mm-%ss")};
	VTOCompleter *completer = VTOCompleter::attachCompleter(nullptr, &edit, words);
	ASSERT_NE(completer, nullptr);
	// The edit owns the completer, so the test deletes nothing; attached() finds it again from the
	// edit.
	EXPECT_EQ(completer->parent(), &edit);
	EXPECT_EQ(VTOCompleter::attached(&edit), completer);
	// An edit takes one completer: a second attach answers null and leaves the first in place.
	EXPECT_EQ(VTOCompleter::attachCompleter(nullptr, &edit, words), nullptr);

	QSignalSpy activated(completer, &VTOCompleter::activated);
	QSignalSpy edited(&edit, &QLineEdit::textChanged);
	completer->pick(words[1]);
	EXPECT_EQ(edit.text(), words[1]);
	ASSERT_EQ(activated.count(), 1);
	EXPECT_EQ(activated.at(0).at(0).toString(), words[1]);
	// The picked word reaches the edit without textChanged, so code that follows picks has to
	// listen to activated instead.
	EXPECT_EQ(edited.count(), 0);
	completer->pick(words[1]);
	// The edit already holds this word, so picking it again reports nothing and the count stays at
	// 1.
	EXPECT_EQ(activated.count(), 1);
}

} // namespace
