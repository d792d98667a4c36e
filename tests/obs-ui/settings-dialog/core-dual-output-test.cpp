// The settings dialog and dual output: the switch refused while video runs,
// the arrangement following the controller, and the rows the two canvases
// share moving with the tab shown.

#include "settings-dialog-fixture.hpp"

#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>

#include <QApplication>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using settings_dialog_test::SettingsDialogTest;

// The form layouts of the dialog that hold the widget in a row, by name.
QStringList dual_layouts_holding(OBSBasicSettings &dialog, QWidget *widget)
{
	// Gives one name for each form that has the widget in a row, so a widget left behind in its
	// old form shows up as a second entry.
	QStringList names;
	for (QFormLayout *layout : dialog.content()->findChildren<QFormLayout *>()) {
		int row = -1;
		QFormLayout::ItemRole role;
		// Qt sets row to -1 when the form does not hold the widget; role is then left without a
		// meaning and is not read.
		layout->getWidgetPosition(widget, &row, &role);
		if (row >= 0)
			names << layout->objectName();
	}
	return names;
}

class SettingsDualOutputTest : public SettingsDialogTest {
protected:
	// Closes every modal box other than the dialog, counting them.
	void dismissBoxes(OBSBasicSettings *dialog)
	{
		// The receiver is a plain lambda, so the connection lasts as long as the timer, a member
		// of the fixture. The dialog pointer is only compared, never followed.
		QObject::connect(&dismisser, &QTimer::timeout, [this, dialog] {
			QWidget *modal = QApplication::activeModalWidget();
			if (!modal || modal == dialog)
				return;
			++dismissed;
			modal->close();
		});
		// The timer repeats every 20 ms, so it also fires inside the event loop a modal box runs,
		// and goes on to catch a second box if one opens.
		dismisser.start(20);
	}

	QTimer dismisser;
	int dismissed = 0;
};

TEST_F(SettingsDualOutputTest, RefusedSwitchUnchecksItselfAndMarksNothing)
{
	// A real recording is started because the switch is refused on the engine's own state: the
	// test goes on once obs_video_active() is true.
	window->SetScene(scene);
	window->ResetOutputs();
	window->StartRecording();
	ASSERT_TRUE(vto::test::waitUntil([&] { return obs_video_active(); }, 10s));

	auto dialog = makeDialog();
	// Must run before the box is checked. The test runs no event loop between setChecked and the
	// count below, so the refusal has to be closed while setChecked is still on the stack.
	dismissBoxes(dialog.get());
	QCheckBox *box = dialog->form()->checkBoxDualOutput;
	ASSERT_FALSE(box->isChecked());
	box->setChecked(true);

	EXPECT_FALSE(box->isChecked());
	EXPECT_FALSE(vto_is_dual_output_on());
	EXPECT_EQ(dismissed, 1) << "the refusal is told once";
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_FALSE(dialog->applyButton()->isEnabled());
	// The "changed" property marks a single edited control, apart from the dialog-wide
	// AnyChanged(); a refused switch must leave neither behind.
	EXPECT_FALSE(box->property("changed").toBool());
	EXPECT_FALSE(dialog->hotkeyReloadPending);
	EXPECT_EQ(dialog->form()->stackedWidgetVideoDuaOutput->currentIndex(), 0);
}

// The controller tells of a switch after it happened (its own set-up of the
// canvases needs the studio's profile, which this window does not have).
TEST_F(SettingsDualOutputTest, ArrangementFollowsTheControllersSwitch)
{
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	EXPECT_EQ(ui->stackedWidgetVideoDuaOutput->currentIndex(), 0);
	EXPECT_TRUE(ui->label_23->isHidden());
	// A marker value: switching on must reset it to -1, while switching off further down must
	// leave it at 3.
	dialog->lastServiceIdx = 3;

	// The state is set first and the signal sent by hand after it, the order the controller keeps.
	// The dialog's own check box is not touched here.
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	emit window->sigOpenDualOutput(true);
	EXPECT_EQ(ui->stackedWidgetVideoDuaOutput->currentIndex(), 1);
	EXPECT_EQ(ui->tabWidgetDualOutputVideo->currentIndex(), 0);
	EXPECT_EQ(ui->widget_VideoNormal->parentWidget(), ui->tabVideoHorizontal);
	EXPECT_EQ(dialog->lastServiceIdx, -1);
	// The casts give the list one element type, QWidget pointer, which the braces need;
	// advStreamTrackWidgetV has that type already.
	for (QWidget *widget : {static_cast<QWidget *>(ui->label_23), static_cast<QWidget *>(ui->label_25),
				static_cast<QWidget *>(ui->label_27), ui->advStreamTrackWidgetV})
		EXPECT_FALSE(widget->isHidden()) << widget->objectName().toStdString();
	EXPECT_FALSE(dialog->AnyChanged());

	// Set again because switching on turned it to -1; without this the check for 3 below could not
	// hold.
	dialog->lastServiceIdx = 3;
	ASSERT_TRUE(vto_set_dual_output_on(false));
	emit window->sigOpenDualOutput(false);
	EXPECT_EQ(ui->stackedWidgetVideoDuaOutput->currentIndex(), 0);
	EXPECT_EQ(ui->widget_VideoNormal->parentWidget(), ui->page_14);
	EXPECT_EQ(dialog->lastServiceIdx, 3);
	for (QWidget *widget : {static_cast<QWidget *>(ui->label_23), static_cast<QWidget *>(ui->label_25),
				static_cast<QWidget *>(ui->label_27), ui->advStreamTrackWidgetV})
		EXPECT_TRUE(widget->isHidden()) << widget->objectName().toStdString();
	EXPECT_FALSE(dialog->AnyChanged());
}

