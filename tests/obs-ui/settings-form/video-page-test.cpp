// The Video page of the settings form: its tree, the state it starts in, the
// frame-rate stack that follows its selector, and the ranges of its fields.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

using vto::test::settingsform::FormHost;
using vto::test::settingsform::Row;
using vto::test::settingsform::walk;

// Checks the Video page of the settings form by building the form and inspecting it through its
// generated ui members. The fixture constructs a new form for every test, so values one test types
// or sets never reach another. One test compares the page with a table of expected widgets and
// layouts, and the others drive the controls and read back pages, values and text. Most checks
// work on a form that has not been shown, because they read properties; only the end of the
// frame-rate test needs the dialog on screen.
class VideoPageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Qt cannot construct a widget before the application object exists, so this call has to
		// come ahead of the form.
		vto::test::app();
		host = std::make_unique<FormHost>();
	}

	std::unique_ptr<FormHost> host;
};

TEST_F(VideoPageTest, TreeMatchesTheTables)
{
	// Property text that several rows share is kept in strings and joined in, so a change to a
	// common alignment is made once.
	const std::string right = "labelAlignment=AlignRight|AlignTrailing|AlignVCenter";
	const std::string rightText = "alignment=AlignRight|AlignTrailing|AlignVCenter";
	const std::string fixedRates = "10|20|24 NTSC|25 PAL|29.97|30|48|50 PAL|59.94|60";
	// Each row gives an object name, its class, the name of its parent and the expected
	// properties, separated by semicolons. The parent of a nested layout is the layout that holds
	// it, as with horizontalLayout_42 in verticalLayout_31, while a widget names the widget that
	// owns it. Renaming an object in the form means changing its own row and also the parent,
	// buddy, items and pages entries that mention it.
	const std::vector<Row> rows = {
		{"videoPage", "QWidget", "settingsPages", ""},
		{"verticalLayout", "QVBoxLayout", "videoPage",
		 "margins=0,0,0,0; items=videoGeneral|20x0 Minimum/Expanding|videoMsg"},
		{"videoGeneral", "QGroupBox", "videoPage",
		 "title=Basic.Settings.Video; sizePolicy=Preferred/Maximum; minimumSize=0x100"},
		{"verticalLayout_31", "QVBoxLayout", "videoGeneral",
		 "spacing=6; margins=d,2,d,d; items=horizontalLayout_42|stackedWidgetVideoDuaOutput"},
		{"horizontalLayout_42", "QHBoxLayout", "verticalLayout_31",
		 "spacing=5; items=40x20 Expanding/Minimum|checkBoxDualOutput|labelDualOutputTooltip"},
		{"checkBoxDualOutput", "VTOCheckBox", "videoGeneral",
		 "text=DualOutput.Settings.Video.Switch; checked=false"},
		{"labelDualOutputTooltip", "QLabel", "videoGeneral",
		 "text=; toolTip=DualOutput.Settings.Video.Switch.Tooltip; useFor=(none)"},
		{"stackedWidgetVideoDuaOutput", "QStackedWidget", "videoGeneral",
		 "minimumSize=0x100; currentIndex=0; pages=page_14|page_15"},
		{"horizontalLayoutVideoNormal", "QVBoxLayout", "page_14",
		 "spacing=0; margins=0,0,0,0; items=widget_VideoNormal"},
		{"widget_VideoNormal", "QWidget", "page_14", ""},
		{"formLayout_3", "QFormLayout", "widget_VideoNormal", right + "; margins=0,0,0,0"},
		{"label_8", "QLabel", "widget_VideoNormal",
		 "in=formLayout_3; row=0; role=label; text=Basic.Settings.Video.BaseResolution; useFor=FormLabelRole;"
		 "minimumSize=170x0; buddy=baseResolution;" +
			 rightText},
		{"horizontalLayout_29", "QHBoxLayout", "formLayout_3",
		 "in=formLayout_3; row=0; role=field; spacing=6; items=baseResolution|baseAspect"},
		{"baseResolution", "VTOEditableComboBox", "widget_VideoNormal",
		 "editable=true; items=; currentText=; duplicatesEnabled=false; frame=true; "
		 "sizePolicy=Expanding/Fixed"},
		{"baseAspect", "QLabel", "widget_VideoNormal", "text=AspectRatio; useFor=WhiteLable"},
		{"outputResLabel", "QLabel", "widget_VideoNormal",
		 "in=formLayout_3; row=1; role=label; text=Basic.Settings.Video.ScaledResolution; useFor=FormLabelRole;"
		 "buddy=outputResolution"},
		{"outputResLayout", "QHBoxLayout", "formLayout_3",
		 "in=formLayout_3; row=1; role=field; spacing=6; items=outputResolution|scaledAspect"},
		{"outputResolution", "VTOEditableComboBox", "widget_VideoNormal",
		 "editable=true; items=; currentText=; sizePolicy=Expanding/Fixed"},
		{"scaledAspect", "QLabel", "widget_VideoNormal", "text=AspectRatio; useFor=(none)"},
		{"label_11", "QLabel", "widget_VideoNormal",
		 "in=formLayout_3; row=2; role=label; text=Basic.Settings.Video.DownscaleFilter; useFor=FormLabelRole;"
		 "buddy=downscaleFilter"},
		{"downscaleFilter", "VTOComboBox", "widget_VideoNormal", "in=formLayout_3; row=2; role=field; items="},
		{"fpsType", "VTOComboBox", "widget_VideoNormal",
		 "in=formLayout_3; row=3; role=label; currentIndex=0; useFor=(none);"
		 "items=Basic.Settings.Video.FPSCommon|Basic.Settings.Video.FPSInteger|Basic.Settings.Video."
		 "FPSFraction"},
		{"fpsTypes", "QStackedWidget", "widget_VideoNormal",
		 "in=formLayout_3; row=3; role=field; currentIndex=0; pages=page|page_3|page_2"},
		{"horizontalLayout_2", "QHBoxLayout", "page", "margins=0,0,0,0; items=fpsCommon"},
		{"fpsCommon", "VTOComboBox", "page", "items=" + fixedRates + "; currentIndex=0; currentText=10"},
		{"horizontalLayout_3", "QHBoxLayout", "page_3", "spacing=0; margins=0,0,0,0; items=fpsInteger"},
		{"fpsInteger", "VTOSpinBox", "page_3", "minimum=1; maximum=120; singleStep=1; value=30"},
		{"formLayout_4", "QFormLayout", "page_2",
		 "fieldGrowthPolicy=ExpandingFieldsGrow; " + right + "; margins=0,0,0,0"},
		{"label_12", "QLabel", "page_2",
		 "in=formLayout_4; row=0; role=label; text=Basic.Settings.Video.Numerator; useFor=(none); "
		 "buddy=(none)"},
		{"fpsNumerator", "VTOSpinBox", "page_2",
		 "in=formLayout_4; row=0; role=field; minimum=1; maximum=1000000; singleStep=1; value=30"},
		{"label_13", "QLabel", "page_2",
		 "in=formLayout_4; row=1; role=label; text=Basic.Settings.Video.Denominator; useFor=(none); "
		 "buddy=(none)"},
		{"fpsDenominator", "VTOSpinBox", "page_2",
		 "in=formLayout_4; row=1; role=field; minimum=1; maximum=1000000; singleStep=1; value=1"},
		{"horizontalLayout_12", "QVBoxLayout", "page_15",
		 "spacing=0; margins=0,0,0,0; items=tabWidgetDualOutputVideo"},
		{"tabWidgetDualOutputVideo", "QTabWidget", "page_15",
		 "currentIndex=0; tabs=tabVideoHorizontal|tabVideoVertical;"
		 "items=DualOutput.Settings.Video.Horizontal|DualOutput.Settings.Video.Vertical"},
		{"verticalLayoutVideoHorizontal", "QVBoxLayout", "tabVideoHorizontal",
		 "spacing=0; margins=0,0,0,0; items="},
		{"formLayout_15", "QFormLayout", "tabVideoVertical", right + "; margins=d,2,d,d"},
		{"label_20", "QLabel", "tabVideoVertical",
		 "in=formLayout_15; row=0; role=label; text=Basic.Settings.Video.BaseResolution; useFor=FormLabelRole;"
		 "minimumSize=170x0; buddy=baseResolution_2;" +
			 rightText},
		{"horizontalLayout_31", "QHBoxLayout", "formLayout_15",
		 "in=formLayout_15; row=0; role=field; spacing=6; items=baseResolution_2|baseAspect_2"},
		{"baseResolution_2", "VTOEditableComboBox", "tabVideoVertical",
		 "editable=true; items=1080x1920|720x1280; currentText=1080x1920; frame=true; "
		 "sizePolicy=Expanding/Fixed"},
		{"baseAspect_2", "QLabel", "tabVideoVertical", "text=AspectRatio; useFor=WhiteLable"},
		{"outputResLabel_2", "QLabel", "tabVideoVertical",
		 "in=formLayout_15; row=1; role=label; text=Basic.Settings.Video.ScaledResolution; "
		 "useFor=FormLabelRole;"
		 "buddy=outputResolution_2"},
		{"outputResLayout_2", "QHBoxLayout", "formLayout_15",
		 "in=formLayout_15; row=1; role=field; spacing=6; items=outputResolution_2|scaledAspect_2"},
		{"outputResolution_2", "VTOEditableComboBox", "tabVideoVertical",
		 "editable=true; items=1080x1920|720x1280; currentText=1080x1920; sizePolicy=Expanding/Fixed"},
		{"scaledAspect_2", "QLabel", "tabVideoVertical", "text=AspectRatio; useFor=(none)"},
		{"videoMsg", "QLabel", "videoPage",
		 "text=; wordWrap=true; sizePolicy=Preferred/Expanding; themeID=error; useFor=(none)"},
	};
	// All differences are collected first and then reported together, so one failing run shows
	// each row that is off. The report is built only when the expectation fails.
	const auto mismatches = walk(host->content(), rows);
	EXPECT_TRUE(mismatches.empty()) << vto::test::settingsform::report(mismatches);

	// Every widget of the page starts shown and enabled; pages of a stack
	// are hidden by the stack until they are current. Qt's own parts (tab
	// scroll buttons, "qt_" names) are left out.
	for (QWidget *w : host->ui.videoPage->findChildren<QWidget *>()) {
		// The filter keeps lower-case names, which drops unnamed widgets and Qt's capitalised
		// ones. The qt_ test is still needed because those names also start in lower case, and the
		// empty test must come first because front() needs at least one character. Tab pages are
		// skipped as well as stack pages, since QTabWidget keeps its pages in a stack of its own.
		const QString name = w->objectName();
		if (name.isEmpty() || !name.front().isLower() || name.startsWith(QLatin1String("qt_")) ||
		    qobject_cast<QStackedWidget *>(w->parentWidget()))
			continue;
		SCOPED_TRACE(w->objectName().toStdString());
		// isHidden() reads the widget's own state and not that of its ancestors. Controls on pages
		// that are not current are therefore checked too, and the dialog need not be shown.
		EXPECT_FALSE(w->isHidden());
		EXPECT_TRUE(w->isEnabled());
	}
}

