// The mixer strip on a media source that loops a generated tone: levels,
// fader, mute box, monitoring switch, undo, log and rename, and the main
// window's strip per active audio source.

#include "frame-app.hpp"
#include "mixer-content.hpp"
#include "mixer-fixture.hpp"
#include "volume-accessible-interface.hpp"
#include "volume-control.hpp"
#include "volume-meter.hpp"
#include "window-basic-main.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/frontend-callbacks.hpp"

#include <harness/engine.h>
#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/frontend-events.h>
#include <libwidgetkit/VTOSwitchButton.h>
#include <obs-compat/obs-compat.h>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QScrollArea>

#include <obs-audio-controls.h>
#include <util/base.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Makes the end of the startup deferral callable from the fixture, which starts the window without
// the application's normal startup.
class StripWindow : public OBSBasic {
public:
	void endStartup() { EndStartupDeferral(); }
};

// libobs' info lines of one test that contain a text.
class InfoLines {
public:
	// The previous handler is saved before this one is installed, so that the destructor can put
	// it back. In between, messages are not passed on to it.
	explicit InfoLines(std::string needle_) : needle(std::move(needle_))
	{
		base_get_log_handler(&previous, &previousParam);
		base_set_log_handler(&InfoLines::handle, this);
	}
	~InfoLines() { base_set_log_handler(previous, previousParam); }

	// Returns a copy made under the lock, because libobs may log from other threads while a test
	// reads the lines.
	std::vector<std::string> lines()
	{
		std::lock_guard lock(mutex);
		return matched;
	}
	void clear()
	{
		std::lock_guard lock(mutex);
		matched.clear();
	}

private:
	// Runs on whichever thread logs. The needle is read without the lock because it does not
	// change after construction; only the list is guarded. Text beyond 4095 characters is cut off.
	static void handle(int level, const char *format, va_list args, void *param)
	{
		auto *self = static_cast<InfoLines *>(param);
		char text[4096];
		vsnprintf(text, sizeof(text), format, args);
		if (level == LOG_INFO && std::string(text).find(self->needle) != std::string::npos) {
			std::lock_guard lock(self->mutex);
			self->matched.emplace_back(text);
		}
	}

	std::string needle;
	std::mutex mutex;
	std::vector<std::string> matched;
	log_handler_t previous = nullptr;
	void *previousParam = nullptr;
};

bool load_module(const std::string &name)
{
	obs_module_t *module = nullptr;
	const std::string bin = "/usr/lib/x86_64-linux-gnu/obs-plugins/" + name + ".so";
	const std::string data = "/usr/share/obs/obs-plugins/" + name;
	// Initialising needs an opened module, and the && skips it when opening failed.
	return obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS && obs_init_module(module);
}

// Registered with its own address as the callback's data, so it must be removed with the same
// function and address before it goes away.
struct HostEvents {
	std::vector<int> codes;
	static void record(int event, const QVariantList &, void *data)
	{
		static_cast<HostEvents *>(data)->codes.push_back(event);
	}
	int count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
};

class VolControlTest : public testing::Test {
protected:
	// A failed ASSERT leaves this function early, but TearDown still runs. The members started and
	// window therefore record how far the setup came. Audio and video are set up before the module
	// that provides the media source is loaded.
	void SetUp() override
	{
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshAppWithTexts());
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;
		ASSERT_TRUE(vto::test::resetVideo(320, 180));
		obs_audio_info oai = {48000, SPEAKERS_STEREO};
		ASSERT_TRUE(obs_reset_audio(&oai));
		ASSERT_TRUE(load_module("obs-ffmpeg"));
		obs_post_load_modules();

