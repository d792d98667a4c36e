// The settings dialog built over the main window: closed without edits it
// changes nothing, each tracked control marks its own page and itself, and
// while it is open the main window starts no output and hotkeys are off.

#include "settings-dialog-fixture.hpp"
#include "tracked-controls.hpp"

#include "locale.hpp"
#include "main/VTOOutputHandler.h"
#include "obs-app.hpp"

#include <harness/test-env.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QValidator>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using settings_dialog_test::SettingsDialogTest;

// The Stream, Output and Video pages' tracked controls.
const std::vector<settings_dialog_test::TrackedPage> &construction_tracked_pages()
{
	return settings_dialog_test::tracked_other_pages();
}

// The page flags set, by name, in page order.
std::string construction_flags(const OBSBasicSettings &dialog)
{
	// Two flags set give a text such as "stream,video", so comparing with one page's name also
	// proves that no other page was marked. No flag gives an empty text.
	const std::pair<const char *, bool> flags[] = {
		{"general", dialog.generalChanged}, {"stream", dialog.stream1Changed},
		{"outputs", dialog.outputsChanged}, {"audio", dialog.audioChanged},
		{"video", dialog.videoChanged},     {"hotkeys", dialog.hotkeysChanged},
		{"a11y", dialog.a11yChanged},       {"advanced", dialog.advancedChanged},
	};
	std::string set;
	for (const auto &[name, on] : flags)
		if (on)
			set += std::string(set.empty() ? "" : ",") + name;
	return set;
}

// The tracked controls whose "changed" property is true.
std::set<std::string> construction_marked(OBSBasicSettings &dialog)
{
	std::set<std::string> marked;
	// A name without an object is passed over here; the tests that walk the pages assert that each
	// control exists.
	const settings_dialog_test::NamedObjects form(dialog.content());
	for (const settings_dialog_test::TrackedPage &page : construction_tracked_pages())
		for (const std::string &name : page.controls)
			if (QObject *control = form.find(name); control && control->property("changed").toBool())
				marked.insert(name);
	return marked;
}

