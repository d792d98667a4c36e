// The live and record timer boxes, the live label's views and the studio
// title's scene names.

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/VTOPreviewTitle.h"

#include <harness/test-env.h>
#include <host-api/frontend-events.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimerEvent>

#include <vector>

using namespace std::chrono_literals;

namespace {

void timers_event(int event, const QVariantList &, void *param)
{
	static_cast<std::vector<int> *>(param)->push_back(event);
}

class TimersTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		frame = new VTOMainView;
		window = new VTOBasic(frame);
		window->getApi()->vto_frontend_add_event_callback(timers_event, &events);
		// The real clock never fires: ticks are delivered by hand.
		VTOTimerDisplay::setTickIntervalMs(3600 * 1000);
	}
	void TearDown() override
	{
		VTOTimerDisplay::setTickIntervalMs(500);
		store()->setRecording(false);
		store()->setLiving(false);
		store()->setRehearsal(false);
		if (window)
			window->getApi()->vto_frontend_remove_event_callback(timers_event, &events);
		delete frame.data();
	}
	static VTOChannelDataAPI *store() { return VTOChannelDataAPI::instance(); }
	static void tick(VTOTimerDisplay &display, int times = 1)
	{
		for (int i = 0; i < times; ++i) {
			QTimerEvent event(display.tickTimerId());
			QCoreApplication::sendEvent(&display, &event);
		}
	}
	int count(int event) const { return int(std::count(events.begin(), events.end(), event)); }

	QPointer<VTOMainView> frame;
	VTOBasic *window = nullptr;
	std::vector<int> events;
};

