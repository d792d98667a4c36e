// The General page of the settings form without the dialog: its tree and
// texts, the label-column spacers, the state it starts in, the snap
// distance's steps and the page's own connections.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <libwidgetkit/VTOStyle.h>

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using vto::test::settingsform::FormHost;
using vto::test::settingsform::Row;
using vto::test::settingsform::walk;

// Checks the General page of a newly built form from several sides. Tables passed to walk() cover
// the tree, and direct layout queries cover what rows cannot name, such as empty cells and the
// form layouts' spacers. The state tests collect the page's widgets through gen_form_widgets() and
// compare them by object name, first as built and then after toggling the switches. The last test
// shows the dialog, since it reads a colour that comes from the style sheet.
class GeneralPageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// gtest creates a new fixture object per test, so switches toggled or values set in one
		// test never reach the next.
		host = std::make_unique<FormHost>();
	}

	// Searches the whole content area at any depth and returns null for an unknown name, so
	// callers check the result before using it.
	QWidget *control(const char *name) const
	{
		return host->content()->findChild<QWidget *>(QString::fromLatin1(name));
	}

	std::unique_ptr<FormHost> host;
};

// Named widgets of the page that are its own, not inner parts of a control.
std::vector<QWidget *> gen_form_widgets(QWidget *page)
{
	std::vector<QWidget *> widgets;
	// findChildren descends through all levels but leaves out the page itself. The pointers stay
	// owned by the form and are valid as long as it lives.
	for (QWidget *w : page->findChildren<QWidget *>()) {
		const QString name = w->objectName();
		// Qt gives its internal helpers names such as "qt_scrollarea_viewport"; they are not part
		// of the form and would upset comparisons by name.
		if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
			continue;
		// The walk starts at the parent, so a combo box or spin box is kept while the line edit or
		// popup inside it is dropped. The same goes for accountView: it is listed, its contents
		// are not. inherits() compares the class name as text and so needs no header for that
		// class.
		bool inner = false;
		for (QWidget *p = w->parentWidget(); p && !inner; p = p->parentWidget())
			inner = qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) ||
				qobject_cast<QScrollBar *>(p) || p->inherits("VTOSettingGeneralView");
		if (!inner)
			widgets.push_back(w);
	}
	return widgets;
}