		window = new StripWindow;
		// The window connects to libobs and ends its deferral before a test makes a source, so it
		// can react when one becomes active.
		window->InitOBSCallbacks();
		window->endStartup();
		frame_test::frameApp().setMainWindow(window);
	}
	void TearDown() override
	{
		// A test's handler captures that test's local variables by reference, so it goes first,
		// before anything torn down below could raise an alert.
		vto::alerts::clearHandler();
		if (hostEventsRegistered)
			vto_frontend_remove_event_callback(HostEvents::record, &hostEvents);
		// The strip goes while its source, the window and the engine still exist.
		strip.reset();
		if (window) {
			obs_set_output_source(1, nullptr);
			window->ClearSceneData();
			frame_test::frameApp().setMainWindow(nullptr);
			delete window;
		}
		// The last reference held here has to be dropped before the engine shuts down. Retired
		// frontend callbacks are released only after that, when the engine can no longer call
		// them.
		tone = nullptr;
		if (started) {
			vto::test::shutdownEngine();
			ReleaseRetiredFrontendCallbacks();
		}
	}

	// A two-second 440 Hz tone, looped.
	OBSSource makeTone(const char *name = "tone")
	{
		const QString wav = mixer_test::writeToneFile();
		// ASSERT cannot be used in a function that returns a value, so this only records the
		// failure; playTone() stops on a null source.
		EXPECT_FALSE(wav.isEmpty()) << "no tone file";
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_bool(settings, "is_local_file", true);
		obs_data_set_string(settings, "local_file", wav.toUtf8().constData());
		obs_data_set_bool(settings, "looping", true);
		OBSSourceAutoRelease made_source = obs_source_create("ffmpeg_source", name, settings, nullptr);
		// The returned OBSSource takes a reference of its own before the local one is released, so
		// the source survives the return.
		return made_source.Get();
	}
	// The tone on output channel 1 with a strip of its own.
	void playTone(bool vertical = false)
	{
		tone = makeTone();
		ASSERT_TRUE(tone);
		// The strip under test is the only one: the main window makes none.
		OBSDataAutoRelease priv = obs_source_get_private_settings(tone);
		// Has to be set before the source is put on the channel, because becoming active is what
		// makes the main window look at it.
		obs_data_set_bool(priv, "mixer_hidden", true);
		obs_set_output_source(1, tone);
		strip = std::make_unique<VolControl>(tone, true, vertical);
		strip->resize(vertical ? 120 : 400, vertical ? 300 : 90);
		strip->show();
	}
	void listenToHostEvents()
	{
		// The flag tells TearDown to remove the callback, even when the test ends early.
		ASSERT_TRUE(vto_frontend_add_event_callback(HostEvents::record, &hostEvents));
		hostEventsRegistered = true;
	}
	QAction *undoAction() const { return window->findChild<QAction *>(QStringLiteral("actionMainUndo")); }
	void clickMute() { strip->MuteBox()->click(); }

	bool started = false;
	StripWindow *window = nullptr;
	OBSSource tone;
	std::unique_ptr<VolControl> strip;
	HostEvents hostEvents;
	bool hostEventsRegistered = false;
};

TEST_F(VolControlTest, LevelsOfThePlayingSourceReachTheMeter)
{
	playTone();
	// The tone is about -18 dBFS; silence stays at the bottom.
	EXPECT_TRUE(vto::test::waitUntil([&] { return strip->Meter()->ShownLevels(0).peak > -30.0f; }, 15s))
		<< "peak " << strip->Meter()->ShownLevels(0).peak;
	// Laid out for the stereo source by the shared timer.
	EXPECT_TRUE(vto::test::waitUntil([&] { return strip->Meter()->ChannelCount() == 2; }, 5s));
}

TEST_F(VolControlTest, SliderEndsAreFullDeflectionAndMinusInfinity)
{
	playTone();
	VolumeSlider *slider = strip->Slider();
	EXPECT_EQ(slider->maximum(), 4096);

	// The slider has 4096 steps, so 4096 is a deflection of 1.0, a volume of 1.0 and 0.0 dB. At 0
	// the volume is zero, whose level in dB is minus infinity.
	slider->setValue(4096);
	EXPECT_FLOAT_EQ(obs_fader_get_deflection(slider->fad), 1.0f);
	EXPECT_FLOAT_EQ(obs_source_get_volume(tone), 1.0f);
	EXPECT_EQ(strip->VolumeLabel()->text(), "0.0 dB");

	slider->setValue(0);
	EXPECT_FLOAT_EQ(obs_fader_get_deflection(slider->fad), 0.0f);
	EXPECT_EQ(strip->VolumeLabel()->text(), "-inf dB");
	VolumeAccessibleInterface accessible(slider);
	EXPECT_EQ(accessible.role(), QAccessible::Slider);
	EXPECT_EQ(accessible.text(QAccessible::Value), "-inf dB");

	// A change made elsewhere moves the slider without an undo entry.
	window->UndoStack().clear();
	// The slider stands at 0 here, so any value above that shows that it followed. The label then
	// reads -6.0 dB, as 20 * log10(0.5) is about -6.02.
	obs_source_set_volume(tone, 0.5f);
	EXPECT_TRUE(vto::test::waitUntil([&] { return slider->value() > 0; }, 5s));
	EXPECT_EQ(strip->VolumeLabel()->text(), QString::number(obs_mul_to_db(0.5f), 'f', 1) + " dB");
	EXPECT_FALSE(undoAction()->isEnabled());
}

