// Going live with fake platforms: the store's live state and the platform
// core's status, step by step, with the main window's front-end events;
// a failure at each step; dual output's order; the host events.

#include "live-fixture.hpp"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "locale.hpp"
#include "main/VTOBasic.h"

#include <host-api/frontend-events.h>

#include <util/util.hpp>

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace live_test {
namespace {

using Steps = std::vector<std::string>;
using Ints = std::vector<int>;

// One live from start to stop against scripted platforms. The exact lists leave no room for a
// skipped, repeated or swapped status, state or platform call.
TEST_F(LiveTest, AScriptedLiveRunsEveryStatusAndStateInOrder)
{
	// The channel with the higher display order is added first, so the journal's "First" before
	// "Second" can only come from sorting by that order, not from the order of adding.
	addChannel("{b}", "Second", 2);
	addChannel("{a}", "First", 1);
	// What adding the channels left behind must go, or the exact comparison after the start would
	// see it.
	takeStatuses();
	hostEvents.clear();

	emit store->sigTrySetBroadcastState(LiveGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Living; }, 5s));
	// The wait ends as soon as the core's status is Living. The store's state and the front-end
	// events are compared only once things have settled.
	ASSERT_TRUE(settle());
	EXPECT_EQ(store->currentBroadcastState(), LiveBroadcasting);
	// The core ends on 4, which is Living. The store passes through fewer steps on the way up,
	// from 2 straight to 4.
	EXPECT_EQ(takeStatuses(), (Ints{1, 2, 3, 4}));
	EXPECT_EQ(takeStates(), (Ints{1, 2, 4}));
	// Both platforms finish preparing before either is told that the live started. The steps run
	// in rounds over all platforms, not platform by platform.
	EXPECT_EQ(journal(), (Steps{"First:prepare", "Second:prepare", "First:started", "Second:started"}))
		<< "the display order decides";
	EXPECT_TRUE(api->isRelayLive()) << "two platforms go through the back end";
	EXPECT_EQ(outputCount, 1);
	EXPECT_EQ(hostEvents, (Ints{VTO_FRONTEND_EVENT_LIVE_STATUS_LIVING}));
	EXPECT_TRUE(store->isLiving());
	// Emptied so that the stop's steps are compared without those of the start.
	journal().clear();

	emit store->sigTrySetBroadcastState(LiveStopGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return liveEndedCount == 1; }, 5s));
	ASSERT_TRUE(settle());
	// On the way down each list ends in 0, the resting value: Normal for the core, LiveReady for
	// the store.
	EXPECT_EQ(takeStatuses(), (Ints{5, 6, 7, 8, 0}));
	EXPECT_EQ(takeStates(), (Ints{5, 6, 7, 8, 9, 0}));
	EXPECT_EQ(journal(), (Steps{"First:finish", "Second:finish", "First:stopped", "Second:stopped", "First:ended",
				    "Second:ended"}));
	// Only the last event is fixed here, since other events may come between the start and the
	// end.
	EXPECT_EQ(hostEvents.back(), VTO_FRONTEND_EVENT_LIVE_ENDED);
	// The window's calls were not cleared in between, so this covers the whole live: each check
	// comes before the start or stop it guards, and each happens once.
	EXPECT_EQ(window->calls,
		  (Steps{"startStreamingCheck", "StartStreaming", "stopStreamingCheck", "StopStreaming"}));
	EXPECT_FALSE(store->isLiving());
	EXPECT_EQ(api->getLiveEndReason(), "Click finish button");
}

// One way for a go-live to fail, with what it has to leave behind.
struct FailCase {
	const char *name;
	// Runs after the loop has put every script back to success, so it has to set only the one
	// thing that fails.
	std::function<void(LiveTest &)> arrange;
	// The status the platform core ends in, and whether the end page is asked.
	int finalStatus;
	// True only where the live had already begun when it failed.
	bool endPage;
};

