// The stream destination's account: the main window's account adopted for
// its service and handed back on save, the Twitch add-on choice,
// disconnecting, and the Twitch VOD-track controls.

#include "stream-fixture.hpp"

#include "velto-login/auth-base.hpp"

#include <QFormLayout>

#include <QSignalSpy>

namespace settings_dialog_test {
namespace {

class StreamAccountsTest : public StreamPageTest {
protected:
	// Each call makes a new object, so the tests can tell by pointer whether the window still
	// holds the very account they gave it.
	static std::shared_ptr<Auth> account(const char *service, bool broadcastFlow)
	{
		AccountDefinition definition;
		definition.service = service;
		definition.type = 1;
		definition.broadcastFlow = broadcastFlow;
		return std::make_shared<Auth>(definition);
	}
};

// The page's service is YouTube in all three rounds; only the window's account differs. A Twitch
// account must end as null, not stay behind unused.
TEST_F(StreamAccountsTest, TheAccountOfTheServiceGoesBackToTheMainWindowOnSave)
{
	struct Case {
		const char *what;
		const char *service; // of the main window's account; null: none
		bool broadcastFlow;
		bool kept;
	};
	const Case cases[] = {
		{"an account of the service", "YouTube", true, true},
		{"an account of another service, dropped for the empty page account", "Twitch", true, false},
		{"no account", nullptr, false, false},
	};
	addActiveChannel("YouTube", 1);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The round before saved the key "changed". Without a fresh service the page could load
		// that text, and setting it again below would be no edit.
		installService("YouTube - RTMPS", "rtmp://127.0.0.1:1935/live", "key");
		const std::shared_ptr<Auth> before = c.service ? account(c.service, c.broadcastFlow) : nullptr;
		// The account has to be in place before the dialog is made, because the page adopts it
		// while loading.
		window->SetAuth(before);
		auto dialog = makeDialog();
		EXPECT_FALSE(dialog->stream1Changed) << "adopting while loading marks nothing";
		// Created after the dialog, so signals sent by SetAuth or by loading are not counted and
		// the one expected comes from the save.
		QSignalSpy flow(window.get(), &OBSBasic::BroadcastFlowEnabled);
		dialog->form()->key->setText("changed");
		dialog->SaveStream1Settings();

		EXPECT_EQ(window->GetAuth(), c.kept ? before : nullptr);
		ASSERT_EQ(flow.count(), 1);
		// The Twitch account has the flow, but it is dropped, so the signal must carry false.
		EXPECT_EQ(flow.first().value(0).toBool(), c.kept && c.broadcastFlow);
	}
}

// A reload is due only when a stored choice is replaced by a different one: 1 to 2 asks for it,
// while 2 to 2 and nothing to 2 do not.
TEST_F(StreamAccountsTest, AChangedTwitchAddOnChoiceAsksForTheAccountToReload)
{
	struct Case {
		const char *what;
		int stored; // -1: no stored choice
		int chosen;
		bool reload;
	};
	const Case cases[] = {
		{"a stored choice changed", 1, 2, true},
		{"a stored choice kept", 2, 2, false},
		{"a first choice", -1, 2, false},
	};
	addActiveChannel("Twitch", 1);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		installService("Twitch", "rtmp://127.0.0.1:1935/live", "key");
		// Removes what the previous round saved; otherwise the third round would find 2 stored and
		// not be a first choice.
		config_remove_value(profile, "Twitch", "AddonChoice");
		if (c.stored >= 0)
			config_set_int(profile, "Twitch", "AddonChoice", c.stored);
		window->SetAuth(account("Twitch", false));
		auto dialog = makeDialog();
		Ui::OBSBasicSettings *ui = dialog->form();
		ASSERT_EQ(ui->service->currentText(), "Twitch - RTMPS");
		ASSERT_EQ(ui->twitchAddonDropdown->count(), 4);
		// With nothing stored, -1 becomes 0 and the first entry is expected.
		EXPECT_EQ(ui->twitchAddonDropdown->currentIndex(), std::max(c.stored, 0));
		ui->twitchAddonDropdown->setCurrentIndex(c.chosen);
		// In the round that keeps 2, setting the index changes nothing, so this check box is what
		// marks the page as changed.
		ui->bandwidthTestEnable->setChecked(true);
		ASSERT_TRUE(dialog->stream1Changed);
		dialog->SaveStream1Settings();

		EXPECT_EQ(config_get_int(profile, "Twitch", "AddonChoice"), c.chosen);
		EXPECT_EQ(dialog->accountReloadPending, c.reload);
		OBSDataAutoRelease settings = obs_service_get_settings(window->GetService());
		EXPECT_TRUE(obs_data_get_bool(settings, "bwtest")) << "a Twitch account keeps its bandwidth test";
	}
}

