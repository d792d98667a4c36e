// The host library's live, output and channel queries on the real main
// window, the channel store and the platform core, with the engine's
// outputs streaming to a local RTMP server.

#include "outputs-fixture.hpp"

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "main/VTOBasic.h"

#include <harness/rtmp-server.h>
#include <harness/test-env.h>

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>

#include <algorithm>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {
namespace {

// A platform of any service type, with its copy of the channel record.
class FakePlatform : public VTOPlatformBase {
public:
	// The record goes to the base class, where the queries under test find names, order and links;
	// the service type is kept here because the override answers it.
	FakePlatform(int type, QVariantMap record) : VTOPlatformBase(std::move(record)), type(type) {}
	int getServiceType() const override { return type; }

private:
	int type;
};

// The data pointer is the output itself, since the type's create callback returns it. The `&&`
// keeps the capture from beginning when the first check refuses, and a refusal at either step
// makes the start fail.
bool start_capture(void *data)
{
	auto *output = static_cast<obs_output_t *>(data);
	return obs_output_can_begin_data_capture(output, 0) && obs_output_begin_data_capture(output, 0);
}

// Registers a raw video output that needs no encoder, service or device: frames are dropped, and
// starting or stopping just begins or ends the data capture, which is enough to make the output
// count as active. The id should outlive the registration, as the string literals passed here do.
void register_output_type(const char *id)
{
	obs_output_info info = {};
	info.id = id;
	info.flags = OBS_OUTPUT_VIDEO;
	info.get_name = [](void *) -> const char * { return "Test output"; };
	// Nothing is allocated: the output pointer serves as the private data that start and stop
	// receive, so destroy has nothing to free.
	info.create = [](obs_data_t *, obs_output_t *output) -> void * { return output; };
	info.destroy = [](void *) {};
	info.start = start_capture;
	info.stop = [](void *data, uint64_t) { obs_output_end_data_capture(static_cast<obs_output_t *>(data)); };
	info.raw_video = [](void *, video_data *) {};
	obs_register_output(&info);
}

// Lets the main window's flag be set as its start-up sets it.
struct LoadedFlag : OBSBasic {
	// Naming the member through the derived struct gets past its access limit, yet the result is a
	// plain pointer to a member of OBSBasic. It can therefore be applied to the real window, and
	// no LoadedFlag object is ever made.
	static bool OBSBasic::*member() { return &LoadedFlag::startupLoaded; }
};

class LiveQueriesTest : public OutputsEngineTest {
protected:
	// Builds on the engine fixture and fetches the three objects the tests talk to. The journal
	// starts first because the stall test counts log records in it.
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		OutputsEngineTest::SetUp();
		// A fatal assertion in the base SetUp returns from that function alone, so without this
		// check the code below would go on with a half-built fixture.
		if (HasFatalFailure())
			return;
		// A plug-in's own output, and a stand-in for the loopback camera the
		// machine lacks.
		register_output_type("queries_plugin_output");
		register_output_type("virtualcam_output");
		set("Output", "Reconnect", int64_t(0));
		table = window->getApi();
		ASSERT_NE(table, nullptr);
		// The store and the core are process-wide instances that outlive a test, so whatever a
		// test forces into them must be put back in TearDown.
		store = VTOChannelDataAPI::instance();
		core = VTOPlatformApi::instance();
	}

	// Also runs after a SetUp that failed early, hence the null checks. Outputs are stopped first,
	// while the window and its handlers still exist; then the shared objects are reset, and the
	// base fixture tears down last.
	void TearDown() override
	{
		if (pluginOutput && obs_output_active(pluginOutput)) {
			obs_output_stop(pluginOutput);
			// A stop may finish later than the call that asked for it, so wait before dropping the
			// reference on the next line.
			vto::test::waitUntil([&] { return !obs_output_active(pluginOutput); }, 5s);
		}
		pluginOutput = nullptr;
		// The handler pair may be missing, since several tests never reset the outputs; the
		// pointer is then null and the camera step is skipped.
		BasicOutputHandler *handler =
			window && window->OutputHandler() ? window->OutputHandler()->horizontalHandler() : nullptr;
		if (handler && handler->VirtualCamActive()) {
			handler->StopVirtualCam();
			vto::test::waitUntil([&] { return !handler->VirtualCamActive(); }, 5s);
		}
		if (store) {
			store->clearAll();
			// Forces both states back to ready, so that a test that left the store broadcasting
			// does not change the next test's answers.
			store->forceStatesForTesting(LiveReady, RecordReady);
			store->setRehearsal(false);
		}
		if (core) {
			// The fake platforms live on the stack of the test body and are already gone here, so
			// the core's lists must be emptied before anything reads them.
			core->setActivePlatformsForTesting({}, {});
			core->setLiveStatusForTesting(VTOPlatformApi::Normal);
		}
		VTOPlatformVelto::instance()->setLiveSeq(false, 0);
		VTOPlatformVelto::instance()->setLiveSeq(true, 0);
		VTOLoginUserInfo::instance()->clear();
		OutputsEngineTest::TearDown();
	}

