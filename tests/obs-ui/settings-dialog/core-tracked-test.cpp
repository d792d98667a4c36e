// Every tracked control of the whole dialog: after construction it carries an
// unset "changed" mark (the ones construction deletes are gone, their form
// pointers cleared), no "_org" control is tracked, and an edit of a control of
// the General, Audio, Accessibility or Advanced page marks that page and
// that control only.

#include "settings-dialog-fixture.hpp"
#include "tracked-controls.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <set>
#include <string>
#include <vector>

namespace {

using settings_dialog_test::NamedObjects;
using settings_dialog_test::SettingsDialogTest;
using settings_dialog_test::tracked_edit_pages;
using settings_dialog_test::tracked_other_pages;
using settings_dialog_test::TrackedPage;

// Construction deletes these after hooking them: no Windows capture
// exclusion, no macOS vertical sync, one renderer and no adapter choice.
const char *const k_tracked_deleted[] = {"hideOBSFromCapture", "disableOSXVSync", "resetOSXVSync", "adapter"};

// Joins the names of the set page flags with commas, in the order listed. An edit that marks one
// page gives "audio", for example, while one that also touches video gives "audio,video", so a
// failed comparison shows which page was marked too many. The names must match the page names in
// the tables of tracked controls.
std::string tracked_flags(const OBSBasicSettings &dialog)
{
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

// Flattens both tables into one list of names. The controls that construction deletes are not in
// it.
std::vector<std::string> tracked_all()
{
	std::vector<std::string> names;
	for (const auto *pages : {&tracked_other_pages(), &tracked_edit_pages()})
		for (const TrackedPage &page : *pages)
			names.insert(names.end(), page.controls.begin(), page.controls.end());
	return names;
}

// Collects the names whose mark is set. A control that is not found, or has no mark, counts as
// unmarked.
std::set<std::string> tracked_marked(OBSBasicSettings &dialog)
{
	std::set<std::string> marked;
	const NamedObjects form(dialog.content());
	for (const std::string &name : tracked_all())
		if (QObject *control = form.find(name); control && control->property("changed").toBool())
			marked.insert(name);
	return marked;
}

// Resets the marks on the controls as well as the dialog's own changed state. Without both, the
// edits of earlier controls would add up and the next comparison would see more than one page or
// name.
void tracked_unmark(OBSBasicSettings &dialog)
{
	const NamedObjects form(dialog.content());
	for (const std::string &name : tracked_all())
		if (QObject *control = form.find(name))
			control->setProperty("changed", false);
	dialog.ClearChanged();
}

// An edit as the user's reaches the dialog: through the control's own signal.
void tracked_edit(QObject *control)
{
	const std::string name = control->objectName().toStdString();
	if (auto *combo = qobject_cast<QComboBox *>(control)) {
		if (combo->isEditable() && combo->lineEdit()) {
			// Appending a character makes the text differ whatever it was, so the change signal is
			// sure to come.
			combo->setEditText(combo->currentText() + QStringLiteral("1"));
			return;
		}
		if (combo->count() < 2) {
			// With fewer than two items there is no other index to move to. The items are added
			// with signals blocked, because the first one added to an empty box selects itself;
			// only the selection below may reach the dialog. The blocker ends with this block.
			const QSignalBlocker blocker(combo);
			combo->addItem(QStringLiteral("first"), QStringLiteral("first"));
			combo->addItem(QStringLiteral("second"), QStringLiteral("second"));
		}
		// Mono, not a surround layout: that one asks first.
		if (name == "channelSetup") {
			combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
			return;
		}
		// Moves from no selection (-1) to 0, otherwise to the next item and round at the end: with
		// three items, 2 goes to 0. With at least two items the index always differs, so the
		// signal fires.
		combo->setCurrentIndex(combo->currentIndex() < 0 ? 0 : (combo->currentIndex() + 1) % combo->count());
		return;
	}
	if (auto *button = qobject_cast<QAbstractButton *>(control)) {
		// Inverting is needed because setting the present state emits nothing. This raises
		// toggled, not clicked.
		button->setChecked(!button->isChecked());
		return;
	}
	if (auto *edit = qobject_cast<QLineEdit *>(control)) {
		edit->setText(edit->text() + QStringLiteral("a"));
		return;
	}
	if (auto *spin = qobject_cast<QSpinBox *>(control)) {
		// setValue clamps to the range, so adding 1 at the maximum would change nothing and emit
		// nothing; there the value goes down instead.
		spin->setValue(spin->value() < spin->maximum() ? spin->value() + 1 : spin->value() - 1);
		return;
	}
	if (auto *spin = qobject_cast<QDoubleSpinBox *>(control)) {
		// The same, in the control's own step. A step past the maximum is clamped, yet the value
		// still changes because it began below it.
		spin->setValue(spin->value() < spin->maximum() ? spin->value() + spin->singleStep()
							       : spin->value() - spin->singleStep());
		return;
	}
	// An unknown kind of control is reported, so it cannot pass as edited.
	ADD_FAILURE() << name << " is no control this test knows how to edit";
}

TEST_F(SettingsDialogTest, EveryTrackedControlIsHookedAndUnmarkedAfterConstruction)
{
	const std::vector<std::string> all = tracked_all();
	// The tables must hold 214 names, which with the four deleted ones make 218. Adding a tracked
	// control to the tables means raising this number as well.
	ASSERT_EQ(all.size() + std::size(k_tracked_deleted), 218u) << "the table of this test";
	auto dialog = makeDialog();
	for (const std::string &name : all) {
		SCOPED_TRACE(name);
		const auto found = dialog->content()->findChildren<QObject *>(QString::fromStdString(name));
		// Exactly one object may carry the name, or the lookups by name elsewhere in these tests
		// could reach the wrong one.
		ASSERT_EQ(found.size(), 1);
		const QVariant changed = found.front()->property("changed");
		// A property that was never set also reads as false, so validity is what tells a hooked
		// control from one that was missed.
		EXPECT_TRUE(changed.isValid());
		EXPECT_FALSE(changed.toBool());
	}
	for (const char *name : k_tracked_deleted)
		EXPECT_EQ(dialog->content()->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
	Ui::OBSBasicSettings *ui = dialog->form();
	// The objects are gone, so the form's pointers have to be null and not left pointing at freed
	// memory.
	EXPECT_EQ(ui->hideOBSFromCapture, nullptr);
	EXPECT_EQ(ui->disableOSXVSync, nullptr);
	EXPECT_EQ(ui->resetOSXVSync, nullptr);
	EXPECT_EQ(ui->adapter, nullptr);

	// The hidden stand-ins of the Stream page are never tracked.
	int originals = 0;
	for (QObject *object : dialog->content()->findChildren<QObject *>()) {
		if (!object->objectName().endsWith(QLatin1String("_org")))
			continue;
		++originals;
		EXPECT_FALSE(object->property("changed").isValid()) << object->objectName().toStdString();
	}
	// Without any such object the loop above would have checked nothing and still passed.
	EXPECT_GT(originals, 0);
}

TEST_F(SettingsDialogTest, EachControlOfTheOtherPagesMarksOnlyItsPageAndItself)
{
	auto dialog = makeDialog();
	for (const TrackedPage &page : tracked_edit_pages()) {
		for (const std::string &name : page.controls) {
			SCOPED_TRACE(name);
			// One dialog serves all the controls, so each edit has to start from an unmarked
			// state.
			tracked_unmark(*dialog);
			QObject *control = dialog->content()->findChild<QObject *>(QString::fromStdString(name));
			ASSERT_NE(control, nullptr);
			tracked_edit(control);
			EXPECT_EQ(tracked_flags(*dialog), page.page);
			// Compared as a whole set, so a reaction that marks a second control fails as surely
			// as a missing mark.
			EXPECT_EQ(tracked_marked(*dialog), std::set<std::string>{name});
			EXPECT_TRUE(dialog->applyButton()->isEnabled());
		}
	}
}

} // namespace