// Edits a control the way a user's edit reaches it: through its own change
// signal. Returns the controls the edit is expected to mark: the control, and
// for a radio button the one of its group it unchecks.
std::set<std::string> construction_edit(QObject *control, OBSBasicSettings &dialog)
{
	// The branches run from the special to the general type, and each makes sure the value really
	// changes, because Qt sends no change signal for setting the value a control already has.
	const std::string name = control->objectName().toStdString();
	if (auto *combo = qobject_cast<QComboBox *>(control)) {
		if (combo->isEditable() && combo->lineEdit()) {
			if (name == "baseResolution" || name == "outputResolution") {
				// Only a pair of valid resolutions is a video edit.
				QComboBox *other = name == "baseResolution" ? dialog.form()->outputResolution
									    : dialog.form()->baseResolution;
				// The other box gets a valid text with its signals blocked, so the pair is valid
				// but only the edited box is marked.
				const QSignalBlocker blocker(other);
				other->setEditText(QStringLiteral("320x180"));
			}
			// Picks whichever text differs from the current one: 640x360 becomes 800x450, and
			// anything else becomes 640x360.
			combo->setEditText(combo->currentText() == QLatin1String("640x360")
						   ? QStringLiteral("800x450")
						   : QStringLiteral("640x360"));
			return {name};
		}
		// With fewer than two entries there is no other index to move to. The entries are added
		// with signals blocked, and the blocker is gone before the index changes below.
		if (combo->count() < 2) {
			const QSignalBlocker blocker(combo);
			combo->addItem(QStringLiteral("first"), QStringLiteral("first"));
			combo->addItem(QStringLiteral("second"), QStringLiteral("second"));
		}
		// Moves to the next entry and wraps at the end: with three entries, index 2 goes to (2 +
		// 1) % 3 = 0. No selection, -1, goes to 0.
		combo->setCurrentIndex(combo->currentIndex() < 0 ? 0 : (combo->currentIndex() + 1) % combo->count());
		// Another container chooses its own default codecs, to be saved with it.
		if (name == "advOutFFFormat")
			return {name, "advOutFFAEncoder", "advOutFFVEncoder"};
		return {name};
	}
	if (auto *radio = qobject_cast<QRadioButton *>(control)) {
		std::set<std::string> expected = {name};
		if (radio->isChecked()) {
			// Leave it unchecked first, quietly, so that checking it is an edit.
			std::vector<std::unique_ptr<QSignalBlocker>> blockers;
			// The search under the parent also finds the button itself, so neither it nor its
			// siblings report the preparation as an edit.
			for (QRadioButton *sibling : radio->parentWidget()->findChildren<QRadioButton *>())
				blockers.push_back(std::make_unique<QSignalBlocker>(sibling));
			// An auto-exclusive group does not let its checked button be unchecked, so exclusivity
			// is lifted for that one step.
			radio->setAutoExclusive(false);
			radio->setChecked(false);
			radio->setAutoExclusive(true);
		}
		// Collected before the click, while the old choice is still checked. If this button was
		// the checked one, it was unchecked above, no sibling is checked, and only its own name is
		// expected.
		for (QRadioButton *sibling :
		     radio->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
			if (sibling != radio && sibling->isChecked() && sibling->autoExclusive())
				expected.insert(sibling->objectName().toStdString());
		radio->setChecked(true);
		return expected;
	}
	// Radio buttons are abstract buttons too and have returned above, since a plain toggle could
	// not uncheck one in its group.
	if (auto *button = qobject_cast<QAbstractButton *>(control)) {
		button->setChecked(!button->isChecked());
		// The codec lists are refilled for the container with its defaults.
		if (name == "advOutFFIgnoreCompat")
			return {name, "advOutFFAEncoder", "advOutFFVEncoder"};
		return {name};
	}
	if (auto *group = qobject_cast<QGroupBox *>(control)) {
		group->setChecked(!group->isChecked());
		return {name};
	}
	if (auto *edit = qobject_cast<QLineEdit *>(control)) {
		edit->setText(edit->text() + QStringLiteral("1"));
		return {name};
	}
	if (auto *spin = qobject_cast<QSpinBox *>(control)) {
		// At the maximum a step up would be clamped to the same value and send no signal, so the
		// step goes down: 100 of 100 becomes 99.
		spin->setValue(spin->value() < spin->maximum() ? spin->value() + 1 : spin->value() - 1);
		return {name};
	}
	if (auto *text = qobject_cast<QPlainTextEdit *>(control)) {
		text->setPlainText(text->toPlainText() + QStringLiteral("{}"));
		return {name};
	}
	// A control type added to the tracked lists later fails here instead of passing with nothing
	// edited.
	ADD_FAILURE() << name << " is no control this test knows how to edit";
	return {};
}

// Clears both kinds of mark, the property on each control and the page flags, so that the next
// edit is judged alone. The edited values stay.
void construction_unmark_all(OBSBasicSettings &dialog)
{
	const settings_dialog_test::NamedObjects form(dialog.content());
	for (const settings_dialog_test::TrackedPage &page : construction_tracked_pages())
		for (const std::string &name : page.controls)
			if (QObject *control = form.find(name))
				control->setProperty("changed", false);
	dialog.ClearChanged();
}

// Every file below a folder with its bytes.
std::map<QString, QByteArray> construction_tree(const QString &folder)
{
	std::map<QString, QByteArray> files;
	// Hidden files are listed only when asked for. Comparing two of these maps finds added,
	// removed and altered files, but not empty folders.
	QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
	while (it.hasNext()) {
		const QString path = it.next();
		files[path] = vto::test::readFile(path);
	}
	return files;
}

class SettingsConstructionTest : public SettingsDialogTest {
protected:
	// Turns the replay buffer on in the profile, which the test that starts it after closing the
	// dialog relies on.
	void writeProfile() override
	{
		set("SimpleOutput", "RecRB", 1);
		set("SimpleOutput", "RecRBTime", 5);
		set("SimpleOutput", "RecRBSize", 64);
	}
};

// Guards against a dialog that marks or writes something just by loading its controls. The flags
// are read after the events have run, so queued change signals count as well.
TEST_F(SettingsConstructionTest, BuiltShownAndClosedWithoutEditsChangesNothing)
{
	// Taken before the dialog exists, so that writes during its construction count too.
	const auto before = construction_tree(vto::test::tempHome());
	auto dialog = makeDialog();
	dialog->show();
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->isVisible(); }, 5s));
	QCoreApplication::processEvents();

	EXPECT_EQ(construction_flags(*dialog), "");
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_FALSE(dialog->isLoading());
	ASSERT_NE(dialog->applyButton(), nullptr);
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
	EXPECT_EQ(construction_marked(*dialog), std::set<std::string>{});
	// Every tracked control carries the property, unset.
	for (const settings_dialog_test::TrackedPage &page : construction_tracked_pages())
		for (const std::string &name : page.controls) {
			QObject *control = dialog->content()->findChild<QObject *>(QString::fromStdString(name));
			ASSERT_NE(control, nullptr) << name;
			// A property never set reads as an invalid value, which toBool() also turns into
			// false. Only isValid() tells a tracked, unmarked control from an untracked one.
			EXPECT_TRUE(control->property("changed").isValid()) << name;
		}

	dialog->close();
	// Destroyed before the comparison, so anything written on closing or in the destructor is
	// caught.
	dialog.reset();
	EXPECT_EQ(construction_tree(vto::test::tempHome()), before);
}