	// Adds a record and waits until the store knows it. The record must carry a UUID, since that
	// is what the wait looks for. A failed assertion here ends the helper and not the calling
	// test.
	void addChannel(const QVariantMap &record)
	{
		const QString uuid = record.value(g_channelUUID).toString();
		store->addChannelInfo(record, false);
		ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists(uuid); }, 5s))
			<< uuid.toStdString();
	}

	// Starts an output that neither the store nor the window's handlers know about. The fixture
	// holds the reference, and TearDown stops the output if the test did not.
	void startPluginOutput()
	{
		pluginOutput = obs_output_create("queries_plugin_output", "plug-in output", nullptr, nullptr);
		ASSERT_NE(pluginOutput.Get(), nullptr);
		ASSERT_TRUE(obs_output_start(pluginOutput));
		ASSERT_TRUE(vto::test::waitUntil([&] { return obs_output_active(pluginOutput); }, 5s));
	}

	// The order matters: the window's reset comes first because its device lookup settles the
	// camera flag, then the flag is turned on by hand, and then the handlers are rebuilt with it.
	void startVirtualCam()
	{
		window->ResetOutputs();
		// ResetOutputs looks for a loopback device; the stand-in needs none.
		window->vcamEnabled = true;
		// Goes straight to the handler pair; another reset through the window would repeat the
		// device lookup and could undo the flag.
		window->OutputHandler()->resetOutputs(false, window.get());
		BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
		ASSERT_TRUE(handler && handler->virtualCam);
		ASSERT_TRUE(handler->StartVirtualCam());
		// Waits for the shared activity flag, not just for the handler's return value, so the
		// queries that follow already see the camera running.
		ASSERT_TRUE(vto::test::waitUntil([] { return output_activity().virtualCam.load(); }, 5s));
	}

	// Sets the stream up and starts it; a null service leaves that output out.
	bool startStreams(obs_service_t *horizontal, obs_service_t *vertical)
	{
		// Setup answers through callbacks that may come after the call returns, so the answers are
		// counted and awaited before streaming starts.
		int answers = 0;
		bool ready = true;
		// Shared by both sides: one refusal is enough to clear `ready`, whichever side answers
		// first.
		auto done = [&](bool ok) { ready = ready && ok, answers++; };
		// One answer is expected per service given: a horizontal service alone makes 1, both make
		// 2. The wait tests for equality, so a side with a null service must not answer.
		const int asked = (horizontal ? 1 : 0) + (vertical ? 1 : 0);
		window->OutputHandler()->SetupStreaming(horizontal, done, vertical, done);
		if (!vto::test::waitUntil([&] { return answers == asked; }, 5s) || !ready)
			return false;
		return window->OutputHandler()->StartStreaming(horizontal, vertical);
	}

	RUZOriravAPI *table = nullptr;
	VTOChannelDataAPI *store = nullptr;
	VTOPlatformApi *core = nullptr;
	// Null unless startPluginOutput ran in this test; TearDown relies on that.
	OBSOutputAutoRelease pluginOutput;
};

TEST_F(LiveQueriesTest, StateNamesAreTheStoresStatesByValueAndEmptyPastThem)
{
	// The states are written as plain numbers so that the test pins the values themselves:
	// renumbering the states breaks it even if the names still match their constants. 10 and -1
	// lie just outside the range and must give an empty name.
	const std::vector<std::pair<int, QString>> broadcast = {
		{0, "readyState"},
		{1, "broadcastGo"},
		{2, "canBroadcastState"},
		{3, "streamStarting"},
		{4, "streamStarted"},
		{5, "stopBroadcastGo"},
		{6, "canBroadcastStop"},
		{7, "streamStopping"},
		{8, "streamStopped"},
		{9, "streamEnd"},
		{10, ""},
		{-1, ""},
	};
	for (const auto &[state, name] : broadcast) {
		// Sets the state directly, without the transitions that would normally lead to it, so
		// values outside the range can be tried too.
		store->forceStatesForTesting(state, RecordReady);
		EXPECT_EQ(table->vto_get_broadcast_state_name(), name) << "broadcast state " << state;
	}
	const std::vector<std::pair<int, QString>> record = {
		{0, "recordReady"},
		{1, "canRecord"},
		{2, "recordStarting"},
		{3, "recordStarted"},
		{4, "recordStopGo"},
		{5, "recordStopping"},
		{6, "recordStopped"},
		{7, ""},
		{-1, ""},
	};
	for (const auto &[state, name] : record) {
		store->forceStatesForTesting(LiveReady, state);
		EXPECT_EQ(table->vto_get_record_state_name(), name) << "record state " << state;
	}
}