// No comes first and must leave the account and key as they were, so the Yes round starts from the
// same state.
TEST_F(StreamAccountsTest, DisconnectingAsksFirst)
{
	addActiveChannel("YouTube", 1);
	installService("YouTube - RTMPS", "rtmp://127.0.0.1:1935/live", "stored-key");
	const std::shared_ptr<Auth> connected = account("YouTube", true);
	for (const int reply : {int(QDialogButtonBox::No), int(QDialogButtonBox::Yes)}) {
		SCOPED_TRACE(reply);
		window->SetAuth(connected);
		auto dialog = makeDialog();
		QSignalSpy flow(window.get(), &OBSBasic::BroadcastFlowEnabled);
		// The alert handler returns this value, so it is set before the click; clearing the
		// questions makes the count below this round's own.
		answer = reply;
		questions.clear();
		dialog->on_disconnectAccount_clicked();
		ASSERT_EQ(questions.size(), 1u);
		const bool yes = reply == int(QDialogButtonBox::Yes);
		EXPECT_EQ(window->GetAuth(), yes ? nullptr : connected);
		EXPECT_EQ(dialog->form()->key->text(), yes ? "" : "stored-key");
		// After No the signal must not come at all, so its argument is read only in the Yes round.
		ASSERT_EQ(flow.count(), yes ? 1 : 0);
		if (yes) {
			EXPECT_FALSE(flow.first().value(0).toBool());
		}
	}
}

} // namespace
} // namespace settings_dialog_test

namespace settings_dialog_test {
namespace {

// The VOD-track controls exist while "Twitch - RTMPS" is chosen.
class StreamVodTrackTest : public StreamPageTest {
protected:
	// The two sections hold opposite values, so a control that reads the wrong one fails the test.
	// Track 3 counts from one and is vodTrack[2] below. The set() helpers take text and integers,
	// so booleans are written directly.
	void writeProfile() override
	{
		set("AdvOut", "VodTrackIndex", int64_t(3));
		config_set_bool(profile, "AdvOut", "VodTrackEnabled", false);
		config_set_bool(profile, "SimpleOutput", "VodTrackEnabled", true);
	}
};

TEST_F(StreamVodTrackTest, TheControlsFollowTheTwitchService)
{
	addActiveChannel("YouTube", 1);
	// Offers two services for one channel, so the test can switch to Twitch and back by index
	// alone.
	usePolicyTable({{"YouTube", QJsonObject{{"name", QJsonArray{"YouTube - RTMPS", "Twitch - RTMPS"}}}}});
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	ASSERT_EQ(ui->service->currentText(), "YouTube - RTMPS");
	EXPECT_TRUE(dialog->vodTrackCheckbox.isNull());
	// Taken before the controls exist, to show later that exactly one row is added and then
	// removed again.
	const int advancedRows = ui->advOutTopLayout->rowCount();

	ui->service->setCurrentIndex(1);
	ASSERT_FALSE(dialog->vodTrackCheckbox.isNull());
	ASSERT_FALSE(dialog->simpleVodTrack.isNull());
	EXPECT_EQ(ui->advOutTopLayout->rowCount(), advancedRows + 1);
	// Rows count from zero, so the controls sit in the third row.
	EXPECT_EQ(ui->advOutTopLayout->itemAt(2, QFormLayout::LabelRole)->widget(),
		  dialog->vodTrackLabelContainer.data());
	EXPECT_EQ(ui->advOutTopLayout->itemAt(2, QFormLayout::FieldRole)->widget(), dialog->vodTrackContainer.data());
	// Qt reports -1 for a widget that is not in the layout. If both were missing, -1 would be
	// compared with 0 and the check would still fail.
	int row = -1;
	int below = -1;
	QFormLayout::ItemRole role;
	ui->simpleStreamingLayout->getWidgetPosition(ui->simpleOutAdvanced, &row, &role);
	ui->simpleStreamingLayout->getWidgetPosition(dialog->simpleVodTrack, &below, &role);
	EXPECT_EQ(below, row + 1);
	EXPECT_TRUE(dialog->simpleVodTrack->isChecked());
	// The dialog is not shown, so isVisible would be false either way; isHidden tells whether the
	// control itself was hidden.
	EXPECT_EQ(dialog->simpleVodTrack->isHidden(), !ui->simpleOutAdvanced->isChecked());

	// The stored track is checked; its row follows the check box.
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(dialog->vodTrack[i]->isChecked(), i == 2) << i;
	EXPECT_FALSE(dialog->vodTrackCheckbox->isChecked());
	EXPECT_FALSE(dialog->vodTrackContainer->isEnabled());
	// Cleared so that only the click below can set it.
	dialog->outputsChanged = false;
	dialog->vodTrackCheckbox->click();
	EXPECT_TRUE(dialog->vodTrackContainer->isEnabled());
	EXPECT_TRUE(dialog->outputsChanged);

	// No events run between this switch and the checks, so the controls must be gone by the time
	// the call returns.
	ui->service->setCurrentIndex(0);
	EXPECT_TRUE(dialog->vodTrackCheckbox.isNull());
	EXPECT_TRUE(dialog->vodTrackContainer.isNull());
	EXPECT_TRUE(dialog->simpleVodTrack.isNull());
	EXPECT_EQ(ui->advOutTopLayout->rowCount(), advancedRows);
}

} // namespace
} // namespace settings_dialog_test
