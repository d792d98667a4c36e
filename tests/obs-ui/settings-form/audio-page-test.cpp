// The Audio page of the settings form without the dialog: its tree, the
// state it starts in, and the message labels that stay below the scrolling
// groups.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using vto::test::settingsform::FormHost;
using vto::test::settingsform::Row;
using vto::test::settingsform::walk;

// Checks the Audio page as the form builds it, from its static structure to its behaviour on
// screen. A table of expected rows goes through walk first; the next tests ask the layouts and
// lists directly for what they want spelled out, such as empty label cells and first entries. The
// last test shows the dialog at two heights and waits for the scroll range to settle before it
// compares positions. Each test works on its own form, built after the application object.
class AudioPageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Qt needs the application object before any widget is constructed, so the form comes
		// second.
		vto::test::app();
		host = std::make_unique<FormHost>();
	}

	// Filled anew for each test, so the texts and sizes set in one don't reach another.
	std::unique_ptr<FormHost> host;
};

TEST_F(AudioPageTest, TreeMatchesTheTables)
{
	const std::string group = "fieldGrowthPolicy=AllNonFixedFieldsGrow; "
				  "labelAlignment=AlignRight|AlignTrailing|AlignVCenter; margins=d,2,d,d";
	const std::string rightText = "alignment=AlignRight|AlignTrailing|AlignVCenter";
	// Holds the role as well as the property and ends in "; ", so it can stand in the middle of a
	// row: "row=1; " + formLabel + "text=..." needs no further separator. Text placed before it
	// must bring its own.
	const std::string formLabel = "role=label; useFor=FormLabelRole; ";
	// Entries in an items list are ordered and parted by "|", so sampleRate must offer 44.1 kHz
	// before 48 kHz. An empty "items=" expects a list with no entries, as for the device lists.
	// The two message labels differ in themeID, error for the first and warning for the second.
	const std::vector<Row> rows = {
		{"audioPage", "QWidget", "settingsPages", ""},
		{"formLayout3", "QVBoxLayout", "audioPage",
		 "spacing=0; margins=0,0,0,0; items=scrollArea_50|audioMsg|audioMsg_2"},
		{"scrollArea_50", "QScrollArea", "audioPage",
		 "frameShape=NoFrame; frameShadow=Plain; widgetResizable=true"},
		{"scrollAreaWidgetContents_50", "QWidget", "scrollArea_50", ""},
		{"widget_50", "QFrame", "scrollAreaWidgetContents_50", ""},
		{"audioGeneralGroupBox", "QGroupBox", "widget_50", "title=Basic.Settings.General"},
		{"audioDevicesGroupBox", "QGroupBox", "widget_50", "title=Basic.Settings.Audio.Devices"},
		{"audioMetersGroupBox", "QGroupBox", "widget_50", "title=Basic.Settings.Audio.Meters"},
		{"audioAdvGroupBox", "QGroupBox", "widget_50", "title=Basic.Settings.Advanced"},
		{"audioHotkeysGroupBox", "QGroupBox", "widget_50", "title=Basic.Settings.Hotkeys"},
		{"formLayout_52", "QFormLayout", "audioGeneralGroupBox", group},
		{"label_14", "QLabel", "audioGeneralGroupBox",
		 "in=formLayout_52; row=0; " + formLabel +
			 "text=Basic.Settings.Audio.SampleRate; minimumSize=170x0; buddy=sampleRate; " + rightText},
		{"sampleRate", "VTOComboBox", "audioGeneralGroupBox",
		 "in=formLayout_52; row=0; role=field; items=44.1 kHz|48 kHz; currentIndex=0"},
		{"label_15", "QLabel", "audioGeneralGroupBox",
		 "in=formLayout_52; row=1; " + formLabel + "text=Basic.Settings.Audio.Channels; buddy=channelSetup"},
		{"channelSetup", "VTOComboBox", "audioGeneralGroupBox",
		 "in=formLayout_52; row=1; role=field; items=Mono|Stereo|2.1|4.0|4.1|5.1|7.1; currentIndex=0"},
		{"formLayout_53", "QFormLayout", "audioDevicesGroupBox", group},
		{"label_2", "QLabel", "audioDevicesGroupBox",
		 "in=formLayout_53; row=0; " + formLabel +
			 "text=Basic.Settings.Audio.DesktopDevice; minimumSize=170x0; " +
			 "buddy=desktopAudioDevice1; " + rightText},
		{"desktopAudioDevice1", "VTOComboBox", "audioDevicesGroupBox",
		 "in=formLayout_53; row=0; role=field; items="},
		{"label_3", "QLabel", "audioDevicesGroupBox",
		 "in=formLayout_53; row=1; " + formLabel + "text=Basic.Settings.Audio.DesktopDevice2; " +
			 "buddy=desktopAudioDevice2; " + rightText},
		{"desktopAudioDevice2", "VTOComboBox", "audioDevicesGroupBox",
		 "in=formLayout_53; row=1; role=field; items="},
		{"label_4", "QLabel", "audioDevicesGroupBox",
		 "in=formLayout_53; row=2; " + formLabel +
			 "text=Basic.Settings.Audio.AuxDevice; buddy=auxAudioDevice1"},
		{"auxAudioDevice1", "VTOComboBox", "audioDevicesGroupBox",
		 "in=formLayout_53; row=2; role=field; items="},
		{"label_5", "QLabel", "audioDevicesGroupBox",
		 "in=formLayout_53; row=3; " + formLabel +
			 "text=Basic.Settings.Audio.AuxDevice2; buddy=auxAudioDevice2"},
		{"auxAudioDevice2", "VTOComboBox", "audioDevicesGroupBox",
		 "in=formLayout_53; row=3; role=field; items="},
		{"label_6", "QLabel", "audioDevicesGroupBox",
		 "in=formLayout_53; row=4; " + formLabel +
			 "text=Basic.Settings.Audio.AuxDevice3; buddy=auxAudioDevice3"},
		{"auxAudioDevice3", "VTOComboBox", "audioDevicesGroupBox",
		 "in=formLayout_53; row=4; role=field; items="},
		{"label_67", "QLabel", "audioDevicesGroupBox",
		 "in=formLayout_53; row=5; " + formLabel +
			 "text=Basic.Settings.Audio.AuxDevice4; buddy=auxAudioDevice4"},
		{"auxAudioDevice4", "VTOComboBox", "audioDevicesGroupBox",
		 "in=formLayout_53; row=5; role=field; items="},
		{"formLayout_54", "QFormLayout", "audioMetersGroupBox", group},
		{"label_65", "QLabel", "audioMetersGroupBox",
		 "in=formLayout_54; row=0; " + formLabel +
			 "text=Basic.Settings.Audio.MeterDecayRate; minimumSize=170x0; " + "buddy=meterDecayRate; " +
			 rightText},
		{"meterDecayRate", "VTOComboBox", "audioMetersGroupBox",
		 "in=formLayout_54; row=0; role=field; currentIndex=0; items=Basic.Settings.Audio.MeterDecayRate.Fast|"
		 "Basic.Settings.Audio.MeterDecayRate.Medium|Basic.Settings.Audio.MeterDecayRate.Slow"},
		{"label_66", "QLabel", "audioMetersGroupBox",
		 "in=formLayout_54; row=1; " + formLabel +
			 "text=Basic.Settings.Audio.PeakMeterType; buddy=peakMeterType"},
		{"peakMeterType", "VTOComboBox", "audioMetersGroupBox",
		 "in=formLayout_54; row=1; role=field; currentIndex=0; "
		 "items=Basic.Settings.Audio.PeakMeterType.SamplePeak|"
		 "Basic.Settings.Audio.PeakMeterType.TruePeak"},
		{"formLayout_56", "QFormLayout", "audioAdvGroupBox", group},
		{"monitoringDeviceLabel", "QLabel", "audioAdvGroupBox",
		 "in=formLayout_56; row=0; " + formLabel +
			 "text=Basic.Settings.Advanced.Audio.MonitoringDevice; buddy=monitoringDevice"},
		{"monitoringDevice", "VTOComboBox", "audioAdvGroupBox", "in=formLayout_56; row=0; role=field; items="},
		{"disableAudioDucking", "VTOCheckBox", "audioAdvGroupBox",
		 "text=Basic.Settings.Advanced.Audio.DisableAudioDucking; checked=false"},
		{"lowLatencyBuffering", "VTOCheckBox", "audioAdvGroupBox",
		 "in=formLayout_56; row=2; role=field; text=Basic.Settings.Audio.LowLatencyBufferingMode; "
		 "checked=false"},
		{"audioSourceLayout", "QFormLayout", "audioHotkeysGroupBox", group},
		{"audioMsg", "QLabel", "audioPage",
		 "text=; wordWrap=true; sizePolicy=Ignored/Ignored; themeID=error; useFor=(none)"},
		{"audioMsg_2", "QLabel", "audioPage",
		 "text=; wordWrap=true; sizePolicy=Ignored/Ignored; themeID=warning; useFor=(none)"},
	};
	// An empty result means that each row matched; otherwise the report names the differences from
	// the whole table at once.
	const auto mismatches = walk(host->content(), rows);
	EXPECT_TRUE(mismatches.empty()) << vto::test::settingsform::report(mismatches);
}