// Each request must raise its own signal once and none of the other six. Stopping from the info
// view has no signal of its own: it raises the same toStopBroadcast as the plain stop.
TEST_F(LiveQueriesTest, RequestsReachTheStoresSignalsAndAStopIsForBothOutputs)
{
	using S = VTOChannelDataAPI;
	QSignalSpy startBroadcast(store, &S::toStartBroadcast);
	QSignalSpy stopBroadcast(store, &S::toStopBroadcast);
	QSignalSpy startInInfoView(store, &S::toStartBroadcastInInfoView);
	QSignalSpy startRehearsal(store, &S::toStartRehearsal);
	QSignalSpy stopRehearsal(store, &S::toStopRehearsal);
	QSignalSpy startRecord(store, &S::toStartRecord);
	QSignalSpy stopRecord(store, &S::toStopRecord);
	const std::vector<std::pair<QString, QSignalSpy *>> spies = {
		{"toStartBroadcast", &startBroadcast},
		{"toStopBroadcast", &stopBroadcast},
		{"toStartBroadcastInInfoView", &startInInfoView},
		{"toStartRehearsal", &startRehearsal},
		{"toStopRehearsal", &stopRehearsal},
		{"toStartRecord", &startRecord},
		{"toStopRecord", &stopRecord},
	};

	// A row calls one slot through a member pointer with `start` and names the single signal
	// expected. For example, vto_request_rehearsal with false must leave toStopRehearsal at 1 and
	// the other counts at 0.
	struct Case {
		const char *slot;
		void (RUZOriravAPI::*request)(bool);
		bool start;
		QString heard;
	};
	const std::vector<Case> cases = {
		{"vto_request_broadcast", &RUZOriravAPI::vto_request_broadcast, true, "toStartBroadcast"},
		{"vto_request_broadcast", &RUZOriravAPI::vto_request_broadcast, false, "toStopBroadcast"},
		{"vto_request_broadcast_in_info_view", &RUZOriravAPI::vto_request_broadcast_in_info_view, true,
		 "toStartBroadcastInInfoView"},
		{"vto_request_broadcast_in_info_view", &RUZOriravAPI::vto_request_broadcast_in_info_view, false,
		 "toStopBroadcast"},
		{"vto_request_rehearsal", &RUZOriravAPI::vto_request_rehearsal, true, "toStartRehearsal"},
		{"vto_request_rehearsal", &RUZOriravAPI::vto_request_rehearsal, false, "toStopRehearsal"},
		{"vto_request_record", &RUZOriravAPI::vto_request_record, true, "toStartRecord"},
		{"vto_request_record", &RUZOriravAPI::vto_request_record, false, "toStopRecord"},
	};
	for (const Case &c : cases) {
		// The spies keep counting across rows, and toStopBroadcast is expected in two of them, so
		// the counts are cleared before each request.
		for (const auto &[name, spy] : spies)
			spy->clear();
		(table->*c.request)(c.start);
		for (const auto &[name, spy] : spies)
			EXPECT_EQ(spy->count(), name == c.heard ? 1 : 0)
				<< c.slot << "(" << c.start << "): " << name.toStdString();
		// The count is checked again because first() must not be called on an empty list when the
		// expectation above has failed.
		if (c.heard == "toStopBroadcast" && stopBroadcast.count() == 1) {
			EXPECT_EQ(stopBroadcast.first().first().toInt(), 2) << c.slot << ": both outputs";
		}
	}
}

TEST_F(LiveQueriesTest, LivingOrRecordingFollowsTheLiveStatusAndTheRecordingOutput)
{
	// Walks through the live statuses in numeric order. Normal is 0 and is the one status that
	// does not count as living.
	for (int status = VTOPlatformApi::Normal; status <= VTOPlatformApi::LiveEnded; ++status) {
		core->setLiveStatusForTesting(status);
		EXPECT_EQ(table->vto_is_living_or_recording(), status != 0) << "live status " << status;
	}
	// With the status back at Normal, the answers below depend on the recording alone.
	core->setLiveStatusForTesting(VTOPlatformApi::Normal);

	ASSERT_TRUE(core->initialize());
	window->DeferSaveEnd();
	window->ResetOutputs();
	window->StartRecording();
	// Starting and stopping a recording both complete later, so each answer is read after the core
	// itself reports the change.
	ASSERT_TRUE(vto::test::waitUntil([&] { return core->isRecordingActive(); }, 10s));
	EXPECT_TRUE(table->vto_is_living_or_recording());
	window->StopRecording();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !core->isRecordingActive(); }, 10s));
	EXPECT_FALSE(table->vto_is_living_or_recording());
}

