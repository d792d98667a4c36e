// What the settings form wires at the end of its set-up: its own
// connections, the label buddies, the keyboard order, and the dialog's
// slots found by name.

#include "form-walk.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>

namespace {

using vto::test::settingsform::FormHost;

class FormLinksTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		host = std::make_unique<FormHost>();
	}

	std::unique_ptr<FormHost> host;
};

TEST_F(FormLinksTest, PageListShowsItsRowsPageWithoutTheDialog)
{
	auto &ui = host->ui;
	// A page shows while no row is selected.
	EXPECT_EQ(ui.listWidget->currentRow(), -1);
	EXPECT_TRUE(ui.listWidget->selectedItems().isEmpty());
	EXPECT_EQ(ui.settingsPages->currentWidget(), ui.generalPage);

	QWidget *const pages[] = {ui.generalPage, ui.streamPage, ui.outputPage, ui.audioPage,
				  ui.videoPage,   ui.hotkeyPage, ui.accessPage, ui.advancedPage};
	for (int row : {3, 0, 7, 4, 1}) {
		SCOPED_TRACE(row);
		ui.listWidget->setCurrentRow(row);
		EXPECT_EQ(ui.settingsPages->currentWidget(), pages[row]);
	}
}

// Each row label names the control of its row, so its mnemonic focuses it.
TEST_F(FormLinksTest, RowLabelsHaveTheirBuddies)
{
	const std::pair<const char *, const char *> buddies[] = {
		{"serviceLabel_org", "service_org"},
		{"serviceCustomServerLabel", "serviceCustomServer"},
		{"streamKeyLabel", "key"},
		{"authUsernameLabel", "authUsername"},
		{"authPwLabel", "authPw"},
		{"twitchAddonLabel", "twitchAddonDropdown"},
		{"label_8", "baseResolution"},
		{"outputResLabel", "outputResolution"},
		{"label_11", "downscaleFilter"},
		{"label_20", "baseResolution_2"},
		{"outputResLabel_2", "outputResolution_2"},
	};
	for (const auto &[label, buddy] : buddies) {
		SCOPED_TRACE(label);
		auto *l = host->content()->findChild<QLabel *>(QString::fromLatin1(label));
		ASSERT_NE(l, nullptr);
		ASSERT_NE(l->buddy(), nullptr);
		EXPECT_EQ(l->buddy()->objectName().toStdString(), buddy);
	}
	// Labels that only name a field of a stack have none.
	EXPECT_EQ(host->ui.serverLabel_org->buddy(), nullptr);
	EXPECT_EQ(host->ui.label_12->buddy(), nullptr);
	EXPECT_EQ(host->ui.label_13->buddy(), nullptr);

	// The mnemonic reaches the buddy.
	host->dialog->show();
	// Through the page list: focused first, it would select its first row.
	host->ui.listWidget->setCurrentRow(1);
	ASSERT_EQ(host->ui.settingsPages->currentWidget(), host->ui.streamPage);
	host->ui.streamKeyLabel->setText(QStringLiteral("Stream &Key"));
	host->dialog->activateWindow();
	ASSERT_TRUE(vto::test::waitUntil([&] { return host->dialog->isActiveWindow(); }, std::chrono::seconds(5)));
	QTest::keyClick(host->dialog.get(), Qt::Key_K, Qt::AltModifier);
	EXPECT_TRUE(vto::test::waitUntil([&] { return host->ui.key->hasFocus(); }, std::chrono::seconds(5)));
}