// Walks all tracked controls in a single dialog. Values from earlier edits remain, which works
// because construction_edit() always starts from the current value.
TEST_F(SettingsConstructionTest, EachTrackedControlMarksOnlyItsPageAndItself)
{
	auto dialog = makeDialog();
	for (const settings_dialog_test::TrackedPage &page : construction_tracked_pages()) {
		for (const std::string &name : page.controls) {
			SCOPED_TRACE(name);
			construction_unmark_all(*dialog);
			QObject *control = dialog->content()->findChild<QObject *>(QString::fromStdString(name));
			ASSERT_NE(control, nullptr);
			// The expected set is worked out by the edit itself, since a radio button or a
			// container choice marks more than one control.
			const std::set<std::string> expected = construction_edit(control, *dialog);
			EXPECT_EQ(construction_flags(*dialog), page.page);
			EXPECT_EQ(construction_marked(*dialog), expected);
			EXPECT_TRUE(dialog->applyButton()->isEnabled());
		}
	}
	construction_unmark_all(*dialog);
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
}

// Filling the controls from the profile sends the same signals as a user's edit; the loading flag
// is what keeps them apart. The flag is set by hand here around real value changes.
TEST_F(SettingsConstructionTest, EditsWhileLoadingMarkNothing)
{
	auto dialog = makeDialog();
	dialog->loading = true;
	dialog->form()->simpleOutputVBitrate->setValue(dialog->form()->simpleOutputVBitrate->value() + 50);
	dialog->form()->key->setText(QStringLiteral("live_123"));
	dialog->form()->fpsInteger->setValue(25);
	dialog->loading = false;
	EXPECT_EQ(construction_flags(*dialog), "");
	// Checked after loading has ended, so the edits must have been dropped and not merely held
	// back.
	EXPECT_EQ(construction_marked(*dialog), std::set<std::string>{});
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
}

// Types texts into the base resolution and checks the page flag and the alert together: a refused
// text shows the alert and sets no flag, an accepted one does the reverse.
TEST_F(SettingsConstructionTest, InvalidResolutionTextsSetNoFlagAndShowTheirAlert)
{
	auto dialog = makeDialog();
	dialog->openOnPage(QStringLiteral("Video"), QString());
	QComboBox *base = dialog->form()->baseResolution;
	{
		// A base resolution counts only together with a valid output resolution, so the latter is
		// set first, without counting as an edit.
		const QSignalBlocker blocker(dialog->form()->outputResolution);
		dialog->form()->outputResolution->setEditText(QStringLiteral("320x180"));
	}
	const QString invalid = lookup_text("Basic.Settings.Video.InvalidResolution");
	const struct {
		const char *text;
		bool flagged;
	} cases[] = {{"12x", false},       {"16x16", false},      {"1920x1080", true},
		     {"16385x100", false}, {"1920 x 1080", true}, {"1280 X 720", true}};
	// "12x" is incomplete, while 16x16 and 16385x100 have the right form and are refused for their
	// numbers. Spaces and a capital X are accepted. Valid and invalid texts alternate, so an alert
	// also has to disappear again.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		// Without this the flag from an accepted text would still be set when the next one is
		// refused.
		dialog->ClearChanged();
		base->setEditText(QString::fromLatin1(c.text));
		EXPECT_EQ(dialog->videoChanged, c.flagged);
		QLabel *alert = dialog->alertLabel(0, base);
		if (c.flagged) {
			// No label at all and a label with empty text both count as no alert.
			EXPECT_TRUE(!alert || alert->text().isEmpty());
		} else {
			ASSERT_NE(alert, nullptr);
			EXPECT_EQ(alert->text(), invalid);
		}
	}
}

