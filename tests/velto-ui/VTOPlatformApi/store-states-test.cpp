// The store's live and record states against a fake main window: their
// fall-backs, the order of the record end, the predicates, and the channel
// commands' limits and exclusive selection.

#include "live-fixture.hpp"

#include "locale.hpp"

#include <set>

#include <libwidgetkit/ChannelDefines.h>

namespace live_test {
namespace {

using Ints = std::vector<int>;

// Transitions run on the store's thread, where all of them run.
#define liveState(state) ASSERT_TRUE(onStore([&] { store->setBroadcastState(state); }))
// Both macros expand ASSERT_TRUE in place, so a false from onStore ends the test function itself.
// That also means they can be used only where the enclosing function returns void, not inside a
// helper or lambda with a result.
#define recordState(state) ASSERT_TRUE(onStore([&] { store->setRecordState(state); }))

// Each case starts from LiveReady, walks the states in before, arranges the window's answers and
// asks for one more state. What counts is the list of states announced after that last request:
// usually the asked one, then the state it falls back to.
TEST_F(LiveTest, LiveStatesFallBackWhereAStepCannotGoOn)
{
	addChannel("{a}", "First", 1);
	struct Case {
		const char *what;
		Ints before;
		std::function<void()> arrange;
		int asked;
		Ints announced;
	};
	// An announced list holds numbers, not names. A step out of order is still announced before it
	// falls back: LiveStopping asked straight from LiveBroadcasting gives 7, then 0. A refused
	// stop gives 5, then 4, which is LiveBroadcasting again, so the live is not lost.
	const Case cases[] = {
		{"the start check refuses", {}, [&] { window->startCheck = false; }, LiveGo, {1, 0}},
		{"out of order: 7 without 6", {LiveBroadcasting}, [] {}, LiveStopping, {7, 0}},
		{"out of order: 8 without 7", {LiveBroadcasting}, [] {}, LiveStopped, {8, 0}},
		{"out of order: 3 without 2", {}, [] {}, LiveToBeBroadcasting, {3, 0}},
		{"the stop check refuses: the live goes on",
		 {LiveBroadcasting},
		 [&] { window->stopCheck = false; },
		 LiveStopGo,
		 {5, 4}},
		{"the state it is in only logs", {LiveBroadcasting}, [] {}, LiveBroadcasting, {}},
		{"a value beyond the table is kept", {}, [] {}, 12, {12}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The previous case may have left any state behind, so the walk begins at rest.
		liveState(LiveReady);
		for (int state : c.before)
			liveState(state);
		// Reset ahead of arrange, because arrange may turn one of the two answers to false. The
		// other way round, the refusal under test would be wiped out.
		window->startCheck = window->stopCheck = true;
		c.arrange();
		// Drops what the set-up announced, so that the comparison below sees the asked transition
		// alone.
		takeStates();
		liveState(c.asked);
		EXPECT_EQ(takeStates(), c.announced);
	}
	// The last case leaves the store at 12, and the store outlives the test, so it goes back to
	// rest here.
	liveState(LiveReady);
}

TEST_F(LiveTest, AStreamThatCannotStartFailsAndARehearsalEndsAtRest)
{
	int failed = 0;
	int liveTypes = 0;
	const auto d = Qt::DirectConnection;
	// Heard while the case runs only, however it ends: the store outlives it.
	QObject scope;
	auto a = QObject::connect(
		store, &VTOChannelDataAPI::startFailed, &scope, [&] { ++failed; }, d);
	auto b = QObject::connect(
		store, &VTOChannelDataAPI::liveTypeChanged, &scope, [&] { ++liveTypes; }, d);

	// No main window to start the stream.
	setChannelCommandsMainWindow(nullptr);
	// The core starts from Prepared so that the wait for Normal below observes a real change and
	// not the value it had already.
	api->setLiveStatusForTesting(VTOPlatformApi::Prepared);
	liveState(LiveCanBroadcast);
	// LiveCanBroadcast is 2: it is announced, then the missing window sends the store to 0 with a
	// single startFailed.
	EXPECT_EQ(takeStates(), (Ints{2, 0}));
	EXPECT_EQ(failed, 1);
	ASSERT_TRUE(vto::test::waitUntil([&] { return api->getLiveStatus() == VTOPlatformApi::Normal; }, 5s))
		<< "the platform core follows the failed start";
	// The window is put back before the next transitions, and for the fixture that still owns it.
	setChannelCommandsMainWindow(window.get());

	// The count of liveTypeChanged is 1 after this signal and 2 after the first return to
	// LiveReady. The second round of LiveBroadcasting and LiveReady must add nothing: were each
	// rest to announce a change, the total would be 3.
	emit store->rehearsalBegin();
	ASSERT_TRUE(settle());
	EXPECT_TRUE(store->isRehearsal());
	liveState(LiveBroadcasting);
	liveState(LiveReady);
	liveState(LiveBroadcasting);
	liveState(LiveReady);
	EXPECT_FALSE(store->isRehearsal());
	EXPECT_EQ(liveTypes, 2) << "on at the rehearsal, off once at rest";
	QObject::disconnect(a);
	QObject::disconnect(b);
}

TEST_F(LiveTest, RecordingRunsItsStatesAndIsReadyBeforeItIsStopped)
{
	std::vector<std::string> heard;
	const auto d = Qt::DirectConnection;
	// Heard while the case runs only, however it ends: the store outlives it.
	QObject scope;
	auto a = QObject::connect(
		store, &VTOChannelDataAPI::recordReady, &scope, [&] { heard.push_back("recordReady"); }, d);
	auto b = QObject::connect(
		store, &VTOChannelDataAPI::recordStopped, &scope, [&] { heard.push_back("recordStopped"); }, d);
	int endPages = 0;
	bool withDialog = false;
	// Only end pages for a recording are counted, while withDialog keeps the flag of the latest
	// page of either kind.
	auto page = QObject::connect(api, &VTOPlatformApi::endViewRequested, &scope, [&](bool isRecord, bool dialog) {
		endPages += isRecord ? 1 : 0;
		withDialog = dialog;
	});

	// The request goes through the signal, as opposed to recordState, so the call returns before
	// the transitions are done and the test has to wait for RecordStarted.
	emit store->sigTrySetRecordState(RecordCanRecord);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->currentRecordState() == RecordStarted; }, 5s));
	EXPECT_TRUE(store->isRecording());
	EXPECT_TRUE(store->isLivingOrRecording());
	emit store->sigTrySetRecordState(RecordStopGo);
	ASSERT_TRUE(vto::test::waitUntil([&] { return endPages == 1; }, 5s)) << "the end page comes after 100 ms";
	ASSERT_TRUE(settle());
	EXPECT_TRUE(withDialog) << "stopped by the user";
	// The start walks 1, 2, 3 and the stop walks 4, 5, 6 before resting at 0. RecordStarted is 3
	// and RecordStopGo is 4.
	EXPECT_EQ(recordStates, (Ints{1, 2, 3, 4, 5, 6, 0}));
	EXPECT_EQ(heard, (std::vector<std::string>{"recordReady", "recordStopped"}));
	EXPECT_FALSE(store->isRecording());