// Compares the two activity queries in three situations: with store states, where they agree; with
// a plug-in output, where they differ; and with the virtual camera, where they agree again.
TEST_F(LiveQueriesTest, AnyActiveOutputCountsButTheStricterQueryOnlyTheStoreAndTheCamera)
{
	EXPECT_FALSE(table->vto_is_output_actived());
	EXPECT_FALSE(table->vto_is_without_third_output_actived());

	// The store's states that count as living or recording.
	struct Case {
		int broadcast;
		int record;
		bool active;
	};
	// Starting, running and stopping count as active, for the broadcast and the recording alike.
	// The steps between them do not: LiveStopGo gives false while LiveStopping gives true. No row
	// has both sides away from ready.
	const std::vector<Case> cases = {
		{LiveReady, RecordReady, false},        {LiveGo, RecordReady, false},
		{LiveCanBroadcast, RecordReady, false}, {LiveToBeBroadcasting, RecordReady, true},
		{LiveBroadcasting, RecordReady, true},  {LiveStopGo, RecordReady, false},
		{LiveToStop, RecordReady, false},       {LiveStopping, RecordReady, true},
		{LiveStopped, RecordReady, false},      {LiveEnded, RecordReady, false},
		{LiveReady, RecordCanRecord, false},    {LiveReady, RecordStarting, true},
		{LiveReady, RecordStarted, true},       {LiveReady, RecordStopGo, false},
		{LiveReady, RecordStopping, true},      {LiveReady, RecordStopped, false},
	};
	for (const Case &c : cases) {
		store->forceStatesForTesting(c.broadcast, c.record);
		EXPECT_EQ(table->vto_is_output_actived(), c.active) << c.broadcast << "/" << c.record;
		EXPECT_EQ(table->vto_is_without_third_output_actived(), c.active) << c.broadcast << "/" << c.record;
	}
	// Back to ready, so that the answers below come from real outputs and not from the last forced
	// state.
	store->forceStatesForTesting(LiveReady, RecordReady);

	startPluginOutput();
	EXPECT_TRUE(table->vto_is_output_actived()) << "a plug-in's own output";
	EXPECT_FALSE(table->vto_is_without_third_output_actived()) << "a plug-in's own output";
	// The plug-in output has to be inactive before the camera starts, or the first query would be
	// true because of it and prove nothing about the camera.
	obs_output_stop(pluginOutput);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !obs_output_active(pluginOutput); }, 5s));
	EXPECT_FALSE(table->vto_is_output_actived());

	startVirtualCam();
	EXPECT_TRUE(table->vto_is_output_actived());
	EXPECT_TRUE(table->vto_is_without_third_output_actived());
}

// An output is running and the store says broadcasting, so a false answer here comes from the null
// window and not from an idle program.
TEST_F(LiveQueriesTest, ATableWithoutItsWindowAnswersEmpty)
{
	startPluginOutput();
	store->forceStatesForTesting(LiveBroadcasting, RecordReady);
	RUZOriravAPI alone(nullptr);
	EXPECT_FALSE(alone.vto_is_output_actived());
	// The store alone still answers.
	EXPECT_TRUE(alone.vto_is_without_third_output_actived());
	EXPECT_FALSE(alone.vto_is_create_souce_in_loading());
	EXPECT_FALSE(alone.vto_get_output_stream_dealy_active());
	EXPECT_EQ(alone.vto_get_record_elapsed_seconds(), 0);
	EXPECT_EQ(alone.vto_get_live_start_timestamp(), 0);
}

TEST_F(LiveQueriesTest, LoadingFromConstructionUntilTheStartUpLoadedTheCollection)
{
	EXPECT_TRUE(table->vto_is_create_souce_in_loading());
	// The fixture leaves this flag unset, which is why the query answers true above. Setting it is
	// the only change between the two answers, so the query must be the flag's inverse.
	window.get()->*LoadedFlag::member() = true;
	EXPECT_FALSE(table->vto_is_create_souce_in_loading());
}

TEST_F(LiveQueriesTest, StreamDelayIsTheHorizontalHandlersWhileThePairIsUsable)
{
	EXPECT_FALSE(table->vto_get_output_stream_dealy_active()) << "no handler yet";
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();
	set("Output", "DelayEnable", "true");
	set("Output", "DelaySec", int64_t(1));
	window->ResetOutputs();
	// The delay is switched on in the settings but nothing streams yet: the query reports a
	// running delay, not a configured one.
	EXPECT_FALSE(table->vto_get_output_stream_dealy_active());

	OBSServiceAutoRelease service = customService(server.url(), "delayed");
	ASSERT_TRUE(startStreams(service, nullptr));
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	// The handler's own flag is awaited first, so the next check tests just the query's path to
	// that handler.
	ASSERT_TRUE(vto::test::waitUntil([&] { return handler->delayActive.load(); }, 10s));
	EXPECT_TRUE(table->vto_get_output_stream_dealy_active());

	// Dual output on without a vertical handler: the pair is not usable.
	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	// The outputs were not reset after the switch, so the handler pair still lacks its vertical
	// side. The delay is still running, yet the answer must be false.
	EXPECT_FALSE(table->vto_get_output_stream_dealy_active());
	ASSERT_TRUE(vto_set_dual_output_on(false));
	// Nothing was restarted in between: the answer returns because the horizontal handler suffices
	// again once dual output is off.
	EXPECT_TRUE(table->vto_get_output_stream_dealy_active());

	window->OutputHandler()->StopStreaming(true, DualOutputHorizontal);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !handler->delayActive.load(); }, 10s));
	EXPECT_FALSE(table->vto_get_output_stream_dealy_active());
}

