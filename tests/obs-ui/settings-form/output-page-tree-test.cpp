// The Output page of the settings form against its tables: the top rows and
// the simple mode, the advanced streaming and recording tabs, the custom
// output page, the audio tracks and the replay buffer tab. Texts are read as
// the keys they start with (no translator is installed).

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <chrono>

namespace outputpagetree {

using vto::test::settingsform::FormHost;
using vto::test::settingsform::report;
using vto::test::settingsform::Row;
using vto::test::settingsform::walk;

// The checks shared by many rows, spelled once.
const std::string kFormLabel = "useFor=FormLabelRole; ";
// The shared pieces are std::string objects, so a row can join them and further literals with
// plain +, as in kFormLabel + kRightLabel + "text=...". They end in a separator for the same
// reason: without it the last value of one piece would run into the first key of the next.
const std::string kRightLabel = "minimumSize=170x0; alignment=AlignTrailing|AlignVCenter; ";
// Used for the two simple mode forms, the standard recording form, the custom output form and the
// six audio track forms, so a change here moves the expectation for them together. Forms that
// differ spell their own list: advOutTopLayout has the same growth and label alignment but zero
// margins.
const std::string kSectionForm = "fieldGrowthPolicy=AllNonFixedFieldsGrow; labelAlignment=AlignTrailing|AlignVCenter;"
				 "margins=9,2,9,9; ";
// The order matters as well as the values, because the rows that use this list also expect
// currentIndex=8 with currentText=192. Counting from 0, the entries run 32, 48, 64, 80, 96, 112,
// 128, 160, 192, so index 8 is 192. An entry added before 192 would need a new index in those
// rows.
const std::string kBitrates = "items=32|48|64|80|96|112|128|160|192|256|320; ";
// The widgetResizable part is more than looks: it lets the contents widget stretch to the height
// of the viewport. Without it there would be no spare height below the groups for the last test to
// wait for.
const std::string kNoFrame = "frameShape=NoFrame; frameShadow=Plain; widgetResizable=true; ";
// Zero margins on the layout of a scroll area's contents put its first group at y 0, and zero
// spacing puts the next group right below it. The geometry checks of the last test expect exactly
// that.
const std::string kZero = "spacing=0; margins=0,0,0,0; ";

// GoogleTest builds a new fixture object for each test, so each one walks a form of its own. That
// is why the tests that hide rows, insert a label or resize the dialog need not undo what they
// did.
class OutputPageTreeTest : public ::testing::Test {
protected:
	// The form is made here rather than in a constructor, so host is null until SetUp has run. The
	// tests and expectRows use it without a check.
	void SetUp() override
	{
		// Qt needs an application object before the first widget is created, so this call has to
		// stay ahead of the FormHost.
		vto::test::app();
		host = std::make_unique<FormHost>();
	}

	// Takes a table where a row gives the object's name, its class, the object it belongs to and a
	// list of key=value checks split by semicolons. For example, service must be a VTOComboBox in
	// widget, standing in the field cell of row 0 of formLayout_5, and the bare "items=" expects
	// it to have no entries.
	void expectRows(const std::vector<Row> &rows)
	{
		// The walk gathers its mismatches in a list instead of stopping at the first, so one run
		// shows the differing rows together.
		const auto mismatches = walk(host->content(), rows);
		// EXPECT rather than ASSERT lets the caller go on to its own checks after a mismatch. The
		// report text is built only on failure, since GoogleTest evaluates the streamed part only
		// then.
		EXPECT_TRUE(mismatches.empty()) << report(mismatches);
	}

