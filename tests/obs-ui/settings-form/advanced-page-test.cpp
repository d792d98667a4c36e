// The Advanced page of the settings form: its tree, the state it starts in,
// the ranges of its numeric fields, the connections the form makes itself
// and the texts that are looked up when the texts are applied.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <libwidgetkit/VTOStyle.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTranslator>

#include <chrono>
#include <climits>
#include <map>
#include <set>
#include <string>

namespace {

using vto::test::settingsform::FormHost;
using vto::test::settingsform::Row;
using vto::test::settingsform::walk;

// Checks the Advanced page as the form builds it, before any dialog logic touches it. Two tests
// hand tables of expected rows to walk and want an empty list of mismatches back; the others drive
// the live widgets by toggling, typing, applying texts or showing them, then read the state back.
// Each test gets its own form, so one that rewires or resizes it can't disturb the next. The
// enabled-state snapshot serves both the starting-state test and the connection test, which
// compares snapshots taken around a toggle.
class AdvancedPageFormTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The application object has to exist before the first widget is constructed, or Qt aborts
		// the process, so this call stays ahead of FormHost.
		vto::test::app();
		host = std::make_unique<FormHost>();
	}

	// Searches the whole tree below the content widget by object name and type. The result is null
	// when the name is absent or belongs to a widget that is not a T, so callers that go on to use
	// it assert first. A base class will do for T: the VTOSpinBox fields are found as QSpinBox.
	template<typename T> T *advFind(const char *name) const
	{
		return host->content()->findChild<T *>(QString::fromLatin1(name));
	}

	// Every named widget of the page with its effective enabled state.
	std::map<std::string, bool> advEnabledStates() const
	{
		// Keyed by object name, which makes two snapshots comparable with == and gives a stable
		// order. A name used twice on the page would leave just one entry, the last one visited.
		std::map<std::string, bool> states;
		// findChildren returns descendants only, so the page itself is not part of the snapshot.
		for (QWidget *w : host->ui.advancedPage->findChildren<QWidget *>()) {
			const QString name = w->objectName();
			// Qt names its internal helper widgets with a qt_ prefix, such as the viewport of a
			// scroll area. They belong to Qt and not to the form, so they are left out along with
			// unnamed widgets.
			if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
				continue;
			// isEnabled is also false when a parent is disabled, so switching off a whole group
			// box would show up here at each named widget inside it.
			states[name.toStdString()] = w->isEnabled();
		}
		return states;
	}

	// Owns the form for the length of one test. GoogleTest constructs a new fixture object per
	// test, so this starts null and SetUp fills it again.
	std::unique_ptr<FormHost> host;
};