// Follows the vertical streaming output through its life: null without dual output, null before a
// stream is set up, then the handler's output with a new reference for each call, and finally gone
// once the handlers are reset.
TEST_F(LiveQueriesTest, VerticalStreamingOutputIsNullWithoutDualOutputElseOneReference)
{
	vto::test::RtmpServer server;
	ASSERT_TRUE(server.start()) << server.errorLog().toStdString();

	// Without dual output nothing is answered, not even a vertical stream
	// output left in the registry.
	OBSOutputAutoRelease stale = obs_output_create("queries_plugin_output", "stale", nullptr, nullptr);
	vertical_output_set().Publish(OutputSlot::Stream, stale);
	EXPECT_EQ(table->vto_frontend_get_streaming_output_v(), nullptr);
	// Taken out again so that the leftover entry cannot be mistaken for a real vertical stream
	// later in the test.
	vertical_output_set().Remove(stale);
	window->ResetOutputs();
	OBSServiceAutoRelease wide = customService(server.url(), "wide");
	ASSERT_TRUE(startStreams(wide, nullptr));
	ASSERT_TRUE(waitFor("StreamingStart", 15s));
	EXPECT_EQ(table->vto_frontend_get_streaming_output_v(), nullptr);
	window->OutputHandler()->StopStreaming(false, DualOutputHorizontal);
	ASSERT_TRUE(waitFor("StreamingStop", 10s));
	// The stop event alone is not enough: the outputs must be inactive before dual output is
	// switched on and the handlers are rebuilt.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !window->OutputHandler()->Active(); }, 10s));

	ASSERT_TRUE(vto_set_dual_output_on(true, 180, 320));
	// The vertical handler is created by this reset, not by the switch to dual output.
	window->ResetOutputs();
	ASSERT_NE(window->OutputHandler()->verticalHandler(), nullptr);
	EXPECT_EQ(table->vto_frontend_get_streaming_output_v(), nullptr) << "no stream set up yet";

	// Only the vertical side streams.
	OBSServiceAutoRelease tall = customService(server.url("vertical"), "tall");
	ASSERT_TRUE(startStreams(nullptr, tall));
	BasicOutputHandler *vertical = window->OutputHandler()->verticalHandler();
	ASSERT_TRUE(vto::test::waitUntil([&] { return vertical->streamingActive.load(); }, 15s));
	// Waiting for bytes in the server's recording shows that the stream arrived at its own path,
	// beyond the handler's flag saying it is active.
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo(server.recordingPath("tall", "vertical")).size() > 0; },
					 10s));

	// Each call hands its caller a reference of its own, so the two calls need the two releases
	// below even though both return the same pointer.
	obs_output_t *first = table->vto_frontend_get_streaming_output_v();
	obs_output_t *second = table->vto_frontend_get_streaming_output_v();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first, vertical->streamOutput.get());
	EXPECT_EQ(second, first);
	EXPECT_TRUE(obs_output_active(first));
	// A weak reference does not keep the output alive, so it can later tell whether anything else
	// still does.
	OBSWeakOutputAutoRelease weak = obs_output_get_weak_output(first);
	obs_output_release(second);
	obs_output_release(first);
	{
		// The block drops this strong reference at once; held any longer, it would keep the output
		// alive and the last check of the test would fail.
		OBSOutputAutoRelease held = obs_weak_output_get_output(weak);
		EXPECT_NE(held.Get(), nullptr) << "the handler still holds its output";
	}

	window->OutputHandler()->StopStreaming(false, DualOutputVertical);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !window->OutputHandler()->Active(); }, 10s));
	// Drops the handlers and with them their hold on the output. If the query had taken an extra
	// reference, or one of the two had not been released, the output would survive this.
	window->OutputHandler()->reset(window.get());
	// Each answer held one reference: once released, nothing keeps the output.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] {
			// Succeeds only when no strong reference is left. It is polled because the last one
			// may go a little later than the reset.
			OBSOutputAutoRelease held = obs_weak_output_get_output(weak);
			return held.Get() == nullptr;
		},
		5s));
}