	// A stop check that passes with a stop that fails: the recording goes on.
	recordStates.clear();
	emit store->sigTrySetRecordState(RecordCanRecord);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->currentRecordState() == RecordStarted; }, 5s));
	window->markedRecord = 0;
	window->recordCheck = false;
	emit store->sigTrySetRecordState(RecordStopGo);
	ASSERT_TRUE(settle());
	// The failed stop is announced as 4, then the store returns to 3, which counts as recording
	// again.
	EXPECT_EQ(recordStates, (Ints{1, 2, 3, 4, 3}));
	// The failed stop left the store at RecordStarted, so it is brought to rest by hand before the
	// next start.
	recordState(RecordReady);
	ASSERT_TRUE(settle());
	// A refused start goes back to ready.
	recordStates.clear();
	// recordCheck is still false from the failed stop, and this start meets the same refusal.
	recordState(RecordCanRecord);
	ASSERT_TRUE(settle());
	EXPECT_EQ(recordStates, (Ints{1, 0}));
	for (const auto &c : {a, b, page})
		QObject::disconnect(c);
}

TEST_F(LiveTest, LivingOrRecordingFollowsBothStates)
{
	// Living: 3, 4, 7; recording: 2, 3, 5.
	const std::set<int> living{3, 4, 7};
	// State 4 is absent here although a refused stop returns from 4 to 3: while a stop is being
	// checked the store does not count as recording. Live states 5 and 6 are left out of living in
	// the same way.
	const std::set<int> recording{2, 3, 5};
	// Goes through 10 live states times 7 record states, 70 pairs, so that neither predicate can
	// depend on the other state unnoticed.
	for (int live = 0; live <= 9; ++live) {
		for (int record = 0; record <= 6; ++record) {
			SCOPED_TRACE(testing::Message() << "live " << live << " record " << record);
			// Set by hand, without the checks and calls of each state.
			ASSERT_TRUE(onStore([&] { store->forceStatesForTesting(live, record); }));
			EXPECT_EQ(store->isLiving(), living.count(live) == 1);
			EXPECT_EQ(store->isRecording(), recording.count(record) == 1);
			EXPECT_EQ(store->isLivingOrRecording(), living.count(live) || recording.count(record));
		}
	}
	// The loop ends with 9 and 6 forced, which must not reach a later test through the shared
	// store.
	ASSERT_TRUE(onStore([&] { store->forceStatesForTesting(0, 0); }));
}

