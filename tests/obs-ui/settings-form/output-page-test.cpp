// The Output page of the settings form at work without the dialog: its own
// connections, the initial states, the ranges of typed values, buddies, the
// keyboard order, the slots bound by name and applying the texts again.

#include "form-walk.hpp"

#include "locale.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace outputpage {

using vto::test::settingsform::FormHost;

// Null gives "(none)" instead of a crash, so the result can go straight into a set, a map or a
// failure message.
std::string name(const QObject *object)
{
	return object ? object->objectName().toStdString() : "(none)";
}

// Whether a widget is one of the form's own: named by it, and not an inner
// part of a control (a combo box's list, a spin box's field, a tab bar's
// scroll buttons).
bool isFormWidget(QWidget *w)
{
	// Qt names its own helper widgets with a "qt_" prefix, such as a scroll area's viewport; they
	// and unnamed widgets are not the form's.
	const QString n = w->objectName();
	if (n.isEmpty() || n.startsWith(QLatin1String("qt_")))
		return false;
	// The walk starts at the parent, not at the widget itself. A combo box therefore counts as the
	// form's own, while the line edit or list inside it does not.
	for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
		if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QTabBar *>(p))
			return false;
	}
	return true;
}

// Searches the whole tree below the page, however deep, and leaves out the page itself. The
// hidden, disabled and checked sets are all drawn from this list, so a widget dropped by
// isFormWidget is missing from each of them.
std::vector<QWidget *> namedWidgets(QWidget *page)
{
	std::vector<QWidget *> widgets;
	for (QWidget *w : page->findChildren<QWidget *>()) {
		if (isFormWidget(w))
			widgets.push_back(w);
	}
	return widgets;
}

// Returns a set so that tests compare names without regard to the order of the tree. Two matching
// widgets of the same name would show up as one.
template<typename Pred> std::set<std::string> namesWhere(QWidget *page, Pred pred)
{
	std::set<std::string> names;
	for (QWidget *w : namedWidgets(page)) {
		if (pred(w))
			names.insert(name(w));
	}
	return names;
}

// isHidden reads the widget's own hidden state, not whether it is on screen. It therefore works on
// a form that is never shown, and the children of a hidden page are not listed with it:
// simpleFlvTracks is hidden at build, simpleFlvTrack1 is not.
std::set<std::string> hiddenNames(QWidget *page)
{
	return namesWhere(page, [](QWidget *w) { return w->isHidden(); });
}

// Unlike isHidden, isEnabled takes the parents into account: a disabled container brings its
// children into this set too.
std::set<std::string> disabledNames(QWidget *page)
{
	return namesWhere(page, [](QWidget *w) { return !w->isEnabled(); });
}

// Gives the names found in exactly one of the two sets, so a change in either direction shows.
// With {a, b} and {b, c} the result is {a, c}; equal sets give an empty one.
std::set<std::string> difference(const std::set<std::string> &a, const std::set<std::string> &b)
{
	std::set<std::string> out;
	for (const auto &n : a) {
		if (!b.count(n))
			out.insert(n);
	}
	for (const auto &n : b) {
		if (!a.count(n))
			out.insert(n);
	}
	return out;
}

// Gives each test its own form in its build state. The tests rely on that: several compare against
// the states at build or need their first change to be a real one.
class OutputPageTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		host = std::make_unique<FormHost>();
		// Borrowed from the form that host owns; it must not be deleted here and is valid only as
		// long as host is.
		page = host->ui.outputPage;
	}

	// Looks below the form's content by name and type. A missing name and an object of another
	// class both give null, which is why callers assert the result before using it.
	template<typename T = QWidget> T *find(const std::string &objectName) const
	{
		return host->content()->findChild<T *>(QString::fromStdString(objectName));
	}

	std::unique_ptr<FormHost> host;
	QWidget *page = nullptr;
};

TEST_F(OutputPageTest, ModeSelectorShowsTheAdvancedOrTheSimplePage)
{
	auto &ui = host->ui;
	// The simple page is shown at build, so index 1 comes first. Setting index 0 first would
	// change nothing and emit no signal, and the test would pass without the connection.
	ui.outputMode->setCurrentIndex(1);
	EXPECT_EQ(ui.outputModePages->currentWidget(), ui.advOutputsPage);
	ui.outputMode->setCurrentIndex(0);
	EXPECT_EQ(ui.outputModePages->currentWidget(), ui.easyOutputsPage);
}

// At build only the pages a stack or tab widget does not show are hidden.
TEST_F(OutputPageTest, NothingIsHiddenButTheStackPagesNotShown)
{
	// Nested pages are listed by their own state: advOutRecFFmpegPage is here because its stack
	// shows another page, not because the record tab around it is hidden as well.
	const std::set<std::string> expected = {
		"page_5",
		"advOutputsPage",
		"simpleFlvTracks",
		"advOutputRecordTab",
		"advOutputAudioTracksTab",
		"advOutputReplayTab",
		"streamMultiTracks",
		"advOutRecFFmpegPage",
		"flvTracks",
		"page_8",
	};
	EXPECT_EQ(hiddenNames(page), expected);
}