TEST_F(VolControlTest, DragIsOneUndoEntryThatRestoresTheVolume)
{
	playTone();
	obs_source_set_volume(tone, 1.0f);
	// The slider follows a change of the source with a delay. Without this wait a late update to
	// 4096 could arrive in the middle of the drag.
	ASSERT_TRUE(vto::test::waitUntil([&] { return strip->Slider()->value() == 4096; }, 5s));
	window->UndoStack().clear();

	// Four changes in quick succession stand for one drag. They must merge into an entry that
	// keeps the volume before the first and after the last of them.
	for (int value : {3500, 3000, 2500, 2000})
		strip->Slider()->setValue(value);
	const float dragged = obs_source_get_volume(tone);
	ASSERT_LT(dragged, 0.5f);
	EXPECT_EQ(undoAction()->text().contains("Volume change on 'tone'"), true) << undoAction()->text().toStdString();

	window->UndoStack().undo();
	// One undo leads straight to the starting volume, not to the one at 2500, and redo leads to
	// the one at 2000.
	EXPECT_FLOAT_EQ(obs_source_get_volume(tone), 1.0f);
	EXPECT_FALSE(undoAction()->isEnabled()) << "the drag was one entry";
	window->UndoStack().redo();
	EXPECT_FLOAT_EQ(obs_source_get_volume(tone), dragged);
}

TEST_F(VolControlTest, MuteBoxCyclesAndRecordsMuteAndUnmute)
{
	playTone();
	window->UndoStack().clear();
	ASSERT_EQ(strip->MuteBox()->checkState(), Qt::Unchecked);

	clickMute();
	EXPECT_TRUE(obs_source_muted(tone));
	EXPECT_EQ(strip->MuteBox()->checkState(), Qt::Checked);
	// The comparison is case-sensitive, so "Mute 'tone'" does not match inside "Unmute 'tone'" and
	// the two entries can be told apart.
	EXPECT_TRUE(undoAction()->text().contains("Mute 'tone'")) << undoAction()->text().toStdString();

	clickMute();
	EXPECT_FALSE(obs_source_muted(tone));
	EXPECT_EQ(strip->MuteBox()->checkState(), Qt::Unchecked);
	EXPECT_TRUE(undoAction()->text().contains("Unmute 'tone'")) << undoAction()->text().toStdString();

	// Undo runs backwards: the first takes back the unmuting, so the tone is muted again, and the
	// second takes back the muting. The box has to follow the source, though nobody clicked it.
	window->UndoStack().undo();
	EXPECT_TRUE(obs_source_muted(tone));
	EXPECT_EQ(strip->MuteBox()->checkState(), Qt::Checked);
	window->UndoStack().undo();
	EXPECT_FALSE(obs_source_muted(tone));
}