TEST_F(SettingsDualOutputTest, AcceptedSwitchAsksForTheRebuildsAndMarksNothing)
{
	auto dialog = makeDialog();
	// Counts the signals the window sends for a switch made through the check box, in contrast to
	// the test above, which sends them itself.
	QSignalSpy opened(window.get(), &VTOBasic::sigOpenDualOutput);
	dialog->form()->checkBoxDualOutput->setChecked(true);
	ASSERT_TRUE(vto_is_dual_output_on());
	ASSERT_EQ(opened.count(), 1);
	EXPECT_TRUE(opened.at(0).at(0).toBool());
	EXPECT_TRUE(dialog->form()->checkBoxDualOutput->isChecked());
	EXPECT_EQ(dialog->form()->stackedWidgetVideoDuaOutput->currentIndex(), 1);
	// Both rebuilds are asked for through pending flags, which do not count as edits: AnyChanged()
	// and the Apply button stay off. After a refused switch the hotkey flag stays false.
	EXPECT_TRUE(dialog->hotkeyReloadPending);
	EXPECT_TRUE(dialog->audioSourcesReloadPending);
	EXPECT_FALSE(dialog->AnyChanged());
	EXPECT_FALSE(dialog->applyButton()->isEnabled());

	dialog->form()->checkBoxDualOutput->setChecked(false);
	EXPECT_FALSE(vto_is_dual_output_on());
	// The spy keeps the first signal, so the switch back is the second one, at index 1, and
	// carries false.
	ASSERT_EQ(opened.count(), 2);
	EXPECT_FALSE(opened.at(1).at(0).toBool());
	EXPECT_EQ(dialog->form()->stackedWidgetVideoDuaOutput->currentIndex(), 0);
}

TEST_F(SettingsDualOutputTest, CanvasTabsMoveTheSharedRowsShownOnce)
{
	// Switched on before the dialog exists, so the dialog has to take up the two-canvas
	// arrangement while it is built, with no signal to follow.
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->openOnPage(QStringLiteral("Video"), QString());
	dialog->show();
	// isVisible() on the rows is true only while every ancestor is shown too, so the dialog must
	// be on screen before the loop checks them.
	ASSERT_TRUE(vto::test::waitUntil([&] { return dialog->isVisible(); }, 5s));
	ASSERT_EQ(ui->stackedWidgetVideoDuaOutput->currentIndex(), 1);
	ASSERT_EQ(ui->tabWidgetDualOutputVideo->currentIndex(), 0);
	EXPECT_EQ(ui->widget_VideoNormal->parentWidget(), ui->tabVideoHorizontal);

	// The dialog starts on tab 0, so going 1, 0, 1 makes each step a real change of tab, and the
	// second visit to tab 1 shows that the move can be repeated.
	const struct {
		int tab;
		const char *layout;
		QWidget *page;
	} cases[] = {
		{1, "formLayout_15", ui->tabVideoVertical},
		{0, "formLayout_3", ui->tabVideoHorizontal},
		{1, "formLayout_15", ui->tabVideoVertical},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.tab);
		ui->tabWidgetDualOutputVideo->setCurrentIndex(c.tab);
		QCoreApplication::processEvents();
		for (QWidget *widget :
		     {static_cast<QWidget *>(ui->label_11), static_cast<QWidget *>(ui->downscaleFilter),
		      static_cast<QWidget *>(ui->fpsType), static_cast<QWidget *>(ui->fpsTypes)}) {
			SCOPED_TRACE(widget->objectName().toStdString());
			// Comparing with a list of one name fails both when the widget is in no form and when
			// it stands in two.
			EXPECT_EQ(dual_layouts_holding(*dialog, widget), QStringList{QString::fromLatin1(c.layout)});
			EXPECT_TRUE(c.page->isAncestorOf(widget));
			EXPECT_TRUE(widget->isVisible());
		}
		// The label and its field stay one row, in the same order.
		auto *layout = dialog->content()->findChild<QFormLayout *>(QString::fromLatin1(c.layout));
		// The two shared rows must be the last of the form. In a form of five rows the label is in
		// row 3 and fpsType in row 4, which is rowCount() - 1.
		int labelRow = -1, fpsRow = -1;
		QFormLayout::ItemRole role;
		layout->getWidgetPosition(ui->label_11, &labelRow, &role);
		EXPECT_EQ(layout->itemAt(labelRow, QFormLayout::FieldRole)->widget(), ui->downscaleFilter);
		layout->getWidgetPosition(ui->fpsType, &fpsRow, &role);
		EXPECT_EQ(layout->itemAt(fpsRow, QFormLayout::FieldRole)->widget(), ui->fpsTypes);
		EXPECT_EQ(fpsRow, labelRow + 1);
		EXPECT_EQ(fpsRow, layout->rowCount() - 1);
	}
	EXPECT_FALSE(dialog->AnyChanged());

	// Back to the normal arrangement, twice: the rows are in the horizontal form once.
	dialog->showNormalSetting();
	// Counted after the first call, so that the second call, made with the rows already in place,
	// shows up if it adds rows again.
	const int rows = ui->formLayout_3->rowCount();
	dialog->showNormalSetting();
	EXPECT_EQ(ui->formLayout_3->rowCount(), rows);
	EXPECT_EQ(dual_layouts_holding(*dialog, ui->label_11), QStringList{"formLayout_3"});
	EXPECT_EQ(ui->stackedWidgetVideoDuaOutput->currentIndex(), 0);
	EXPECT_TRUE(ui->label_11->isVisible());
}

} // namespace