TEST_F(GeneralPageTest, TreeMatchesTheTables)
{
	// These fragments are joined into the checks strings. right, common and zeroBox open a string
	// or follow a "; ", and label comes last, so the text before it has to end in "; ". For
	// example, common expands to the alignment, the growth policy and "margins=d,2,d,d", a top
	// margin of 2 with the other three left to the style.
	const std::string right = "labelAlignment=AlignRight|AlignTrailing|AlignVCenter; "
				  "fieldGrowthPolicy=AllNonFixedFieldsGrow";
	const std::string common = right + "; margins=d,2,d,d";
	const std::string zeroBox = "margins=0,0,0,0; spacing=0";
	const std::string label = "useFor=FormLabelRole";
	// A widget's parent here is the group box even when a nested layout holds it, because layouts
	// never become parents of widgets: openStatsOnStartup sits in verticalLayout_32 but belongs to
	// groupBox_15. The nested layout carries the cell position instead. "(none)" pins down an
	// absence, as with the missing buddy of updateChannelLabel and the missing useFor of
	// sceneDisplayTipsLabel.
	const std::vector<Row> rows = {
		{"generalPage", "QWidget", "settingsPages", ""},
		{"verticalLayout_18", "QVBoxLayout", "generalPage", "margins=0,0,0,0; items=scrollArea_2"},
		{"scrollArea_2", "QScrollArea", "generalPage",
		 "frameShape=NoFrame; frameShadow=Plain; widgetResizable=true"},
		{"scrollAreaWidgetContents_2", "QWidget", "scrollArea_2", ""},
		{"verticalLayout_19", "QVBoxLayout", "scrollAreaWidgetContents_2", zeroBox + "; items=widget_2"},
		{"widget_2", "QFrame", "scrollAreaWidgetContents_2", ""},
		{"verticalLayout_20", "QVBoxLayout", "widget_2",
		 zeroBox + "; items=groupBox|groupBox_15|updateSettingsGroupBox|waterMarkGroupBox|groupBox_16|"
			   "groupBox_10|groupBox_14|groupBox_13|groupBox_18|groupBox_19|groupBox_11|"
			   "groupBoxMultiview|groupBox_20|20x40 Minimum/Expanding"},

		{"groupBox", "QGroupBox", "widget_2", "title=setting.account.text.title"},
		{"formLayout_27", "QFormLayout", "groupBox",
		 right + "; margins=0,0,0,0; horizontalSpacing=0; verticalSpacing=0; items=accountView"},
		{"accountView", "VTOSettingGeneralView", "groupBox",
		 "in=formLayout_27; row=0; role=span; sizePolicy=Preferred/Preferred; minimumSize=0x0; styleSheet="},

		{"groupBox_15", "QGroupBox", "widget_2",
		 "title=Basic.Settings.General; alignment=AlignLeft|AlignVCenter"},
		{"formLayout_32", "QFormLayout", "groupBox_15", common},
		{"label", "QLabel", "groupBox_15",
		 "in=formLayout_32; row=0; role=label; text=Basic.Settings.General.Language; buddy=language; " + label},
		{"language", "VTOComboBox", "groupBox_15", "in=formLayout_32; row=0; role=field; items=; currentText="},
		{"verticalLayout_32", "QVBoxLayout", "formLayout_32",
		 "in=formLayout_32; row=1; role=field; margins=d,0,d,0; items=openStatsOnStartup"},
		{"openStatsOnStartup", "VTOCheckBox", "groupBox_15", "text=Basic.Settings.General.OpenStatsOnStartup"},
		{"verticalLayout_43", "QVBoxLayout", "formLayout_32",
		 "in=formLayout_32; row=2; role=field; margins=d,0,d,d; items=hideOBSFromCapture"},
		{"hideOBSFromCapture", "VTOCheckBox", "groupBox_15",
		 "text=Basic.Settings.General.HideOBSWindowsFromCapture; "
		 "toolTip=Basic.Settings.General.HideOBSWindowsFromCapture.Tooltip"},

		{"updateSettingsGroupBox", "QGroupBox", "widget_2", "title=Basic.Settings.General.Updater"},
		{"formLayout_20", "QFormLayout", "updateSettingsGroupBox", right + "; margins=d,d,d,d"},
		{"updateChannelLabel", "QLabel", "updateSettingsGroupBox",
		 "in=formLayout_20; row=0; role=label; text=Basic.Settings.General.UpdateChannel; buddy=(none); " +
			 label},
		{"updateChannelBox", "VTOComboBox", "updateSettingsGroupBox",
		 "in=formLayout_20; row=0; role=field; editable=false; items=; currentText=; currentIndex=-1"},
		{"vBoxLayout_2", "QVBoxLayout", "formLayout_20",
		 "in=formLayout_20; row=1; role=field; margins=d,0,0,0; items=enableAutoUpdates"},
		{"enableAutoUpdates", "VTOCheckBox", "updateSettingsGroupBox",
		 "text=Basic.Settings.General.EnableAutoUpdates"},

		{"waterMarkGroupBox", "QGroupBox", "widget_2", "title=setting.static.text.watermark"},
		{"formLayout_38", "QFormLayout", "waterMarkGroupBox",
		 right + "; margins=9,2,9,9; horizontalSpacing=6; verticalSpacing=6"},
		{"watermarkCheckBox", "VTOCheckBox", "waterMarkGroupBox",
		 "in=formLayout_38; row=0; role=field; text=setting.static.text.watermark.enable"},

		{"groupBox_16", "QGroupBox", "widget_2", "title=Basic.Settings.Output"},
		{"formLayout_2", "QFormLayout", "groupBox_16", common},
		{"warnBeforeStreamStart", "VTOCheckBox", "groupBox_16",
		 "in=formLayout_2; row=0; role=field; text=Basic.Settings.General.WarnBeforeStartingStream"},
		{"warnBeforeStreamStop", "VTOCheckBox", "groupBox_16",
		 "in=formLayout_2; row=1; role=field; text=Basic.Settings.General.WarnBeforeStoppingStream"},
		{"warnBeforeRecordStop", "VTOCheckBox", "groupBox_16",
		 "in=formLayout_2; row=2; role=field; text=Basic.Settings.General.WarnBeforeStoppingRecord"},
		{"recordWhenStreaming", "VTOCheckBox", "groupBox_16",
		 "in=formLayout_2; row=3; role=field; text=Basic.Settings.General.RecordWhenStreaming"},
		{"keepRecordStreamStops", "VTOCheckBox", "groupBox_16",
		 "in=formLayout_2; row=4; role=field; text=Basic.Settings.General.KeepRecordingWhenStreamStops"},
		{"replayWhileStreaming", "VTOCheckBox", "groupBox_16",
		 "in=formLayout_2; row=5; role=field; text=Basic.Settings.General.ReplayBufferWhileStreaming"},
		{"keepReplayStreamStops", "VTOCheckBox", "groupBox_16",
		 "in=formLayout_2; row=6; role=field; text=Basic.Settings.General.KeepReplayBufferStreamStops"},

		{"groupBox_10", "QGroupBox", "widget_2", "title=Basic.Settings.General.Snapping"},
		{"formLayout_21", "QFormLayout", "groupBox_10", common},
		{"snappingEnabled", "VTOCheckBox", "groupBox_10", "in=formLayout_21; row=0; role=field; text=Enable"},
		{"verticalLayout_46", "QVBoxLayout", "formLayout_21",
		 "in=formLayout_21; row=1; role=label; margins=d,0,d,0; items=label_9"},
		{"label_9", "QLabel", "groupBox_10",
		 "text=Basic.Settings.General.SnapDistance; buddy=snapDistance; " + label},
		{"vBoxLayout_3", "QVBoxLayout", "formLayout_21",
		 "in=formLayout_21; row=1; role=field; margins=d,0,d,0; items=snapDistance"},
		{"snapDistance", "VTODoubleSpinBox", "groupBox_10", "decimals=1; singleStep=0.5; value=10"},
		{"screenSnapping", "VTOCheckBox", "groupBox_10",
		 "in=formLayout_21; row=3; role=field; text=Basic.Settings.General.ScreenSnapping"},
		{"sourceSnapping", "VTOCheckBox", "groupBox_10",
		 "in=formLayout_21; row=4; role=field; text=Basic.Settings.General.SourceSnapping"},
		{"centerSnapping", "VTOCheckBox", "groupBox_10",
		 "in=formLayout_21; row=5; role=field; text=Basic.Settings.General.CenterSnapping"},

		{"groupBox_14", "QGroupBox", "widget_2", "title=Basic.Settings.General.Projectors"},
		{"formLayout_28", "QFormLayout", "groupBox_14", common},
		{"hideProjectorCursor", "VTOCheckBox", "groupBox_14",
		 "in=formLayout_28; row=0; role=field; text=Basic.Settings.General.HideProjectorCursor"},
		{"projectorAlwaysOnTop", "VTOCheckBox", "groupBox_14",
		 "in=formLayout_28; row=1; role=field; text=Basic.Settings.General.ProjectorAlwaysOnTop"},
		{"saveProjectors", "VTOCheckBox", "groupBox_14",
		 "in=formLayout_28; row=2; role=field; text=Basic.Settings.General.SaveProjectors"},
		{"closeProjectors", "VTOCheckBox", "groupBox_14",
		 "in=formLayout_28; row=3; role=field; text=Basic.Settings.General.CloseExistingProjectors"},

		{"groupBox_13", "QGroupBox", "widget_2", "title=Basic.Settings.General.SysTray"},
		{"formLayout_29", "QFormLayout", "groupBox_13", common},
		{"systemTrayEnabled", "VTOCheckBox", "groupBox_13", "in=formLayout_29; row=0; role=field; text=Enable"},
		{"systemTrayWhenStarted", "VTOCheckBox", "groupBox_13",
		 "in=formLayout_29; row=1; role=field; text=Basic.Settings.General.SysTrayWhenStarted"},
		{"systemTrayAlways", "VTOCheckBox", "groupBox_13",
		 "in=formLayout_29; row=2; role=field; text=Basic.Settings.General.SystemTrayHideMinimize"},

		{"groupBox_18", "QGroupBox", "widget_2", "title=StudioMode.Preview"},
		{"formLayout_35", "QFormLayout", "groupBox_18", common},
		{"overflowHide", "VTOCheckBox", "groupBox_18",
		 "in=formLayout_35; row=0; role=field; text=Basic.Settings.General.OverflowHidden"},
		{"overflowAlwaysVisible", "VTOCheckBox", "groupBox_18",
		 "in=formLayout_35; row=1; role=field; text=Basic.Settings.General.OverflowAlwaysVisible"},
		{"overflowSelectionHide", "VTOCheckBox", "groupBox_18",
		 "in=formLayout_35; row=2; role=field; text=Basic.Settings.General.OverflowSelectionHidden"},
		{"previewSafeAreas", "VTOCheckBox", "groupBox_18",
		 "in=formLayout_35; row=3; role=field; text=Basic.Settings.General.Multiview.DrawSafeAreas"},
		{"previewSpacingHelpers", "VTOCheckBox", "groupBox_18",
		 "in=formLayout_35; row=4; role=field; text=Basic.Settings.General.SpacingHelpers"},

		{"groupBox_19", "QGroupBox", "widget_2", "title=Basic.Settings.General.Importers"},
		{"formLayout_36", "QFormLayout", "groupBox_19", right + "; margins=d,2,d,2"},
		{"automaticSearch", "VTOCheckBox", "groupBox_19",
		 "in=formLayout_36; row=0; role=field; text=Basic.Settings.General.AutomaticCollectionSearch"},

		{"groupBox_11", "QGroupBox", "widget_2", "title=Basic.TogglePreviewProgramMode"},
		{"formLayout_31", "QFormLayout", "groupBox_11", common},
		{"doubleClickSwitch", "VTOCheckBox", "groupBox_11",
		 "in=formLayout_31; row=0; role=field; text=Basic.Settings.General.SwitchOnDoubleClick"},
		{"studioPortraitLayout", "VTOCheckBox", "groupBox_11",
		 "in=formLayout_31; row=1; role=field; text=Basic.Settings.General.StudioPortraitLayout"},
		{"prevProgLabelToggle", "VTOCheckBox", "groupBox_11",
		 "in=formLayout_31; row=2; role=field; text=Basic.Settings.General.TogglePreviewProgramLabels"},

		{"groupBoxMultiview", "QGroupBox", "widget_2", "title=Basic.Settings.General.Multiview"},
		{"formLayoutMultiview", "QFormLayout", "groupBoxMultiview", common},
		{"multiviewMouseSwitch", "VTOCheckBox", "groupBoxMultiview",
		 "in=formLayoutMultiview; row=0; role=field; text=Basic.Settings.General.Multiview.MouseSwitch"},
		{"multiviewDrawNames", "VTOCheckBox", "groupBoxMultiview",
		 "in=formLayoutMultiview; row=1; role=field; text=Basic.Settings.General.Multiview.DrawSourceNames"},
		{"multiviewDrawAreas", "VTOCheckBox", "groupBoxMultiview",
		 "in=formLayoutMultiview; row=2; role=field; text=Basic.Settings.General.Multiview.DrawSafeAreas"},
		{"verticalLayout_58", "QVBoxLayout", "formLayoutMultiview",
		 "in=formLayoutMultiview; row=3; role=label; margins=d,0,d,0; items=label_64"},
		{"label_64", "QLabel", "groupBoxMultiview",
		 "text=Basic.Settings.General.MultiviewLayout; buddy=multiviewLayout; " + label},
		{"verticalLayout_35", "QVBoxLayout", "formLayoutMultiview",
		 "in=formLayoutMultiview; row=3; role=field; margins=d,0,d,0; items=multiviewLayout"},
		{"multiviewLayout", "VTOComboBox", "groupBoxMultiview", "items=; currentText="},

		{"groupBox_20", "QGroupBox", "widget_2", "title=Basic.Scene.Display.Method"},
		{"formLayout_37", "QFormLayout", "groupBox_20", common},
		{"verticalLayout_64", "QVBoxLayout", "formLayout_37",
		 "in=formLayout_37; row=0; role=label; margins=d,d,d,0; items=label_10"},
		{"label_10", "QLabel", "groupBox_20", "text=Setting.Scene.Display.Method; buddy=(none); " + label},
		{"verticalLayout_36", "QVBoxLayout", "formLayout_37",
		 "in=formLayout_37; row=0; role=field; margins=d,d,d,0; items=sceneDisplayComboBox"},
		{"sceneDisplayComboBox", "VTOComboBox", "groupBox_20", "items=; currentText="},
		{"sceneDisplayTipsLabel", "QLabel", "groupBox_20",
		 "in=formLayout_37; row=3; role=field; text=; wordWrap=true; useFor=(none)"},
	};
	const auto mismatches = walk(host->content(), rows);
	EXPECT_TRUE(mismatches.empty()) << vto::test::settingsform::report(mismatches);

	// Rows the tables leave empty stay empty.
	const auto &ui = host->ui;
	// Rows in the table describe objects that exist, so gaps need their own check. In
	// formLayout_21 the gap lies between snapDistance in row 1 and screenSnapping in row 3; in
	// formLayout_37 it lies between the combo box in row 0 and the tips in row 3.
	const std::pair<QFormLayout *, int> emptyRows[] = {
		{ui.formLayout_21, 2}, {ui.formLayout_37, 1}, {ui.formLayout_37, 2}};
	for (const auto &[form, row] : emptyRows) {
		SCOPED_TRACE(form->objectName().toStdString() + " row " + std::to_string(row));
		// itemAt() also returns null for a row past the end. Row 3 is filled in both forms, so the
		// rows tested here are real gaps inside the form.
		EXPECT_EQ(form->itemAt(row, QFormLayout::LabelRole), nullptr);
		EXPECT_EQ(form->itemAt(row, QFormLayout::FieldRole), nullptr);
	}
}