// The group stack, the ducking box's own box in the label-less column, and
// the hotkeys group, which holds no rows before the dialog adds them.
TEST_F(AudioPageTest, GroupsStackAboveTheSpacerAndTheHotkeysGroupStartsEmpty)
{
	const auto &ui = host->ui;
	QLayout *stack = ui.widget_50->layout();
	ASSERT_NE(stack, nullptr);
	// Top to bottom, as on the page. The index in this array is also the index of the layout item
	// it is compared with.
	const QWidget *order[] = {ui.audioGeneralGroupBox, ui.audioDevicesGroupBox, ui.audioMetersGroupBox,
				  ui.audioAdvGroupBox, ui.audioHotkeysGroupBox};
	// Five groups and the spacer. This has to be an assertion that stops the test, because itemAt
	// returns null past the end and the loop below dereferences the result.
	ASSERT_EQ(stack->count(), 6);
	EXPECT_EQ(stack->spacing(), 0);
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(stack->itemAt(i)->widget(), order[i]) << i;
	// spacerItem returns null for an item that holds a widget, so a group added after the spacer
	// is caught by the next line.
	QSpacerItem *spacer = stack->itemAt(5)->spacerItem();
	ASSERT_NE(spacer, nullptr);
	EXPECT_EQ(spacer->sizeHint(), QSize(20, 0));
	// Expanding in the vertical direction lets the spacer take the height the groups don't need,
	// though its own hint is 0 high.
	EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

	// Ducking: alone in a vertical box in row 1's field, nothing in its
	// label column; low-latency buffering likewise without a label.
	QLayoutItem *duckingCell = ui.formLayout_56->itemAt(1, QFormLayout::FieldRole);
	ASSERT_NE(duckingCell, nullptr);
	// If the check box were placed straight into the cell, layout() would be null, the cast would
	// pass the null on and the assertion would stop the test before count() is called.
	auto *duckingBox = qobject_cast<QVBoxLayout *>(duckingCell->layout());
	ASSERT_NE(duckingBox, nullptr);
	ASSERT_EQ(duckingBox->count(), 1);
	EXPECT_EQ(duckingBox->itemAt(0)->widget(), ui.disableAudioDucking);
	EXPECT_EQ(duckingBox->spacing(), 0);
	EXPECT_EQ(duckingBox->contentsMargins().top(), 0);
	// itemAt returns null for a cell that holds nothing. An empty placeholder label would take up
	// the cell and fail here, in row 1 as in row 2.
	EXPECT_EQ(ui.formLayout_56->itemAt(1, QFormLayout::LabelRole), nullptr);
	EXPECT_EQ(ui.formLayout_56->itemAt(2, QFormLayout::LabelRole), nullptr);

	// The table test only shows that this layout exists; the missing rows are checked here.
	EXPECT_EQ(ui.audioSourceLayout->rowCount(), 0);
}