TEST_F(OutputPageTest, OnlyTheListedControlsStartDisabled)
{
	const std::set<std::string> expected = {
		"simpleFlvTracks",  "simpleFlvTrack1",     "simpleFlvTrack2", "simpleFlvTrack3",
		"simpleFlvTrack4",  "simpleFlvTrack5",     "simpleFlvTrack6", "advOutRescale",
		"advOutRecRescale", "advOutSplitFileType", "advOutFFRescale",
	};
	EXPECT_EQ(disabledNames(page), expected);
	// The radio buttons are disabled each, not only through their page.
	for (int i = 1; i <= 6; ++i) {
		// isEnabled is already false through the disabled page. WA_ForceDisabled is set only on a
		// widget that was disabled itself, so it tells the two apart: enabling simpleFlvTracks
		// alone must leave its buttons disabled.
		auto *radio = find("simpleFlvTrack" + std::to_string(i));
		ASSERT_NE(radio, nullptr);
		EXPECT_TRUE(radio->testAttribute(Qt::WA_ForceDisabled)) << name(radio);
	}
}

TEST_F(OutputPageTest, OnlyTheListedButtonsAndGroupsStartChecked)
{
	const std::set<std::string> expected = {
		"simpleOutAdvanced", "simpleNoSpace", "simpleFlvTrack1", "simpleReplayBuf", "advOutTrack1",
		"advOutTrack1_2",    "advOutNoSpace", "advOutFFNoSpace", "advOutFFTrack1",
	};
	// A group box with a check box in its title is not a QAbstractButton, so it needs a branch of
	// its own; simpleReplayBuf gets into the set that way. Other widgets have no checked state.
	const auto checked = namesWhere(page, [](QWidget *w) {
		if (auto *button = qobject_cast<QAbstractButton *>(w))
			return button->isChecked();
		if (auto *group = qobject_cast<QGroupBox *>(w))
			return group->isCheckable() && group->isChecked();
		return false;
	});
	EXPECT_EQ(checked, expected);
}

// The radio rows are exclusive among their siblings: choosing another track
// clears the first, on each row alone.
TEST_F(OutputPageTest, TrackRadioRowsAreExclusivePerRow)
{
	// The first name of each pair is the button checked at build, the second another one of the
	// same row.
	const char *rows[][2] = {
		{"advOutTrack1", "advOutTrack4"},
		{"advOutTrack1_2", "advOutTrack3_2"},
		{"simpleFlvTrack1", "simpleFlvTrack6"},
	};
	for (const auto &row : rows) {
		auto *first = find<QAbstractButton>(row[0]);
		auto *other = find<QAbstractButton>(row[1]);
		ASSERT_TRUE(first && other);
		// setChecked works on a disabled button too, as disabling only keeps the user's input out.
		// That matters for simpleFlvTrack6, which starts disabled.
		other->setChecked(true);
		EXPECT_FALSE(first->isChecked()) << row[1] << " left " << row[0] << " checked";
	}
	// Each row kept its own choice.
	EXPECT_TRUE(find<QAbstractButton>("advOutTrack4")->isChecked());
	EXPECT_TRUE(find<QAbstractButton>("advOutTrack3_2")->isChecked());
}

TEST_F(OutputPageTest, AdvancedSwitchShowsAndHidesExactlyTheCustomSettingsRow)
{
	auto &ui = host->ui;
	// The set taken before the switch is the base for both steps, so the stack pages hidden anyway
	// cancel out and only what the switch changed is left.
	const auto before = hiddenNames(page);
	ui.simpleOutAdvanced->setChecked(false);
	EXPECT_EQ(difference(before, hiddenNames(page)),
		  (std::set<std::string>{"simpleOutCustomLabel", "simpleOutCustom"}));
	// Switching on again must bring back the earlier set exactly; a widget left hidden or newly
	// hidden would make the sets differ.
	ui.simpleOutAdvanced->setChecked(true);
	EXPECT_EQ(hiddenNames(page), before);
}

TEST_F(OutputPageTest, RecordingTypeSwapsThePageBelowTheTypeRow)
{
	auto &ui = host->ui;
	// The dialog is never shown here, so isVisible would be false for everything. isVisibleTo(tab)
	// asks instead whether a widget would show if the tab did, and takes the pages in between into
	// account.
	QWidget *tab = ui.advOutputRecordTab;
	ui.advOutRecType->setCurrentIndex(1);
	EXPECT_EQ(ui.stackedWidget->currentWidget(), ui.advOutRecFFmpegPage);
	EXPECT_TRUE(ui.advOutRecFFmpegPage->isVisibleTo(tab));
	EXPECT_FALSE(ui.advOutRecStandard->isVisibleTo(tab));
	EXPECT_TRUE(ui.advOutRecTypeContainer->isVisibleTo(tab));
	EXPECT_TRUE(ui.advOutRecType->isVisibleTo(tab));

	ui.advOutRecType->setCurrentIndex(0);
	EXPECT_EQ(ui.stackedWidget->currentWidget(), ui.advOutRecStandard);
	EXPECT_TRUE(ui.advOutRecStandard->isVisibleTo(tab));
	EXPECT_FALSE(ui.advOutRecFFmpegPage->isVisibleTo(tab));
	EXPECT_TRUE(ui.advOutRecTypeContainer->isVisibleTo(tab));
}

