// While anything outputs, the dialog locks what would disturb it and the
// pages it touches say why: a recording through the main window, and an
// output of another module alone.

#include "settings-dialog-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <chrono>

namespace core_output_tips_test {

using settings_dialog_test::SettingsDialogTest;

// An output of a module of the test's own: it only takes raw video.
struct TipsOutput {
	// The handle libobs passes to create, held without a reference of its own. The start and stop
	// callbacks receive only this struct, so it is their one way back to the output.
	obs_output_t *output;
};

void *tips_output_create(obs_data_t *, obs_output_t *output)
{
	// Whatever is returned here comes back as the data argument of the other callbacks, and
	// tips_output_destroy deletes it.
	return new TipsOutput{output};
}
void tips_output_destroy(void *data)
{
	delete static_cast<TipsOutput *>(data);
}
bool tips_output_start(void *data)
{
	// The result decides whether obs_output_start succeeds, so a capture that cannot begin fails
	// the ASSERT_TRUE around that call in the tests.
	return obs_output_begin_data_capture(static_cast<TipsOutput *>(data)->output, 0);
}
void tips_output_stop(void *data, uint64_t)
{
	// Ending the capture is what makes the output inactive; without it the waits on
	// obs_output_active would run out their ten seconds.
	obs_output_end_data_capture(static_cast<TipsOutput *>(data)->output);
}
// The frames are dropped, but the callback has to exist: libobs refuses to register an output of
// raw video without one.
void tips_output_video(void *, video_data *) {}

void tips_register_output()
{
	// Two tests call this and the registration outlasts either of them, so the flag keeps the same
	// id from being registered twice in one process.
	static bool done = false;
	if (done)
		return;
	done = true;
	obs_output_info info = {};
	info.id = "settings_tips_output";
	// No encoded flag, so the output takes raw frames and can start without an encoder being set
	// up for it.
	info.flags = OBS_OUTPUT_VIDEO;
	info.get_name = [](void *) { return "Settings Tips Output"; };
	info.create = tips_output_create;
	info.destroy = tips_output_destroy;
	info.start = tips_output_start;
	info.stop = tips_output_stop;
	info.raw_video = tips_output_video;
	obs_register_output(&info);
}

class SettingsOutputTipsTest : public SettingsDialogTest {
protected:
	// Moves to the page of the given row, lets the dialog react, and returns the text of its
	// output tip. An empty string means either that no label exists or that it is hidden, so
	// callers compare with QString() for "no tip".
	static QString tipOn(OBSBasicSettings &dialog, int row)
	{
		Ui::OBSBasicSettings *ui = dialog.form();
		ui->listWidget->setCurrentRow(row);
		EXPECT_TRUE(vto::test::drainEvents());
		// The key is derived from the current page, so the label can be looked up only after the
		// row has changed. Visibility is asked relative to the alert frame, so a label not hidden
		// itself counts even while the frame is.
		QLabel *label = dialog.alertLabel(1, dialog.outputTipKey(ui->settingsPages->currentWidget()));
		return label && label->isVisibleTo(ui->alertMessageFrame) ? label->text() : QString();
	}
};

TEST_F(SettingsOutputTipsTest, RecordingLocksTheOutputSettingsAndSaysSoOnTheirPages)
{
	// The channel store hears the recording as the program's start-up has it.
	followOutputEventsWhile(window.get());
	window->DeferSaveEnd();
	window->SetScene(scene);
	window->ResetOutputs();
	ASSERT_NE(window->OutputHandler(), nullptr);
	window->StartRecording();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->RecordingActive() && obs_video_active(); },
					 std::chrono::seconds(10)));

	// The store learns of the recording through events, later than the window may, so it is waited
	// for separately before the dialog is built.
	ASSERT_TRUE(vto::test::waitUntil([] { return VTOChannelDataAPI::instance()->isRecording(); },
					 std::chrono::seconds(5)));
	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->show();
	ASSERT_TRUE(vto::test::drainEvents());
	// The controls have different types, and the braced list needs one common pointer type, hence
	// the casts.
	for (QWidget *locked : {static_cast<QWidget *>(ui->accountView), static_cast<QWidget *>(ui->language),
				static_cast<QWidget *>(ui->waterMarkGroupBox), static_cast<QWidget *>(ui->resetButton),
				static_cast<QWidget *>(dialog->applyButton())})
		EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();

	const QString tip = lookup_text("Resolution.InputIsActived");
	// Each row of the page list is paired with whether it must show the tip: row 4 expects the
	// text, while rows 5 and 6 expect an empty string although the recording runs.
	const struct {
		int row;
		bool tip;
	} rows[] = {{0, true}, {2, true}, {3, true}, {4, true}, {5, false}, {6, false}, {7, true}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.row);
		EXPECT_EQ(tipOn(*dialog, r.row), r.tip ? tip : QString());
	}
	// The tip stands first, above the page's own warnings.
	ui->listWidget->setCurrentRow(4);
	ASSERT_TRUE(vto::test::drainEvents());
	// The loop ends at the first widget that is visible within the frame. Layout items without a
	// widget, and hidden labels, are passed over, so only what the user would see on top counts.
	QWidget *first = nullptr;
	for (int i = 0; i < ui->alertMessageFrameLayout->count() && !first; ++i)
		if (QWidget *widget = ui->alertMessageFrameLayout->itemAt(i)->widget();
		    widget && widget->isVisibleTo(ui->alertMessageFrame))
			first = widget;
	EXPECT_EQ(first, dialog->alertLabel(1, dialog->outputTipKey(ui->videoPage)));

	window->OutputHandler()->horizontalHandler()->StopRecording(true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !window->OutputHandler()->Active() && !vto_is_output_actived(); },
					 std::chrono::seconds(10)));
	// Raised by hand once nothing is active any more, so the dialog looks at the outputs again
	// before the tip and the Reset button are checked.
	emit window->outputStateChanged();
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_EQ(tipOn(*dialog, 4), QString());
	EXPECT_TRUE(ui->resetButton->isEnabled());
	EXPECT_FALSE(dialog->applyButton()->isEnabled()) << "Apply stays as it was";
}

