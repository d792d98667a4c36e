// The advanced audio properties: a row's conversions between its boxes and
// the source, its undo entries and log lines, and the window's lists.

#include "mixer-fixture.hpp"

#include "adv-audio-control.hpp"
#include "frame-app.hpp"
#include "volume-control.hpp"
#include "window-basic-adv-audio.hpp"

#include <harness/test-env.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOSwitchButton.h>
#include <util/base.h>

#include <QAction>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>

#include <cstdarg>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace mixer_test {
namespace {

// What libobs and the journal log while it exists.
class Logs {
public:
	// Saves the engine's current handler before replacing it, so that the destructor can put it
	// back.
	Logs()
	{
		base_get_log_handler(&previous, &previousParam);
		base_set_log_handler(&Logs::engine, this);
		vto_set_log_handler(&Logs::journal, this);
	}
	~Logs()
	{
		// Both handlers hold a pointer to this object, so they are removed before its members are
		// destroyed.
		vto_reset_log_handler();
		base_set_log_handler(previous, previousParam);
	}
	// Matches whole lines, not parts of them. The lock is needed because messages may arrive from
	// other threads.
	bool has(const std::string &text)
	{
		std::lock_guard lock(mutex);
		return std::find(lines.begin(), lines.end(), text) != lines.end();
	}

private:
	// Static, since the engine takes a plain function; the object comes back through param. Text
	// beyond 4095 characters is cut.
	static void engine(int, const char *format, va_list args, void *param)
	{
		char text[4096];
		vsnprintf(text, sizeof(text), format, args);
		auto *self = static_cast<Logs *>(param);
		std::lock_guard lock(self->mutex);
		self->lines.emplace_back(text);
	}
	// Lines are stored as "module: message", which is the form has() must be given for journal
	// entries. A null module becomes an empty name.
	static bool journal(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			    int, const char *message, void *param)
	{
		auto *self = static_cast<Logs *>(param);
		std::lock_guard lock(self->mutex);
		self->lines.emplace_back(std::string(module ? module : "") + ": " + message);
		return true;
	}
	std::mutex mutex;
	std::vector<std::string> lines;
	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
};

class AdvAudioTest : public MixerFixture {
protected:
	void TearDown() override
	{
		// Tests force availability to 1 or 0 for the whole process; -1 is set here so that neither
		// value carries over to the next test.
		adv_audio_set_monitoring_available_for_testing(-1);
		MixerFixture::TearDown();
	}
	// Replacing the grid destroys the previous one with the widgets laid out in it, so use one row
	// at a time and not an earlier one after a new call.
	std::unique_ptr<OBSAdvAudioCtrl> rowFor(obs_source_t *source)
	{
		auto row = std::make_unique<OBSAdvAudioCtrl>(source);
		grid = std::make_unique<QWidget>();
		auto *layout = new QGridLayout(grid.get());
		row->AddToGrid(layout);
		return row;
	}
	QAction *undoAction() const { return window->findChild<QAction *>(QStringLiteral("actionMainUndo")); }
	// Returns how many entries were undone, which the tests use to see whether edits were merged.
	// The limit of 20 stops the loop if the action never becomes disabled.
	int undoAll()
	{
		int steps = 0;
		while (undoAction()->isEnabled() && steps < 20) {
			window->UndoStack().undo();
			++steps;
		}
		return steps;
	}
	std::unique_ptr<QWidget> grid;
};

TEST_F(AdvAudioTest, VolumeBoxesShowTheSourcesVolumeInDbAndPercent)
{
	OBSSource source = makeSilent("Mic");
	// The percent box differs by path: 0.499 shows as 49 when the row is built, which truncates,
	// and as 50 after a volume signal, which rounds. The lowest value, -96.1, stands for silence
	// and is displayed as "-inf dB".
	const struct {
		float volume;
		double db;
		QString dbText;
		int percentBuilt;
		int percentAfterSignal;
	} table[] = {
		{0.0f, -96.1, "-inf dB", 0, 0},
		{0.499f, double(obs_mul_to_db(0.499f)), "", 49, 50},
		{1.0f, 0.0, "", 100, 100},
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.volume);
		// Set before the row exists, so the first checks see what the constructor reads. The
		// repeated call further down changes nothing in the source but sends the signal that
		// updates the boxes.
		obs_source_set_volume(source, row.volume);
		auto ctrl = rowFor(source);
		// The box has one decimal, so rounding can be off by up to 0.05; the extra 0.001 absorbs
		// floating-point error.
		EXPECT_NEAR(ctrl->VolumeDb()->value(), row.db, 0.051);
		if (!row.dbText.isEmpty()) {
			EXPECT_EQ(ctrl->VolumeDb()->specialValueText(), row.dbText);
			EXPECT_EQ(ctrl->VolumeDb()->text(), row.dbText);
		}
		EXPECT_EQ(ctrl->VolumePercent()->value(), row.percentBuilt);
		obs_source_set_volume(source, row.volume);
		EXPECT_EQ(ctrl->VolumePercent()->value(), row.percentAfterSignal);
	}
	auto ctrl = rowFor(source);
	EXPECT_DOUBLE_EQ(ctrl->VolumeDb()->maximum(), 26.0);
	EXPECT_EQ(ctrl->VolumePercent()->maximum(), 2000);
	EXPECT_EQ(ctrl->VolumeDb()->decimals(), 1);
	// Typed below -96 dB: muted to volume 0.
	ctrl->VolumeDb()->setValue(-96.1);
	EXPECT_FLOAT_EQ(obs_source_get_volume(source), 0.0f);
}