TEST_F(OutputPageTest, CustomOutputTypeShowsThePathOrTheUrlField)
{
	auto &ui = host->ui;
	QWidget *group = ui.advOutRecFFmpeg;
	// Lists which of the three controls would show if their group did. Comparing the whole set
	// checks at once that the right ones appear and the others are gone.
	auto shown = [&] {
		std::set<std::string> names;
		// The list in braces deduces a single element type, so each pointer is cast to QWidget *
		// first.
		for (QWidget *w :
		     {static_cast<QWidget *>(ui.advOutFFRecPath), static_cast<QWidget *>(ui.advOutFFPathBrowse),
		      static_cast<QWidget *>(ui.advOutFFURL)}) {
			if (w->isVisibleTo(group))
				names.insert(name(w));
		}
		return names;
	};
	EXPECT_EQ(shown(), (std::set<std::string>{"advOutFFRecPath", "advOutFFPathBrowse"}));
	ui.advOutFFType->setCurrentIndex(1);
	EXPECT_EQ(ui.stackedWidget_2->currentWidget(), ui.page_8);
	EXPECT_EQ(shown(), (std::set<std::string>{"advOutFFURL"}));
	ui.advOutFFType->setCurrentIndex(0);
	EXPECT_EQ(ui.stackedWidget_2->currentWidget(), ui.page_7);
	EXPECT_EQ(shown(), (std::set<std::string>{"advOutFFRecPath", "advOutFFPathBrowse"}));
}

// A check box enables exactly its combo box and nothing else; the combo
// keeps its item, and an editable one takes typed text once enabled.
TEST_F(OutputPageTest, SwitchesEnableExactlyTheirComboBox)
{
	struct Case {
		const char *sender;
		const char *receiver;
		int index;         // item chosen while disabled, -1 for none
		const char *typed; // text typed once enabled, null when not editable
	};
	// advOutSplitFileType has fixed items, so its case picks item 2 and types nothing.
	// advOutFFRescale is editable, so its case leaves the index alone and types a size.
	const Case cases[] = {
		{"advOutSplitFile", "advOutSplitFileType", 2, nullptr},
		{"advOutFFUseRescale", "advOutFFRescale", -1, "1280x720"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.sender);
		auto *sender = find<QCheckBox>(c.sender);
		auto *receiver = find<QComboBox>(c.receiver);
		ASSERT_TRUE(sender && receiver);
		// The code can choose an item while the combo is disabled. The index is read again after
		// enabling and after disabling, so a switch that reset the list would be caught.
		if (c.index >= 0)
			receiver->setCurrentIndex(c.index);
		const auto before = disabledNames(page);
		// The receiver has to be disabled at this point, or the difference below could not show
		// that the switch enabled it.
		ASSERT_TRUE(before.count(c.receiver));

		sender->setChecked(true);
		// The receiver is in the first set and must be missing from the second. Any other control
		// enabled or disabled along with it would add its name to the difference and fail the
		// check.
		EXPECT_EQ(difference(before, disabledNames(page)), (std::set<std::string>{c.receiver}));
		if (c.index >= 0) {
			EXPECT_EQ(receiver->currentIndex(), c.index);
		}
		if (c.typed) {
			ASSERT_NE(receiver->lineEdit(), nullptr);
			// Typed keys go in at the cursor, so old text would mix with the new; clearing first
			// makes the result exactly "1280x720".
			receiver->lineEdit()->clear();
			QTest::keyClicks(receiver->lineEdit(), QString::fromLatin1(c.typed));
			EXPECT_EQ(receiver->currentText().toStdString(), c.typed);
		}

		sender->setChecked(false);
		EXPECT_EQ(disabledNames(page), before);
		if (c.index >= 0) {
			EXPECT_EQ(receiver->currentIndex(), c.index);
		}
	}
}

TEST_F(OutputPageTest, RescaleCombosOfStreamingAndRecordingTakeTypedText)
{
	for (QComboBox *combo : {host->ui.advOutRescale, host->ui.advOutRecRescale}) {
		// Both combos start disabled, and a disabled widget ignores key events, so without this
		// line the typed text would be lost.
		combo->setEnabled(true);
		ASSERT_NE(combo->lineEdit(), nullptr) << name(combo);
		QTest::keyClicks(combo->lineEdit(), QStringLiteral("1920x1080"));
		EXPECT_EQ(combo->currentText().toStdString(), "1920x1080") << name(combo);
	}
}