// The rows that the dialog moves between the canvas tabs are plain
// label-and-field rows; the two rates fields sit at the top of their boxes.
TEST_F(VideoPageTest, MovableRowsAndTopAlignedRates)
{
	const auto &ui = host->ui;
	EXPECT_EQ(ui.formLayout_3->itemAt(2, QFormLayout::LabelRole)->widget(), ui.label_11);
	EXPECT_EQ(ui.formLayout_3->itemAt(2, QFormLayout::FieldRole)->widget(), ui.downscaleFilter);
	EXPECT_EQ(ui.formLayout_3->itemAt(3, QFormLayout::LabelRole)->widget(), ui.fpsType);
	EXPECT_EQ(ui.formLayout_3->itemAt(3, QFormLayout::FieldRole)->widget(), ui.fpsTypes);
	// Rows count from 0, so four rows make the rate row at index 3 the last one. A row added after
	// it would otherwise pass the checks above.
	EXPECT_EQ(ui.formLayout_3->rowCount(), 4);
	// This alignment belongs to the layout item and not to the widget, and the table's rows for
	// these layouts do not state it.
	EXPECT_EQ(ui.horizontalLayout_2->itemAt(0)->alignment(), Qt::AlignTop);
	EXPECT_EQ(ui.horizontalLayout_3->itemAt(0)->alignment(), Qt::AlignTop);
}