// Each case breaks one later step of the same go-live. The first three fail before the live has
// begun and show no end page. In the last one the stream runs but no platform starts, so the store
// walks through its whole stop.
TEST_F(LiveTest, AFailureAtEachStepEndsTheLiveWithLiveEnded)
{
	const FailCase cases[] = {
		{"a platform's prepare", [](LiveTest &t) { t.scripts["Second"].prepare = false; }, 0, false},
		{"the back end's prepare",
		 [](LiveTest &) { VTOPlatformVelto::instance()->setPrepareFailsForTesting(true); }, 0, false},
		{"the stream start", [](LiveTest &t) { t.window->streams = false; }, 0, false},
		// No platform starts: the end page, and the store finishes the live.
		{"every start answer",
		 [](LiveTest &t) {
			 // Both have to fail: the case is about a live in which no platform is left.
			 t.scripts["First"].start = 2;
			 t.scripts["Second"].start = 2;
		 },
		 0, true},
	};
	addChannel("{a}", "First", 1);
	addChannel("{b}", "Second", 2);
	for (const FailCase &c : cases) {
		SCOPED_TRACE(c.name);
		// Undoes the previous case's arrangement. Without it a failed prepare of "Second" would
		// also stop the later cases at that step.
		scripts.clear();
		VTOPlatformVelto::instance()->setPrepareFailsForTesting(false);
		window->streams = true;
		c.arrange(*this);
		takeStatuses();
		takeStates();
		liveEndedCount = 0;
		outputCount = 0;
		int endPages = 0;
		// The lambda counts into this round's endPages, and only for ends that are not a
		// recording's.
		auto page = QObject::connect(api, &VTOPlatformApi::endViewRequested, api,
					     [&](bool isRecord, bool) { endPages += isRecord ? 0 : 1; });
		journal().clear();

		emit store->sigTrySetBroadcastState(LiveGo);
		// Every case has to report the end of the live, even those in which no stream ever
		// started.
		ASSERT_TRUE(vto::test::waitUntil([&] { return liveEndedCount == 1; }, 5s));
		ASSERT_TRUE(settle());
		EXPECT_EQ(api->getLiveStatus(), c.finalStatus);
		EXPECT_EQ(store->currentBroadcastState(), LiveReady);
		EXPECT_EQ(endPages, c.endPage ? 1 : 0);
		EXPECT_EQ(liveEndedCount, 1);
		// With an end page the states are those of a full live, 1, 2, 4 and then 5 to 0. The other
		// cases check the output count instead.
		if (c.endPage)
			EXPECT_EQ(takeStates(), (Ints{1, 2, 4, 5, 6, 7, 8, 9, 0}));
		else
			EXPECT_EQ(outputCount, 1) << "the main window lowers it on liveEnded";
		// The connection refers to a variable of this round and must not outlive it.
		QObject::disconnect(page);
	}
}

// The store turns the request down by itself: its state goes to 1 and back to 0, while the core's
// status does not leave 0 and the window gets no call, not even the streaming check.
TEST_F(LiveTest, NoSelectedChannelAlertsBeforeTheMainWindowIsAsked)
{
	emit store->sigTrySetBroadcastState(LiveGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 5s));
	ASSERT_TRUE(settle());
	EXPECT_EQ(alerts, (std::vector<QString>{lookup_text("Channels.ErrorEmptyChannelMessage")}));
	EXPECT_TRUE(window->calls.empty());
	EXPECT_EQ(takeStates(), (Ints{1, 0}));
	EXPECT_EQ(api->getLiveStatus(), 0);
}