TEST_F(AdvAudioTest, BalanceSnapsToTheCentreWithinTenOfIt)
{
	OBSSource source = makeSilent("Mic");
	auto ctrl = rowFor(source);
	// Values less than ten from 50 snap to it, so 41 and 59 become 50 while 40 and 60 stay. The
	// balance is the shown value divided by 100.
	const struct {
		int slider;
		int shown;
		float balance;
	} table[] = {{41, 50, 0.5f}, {59, 50, 0.5f}, {40, 40, 0.40f}, {60, 60, 0.60f}, {0, 0, 0.0f}, {100, 100, 1.0f}};
	for (const auto &row : table) {
		SCOPED_TRACE(row.slider);
		// Moves the slider away from the target first, since setting the value it already has
		// would emit no change signal.
		ctrl->BalanceSlider()->setValue(row.slider == 50 ? 49 : 50);
		ctrl->BalanceSlider()->setValue(row.slider);
		EXPECT_EQ(ctrl->BalanceSlider()->value(), row.shown);
		EXPECT_FLOAT_EQ(obs_source_get_balance_value(source), row.balance);
	}
	ctrl->BalanceSlider()->setValue(100);
	emit ctrl->BalanceSlider()->doubleClicked();
	EXPECT_EQ(ctrl->BalanceSlider()->value(), 50);
	EXPECT_FLOAT_EQ(obs_source_get_balance_value(source), 0.5f);
}

TEST_F(AdvAudioTest, SyncOffsetIsWholeMillisecondsAndAnEqualValueRecordsNothing)
{
	OBSSource source = makeSilent("Mic");
	// The source counts in nanoseconds: -1500000 is -1.5 ms, and the whole-number box truncates it
	// towards zero to -1.
	obs_source_set_sync_offset(source, -1500000);
	auto ctrl = rowFor(source);
	EXPECT_EQ(ctrl->SyncOffset()->value(), -1);
	window->UndoStack().clear();

	// The box already shows -1: an edit to -1 again is no change.
	ctrl->syncOffsetChanged(-1);
	// Had the edit been written, the source would hold -1000000 and the half millisecond would be
	// lost.
	EXPECT_EQ(obs_source_get_sync_offset(source), -1500000);
	EXPECT_FALSE(undoAction()->isEnabled());

	ctrl->SyncOffset()->setValue(-2);
	EXPECT_EQ(obs_source_get_sync_offset(source), -2000000);
	EXPECT_EQ(undoAll(), 1);
	// Undo restores the exact earlier offset, not the rounded -1 ms that the box displayed.
	EXPECT_EQ(obs_source_get_sync_offset(source), -1500000);
}