// Each row gives a name, a class, the parent and the expected properties. A layout nested in
// another has the outer layout as its parent, as horizontalLayout_20 has advancedVideoLayout,
// while the widgets placed in it still have the group box as theirs. Moving a widget to another
// group therefore means changing its parent as well as its "in=" entry.
TEST_F(AdvancedPageFormTest, TreeMatchesTheTables)
{
	// Shared by the form layouts of all eight groups, so a change to growth, label alignment or
	// margins is made once here. The hotkeys row appends its items to it and supplies the "; " in
	// between itself.
	const std::string form = "fieldGrowthPolicy=AllNonFixedFieldsGrow;"
				 "labelAlignment=AlignRight|AlignTrailing|AlignVCenter; margins=d,2,d,d";
	const std::string rightText = "alignment=AlignRight|AlignTrailing|AlignVCenter";
	// Carries no separator of its own, so the text before it must end in a semicolon:
	// "buddy=renderer;" + formLabel gives "buddy=renderer;useFor=FormLabelRole". Where rightText
	// follows, the row adds another ";" by hand.
	const std::string formLabel = "useFor=FormLabelRole";
	// Group boxes and their layouts come first, then the contents group by group. "useFor=(none)"
	// is an expectation too: it marks labels that must not carry the role, such as the empty
	// label_70. The row for reconnectRetryDelay names no suffix; the range test checks that one.
	const std::vector<Row> rows = {
		{"advancedPage", "QWidget", "settingsPages", ""},
		{"scrollArea", "QScrollArea", "advancedPage",
		 "frameShape=NoFrame; frameShadow=Plain; widgetResizable=true"},
		{"advancedInfoFrame", "QFrame", "advancedPage", ""},
		{"scrollAreaWidgetContents", "QWidget", "scrollArea", ""},
		{"widget_11", "QFrame", "scrollAreaWidgetContents", ""},
		{"advancedGeneralGroupBox", "QGroupBox", "widget_11", "title=Basic.Settings.General; checkable=false"},
		{"advancedVideoContainer", "QGroupBox", "widget_11", "title=Basic.Settings.Video; checkable=false"},
		{"groupBox_6", "QGroupBox", "widget_11", "title=Basic.Settings.Output.Adv.Recording"},
		{"groupBox_5", "QGroupBox", "widget_11", "title=Basic.Settings.Advanced.StreamDelay"},
		{"groupBox_7", "QGroupBox", "widget_11", "title=Basic.Settings.Output.Reconnect"},
		{"advNetworkGroupBox", "QGroupBox", "widget_11", "title=Basic.Settings.Advanced.Network"},
		{"sourcesGroup", "QGroupBox", "widget_11", "title=Basic.Main.Sources"},
		{"groupBox_17", "QGroupBox", "widget_11", "title=Basic.Settings.Hotkeys"},
		{"advancedGeneralLayout", "QFormLayout", "advancedGeneralGroupBox", form},
		{"advancedVideoLayout", "QFormLayout", "advancedVideoContainer", form},
		{"advancedRecordingLayout", "QFormLayout", "groupBox_6", form},
		{"advancedStreamDelayLayout", "QFormLayout", "groupBox_5", form},
		{"advancedReconnectLayout", "QFormLayout", "groupBox_7", form},
		{"advancedNetworkLayout", "QFormLayout", "advNetworkGroupBox", form},
		{"advancedSourcesLayout", "QFormLayout", "sourcesGroup", form},
		{"advancedHotkeysLayout", "QFormLayout", "groupBox_17",
		 form + "; items=label_21|hotkeyFocusType|170x0 Expanding/Minimum"},

		{"processPriorityLabel", "QLabel", "advancedGeneralGroupBox",
		 "in=advancedGeneralLayout; row=0; role=label; text=Basic.Settings.Advanced.General.ProcessPriority;"
		 "buddy=processPriority;" +
			 formLabel},
		{"processPriority", "VTOComboBox", "advancedGeneralGroupBox",
		 "in=advancedGeneralLayout; row=0; role=field; items="},
		{"label_70", "QLabel", "advancedGeneralGroupBox",
		 "in=advancedGeneralLayout; row=1; role=label; text=; useFor=(none)"},
		{"confirmOnExit", "VTOCheckBox", "advancedGeneralGroupBox",
		 "in=advancedGeneralLayout; row=1; role=field; text=Basic.Settings.Advanced.General.ConfirmOnExit;"
		 "checked=false"},

		{"rendererLabel", "QLabel", "advancedVideoContainer",
		 "in=advancedVideoLayout; row=0; role=label; text=Basic.Settings.Video.Renderer; buddy=renderer;" +
			 formLabel},
		{"renderer", "VTOComboBox", "advancedVideoContainer",
		 "in=advancedVideoLayout; row=0; role=field; items="},
		{"adapterLabel", "QLabel", "advancedVideoContainer",
		 "in=advancedVideoLayout; row=1; role=label; text=Basic.Settings.Video.Adapter; buddy=adapter;" +
			 formLabel + ";" + rightText},
		{"adapter", "VTOComboBox", "advancedVideoContainer",
		 "in=advancedVideoLayout; row=1; role=field; items=; enabled=false"},
		{"label_30", "QLabel", "advancedVideoContainer",
		 "in=advancedVideoLayout; row=2; role=label; text=Basic.Settings.Advanced.Video.ColorFormat;"
		 "buddy=colorFormat;" +
			 formLabel + ";" + rightText},
		{"colorFormat", "VTOComboBox", "advancedVideoContainer",
		 "in=advancedVideoLayout; row=2; role=field; items="},
		{"label_33", "QLabel", "advancedVideoContainer",
		 "in=advancedVideoLayout; row=3; role=label; text=Basic.Settings.Advanced.Video.ColorSpace;"
		 "buddy=colorSpace;" +
			 formLabel},
		{"horizontalLayout_20", "QHBoxLayout", "advancedVideoLayout",
		 "in=advancedVideoLayout; row=3; role=field; items=colorSpace|label_34|colorRange"},
		{"label_34", "QLabel", "advancedVideoContainer",
		 "text=Basic.Settings.Advanced.Video.ColorRange; buddy=colorRange; sizePolicy=Maximum/Preferred;" +
			 formLabel},
		{"label_sdrWhiteLevel", "QLabel", "advancedVideoContainer",
		 "in=advancedVideoLayout; row=4; role=label; text=Basic.Settings.Advanced.Video.SdrWhiteLevel;"
		 "buddy=sdrWhiteLevel;" +
			 formLabel},
		{"horizontalLayout_sdrPaperWhite", "QHBoxLayout", "advancedVideoLayout",
		 "in=advancedVideoLayout; row=4; role=field;"
		 "items=sdrWhiteLevel|label_hdrNominalPeakLevel|hdrNominalPeakLevel"},
		{"sdrWhiteLevel", "VTOSpinBox", "advancedVideoContainer", "suffix=\" nits\"; value=80"},
		{"label_hdrNominalPeakLevel", "QLabel", "advancedVideoContainer",
		 "text=Basic.Settings.Advanced.Video.HdrNominalPeakLevel; buddy=hdrNominalPeakLevel;"
		 "sizePolicy=Maximum/Preferred;" +
			 formLabel},
		{"hdrNominalPeakLevel", "VTOSpinBox", "advancedVideoContainer", "suffix=\" nits\"; value=400"},
		{"horizontalLayout_18", "QHBoxLayout", "advancedVideoLayout",
		 "in=advancedVideoLayout; row=5; role=field; items=disableOSXVSync|resetOSXVSync"},
		{"disableOSXVSync", "VTOCheckBox", "advancedVideoContainer", "text=DisableOSXVSync; checked=false"},
		{"resetOSXVSync", "VTOCheckBox", "advancedVideoContainer", "text=ResetOSXVSyncOnExit; checked=false"},

		{"label_7", "QLabel", "groupBox_6",
		 "in=advancedRecordingLayout; row=0; role=label; text=Basic.Settings.Output.Adv.Recording.Filename;"
		 "buddy=filenameFormatting;" +
			 formLabel},
		{"filenameFormatting", "VTOLineEdit", "groupBox_6",
		 "in=advancedRecordingLayout; row=0; role=field; text="},
		{"overwriteIfExists", "VTOCheckBox", "groupBox_6",
		 "in=advancedRecordingLayout; row=1; role=field;"
		 "text=Basic.Settings.Output.Adv.Recording.OverwriteIfExists; checked=false"},
		{"autoRemux", "VTOCheckBox", "groupBox_6",
		 "in=advancedRecordingLayout; row=2; role=field; text=Basic.Settings.Advanced.AutoRemux; "
		 "checked=false"},
		{"label_57", "QLabel", "groupBox_6",
		 "in=advancedRecordingLayout; row=3; role=label; text=Basic.Settings.Output.ReplayBuffer.Prefix;"
		 "buddy=simpleRBPrefix;" +
			 formLabel},
		{"replayNameLayout", "QHBoxLayout", "advancedRecordingLayout",
		 "in=advancedRecordingLayout; row=3; role=field; items=simpleRBPrefix|label_58|simpleRBSuffix"},
		{"label_58", "QLabel", "groupBox_6",
		 "text=Basic.Settings.Output.ReplayBuffer.Suffix; buddy=simpleRBSuffix;" + formLabel},
		{"simpleRBPrefix", "VTOLineEdit", "groupBox_6", "text="},
		{"simpleRBSuffix", "VTOLineEdit", "groupBox_6", "text="},

		{"streamDelayEnable", "VTOCheckBox", "groupBox_5",
		 "in=advancedStreamDelayLayout; row=0; role=field; text=Enable; checked=true"},
		{"label_56", "QLabel", "groupBox_5",
		 "in=advancedStreamDelayLayout; row=1; role=label; text=Basic.Settings.Advanced.StreamDelay.Duration;"
		 "buddy=streamDelaySec;" +
			 formLabel},
		{"streamDelayLayout", "QHBoxLayout", "advancedStreamDelayLayout",
		 "in=advancedStreamDelayLayout; row=1; role=field; items=streamDelaySec|streamDelayInfo"},
		{"streamDelaySec", "VTOSpinBox", "groupBox_5",
		 "suffix=\" s\"; value=1; minimumSize=80x0; sizePolicy=Maximum/Fixed"},
		{"streamDelayInfo", "QLabel", "groupBox_5", "text=Estimated RAM goes here; useFor=WhiteLable"},
		{"widget_12", "QFrame", "groupBox_5", "in=advancedStreamDelayLayout; row=2; role=field"},
		{"streamDelayPreserveLayout", "QHBoxLayout", "widget_12", "margins=0,0,0,0; items=streamDelayPreserve"},
		{"streamDelayPreserve", "VTOCheckBox", "widget_12",
		 "text=Basic.Settings.Advanced.StreamDelay.Preserve; checked=false"},

		{"reconnectEnable", "VTOCheckBox", "groupBox_7",
		 "in=advancedReconnectLayout; row=0; role=field; text=Enable; checked=true"},
		{"label_17", "QLabel", "groupBox_7",
		 "in=advancedReconnectLayout; row=1; role=label; text=Basic.Settings.Output.RetryDelay; wordWrap=true;"
		 "buddy=reconnectRetryDelay;" +
			 formLabel},
		{"reconnectLayout", "QHBoxLayout", "advancedReconnectLayout",
		 "in=advancedReconnectLayout; row=1; role=field; "
		 "items=reconnectRetryDelay|label_22|reconnectMaxRetries"},
		{"label_22", "QLabel", "groupBox_7",
		 "text=Basic.Settings.Output.MaxRetries; buddy=reconnectMaxRetries; sizePolicy=Maximum/Preferred;" +
			 formLabel},
		{"reconnectRetryDelay", "VTOSpinBox", "groupBox_7", "value=1"},
		{"reconnectMaxRetries", "VTOSpinBox", "groupBox_7", "suffix=; value=1"},

		{"advNetworkDisabled", "QLabel", "advNetworkGroupBox",
		 "in=advancedNetworkLayout; row=0; role=span; text=Basic.Settings.Advanced.Network.Disabled;"
		 "useFor=(none)"},
		{"ipFamilyLabel", "QLabel", "advNetworkGroupBox",
		 "in=advancedNetworkLayout; row=1; role=label; text=Basic.Settings.Advanced.Network.IPFamily;"
		 "buddy=ipFamily;" +
			 formLabel},
		{"ipFamily", "VTOComboBox", "advNetworkGroupBox",
		 "in=advancedNetworkLayout; row=1; role=field; items="},
		{"bindToIPLabel", "QLabel", "advNetworkGroupBox",
		 "in=advancedNetworkLayout; row=2; role=label; text=Basic.Settings.Advanced.Network.BindToIP;"
		 "buddy=bindToIP;" +
			 formLabel},
		{"bindToIP", "VTOComboBox", "advNetworkGroupBox",
		 "in=advancedNetworkLayout; row=2; role=field; items="},
		{"dynBitrate", "VTOCheckBox", "advNetworkGroupBox",
		 "in=advancedNetworkLayout; row=3; role=field; text=Basic.Settings.Output.DynamicBitrate.Beta;"
		 "toolTip=Basic.Settings.Output.DynamicBitrate.TT; checked=false"},
		{"enableNewSocketLoop", "VTOCheckBox", "advNetworkGroupBox",
		 "in=advancedNetworkLayout; row=4; role=field; "
		 "text=Basic.Settings.Advanced.Network.EnableNewSocketLoop;"
		 "checked=false"},
		{"enableLowLatencyMode", "VTOCheckBox", "advNetworkGroupBox",
		 "in=advancedNetworkLayout; row=5; role=field;"
		 "text=Basic.Settings.Advanced.Network.EnableLowLatencyMode; checked=false; enabled=false"},

		{"label_69", "QLabel", "sourcesGroup",
		 "in=advancedSourcesLayout; row=0; role=label; text=; useFor=(none)"},
		{"browserHWAccel", "VTOCheckBox", "sourcesGroup",
		 "in=advancedSourcesLayout; row=0; role=field; text=BrowserSource.EnableHardwareAcceleration;"
		 "checked=false"},

		{"label_21", "QLabel", "groupBox_17",
		 "in=advancedHotkeysLayout; row=0; role=label; "
		 "text=Basic.Settings.Advanced.Hotkeys.HotkeyFocusBehavior;"
		 "buddy=(none);" +
			 formLabel},
		{"hotkeyFocusType", "VTOComboBox", "groupBox_17",
		 "in=advancedHotkeysLayout; row=0; role=field; items="},

		{"advancedMsg", "QLabel", "advancedInfoFrame",
		 "text=; wordWrap=true; sizePolicy=Ignored/Ignored; maximumSize=0x0; themeID=error; useFor=(none)"},
		{"advancedMsg2", "QLabel", "advancedInfoFrame",
		 "text=; wordWrap=true; sizePolicy=Ignored/Ignored; maximumSize=0x0; themeID=error; useFor=(none)"},
	};
	// The mismatches are collected over the whole table, so one run can report several wrong rows.
	// The report is built only when the expectation fails.
	const auto mismatches = walk(host->content(), rows);
	EXPECT_TRUE(mismatches.empty()) << vto::test::settingsform::report(mismatches);
}