TEST_F(VolControlTest, UnassignedSourceIsPartlyCheckedGreyAndWarnedUntilTheBoxIsTicked)
{
	int notices = 0;
	QString lastMessage;
	bool tickNext = false;
	// Answers in place of the dialog: it counts the notices, keeps the last text and reports the
	// check box as ticked or not, as tickNext says.
	vto::alerts::setHandler(vto::alerts::CheckBoxHandler([&](const vto::alerts::AlertRequest &request) {
		notices++;
		lastMessage = request.message;
		EXPECT_EQ(request.checkBoxText, "Do not show again");
		return vto::alerts::AlertAnswer{int(QDialogButtonBox::Ok), tickNext};
	}));
	playTone();
	// With no bit set the source is on no track, and without monitoring it is heard nowhere, which
	// is what makes it unassigned.
	obs_source_set_audio_mixers(tone, 0);
	obs_source_set_monitoring_type(tone, OBS_MONITORING_TYPE_NONE);
	ASSERT_TRUE(vto::test::waitUntil([&] { return strip->MuteBox()->checkState() == Qt::PartiallyChecked; }, 5s));
	EXPECT_TRUE(strip->Meter()->muted);
	{
		// A busy machine may not have drawn the meter yet.
		VolumeMeter *meter = strip->Meter();
		QColor nominal;
		// Draws the meter into an image until the pixel 20 px in is grey. Either of the two greys
		// will do, as the tone plays on and the drawing may change between attempts.
		const bool grey = vto::test::waitUntil(
			[&] {
				QImage image(meter->size(), QImage::Format_RGB32);
				meter->render(&image);
				nominal = image.pixelColor(20, 0);
				return nominal == QColor(90, 90, 90) || nominal == QColor(163, 163, 163);
			},
			5s);
		EXPECT_TRUE(grey) << nominal.name().toStdString();
	}

	// Monitoring with output still leaves it on no track.
	obs_source_set_monitoring_type(tone, OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT);
	// The box is expected not to change, so the queued updates have to run first; otherwise the
	// check would pass before the box had a chance to react.
	frame_test::drainQueuedCalls();
	EXPECT_EQ(strip->MuteBox()->checkState(), Qt::PartiallyChecked);
	obs_source_set_monitoring_type(tone, OBS_MONITORING_TYPE_NONE);
	frame_test::drainQueuedCalls();

	// Muting shows a full check even on an unassigned source. Unmuting returns to the partial
	// check and raises the notice, so two clicks make one notice.
	clickMute();
	EXPECT_EQ(strip->MuteBox()->checkState(), Qt::Checked);
	clickMute();
	EXPECT_EQ(strip->MuteBox()->checkState(), Qt::PartiallyChecked);
	frame_test::drainQueuedCalls();
	EXPECT_EQ(notices, 1);
	EXPECT_TRUE(lastMessage.contains("tone"));

	// The notice still appears this time, as the earlier answer left the box unticked. This answer
	// ticks it, and the choice must be both in the loaded configuration and in the file on disk.
	tickNext = true;
	clickMute();
	clickMute();
	frame_test::drainQueuedCalls();
	EXPECT_EQ(notices, 2);
	EXPECT_TRUE(config_get_bool(frame_test::frameApp().GlobalConfig(), "General", "WarnedAboutUnassignedSources"));
	EXPECT_TRUE(config_get_bool(frame_test::readGlobalConfigFile(), "General", "WarnedAboutUnassignedSources"));

	clickMute();
	clickMute();
	frame_test::drainQueuedCalls();
	EXPECT_EQ(notices, 2) << "never again once ticked";

	// One bit puts the source on a track again, which clears both the partial check and the grey
	// meter without a click.
	obs_source_set_audio_mixers(tone, 1);
	EXPECT_TRUE(vto::test::waitUntil([&] { return strip->MuteBox()->checkState() == Qt::Unchecked; }, 5s));
	EXPECT_FALSE(strip->Meter()->muted);
}