TEST_F(VideoPageTest, RateTypeShowsItsPageAndEveryPageKeepsItsValue)
{
	auto &ui = host->ui;
	// Index 5 of the fixed rates is "30", counting 10 as index 0. The four values set here all
	// differ from the starting ones, so a page switch that reset a field would show up below.
	ui.fpsCommon->setCurrentIndex(5);
	ui.fpsInteger->setValue(45);
	ui.fpsNumerator->setValue(60000);
	ui.fpsDenominator->setValue(1001);

	struct Step {
		int type;
		QWidget *page;
	};
	// Selector index and page name do not run in parallel: 1 shows page_3 and 2 shows page_2. The
	// selector starts at 0 and no two neighbouring steps are equal, so each step is a real index
	// change. The order also reaches page_2 and page_3 from two different pages each.
	const Step steps[] = {{1, ui.page_3}, {2, ui.page_2}, {0, ui.page}, {2, ui.page_2}, {1, ui.page_3}};
	for (const auto &step : steps) {
		SCOPED_TRACE(step.type);
		ui.fpsType->setCurrentIndex(step.type);
		EXPECT_EQ(ui.fpsTypes->currentWidget(), step.page);
		EXPECT_EQ(ui.fpsCommon->currentText(), QStringLiteral("30"));
		EXPECT_EQ(ui.fpsInteger->value(), 45);
		EXPECT_EQ(ui.fpsNumerator->value(), 60000);
		EXPECT_EQ(ui.fpsDenominator->value(), 1001);
	}
	// Only the shown page's fields are on screen.
	host->dialog->show();
	// isVisible() is true only if every ancestor is visible too, so the Video page must be the
	// current settings page before the fields can count as shown.
	ui.settingsPages->setCurrentWidget(ui.videoPage);
	// The loop ended on type 1, so this switches to the fraction page once more, now with the
	// dialog shown.
	ui.fpsType->setCurrentIndex(2);
	// Showing may take a while to come into effect, so the test waits up to five seconds for one
	// field of the page. If it never appears the test stops here, as the checks that follow would
	// mean nothing.
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui.fpsNumerator->isVisible(); }, std::chrono::seconds(5)));
	EXPECT_TRUE(ui.fpsDenominator->isVisible());
	EXPECT_FALSE(ui.fpsInteger->isVisible());
	EXPECT_FALSE(ui.fpsCommon->isVisible());
}