TEST_F(LiveTest, AHundredChannelsRefuseAnotherAdd)
{
	// The channels go straight into the store, past the command that enforces the limit, since it
	// is the command's behaviour at 99 and at 100 that is under test.
	for (int i = 0; i < 99; ++i)
		store->addChannelInfo(QVariantMap{{g_channelUUID, QString("{c%1}").arg(i)},
						  {g_data_type, RTMPType},
						  {"channel_name", "Custom RTMP"},
						  {g_channelStatus, Valid}},
				      false);
	ASSERT_TRUE(settle());
	ASSERT_EQ(store->channelCount(), 99);
	// A service's add: the address channel's would open its editor.
	runCMD("Twitch");
	EXPECT_TRUE(alerts.empty()) << "99 go on";
	store->addChannelInfo(QVariantMap{{g_channelUUID, QString("{c99}")},
					  {g_data_type, RTMPType},
					  {"channel_name", "Custom RTMP"},
					  {g_channelStatus, Valid}},
			      false);
	ASSERT_TRUE(settle());
	runCMD("Twitch");
	// With the hundredth channel stored, the same command that passed at 99 now ends in exactly
	// one alert.
	EXPECT_EQ(alerts, (std::vector<QString>{lookup_text("Channels.MaxChannels")}));
	alerts.clear();
	runCMD("Custom RTMP");
	EXPECT_EQ(alerts.size(), 1u) << "the refusal lets the next command through";
}

TEST_F(LiveTest, AnExclusiveChannelIsSelectedAlone)
{
	// Takes whichever platform comes first in the exclusive list, so the test names none itself.
	// The list must not be empty.
	const QString shop = g_exclusivePlatform.first();
	struct Case {
		const char *what;
		bool dual;
		QStringList selected;
		QString added;
		QStringList stillSelected;
	};
	// With dual output on the store does not resolve the selection; the rule
	// itself is the same.
	const Case cases[] = {
		{"an exclusive one deselects the rest", false, {"{t}", "{y}"}, "{s}", {}},
		{"an ordinary one deselects the exclusive one", false, {"{s}", "{t}"}, "{y}", {"{t}"}},
		{"ordinary beside ordinary", false, {"{t}"}, "{y}", {"{t}"}},
		{"dual output: an exclusive one deselects the rest", true, {"{t}", "{y}"}, "{s}", {}},
		{"dual output: an ordinary one deselects the exclusive one", true, {"{s}"}, "{t}", {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		vto_set_dual_output_on(c.dual);
		// Only {s} is exclusive. The map is sorted by its keys, so channels are visited as {s},
		// {t}, {y}, and stillSelected must list its entries in that order.
		const std::map<QString, QString> platforms{{"{s}", shop}, {"{t}", "Twitch"}, {"{y}", "YouTube"}};
		for (const auto &[uuid, platform] : platforms)
			store->addChannelInfo(QVariantMap{{g_channelUUID, uuid},
							  {g_data_type, ChannelType},
							  {"channel_name", platform},
							  {g_channelStatus, Valid},
							  {g_channelUserStatus, c.selected.contains(uuid) ? 1 : 0}},
					      false);
		ASSERT_TRUE(settle());
		// The added channel is stored unselected, as it is not in selected, and its own status is
		// left out of the result below. With {s} and {t} selected and {y} added, {s} is deselected
		// and just {t} remains.
		resolveExclusiveSelection(store->getChannelInfo(c.added));
		ASSERT_TRUE(settle());
		QStringList selected;
		for (const auto &[uuid, platform] : platforms)
			if (uuid != c.added && store->getChannelUserStatus(uuid) == Enabled)
				selected << uuid;
		EXPECT_EQ(selected, c.stillSelected);
		// The next case uses the same three ids with other selections, so nothing of this one may
		// stay.
		store->clearAll();
	}
	// Dual output is global, and the last case leaves it on.
	vto_set_dual_output_on(false);
}

} // namespace
} // namespace live_test
