// The Accessibility page of the settings form: its tree, the nine colour
// rows as one family, the preset list and the state it starts in.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <libwidgetkit/VTOStyle.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <string>

namespace {

using vto::test::settingsform::FormHost;
using vto::test::settingsform::Row;
using vto::test::settingsform::walk;

// Every test gets a newly built form, so one may take the form apart without affecting the next.
class AccessPageFormTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Qt allows no widget before the application object exists, so this comes ahead of the
		// form.
		vto::test::app();
		host = std::make_unique<FormHost>();
	}

	std::unique_ptr<FormHost> host;
};

TEST_F(AccessPageFormTest, TreeMatchesTheTables)
{
	// Each row gives the object name, class, parent name and expected properties. The nine colour
	// rows are added by the loop below, as they differ only in number and text key.
	std::vector<Row> rows = {
		{"accessPage", "QWidget", "settingsPages", ""},
		{"accessPageLayout", "QVBoxLayout", "accessPage", "spacing=0; margins=0,0,0,0; items=scrollArea_7"},
		{"scrollArea_7", "QScrollArea", "accessPage",
		 "frameShape=NoFrame; frameShadow=Plain; widgetResizable=true"},
		{"accessPageContents", "QWidget", "scrollArea_7", ""},
		{"accessContentsLayout", "QVBoxLayout", "accessPageContents",
		 "spacing=0; margins=0,0,0,0; items=colorCheckBox|colorsGroupBox|20x0 Minimum/MinimumExpanding"},
		{"colorCheckBox", "VTOCheckBox", "accessPageContents",
		 "text=Basic.Settings.Accessibility.ColorOverrides; checked=false"},
		{"colorsGroupBox", "QGroupBox", "accessPageContents",
		 "title=; checkable=false;"
		 "styleSheet=\"QLabel[useFor=\"FormLabelRole\"] {\n    margin: 0px;\n    padding: 0px;\n}\""},
		{"colorsLayout", "QFormLayout", "colorsGroupBox",
		 "fieldGrowthPolicy=AllNonFixedFieldsGrow; labelAlignment=AlignLeading|AlignLeft|AlignVCenter;"
		 "horizontalSpacing=0; verticalSpacing=0; margins=0,0,0,0"},
		{"colorPresetLabel", "VTOFormLabel", "colorsGroupBox",
		 "in=colorsLayout; row=0; role=label; text=Basic.Settings.Accessibility.ColorOverrides.Preset;"
		 "useFor=FormLabelRole; wordWrap=false; buddy=colorPreset"},
		{"colorPreset", "VTOComboBox", "colorsGroupBox",
		 "in=colorsLayout; row=0; role=field; currentIndex=0;"
		 "items=Basic.Settings.Accessibility.ColorOverrides.Preset.Default|"
		 "Basic.Settings.Accessibility.ColorOverrides.Preset.ColorBlind1|"
		 "Basic.Settings.Accessibility.ColorOverrides.Preset.Custom"},
	};
	// The order is that of the form's rows, so keys[n - 1] belongs to row n; row 0 is the preset.
	const char *keys[] = {"SelectRed", "SelectGreen",      "SelectBlue",        "MixerGreen",    "MixerYellow",
			      "MixerRed",  "MixerGreenActive", "MixerYellowActive", "MixerRedActive"};
	// For n = 4 this expects colorSelectLabel_4 in row 4 with the text key ending in MixerGreen
	// and choose4 as its buddy, then the layout holding color4 and choose4.
	for (int n = 1; n <= 9; n++) {
		const std::string i = std::to_string(n);
		const std::string row = "in=colorsLayout; row=" + i + ";";
		rows.push_back({"colorSelectLabel_" + i, "VTOFormLabel", "colorsGroupBox",
				row + "role=label; text=Basic.Settings.Accessibility.ColorOverrides." + keys[n - 1] +
					"; useFor=FormLabelRole; buddy=choose" + i});
		// The parent here is the form layout, because a nested layout belongs to the outer one.
		// The swatch and button inside it still have the group box as parent, as layouts are never
		// parents of widgets.
		rows.push_back({"colorSelectLayout_" + i, "QHBoxLayout", "colorsLayout",
				row + "role=field; margins=0,0,0,0; items=color" + i + "|choose" + i});
		rows.push_back({"color" + i, "QLabel", "colorsGroupBox",
				"text=color here; alignment=AlignHCenter|AlignVCenter; minimumSize=80x0;"
				"sizePolicy=Preferred/Preferred"});
		rows.push_back({"choose" + i, "QPushButton", "colorsGroupBox",
				"text=Basic.PropertiesWindow.SelectColor; sizePolicy=Expanding/Preferred"});
	}
	const auto mismatches = walk(host->content(), rows);
	EXPECT_TRUE(mismatches.empty()) << vto::test::settingsform::report(mismatches);

	// Swatch and button share each row's width equally.
	for (int n = 1; n <= 9; n++) {
		// Stretch factors are not among the properties listed in the rows, so they are read from
		// each layout directly.
		auto *box = host->content()->findChild<QHBoxLayout *>(QStringLiteral("colorSelectLayout_%1").arg(n));
		ASSERT_NE(box, nullptr);
		EXPECT_EQ(box->stretch(0), 1);
		EXPECT_EQ(box->stretch(1), 1);
	}
}

