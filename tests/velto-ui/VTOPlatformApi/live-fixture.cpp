/*
 * Stands in for the main window and drives the real channel store and platform api around it. A
 * window command notes its call and returns; its outcome is queued, normally as states asked of
 * the store and then a frontend event to the api. SetUp wires fakes, alert answers and recorders
 * into the two singletons, and TearDown takes them out before the window and the engine go.
 * Because the store works on its own thread, settle lets both sides catch up before a case checks
 * what was recorded.
 */
#include "live-fixture.hpp"

#include <harness/events.h>

#include <obs-frontend-api.h>

namespace live_test {

void FakeMainWindow::StartStreaming()
{
	calls.push_back("StartStreaming");
	if (!streams) {
		// A start the window cannot make gives the live up, as its own do.
		QMetaObject::invokeMethod(
			this, [] { VTOPlatformApi::instance()->onLiveEnded(); }, Qt::QueuedConnection);
		return;
	}
	// libobs reports the start later, from the output's own thread.
	QMetaObject::invokeMethod(
		this,
		[] {
			emit VTOChannelDataAPI::instance()->sigTrySetBroadcastState(LiveBroadcasting);
			VTOPlatformApi::onFrontendEvent(OBS_FRONTEND_EVENT_STREAMING_STARTED,
							VTOPlatformApi::instance());
		},
		Qt::QueuedConnection);
}

void FakeMainWindow::StopStreaming()
{
	calls.push_back("StopStreaming");
	// Queued, so the code that asked for the stop finishes before it hears that the stream has
	// ended.
	QMetaObject::invokeMethod(
		this,
		[] {
			VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
			emit store->sigTrySetBroadcastState(LiveStopping);
			emit store->sigTrySetBroadcastState(LiveStopped);
			VTOPlatformApi::onFrontendEvent(OBS_FRONTEND_EVENT_STREAMING_STOPPED,
							VTOPlatformApi::instance());
		},
		Qt::QueuedConnection);
}

void FakeMainWindow::StartRecording()
{
	calls.push_back("StartRecording");
	QMetaObject::invokeMethod(
		this,
		[] {
			VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
			emit store->sigTrySetRecordState(RecordStarting);
			emit store->sigTrySetRecordState(RecordStarted);
			VTOPlatformApi::onFrontendEvent(OBS_FRONTEND_EVENT_RECORDING_STARTED,
							VTOPlatformApi::instance());
		},
		Qt::QueuedConnection);
}

void FakeMainWindow::StopRecording()
{
	calls.push_back("StopRecording");
	QMetaObject::invokeMethod(
		this,
		[] {
			VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
			emit store->sigTrySetRecordState(RecordStopping);
			emit store->sigTrySetRecordState(RecordStopped);
			VTOPlatformApi::onFrontendEvent(OBS_FRONTEND_EVENT_RECORDING_STOPPED,
							VTOPlatformApi::instance());
		},
		Qt::QueuedConnection);
}

void LiveTest::SetUp()
{
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	// TearDown runs even when SetUp stops at a failed assertion, and this tells it whether there
	// is an engine to shut down.
	started = true;
	ASSERT_TRUE(vto::test::resetVideo(1280, 720));
	configFolder() = vto::test::makeTempDir("config");
	vto_set_config_path(configPath);
	store = VTOChannelDataAPI::instance();
	api = VTOPlatformApi::instance();
	// Wired for each case: the store is unwired as each case starts.
	store->connectUIsignals();
	api->initialize();
	journal().clear();
	window = std::make_unique<FakeMainWindow>();
	setChannelCommandsMainWindow(window.get());
	api->setPlatformFactory([this](int type) -> VTOPlatformBase * {
		if (type == 4 || type == 9)
			return nullptr;
		return new FakePlatform(type, &scripts);
	});
	api->setOutputCounter([this](int delta) { outputCount += delta; });
	// OK is given to each alert at once, so no dialog waits for a user and a question counts as
	// accepted.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
		alerts.push_back(request.message);
		return int(QDialogButtonBox::Ok);
	});
	// Direct, so the entry is recorded inside the emit itself and is there when the emit returns.
	const auto d = Qt::DirectConnection;
	connections << QObject::connect(
		api, &VTOPlatformApi::liveStatusChanged, api, [this](int s) { statuses.push_back(s); }, d);
	connections << QObject::connect(
		api, &VTOPlatformApi::liveEnded, api, [this](bool, bool) { ++liveEndedCount; }, d);
	connections << QObject::connect(
		api, &VTOPlatformApi::hostFrontendEvent, api, [this](int e) { hostEvents.push_back(e); }, d);
	// The store's signals come from its thread: kept in order on ours.
	connections << QObject::connect(
		store, &VTOChannelDataAPI::liveStateChanged, window.get(), [this](int s) { states.push_back(s); },
		Qt::QueuedConnection);
	connections << QObject::connect(
		store, &VTOChannelDataAPI::recordingChanged, window.get(), [this](int s) { recordStates.push_back(s); },
		Qt::QueuedConnection);
	ASSERT_TRUE(settle());
}