// The stacking: the information frame below the scroll area, the eight
// groups in order and a spacer under them that keeps them at the top.
TEST_F(AdvancedPageFormTest, GroupsStackInOrderAboveTheInformationFrame)
{
	// The items entries are ordered, so swapping two groups or adding one between them must be
	// matched here. The last item of advancedGroupsLayout is the spacer, written as its size hint
	// and its horizontal and vertical policies: 20 wide, 0 high, growing only downwards.
	const std::vector<Row> rows = {
		{"advancedPageLayout", "QVBoxLayout", "advancedPage",
		 "spacing=0; margins=0,0,0,0; items=scrollArea|advancedInfoFrame"},
		{"advancedContentsLayout", "QVBoxLayout", "scrollAreaWidgetContents",
		 "margins=0,0,0,0; items=widget_11"},
		{"advancedGroupsLayout", "QVBoxLayout", "widget_11",
		 "margins=0,0,0,0; items=advancedGeneralGroupBox|advancedVideoContainer|groupBox_6|groupBox_5|"
		 "groupBox_7|advNetworkGroupBox|sourcesGroup|groupBox_17|20x0 Minimum/Expanding"},
		{"advancedInfoLayout", "QVBoxLayout", "advancedInfoFrame",
		 "margins=0,0,0,0; items=advancedMsg|advancedMsg2"},
	};
	const auto mismatches = walk(host->content(), rows);
	EXPECT_TRUE(mismatches.empty()) << vto::test::settingsform::report(mismatches);

	// A page taller than its groups: they stay at the top and the frame
	// stays below the scroll area, in view.
	// The page alone as a window, so that it takes the size given.
	std::unique_ptr<QWidget> page(host->ui.advancedPage);
	// Taking the page out of the form leaves the local pointer as its owner, and it is deleted
	// when the test body ends, before the fixture lets go of host. Reparenting also hides a
	// widget, so show() has to come after this.
	page->setParent(nullptr);
	page->resize(800, 3000);
	page->show();
	// Layout changes arrive as posted events. Both calls are needed before any geometry is read,
	// as otherwise the positions could date from before the resize.
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
	// Mapped to the page and not read from geometry(), which is relative to widget_11. A top
	// margin in any layout between the two would make this nonzero.
	EXPECT_EQ(host->ui.advancedGeneralGroupBox->mapTo(page.get(), QPoint(0, 0)).y(), 0);
	// QRect::bottom() is the last row inside the rectangle, so a group reaching the end of a 3000
	// high parent has bottom 2999, which equals height() - 1 and fails. Strictly less means that
	// space is left under the last group for the spacer.
	EXPECT_LT(host->ui.groupBox_17->geometry().bottom(), host->ui.widget_11->height() - 1);
	// Both rectangles are in the page's coordinates, so they compare directly. A frame that
	// follows with no gap starts one row past the area's bottom().
	EXPECT_GE(host->ui.advancedInfoFrame->geometry().top(), host->ui.scrollArea->geometry().bottom());
	// The message labels take no room even with a text.
	host->ui.advancedMsg->setText(QStringLiteral("A long message that would need room"));
	host->ui.advancedMsg2->setText(QStringLiteral("Another one"));
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
	// The Ignored policies keep the text from asking for room and the maximum size of 0x0 keeps
	// the layout from giving any. With just the first, the layout could still hand spare space to
	// the labels.
	EXPECT_EQ(host->ui.advancedMsg->size(), QSize(0, 0));
	EXPECT_EQ(host->ui.advancedMsg2->size(), QSize(0, 0));
}