TEST_F(AccessPageFormTest, StartsEnabledWithThePresetListOfThreeAndCustomLast)
{
	auto &ui = host->ui;
	for (QWidget *w : ui.accessPage->findChildren<QWidget *>()) {
		// Unnamed children and those starting with qt_ are made by Qt inside its own widgets, such
		// as a scroll area's viewport, and are not part of the form.
		const QString name = w->objectName();
		if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
			continue;
		SCOPED_TRACE(name.toStdString());
		EXPECT_TRUE(w->isEnabled());
		// isHidden reports only an explicit hide, so the check works although the dialog has not
		// been shown; isVisible would be false for every widget.
		EXPECT_FALSE(w->isHidden());
	}
	ASSERT_EQ(ui.colorPreset->count(), 3);
	EXPECT_EQ(ui.colorPreset->itemText(ui.colorPreset->count() - 1),
		  QStringLiteral("Basic.Settings.Accessibility.ColorOverrides.Preset.Custom"));
	// The entries carry no data, so code that uses this list can tell them apart only by index or
	// text.
	for (int i = 0; i < 3; i++)
		EXPECT_FALSE(ui.colorPreset->itemData(i).isValid()) << i;
	// The overrides switch stands above the group, not inside it.
	EXPECT_FALSE(ui.colorsGroupBox->isAncestorOf(ui.colorCheckBox));
	EXPECT_FALSE(ui.colorsGroupBox->isCheckable());
}

// Extra height goes to the spacer, so the switch and the group stay at the
// top; a page lower than the group scrolls.
TEST_F(AccessPageFormTest, ControlsStayAtTheTopAndALowPageScrolls)
{
	auto &ui = host->ui;
	// The page alone as a window, so that it takes the size given.
	std::unique_ptr<QWidget> page(ui.accessPage);
	// Without a parent the page becomes a window of its own. It no longer belongs to the form, and
	// the unique_ptr deletes it at the end of the test, before the fixture releases the host.
	page->setParent(nullptr);
	page->resize(700, 2000);
	page->show();
	// Layout requests are posted events, so they have to be handled before any position is read.
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
	EXPECT_EQ(ui.colorCheckBox->mapTo(page.get(), QPoint(0, 0)).y(), 0);
	// QRect's bottom is the last row inside the rectangle, so one more is the first row below it:
	// the two controls touch, with no spacing.
	EXPECT_EQ(ui.colorsGroupBox->geometry().top(), ui.colorCheckBox->geometry().bottom() + 1);
	// The page is 2000 high, so a group ending above 1000 shows that the spacer took the rest.
	EXPECT_LT(ui.colorsGroupBox->geometry().bottom(), 1000);

	page->resize(700, 120);
	QScrollBar *bar = ui.scrollArea_7->verticalScrollBar();
	// A maximum above 0 means that the contents are taller than the 120 pixels can show. The new
	// layout may take a few rounds of events, hence the wait.
	EXPECT_TRUE(vto::test::waitUntil([bar] { return bar->maximum() > 0; }, std::chrono::seconds(5)));
	EXPECT_GE(ui.color1->width(), 80);
}

// The page's rules of the dialog's style sheet reach their objects.
TEST_F(AccessPageFormTest, StyleSheetReachesTheColourRows)
{
	auto &ui = host->ui;
	vto_add_css(host->dialog.get(), {QStringLiteral("OBSBasicSettings")});
	// The widths of 194 below hold at a scale of 1 only, so the test stops here at any other
	// factor.
	ASSERT_DOUBLE_EQ(vto_css_scale_factor(host->dialog.get()), 1.0);
	host->dialog->resize(985, 775);
	host->dialog->show();
	// Pages of the stack that are not current stay invisible, and the wait on choose1 would then
	// run out.
	ui.settingsPages->setCurrentWidget(ui.accessPage);
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui.choose1->isVisible(); }, std::chrono::seconds(5)));
	for (QWidget *label :
	     {static_cast<QWidget *>(ui.colorPresetLabel), static_cast<QWidget *>(ui.colorSelectLabel_1),
	      static_cast<QWidget *>(ui.colorSelectLabel_9)}) {
		// Style sheet rules are applied when a widget is polished, so this makes sure of it before
		// the sizes are read.
		label->ensurePolished();
		// Minimum and maximum are equal, which fixes the width. The preset label and the first and
		// last colour labels stand for the whole column.
		EXPECT_EQ(label->minimumWidth(), 194) << label->objectName().toStdString();
		EXPECT_EQ(label->maximumWidth(), 194) << label->objectName().toStdString();
	}
	ui.choose5->ensurePolished();
	EXPECT_FALSE(ui.choose5->font().bold());
	ui.colorCheckBox->ensurePolished();
	EXPECT_EQ(ui.colorCheckBox->palette().color(QPalette::WindowText), QColor(Qt::white));
	// A check box elsewhere keeps the common colour.
	ui.confirmOnExit->ensurePolished();
	// The grey of this box, which is on another page, shows that the white above comes from a rule
	// limited to the accessibility switch.
	EXPECT_EQ(ui.confirmOnExit->palette().color(QPalette::WindowText), QColor(QStringLiteral("#e1e1e1")));
}

} // namespace