TEST_F(LiveQueriesTest, ShareLinksOfTheActiveChannelsInDisplayOrder)
{
	EXPECT_TRUE(table->vto_get_active_channel_share_urls().isEmpty());

	FakePlatform service(2, {{g_displayOrder, 2},
				 {g_data_type, ChannelType},
				 {"channel_name", "Tube"},
				 {g_shareUrlTemp, ""},
				 {g_shareUrl, "https://tube/2"}});
	// Both links are set and the temporary one wins: "t1", not "s1". The record has no channel
	// name, so its label is empty.
	FakePlatform download(7, {{g_displayOrder, 1}, {g_data_type, 2}, {g_shareUrlTemp, "t1"}, {g_shareUrl, "s1"}});
	// No data type counts as an address channel; no order as 0.
	FakePlatform untyped(0, {{g_displayOrder, 0}, {"channel_name", "Mine"}});
	// Has no display order and so sorts as 0, level with the untyped channel; its permanent link
	// is used because no temporary one exists.
	FakePlatform srt(0, {{g_data_type, SRTType}, {g_shareUrl, "srt-link"}});
	// The order is a string and must be read as the number 3, which puts this channel last.
	FakePlatform rtmp(0, {{g_displayOrder, "3"}, {g_data_type, RTMPType}, {g_shareUrlTemp, "rt"}});
	// Passed out of order and split over the horizontal and vertical lists, so the answer must
	// merge both lists before sorting: 0, 0, 1, 2, 3.
	core->setActivePlatformsForTesting({&rtmp, &service, &untyped}, {&download, &srt});

	const QList<QPair<QString, QString>> links = table->vto_get_active_channel_share_urls();
	ASSERT_EQ(links.size(), 5);
	// The two of order 0 come first, in either order.
	const QList<QPair<QString, QString>> first = {links[0], links[1]};
	EXPECT_TRUE(first.contains(QPair<QString, QString>("", "Custom RTMP")));
	EXPECT_TRUE(first.contains(QPair<QString, QString>("srt-link", "Custom RTMP")));
	EXPECT_EQ(links[2], (QPair<QString, QString>("t1", "")));
	EXPECT_EQ(links[3], (QPair<QString, QString>("https://tube/2", "Tube")));
	EXPECT_EQ(links[4], (QPair<QString, QString>("rt", "Custom RTMP")));
}

// Three conditions must hold together besides the name: the channel is a service, the user has
// enabled it, and the broadcast is at LiveGo. Among the rows expecting false, those named "TORVU
// TV" break one condition each, and the other two fail by name.
TEST_F(LiveQueriesTest, AVideoServiceChannelGoesLiveOnlyAtTheGoLiveStep)
{
	struct Case {
		QString name;
		int type;
		int userStatus;
		int state;
		bool expected;
	};
	const std::vector<Case> cases = {
		{"TORVU TV", ChannelType, Enabled, LiveGo, true},
		{"K MOVA", ChannelType, Enabled, LiveGo, true},
		{"Torvu Shopping LIVE", ChannelType, Enabled, LiveGo, true},
		{"TORVU TV", ChannelType, Enabled, LiveBroadcasting, false},
		{"TORVU TV", ChannelType, Enabled, LiveReady, false},
		{"TORVU TV", RTMPType, Enabled, LiveGo, false},
		{"TORVU TV", ChannelType, Disabled, LiveGo, false},
		{"Torvu Shopping", ChannelType, Enabled, LiveGo, false},
		{"YouTube", ChannelType, Enabled, LiveGo, false},
	};
	int n = 0;
	for (const Case &c : cases) {
		store->clearAll();
		// The store must be seen empty first, or an enabled channel from the previous row could
		// answer for this one.
		ASSERT_TRUE(vto::test::waitUntil([&] { return store->isEmpty(); }, 5s));
		// A fresh UUID per row ("{channel-1}", "{channel-2}" and so on) means the wait in
		// addChannel cannot be satisfied by an earlier row's channel.
		const QString uuid = QString("{channel-%1}").arg(++n);
		addChannel({{g_channelUUID, uuid},
			    {g_data_type, c.type},
			    {"channel_name", c.name},
			    {g_channelStatus, Valid},
			    {g_channelUserStatus, c.userStatus}});
		store->forceStatesForTesting(c.state, RecordReady);
		EXPECT_EQ(table->vto_is_torvu_channel_going_live(), c.expected)
			<< c.name.toStdString() << " type " << c.type << " user " << c.userStatus << " state "
			<< c.state;
	}
}

// The channel type plays no part: the enabled RTMP channel and the enabled service both count, the
// disabled service does not, which makes 2.
TEST_F(LiveQueriesTest, SelectedChannelsAreThoseOfUserStatusOne)
{
	EXPECT_EQ(table->vto_get_selected_channel_count(), 0);
	addChannel({{g_channelUUID, "{a}"}, {g_data_type, RTMPType}, {g_channelUserStatus, Enabled}});
	addChannel({{g_channelUUID, "{b}"}, {g_data_type, ChannelType}, {g_channelUserStatus, Enabled}});
	addChannel({{g_channelUUID, "{c}"}, {g_data_type, ChannelType}, {g_channelUserStatus, Disabled}});
	EXPECT_EQ(table->vto_get_selected_channel_count(), 2);
}

TEST_F(LiveQueriesTest, RehearsalLastsFromItsBeginUntilTheBroadcastEnds)
{
	EXPECT_FALSE(table->vto_is_rehearsal());
	store->forceStatesForTesting(LiveBroadcasting, RecordReady);
	// Emitting the signal is what begins the rehearsal here; the broadcasting state forced above
	// does not do it.
	emit store->rehearsalBegin();
	EXPECT_TRUE(table->vto_is_rehearsal());

	// The end runs on the store's thread, as every transition does.
	QMetaObject::invokeMethod(
		store, [this] { store->setBroadcastState(LiveEnded); }, Qt::QueuedConnection);
	// LiveEnded is not where the store stays: the test waits for it to go on to LiveReady before
	// asking, so the end has been fully handled.
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->currentBroadcastState() == LiveReady; }, 5s));
	EXPECT_FALSE(table->vto_is_rehearsal());
}