TEST_F(VolControlTest, SwitchSetsMonitoringAndRaisesFourWhileThreeMovesItSilently)
{
	// Made before the strip so that it would also catch lines logged while the strip is built. The
	// exact comparison below then shows there were none.
	InfoLines log("monitoring control:");
	playTone();
	listenToHostEvents();
	VTOSwitchButton *monitor = strip->MonitorSwitch();
	ASSERT_FALSE(monitor->isChecked());
	std::vector<int> reported;
	QObject::connect(monitor, &VTOSwitchButton::stateChanged, [&](int state) { reported.push_back(state); });

	monitor->click();
	EXPECT_EQ(obs_source_get_monitoring_type(tone), OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT);
	monitor->click();
	EXPECT_EQ(obs_source_get_monitoring_type(tone), OBS_MONITORING_TYPE_NONE);
	// The switch reports the values of Qt's check states, 2 for checked and 0 for unchecked.
	EXPECT_EQ(reported, (std::vector<int>{2, 0}));
	EXPECT_EQ(hostEvents.count(4), 2);
	EXPECT_EQ(log.lines(),
		  (std::vector<std::string>{"[ffmpeg_source : tone] monitoring control: monitor and output",
					    "[ffmpeg_source : tone] monitoring control: none"}));

	// The advanced audio window changed it and says so with code 3.
	obs_source_set_monitoring_type(tone, OBS_MONITORING_TYPE_MONITOR_ONLY);
	frame_test::drainQueuedCalls();
	EXPECT_FALSE(monitor->isChecked()) << "only code 3 moves the switch";
	// The event arrives before the call returns, so no wait is needed. The switch moves without
	// reporting a state, raising code 4 again or logging; otherwise an outside change would be
	// echoed as if the user had made it.
	window->Api()->dispatchHostEvent(3, {});
	EXPECT_TRUE(monitor->isChecked());
	EXPECT_EQ(hostEvents.count(4), 2);
	EXPECT_EQ(reported.size(), 2u);
	EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(VolControlTest, OneVolumeLineFollowsABurstAfterThreeHundredMilliseconds)
{
	InfoLines log("volume changed:");
	playTone();
	// The strip logs once after it is made.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !log.lines().empty(); }, 5s));
	ASSERT_EQ(log.lines().size(), 1u);
	// Drops the line logged at creation, so that what is counted below belongs to the burst alone.
	log.clear();

	QElapsedTimer since;
	since.start();
	// Goes from 4000 down to 2048 in steps of 16, which is 123 changes. The last is half of 4096,
	// hence the 50% in the one line that follows.
	for (int value = 4000; value >= 2048; value -= 16)
		strip->Slider()->setValue(value);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !log.lines().empty(); }, 5s));
	// The clock started before the first move, so the line cannot have come sooner than the delay
	// after the last one.
	EXPECT_GE(since.elapsed(), 300);
	const std::vector<std::string> lines = log.lines();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NE(lines[0].find("Audio source:'tone'"), std::string::npos) << lines[0];
	EXPECT_NE(lines[0].find("volume changed: 50%"), std::string::npos) << lines[0];
}

TEST_F(VolControlTest, RenameOnAWorkerThreadReachesTheLabel)
{
	playTone();
	ASSERT_EQ(strip->NameLabel()->text(), "tone");
	// The thread holds its own reference to the source. After join() the rename itself is done,
	// and the wait below is only for the label, which has to be updated on the main thread.
	std::thread worker([source = OBSSource(tone)] { obs_source_set_name(source, "renamed tone"); });
	worker.join();
	EXPECT_TRUE(vto::test::waitUntil([&] { return strip->NameLabel()->text() == "renamed tone"; }, 5s));
}

TEST_F(VolControlTest, LongNameIsElidedWithTheFullNameAsToolTip)
{
	playTone();
	strip->resize(300, 90);
	ASSERT_TRUE(vto::test::waitUntil([&] { return strip->width() == 300; }, 5s));
	const QString name = QString(60, QChar('n'));
	obs_source_set_name(tone, name.toUtf8().constData());
	EXPECT_EQ(strip->NameLabel()->toolTip(), name);
	// Measured with the label's own font, so the limit in pixels holds whatever font the machine
	// provides. The character 0x2026 is the ellipsis that marks the cut.
	const QFontMetrics metrics(strip->NameLabel()->font());
	EXPECT_LE(metrics.horizontalAdvance(strip->NameLabel()->text()), 152);
	EXPECT_TRUE(strip->NameLabel()->text().endsWith(QChar(0x2026)));

	// Makes the strip wider than the whole name by 200 px for the other controls. The full name
	// then fits, and the tool tip that repeated it has to go.
	strip->resize(metrics.horizontalAdvance(name) + 200, 90);
	EXPECT_TRUE(vto::test::waitUntil([&] { return strip->NameLabel()->text() == name; }, 5s));
	EXPECT_TRUE(strip->NameLabel()->toolTip().isEmpty());
}