TEST_F(AdvAudioTest, TrackBoxesSetSingleBitsAndForceMonoOnlyChanges)
{
	OBSSource source = makeSilent("Mic");
	// Tracks 0 and 2 are on. Each click below flips the bit of its box and must leave the others:
	// box 1 gives 0b000111, box 0 then 0b000110, and box 5 is switched on and off again.
	obs_source_set_audio_mixers(source, 0b000101);
	auto ctrl = rowFor(source);
	const struct {
		int box;
		uint32_t after;
	} table[] = {{1, 0b000111}, {0, 0b000110}, {5, 0b100110}, {5, 0b000110}};
	for (const auto &row : table) {
		SCOPED_TRACE(row.box);
		ctrl->TrackBox(row.box)->click();
		EXPECT_EQ(obs_source_get_audio_mixers(source), row.after);
	}
	window->UndoStack().clear();
	// Called directly, because clicking the box would always change its state and never deliver an
	// equal value.
	ctrl->downmixMonoChanged(false);
	EXPECT_FALSE(undoAction()->isEnabled()) << "equal to the flag: nothing";
	ctrl->ForceMono()->click();
	EXPECT_TRUE(obs_source_get_flags(source) & 2);
	EXPECT_EQ(undoAll(), 1);
	EXPECT_FALSE(obs_source_get_flags(source) & 2);
}

TEST_F(AdvAudioTest, VolumeStepsInOneRunUndoAsOneAndAfterAPauseAsTwo)
{
	OBSSource source = makeSilent("Mic");
	obs_source_set_volume(source, 1.0f);
	auto ctrl = rowFor(source);
	// Clears what the setup recorded, so that undoAll() counts just the edits made below.
	window->UndoStack().clear();
	for (double db : {-1.0, -2.0, -3.0})
		ctrl->VolumeDb()->setValue(db);
	// The percent box shares the entry's name.
	ctrl->VolumePercent()->setValue(40);
	// Four edits through two boxes form one entry, and undoing it returns to the volume before the
	// first of them, not to the last step.
	EXPECT_EQ(undoAll(), 1);
	EXPECT_FLOAT_EQ(obs_source_get_volume(source), 1.0f);

	window->UndoStack().clear();
	ctrl->VolumeDb()->setValue(-4.0);
	// The repeat window's end, as its timer would bring it.
	window->UndoStack().reset_repeatable_state();
	ctrl->VolumeDb()->setValue(-5.0);
	// Closing the run between -4 and -5 keeps them as separate entries. The start is 1.0 again
	// because the first undo restored it.
	EXPECT_EQ(undoAll(), 2);
	EXPECT_FLOAT_EQ(obs_source_get_volume(source), 1.0f);
}

TEST_F(AdvAudioTest, MonitoringChangeLogsTwiceAndMovesEveryStripsSwitch)
{
	// Must be forced before the row is built, since the monitoring box is created only when
	// monitoring is available.
	adv_audio_set_monitoring_available_for_testing(1);
	OBSSource source = makeSilent("Mic");
	listenToHostEvents();
	auto ctrl = rowFor(source);
	// A second control on the same source that the row does not know about, so its switch can
	// follow only through the source.
	VolControl strip(source, true);
	ASSERT_FALSE(strip.MonitorSwitch()->isChecked());
	Logs logs;
	ctrl->Monitoring()->setCurrentIndex(1);
	EXPECT_EQ(obs_source_get_monitoring_type(source), OBS_MONITORING_TYPE_MONITOR_ONLY);
	EXPECT_TRUE(logs.has("User changed audio monitoring for source 'Mic' to: monitor only"));
	EXPECT_TRUE(logs.has("audio-mixer-adv: [ffmpeg_source : Mic]Audio Monitoring ComboBox monitor only"));
	EXPECT_EQ(hostEvents.count(3), 1);
	EXPECT_TRUE(strip.MonitorSwitch()->isChecked());
}

TEST_F(AdvAudioTest, WithoutMonitoringTheTracksSitInColumnSix)
{
	// Without monitoring its column is left out and the tracks move from column 7 to 6.
	// Monitoring() is then null, so callers must check it.
	for (int available : {1, 0}) {
		SCOPED_TRACE(available);
		adv_audio_set_monitoring_available_for_testing(available);
		OBSSource source = makeSilent(available ? "With" : "Without");
		auto ctrl = rowFor(source);
		// The cast is valid because rowFor() installs a QGridLayout as the layout of the grid
		// widget.
		auto *layout = static_cast<QGridLayout *>(grid->layout());
		int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
		layout->getItemPosition(layout->indexOf(ctrl->TrackContainer()), &row, &column, &rowSpan, &columnSpan);
		EXPECT_EQ(column, available ? 7 : 6);
		EXPECT_EQ(ctrl->Monitoring() != nullptr, available == 1);
	}
}