// One spacer per group from the second on holds the label column at 133
// pixels; it stands in the label cell of a row without a label.
TEST_F(GeneralPageTest, LabelColumnSpacersHoldTheColumnWidth)
{
	const auto &ui = host->ui;
	// One expected spacer: the form, the row whose label cell holds it, and the two properties
	// that differ between groups. The width is the same for all cases and is written in the check
	// itself.
	struct SpacerCase {
		QFormLayout *form;
		int row;
		int height;
		QSizePolicy::Policy horizontal;
	};
	// The row is one whose label cell is free. formLayout_32 uses row 1 because row 0 holds the
	// language label, and formLayout_37 uses row 3, beside the tips text. Twelve forms are listed,
	// one for each group after the account group.
	const SpacerCase cases[] = {
		{ui.formLayout_32, 1, 5, QSizePolicy::Fixed},       {ui.formLayout_20, 1, 20, QSizePolicy::Fixed},
		{ui.formLayout_38, 0, 5, QSizePolicy::Fixed},       {ui.formLayout_2, 3, 5, QSizePolicy::Fixed},
		{ui.formLayout_21, 3, 5, QSizePolicy::Fixed},       {ui.formLayout_28, 0, 5, QSizePolicy::Fixed},
		{ui.formLayout_29, 0, 5, QSizePolicy::Fixed},       {ui.formLayout_35, 0, 5, QSizePolicy::Expanding},
		{ui.formLayout_36, 0, 5, QSizePolicy::Expanding},   {ui.formLayout_31, 0, 5, QSizePolicy::Expanding},
		{ui.formLayoutMultiview, 0, 5, QSizePolicy::Fixed}, {ui.formLayout_37, 3, 5, QSizePolicy::Expanding},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.form->objectName().toStdString());
		// Counts direct items of the form by flat index; spacerItem() is null for widgets and
		// nested layouts. Exactly one is expected, so a second spacer in another cell fails even
		// when the expected cell is right.
		int spacers = 0;
		for (int i = 0; i < c.form->count(); ++i)
			spacers += c.form->itemAt(i)->spacerItem() ? 1 : 0;
		EXPECT_EQ(spacers, 1);
		// This overload looks up a cell by row and role, unlike the flat index above. Both null
		// checks are assertions because the lines after them dereference the pointers.
		QLayoutItem *item = c.form->itemAt(c.row, QFormLayout::LabelRole);
		ASSERT_NE(item, nullptr);
		QSpacerItem *spacer = item->spacerItem();
		ASSERT_NE(spacer, nullptr);
		// A spacer's size hint is the size it was given, so this holds before any layout pass and
		// without showing the dialog.
		EXPECT_EQ(spacer->sizeHint(), QSize(133, c.height));
		EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), c.horizontal);
	}
	// The single item is accountView, which spans the row and leaves no label column to hold open.
	EXPECT_EQ(ui.formLayout_27->count(), 1) << "the account group has no spacer";
}