TEST_F(VolControlTest, MainWindowShowsOneStripPerActiveAudioSource)
{
	struct Case {
		bool vertical;
		const char *container;
	};
	for (const Case &c : {Case{false, "hVolumeWidgets"}, Case{true, "vVolumeWidgets"}}) {
		SCOPED_TRACE(c.container);
		// The layout is chosen before the source becomes active, because the strip is made on
		// activation. Both cases use the same window, so the first must leave it without strips.
		config_set_bool(frame_test::frameApp().GlobalConfig(), "BasicWindow", "VerticalVolControl", c.vertical);
		tone = makeTone(c.vertical ? "upright" : "level");
		obs_set_output_source(1, tone);
		ASSERT_TRUE(vto::test::waitUntil([&] { return window->VolumeControls().size() == 1; }, 15s));
		VolControl *shown = window->VolumeControls().front();
		EXPECT_EQ(shown->GetSource(), tone.Get());
		EXPECT_EQ(shown->property("vertical").toBool(), c.vertical);
		EXPECT_EQ(shown->contextMenuPolicy(), Qt::CustomContextMenu);
		auto *content = window->findChild<VTOMixerContent *>(c.container);
		ASSERT_NE(content, nullptr);
		EXPECT_EQ(content->boxLayout()->indexOf(shown), 0);

		// A second activation adds nothing.
		window->ActivateAudioSource(tone);
		EXPECT_EQ(window->VolumeControls().size(), 1u);

		// Taking the source off the channel ends its activity, which must remove the strip from
		// the list and from the container's layout alike.
		obs_set_output_source(1, nullptr);
		EXPECT_TRUE(vto::test::waitUntil([&] { return window->VolumeControls().empty(); }, 15s));
		EXPECT_EQ(content->boxLayout()->count(), 0);
		tone = nullptr;
	}
}

TEST_F(VolControlTest, SwitchingTheMixerLayoutRemakesTheStrips)
{
	config_t *global = frame_test::frameApp().GlobalConfig();
	config_set_bool(global, "BasicWindow", "VerticalVolControl", false);
	tone = makeTone();
	obs_set_output_source(1, tone);
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->VolumeControls().size() == 1; }, 15s));
	auto *rows = window->findChild<VTOMixerContent *>("hVolumeWidgets");
	auto *columns = window->findChild<VTOMixerContent *>("vVolumeWidgets");

	config_set_bool(global, "BasicWindow", "VerticalVolControl", true);
	// Takes effect before it returns, so the checks need no wait. Strips are made anew, so the
	// pointer is fetched afterwards and one from before the call would be stale.
	window->ApplyMixerLayout(true);
	ASSERT_EQ(window->VolumeControls().size(), 1u);
	VolControl *upright = window->VolumeControls().front();
	EXPECT_TRUE(upright->property("vertical").toBool());
	EXPECT_EQ(upright->GetSource(), tone.Get());
	EXPECT_EQ(columns->boxLayout()->indexOf(upright), 0);
	EXPECT_EQ(rows->boxLayout()->count(), 0);
}

TEST_F(VolControlTest, SourceHiddenFromTheMixerGetsNoStrip)
{
	tone = makeTone();
	OBSDataAutoRelease priv = obs_source_get_private_settings(tone);
	obs_data_set_bool(priv, "mixer_hidden", true);
	obs_set_output_source(1, tone);
	// An empty mixer means something only once the source is active with audio, as a visible
	// source would have had its strip by then. Draining the queue covers a strip still on its way.
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return obs_source_active(tone) && obs_source_audio_active(tone); }, 15s));
	frame_test::drainQueuedCalls();
	EXPECT_TRUE(window->VolumeControls().empty());

	obs_data_set_bool(priv, "mixer_hidden", false);
	obs_data_set_bool(priv, "volume_locked", true);
	// The source is already active, so no new activation follows from changing the settings. The
	// direct call makes the window read both flags again.
	window->ActivateAudioSource(tone);
	ASSERT_EQ(window->VolumeControls().size(), 1u);
	EXPECT_FALSE(window->VolumeControls().front()->Slider()->isEnabled()) << "a locked volume";
	window->LockVolumeControl(window->VolumeControls().front(), false);
	EXPECT_TRUE(window->VolumeControls().front()->Slider()->isEnabled());
	// The private settings are shared with the source, not copied, so the unlocking done by the
	// window can be read back through the same pointer.
	EXPECT_FALSE(obs_data_get_bool(priv, "volume_locked"));
}

} // namespace