class AdvAudioWindowTest : public AdvAudioTest {
protected:
	// Keeps the order of Rows(), so the comparisons check the sorting as well as the content.
	std::vector<std::string> rowNames(OBSBasicAdvAudio *advanced)
	{
		std::vector<std::string> names;
		for (OBSAdvAudioCtrl *row : advanced->Rows())
			names.push_back(row->objectName().toStdString());
		return names;
	}
};

TEST_F(AdvAudioWindowTest, ActiveOnlyListsPlayingSourcesAndUntickingAddsTheRestInLocaleOrder)
{
	OBSSource desktop = makeTone("Desktop Audio");
	OBSSource mic = makeSilent("aux mic");
	// Putting the tone on an output channel is what makes it play; the microphone is on none and
	// so counts as inactive.
	obs_set_output_source(1, desktop);
	ASSERT_TRUE(waitPlaying(desktop));
	window->on_actionAdvAudioProperties_triggered();
	QPointer<OBSBasicAdvAudio> advanced = window->AdvAudioWindow();
	ASSERT_TRUE(advanced);
	EXPECT_TRUE(advanced->ActiveOnly()->isChecked());
	EXPECT_EQ(rowNames(advanced), std::vector<std::string>{"Desktop Audio"});

	advanced->ActiveOnly()->setChecked(false);
	// Sorting by byte value would put the capital D before the small a; locale order ignores that
	// difference.
	EXPECT_EQ(rowNames(advanced), (std::vector<std::string>{"aux mic", "Desktop Audio"}));
	advanced->ActiveOnly()->setChecked(true);
	EXPECT_EQ(rowNames(advanced), std::vector<std::string>{"Desktop Audio"});

	// A second request raises the open window.
	window->on_actionAdvAudioProperties_triggered();
	EXPECT_EQ(window->AdvAudioWindow(), advanced.data());

	// Read before closing, since the save may happen at any point afterwards and is recognised by
	// the counter going up.
	const int writes = window->projectWrites;
	advanced->close();
	// The QPointer becomes null once the window is really deleted, which happens after close()
	// returns.
	EXPECT_TRUE(vto::test::waitUntil([&] { return !advanced; }, 5s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return window->projectWrites > writes; }, 5s))
		<< "closing saves the collection";
	// Frees the output channel, which would otherwise go on holding the source after the test.
	obs_set_output_source(1, nullptr);
}

TEST_F(AdvAudioWindowTest, PercentBoxFollowsTheStoredVolumeType)
{
	makeSilent("Mic");
	config_t *global = frame_test::frameApp().GlobalConfig();
	// Only a stored 1 selects percent. An absent value, 0 and 2 all fall back to decibels.
	const struct {
		int stored; // -1: absent
		bool percent;
	} table[] = {{-1, false}, {1, true}, {2, false}, {0, false}};
	for (const auto &row : table) {
		SCOPED_TRACE(row.stored);
		// Removes what the previous pass wrote, or the "absent" case and the passes after it would
		// start from an old value.
		config_remove_value(global, "BasicWindow", "AdvAudioVolumeType");
		if (row.stored >= 0)
			config_set_int(global, "BasicWindow", "AdvAudioVolumeType", row.stored);
		auto advanced = std::make_unique<OBSBasicAdvAudio>(nullptr);
		// The microphone is not playing, so without this the list would have no row and
		// Rows().front() would be invalid.
		advanced->SetListInactive(true);
		ASSERT_FALSE(advanced->Rows().empty());
		EXPECT_EQ(advanced->UsePercent()->isChecked(), row.percent);
		EXPECT_EQ(advanced->Rows().front()->VolumeStack()->currentIndex(), row.percent ? 1 : 0);

		// Toggling has to switch the rows that already exist, where page 1 is percent and page 0
		// decibels, and store the new choice at once.
		advanced->UsePercent()->setChecked(!row.percent);
		EXPECT_EQ(advanced->Rows().front()->VolumeStack()->currentIndex(), row.percent ? 0 : 1);
		EXPECT_EQ(config_get_int(global, "BasicWindow", "AdvAudioVolumeType"), row.percent ? 0 : 1);
	}
}

} // namespace
} // namespace mixer_test