TEST_F(GeneralPageTest, StartsWithOnlyTheListedBoxesCheckedOrDisabled)
{
	// Both sets hold object names, and a widget missing from them is expected to be unchecked or
	// enabled. A new box that starts checked therefore has to be added here.
	const std::set<std::string> checked = {"enableAutoUpdates",   "watermarkCheckBox",    "snappingEnabled",
					       "screenSnapping",      "sourceSnapping",       "centerSnapping",
					       "prevProgLabelToggle", "multiviewMouseSwitch", "multiviewDrawNames",
					       "multiviewDrawAreas"};
	// These are the receivers of switches that start unchecked: recordWhenStreaming,
	// replayWhileStreaming and systemTrayEnabled. snappingEnabled starts checked, so its receivers
	// are not listed. The two sets have to agree with the links tested further down.
	const std::set<std::string> disabled = {"keepRecordStreamStops", "keepReplayStreamStops",
						"systemTrayWhenStarted", "systemTrayAlways"};
	int boxes = 0;
	for (QWidget *w : gen_form_widgets(host->ui.generalPage)) {
		const std::string name = w->objectName().toStdString();
		SCOPED_TRACE(name);
		// isHidden() reports an explicit hide. isVisible() would be false for every widget here,
		// because the dialog has not been shown.
		EXPECT_FALSE(w->isHidden());
		// isEnabled() is the effective state, so a disabled group box would make the widgets
		// inside it fail as well.
		EXPECT_EQ(w->isEnabled(), !disabled.count(name));
		if (auto *box = qobject_cast<QCheckBox *>(w)) {
			++boxes;
			EXPECT_EQ(box->isChecked(), checked.count(name) == 1);
		}
	}
	// Guards the loop, which cannot notice a box that is absent. The groups add up as 2 general, 1
	// updater, 1 watermark, 7 output, 4 snapping, 4 projectors, 3 tray, 5 preview, 1 importer, 3
	// studio mode and 3 multiview, which makes 34.
	EXPECT_EQ(boxes, 34);
	for (QComboBox *combo :
	     {host->ui.language, host->ui.updateChannelBox, host->ui.multiviewLayout, host->ui.sceneDisplayComboBox}) {
		SCOPED_TRACE(combo->objectName().toStdString());
		EXPECT_EQ(combo->count(), 0);
		EXPECT_TRUE(combo->currentText().isEmpty());
	}
	EXPECT_TRUE(host->ui.sceneDisplayTipsLabel->text().isEmpty());
	// Two boxes share the "Enable" text, each its own control.
	EXPECT_NE(host->ui.snappingEnabled, host->ui.systemTrayEnabled);
	// Equal texts are why the boxes are told apart by object name throughout these tests.
	EXPECT_EQ(host->ui.snappingEnabled->text(), host->ui.systemTrayEnabled->text());
}