// Before the dialog loads anything, the lists show their first entries:
// the fast decay and the sample peak, Mono and 44.1 kHz.
TEST_F(AudioPageTest, ListsStartOnTheirFirstEntries)
{
	const auto &ui = host->ui;
	// Compares the text shown and not the index, so reordering the entries fails even while the
	// index stays 0. The meter lists show their lookup keys, since no locale text replaces them
	// here.
	EXPECT_EQ(ui.sampleRate->currentText(), QStringLiteral("44.1 kHz"));
	EXPECT_EQ(ui.channelSetup->currentText(), QStringLiteral("Mono"));
	EXPECT_EQ(ui.meterDecayRate->currentText(), QStringLiteral("Basic.Settings.Audio.MeterDecayRate.Fast"));
	EXPECT_EQ(ui.peakMeterType->currentText(), QStringLiteral("Basic.Settings.Audio.PeakMeterType.SamplePeak"));
	for (QWidget *w : ui.audioPage->findChildren<QWidget *>()) {
		const QString name = w->objectName();
		// Leaves out Qt's own helpers, some of which, such as unused scroll bar containers, are
		// hidden for reasons that have nothing to do with the form.
		if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
			continue;
		SCOPED_TRACE(name.toStdString());
		EXPECT_FALSE(w->isHidden());
		// Holds without exceptions on this page: a control that is to start disabled would need
		// one here.
		EXPECT_TRUE(w->isEnabled());
	}
}