	// Owns the form, its dialog and the ui pointers that the tests reach through it. They are gone
	// when the fixture object is destroyed, so no pointer taken from host->ui may outlive the
	// test.
	std::unique_ptr<FormHost> host;
};

// Covers the shell around both modes. The frame stacks the notice box, the service rows and
// outputModePages, whose page 0 is the simple mode and page 1 the advanced one. The order of a
// "pages=" list is therefore part of the check, and it agrees with the order of the entries in
// outputMode: Simple, then Adv.
TEST_F(OutputPageTreeTest, TopRowsAndModeStack)
{
	// The server row has one label but two possible fields, so its field cell holds a stack:
	// page_4 with the combo box and page_5 with the line edit. The rows for server and
	// customServer name their page as the owner, while serverLabel and stackedWidget_3 share row 1
	// of formLayout_5.
	expectRows({
		{"outputPage", "QWidget", "settingsPages", "sizePolicy=Expanding/Preferred"},
		{"frame", "QFrame", "outputPage", "in=verticalLayout_outputPage"},
		{"verticalLayout_frame", "QVBoxLayout", "frame",
		 kZero + "items=multitrackVideoNoticeBox|widget|outputModePages"},
		{"multitrackVideoNoticeBox", "QFrame", "frame", "noticeFrame=true"},
		{"multitrackVideoNotice", "QLabel", "multitrackVideoNoticeBox",
		 "text=Basic.Settings.MultitrackVideoDisabledSettings; alignment=AlignCenter; useFor=(none)"},
		{"widget", "QFrame", "frame", ""},
		{"formLayout_5", "QFormLayout", "widget",
		 "fieldGrowthPolicy=AllNonFixedFieldsGrow; horizontalSpacing=0; verticalSpacing=6; margins=0,0,0,0"},
		{"serviceLabel", "QLabel", "widget",
		 kFormLabel +
			 "in=formLayout_5; row=0; role=label; text=Basic.AutoConfig.StreamPage.Service; buddy=(none)"},
		{"service", "VTOComboBox", "widget", "in=formLayout_5; row=0; role=field; items="},
		{"serverLabel", "QLabel", "widget",
		 kFormLabel +
			 "in=formLayout_5; row=1; role=label; text=Basic.AutoConfig.StreamPage.Server; buddy=(none)"},
		{"stackedWidget_3", "QStackedWidget", "widget",
		 "in=formLayout_5; row=1; role=field; sizePolicy=Preferred/Fixed; pages=page_4|page_5; currentIndex=0"},
		{"page_4", "QWidget", "stackedWidget_3", "sizePolicy=Preferred/Fixed"},
		{"page_5", "QWidget", "stackedWidget_3", "sizePolicy=Preferred/Fixed"},
		{"server", "VTOComboBox", "page_4", "items="},
		{"customServer", "VTOLineEdit", "page_5", "text="},
		{"outputModeLabel", "QLabel", "widget",
		 kFormLabel + "in=formLayout_5; row=2; role=label; text=Basic.Settings.Output.Mode; minimumSize=170x0;"
			      "alignment=AlignLeading|AlignVCenter; buddy=outputMode"},
		{"outputMode", "VTOComboBox", "widget",
		 "in=formLayout_5; row=2; role=field; sizePolicy=Expanding/Fixed; currentIndex=0;"
		 "items=Basic.Settings.Output.Mode.Simple|Basic.Settings.Output.Mode.Adv"},
		{"label_24", "QLabel", "widget",
		 "in=formLayout_5; row=3; role=label; text=; useFor=(none); buddy=(none)"},
		{"severiceExplainLabel", "QLabel", "widget",
		 "in=formLayout_5; row=3; role=field; text=setting.service.explain; wordWrap=true"},
		{"outputModePages", "QStackedWidget", "frame", "pages=easyOutputsPage|advOutputsPage; currentIndex=0"},
	});
}

// Walks the simple mode from its scroll area down through the streaming, multitrack, recording and
// replay buffer groups. Widgets that sit in a box of their own have no "in", "row" or "role" check
// here, because their direct layout is that box and not the form;
// SimplePageRowsWithBoxesKeepTheirCells checks those cells.
TEST_F(OutputPageTreeTest, SimplePage)
{
	// The third column follows ownership, not layout nesting. A nested layout such as
	// horizontalLayout_5 belongs to the layout around it, but the widgets inside belong to the
	// group box, because Qt layouts never become parents of widgets. Scroll areas are a special
	// case: Qt keeps the contents under an inner viewport, yet the row for
	// scrollAreaWidgetContents_3 names simpleOutScroll. In an "items=" list an unnamed spacer is
	// written as its size and policies, as in "20x0 Minimum/Expanding".
	expectRows({
		{"easyOutputsPage", "QWidget", "outputModePages", ""},
		{"simpleOutScroll", "QScrollArea", "easyOutputsPage", kNoFrame},
		{"verticalLayout_easyOutputsPage", "QVBoxLayout", "easyOutputsPage",
		 kZero + "items=simpleOutScroll|simpleOutInfoLayout"},
		{"simpleOutInfoLayout", "QVBoxLayout", "verticalLayout_easyOutputsPage", "spacing=0; items="},
		{"scrollAreaWidgetContents_3", "QWidget", "simpleOutScroll", "sizePolicy=Preferred/Preferred"},
		{"verticalLayout_52", "QVBoxLayout", "scrollAreaWidgetContents_3",
		 kZero + "items=simpleStreamingGroupBox|multitrackVideoGroupBox|simpleRecordingGroupBox|"
			 "simpleReplayBuf|"
			 "simpleOutputContainer|20x0 Minimum/Expanding"},
		{"simpleOutputContainer", "QFrame", "scrollAreaWidgetContents_3", "minimumSize=0x0"},
		{"verticalLayout_4", "QVBoxLayout", "simpleOutputContainer", kZero + "items="},

		{"simpleStreamingGroupBox", "QGroupBox", "scrollAreaWidgetContents_3",
		 "title=Basic.Settings.Output.Adv.Streaming; checkable=false"},
		{"simpleStreamingLayout", "QFormLayout", "simpleStreamingGroupBox", kSectionForm},
		{"simpleOutputVBitrateLabel", "QLabel", "simpleStreamingGroupBox",
		 kFormLabel + kRightLabel +
			 "text=Basic.Settings.Output.VideoBitrate; wordWrap=true; buddy=simpleOutputVBitrate"},
		{"simpleOutputVBitrate", "VTOSpinBox", "simpleStreamingGroupBox",
		 "minimum=200; maximum=1000000; value=2000; singleStep=1; suffix="},
		{"simpleOutputABitrateLabel", "QLabel", "simpleStreamingGroupBox",
		 kFormLabel + "in=simpleStreamingLayout; row=2; role=label; text=Basic.Settings.Output.AudioBitrate;"
			      "buddy=simpleOutputABitrate"},
		{"simpleOutputABitrate", "VTOComboBox", "simpleStreamingGroupBox",
		 kBitrates + "in=simpleStreamingLayout; row=2; role=field; currentIndex=8; currentText=192"},
		{"simpleOutStrEncoderLabel", "QLabel", "simpleStreamingGroupBox",
		 kFormLabel + "row=3; role=label; text=Basic.Settings.Output.Encoder.Video; buddy=simpleOutStrEncoder"},
		{"simpleOutStrEncoder", "VTOComboBox", "simpleStreamingGroupBox", "row=3; role=field; items="},
		{"simpleOutPresetLabel", "QLabel", "simpleStreamingGroupBox",
		 kFormLabel + "row=4; role=label; text=Basic.Settings.Output.EncoderPreset; buddy=simpleOutPreset"},
		{"simpleOutPreset", "VTOComboBox", "simpleStreamingGroupBox", "row=4; role=field; items="},
		{"simpleOutAdvanced", "VTOCheckBox", "simpleStreamingGroupBox",
		 "in=simpleStreamingLayout; row=5; role=field; text=Basic.Settings.Output.Advanced; checked=true"},
		{"simpleOutCustomLabel", "QLabel", "simpleStreamingGroupBox",
		 kFormLabel +
			 "row=6; role=label; text=Basic.Settings.Output.CustomEncoderSettings; buddy=simpleOutCustom;"
			 "hidden=false"},
		{"simpleOutCustom", "VTOLineEdit", "simpleStreamingGroupBox", "row=6; role=field; text=; hidden=false"},
		{"simpleOutStrAEncoderLabel", "QLabel", "simpleStreamingGroupBox",
		 kFormLabel + "text=Basic.Settings.Output.Encoder.Audio; buddy=simpleOutStrAEncoder"},
		{"simpleOutStrAEncoder", "VTOComboBox", "simpleStreamingGroupBox", "items="},

		{"multitrackVideoGroupBox", "QGroupBox", "scrollAreaWidgetContents_3",
		 "title=Basic.Settings.Stream.MultitrackVideoLabel"},
		{"formLayout", "QFormLayout", "multitrackVideoGroupBox", ""},
		{"label_19", "QLabel", "multitrackVideoGroupBox",
		 "in=formLayout; row=0; role=label; text=; useFor=(none)"},
		{"multitrackVideoInfo", "QLabel", "multitrackVideoGroupBox",
		 "in=formLayout; row=0; role=field; text=MultitrackVideo.Info; textFormat=RichText; wordWrap=true;"
		 "openExternalLinks=true; sizePolicy=Expanding/Preferred"},
		{"enableMultitrackVideo", "VTOCheckBox", "multitrackVideoGroupBox",
		 "row=1; role=field; text=Basic.Settings.Stream.EnableMultitrackVideo; checked=false"},
		{"multitrackVideoMaximumAggregateBitrateLabel", "QLabel", "multitrackVideoGroupBox",
		 kFormLabel + "row=2; role=label; text=Basic.Settings.Stream.MultitrackVideoMaximumAggregateBitrate"},
		{"hBoxLayout_3", "QHBoxLayout", "formLayout",
		 "row=2; role=field; spacing=6; margins=0,0,0,0;"
		 "items=multitrackVideoMaximumAggregateBitrateAuto|multitrackVideoMaximumAggregateBitrate"},
		{"multitrackVideoMaximumAggregateBitrateAuto", "VTOCheckBox", "multitrackVideoGroupBox",
		 "text=Basic.Settings.Stream.MultitrackVideoMaximumAggregateBitrateAuto; checked=false"},
		{"multitrackVideoMaximumAggregateBitrate", "QSpinBox", "multitrackVideoGroupBox",
		 "suffix=\" Kbps\"; minimum=0; maximum=1000000; singleStep=50; value=0;"
		 "sizePolicy=MinimumExpanding/Fixed"},
		{"multitrackVideoMaximumVideoTracksLabel", "QLabel", "multitrackVideoGroupBox",
		 kFormLabel + "row=3; role=label; text=Basic.Settings.Stream.MultitrackVideoMaximumVideoTracks"},
		{"hBoxLayout_4", "QHBoxLayout", "formLayout",
		 "row=3; role=field; spacing=6; margins=0,0,0,0;"
		 "items=multitrackVideoMaximumVideoTracksAuto|multitrackVideoMaximumVideoTracks"},
		{"multitrackVideoMaximumVideoTracksAuto", "VTOCheckBox", "multitrackVideoGroupBox",
		 "text=Basic.Settings.Stream.MultitrackVideoMaximumVideoTracksAuto; checked=false;"
		 "sizePolicy=Minimum/Fixed"},
		{"multitrackVideoMaximumVideoTracks", "QSpinBox", "multitrackVideoGroupBox",
		 "suffix=; minimum=0; maximum=100; singleStep=1; value=0; sizePolicy=MinimumExpanding/Fixed"},
		{"multitrackVideoStreamDumpEnable", "VTOCheckBox", "multitrackVideoGroupBox",
		 "row=4; role=field; text=Basic.Settings.Stream.MultitrackVideoStreamDumpEnable; checked=false"},
		{"multitrackVideoConfigOverrideEnable", "VTOCheckBox", "multitrackVideoGroupBox",
		 "row=5; role=field; text=Basic.Settings.Stream.MultitrackVideoConfigOverrideEnable; checked=false"},
		{"multitrackVideoConfigOverrideLabel", "QLabel", "multitrackVideoGroupBox",
		 kFormLabel + "row=6; role=label; text=Basic.Settings.Stream.MultitrackVideoConfigOverride"},
		{"multitrackVideoConfigOverride", "QPlainTextEdit", "multitrackVideoGroupBox",
		 "row=6; role=field; plainText=; sizePolicy=Expanding/Expanding"},

		{"simpleRecordingGroupBox", "QGroupBox", "scrollAreaWidgetContents_3",
		 "title=Basic.Settings.Output.Adv.Recording"},
		{"formLayout_6", "QFormLayout", "simpleRecordingGroupBox", kSectionForm},
		{"label_18", "QLabel", "simpleRecordingGroupBox",
		 kFormLabel + "text=Basic.Settings.Output.Simple.SavePath; minimumSize=170x0;"
			      "alignment=AlignLeading|AlignVCenter; wordWrap=true; buddy=simpleOutputPath"},
		{"horizontalLayout_5", "QHBoxLayout", "formLayout_6",
		 "row=0; role=field; spacing=10; items=simpleOutputPath|simpleOutputBrowse"},
		{"simpleOutputPath", "QLineEdit", "simpleRecordingGroupBox", "text="},
		{"simpleOutputBrowse", "QPushButton", "simpleRecordingGroupBox", "text=Browse"},
		{"simpleNoSpace", "VTOCheckBox", "simpleRecordingGroupBox",
		 "row=1; role=field; text=Basic.Settings.Output.NoSpaceFileName; checked=true"},
		{"label_26", "QLabel", "simpleRecordingGroupBox",
		 kFormLabel + "row=2; role=label; text=Basic.Settings.Output.Simple.RecordingQuality;"
			      "buddy=simpleOutRecQuality"},
		{"simpleOutRecQuality", "VTOComboBox", "simpleRecordingGroupBox", "row=2; role=field; items="},
		{"simpleOutRecFormatLabel", "QLabel", "simpleRecordingGroupBox",
		 kFormLabel + "row=3; role=label; text=Basic.Settings.Output.Format; buddy=simpleOutRecFormat"},
		{"simpleOutRecFormat", "VTOComboBox", "simpleRecordingGroupBox",
		 "row=3; role=field; items=; currentIndex=-1"},
		{"simpleOutRecEncoderLabel", "QLabel", "simpleRecordingGroupBox",
		 kFormLabel + "row=4; role=label; text=Basic.Settings.Output.Encoder.Video; buddy=simpleOutRecEncoder"},
		{"simpleOutRecEncoder", "VTOComboBox", "simpleRecordingGroupBox", "row=4; role=field; items="},
		{"simpleOutRecAEncoderLabel", "QLabel", "simpleRecordingGroupBox",
		 kFormLabel +
			 "row=5; role=label; text=Basic.Settings.Output.Encoder.Audio; buddy=simpleOutRecAEncoder"},
		{"simpleOutRecAEncoder", "VTOComboBox", "simpleRecordingGroupBox", "row=5; role=field; items="},
		{"simplerectrack_label", "QLabel", "simpleRecordingGroupBox",
		 kFormLabel + "text=Basic.Settings.Output.Simple.RecAudioTrack; buddy=(none)"},
		{"simpleRecTrackWidget", "QStackedWidget", "simpleRecordingGroupBox",
		 "sizePolicy=Maximum/Preferred; pages=simpleRecTracks|simpleFlvTracks; currentIndex=0"},
		{"simpleRecTracks", "QWidget", "simpleRecTrackWidget", "enabled=true"},
		{"horizontalLayoutSimpleTracks", "QHBoxLayout", "simpleRecTracks",
		 "spacing=10; margins=0,0,0,0; items=simpleOutRecTrack1|simpleOutRecTrack2|simpleOutRecTrack3|"
		 "simpleOutRecTrack4|simpleOutRecTrack5|simpleOutRecTrack6"},
		{"simpleFlvTracks", "QWidget", "simpleRecTrackWidget", "enabled=false"},
		{"horizontalLayoutSimpleFLVTracks", "QHBoxLayout", "simpleFlvTracks",
		 "spacing=10; margins=0,0,0,0; items=simpleFlvTrack1|simpleFlvTrack2|simpleFlvTrack3|simpleFlvTrack4|"
		 "simpleFlvTrack5|simpleFlvTrack6"},
		{"label_420", "QLabel", "simpleRecordingGroupBox",
		 kFormLabel +
			 "text=Basic.Settings.Output.CustomMuxerSettings; wordWrap=true; buddy=simpleOutMuxCustom"},
		{"simpleOutMuxCustom", "VTOLineEdit", "simpleRecordingGroupBox", "text="},

		{"simpleReplayBuf", "QGroupBox", "scrollAreaWidgetContents_3",
		 "title=ReplayBuffer; checkable=true; checked=true"},
		{"formLayout_24", "QFormLayout", "simpleReplayBuf",
		 "fieldGrowthPolicy=AllNonFixedFieldsGrow; margins=9,2,9,9"},
		{"label_35", "QLabel", "simpleReplayBuf",
		 kFormLabel + "row=0; role=label; text=Basic.Settings.Output.ReplayBuffer.SecondsMax; buddy=(none)"},
		{"simpleRBSecMax", "VTOSpinBox", "simpleReplayBuf",
		 "row=0; role=field; suffix=\" sec\"; minimum=5; maximum=21600; singleStep=1; value=15"},
		{"simpleRBMegsMaxLabel", "QLabel", "simpleReplayBuf",
		 kFormLabel + "row=1; role=label; text=Basic.Settings.Output.ReplayBuffer.MegabytesMax; buddy=(none)"},
		{"simpleRBMegsMax", "VTOSpinBox", "simpleReplayBuf",
		 "row=1; role=field; suffix=\" MB\"; minimum=20; maximum=8192; singleStep=1; value=512"},
		{"simpleRBEstimate", "QLabel", "simpleReplayBuf",
		 "row=2; role=field; text=; wordWrap=true; useFor=(none)"},
	});
	// Row 1 of the streaming group stays empty.
	auto *form = host->ui.simpleStreamingLayout;
	// The count has to be checked along with the empty cells, because itemAt also returns null for
	// a row past the end of the form. The rows run from 0 to 7, with the audio encoder in row 7,
	// so eight rows means row 1 exists and still counts.
	EXPECT_EQ(form->rowCount(), 8);
	// All three roles are asked for since a form row can hold a label, a field or one item across
	// both columns. An item that moved into row 1 in any of these shapes would push a check off
	// null.
	EXPECT_EQ(form->itemAt(1, QFormLayout::LabelRole), nullptr);
	EXPECT_EQ(form->itemAt(1, QFormLayout::FieldRole), nullptr);
	EXPECT_EQ(form->itemAt(1, QFormLayout::SpanningRole), nullptr);
}

// Each label and control that sits alone in a box of its own, with the row
// and column of the box.
TEST_F(OutputPageTreeTest, SimplePageRowsWithBoxesKeepTheirCells)
{
	// One expected cell: the widget's name, then the form, row and role of the box around it. The
	// box itself has no name in the table, as it is found through the widget it holds.
	struct Boxed {
		const char *object;
		const char *form;
		int row;
		const char *role;
	};
	// Lists single widgets in boxes only. The save path field is missing on purpose of the check
	// below: horizontalLayout_5 holds both the path and the browse button, so its count would be 2
	// and not 1, and the SimplePage table already gives its cell.
	const Boxed cases[] = {
		{"simpleOutputVBitrateLabel", "simpleStreamingLayout", 0, "label"},
		{"simpleOutputVBitrate", "simpleStreamingLayout", 0, "field"},
		{"simpleOutStrAEncoderLabel", "simpleStreamingLayout", 7, "label"},
		{"simpleOutStrAEncoder", "simpleStreamingLayout", 7, "field"},
		{"label_18", "formLayout_6", 0, "label"},
		{"simplerectrack_label", "formLayout_6", 6, "label"},
		{"simpleRecTrackWidget", "formLayout_6", 6, "field"},
		{"label_420", "formLayout_6", 7, "label"},
		{"simpleOutMuxCustom", "formLayout_6", 7, "field"},
	};
	// Names are looked up below the content widget, and the same root is handed to readValue, so
	// the lookups cover the same tree that expectRows walks.
	QWidget *root = host->content();
	for (const auto &c : cases) {
		// The loop goes from the widget to the layout that holds it, and from there to the form
		// cell. For simpleOutputVBitrate this finds a box with one item and no spacing, whose own
		// place is simpleStreamingLayout, row 0, field.
		QObject *object = vto::test::settingsform::findObject(root, c.object);
		// Must be fatal, since the next step uses the object. ASSERT leaves the whole test, so the
		// cases after a missing object are not tried.
		ASSERT_NE(object, nullptr) << c.object;
		// qobject_cast gives null both when there is no layout and when the layout is of another
		// kind. A widget put straight into the form thus fails at the next line, because
		// QFormLayout is not a QBoxLayout.
		auto *box = qobject_cast<QBoxLayout *>(vto::test::settingsform::holdingLayout(root, object));
		ASSERT_NE(box, nullptr) << c.object << " is not in a box of its own";
		// Exactly one item proves that the box is there for this widget alone; a spacer or a
		// second widget would raise the count.
		EXPECT_EQ(box->count(), 1) << c.object;
		EXPECT_EQ(box->spacing(), 0) << c.object;
		EXPECT_EQ(vto::test::settingsform::readValue(root, box, "in"), c.form) << c.object;
		// readValue gives its answers as text, in the same form as the tables, so the row number
		// is turned into text before it is compared.
		EXPECT_EQ(vto::test::settingsform::readValue(root, box, "row"), std::to_string(c.row)) << c.object;
		EXPECT_EQ(vto::test::settingsform::readValue(root, box, "role"), c.role) << c.object;
	}
}

// Covers the tab bar, the track choices for the two canvases, and the encoder and rescale rows.
// The numbered track buttons are added in a loop after the table, and the grid's spacing and
// spacer are checked directly on the layout at the end.
TEST_F(OutputPageTreeTest, AdvancedStreamingTab)
{
	// A vector and not an inline list, because the loop below appends to it before the walk.
	// advOutTabs checks "tabs=" and "items=" separately: the first is the order of the page
	// widgets, the second the order of their titles, and the two must agree position by position.
	std::vector<Row> rows = {
		{"advOutputsPage", "QWidget", "outputModePages", ""},
		{"verticalLayout_8", "QVBoxLayout", "advOutputsPage", kZero + "items=advOutTabs"},
		{"advOutTabs", "QTabWidget", "advOutputsPage",
		 "usesScrollButtons=true; useFor=FormLabelRole; currentIndex=0;"
		 "tabs=advOutputStreamTab|advOutputRecordTab|advOutputAudioTracksTab|advOutputReplayTab;"
		 "items=Basic.Settings.Output.Adv.Streaming|Basic.Settings.Output.Adv.Recording|Basic.Settings.Audio|"
		 "Velto.ReplayBuffer"},
		{"advOutputStreamTab", "QWidget", "advOutTabs", ""},
		{"verticalLayout_12", "QVBoxLayout", "advOutputStreamTab",
		 "spacing=0; margins=0,6,0,0; items=scrollArea_3"},
		{"scrollArea_3", "QScrollArea", "advOutputStreamTab", kNoFrame},
		{"scrollAreaWidgetContents_5", "QWidget", "scrollArea_3", ""},
		{"verticalLayout_14", "QVBoxLayout", "scrollAreaWidgetContents_5",
		 kZero + "items=advOutTopContainer|advOutEncoderProps|20x0 Minimum/Expanding"},
		{"advOutTopContainer", "QGroupBox", "scrollAreaWidgetContents_5",
		 "title=Basic.Settings.Output.Adv.Streaming.Settings; sizePolicy=Preferred/Fixed"},
		{"advOutTopLayout", "QFormLayout", "advOutTopContainer",
		 "fieldGrowthPolicy=AllNonFixedFieldsGrow; labelAlignment=AlignTrailing|AlignVCenter; margins=0,0,0,0"},
		{"advStreamTrackWidgetLabel", "QLabel", "advOutTopContainer",
		 kFormLabel + "in=advOutTopLayout; row=0; role=label; text=Basic.Settings.Output.Adv.AudioTrack;"
			      "minimumSize=170x0; alignment=AlignLeading|AlignTop; buddy=(none)"},
		{"verticalLayout_33", "QVBoxLayout", "advOutTopLayout",
		 "row=0; role=field; spacing=10; items=label_23|gridLayout"},
		{"label_23", "QLabel", "advOutTopContainer",
		 "text=DualOutput.Settings.AudioTrack.Tip; wordWrap=true; useFor=(none); hidden=false"},
		{"gridLayout", "QGridLayout", "verticalLayout_33", ""},
		{"label_25", "QLabel", "advOutTopContainer",
		 kFormLabel + "in=gridLayout; row=0; column=0; text=DualOutput.Preview.Title.Horizontal;"
			      "styleSheet=\"min-height: 0px;\"; hidden=false"},
		{"advStreamTrackWidget", "QStackedWidget", "advOutTopContainer",
		 "in=gridLayout; row=0; column=1; sizePolicy=Maximum/Preferred; currentIndex=0;"
		 "pages=streamSingleTracks|streamMultiTracks"},
		{"streamSingleTracks", "QWidget", "advStreamTrackWidget", "sizePolicy=Preferred/Preferred"},
		{"horizontalLayout_39", "QHBoxLayout", "streamSingleTracks",
		 "spacing=10; margins=0,0,0,0; items=advOutTrack1|advOutTrack2|advOutTrack3|advOutTrack4|advOutTrack5|"
		 "advOutTrack6"},
		{"streamMultiTracks", "QWidget", "advStreamTrackWidget", ""},
		{"horizontalLayout_38", "QHBoxLayout", "streamMultiTracks",
		 "spacing=10; margins=0,0,0,0; items=advOutMultiTrack1|advOutMultiTrack2|advOutMultiTrack3|"
		 "advOutMultiTrack4|advOutMultiTrack5|advOutMultiTrack6"},
		{"label_27", "QLabel", "advOutTopContainer",
		 kFormLabel + "in=gridLayout; row=1; column=0; text=DualOutput.Preview.Title.Vertical;"
			      "styleSheet=\"min-height: 0px;\"; hidden=false"},
		{"advStreamTrackWidgetV", "QWidget", "advOutTopContainer",
		 "in=gridLayout; row=1; column=1; hidden=false"},
		{"horizontalLayout_23", "QHBoxLayout", "advStreamTrackWidgetV",
		 "spacing=10; margins=0,0,0,0; items=advOutTrack1_2|advOutTrack2_2|advOutTrack3_2|advOutTrack4_2|"
		 "advOutTrack5_2|advOutTrack6_2"},
		{"advOutAEncLabel", "QLabel", "advOutTopContainer",
		 kFormLabel + "in=advOutTopLayout; row=1; role=label; text=Basic.Settings.Output.Encoder.Audio"},
		{"verticalLayout_41", "QVBoxLayout", "advOutTopLayout",
		 "row=1; role=field; spacing=0; items=advOutAEncoder"},
		{"advOutAEncoder", "VTOComboBox", "advOutTopContainer", "items="},
		{"advOutEncLabel", "QLabel", "advOutTopContainer",
		 kFormLabel + "in=advOutTopLayout; row=2; role=label; text=Basic.Settings.Output.Encoder.Video"},
		{"advOutEncoder", "VTOComboBox", "advOutTopContainer", "in=advOutTopLayout; row=2; role=field; items="},
		{"advOutUseRescale", "QLabel", "advOutTopContainer",
		 kFormLabel +
			 "in=advOutTopLayout; row=3; role=label; text=Basic.Settings.Output.Adv.Rescale; wordWrap=true;"
			 "buddy=(none)"},
		{"horizontalLayout_7", "QHBoxLayout", "advOutTopLayout",
		 "row=3; role=field; spacing=10; items=advOutRescaleFilter|advOutRescale"},
		{"advOutRescaleFilter", "VTOComboBox", "advOutTopContainer", "items=; editable=false; enabled=true"},
		{"advOutRescale", "VTOComboBox", "advOutTopContainer", "items=; editable=true; enabled=false"},
		{"advOutEncoderProps", "QGroupBox", "scrollAreaWidgetContents_5",
		 "title=Basic.Settings.Output.Adv.Encoder"},
		{"advOutEncoderLayout", "QVBoxLayout", "advOutEncoderProps", kZero + "items="},
	};
	// Adds three rows per track number. For i = 2 they are advOutTrack2 and advOutMultiTrack2 on
	// the two pages of advStreamTrackWidget, and advOutTrack2_2 for the vertical canvas.
	for (int i = 1; i <= 6; ++i) {
		const std::string n = std::to_string(i);
		// Number 1 starts checked in this set and in the vertical set below. Both can hold at once
		// because the two sets have different parents, and Qt groups auto-exclusive buttons by
		// parent.
		rows.push_back({"advOutTrack" + n, "VTORadioButton", "streamSingleTracks",
				"text=" + n + "; checked=" + (i == 1 ? "true" : "false")});
		// The check boxes of the multiple track page all start clear, unlike the radio buttons, so
		// there is no case for number 1 here.
		rows.push_back(
			{"advOutMultiTrack" + n, "VTOCheckBox", "streamMultiTracks", "text=" + n + "; checked=false"});
		// The parentheses around the conditional are needed: + binds tighter than ?:, so without
		// them the whole joined string would become the condition.
		rows.push_back({"advOutTrack" + n + "_2", "VTORadioButton", "advStreamTrackWidgetV",
				"text=" + n + "; checked=" + (i == 1 ? "true" : "false")});
	}
	expectRows(rows);
	// A grid has no spacing properties to walk.
	EXPECT_EQ(host->ui.gridLayout->horizontalSpacing(), 30);
	// Gaps between the two canvas rows, separate from the 30 between a canvas title and its track
	// buttons.
	EXPECT_EQ(host->ui.gridLayout->verticalSpacing(), 10);
	// The spacer closes the horizontal canvas's row.
	QLayoutItem *spacer = host->ui.gridLayout->itemAtPosition(0, 2);
	// Guards the lines below, which use both pointers. itemAtPosition returns null for an empty
	// cell and spacerItem returns null for an item that is a widget or a layout, so this fails in
	// either case before anything is dereferenced.
	ASSERT_TRUE(spacer && spacer->spacerItem());
	EXPECT_EQ(spacer->sizeHint(), QSize(40, 1));
	// An expanding spacer in column 2 takes the spare width of the row, so the title in column 0
	// and the buttons in column 1 stay together at the leading side instead of spreading out.
	EXPECT_EQ(spacer->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
	EXPECT_EQ(spacer->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
}

// Covers the recording type row and page 0 of the stack below it, the standard recording form.
// Page 1, the custom output page, has a test of its own. Row numbers matter more than usual here,
// since the dialog moves the split file rows and RowsTheDialogMovesAreWholeRowsOfTheirForms counts
// on them being 10 and 11.
TEST_F(OutputPageTreeTest, AdvancedRecordingTabStandardPage)
{
	// Some label cells hold more than a label. Row 7 wraps its label in horizontalLayout_24, and
	// row 9 puts label_45 and the advOutSplitFile check box together in hBoxLayout_2, with the
	// split type in the field cell. In those rows the "row" and "role" checks stand on the box,
	// not on the widgets in it.
	std::vector<Row> rows = {
		{"advOutputRecordTab", "QWidget", "advOutTabs", ""},
		{"verticalLayout_11", "QVBoxLayout", "advOutputRecordTab",
		 "spacing=10; margins=0,0,0,0; items=advOutRecTypeContainer|stackedWidget|advOutRecInfo"},
		{"advOutRecTypeContainer", "QFrame", "advOutputRecordTab", ""},
		{"formLayout_9", "QFormLayout", "advOutRecTypeContainer",
		 "fieldGrowthPolicy=AllNonFixedFieldsGrow; labelAlignment=AlignTrailing|AlignVCenter; margins=9,6,0,6"},
		{"label_31", "QLabel", "advOutRecTypeContainer",
		 kFormLabel + kRightLabel +
			 "in=formLayout_9; row=0; role=label;"
			 "text=Basic.Settings.Output.Adv.Recording.Type; buddy=advOutRecType"},
		{"advOutRecType", "VTOComboBox", "advOutRecTypeContainer",
		 "in=formLayout_9; row=0; role=field; currentIndex=0;"
		 "items=Basic.Settings.Output.Adv.Recording.Type.Standard|"
		 "Basic.Settings.Output.Adv.Recording.Type.FFmpegOutput"},
		{"stackedWidget", "QStackedWidget", "advOutputRecordTab",
		 "pages=advOutRecStandard|advOutRecFFmpegPage; currentIndex=0"},
		{"advOutRecStandard", "QWidget", "stackedWidget", "sizePolicy=Preferred/Expanding"},
		{"verticalLayout_13", "QVBoxLayout", "advOutRecStandard", kZero + "items=scrollArea_4"},
		{"scrollArea_4", "QScrollArea", "advOutRecStandard",
		 kNoFrame + "sizePolicy=Expanding/Expanding; lineWidth=0; alignment=AlignLeading|AlignTop"},
		{"scrollAreaWidgetContents_4", "QWidget", "scrollArea_4", "sizePolicy=Preferred/Preferred"},
		{"verticalLayout_21", "QVBoxLayout", "scrollAreaWidgetContents_4",
		 kZero + "items=advOutRecTopContainer|advOutRecEncoderProps|20x0 Minimum/Expanding"},
		{"advOutRecTopContainer", "QGroupBox", "scrollAreaWidgetContents_4",
		 "title=Basic.Settings.Output.Adv.Recording.Settings"},
		{"formLayout_16", "QFormLayout", "advOutRecTopContainer",
		 kSectionForm + "formAlignment=AlignLeading|AlignTop"},
		{"label_32", "QLabel", "advOutRecTopContainer",
		 kFormLabel + kRightLabel +
			 "in=formLayout_16; row=0; role=label; text=Basic.Settings.Output.Simple.SavePath;"
			 "buddy=(none)"},
		{"horizontalLayout_6", "QHBoxLayout", "formLayout_16",
		 "row=0; role=field; spacing=10; items=advOutRecPath|advOutRecPathBrowse"},
		{"advOutRecPath", "VTOLineEdit", "advOutRecTopContainer",
		 "text=; enabled=true; sizePolicy=Expanding/Preferred"},
		{"advOutRecPathBrowse", "QPushButton", "advOutRecTopContainer",
		 "text=Browse; enabled=true; sizePolicy=Minimum/Preferred"},
		{"verticalLayout_62", "QVBoxLayout", "formLayout_16",
		 "row=1; role=field; spacing=0; items=advOutNoSpace"},
		{"advOutNoSpace", "VTOCheckBox", "advOutRecTopContainer",
		 "text=Basic.Settings.Output.NoSpaceFileName; checked=true"},
		{"label_43", "QLabel", "advOutRecTopContainer",
		 kFormLabel + "in=formLayout_16; row=3; role=label; text=Basic.Settings.Output.Format; buddy=(none)"},
		{"advOutRecFormat", "VTOComboBox", "advOutRecTopContainer",
		 "in=formLayout_16; row=3; role=field; items=; currentIndex=-1"},
		{"advOutRecEncLabel", "QLabel", "advOutRecTopContainer",
		 kFormLabel + "row=4; role=label; text=Basic.Settings.Output.Encoder.Video; buddy=(none)"},
		{"advOutRecEncoder", "VTOComboBox", "advOutRecTopContainer", "row=4; role=field; items="},
		{"advOutRecAEncLabel", "QLabel", "advOutRecTopContainer",
		 kFormLabel + "row=5; role=label; text=Basic.Settings.Output.Encoder.Audio; buddy=(none)"},
		{"advOutRecAEncoder", "VTOComboBox", "advOutRecTopContainer", "row=5; role=field; items="},
		{"label_29", "QLabel", "advOutRecTopContainer",
		 kFormLabel + "row=6; role=label; text=Basic.Settings.Output.Adv.AudioTrack; buddy=(none)"},
		{"advRecTrackWidget", "QStackedWidget", "advOutRecTopContainer",
		 "row=6; role=field; sizePolicy=Maximum/Preferred; pages=recTracks|flvTracks; currentIndex=0"},
		{"recTracks", "QWidget", "advRecTrackWidget", ""},
		{"horizontalLayout_9", "QHBoxLayout", "recTracks",
		 "spacing=10; margins=0,0,0,0; items=advOutRecTrack1|advOutRecTrack2|advOutRecTrack3|advOutRecTrack4|"
		 "advOutRecTrack5|advOutRecTrack6"},
		{"flvTracks", "QWidget", "advRecTrackWidget", ""},
		{"horizontalLayout_8", "QHBoxLayout", "flvTracks",
		 "spacing=10; margins=0,0,0,0; items=flvTrack1|flvTrack2|flvTrack3|flvTrack4|flvTrack5|flvTrack6"},
		{"horizontalLayout_24", "QHBoxLayout", "formLayout_16",
		 "row=7; role=label; spacing=10; items=advOutRecUseRescale"},
		{"advOutRecUseRescale", "QLabel", "advOutRecTopContainer",
		 kFormLabel + "text=Basic.Settings.Output.Adv.Rescale; wordWrap=true; buddy=(none)"},
		{"advOutRecRescaleContainer", "QFrame", "advOutRecTopContainer", "in=formLayout_16; row=7; role=field"},
		{"horizontalLayout_4", "QHBoxLayout", "advOutRecRescaleContainer",
		 "spacing=10; margins=0,0,0,0; items=advOutRecRescaleFilter|advOutRecRescale"},
		{"advOutRecRescaleFilter", "VTOComboBox", "advOutRecRescaleContainer", "items=; enabled=true"},
		{"advOutRecRescale", "VTOComboBox", "advOutRecRescaleContainer",
		 "items=; editable=true; enabled=false"},
		{"label_9001", "QLabel", "advOutRecTopContainer",
		 kFormLabel + "in=formLayout_16; row=8; role=label; text=Basic.Settings.Output.CustomMuxerSettings;"
			      "buddy=(none)"},
		{"verticalLayout_63", "QVBoxLayout", "formLayout_16",
		 "row=8; role=field; spacing=0; items=advOutMuxCustom"},
		{"advOutMuxCustom", "VTOLineEdit", "advOutRecTopContainer", "text=; sizePolicy=Expanding/Fixed"},
		{"hBoxLayout_2", "QHBoxLayout", "formLayout_16",
		 "row=9; role=label; spacing=10; items=label_45|advOutSplitFile"},
		{"label_45", "QLabel", "advOutRecTopContainer",
		 kFormLabel + "text=Basic.Settings.Output.EnableSplitFile; wordWrap=true; layoutDirection=LeftToRight"},
		{"advOutSplitFile", "VTOCheckBox", "advOutRecTopContainer",
		 "text=; checked=false; sizePolicy=Minimum/Expanding; layoutDirection=LeftToRight"},
		{"verticalLayout_30", "QVBoxLayout", "formLayout_16",
		 "row=9; role=field; spacing=0; items=advOutSplitFileType"},
		{"advOutSplitFileType", "VTOComboBox", "advOutRecTopContainer",
		 "enabled=false; currentIndex=0; items=Basic.Settings.Output.SplitFile.TypeTime|"
		 "Basic.Settings.Output.SplitFile.TypeSize|Basic.Settings.Output.SplitFile.TypeManual"},
		{"advOutSplitFileTimeLabel", "QLabel", "advOutRecTopContainer",
		 kFormLabel + "in=formLayout_16; row=10; role=label; text=Basic.Settings.Output.SplitFile.Time"},
		{"advOutSplitFileTime", "VTOSpinBox", "advOutRecTopContainer",
		 "in=formLayout_16; row=10; role=field; suffix=\" min\"; minimum=1; maximum=525600; singleStep=1;"
		 "value=15"},
		{"advOutSplitFileSizeLabel", "QLabel", "advOutRecTopContainer",
		 kFormLabel + "in=formLayout_16; row=11; role=label; text=Basic.Settings.Output.SplitFile.Size"},
		{"advOutSplitFileSize", "VTOSpinBox", "advOutRecTopContainer",
		 "in=formLayout_16; row=11; role=field; suffix=\" MB\"; minimum=20; maximum=1073741824; singleStep=1;"
		 "value=2048"},
		{"advOutRecEncoderProps", "QGroupBox", "scrollAreaWidgetContents_4",
		 "title=Basic.Settings.Output.Adv.Encoder; sizePolicy=Preferred/Fixed"},
		{"verticalLayout_15", "QVBoxLayout", "advOutRecEncoderProps", kZero + "items="},
		{"advOutRecInfo", "QFrame", "advOutputRecordTab", ""},
		{"advOutRecInfoLayout", "QVBoxLayout", "advOutRecInfo", "margins=0,0,9,0; items="},
	};
	// Adds the track choices for both pages of advRecTrackWidget: check boxes on recTracks, where
	// several tracks can be picked, and radio buttons on flvTracks.
	for (int i = 1; i <= 6; ++i) {
		const std::string n = std::to_string(i);
		rows.push_back({"advOutRecTrack" + n, "VTOCheckBox", "recTracks", "text=" + n + "; checked=false"});
		// No radio button is expected to start checked, not even number 1. This differs from the
		// streaming tab, so the rows must not be built with the i == 1 case used there.
		rows.push_back({"flvTrack" + n, "VTORadioButton", "flvTracks", "text=" + n + "; checked=false"});
	}
	expectRows(rows);

	// The label column of row 1 holds a spacer, not a label.
	auto *form = host->ui.formLayout_16;
	// The walk finds objects by name and a spacer has none, so the cell is read from the form. The
	// field cell of the same row holds verticalLayout_62 with the advOutNoSpace check box.
	QLayoutItem *spacer = form->itemAt(1, QFormLayout::LabelRole);
	// Two steps, so that a failure tells an empty cell from a cell that holds something other than
	// a spacer. Both are fatal because the next lines use the pointers.
	ASSERT_NE(spacer, nullptr);
	ASSERT_NE(spacer->spacerItem(), nullptr);
	EXPECT_EQ(spacer->sizeHint(), QSize(40, 20));
	EXPECT_EQ(spacer->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
	// Row 2 stays empty.
	EXPECT_EQ(form->itemAt(2, QFormLayout::LabelRole), nullptr);
	// The spanning role needs no separate question here, because an item across both columns would
	// also be returned for the field role.
	EXPECT_EQ(form->itemAt(2, QFormLayout::FieldRole), nullptr);
	// Rows 0 to 11, the last being the split size row. The empty row 2 is included; if it were
	// dropped, the format row would move from 3 to 2 and the split rows to 9 and 10.
	EXPECT_EQ(form->rowCount(), 12);
}

// Covers page 1 of the recording stack, where the output is set up by hand. Its form has gaps in
// its numbering and several fields in boxes of their own, so the table is followed by direct
// checks of the box margins and of the empty rows.
TEST_F(OutputPageTreeTest, CustomOutputPage)
{
	// The path row changes its field by type: stackedWidget_2 has page_7 with a read-only path and
	// a browse button, and page_8 with an editable URL. Page 0 is current, which goes with
	// advOutFFType starting at its first entry, RecordToFile.
	std::vector<Row> rows = {
		{"advOutRecFFmpegPage", "QWidget", "stackedWidget", ""},
		{"verticalLayout_26", "QVBoxLayout", "advOutRecFFmpegPage", "items=scrollArea_5"},
		{"scrollArea_5", "QScrollArea", "advOutRecFFmpegPage", kNoFrame + "lineWidth=0"},
		{"scrollAreaWidgetContents_8", "QWidget", "scrollArea_5", ""},
		{"verticalLayout_27", "QVBoxLayout", "scrollAreaWidgetContents_8", "items=advOutRecFFmpeg"},
		{"advOutRecFFmpeg", "QGroupBox", "scrollAreaWidgetContents_8",
		 "title=Basic.Settings.Output.Adv.FFmpeg.Settings"},
		{"formLayout_7", "QFormLayout", "advOutRecFFmpeg", kSectionForm},
		{"label_48", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + kRightLabel + "row=0; role=label; text=Basic.Settings.Output.Adv.FFmpeg.Type"},
		{"advOutFFType", "VTOComboBox", "advOutRecFFmpeg",
		 "row=0; role=field; currentIndex=0; items=Basic.Settings.Output.Adv.FFmpeg.Type.RecordToFile|"
		 "Basic.Settings.Output.Adv.FFmpeg.Type.URL"},
		{"label_36", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + kRightLabel + "row=1; role=label; text=Basic.Settings.Output.Adv.FFmpeg.SavePathURL"},
		{"stackedWidget_2", "QStackedWidget", "advOutRecFFmpeg",
		 "row=1; role=field; sizePolicy=Preferred/Maximum; pages=page_7|page_8; currentIndex=0"},
		{"page_7", "QWidget", "stackedWidget_2", "sizePolicy=Preferred/Maximum"},
		{"horizontalLayout_27", "QHBoxLayout", "page_7",
		 "spacing=10; items=advOutFFRecPath|advOutFFPathBrowse"},
		{"advOutFFRecPath", "VTOLineEdit", "page_7", "readOnly=true; text="},
		{"advOutFFPathBrowse", "QPushButton", "page_7", "text=Browse"},
		{"page_8", "QWidget", "stackedWidget_2", "sizePolicy=Preferred/Maximum"},
		{"horizontalLayout_30", "QHBoxLayout", "page_8", "items=advOutFFURL"},
		{"advOutFFURL", "QLineEdit", "page_8", "text=; readOnly=false"},
		{"verticalLayout_56", "QVBoxLayout", "formLayout_7",
		 "row=3; role=field; spacing=0; items=advOutFFNoSpace"},
		{"advOutFFNoSpace", "VTOCheckBox", "advOutRecFFmpeg",
		 "text=Basic.Settings.Output.NoSpaceFileName; checked=true"},
		{"label_16", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=4; role=label; text=Basic.Settings.Output.Adv.FFmpeg.Format"},
		{"advOutFFFormat", "VTOComboBox", "advOutRecFFmpeg", "row=4; role=field; items="},
		{"label_44", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=5; role=label; text=Basic.Settings.Output.Adv.FFmpeg.FormatDesc"},
		{"advOutFFFormatDesc", "QLabel", "advOutRecFFmpeg", "row=5; role=field; text=; useFor=(none)"},
		{"label_1337", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=6; role=label; text=Velto.Settings.Output.Adv.FFmpeg.MuxerSettings"},
		{"advOutFFMCfg", "VTOLineEdit", "advOutRecFFmpeg", "row=6; role=field; text="},
		{"label_40", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=7; role=label; text=Basic.Settings.Output.VideoBitrate"},
		{"advOutFFVBitrate", "VTOSpinBox", "advOutRecFFmpeg",
		 "row=7; role=field; minimum=0; maximum=1000000000; singleStep=1; value=2500; suffix="},
		{"label_63", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=8; role=label; text=Basic.Settings.Output.Adv.FFmpeg.GOPSize"},
		{"advOutFFVGOPSize", "VTOSpinBox", "advOutRecFFmpeg",
		 "row=8; role=field; minimum=0; maximum=1000000000; singleStep=1; value=250; suffix="},
		{"hBoxLayout_1", "QHBoxLayout", "formLayout_7",
		 "row=9; role=label; spacing=10; items=label_68|advOutFFUseRescale"},
		{"label_68", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "text=Basic.Settings.Output.Adv.Rescale; wordWrap=true"},
		{"advOutFFUseRescale", "VTOCheckBox", "advOutRecFFmpeg",
		 "text=; checked=false; sizePolicy=Minimum/Expanding; layoutDirection=LeftToRight"},
		{"verticalLayout_57", "QVBoxLayout", "formLayout_7",
		 "row=9; role=field; spacing=0; items=advOutFFRescale"},
		{"advOutFFRescale", "VTOComboBox", "advOutRecFFmpeg", "items=; editable=true; enabled=false"},
		{"advOutFFIgnoreCompat", "VTOCheckBox", "advOutRecFFmpeg",
		 "row=11; role=field; text=Basic.Settings.Output.Adv.FFmpeg.IgnoreCodecCompat; checked=false"},
		{"label_37", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=12; role=label; text=Basic.Settings.Output.Adv.FFmpeg.VEncoder"},
		{"verticalLayout_59", "QVBoxLayout", "formLayout_7",
		 "row=12; role=field; spacing=0; items=advOutFFVEncoder"},
		{"advOutFFVEncoder", "VTOComboBox", "advOutRecFFmpeg", "items="},
		{"label_38", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=14; role=label; text=Basic.Settings.Output.Adv.FFmpeg.VEncoderSettings"},
		{"advOutFFVCfg", "VTOLineEdit", "advOutRecFFmpeg", "row=14; role=field; text="},
		{"label_41", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=15; role=label; text=Basic.Settings.Output.AudioBitrate"},
		{"verticalLayout_60", "QVBoxLayout", "formLayout_7",
		 "row=15; role=field; spacing=0; items=advOutFFABitrate"},
		{"advOutFFABitrate", "VTOSpinBox", "advOutRecFFmpeg",
		 "minimum=32; maximum=4096; singleStep=16; value=128; suffix="},
		{"label_47", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=17; role=label; text=Basic.Settings.Output.Adv.AudioTrack"},
		{"widget_10", "QFrame", "advOutRecFFmpeg", "row=17; role=field; sizePolicy=Maximum/Preferred"},
		{"horizontalLayout_26", "QHBoxLayout", "widget_10",
		 "spacing=10; items=advOutFFTrack1|advOutFFTrack2|advOutFFTrack3|advOutFFTrack4|advOutFFTrack5|"
		 "advOutFFTrack6"},
		{"label_39", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=18; role=label; text=Basic.Settings.Output.Adv.FFmpeg.AEncoder"},
		{"verticalLayout_61", "QVBoxLayout", "formLayout_7",
		 "row=18; role=field; spacing=0; items=advOutFFAEncoder"},
		{"advOutFFAEncoder", "VTOComboBox", "advOutRecFFmpeg", "items="},
		{"label_46", "QLabel", "advOutRecFFmpeg",
		 kFormLabel + "row=20; role=label; text=Basic.Settings.Output.Adv.FFmpeg.AEncoderSettings"},
		{"advOutFFACfg", "VTOLineEdit", "advOutRecFFmpeg", "row=20; role=field; text="},
	};
	// Here the tracks are check boxes, yet number 1 starts checked, unlike the check boxes for
	// standard recording, which all start clear.
	for (int i = 1; i <= 6; ++i) {
		const std::string n = std::to_string(i);
		rows.push_back({"advOutFFTrack" + n, "VTOCheckBox", "widget_10",
				"text=" + n + "; checked=" + (i == 1 ? "true" : "false")});
	}
	expectRows(rows);

	// The boxes of rows 3, 9, 12, 15 and 18 have no top or bottom margin,
	// except row 3's 5 on both.
	const std::pair<QLayout *, int> boxes[] = {
		{host->ui.verticalLayout_56, 5}, {host->ui.verticalLayout_57, 0}, {host->ui.verticalLayout_59, 0},
		{host->ui.verticalLayout_60, 0}, {host->ui.verticalLayout_61, 0},
	};
	// Only top and bottom are compared, so the side margins of these boxes are left open. The
	// object name is streamed because the loop would otherwise not show which box failed.
	for (const auto &[box, margin] : boxes) {
		EXPECT_EQ(box->contentsMargins().top(), margin) << box->objectName().toStdString();
		EXPECT_EQ(box->contentsMargins().bottom(), margin) << box->objectName().toStdString();
	}
	// Rows 2, 10, 13, 16 and 19 stay empty.
	auto *form = host->ui.formLayout_7;
	// The last row is 20, the audio encoder settings, which gives 21 rows. Sixteen of them are
	// filled by the table and five are empty. The count also keeps the loop below honest, as
	// itemAt would return null for rows that do not exist.
	EXPECT_EQ(form->rowCount(), 21);
	// These rows are kept as gaps so that the rows after them have the numbers in the table.
	// Removing row 10, for instance, would move the compatibility check box from 11 to 10.
	for (int row : {2, 10, 13, 16, 19}) {
		EXPECT_EQ(form->itemAt(row, QFormLayout::LabelRole), nullptr) << row;
		EXPECT_EQ(form->itemAt(row, QFormLayout::FieldRole), nullptr) << row;
		EXPECT_EQ(form->itemAt(row, QFormLayout::SpanningRole), nullptr) << row;
	}
}

// The six track groups have the same build, so one loop makes their rows from a small table of the
// names that follow no pattern.
TEST_F(OutputPageTreeTest, AudioTracksTab)
{
	// Holds the names that cannot be worked out from the track number: the group, its form, the
	// name label, and the boxes around that label and its field. The bitrate combo box and the
	// name field do follow a pattern, so the loop builds their names.
	struct Track {
		const char *box;
		const char *form;
		const char *nameLabel;
		const char *labelBox;
		const char *fieldBox;
	};
	// The position in this table is the track number less one, so the order must not change:
	// groupBox_9 is fifth and stands for track 5. The numbers in the names are no guide. In the
	// second entry the label box is verticalLayout_70 and the field box verticalLayout_69, the
	// reverse of the order in the others.
	const Track tracks[] = {
		{"groupBox2", "formLayout_10", "label_55", "verticalLayout_66", "verticalLayout_67"},
		{"groupBox_2", "formLayout_11", "label_50", "verticalLayout_70", "verticalLayout_69"},
		{"groupBox_3", "formLayout_12", "label_52", "verticalLayout_71", "verticalLayout_72"},
		{"groupBox_4", "formLayout_13", "label_54", "verticalLayout_73", "verticalLayout_74"},
		{"groupBox_9", "formLayout_25", "label_60", "verticalLayout_75", "verticalLayout_76"},
		{"groupBox_12", "formLayout_26", "label_62", "verticalLayout_77", "verticalLayout_78"},
	};
	std::vector<Row> rows = {
		{"advOutputAudioTracksTab", "QWidget", "advOutTabs", ""},
		{"verticalLayout_9", "QVBoxLayout", "advOutputAudioTracksTab", "items=widget_3"},
		{"widget_3", "QFrame", "advOutputAudioTracksTab", "sizePolicy=Preferred/Preferred"},
		{"verticalLayout_10", "QVBoxLayout", "widget_3", "margins=0,6,0,0; items=scrollArea_6"},
		{"scrollArea_6", "QScrollArea", "widget_3", kNoFrame + "lineWidth=0"},
		{"scrollAreaWidgetContents_7", "QWidget", "scrollArea_6", ""},
		{"verticalLayout_28", "QVBoxLayout", "scrollAreaWidgetContents_7",
		 "items=groupBox2|groupBox_2|groupBox_3|groupBox_4|groupBox_9|groupBox_12|10x0 Minimum/Expanding"},
	};
	// For i = 0, n is "1", which gives the group title ending in Track1, the combo box
	// advOutTrack1Bitrate with its label advOutTrack1BitrateLabel, and the name field
	// advOutTrack1Name. The bound of 6 has to match the length of the table.
	for (int i = 0; i < 6; ++i) {
		const Track &t = tracks[i];
		const std::string n = std::to_string(i + 1);
		const std::string combo = "advOutTrack" + n + "Bitrate";
		const std::string field = "advOutTrack" + n + "Name";
		rows.push_back(
			{t.box, "QGroupBox", "scrollAreaWidgetContents_7",
			 "title=Basic.Settings.Output.Adv.Audio.Track" + n + "; sizePolicy=Preferred/Preferred"});
		rows.push_back({t.form, "QFormLayout", t.box, kSectionForm});
		// The bitrate label and combo box stand directly in row 0 of the form, so they carry the
		// "in" check. The buddy is the combo box, which ties the label to the control of the same
		// track and not to a neighbour's.
		rows.push_back(
			{combo + "Label", "QLabel", t.box,
			 kFormLabel + kRightLabel + "in=" + t.form +
				 "; row=0; role=label; text=Basic.Settings.Output.AudioBitrate; buddy=" + combo});
		rows.push_back({combo, "VTOComboBox", t.box,
				kBitrates + "in=" + t.form +
					"; row=0; role=field; currentIndex=8; currentText=192; "
					"sizePolicy=Preferred/Preferred"});
		// The explicit std::string is needed because the literal and nameLabel are both plain
		// character pointers, which + cannot join. The rows around it start from a std::string or
		// add one first.
		rows.push_back({t.labelBox, "QVBoxLayout", t.form,
				std::string("row=1; role=label; spacing=0; items=") + t.nameLabel});
		rows.push_back({t.nameLabel, "QLabel", t.box, kFormLabel + "text=Name; buddy=" + field});
		// In row 1 the form holds the two boxes, so the cell is checked on the box and its
		// "items=" list proves which widget it wraps.
		rows.push_back({t.fieldBox, "QVBoxLayout", t.form, "row=1; role=field; spacing=0; items=" + field});
		rows.push_back({field, "VTOLineEdit", t.box, "text=; sizePolicy=Expanding/Preferred"});
	}
	expectRows(rows);
	for (const Track &t : tracks) {
		auto *labelBox =
			qobject_cast<QLayout *>(vto::test::settingsform::findObject(host->content(), t.labelBox));
		auto *fieldBox =
			qobject_cast<QLayout *>(vto::test::settingsform::findObject(host->content(), t.fieldBox));
		// Catches a missing object and one that is not a layout, since the cast gives null in both
		// cases, before the margins are read.
		ASSERT_TRUE(labelBox && fieldBox) << t.box;
		const QMargins l = labelBox->contentsMargins();
		// The left margin is left out of the check on purpose of this condition: it tests top,
		// right and bottom, so a label box with an indent on the left still passes. The field box
		// is held to its top margin only.
		EXPECT_TRUE(l.top() == 0 && l.right() == 0 && l.bottom() == 0) << t.labelBox;
		EXPECT_EQ(fieldBox->contentsMargins().top(), 0) << t.fieldBox;
	}
}

// Covers the last tab of the advanced mode: the notice for custom output, the switch, and the
// frame with the limits and the estimate.
TEST_F(OutputPageTreeTest, ReplayBufferTab)
{
	// The limits agree with those of the simple mode: 5 to 21600 starting at 15, and 20 to 8192
	// starting at 512. Two things differ and should not be copied across: the seconds suffix is "
	// s" here and " sec" there, and the switch is a check box that starts clear, not a group box
	// that starts checked. The quotes in a suffix keep its leading space visible.
	expectRows({
		{"advOutputReplayTab", "QWidget", "advOutTabs", ""},
		{"verticalLayout_22", "QVBoxLayout", "advOutputReplayTab",
		 "items=advOutputReplayFrame|20x0 Minimum/Expanding"},
		{"advOutputReplayFrame", "QFrame", "advOutputReplayTab", "lineWidth=0"},
		{"verticalLayout_29", "QVBoxLayout", "advOutputReplayFrame",
		 "spacing=15; margins=0,0,0,0; items=advReplayBufCustomFFmpeg|advReplayBuf|advReplayBufferFrame"},
		{"advReplayBufCustomFFmpeg", "QLabel", "advOutputReplayFrame",
		 "text=Basic.Settings.Output.ReplayBuffer.UnavailableCustomFFmpeg; themeID=warning; useFor=(none)"},
		{"advReplayBuf", "VTOCheckBox", "advOutputReplayFrame",
		 "text=Basic.Settings.Output.UseReplayBuffer; checked=false"},
		{"advReplayBufferFrame", "QFrame", "advOutputReplayFrame", "sizePolicy=Preferred/Preferred"},
		{"formLayout_30", "QFormLayout", "advReplayBufferFrame",
		 "horizontalSpacing=0; verticalSpacing=0; margins=0,0,0,0"},
		{"advRBSecMaxLabel", "QLabel", "advReplayBufferFrame",
		 kFormLabel + "row=0; role=label; text=Basic.Settings.Output.ReplayBuffer.SecondsMax; buddy=(none)"},
		{"advRBSecMax", "VTOSpinBox", "advReplayBufferFrame",
		 "row=0; role=field; suffix=\" s\"; minimum=5; maximum=21600; singleStep=1; value=15"},
		{"advRBMegsMaxLabel", "QLabel", "advReplayBufferFrame",
		 kFormLabel + "row=1; role=label; text=Basic.Settings.Output.ReplayBuffer.MegabytesMax; buddy=(none)"},
		{"advRBMegsMax", "VTOSpinBox", "advReplayBufferFrame",
		 "row=1; role=field; suffix=\" MB\"; minimum=20; maximum=8192; singleStep=1; value=512"},
		{"advRBEstimate", "QLabel", "advReplayBufferFrame", "row=2; role=field; text=; useFor=WhiteLable"},
	});
}

// The rows the dialog moves by their widgets are whole rows of the form
// layouts it names, so taking one out and putting it back keeps the rest.
TEST_F(OutputPageTreeTest, RowsTheDialogMovesAreWholeRowsOfTheirForms)
{
	// A reference, so the moves below act on the form that host owns. They change the rows other
	// tests check, which does no harm because the fixture is built anew for each test.
	auto &ui = host->ui;
	// The server row shows and hides as one.
	ui.formLayout_5->setRowVisible(ui.serverLabel, false);
	// isHidden reads the widget's own state. isVisible would also depend on the windows around it
	// and would be false in a dialog that is not on screen, whatever the row's state.
	EXPECT_TRUE(ui.serverLabel->isHidden());
	EXPECT_TRUE(ui.stackedWidget_3->isHidden());
	// The row is hidden through its label and shown again through its field. Either widget can
	// name the row only if both are in the same one, which is what this pair of calls proves.
	ui.formLayout_5->setRowVisible(ui.stackedWidget_3, true);
	EXPECT_FALSE(ui.serverLabel->isHidden());
	EXPECT_FALSE(ui.stackedWidget_3->isHidden());

	// A row inserted below the advanced switch lands at row 6.
	int row = -1;
	// getWidgetPosition writes the role as well as the row. The checks here read only the row.
	QFormLayout::ItemRole role;
	ui.simpleStreamingLayout->getWidgetPosition(ui.simpleOutAdvanced, &row, &role);
	// Fatal, because the insert below is computed from this number. A widget that is not in the
	// form directly gives -1, which would send the new row to the wrong place.
	ASSERT_EQ(row, 5);
	// Needs no delete: inserting it into the form makes it a child of the group box, which
	// destroys it with the rest of the form.
	auto *inserted = new QLabel(QStringLiteral("inserted"));
	ui.simpleStreamingLayout->insertRow(row + 1, inserted);
	ui.simpleStreamingLayout->getWidgetPosition(inserted, &row, &role);
	// A single widget given to insertRow spans both columns but still takes one row. With the
	// switch at 5, the label goes to 6 and the custom settings field moves from 6 to 7.
	EXPECT_EQ(row, 6);
	ui.simpleStreamingLayout->getWidgetPosition(ui.simpleOutCustom, &row, &role);
	EXPECT_EQ(row, 7);

	// The split rows come out as label and field and go back in place.
	for (QWidget *field :
	     {static_cast<QWidget *>(ui.advOutSplitFileSize), static_cast<QWidget *>(ui.advOutSplitFileTime)}) {
		// Taking a row removes it from the form without deleting its widgets, and the rows below
		// move up. The size row at 11 goes first, then the time row at 10.
		const auto taken = ui.formLayout_16->takeRow(field);
		ASSERT_NE(taken.labelItem, nullptr) << field->objectName().toStdString();
		ASSERT_NE(taken.fieldItem, nullptr) << field->objectName().toStdString();
		// The item must hold the widget itself, not a box around it. A wrapped field would not be
		// found by the form under the widget's own name, and the row could not be moved this way.
		EXPECT_EQ(taken.fieldItem->widget(), field);
		EXPECT_EQ(taken.labelItem->widget(), field == ui.advOutSplitFileSize
							     ? static_cast<QWidget *>(ui.advOutSplitFileSizeLabel)
							     : static_cast<QWidget *>(ui.advOutSplitFileTimeLabel));
		// takeRow passes the two layout items to the caller, who has to delete them. An item for a
		// widget does not own that widget, so the label and field live on and can be added again
		// below.
		delete taken.labelItem;
		delete taken.fieldItem;
	}
	// Twelve rows less the two taken. Rows 0 to 9 are left, so the next row added gets number 10.
	EXPECT_EQ(ui.formLayout_16->rowCount(), 10);
	// addRow appends at the end, so the order of these two calls decides the result: time returns
	// to 10 and size to 11. This restores the old places because the two rows were the last ones
	// of the form.
	ui.formLayout_16->addRow(ui.advOutSplitFileTimeLabel, ui.advOutSplitFileTime);
	ui.formLayout_16->addRow(ui.advOutSplitFileSizeLabel, ui.advOutSplitFileSize);
	ui.formLayout_16->getWidgetPosition(ui.advOutSplitFileSize, &row, &role);
	EXPECT_EQ(row, 11);

	// The multitrack group moves away and back directly below the streaming
	// group.
	ui.verticalLayout_52->removeWidget(ui.multitrackVideoGroupBox);
	// Index 1 lies between advOutTopContainer and advOutEncoderProps. Removing the group from a
	// layout does not change its parent; adding it to the new layout does, as the next check
	// shows.
	ui.verticalLayout_14->insertWidget(1, ui.multitrackVideoGroupBox);
	EXPECT_EQ(ui.multitrackVideoGroupBox->parentWidget(), ui.scrollAreaWidgetContents_5);
	ui.verticalLayout_14->removeWidget(ui.multitrackVideoGroupBox);
	// The place is worked out from the streaming group rather than written as a number, so the
	// group returns below it even if something is added above. Here the streaming group is at 0,
	// which gives 1.
	ui.verticalLayout_52->insertWidget(ui.verticalLayout_52->indexOf(ui.simpleStreamingGroupBox) + 1,
					   ui.multitrackVideoGroupBox);
	EXPECT_EQ(ui.verticalLayout_52->indexOf(ui.multitrackVideoGroupBox), 1);
	// Checked as well as the index, since a group drawn in the right order must also belong to the
	// simple page again in order to show and hide with it.
	EXPECT_EQ(ui.multitrackVideoGroupBox->parentWidget(), ui.scrollAreaWidgetContents_3);
}

// Shown, the page keeps its groups at the top of their scroll areas when
// there is room to spare, the empty containers take no height, and a page
// taller than the dialog scrolls.
TEST_F(OutputPageTreeTest, GroupsStayAtTheTopAndEmptyContainersTakeNoRoom)
{
	auto &ui = host->ui;
	// Chosen so that the simple page does not fit, which the scroll bar check below needs. The
	// same dialog is made much taller later, for the opposite case.
	host->dialog->resize(985, 775);
	host->dialog->show();
	// Layout and geometry are settled only once the window is really shown, so the positions below
	// would mean nothing before this.
	ASSERT_TRUE(QTest::qWaitForWindowExposed(host->dialog.get()));
	// As the dialog opens a page: through the list, which would otherwise
	// pick its first row when it takes the focus.
	ui.listWidget->setCurrentRow(2);
	// Makes sure that the list row picked above really brought up the output page. Otherwise the
	// geometry checks would run on a page that is not shown.
	ASSERT_TRUE(ui.outputPage->isVisible());

	// The simple page is taller than the dialog.
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui.simpleOutScroll->verticalScrollBar()->maximum() > 0; },
					 std::chrono::seconds(5)));
	// The position is relative to the contents widget and not to the viewport, so it stays 0 even
	// if the page were scrolled.
	EXPECT_EQ(ui.simpleStreamingGroupBox->y(), 0);
	// The container has a minimum size of 0x0 and a layout without items, so it must add nothing
	// to the column between the replay buffer group and the closing spacer.
	EXPECT_EQ(ui.simpleOutputContainer->height(), 0);
	EXPECT_EQ(ui.simpleOutInfoLayout->geometry().height(), 0);
	// The scroll area's geometry and the page's rect are both in the page's coordinates, so the
	// two can be compared. They end at the same pixel only if the empty info layout below the
	// scroll area takes no height.
	EXPECT_EQ(ui.simpleOutScroll->geometry().bottom(), ui.easyOutputsPage->rect().bottom());

	// Each tab of the advanced page stacks its groups from the top down with
	// the spare height below them.
	ui.outputMode->setCurrentIndex(1);
	// One tab with its groups listed from top to bottom. The order counts, because the first is
	// expected at y 0 and the others right below the one before. The tabs are on page 1 of
	// outputModePages, so the mode has to be switched before any of them can become visible.
	struct Stack {
		QWidget *tab;
		std::vector<QWidget *> groups;
	};
	// The recording tab is not listed, as its groups sit one level deeper, in a stack below the
	// type row. The replay tab has one entry, so for it only the top position and the spare height
	// are checked.
	const Stack stacks[] = {
		{ui.advOutputStreamTab, {ui.advOutTopContainer, ui.advOutEncoderProps}},
		{ui.advOutputAudioTracksTab,
		 {ui.groupBox2, ui.groupBox_2, ui.groupBox_3, ui.groupBox_4, ui.groupBox_9, ui.groupBox_12}},
		{ui.advOutputReplayTab, {ui.advOutputReplayFrame}},
	};
	// Tall enough to leave room below the groups of each tab. Without spare height, groups that
	// wrongly stretched or drifted down could not be told from groups that stay at the top.
	host->dialog->resize(985, 4000);
	for (const auto &stack : stacks) {
		// Adds the tab's name to failures inside the loop, which would otherwise look alike for
		// the three tabs.
		SCOPED_TRACE(stack.tab->objectName().toStdString());
		// The tab must be the current one, because the pages of a tab widget that are not current
		// stay hidden and the wait below asks for a visible tab.
		ui.advOutTabs->setCurrentWidget(stack.tab);
		// The groups' common parent, which is the contents widget of the scroll area, or the tab
		// itself for the replay buffer. Group positions and this widget's rect share one
		// coordinate system, so they can be compared directly.
		QWidget *contents = stack.groups.front()->parentWidget();
		// Resizing and switching tabs reach the layouts through events, so the state is polled for
		// up to five seconds rather than read once. The streamed text gives the last geometry if
		// the time runs out.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] {
				// Asks for more than 20 pixels between the last group and the end of the contents,
				// so that a pixel or two left over does not pass for spare height.
				return stack.tab->isVisible() &&
				       stack.groups.back()->geometry().bottom() < contents->rect().bottom() - 20;
			},
			std::chrono::seconds(5)))
			<< "no spare height below the groups: " << stack.groups.back()->geometry().bottom() << " of "
			<< contents->rect().bottom() << " visible " << stack.tab->isVisible() << " dialog "
			<< host->dialog->height();
		// The first group must touch the top of its parent, so the spare height found above has to
		// lie below the groups and not over them.
		EXPECT_EQ(stack.groups.front()->y(), 0);
		// Starts at 1 because each group is compared with the one before it. QRect::bottom is the
		// last pixel inside, so a group at y 0 with a height of 100 has its bottom at 99, and the
		// next must start at 100, with no gap and no overlap.
		for (size_t i = 1; i < stack.groups.size(); ++i)
			EXPECT_EQ(stack.groups[i]->y(), stack.groups[i - 1]->geometry().bottom() + 1) << i;
	}
}

} // namespace outputpagetree