// The spin box's own range with one decimal: steps of 0.5 from 10.0, shown
// with one decimal, and typed values kept inside 0.0 .. 99.99.
TEST_F(GeneralPageTest, SnapDistanceStepsByHalvesWithOneDecimal)
{
	QDoubleSpinBox *spin = host->ui.snapDistance;
	// text() shows the value with the set number of decimals, so 10 reads "10.0". The strings here
	// count on a locale that uses a dot as decimal separator.
	EXPECT_EQ(spin->text(), QStringLiteral("10.0"));
	const char *expected[] = {"10.5", "11.0", "11.5"};
	for (const char *text : expected) {
		// Each call adds the single step of 0.5 to the value left by the previous one: 10.0, 10.5,
		// 11.0, 11.5.
		spin->stepUp();
		EXPECT_EQ(spin->text(), QString::fromLatin1(text));
	}
	spin->setValue(0.0);
	// At the minimum a step down is clamped; without wrapping, the value does not jump to the
	// maximum.
	spin->stepDown();
	EXPECT_DOUBLE_EQ(spin->value(), 0.0);
	// Qt's default maximum is 99.99, and setting one decimal rounds it to 100.0. The value 1000.0
	// is then clamped to that rounded maximum, which is why the result lies slightly above 99.99.
	spin->setValue(1000.0);
	EXPECT_DOUBLE_EQ(spin->value(), 100.0) << "99.99 rounded to one decimal";
	// A value that is set is rounded to the decimals, not to the step: 3.26 becomes 3.3 rather
	// than 3.5.
	spin->setValue(3.26);
	EXPECT_EQ(spin->text(), QStringLiteral("3.3"));
}