// The documented keyboard order of the whole dialog; the form holds the
// controls of the pages built so far, and these follow it in this order
// around the focus chain. The form's list of tab stops starts with the Video
// rows and the two Stream buttons that close the chain, then runs from the
// page list to authPwShow, so each page's run added after it falls in place.
TEST_F(FormLinksTest, TabChainFollowsTheDocumentedOrder)
{
	const char *const documented[] = {"listWidget",
					  "scrollArea_2",
					  "language",
					  "warnBeforeStreamStart",
					  "warnBeforeStreamStop",
					  "warnBeforeRecordStop",
					  "recordWhenStreaming",
					  "keepRecordStreamStops",
					  "replayWhileStreaming",
					  "keepReplayStreamStops",
					  "snappingEnabled",
					  "hideProjectorCursor",
					  "projectorAlwaysOnTop",
					  "saveProjectors",
					  "closeProjectors",
					  "systemTrayEnabled",
					  "systemTrayWhenStarted",
					  "systemTrayAlways",
					  "overflowHide",
					  "overflowAlwaysVisible",
					  "overflowSelectionHide",
					  "previewSafeAreas",
					  "previewSpacingHelpers",
					  "automaticSearch",
					  "doubleClickSwitch",
					  "studioPortraitLayout",
					  "prevProgLabelToggle",
					  "multiviewMouseSwitch",
					  "multiviewDrawNames",
					  "multiviewDrawAreas",
					  "multiviewLayout",
					  "service_org",
					  "moreInfoButton",
					  "connectAccount",
					  "useStreamKey",
					  "server_org",
					  "customServer_org",
					  "key",
					  "show",
					  "getStreamKeyButton",
					  "connectAccount2",
					  "disconnectAccount",
					  "bandwidthTestEnable",
					  "useAuth",
					  "twitchAddonDropdown",
					  "authUsername",
					  "authPw",
					  "authPwShow",
					  "simpleOutputABitrate",
					  "simpleOutStrEncoder",
					  "simpleOutPreset",
					  "simpleOutCustom",
					  "simpleOutputPath",
					  "simpleOutputBrowse",
					  "simpleNoSpace",
					  "simpleOutRecQuality",
					  "simpleOutRecFormat",
					  "simpleOutRecEncoder",
					  "simpleRBSecMax",
					  "simpleRBMegsMax",
					  "advOutTabs",
					  "advOutRecType",
					  "advOutRecPath",
					  "advOutRecPathBrowse",
					  "advOutRecFormat",
					  "advOutRecTrack1",
					  "advOutRecTrack2",
					  "advOutRecTrack3",
					  "advOutRecTrack4",
					  "advOutRecTrack5",
					  "advOutRecTrack6",
					  "advOutTrack1Bitrate",
					  "advOutTrack2Bitrate",
					  "advOutTrack3Bitrate",
					  "advOutTrack4Bitrate",
					  "advOutTrack5Bitrate",
					  "advOutTrack6Bitrate",
					  "advRBSecMax",
					  "advRBMegsMax",
					  "scrollArea_50",
					  "sampleRate",
					  "channelSetup",
					  "desktopAudioDevice1",
					  "desktopAudioDevice2",
					  "auxAudioDevice1",
					  "auxAudioDevice2",
					  "auxAudioDevice3",
					  "auxAudioDevice4",
					  "meterDecayRate",
					  "peakMeterType",
					  "monitoringDevice",
					  "baseResolution",
					  "outputResolution",
					  "fpsCommon",
					  "fpsInteger",
					  "fpsNumerator",
					  "fpsDenominator",
					  "scrollArea",
					  "processPriority",
					  "renderer",
					  "adapter",
					  "colorFormat",
					  "colorSpace",
					  "colorRange",
					  "sdrWhiteLevel",
					  "hdrNominalPeakLevel",
					  "disableOSXVSync",
					  "resetOSXVSync",
					  "simpleRBPrefix",
					  "simpleRBSuffix",
					  "streamDelayEnable",
					  "reconnectEnable",
					  "reconnectRetryDelay",
					  "reconnectMaxRetries",
					  "dynBitrate",
					  "enableNewSocketLoop",
					  "enableLowLatencyMode",
					  "browserHWAccel",
					  "hotkeyFocusType",
					  "ignoreRecommended",
					  "useStreamKeyAdv",
					  "hotkeyScrollArea"};
	// The Stream and Video pages' share must be there whatever else is.
	const char *const own[] = {"service_org",
				   "moreInfoButton",
				   "connectAccount",
				   "useStreamKey",
				   "server_org",
				   "customServer_org",
				   "key",
				   "show",
				   "getStreamKeyButton",
				   "connectAccount2",
				   "disconnectAccount",
				   "bandwidthTestEnable",
				   "useAuth",
				   "twitchAddonDropdown",
				   "authUsername",
				   "authPw",
				   "authPwShow",
				   "baseResolution",
				   "outputResolution",
				   "fpsCommon",
				   "fpsInteger",
				   "fpsNumerator",
				   "fpsDenominator",
				   "ignoreRecommended",
				   "useStreamKeyAdv"};
	QWidget *root = host->content();
	std::vector<std::string> expected;
	for (const char *name : documented) {
		if (root->findChild<QWidget *>(QString::fromLatin1(name)))
			expected.emplace_back(name);
	}
	for (const char *name : own)
		ASSERT_NE(std::find(expected.begin(), expected.end(), name), expected.end()) << name;

	// Once around the chain from the page list.
	std::vector<std::string> seen;
	QWidget *start = host->ui.listWidget;
	QWidget *w = start;
	do {
		const std::string name = w->objectName().toStdString();
		if (std::find(std::begin(documented), std::end(documented), name) != std::end(documented))
			seen.push_back(name);
		w = w->nextInFocusChain();
	} while (w && w != start);
	EXPECT_EQ(seen, expected);
}