TEST_F(LiveQueriesTest, ChatSessionNeedsAChatChannelAndTheSessionCookie)
{
	// The flag picks the slot: the value stored with false comes back as the first number, the one
	// stored with true as the second.
	VTOPlatformVelto::instance()->setLiveSeq(false, 41);
	VTOPlatformVelto::instance()->setLiveSeq(true, 42);
	int first = -1, second = -1;
	table->vto_get_velto_live_seq(first, second);
	EXPECT_EQ(first, 41);
	EXPECT_EQ(second, 42);

	// Services with a chat page: only they count as chat channels.
	FakePlatform one(2, {{"channel_name", "One"},
			     {"fix_platform_name", "Twitch"},
			     {channel_data::g_data_type, int(channel_data::ChannelType)}});
	FakePlatform two(5, {{"channel_name", "Two"},
			     {"fix_platform_name", "YouTube"},
			     {channel_data::g_data_type, int(channel_data::ChannelType)}});
	struct Case {
		VTOPlatformList active;
		QByteArray cookie;
		bool answer;
		bool single;
	};
	// One row per outcome: no chat channel, exactly one, two, and one without a cookie. `single`
	// is true for exactly one channel, and an empty cookie refuses the answer however many
	// channels there are.
	const std::vector<Case> cases = {
		{{}, "QUIB_SES=session-1", false, false},
		{{&one}, "QUIB_SES=session-1", true, true},
		{{&one, &two}, "QUIB_SES=session-1", true, false},
		{{&one}, "", false, false},
	};
	for (const Case &c : cases) {
		core->setActivePlatformsForTesting(c.active, {});
		VTOLoginUserInfo::instance()->setUserInfo(
			QJsonObject{{"token", "token-1"}, {"QUIB_SES", QString::fromUtf8(c.cookie)}});
		// The count follows the active channels alone, so it is still 1 in the row whose cookie is
		// empty and whose session is refused.
		EXPECT_EQ(table->vto_get_actived_chat_channel_count(), int(c.active.size()));

		// These start values could not come from a real answer, so a refused call that still
		// writes to its arguments is caught below.
		QString text = "untouched", cookie = "untouched";
		int a = -1, b = -1;
		bool single = false;
		const bool answer = table->vto_get_chat_session_info(text, a, b, cookie, single);
		EXPECT_EQ(answer, c.answer) << c.active.size() << " channels, cookie " << c.cookie.toStdString();
		if (c.answer) {
			EXPECT_EQ(text, "41");
			EXPECT_EQ(a, 41);
			EXPECT_EQ(b, 42);
			EXPECT_EQ(cookie, QString::fromUtf8(c.cookie));
			EXPECT_EQ(single, c.single);
		} else {
			EXPECT_EQ(text, "untouched");
			EXPECT_EQ(cookie, "untouched");
			EXPECT_EQ(a, -1);
			EXPECT_EQ(b, -1);
			EXPECT_FALSE(single);
		}
	}
}