// Typed values stay in range: a digit that would pass the maximum is
// refused, a value set outside the range is brought to its nearer end.
TEST_F(VideoPageTest, NumericFieldsClampToTheirRanges)
{
	// The name is the object name used to look the box up, and the start value is what the form
	// gives it before any input.
	struct Case {
		const char *name;
		int minimum;
		int maximum;
		int start;
	};
	const Case cases[] = {
		{"fpsInteger", 1, 120, 30},
		{"fpsNumerator", 1, 1000000, 30},
		{"fpsDenominator", 1, 1000000, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The lookup goes through the QSpinBox base class and gives null when no such box exists.
		// The assertion then ends the whole test, so the remaining cases are not run.
		auto *box = host->content()->findChild<QSpinBox *>(QString::fromLatin1(c.name));
		ASSERT_NE(box, nullptr);
		EXPECT_EQ(box->value(), c.start);

		QLineEdit *edit = box->findChild<QLineEdit *>();
		ASSERT_NE(edit, nullptr);
		// Selecting everything makes the first key replace the old text instead of adding to it.
		edit->selectAll();
		// For fpsInteger the keys are 1, 2, 0, 0. The text grows to 120, and the last 0 is refused
		// because 1200 exceeds the maximum, which leaves 120.
		QTest::keyClicks(box, QString::number(c.maximum) + QStringLiteral("0"));
		QTest::keyClick(box, Qt::Key_Return);
		EXPECT_EQ(box->value(), c.maximum);

		// Below the range the text is not taken: the last value stays.
		edit->selectAll();
		// The typed text is 0 in all three cases. It stays in the editor as unfinished input until
		// Return, when the box goes back to its last valid value and does not move up to 1.
		QTest::keyClicks(box, QString::number(c.minimum - 1));
		QTest::keyClick(box, Qt::Key_Return);
		EXPECT_EQ(box->value(), c.maximum);

		// Setting a value in code behaves differently from typing: it clamps. With fpsInteger at
		// 120, setting 121 leaves 120, and setting 0 then gives 1.
		box->setValue(c.maximum + 1);
		EXPECT_EQ(box->value(), c.maximum);
		box->setValue(c.minimum - 1);
		EXPECT_EQ(box->value(), c.minimum);
	}
}

TEST_F(VideoPageTest, ResolutionFieldsTakeTypedText)
{
	auto &ui = host->ui;
	// The first two boxes start with no items, while baseResolution_2 starts with two, neither of
	// which is 1280x720. The loop thus covers free text both with and without a list behind it.
	for (QComboBox *box :
	     {static_cast<QComboBox *>(ui.baseResolution), static_cast<QComboBox *>(ui.outputResolution),
	      static_cast<QComboBox *>(ui.baseResolution_2)}) {
		SCOPED_TRACE(box->objectName().toStdString());
		// A combo box has a line edit only while it is editable, so this also guards the calls
		// below against null.
		ASSERT_NE(box->lineEdit(), nullptr);
		box->lineEdit()->selectAll();
		QTest::keyClicks(box->lineEdit(), QStringLiteral("1280x720"));
		EXPECT_EQ(box->currentText(), QStringLiteral("1280x720"));
	}
	// No Return was sent, so the typed text stayed in the editor and the list is as it began, with
	// 720x1280 second after 1080x1920. findText() would give -1 if the entry were gone.
	EXPECT_EQ(ui.baseResolution_2->findText(QStringLiteral("720x1280")), 1);
}

} // namespace