// Each switch enables exactly its own receivers, at once, both ways; the
// rest of the page keeps its state.
TEST_F(GeneralPageTest, SwitchesEnableExactlyTheirControls)
{
	// A switch and the widgets whose enabled state follows it, by object name so they can serve as
	// keys in the state maps.
	struct Link {
		const char *sender;
		std::vector<const char *> receivers;
	};
	// label_9 is among the receivers, so the label of the snap distance turns grey together with
	// its spin box.
	const std::vector<Link> links = {
		{"snappingEnabled", {"label_9", "snapDistance", "sourceSnapping", "centerSnapping", "screenSnapping"}},
		{"systemTrayEnabled", {"systemTrayWhenStarted", "systemTrayAlways"}},
		{"recordWhenStreaming", {"keepRecordStreamStops"}},
		{"replayWhileStreaming", {"keepReplayStreamStops"}},
	};
	// Takes a new snapshot of the page on each call, keyed by object name. Two widgets sharing a
	// name would fall into one entry, so names on the page have to be unique.
	const auto enabledStates = [&] {
		std::map<std::string, bool> states;
		for (QWidget *w : gen_form_widgets(host->ui.generalPage))
			states[w->objectName().toStdString()] = w->isEnabled();
		return states;
	};
	for (const auto &link : links) {
		SCOPED_TRACE(link.sender);
		auto *sender = qobject_cast<QCheckBox *>(control(link.sender));
		ASSERT_NE(sender, nullptr);
		// The list is evaluated once, before the first change. For snappingEnabled, which starts
		// checked, it is false, true, false; for a switch that starts unchecked it is true, false,
		// true. Each value differs from the current state, so every setChecked() really toggles.
		// The switch ends up opposite to where it began, which the next link tolerates because it
		// takes its own snapshot.
		for (const bool on : {!sender->isChecked(), sender->isChecked(), !sender->isChecked()}) {
			// The expectation is the state just before the change with the receivers overwritten.
			// Comparing whole maps catches a receiver that did not follow as well as an unrelated
			// widget that did. A misspelt receiver adds an extra key and fails too.
			std::map<std::string, bool> expected = enabledStates();
			for (const char *receiver : link.receivers)
				expected[receiver] = on;
			// No event loop runs between this and the comparison, so the receivers must have
			// changed by the time setChecked() returns.
			sender->setChecked(on);
			EXPECT_EQ(enabledStates(), expected) << "checked " << on;
		}
	}
}