// Stands in for the dialog: its slots named after the form's controls.
class DialogSlots : public QWidget {
	Q_OBJECT

public:
	std::vector<std::string> calls;

public slots:
	void on_show_clicked() { calls.push_back("show"); }
	void on_authPwShow_clicked() { calls.push_back("authPwShow"); }
	void on_connectAccount_clicked() { calls.push_back("connectAccount"); }
	void on_disconnectAccount_clicked() { calls.push_back("disconnectAccount"); }
	void on_useStreamKey_clicked() { calls.push_back("useStreamKey"); }
	void on_useAuth_toggled(bool) { calls.push_back("useAuth"); }
	void on_baseResolution_editTextChanged(const QString &) { calls.push_back("baseResolution"); }
	void on_outputResolution_editTextChanged(const QString &) { calls.push_back("outputResolution"); }
	void on_service_currentIndexChanged(int) { calls.push_back("service"); }
	void on_server_currentIndexChanged(int) { calls.push_back("server"); }
	void on_customServer_textChanged(const QString &) { calls.push_back("customServer"); }
};

TEST_F(FormLinksTest, DialogSlotsReachTheirControlsByName)
{
	DialogSlots dialog;
	auto *content = new QWidget(&dialog);
	Ui_OBSBasicSettings ui;
	ui.setupUi(content);
	// The dialog connects by name on itself once the form stands.
	QMetaObject::connectSlotsByName(&dialog);

	struct Case {
		std::function<void()> act;
		std::vector<std::string> calls;
	};
	const Case cases[] = {
		{[&] { ui.show->click(); }, {"show"}},
		{[&] { ui.authPwShow->click(); }, {"authPwShow"}},
		{[&] { ui.connectAccount->click(); }, {"connectAccount"}},
		// The second connect button reaches the same slot through the first.
		{[&] { ui.connectAccount2->click(); }, {"connectAccount"}},
		{[&] { ui.disconnectAccount->click(); }, {"disconnectAccount"}},
		{[&] { ui.useStreamKey->click(); }, {"useStreamKey"}},
		{[&] { ui.useAuth->setChecked(true); }, {"useAuth"}},
		{[&] { ui.baseResolution->setEditText(QStringLiteral("1920x1080")); }, {"baseResolution"}},
		{[&] { ui.outputResolution->setEditText(QStringLiteral("1280x720")); }, {"outputResolution"}},
		// The service selectors of the Output page take the stream
		// destination's slots; the Stream page's copies and the vertical
		// canvas's fields match no slot.
		{[&] {
			 ui.service->addItems({QStringLiteral("a"), QStringLiteral("b")});
			 ui.service->setCurrentIndex(1);
		 },
		 {"service", "service"}},
		{[&] {
			 ui.server->addItems({QStringLiteral("a"), QStringLiteral("b")});
			 ui.server->setCurrentIndex(1);
		 },
		 {"server", "server"}},
		{[&] { ui.customServer->setText(QStringLiteral("rtmp://127.0.0.1/live")); }, {"customServer"}},
		{[&] {
			 ui.service_org->addItems({QStringLiteral("a"), QStringLiteral("b")});
			 ui.service_org->setCurrentIndex(1);
		 },
		 {}},
		{[&] {
			 ui.server_org->addItems({QStringLiteral("a"), QStringLiteral("b")});
			 ui.server_org->setCurrentIndex(1);
		 },
		 {}},
		{[&] { ui.customServer_org->setText(QStringLiteral("rtmp://127.0.0.1/live")); }, {}},
		{[&] { ui.baseResolution_2->setEditText(QStringLiteral("720x1280")); }, {}},
		{[&] { ui.outputResolution_2->setEditText(QStringLiteral("720x1280")); }, {}},
	};
	int index = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(index++);
		dialog.calls.clear();
		c.act();
		EXPECT_EQ(dialog.calls, c.calls);
	}
}

} // namespace

#include "form-links-test.moc"
