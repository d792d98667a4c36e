// The Hotkeys page of the settings form: the filter rows, the scroll area
// whose only row waits for the hotkeys, and where extra height goes.

#include "form-walk.hpp"

#include "hotkey-edit.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

using vto::test::settingsform::FormHost;
using vto::test::settingsform::Row;
using vto::test::settingsform::walk;

// Builds a fresh form for each test, so an index, size or text that one test changes cannot reach
// the next. The form goes away with the fixture.
class HotkeysPageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Widgets can only be built once a QApplication exists, so this call stays ahead of the
		// host.
		vto::test::app();
		host = std::make_unique<FormHost>();
	}

	std::unique_ptr<FormHost> host;
};

TEST_F(HotkeysPageTest, TreeMatchesTheTables)
{
	// A row holds an object's name, class and parent, then the properties to compare. A widget's
	// parent is the widget that owns the layout, not the layout itself: hotkeySearchLabel hangs
	// under hotkeyPage and names its layout after "in=", while the nested horizontalLayout_34 has
	// hotkeySearchLayout as its parent.
	const std::vector<Row> rows = {
		{"hotkeyPage", "QWidget", "settingsPages", ""},
		{"verticalLayout_25", "QVBoxLayout", "hotkeyPage",
		 "spacing=0; margins=0,0,0,0; items=hotkeySearchLayout|hotkeyScrollArea"},
		{"hotkeySearchLayout", "QFormLayout", "verticalLayout_25", "horizontalSpacing=0; verticalSpacing=0"},
		{"hotkeySearchLabel", "QLabel", "hotkeyPage",
		 "in=hotkeySearchLayout; row=0; role=label; text=Basic.Settings.Hotkeys.Filter; useFor=FormLabelRole"},
		{"horizontalLayout_34", "QHBoxLayout", "hotkeySearchLayout",
		 "in=hotkeySearchLayout; row=0; role=field; spacing=0; items=hotkeyFilterSearch|pushButton"},
		{"hotkeyFilterSearch", "VTOLineEdit", "hotkeyPage", "text="},
		{"pushButton", "QPushButton", "hotkeyPage", "text=; toolTip=Clear"},
		{"hotkeyFilterLabel", "QLabel", "hotkeyPage",
		 "in=hotkeySearchLayout; row=1; role=label; text=Velto.Settings.Hotkeys.FilterByHotkey;"
		 "useFor=FormLabelRole"},
		{"horizontalLayout_35", "QHBoxLayout", "hotkeySearchLayout",
		 "in=hotkeySearchLayout; row=1; role=field; spacing=0; items=hotkeyFilterInput|hotkeyFilterReset"},
		{"hotkeyFilterInput", "OBSHotkeyEdit", "hotkeyPage", "text="},
		{"hotkeyFilterReset", "QPushButton", "hotkeyPage",
		 "text=; toolTip=Clear; sizePolicy=Maximum/Maximum; minimumSize=0x0; maximumSize=16777215x16777215;"
		 "baseSize=0x0; iconSize=20x20; flat=false"},
		{"hotkeyScrollArea", "QScrollArea", "hotkeyPage", "frameShape=NoFrame; widgetResizable=true"},
		{"vLayout", "QWidget", "hotkeyScrollArea", ""},
		{"verticalLayout_44", "QVBoxLayout", "vLayout",
		 "spacing=0; margins=0,0,0,0; items=hotkeyScrollContents"},
		{"hotkeyScrollContents", "QWidget", "vLayout", ""},
		{"vboxLayout2", "QVBoxLayout", "hotkeyScrollContents", "margins=0,0,0,0; items=hotkeyScrollFrame"},
		{"hotkeyScrollFrame", "QFrame", "hotkeyScrollContents", ""},
		{"hotkeyFormLayout", "QFormLayout", "hotkeyScrollFrame",
		 "fieldGrowthPolicy=AllNonFixedFieldsGrow; margins=0,0,0,0"},
		{"pleaseWaitLabel", "QLabel", "hotkeyScrollFrame",
		 "in=hotkeyFormLayout; row=0; role=span; text=Basic.Settings.Hotkeys.PleaseWait; "
		 "alignment=AlignCenter"},
	};
	const auto mismatches = walk(host->content(), rows);
	EXPECT_TRUE(mismatches.empty()) << vto::test::settingsform::report(mismatches);
}

TEST_F(HotkeysPageTest, ThePleaseWaitLabelIsTheOnlyRowAndTheFiltersStartEmpty)
{
	Ui_OBSBasicSettings &ui = host->ui;
	// rowCount counts rows and count counts items. A label with a field would give one row but two
	// items, so both are checked before the role.
	EXPECT_EQ(ui.hotkeyFormLayout->rowCount(), 1);
	EXPECT_EQ(ui.hotkeyFormLayout->count(), 1);
	EXPECT_EQ(ui.hotkeyFormLayout->itemAt(0, QFormLayout::SpanningRole)->widget(), ui.pleaseWaitLabel);

	// The key filter is an edit without a binding or a dialog.
	EXPECT_EQ(ui.hotkeyFilterInput->parentWidget(), ui.hotkeyPage);
	EXPECT_TRUE(obs_key_combination_is_empty(ui.hotkeyFilterInput->loadedCombo));
	EXPECT_TRUE(obs_key_combination_is_empty(ui.hotkeyFilterInput->combo));
	EXPECT_EQ(ui.hotkeyFilterInput->settingsDialog, nullptr);
	EXPECT_FALSE(ui.hotkeyFilterInput->edited);
	EXPECT_TRUE(ui.pushButton->isEnabled());
	EXPECT_TRUE(ui.hotkeyFilterReset->isEnabled());
}

TEST_F(HotkeysPageTest, ExtraHeightGoesToTheScrollAreaAndItsContents)
{
	Ui_OBSBasicSettings &ui = host->ui;
	EXPECT_EQ(ui.verticalLayout_44->stretch(0), 1);

	// A stacked widget lays out its current page, so this page must be current before its heights
	// mean anything.
	ui.settingsPages->setCurrentWidget(ui.hotkeyPage);
	host->dialog->resize(940, 700);
	host->dialog->show();
	// Heights are read after show, when the layouts have run; before that they would be defaults
	// and no base for the comparison.
	const int filterHeight = ui.hotkeyFilterSearch->height();
	const int areaHeight = ui.hotkeyScrollArea->height();
	host->dialog->resize(940, 1000);
	// The dialog grows by 300. This is an assertion because the two checks below mean something
	// only once the scroll area has taken extra height.
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui.hotkeyScrollArea->height() > areaHeight; },
					 std::chrono::seconds(5)));
	EXPECT_EQ(ui.hotkeyFilterSearch->height(), filterHeight);
	// verticalLayout_44 has no margins and one item, so the contents must fill vLayout to the
	// pixel.
	EXPECT_EQ(ui.hotkeyScrollContents->height(), ui.vLayout->height());
}

} // namespace