// The page's own rules of the dialog's style sheet reach their objects.
TEST_F(GeneralPageTest, TipsAreGreyUnderTheStyleSheet)
{
	vto_add_css(host->dialog.get(), {QStringLiteral("OBSBasicSettings")});
	host->dialog->show();
	// A widget counts as visible once all its ancestors are shown. The General page is the stack's
	// first and current page, so showing the dialog is enough and no page switch is needed.
	ASSERT_TRUE(vto::test::waitUntil([&] { return host->ui.generalPage->isVisible(); }, std::chrono::seconds(5)));
	QLabel *tips = host->ui.sceneDisplayTipsLabel;
	// Qt applies style sheet colours when a widget is polished, which may wait until it is shown.
	// Asking for it here makes the palette read below independent of that timing.
	tips->ensurePolished();
	// QLabel draws its text with the WindowText role, so a colour from the style sheet shows up
	// there.
	EXPECT_EQ(tips->palette().color(QPalette::WindowText), QColor(QStringLiteral("#bababa")));
	// A label of no role elsewhere keeps the common colour.
	host->ui.scaledAspect->ensurePolished();
	// The counter-check: if the grey reached labels in general, the comparison above would pass
	// for the wrong reason. This label is polished first as well, since an unpolished one would
	// differ from the grey without proving anything.
	EXPECT_NE(host->ui.scaledAspect->palette().color(QPalette::WindowText), QColor(QStringLiteral("#bababa")));
}

} // namespace