TEST_F(SettingsOutputTipsTest, AnotherModulesOutputIsNamedInTheTip)
{
	tips_register_output();
	OBSOutputAutoRelease output = obs_output_create("settings_tips_output", "their output", nullptr, nullptr);
	ASSERT_NE(output.Get(), nullptr);
	obs_output_set_media(output, obs_get_video(), obs_get_audio());
	ASSERT_TRUE(obs_output_start(output));

	auto dialog = makeDialog();
	dialog->show();
	ASSERT_TRUE(vto::test::drainEvents());
	// The output's name takes the place marker in the translated text, so the tip has to contain
	// "their output", the name given to obs_output_create above.
	EXPECT_EQ(tipOn(*dialog, 0), lookup_text("Resolution.OtherPluginOutputActived").arg("their output"));
	EXPECT_FALSE(dialog->form()->resetButton->isEnabled());

	obs_output_stop(output);
	// Stopping may complete later than the call returns, so the test waits before its reference to
	// the output is dropped.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !obs_output_active(output); }, std::chrono::seconds(10)));
	dialog->close();
}

TEST_F(SettingsOutputTipsTest, TheTipGoesWithoutTakingThePagesOwnWarning)
{
	tips_register_output();
	OBSOutputAutoRelease output = obs_output_create("settings_tips_output", "their output", nullptr, nullptr);
	ASSERT_NE(output.Get(), nullptr);
	obs_output_set_media(output, obs_get_video(), obs_get_audio());
	ASSERT_TRUE(obs_output_start(output));

	auto dialog = makeDialog();
	Ui::OBSBasicSettings *ui = dialog->form();
	dialog->show();
	// The Audio page's warnings are keyed by the page, as its reactions put them.
	dialog->putAlert(1, ui->audioPage, "surround warning");
	const QString tip = lookup_text("Resolution.OtherPluginOutputActived").arg("their output");
	// Both labels have level 1 and differ only in their key: the page itself for the warning,
	// outputTipKey of the page for the tip. Neither may replace the other.
	EXPECT_EQ(tipOn(*dialog, 3), tip);
	// This pointer is used again after the tip has gone, so the checks below also rely on the
	// warning's label surviving that change.
	QLabel *own = dialog->alertLabel(1, ui->audioPage);
	ASSERT_NE(own, nullptr);
	EXPECT_EQ(own->text(), "surround warning");
	EXPECT_TRUE(own->isVisibleTo(ui->alertMessageFrame));

	obs_output_stop(output);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !obs_output_active(output); }, std::chrono::seconds(10)));
	emit window->outputStateChanged();
	ASSERT_TRUE(vto::test::drainEvents());
	// Back on the Audio page the tip is gone, yet the frame must stay open because the page's own
	// warning is still in it.
	EXPECT_EQ(tipOn(*dialog, 3), QString());
	EXPECT_EQ(own->text(), "surround warning");
	EXPECT_TRUE(own->isVisibleTo(ui->alertMessageFrame));
	EXPECT_FALSE(ui->alertMessageFrame->isHidden());

	// A page with nothing else to say closes the alert area once the tip went.
	EXPECT_EQ(tipOn(*dialog, 0), QString());
	EXPECT_TRUE(ui->alertMessageFrame->isHidden());
	dialog->close();
}

} // namespace core_output_tips_test