// Checks what the dialog sets up in code: list entries with their stored values, validators, step
// sizes, suffixes, placeholders and accessible names.
TEST_F(SettingsConstructionTest, FixedListsValidatorsAndNamesAreInPlace)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();

	// The rescale filters: text key and libobs scale type, in this order.
	const std::pair<const char *, int> filters[] = {
		{"Basic.Settings.Output.Adv.Rescale.Disabled", 0},
		{"Basic.Settings.Video.DownscaleFilter.Bilinear", 3},
		{"Basic.Settings.Video.DownscaleFilter.Area", 5},
		{"Basic.Settings.Video.DownscaleFilter.Bicubic", 2},
		{"Basic.Settings.Video.DownscaleFilter.Lanczos", 4},
	};
	// Each filter list is paired with the size box it switches on and off.
	const std::pair<QComboBox *, QWidget *> lists[] = {{ui->advOutRescaleFilter, ui->advOutRescale},
							   {ui->advOutRecRescaleFilter, ui->advOutRecRescale}};
	for (const auto &[list, size] : lists) {
		SCOPED_TRACE(list->objectName().toStdString());
		ASSERT_EQ(list->count(), 5);
		for (int i = 0; i < 5; ++i) {
			EXPECT_EQ(list->itemText(i), lookup_text(filters[i].first));
			// The stored number is not the row: row 1 holds 3 and row 3 holds 2. Text and number
			// are therefore checked separately.
			EXPECT_EQ(list->itemData(i).toInt(), filters[i].second);
		}
		// Row 2 stands for a chosen filter and enables the size box; row 0, "Disabled", turns it
		// off again.
		list->setCurrentIndex(2);
		EXPECT_TRUE(size->isEnabled());
		list->setCurrentIndex(0);
		EXPECT_FALSE(size->isEnabled());
	}

	// Resolution boxes take at most five digits a side.
	const std::pair<const char *, QValidator::State> texts[] = {
		{"1920x1080", QValidator::Acceptable},   {"99999x99999", QValidator::Acceptable},
		{"123456x100", QValidator::Invalid},     {"100x123456", QValidator::Invalid},
		{"1920x", QValidator::Intermediate},     {"1920*1080", QValidator::Invalid},
		{"1920 x 1080", QValidator::Acceptable},
	};
	for (QComboBox *box :
	     {static_cast<QComboBox *>(ui->baseResolution), static_cast<QComboBox *>(ui->outputResolution),
	      static_cast<QComboBox *>(ui->advOutRescale), static_cast<QComboBox *>(ui->advOutRecRescale),
	      static_cast<QComboBox *>(ui->advOutFFRescale)}) {
		ASSERT_NE(box->lineEdit(), nullptr);
		const QValidator *validator = box->lineEdit()->validator();
		ASSERT_NE(validator, nullptr) << box->objectName().toStdString();
		// The validator judges only the form, so 99999x99999 passes here. "1920x" is Intermediate
		// because more typing can complete it, whereas a sixth digit can never become valid.
		for (const auto &[text, state] : texts) {
			// validate() takes the text and the cursor position by non-const reference, so each
			// call gets fresh copies.
			QString input = QString::fromLatin1(text);
			int position = 0;
			EXPECT_EQ(validator->validate(input, position), state)
				<< box->objectName().toStdString() << " " << text;
		}
	}

	EXPECT_EQ(ui->simpleOutputVBitrate->singleStep(), 50);
	EXPECT_EQ(ui->simpleOutputVBitrate->suffix(), " Kbps");
	EXPECT_EQ(ui->advOutFFVBitrate->singleStep(), 50);
	EXPECT_EQ(ui->advOutFFABitrate->suffix(), " Kbps");
	EXPECT_EQ(ui->simpleOutRecFormat->placeholderText(), lookup_text("CodecCompat.ContainerPlaceholder"));
	EXPECT_EQ(ui->simpleOutStrAEncoder->placeholderText(), lookup_text("CodecCompat.CodecPlaceholder"));
	EXPECT_EQ(ui->advOutTrack3->accessibleName(), lookup_text("Basic.Settings.Output.Adv.Audio.Track3"));
	// The second set of track boxes carries the same names as the first.
	EXPECT_EQ(ui->advOutTrack5_2->accessibleName(), lookup_text("Basic.Settings.Output.Adv.Audio.Track5"));
	EXPECT_EQ(ui->label_31->accessibleName(), lookup_text("Basic.Settings.Output.Adv.Recording.RecType"));
	EXPECT_TRUE(ui->multitrackVideoNoticeBox->isHidden());

	// The Stream page's stand-ins of the Output page's selectors are never tracked.
	for (QWidget *widget : dialog->content()->findChildren<QWidget *>())
		if (widget->objectName().endsWith(QLatin1String("_org"))) {
			EXPECT_FALSE(widget->property("changed").isValid()) << widget->objectName().toStdString();
		}
}