TEST_F(AdvancedPageFormTest, StartsVisibleWithOnlyTheAdapterAndLowLatencyDisabled)
{
	// Names every widget that may start disabled. The comparison works both ways: a listed widget
	// that is enabled fails, and so does an unlisted one that is disabled.
	const std::set<std::string> disabled = {"adapter", "enableLowLatencyMode"};
	for (const auto &[name, enabled] : advEnabledStates()) {
		// All widgets share the same expectation lines, so the trace is what tells which one
		// failed.
		SCOPED_TRACE(name);
		EXPECT_EQ(enabled, disabled.count(name) == 0);
		// isVisible would be false for everything inside a window that is not on screen. isHidden
		// asks about the widget's own state and so can be checked without showing the form.
		EXPECT_FALSE(advFind<QWidget>(name.c_str())->isHidden());
	}
	const std::set<std::string> checked = {"streamDelayEnable", "reconnectEnable"};
	for (QAbstractButton *box : host->ui.advancedPage->findChildren<QAbstractButton *>()) {
		SCOPED_TRACE(box->objectName().toStdString());
		// Goes through each button on the page, so a new check box that starts checked has to be
		// added to the set above.
		EXPECT_EQ(box->isChecked(), checked.count(box->objectName().toStdString()) == 1);
	}
}