// What a chat source's properties ask: a channel of the broadcast whose chat
// the studio shows. Custom RTMP shows none.
TEST_F(LiveQueriesTest, AChatCapableChannelIsAServiceWithAChatPage)
{
	FakePlatform twitch(1, {{"channel_name", "Twitchy"},
				{"fix_platform_name", "Twitch"},
				{channel_data::g_data_type, int(channel_data::ChannelType)}});
	FakePlatform youtube(2, {{"channel_name", "Tube"},
				 {"fix_platform_name", "YouTube"},
				 {channel_data::g_data_type, int(channel_data::ChannelType)}});
	FakePlatform rtmp(0, {{"channel_name", "Own server"},
			      {"fix_platform_name", "Custom RTMP"},
			      {channel_data::g_data_type, int(channel_data::RTMPType)}});
	struct Case {
		const char *what;
		VTOPlatformList horizontal;
		VTOPlatformList vertical;
		bool capable;
	};
	// One capable channel on either output is enough. Custom RTMP adds nothing, but does not spoil
	// the answer when YouTube is active beside it.
	const std::vector<Case> cases = {
		{"no channel", {}, {}, false},
		{"Twitch", {&twitch}, {}, true},
		{"YouTube", {&youtube}, {}, true},
		{"custom RTMP alone", {&rtmp}, {}, false},
		{"custom RTMP and YouTube", {&rtmp, &youtube}, {}, true},
		{"YouTube on the vertical output", {&rtmp}, {&youtube}, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		core->setActivePlatformsForTesting(c.horizontal, c.vertical);
		EXPECT_EQ(VTOBasic::hasChatCapableChannel(), c.capable);
	}
}

TEST_F(LiveQueriesTest, StreamingServiceChannelCheckedForItsOutput)
{
	// Type 10 is the streaming service; the name alone also counts.
	FakePlatform byType(10, {{g_channelUUID, "{by-type}"}, {"channel_name", "My channel"}});
	FakePlatform byName(3, {{g_channelUUID, "{by-name}"}, {"channel_name", "ZIBBO"}});
	FakePlatform other(2, {{g_channelUUID, "{other}"}, {"channel_name", "Tube"}});
	// The platforms supply the type and name, while the store's records hold the chosen output;
	// the two are matched by UUID, so both sides need the same three.
	addChannel({{g_channelUUID, "{by-type}"}, {g_data_type, ChannelType}});
	addChannel({{g_channelUUID, "{by-name}"}, {g_data_type, ChannelType}});
	addChannel({{g_channelUUID, "{other}"}, {g_data_type, ChannelType}});

	struct Case {
		bool dual;
		VTOPlatformList active;
		int storedOutput; // -1: the record has none
		bool horizontal;
		bool expected;
	};
	// Without dual output just the horizontal question can be true. With it, the stored output
	// must match the side asked about, and a record with NoSet or with no value counts as
	// vertical. The last row shows that the matching platform need not come first.
	const std::vector<Case> cases = {
		{false, {&byType}, -1, false, false},
		{false, {&byType}, -1, true, true},
		{false, {&byName}, -1, true, true},
		{false, {&other}, -1, true, false},
		{false, {}, -1, true, false},
		{true, {&byType}, HorizontalOutput, true, true},
		{true, {&byType}, HorizontalOutput, false, false},
		{true, {&byType}, VerticalOutput, false, true},
		{true, {&byType}, VerticalOutput, true, false},
		{true, {&byName}, NoSet, false, true},
		{true, {&byName}, NoSet, true, false},
		{true, {&byName}, -1, false, true},
		{true, {&other}, VerticalOutput, false, false},
		{true, {&other, &byType}, HorizontalOutput, true, true},
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(vto_set_dual_output_on(c.dual, 180, 320));
		core->setActivePlatformsForTesting(c.active, {});
		for (const QString &uuid : QStringList{"{by-type}", "{by-name}", "{other}"}) {
			QVariantMap record = store->getChannelInfo(uuid);
			// The records survive from row to row, so the key must be removed here, or an "absent"
			// row would still see the value of the row before.
			if (c.storedOutput < 0)
				record.remove(g_channelDualOutput);
			else
				record.insert(g_channelDualOutput, c.storedOutput);
			store->setChannelInfo(record, false);
		}
		EXPECT_EQ(table->vto_is_zibbo_checked(c.horizontal), c.expected)
			<< "dual " << c.dual << ", " << c.active.size() << " active, stored " << c.storedOutput
			<< ", horizontal " << c.horizontal;
	}
}

TEST_F(LiveQueriesTest, FromAWorkerTheMainThreadAnswersAndAStallGivesTheEmptyAnswerLoggedOnce)
{
	core->setLiveStatusForTesting(VTOPlatformApi::Living);
	// launch::async forces a real worker thread; a deferred call would run on the main thread
	// inside get() and never need to cross over.
	auto ask = [this] {
		return std::async(std::launch::async, [this] { return table->vto_is_living_or_recording(); });
	};

	// The main thread serves the call while the test waits for it.
	std::future<bool> served = ask();
	// Polls with a zero wait, because blocking in get() would keep the main thread from serving
	// the very call it waits for.
	ASSERT_TRUE(vto::test::waitUntil([&] { return served.wait_for(0s) == std::future_status::ready; }, 10s));
	EXPECT_TRUE(served.get());

	// A main thread that does not come to it: the worker gives up.
	const std::string stalled =
		"vto_is_living_or_recording: the main thread did not answer within 2000 ms; answering empty";
	// Counts exact matches of the message, so other journal records do not matter.
	auto stallRecords = [&] {
		int n = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			n += record.value("message", "") == stalled;
		return n;
	};
	for (int i = 0; i < 2; ++i) {
		std::future<bool> blocked = ask();
		// get() blocks the main thread without running its event loop, so the worker reaches its
		// 2000 ms limit and answers false although the status is Living. The two rounds take about
		// four seconds.
		EXPECT_FALSE(blocked.get()) << "stalled call " << i;
	}
	EXPECT_EQ(stallRecords(), 1) << "one record for one stall";
	// The calls that gave up run late on the main thread, harmlessly.
	bool drained = false;
	// Queued behind the calls the workers gave up on, so once this has run, those have run too and
	// cannot interfere with the next question.
	QMetaObject::invokeMethod(
		qApp, [&drained] { drained = true; }, Qt::QueuedConnection);
	ASSERT_TRUE(vto::test::waitUntil([&] { return drained; }, 5s));

	// An answered call ends the stall. Without it the next timeout would belong to the same stall
	// and add no record; with it the count goes from 1 to 2.
	served = ask();
	ASSERT_TRUE(vto::test::waitUntil([&] { return served.wait_for(0s) == std::future_status::ready; }, 10s));
	EXPECT_TRUE(served.get());
	std::future<bool> blocked = ask();
	EXPECT_FALSE(blocked.get());
	EXPECT_EQ(stallRecords(), 2) << "a new stall after an answer is logged again";
}

} // namespace
} // namespace outputs_test