// Two lives in a row on dual output: one channel per side works, a second vertical channel is
// turned down.
TEST_F(LiveTest, DualOutputPreparesHorizontalThenVerticalThenTheBackEndOnePushEach)
{
	vto_set_dual_output_on(true);
	// The vertical channel is added first and has the lower display order, yet "Wide" must prepare
	// first. The side outranks the display order.
	addChannel("{v}", "Tall", 1, VerticalOutput);
	addChannel("{h}", "Wide", 2, HorizontalOutput);
	emit store->sigTrySetBroadcastState(LiveGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Living; }, 5s));
	EXPECT_EQ(journal().at(0), "Wide:prepare");
	EXPECT_EQ(journal().at(1), "Tall:prepare");
	// Both sides need a live number of their own, since each is a separate push.
	EXPECT_GT(VTOPlatformVelto::instance()->liveSeq(false), 0);
	EXPECT_GT(VTOPlatformVelto::instance()->liveSeq(true), 0);
	// One platform per side needs no relay, unlike the two platforms on a single output in the
	// first test.
	EXPECT_FALSE(api->isRelayLive());
	emit store->sigTrySetBroadcastState(LiveStopGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return liveEndedCount == 1; }, 5s));
	ASSERT_TRUE(settle());

	// Now the vertical side has two channels and the horizontal side one.
	addChannel("{v2}", "Tall Two", 3, VerticalOutput);
	alerts.clear();
	// Reset because the first live already raised it to 1, which would satisfy the next wait at
	// once.
	liveEndedCount = 0;
	emit store->sigTrySetBroadcastState(LiveGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return liveEndedCount == 1; }, 5s));
	ASSERT_TRUE(settle());
	EXPECT_EQ(alerts, (std::vector<QString>{lookup_text("DualOutput.Streaming.No.Platform")}));
	EXPECT_EQ(api->getLiveStatus(), 0);
	EXPECT_EQ(store->currentBroadcastState(), LiveReady);
}

// A main window whose profile asks for the output given.
class ProfileWindow : public VTOBasic {
public:
	// The settings come from an empty string and live in memory, so no profile file is read or
	// needed.
	ProfileWindow(int cx, int cy)
	{
		profile.OpenString("");
		config_set_uint(profile, "Video", "OutputCX", cx);
		config_set_uint(profile, "Video", "OutputCY", cy);
	}
	config_t *ProfileConfig() const override { return profile; }
	int ProfileFilePath(char *, size_t, const char *) const override { return 0; }

private:
	ConfigFile profile;
};

// Closes the resolution guide once it opens and tells over what it opened
// and what the live state was then.
struct GuideWatch {
	// Polling is used because the guide opens at a moment the test does not control. The lambda
	// holds this object's address, so the object has to stay where it was made.
	GuideWatch()
	{
		timer.setInterval(5);
		QObject::connect(&timer, &QTimer::timeout, [this] {
			ResolutionGuidePage *page = ResolutionGuidePage::current();
			if (!page || !page->isVisible())
				return;
			// Parent and status are noted before the close, while the page is sure to be there.
			parent = page->parentWidget();
			statusWhenOpen = VTOPlatformApi::instance()->getLiveStatus();
			page->close();
		});
		timer.start();
	}
	QTimer timer;
	// Stays null when no guide opened, which is what the cases without a guide compare with.
	QPointer<QWidget> parent;
	// The -1 tells "never opened" apart from a real status, as Normal is 0.
	int statusWhenOpen = -1;
};