// Each toggle changes the enabled state of exactly its receivers, there and
// back, before the dialog connects anything.
TEST_F(AdvancedPageFormTest, OwnConnectionsEnableExactlyTheirReceivers)
{
	// The receivers are the complete set of widgets whose enabled state may change, not a sample
	// of them.
	struct Case {
		const char *sender;
		std::set<std::string> receivers;
	};
	// The empty set for reconnectEnable is a claim in itself: the form connects nothing that
	// enables or disables widgets to it, so the retry fields stay enabled when it is switched off.
	const Case cases[] = {
		{"streamDelayEnable", {"streamDelaySec", "streamDelayInfo", "streamDelayPreserve", "label_56"}},
		{"enableNewSocketLoop", {"enableLowLatencyMode"}},
		{"reconnectEnable", {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.sender);
		auto *box = advFind<QAbstractButton>(c.sender);
		ASSERT_NE(box, nullptr);
		const auto before = advEnabledStates();
		// The direction depends on the starting state. streamDelayEnable starts checked, so this
		// switches it off and its four receivers go grey; enableNewSocketLoop starts unchecked, so
		// this switches it on and enableLowLatencyMode becomes usable.
		box->toggle();
		const auto after = advEnabledStates();
		std::set<std::string> changed;
		// Collects the names whose state differs between the snapshots. at() throws if a named
		// widget has appeared since the first one, which fails the test instead of passing over
		// it.
		for (const auto &[name, enabled] : after)
			if (before.at(name) != enabled)
				changed.insert(name);
		EXPECT_EQ(changed, c.receivers);
		// A changed state alone could also come from an inverted connection, so each receiver must
		// now have the same value as the box.
		for (const std::string &name : c.receivers)
			EXPECT_EQ(after.at(name), box->isChecked());
		box->toggle();
		// Compares the whole page and not just the receivers, so nothing may be left altered after
		// the round trip.
		EXPECT_EQ(advEnabledStates(), before);
	}
}

TEST_F(AdvancedPageFormTest, NumericFieldsClampToTheirRanges)
{
	// The range includes both ends, and the suffix is what the field shows after the number,
	// leading space included.
	struct Case {
		const char *name;
		int min;
		int max;
		const char *suffix;
	};
	const Case cases[] = {
		{"sdrWhiteLevel", 80, 480, " nits"},
		{"hdrNominalPeakLevel", 400, 10000, " nits"},
		{"streamDelaySec", 1, 1800, " s"},
		// Looked up when the texts are applied; no locale text leaves the word.
		{"reconnectRetryDelay", 1, 30, " s"},
		{"reconnectMaxRetries", 1, 10000, ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Asked for as QSpinBox, which has all that is used below; the wrapper class itself is
		// covered by the table test.
		auto *spin = advFind<QSpinBox>(c.name);
		ASSERT_NE(spin, nullptr);
		EXPECT_EQ(spin->singleStep(), 1);
		// Enters a number as a user would. selectAll selects the digits without the suffix, so the
		// first key replaces the old number; without it the new digits would be added to the old
		// ones. Return commits the text.
		auto type = [spin](const QString &digits) {
			spin->selectAll();
			QTest::keyClicks(spin, digits);
			QTest::keyClick(spin, Qt::Key_Return);
		};
		// For sdrWhiteLevel the keys pass through 4 and 48, both below the minimum of 80. A spin
		// box lets such text stand while typing, as more digits can still bring it into range.
		type(QString::number(c.max));
		EXPECT_EQ(spin->value(), c.max);
		EXPECT_EQ(spin->text().toStdString(), std::to_string(c.max) + c.suffix);
		// One digit too many: 480 becomes 4800, or 30 becomes 300. The last key would take the
		// number above the maximum, so the field refuses it and the old maximum stands.
		type(QString::number(c.max) + QLatin1Char('0'));
		EXPECT_EQ(spin->value(), c.max);
		// Values set from code take another path than typed ones, since setValue clamps and does
		// not refuse. INT_MAX ends at the maximum.
		spin->setValue(INT_MAX);
		EXPECT_EQ(spin->value(), c.max);
		// One below the range: 79 becomes 80 for sdrWhiteLevel and 0 becomes 1 for streamDelaySec.
		// The text is read again to show that the suffix is there at the low end too.
		spin->setValue(c.min - 1);
		EXPECT_EQ(spin->value(), c.min);
		EXPECT_EQ(spin->text().toStdString(), std::to_string(c.min) + c.suffix);
	}
}

// A locale that gives a text for every word, role words included.
class AdvMarkingTranslator : public QTranslator {
public:
	// Ignores the context, the disambiguation and the plural count, so any word that passes
	// through the lookup comes back marked: "Enable" becomes "T:Enable".
	QString translate(const char *, const char *source, const char *, int) const override
	{
		// A null string tells Qt that there is no translation, so an empty source stays empty and
		// does not turn into a bare "T:".
		if (!source || !*source)
			return {};
		return QStringLiteral("T:") + QString::fromUtf8(source);
	}
	// The base class counts as empty when no translation file is loaded, and installTranslator
	// returns false for an empty translator. Without this override the assertion on installing it
	// would fail.
	bool isEmpty() const override { return false; }
};

// Which words go through the lookup when the texts are applied, and which
// the build sets as they are.
TEST_F(AdvancedPageFormTest, TextsAppliedLookUpOnlyTheirWords)
{
	auto &ui = host->ui;
	// Both values differ from the starting ones, 1 and checked, so a lookup pass that reset the
	// fields would be noticed at the end of the test.
	ui.streamDelaySec->setValue(30);
	ui.streamDelayEnable->setChecked(false);
	AdvMarkingTranslator translator;
	ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
	// Must run while the translator is installed. The widgets store the finished strings, so the
	// marks are still there to check after it has been removed.
	ui.retranslateUi(host->content());
	QCoreApplication::removeTranslator(&translator);

	EXPECT_EQ(ui.groupBox_5->title(), QStringLiteral("T:Basic.Settings.Advanced.StreamDelay"));
	EXPECT_EQ(ui.dynBitrate->toolTip(), QStringLiteral("T:Basic.Settings.Output.DynamicBitrate.TT"));
	EXPECT_EQ(ui.reconnectEnable->text(), QStringLiteral("T:Enable"));
	// The space belongs to the looked-up word " s", which is why it stands between the mark and
	// the letter.
	EXPECT_EQ(ui.reconnectRetryDelay->suffix(), QStringLiteral("T: s"));
	// Properties can go through the lookup like visible texts. This role word does, while the same
	// word on bindToIPLabel, checked further down, does not, so the two labels are not
	// interchangeable here.
	EXPECT_EQ(ui.ipFamilyLabel->property("useFor").toString(), QStringLiteral("T:FormLabelRole"));
	EXPECT_EQ(ui.advancedMsg->property("themeID").toString(), QStringLiteral("T:error"));
	EXPECT_EQ(ui.advancedMsg2->property("themeID").toString(), QStringLiteral("T:error"));
	// Set by the build and left alone.
	EXPECT_EQ(ui.streamDelaySec->suffix(), QStringLiteral(" s"));
	// No mark may appear on these suffixes: a word that went through the lookup would read "T:
	// nits".
	EXPECT_EQ(ui.sdrWhiteLevel->suffix(), QStringLiteral(" nits"));
	EXPECT_EQ(ui.hdrNominalPeakLevel->suffix(), QStringLiteral(" nits"));
	EXPECT_EQ(ui.streamDelayInfo->text(), QStringLiteral("Estimated RAM goes here"));
	EXPECT_EQ(ui.bindToIPLabel->property("useFor").toString(), QStringLiteral("FormLabelRole"));
	EXPECT_EQ(ui.streamDelayInfo->property("useFor").toString(), QStringLiteral("WhiteLable"));
	// State stays.
	EXPECT_EQ(ui.streamDelaySec->value(), 30);
	EXPECT_FALSE(ui.streamDelayEnable->isChecked());
	// Follows from unchecking streamDelayEnable above: the form's own connection disabled the
	// field, and applying the texts must not enable it again.
	EXPECT_FALSE(ui.streamDelaySec->isEnabled());
}

TEST_F(AdvancedPageFormTest, StyleSheetGreysTheNetworkNotice)
{
	auto &ui = host->ui;
	// The sheet is put on the dialog, not on the label, so the colour and heights below reach the
	// widgets through its selectors.
	vto_add_css(host->dialog.get(), {QStringLiteral("OBSBasicSettings")});
	host->dialog->resize(985, 775);
	host->dialog->show();
	// The notice becomes visible only when its page is the current one, so the wait below depends
	// on this call.
	ui.settingsPages->setCurrentWidget(ui.advancedPage);
	ASSERT_TRUE(vto::test::waitUntil([&] { return ui.advNetworkDisabled->isVisible(); }, std::chrono::seconds(5)));
	// Style sheet rules reach a widget's palette and size limits when it is polished. Forcing that
	// here means the values read next are the styled ones.
	ui.advNetworkDisabled->ensurePolished();
	// WindowText is the palette role a label draws its text with.
	EXPECT_EQ(ui.advNetworkDisabled->palette().color(QPalette::WindowText), QColor(QStringLiteral("#bababa")));
	// Row labels keep the common height of their role.
	ui.label_56->ensurePolished();
	// An equal minimum and maximum fix the height at 40. label_56 stands for the row labels, as
	// its useFor is FormLabelRole in the table.
	EXPECT_EQ(ui.label_56->minimumHeight(), 40);
	EXPECT_EQ(ui.label_56->maximumHeight(), 40);
}

} // namespace