// Tries each start while the dialog is open and again after it has closed, which shows that it was
// the dialog that held the outputs back.
TEST_F(SettingsConstructionTest, WhileOpenNoOutputStartsAndHotkeysAreOff)
{
	// A scene and a built output handler come first; without them the starts could fail for
	// reasons unrelated to the dialog.
	window->SetScene(scene);
	window->ResetOutputs();
	ASSERT_NE(window->OutputHandler(), nullptr);
	OBSApp &app = settings_dialog_test::settingsApp();
	ASSERT_TRUE(app.HotkeysEnabled());

	{
		// The dialog lives only in this block, and its destruction is what turns the hotkeys on
		// again.
		auto dialog = makeDialog();
		EXPECT_FALSE(app.HotkeysEnabled());
		EXPECT_FALSE(app.HotkeysEnabledInFocus());
		EXPECT_FALSE(app.HotkeysEnabledOutOfFocus());
		window->StartStreaming();
		window->StartRecording();
		window->StartReplayBuffer();
		window->StartVirtualCam();
		EXPECT_FALSE(window->StreamingActive());
		EXPECT_FALSE(window->RecordingActive());
		EXPECT_FALSE(window->ReplayBufferActive());
		EXPECT_FALSE(window->VirtualCamActive());
		EXPECT_FALSE(window->OutputHandler()->Active());
	}
	EXPECT_TRUE(app.HotkeysEnabled());

	// Closed, the same starts go through.
	window->StartRecording();
	// Outputs become active some time after the call, hence the wait. The recording keeps running
	// while the replay buffer starts.
	EXPECT_TRUE(vto::test::waitUntil([&] { return window->RecordingActive(); }, 10s));
	window->StartReplayBuffer();
	EXPECT_TRUE(vto::test::waitUntil([&] { return window->ReplayBufferActive(); }, 10s));
}

// The main window counts the holders that disable its outputs. Each dialog adds one while it lives
// and takes it back at its end.
TEST_F(SettingsConstructionTest, DialogsInTurnLeaveTheOutputsEnabled)
{
	EXPECT_EQ(window->disableOutputsRef, 0);
	for (int round = 0; round < 2; ++round) {
		auto dialog = makeDialog();
		// Has to be 1 in the second round too; 2 would mean that the first dialog left its count
		// behind.
		EXPECT_EQ(window->disableOutputsRef, 1);
	}
	EXPECT_EQ(window->disableOutputsRef, 0);

	// Another holder's count survives a dialog, and the dialog never takes it below zero.
	window->disableOutputsRef = 0;
	auto first = makeDialog();
	auto second = makeDialog();
	EXPECT_EQ(window->disableOutputsRef, 2);
	// Two dialogs are open but the count is forced to 1. The first reset takes it to 0, and the
	// second finds 0 and leaves it, where a plain decrement would end at -1.
	window->disableOutputsRef = 1;
	first.reset();
	second.reset();
	EXPECT_EQ(window->disableOutputsRef, 0);
}

} // namespace