// With 1440 output lines and two platforms the go-live is refused in each case. What else is
// running decides the alert's text and whether the guide follows.
TEST_F(LiveTest, SeveralPlatformsAbove1080LinesGetTheAlertAndNoPlatformPrepares)
{
	ProfileWindow main(2560, 1440);
	addChannel("{a}", "First", 1);
	addChannel("{b}", "Second", 2);
	const struct {
		const char *what;
		// An event of 0 stands for "send none".
		int startEvent;
		int stopEvent;
		const char *key;
		bool guide; // the resolution guide opens after the OK
	} cases[] = {
		{"nothing else runs", 0, 0, "Live.Check.Multicast.Greater.1080", true},
		{"while recording", OBS_FRONTEND_EVENT_RECORDING_STARTED, OBS_FRONTEND_EVENT_RECORDING_STOPPED,
		 "Live.Check.Internal.Greater.1080.Recording", false},
		{"on the virtual camera", OBS_FRONTEND_EVENT_VIRTUALCAM_STARTED, OBS_FRONTEND_EVENT_VIRTUALCAM_STOPPED,
		 "Live.Check.Internal.Greater.1080.Recording", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		if (c.startEvent)
			VTOPlatformApi::onFrontendEvent(obs_frontend_event(c.startEvent), api);
		alerts.clear();
		journal().clear();
		liveEndedCount = 0;
		GuideWatch guide;
		emit store->sigTrySetBroadcastState(LiveGo);
		// Ends on either sign, so a go-live that ends without an alert fails at the comparison
		// below and not by running out the time.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty() || liveEndedCount > 0; }, 5s));
		ASSERT_TRUE(settle());
		EXPECT_EQ(guide.parent.data(), c.guide ? static_cast<QWidget *>(&main) : nullptr);
		EXPECT_EQ(alerts, (std::vector<QString>{lookup_text(c.key)}));
		EXPECT_TRUE(journal().empty()) << "no platform was asked to prepare";
		EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
		EXPECT_EQ(store->currentBroadcastState(), LiveReady);
		// Takes the recording or virtual camera back, or the next case would start with it still
		// running.
		if (c.stopEvent)
			VTOPlatformApi::onFrontendEvent(obs_frontend_event(c.stopEvent), api);
		ASSERT_TRUE(settle());
	}
}

// A single 1280x720 platform meets a policy that lists only 1920x1080 at 30 frames. The alert's
// answer and a running recording decide whether the guide opens.
TEST_F(LiveTest, AnOutputThePolicyRefusesOffersTheGuideAfterTheAlertsOkUnlessRecording)
{
	ProfileWindow main(1280, 720);
	VTOSyncServerManager *policy = VTOSyncServerManager::instance();
	policy->updateJsonObjectData();
	// The guide's list first: a section found empty reads every section
	// again, which would drop the limits set below.
	ASSERT_FALSE(ResolutionGuidePage::getResolutionItems().isEmpty());
	// The output's size is missing from "resolutionFps", which is what gets it refused. With one
	// channel and 720 lines, the check for several platforms above 1080 lines has no part in it.
	policy->initRtmpDestination(QJsonObject{
		{"rtmpDestination",
		 QJsonArray{QJsonObject{{"streamName", "Twitch"},
					{"rtmpUrl", "rtmp://127.0.0.1/live"},
					{"exposure", true},
					{"order", 1},
					{"id", "twitch"},
					{"hasResolutionLimit", true},
					{"resolutionFps", QJsonObject{{"1920x1080", QJsonArray{"30"}}}}}}}});
	// An address channel to the Twitch destination.
	addChannel("{t}", "Twitch", 1);
	const struct {
		const char *what;
		int answer;
		bool recording;
		bool guide;
	} cases[] = {
		{"OK", int(QDialogButtonBox::Ok), false, true},
		{"closed", int(QDialogButtonBox::NoButton), false, false},
		{"OK while recording", int(QDialogButtonBox::Ok), true, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		if (c.recording)
			VTOPlatformApi::onFrontendEvent(OBS_FRONTEND_EVENT_RECORDING_STARTED, api);
		// Set again for each case because the answer differs. It holds a reference to the case,
		// which lives in the array until the test ends.
		vto::alerts::setHandler([this, &c](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request.message);
			return c.answer;
		});
		alerts.clear();
		journal().clear();
		GuideWatch guide;
		emit store->sigTrySetBroadcastState(LiveGo);
		ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.empty(); }, 5s));
		ASSERT_TRUE(settle());
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(guide.parent.data(), c.guide ? static_cast<QWidget *>(&main) : nullptr);
		if (c.guide) {
			// By the time the guide opens the core must be back at rest, so the guide does not
			// hold up a go-live in progress.
			EXPECT_EQ(guide.statusWhenOpen, int(VTOPlatformApi::Normal)) << "the prepare had failed";
		}
		EXPECT_TRUE(journal().empty()) << "no platform was asked to prepare";
		EXPECT_EQ(store->currentBroadcastState(), LiveReady);
		if (c.recording)
			VTOPlatformApi::onFrontendEvent(OBS_FRONTEND_EVENT_RECORDING_STOPPED, api);
		ASSERT_TRUE(settle());
	}
	// The policy is a shared instance, so limits left in it would reach the tests that follow.
	policy->resetForTesting();
}

} // namespace
} // namespace live_test