// Taller groups than the page scroll inside the area; the messages stay
// below it on screen, and with room to spare the groups keep to the top.
TEST_F(AudioPageTest, MessagesStayBelowTheScrollingGroups)
{
	auto &ui = host->ui;
	// A page that is not the current one stays hidden, and the wait for audioMsg_2 would then run
	// out after five seconds.
	ui.settingsPages->setCurrentWidget(ui.audioPage);
	ui.audioMsg->setText(QStringLiteral("an error"));
	ui.audioMsg_2->setText(QStringLiteral("a warning"));
	// With Ignored policies the labels ask for no height even with a text. The minimum of 20 gives
	// each a real rectangle, without which the order of the two would say little.
	ui.audioMsg->setMinimumHeight(20);
	ui.audioMsg_2->setMinimumHeight(20);
	// 300 is too low for the five groups, so the area has to scroll. The wait for a scroll range
	// above 0 confirms this before any position is compared.
	host->dialog->resize(700, 300);
	host->dialog->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui.audioMsg_2->isVisible(); }, std::chrono::seconds(5)));
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui.scrollArea_50->verticalScrollBar()->maximum() > 0; },
					 std::chrono::seconds(5)));
	// Read only after both waits, when the layout has settled. The area and the two messages share
	// the page as parent, so their rectangles use the same coordinates.
	const QRect area = ui.scrollArea_50->geometry();
	EXPECT_GE(ui.audioMsg->geometry().top(), area.bottom());
	EXPECT_GE(ui.audioMsg_2->geometry().top(), ui.audioMsg->geometry().bottom());
	// The second message must end inside the page, which shows that the groups scroll and don't
	// push it out of view.
	EXPECT_LE(ui.audioMsg_2->geometry().bottom(), ui.audioPage->height());

	// Now there is more height than the groups need. The scroll maximum drops to 0 once the
	// contents fit, which is the sign that the new size has been laid out.
	host->dialog->resize(900, 1600);
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui.scrollArea_50->verticalScrollBar()->maximum() == 0; },
					 std::chrono::seconds(5)));
	EXPECT_EQ(ui.audioGeneralGroupBox->geometry().top(), 0);
	// More than 20 rows must stay free under the last group. In a contents frame 1400 high, for
	// example, its bottom has to lie above 1380; groups stretched to fill the frame would end at
	// 1399 and fail.
	EXPECT_LT(ui.audioHotkeysGroupBox->geometry().bottom(), ui.widget_50->height() - 20);
}

} // namespace