// The ranges as the user meets them: typing the largest value is taken,
// one digit more is refused, a value below the range is not kept, set
// values clamp, and the arrows move by the step.
TEST_F(OutputPageTest, NumericFieldsKeepTypedValuesInTheirRange)
{
	struct Case {
		const char *name;
		int min;
		int max;
		int step;
		const char *suffix;
	};
	// The suffix starts with a blank because the spin box puts it right behind the number: 21600
	// in simpleRBSecMax reads "21600 sec".
	const Case cases[] = {
		{"simpleOutputVBitrate", 200, 1000000, 1, ""},
		{"simpleRBSecMax", 5, 21600, 1, " sec"},
		{"simpleRBMegsMax", 20, 8192, 1, " MB"},
		{"advRBSecMax", 5, 21600, 1, " s"},
		{"advRBMegsMax", 20, 8192, 1, " MB"},
		{"advOutSplitFileTime", 1, 525600, 1, " min"},
		{"advOutSplitFileSize", 20, 1073741824, 1, " MB"},
		{"advOutFFABitrate", 32, 4096, 16, ""},
		{"advOutFFVBitrate", 0, 1000000000, 1, ""},
		{"advOutFFVGOPSize", 0, 1000000000, 1, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		auto *spin = find<QSpinBox>(c.name);
		ASSERT_NE(spin, nullptr);
		const QString max = QString::number(c.max);
		// Enters digits as a user would. selectAll takes in the number but not the suffix, so the
		// keys replace the old value, and Return makes the spin box settle what was typed, which
		// matters for entries outside the range.
		auto type = [&](const QString &digits) {
			spin->selectAll();
			QTest::keyClicks(spin, digits);
			QTest::keyClick(spin, Qt::Key_Return);
		};

		type(max);
		EXPECT_EQ(spin->value(), c.max);
		EXPECT_EQ(spin->text().toStdString(), max.toStdString() + c.suffix);

		// The extra digit is refused as it is typed: with a maximum of 8192, "81920" is too large,
		// so 8192 stays. For advOutSplitFileSize the text would be 10737418240, which does not
		// even fit an int, and it must be refused all the same.
		type(max + QLatin1Char('0'));
		EXPECT_EQ(spin->value(), c.max);

		// Starts from a value inside the range, 48 for advOutFFABitrate (32 + 16), so that the
		// entry below the range meets a valid one.
		const int inRange = c.min + c.step;
		spin->setValue(inRange);
		// With a minimum of 0 the value below would be -1, so those fields skip the typed check.
		// Which valid value remains after the entry is left open; it only has to lie in the range.
		if (c.min > 0) {
			type(QString::number(c.min - 1));
			EXPECT_GE(spin->value(), c.min);
			EXPECT_LE(spin->value(), c.max);
		}

		// Values set by code are clamped, not refused, so this is a different path from typing.
		// Here the fields with a minimum of 0 are tried with -1 as well.
		spin->setValue(INT_MAX);
		EXPECT_EQ(spin->value(), c.max);
		spin->setValue(c.min - 1);
		EXPECT_EQ(spin->value(), c.min);

		// The value is at the minimum here, so one step up shows the step size: 32 becomes 48 for
		// advOutFFABitrate, 5 becomes 6 for simpleRBSecMax.
		spin->stepUp();
		EXPECT_EQ(spin->value(), c.min + c.step);
		spin->setValue(c.max);
		// A step up at the maximum must stay there; a spin box set to wrap would jump to the
		// minimum.
		spin->stepUp();
		EXPECT_EQ(spin->value(), c.max);
		EXPECT_TRUE(spin->text().endsWith(QString::fromLatin1(c.suffix)));
	}
}

TEST_F(OutputPageTest, LabelsHaveTheirOwnRowsControlAsBuddyAndNoOthers)
{
	const std::map<std::string, std::string> expected = {
		{"outputModeLabel", "outputMode"},
		{"simpleOutputVBitrateLabel", "simpleOutputVBitrate"},
		{"simpleOutputABitrateLabel", "simpleOutputABitrate"},
		{"simpleOutStrEncoderLabel", "simpleOutStrEncoder"},
		{"simpleOutPresetLabel", "simpleOutPreset"},
		{"simpleOutCustomLabel", "simpleOutCustom"},
		{"simpleOutStrAEncoderLabel", "simpleOutStrAEncoder"},
		{"label_18", "simpleOutputPath"},
		{"label_26", "simpleOutRecQuality"},
		{"simpleOutRecFormatLabel", "simpleOutRecFormat"},
		{"simpleOutRecEncoderLabel", "simpleOutRecEncoder"},
		{"simpleOutRecAEncoderLabel", "simpleOutRecAEncoder"},
		{"label_420", "simpleOutMuxCustom"},
		{"label_31", "advOutRecType"},
		{"advOutTrack1BitrateLabel", "advOutTrack1Bitrate"},
		{"label_55", "advOutTrack1Name"},
		{"advOutTrack2BitrateLabel", "advOutTrack2Bitrate"},
		{"label_50", "advOutTrack2Name"},
		{"advOutTrack3BitrateLabel", "advOutTrack3Bitrate"},
		{"label_52", "advOutTrack3Name"},
		{"advOutTrack4BitrateLabel", "advOutTrack4Bitrate"},
		{"label_54", "advOutTrack4Name"},
		{"advOutTrack5BitrateLabel", "advOutTrack5Bitrate"},
		{"label_60", "advOutTrack5Name"},
		{"advOutTrack6BitrateLabel", "advOutTrack6Bitrate"},
		{"label_62", "advOutTrack6Name"},
	};
	std::map<std::string, std::string> buddies;
	// Collects each label of the page that has a buddy, not only the expected ones. Comparing
	// whole maps then fails on a missing buddy, a wrong one and one that should not be there.
	for (QLabel *label : page->findChildren<QLabel *>()) {
		if (label->buddy())
			buddies[name(label)] = name(label->buddy());
	}
	EXPECT_EQ(buddies, expected);
}

// The page's stretch of the keyboard order, after the stream page's last
// control when that exists.
TEST_F(OutputPageTest, TabKeyRunsThroughThePageInItsOrder)
{
	std::vector<std::string> order = {
		"simpleOutputABitrate", "simpleOutStrEncoder", "simpleOutPreset",     "simpleOutCustom",
		"simpleOutputPath",     "simpleOutputBrowse",  "simpleNoSpace",       "simpleOutRecQuality",
		"simpleOutRecFormat",   "simpleOutRecEncoder", "simpleRBSecMax",      "simpleRBMegsMax",
		"advOutTabs",           "advOutRecType",       "advOutRecPath",       "advOutRecPathBrowse",
		"advOutRecFormat",      "advOutRecTrack1",     "advOutRecTrack2",     "advOutRecTrack3",
		"advOutRecTrack4",      "advOutRecTrack5",     "advOutRecTrack6",     "advOutTrack1Bitrate",
		"advOutTrack2Bitrate",  "advOutTrack3Bitrate", "advOutTrack4Bitrate", "advOutTrack5Bitrate",
		"advOutTrack6Bitrate",  "advRBSecMax",         "advRBMegsMax",
	};
	// authPwShow is not on this page. It belongs at the head of the order only when the form has
	// it, so the expected list is adjusted to what was built.
	if (find("authPwShow"))
		order.insert(order.begin(), "authPwShow");
	// The form's controls in the order of the focus chain, once round.
	std::vector<std::string> chain;
	QWidget *first = host->content();
	// The focus chain is a ring, so the walk ends when it comes back to its start. Inner parts,
	// such as a spin box's line edit, are in the chain too and are filtered out by isFormWidget.
	for (QWidget *w = first->nextInFocusChain(); w && w != first; w = w->nextInFocusChain()) {
		if (isFormWidget(w))
			chain.push_back(name(w));
	}
	std::vector<std::string> listed;
	for (const auto &n : chain) {
		// Controls not named in the order are dropped, so they may sit anywhere between the listed
		// ones. A listed control that is missing from the chain or out of place still makes the
		// two lists differ.
		if (std::find(order.begin(), order.end(), n) != order.end())
			listed.push_back(n);
	}
	EXPECT_EQ(listed, order);
}

// A host with the dialog's slots of this page, recording each call.
class OutputPageDialogSlots : public QWidget {
	Q_OBJECT

public:
	// One entry per call in the order received: the control's name, then the signal's argument if
	// it has one.
	std::vector<std::string> calls;

public slots:
	// setupUi binds these slots through their names, on_, the object's name, an underscore and the
	// signal. Nothing checks this at compile time: renaming a slot here or an object in the form
	// would drop the connection.
	void on_service_currentIndexChanged(int i) { calls.push_back("service " + std::to_string(i)); }
	void on_server_currentIndexChanged(int i) { calls.push_back("server " + std::to_string(i)); }
	void on_customServer_textChanged(const QString &t) { calls.push_back("customServer " + t.toStdString()); }
	void on_simpleOutputBrowse_clicked() { calls.push_back("simpleOutputBrowse"); }
	void on_advOutRecPathBrowse_clicked() { calls.push_back("advOutRecPathBrowse"); }
	void on_advOutEncoder_currentIndexChanged(int i) { calls.push_back("advOutEncoder " + std::to_string(i)); }
	void on_advOutRecEncoder_currentIndexChanged(int i)
	{
		calls.push_back("advOutRecEncoder " + std::to_string(i));
	}
	void on_advOutFFType_currentIndexChanged(int i) { calls.push_back("advOutFFType " + std::to_string(i)); }
	void on_advOutFFPathBrowse_clicked() { calls.push_back("advOutFFPathBrowse"); }
	void on_advOutFFFormat_currentIndexChanged(int i) { calls.push_back("advOutFFFormat " + std::to_string(i)); }
	void on_advOutFFIgnoreCompat_stateChanged(int s)
	{
		// The argument is the Qt::CheckState as a number, so checking the box records 2, not 1.
		calls.push_back("advOutFFIgnoreCompat " + std::to_string(s));
	}
	void on_advOutFFVEncoder_currentIndexChanged(int i)
	{
		calls.push_back("advOutFFVEncoder " + std::to_string(i));
	}
	void on_advOutFFAEncoder_currentIndexChanged(int i)
	{
		calls.push_back("advOutFFAEncoder " + std::to_string(i));
	}
};

TEST(OutputPageSlots, DialogSlotsReachTheirControlsByName)
{
	vto::test::app();
	// The form is set up on this object and not in a FormHost, because slots are looked up by name
	// on the widget given to setupUi.
	OutputPageDialogSlots dialog;
	Ui_OBSBasicSettings ui;
	ui.setupUi(&dialog);
	// The form set its own indexes before binding: nothing was called yet.
	EXPECT_TRUE(dialog.calls.empty());

	const QStringList two = {QStringLiteral("a"), QStringLiteral("b")};
	// These lists are empty at build, so addItems moves the index from -1 to 0 and setCurrentIndex
	// moves it to 1. Each combo therefore records two calls.
	for (QComboBox *combo : {ui.service, ui.server, ui.advOutEncoder, ui.advOutRecEncoder, ui.advOutFFFormat,
				 ui.advOutFFVEncoder, ui.advOutFFAEncoder}) {
		combo->addItems(two);
		combo->setCurrentIndex(1);
	}
	// setText replaces the text in one go, so textChanged comes once; typed keys would record a
	// call for each character.
	ui.customServer->setText(QStringLiteral("rtmp://127.0.0.1/live"));
	ui.simpleOutputBrowse->click();
	ui.advOutRecPathBrowse->click();
	// This list already has its items and stands at 0, so it records one call where the combos
	// above record two.
	ui.advOutFFType->setCurrentIndex(1);
	ui.advOutFFPathBrowse->click();
	ui.advOutFFIgnoreCompat->setChecked(true);

	// Filling an empty combo selects its first item, then the test picks the
	// second.
	const std::vector<std::string> expected = {
		"service 0",
		"service 1",
		"server 0",
		"server 1",
		"advOutEncoder 0",
		"advOutEncoder 1",
		"advOutRecEncoder 0",
		"advOutRecEncoder 1",
		"advOutFFFormat 0",
		"advOutFFFormat 1",
		"advOutFFVEncoder 0",
		"advOutFFVEncoder 1",
		"advOutFFAEncoder 0",
		"advOutFFAEncoder 1",
		"customServer rtmp://127.0.0.1/live",
		"simpleOutputBrowse",
		"advOutRecPathBrowse",
		"advOutFFType 1",
		"advOutFFPathBrowse",
		"advOutFFIgnoreCompat 2",
	};
	// Comparing the whole list checks order and number as well as arrival: a slot connected twice
	// would record its call twice.
	EXPECT_EQ(dialog.calls, expected);
}

// A locale that knows every text key but none of the role words, marking
// each text it gives.
class MarkingTranslator : public QTranslator {
public:
	// Only the source text is used; context and count are ignored. The null string returned for a
	// role word means "not translated", and Qt then falls back to the source. So "192" becomes
	// "T:192" and " MB" becomes "T: MB", while "warning" stays "warning".
	QString translate(const char *, const char *source, const char *, int) const override
	{
		const std::set<std::string> roleWords = {"FormLabelRole", "WhiteLable", "warning"};
		if (!source || roleWords.count(source))
			return {};
		return QStringLiteral("T:") + QString::fromUtf8(source);
	}

	// A QTranslator without a loaded file reports itself empty, and installTranslator returns
	// false for an empty one, which would trip the assertion in retranslate.
	bool isEmpty() const override { return false; }
};

class OutputPageTextsTest : public OutputPageTest {
protected:
	// Applies the form's texts again with the given translator installed only for that time. It is
	// removed before the function returns, as it is a local of the test and would otherwise affect
	// forms built later.
	void retranslate(QTranslator &translator)
	{
		ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
		host->ui.retranslateUi(host->content());
		QCoreApplication::removeTranslator(&translator);
	}

	// The text a row of the tables below reads.
	std::string read(const std::string &object, const std::string &what) const
	{
		// Searches objects, not only widgets, and a missing one gives "(missing)", so a row with a
		// wrong name fails with a readable text.
		QObject *o = vto::test::settingsform::findObject(host->content(), object);
		if (!o)
			return "(missing)";
		if (what == "title") {
			if (auto *group = qobject_cast<QGroupBox *>(o))
				return group->title().toStdString();
		}
		if (what == "suffix") {
			if (auto *spin = qobject_cast<QSpinBox *>(o))
				return spin->suffix().toStdString();
		}
		// The digits behind the word are the index: "item10" reads item 10, and "tab3" below reads
		// tab 3.
		if (what.rfind("item", 0) == 0) {
			if (auto *combo = qobject_cast<QComboBox *>(o))
				return combo->itemText(std::stoi(what.substr(4))).toStdString();
		}
		if (what.rfind("tab", 0) == 0) {
			if (auto *tabs = qobject_cast<QTabWidget *>(o))
				return tabs->tabText(std::stoi(what.substr(3))).toStdString();
		}
		if (what == "text") {
			if (auto *label = qobject_cast<QLabel *>(o))
				return label->text().toStdString();
			if (auto *button = qobject_cast<QAbstractButton *>(o))
				return button->text().toStdString();
		}
		// Everything else is read as a property by its name: styleSheet, and dynamic ones such as
		// useFor and themeID. A property that does not exist reads as an empty string.
		return o->property(what.c_str()).toString().toStdString();
	}
};

TEST_F(OutputPageTextsTest, ApplyingTextsAgainRenamesInPlaceAndKeepsState)
{
	auto &ui = host->ui;
	// State the user or the dialog set before the language changed.
	ui.outputMode->setCurrentIndex(1);
	ui.simpleOutputABitrate->setCurrentIndex(3);
	ui.advOutRecType->setCurrentIndex(1);
	ui.advOutSplitFileType->setCurrentIndex(2);
	ui.advOutFFType->setCurrentIndex(1);
	ui.advOutTrack4Bitrate->setCurrentIndex(10);
	ui.simpleOutAdvanced->setChecked(false);
	ui.advOutMultiTrack2->setChecked(true);
	ui.simpleRBSecMax->setValue(120);
	ui.advOutSplitFileSize->setValue(4096);
	ui.advOutTabs->setCurrentIndex(3);
	// Texts the dialog writes, of which only those of the form are reset.
	ui.label_24->setText(QStringLiteral("x"));
	// These texts are filled with "x" first, so that the empty string expected later can only come
	// from the texts being applied again.
	ui.advOutSplitFile->setText(QStringLiteral("x"));
	ui.advOutFFUseRescale->setText(QStringLiteral("x"));
	ui.advOutFFFormatDesc->setText(QStringLiteral("x"));
	ui.simpleRBEstimate->setText(QStringLiteral("512 MB"));
	ui.advRBEstimate->setText(QStringLiteral("512 MB"));
	const auto widgetsBefore = namedWidgets(page).size();

	MarkingTranslator translator;
	retranslate(translator);

	struct Text {
		const char *object;
		const char *what;
		const char *expected;
	};
	// The "T:" prefix tells a text that went through the lookup from one that did not. "T: min"
	// was looked up again, while " sec" still has the literal set at build.
	const Text texts[] = {
		// Looked up.
		{"multitrackVideoNotice", "text", "T:Basic.Settings.MultitrackVideoDisabledSettings"},
		{"serviceLabel", "text", "T:Basic.AutoConfig.StreamPage.Service"},
		{"outputMode", "item0", "T:Basic.Settings.Output.Mode.Simple"},
		{"outputMode", "item1", "T:Basic.Settings.Output.Mode.Adv"},
		{"severiceExplainLabel", "text", "T:setting.service.explain"},
		{"simpleStreamingGroupBox", "title", "T:Basic.Settings.Output.Adv.Streaming"},
		{"simpleOutputABitrate", "item8", "T:192"},
		{"simpleOutAdvanced", "text", "T:Basic.Settings.Output.Advanced"},
		{"multitrackVideoGroupBox", "title", "T:Basic.Settings.Stream.MultitrackVideoLabel"},
		{"multitrackVideoInfo", "text", "T:MultitrackVideo.Info"},
		{"simpleOutputBrowse", "text", "T:Browse"},
		{"simpleOutRecTrack3", "text", "T:3"},
		{"simpleFlvTrack5", "text", "T:5"},
		{"simpleReplayBuf", "title", "T:ReplayBuffer"},
		{"label_35", "text", "T:Basic.Settings.Output.ReplayBuffer.SecondsMax"},
		{"advOutTabs", "tab0", "T:Basic.Settings.Output.Adv.Streaming"},
		{"advOutTabs", "tab1", "T:Basic.Settings.Output.Adv.Recording"},
		{"advOutTabs", "tab2", "T:Basic.Settings.Audio"},
		{"advOutTabs", "tab3", "T:Velto.ReplayBuffer"},
		{"advOutTopContainer", "title", "T:Basic.Settings.Output.Adv.Streaming.Settings"},
		{"label_23", "text", "T:DualOutput.Settings.AudioTrack.Tip"},
		{"advOutMultiTrack2", "text", "T:2"},
		{"advOutRecType", "item1", "T:Basic.Settings.Output.Adv.Recording.Type.FFmpegOutput"},
		{"advOutNoSpace", "text", "T:Basic.Settings.Output.NoSpaceFileName"},
		{"flvTrack6", "text", "T:6"},
		{"advOutSplitFileType", "item2", "T:Basic.Settings.Output.SplitFile.TypeManual"},
		{"advOutSplitFileTime", "suffix", "T: min"},
		{"advOutSplitFileSize", "suffix", "T: MB"},
		{"advOutRecFFmpeg", "title", "T:Basic.Settings.Output.Adv.FFmpeg.Settings"},
		{"advOutFFType", "item1", "T:Basic.Settings.Output.Adv.FFmpeg.Type.URL"},
		{"advOutFFPathBrowse", "text", "T:Browse"},
		{"label_1337", "text", "T:Velto.Settings.Output.Adv.FFmpeg.MuxerSettings"},
		{"groupBox_12", "title", "T:Basic.Settings.Output.Adv.Audio.Track6"},
		{"advOutTrack4Bitrate", "item10", "T:320"},
		{"label_62", "text", "T:Name"},
		{"advReplayBufCustomFFmpeg", "text", "T:Basic.Settings.Output.ReplayBuffer.UnavailableCustomFFmpeg"},
		{"advReplayBuf", "text", "T:Basic.Settings.Output.UseReplayBuffer"},
		{"advRBMegsMax", "suffix", "T: MB"},
		// Set empty with the texts.
		{"label_24", "text", ""},
		{"advOutSplitFile", "text", ""},
		{"advOutFFUseRescale", "text", ""},
		{"advOutFFFormatDesc", "text", ""},
		// Literal, set once at build.
		{"advOutTrack1", "text", "1"},
		{"advOutTrack6", "text", "6"},
		{"advOutTrack2_2", "text", "2"},
		{"advOutRecTrack4", "text", "4"},
		{"advOutFFTrack5", "text", "5"},
		{"simpleRBSecMax", "suffix", " sec"},
		{"simpleRBMegsMax", "suffix", " MB"},
		{"advRBSecMax", "suffix", " s"},
		{"multitrackVideoMaximumAggregateBitrate", "suffix", " Kbps"},
		{"label_25", "styleSheet", "min-height: 0px;"},
		{"simpleRBEstimate", "text", "512 MB"},
		{"advRBEstimate", "text", "512 MB"},
		// Role words come back from the lookup as they went in.
		{"advOutEncLabel", "useFor", "FormLabelRole"},
		{"advOutRecAEncLabel", "useFor", "FormLabelRole"},
		{"advReplayBufCustomFFmpeg", "themeID", "warning"},
		{"advRBEstimate", "useFor", "WhiteLable"},
		{"advOutTabs", "useFor", "FormLabelRole"},
	};
	for (const auto &t : texts)
		EXPECT_EQ(read(t.object, t.what), t.expected) << t.object << " " << t.what;

	EXPECT_EQ(ui.outputMode->currentIndex(), 1);
	EXPECT_EQ(ui.outputModePages->currentWidget(), ui.advOutputsPage);
	EXPECT_EQ(ui.simpleOutputABitrate->currentIndex(), 3);
	EXPECT_EQ(ui.advOutRecType->currentIndex(), 1);
	EXPECT_EQ(ui.stackedWidget->currentWidget(), ui.advOutRecFFmpegPage);
	EXPECT_EQ(ui.advOutSplitFileType->currentIndex(), 2);
	EXPECT_EQ(ui.advOutFFType->currentIndex(), 1);
	EXPECT_EQ(ui.advOutTrack4Bitrate->currentIndex(), 10);
	EXPECT_EQ(ui.advOutTabs->currentIndex(), 3);
	EXPECT_FALSE(ui.simpleOutAdvanced->isChecked());
	// Follows from simpleOutAdvanced being unchecked above: applying the texts must not show the
	// row again.
	EXPECT_TRUE(ui.simpleOutCustom->isHidden());
	EXPECT_TRUE(ui.advOutMultiTrack2->isChecked());
	EXPECT_TRUE(ui.simpleReplayBuf->isChecked());
	EXPECT_EQ(ui.simpleRBSecMax->value(), 120);
	EXPECT_EQ(ui.advOutSplitFileSize->value(), 4096);
	// Nothing was created.
	EXPECT_EQ(namedWidgets(page).size(), widgetsBefore);
	// Counts show whether the items were renamed or added again: a second round of adding would
	// give 4 modes and 22 bitrates.
	EXPECT_EQ(ui.outputMode->count(), 2);
	EXPECT_EQ(ui.advOutTrack1Bitrate->count(), 11);
}

// The role properties set with the texts are written again; those set at
// build are left as the dialog may have changed them.
TEST_F(OutputPageTextsTest, RolePropertiesSetWithTheTextsAreWrittenAgain)
{
	auto &ui = host->ui;
	// Each role starts from a value the form never writes, so afterwards "changed" means left
	// alone and the role word means written again.
	for (QObject *o : std::initializer_list<QObject *>{ui.advOutEncLabel, ui.advOutRecAEncLabel,
							   ui.advOutRecEncLabel, ui.advOutAEncLabel, ui.advRBEstimate})
		o->setProperty("useFor", QStringLiteral("changed"));
	ui.advReplayBufCustomFFmpeg->setProperty("themeID", QStringLiteral("error"));

	// This translator knows no role word, so the lookup gives the word itself. One that marked
	// them would leave "T:FormLabelRole", which a style rule for FormLabelRole would not match.
	MarkingTranslator translator;
	retranslate(translator);

	EXPECT_EQ(read("advOutEncLabel", "useFor"), "FormLabelRole");
	EXPECT_EQ(read("advOutRecAEncLabel", "useFor"), "FormLabelRole");
	EXPECT_EQ(read("advReplayBufCustomFFmpeg", "themeID"), "warning");
	EXPECT_EQ(read("advOutRecEncLabel", "useFor"), "changed");
	EXPECT_EQ(read("advOutAEncLabel", "useFor"), "changed");
	EXPECT_EQ(read("advRBEstimate", "useFor"), "changed");
}

// With the application's own translator and no locale text, a key shows
// itself, blanks included.
TEST_F(OutputPageTextsTest, KeysWithoutLocaleTextShowThemselves)
{
	OBSTranslator translator;
	retranslate(translator);
	// The blank in front is part of the key and separates the unit from the number. If the lookup
	// trimmed it, a size of 20 would read "20MB".
	EXPECT_EQ(read("advOutSplitFileTime", "suffix"), " min");
	EXPECT_EQ(read("advOutSplitFileSize", "suffix"), " MB");
	EXPECT_EQ(read("advRBMegsMax", "suffix"), " MB");
	EXPECT_EQ(read("label_1337", "text"), "Velto.Settings.Output.Adv.FFmpeg.MuxerSettings");
	EXPECT_EQ(read("simpleOutputABitrate", "item8"), "192");
	EXPECT_EQ(read("advReplayBufCustomFFmpeg", "themeID"), "warning");
}

} // namespace outputpage

#include "output-page-test.moc"