TEST(TimerFormat, HoursMinutesAndSecondsWithTwoDigitsAtLeast)
{
	const struct {
		quint32 seconds;
		const char *text;
	} table[] = {
		{0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {359999, "99:59:59"}, {360000, "100:00:00"}};
	for (const auto &c : table)
		EXPECT_EQ(VTOTimerDisplay::formatTime(c.seconds), c.text) << c.seconds;
}

TEST_F(TimersTest, TheShownTimeAdvancesEverySecondTickAndPauseKeepsTheCount)
{
	VTOTimerDisplay display(VTOTimerDisplay::Live, true);
	display.setActive(true);
	ASSERT_TRUE(display.isTicking());
	EXPECT_EQ(display.typeLabel()->property("status").toString(), "true");
	EXPECT_EQ(display.timeLabel()->property("activate").toString(), "true");
	tick(display);
	EXPECT_EQ(display.timeLabel()->text(), "00:00:00") << "half a second";
	tick(display);
	EXPECT_EQ(display.timeLabel()->text(), "00:00:01");

	// Another timer of the widget counts nothing.
	QTimerEvent stranger(display.tickTimerId() + 1000);
	QCoreApplication::sendEvent(&display, &stranger);
	EXPECT_FLOAT_EQ(display.total(), 1.0f);

	tick(display, 149);
	ASSERT_FLOAT_EQ(display.total(), 75.5f);
	display.setPaused(true);
	EXPECT_EQ(display.timeLabel()->text(), "00:01:15 (Paused)");
	EXPECT_TRUE(display.isPaused());
	EXPECT_FALSE(display.isTicking());
	display.setPaused(false);
	ASSERT_TRUE(display.isTicking());
	tick(display);
	EXPECT_EQ(display.timeLabel()->text(), "00:01:16") << "goes on from 75.5";

	display.setActive(false);
	EXPECT_EQ(display.timeLabel()->text(), "00:00:00");
	EXPECT_FLOAT_EQ(display.total(), 0.0f);
	EXPECT_FALSE(display.isPaused());
	EXPECT_FALSE(display.isTicking());
	EXPECT_EQ(display.typeLabel()->property("status").toString(), "false");
	// Pausing a stopped timer does nothing.
	display.setPaused(true);
	EXPECT_FALSE(display.isPaused());
}

TEST_F(TimersTest, TheRealClockTicksAtTheIntervalGiven)
{
	VTOTimerDisplay::setTickIntervalMs(5);
	VTOTimerDisplay display(VTOTimerDisplay::Record, true);
	display.setActive(true);
	EXPECT_TRUE(vto::test::waitUntil([&] { return display.timeLabel()->text() == "00:00:01"; }, 5s));
}

TEST_F(TimersTest, OnlyALiveOrRehearsalTimeDisplayRaisesTheTimerEventAtEachStart)
{
	const struct {
		int type;
		bool showTime;
		const char *label;
		const char *timerType;
		int raised;
	} table[] = {
		{VTOTimerDisplay::Live, true, "LIVE", "TimerLive", 2},
		{VTOTimerDisplay::Rehearsal, true, "Rehearsal", "TimerRehearsal", 2},
		{VTOTimerDisplay::Record, true, "REC", "TimerRecord", 0},
		{VTOTimerDisplay::Live, false, "LIVE", "TimerLive", 0},
		{7, true, "", "", 0},
	};
	for (const auto &c : table) {
		SCOPED_TRACE(c.label);
		events.clear();
		VTOTimerDisplay display(c.type, c.showTime);
		EXPECT_EQ(display.typeLabel()->text(), c.label);
		EXPECT_EQ(display.typeLabel()->property("timerType").toString(), c.timerType);
		EXPECT_EQ(display.timeLabel() != nullptr, c.showTime);
		display.setActive(true);
		display.setActive(false);
		display.setActive(true);
		EXPECT_EQ(count(VTO_FRONTEND_EVENT_LIVE_TIMER_STARTED), c.raised);
		EXPECT_EQ(display.isTicking(), c.showTime) << "a label-only box never counts";
		EXPECT_EQ(display.typeLabel()->property("status").toString(), "true");
	}
}

TEST_F(TimersTest, TheLiveLabelShowsTheIdleLiveRecordAndBothViews)
{
	VTOPreviewLiveLabel label(true, true);
	label.show();
	const auto view = [&] {
		return std::vector<bool>{label.liveTimer()->isVisibleTo(&label), label.spacer()->isVisibleTo(&label),
					 label.recordTimer()->isVisibleTo(&label)};
	};
	label.OnLiveStatus(false);
	label.OnRecordStatus(false);
	EXPECT_EQ(view(), (std::vector<bool>{true, false, false})) << "idle: the inactive live timer";
	EXPECT_FALSE(label.liveTimer()->isActive());

	store()->setLiving(true);
	label.OnLiveStatus(true);
	EXPECT_EQ(view(), (std::vector<bool>{true, false, false})) << "live";
	EXPECT_TRUE(label.liveTimer()->isActive());
	EXPECT_EQ(label.liveTimer()->typeLabel()->property("live").toString(), "on");
	EXPECT_EQ(label.recordTimer()->typeLabel()->property("live").toString(), "on");

	store()->setRecording(true);
	label.OnRecordStatus(true);
	EXPECT_EQ(view(), (std::vector<bool>{true, true, true})) << "both";
	EXPECT_EQ(label.liveTimer()->typeLabel()->property("record").toString(), "on");

	store()->setLiving(false);
	label.OnLiveStatus(false);
	EXPECT_EQ(view(), (std::vector<bool>{false, false, true})) << "record only, after the live end";

	store()->setRecording(false);
	label.OnRecordStatus(false);
	EXPECT_EQ(view(), (std::vector<bool>{true, false, false}));

	// Recording alone from idle hides the live timer.
	store()->setRecording(true);
	label.OnRecordStatus(true);
	EXPECT_EQ(view(), (std::vector<bool>{false, false, true})) << "record only";
	label.recordTimer()->setPaused(true);
	EXPECT_TRUE(label.recordTimer()->isPaused());
	label.OnRecordStatus(false);

	// A rehearsal shows as such.
	store()->setRehearsal(true);
	label.OnLiveStatus(true);
	EXPECT_EQ(label.liveTimer()->typeLabel()->text(), "Rehearsal");
	label.OnLiveStatus(false);
	EXPECT_EQ(label.liveTimer()->typeLabel()->text(), "LIVE");
}

TEST_F(TimersTest, ALongSceneNameIsElidedWithItsWholeTextAsTip)
{
	QWidget owner;
	owner.resize(600, 80);
	VTOPreviewProgramTitle title(false, &owner);
	const QString name = QString(200, QLatin1Char('W'));
	title.setLiveSceneName(name);
	QLabel *live = title.landscapeLiveLabel()->sceneLabel();
	EXPECT_NE(live->text(), name);
	EXPECT_TRUE(live->text().endsWith(QChar(0x2026))) << live->text().toStdString();
	EXPECT_EQ(live->toolTip(), name);
	title.setEditSceneName(name);
	EXPECT_EQ(title.landscapeEditLabel()->sceneLabel()->toolTip(), name);

	title.setLiveSceneName("Scene");
	EXPECT_EQ(live->text(), "Scene");
	EXPECT_TRUE(live->toolTip().isEmpty());

	title.setApplyButtonsEnabled(false);
	EXPECT_FALSE(title.landscapeApplyButton()->isEnabled());
	EXPECT_FALSE(title.portraitApplyButton()->isEnabled());
}

TEST_F(TimersTest, TheTitlesStatusIsQueuedAndAGoneTitleIsLeftAlone)
{
	QWidget owner;
	auto *title = new VTOPreviewProgramTitle(false, &owner);
	store()->setLiving(true);
	title->OnLiveStatus(true);
	EXPECT_FALSE(title->landscapeLiveLabel()->liveTimer()->isActive()) << "not inside the call";
	EXPECT_TRUE(vto::test::waitUntil([&] { return title->portraitLiveLabel()->liveTimer()->isActive(); }, 2s));
	EXPECT_TRUE(title->landscapeLiveLabel()->liveTimer()->isActive());

	// On and off at once ends off.
	title->OnLiveStatus(true);
	title->OnLiveStatus(false);
	QCoreApplication::processEvents();
	EXPECT_TRUE(vto::test::waitUntil([&] { return !title->landscapeLiveLabel()->liveTimer()->isActive(); }, 2s));

	title->OnRecordStatus(true);
	delete title;
	QCoreApplication::processEvents();
}

} // namespace