void LiveTest::setLiveForTearDown()
{
	store->setBroadcastState(LiveReady);
	store->setRecordState(RecordReady);
}

void LiveTest::TearDown()
{
	// Done first, so that the clearing below adds nothing to the recorders.
	for (const auto &c : connections)
		QObject::disconnect(c);
	// A case that ended the store has it run again, empty, for what follows.
	if (store && store->isExiting())
		VTOChannelDataAPI::resetForTesting();
	if (store && !store->isExiting()) {
		store->clearAll();
		emit store->sigAllClear();
		settle();
		onStore([this] { setLiveForTearDown(); });
	}
	// The functions set in SetUp capture the fixture, and the api outlives it.
	api->setPlatformFactory({});
	api->setOutputCounter({});
	setChannelCommandsMainWindow(nullptr);
	vto::alerts::clearHandler();
	VTOPlatformVelto::instance()->setPrepareFailsForTesting(false);
	vto_set_dual_output_on(false);
	window.reset();
	if (started)
		vto::test::shutdownEngine();
}

// Returns false after five seconds, but fn may still run later: the flag is shared so that a late
// run writes to live memory, and what fn captures by reference must last as long.
bool LiveTest::onStore(const std::function<void()> &fn)
{
	// The store's thread may be waiting for ours: keep ours running.
	auto done = std::make_shared<std::atomic<bool>>(false);
	QMetaObject::invokeMethod(
		store,
		[fn, done] {
			fn();
			*done = true;
		},
		Qt::QueuedConnection);
	return vto::test::waitUntil([done] { return done->load(); }, 5s);
}

// One round carries work to the store and then empties our own queue. An answer can cause another
// request, so the round is repeated; a chain longer than four may need another call.
bool LiveTest::settle()
{
	for (int round = 0; round < 4; ++round) {
		if (!onStore([] {}))
			return false;
		if (!vto::test::drainEvents(4, 5s))
			return false;
	}
	return true;
}

void LiveTest::addChannel(const QString &uuid, const QString &name, int order, int output, const QString &platform,
			  const QString &streamKey)
{
	QVariantMap record{{g_channelUUID, uuid},
			   {g_data_type, platform == QLatin1String("Custom RTMP") ? RTMPType : ChannelType},
			   {QStringLiteral("channel_name"), name},
			   {QStringLiteral("fix_platform_name"), platform},
			   {g_channelStatus, Valid},
			   {g_channelUserStatus, Enabled},
			   {g_displayOrder, order},
			   {g_channelDualOutput, output},
			   {g_channelRtmpUrl, QStringLiteral("rtmp://127.0.0.1/live")},
			   {g_streamKey, streamKey.isEmpty() ? name : streamKey}};
	store->addChannelInfo(record, true);
	// The record has to be in the store, with its own choice of output made, before that choice is
	// overwritten.
	ASSERT_TRUE(settle());
	// The store gives a new channel an output of its own choosing.
	store->setChannelInfoValue<int>(uuid, g_channelDualOutput, output);
	api->onActive(uuid);
}

std::vector<int> LiveTest::takeStatuses()
{
	std::vector<int> out;
	out.swap(statuses);
	return out;
}

// States arrive queued from the store's thread, so they are let in first; statuses are recorded
// directly and takeStatuses does not wait. The swap leaves the list empty for the next call.
std::vector<int> LiveTest::takeStates()
{
	settle();
	std::vector<int> out;
	out.swap(states);
	return out;
}

} // namespace live_test
