// The channels' start-up in a real main frame on the engine: the strip is
// created, the front-end events reach the store through the callbacks it
// registers, the store starts up on its own thread, the version question
// before going live, and the exit while the store's thread is busy.

#include "outputs-fixture.hpp"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "channels/ChannelsDataApi/VTOChannelsArea.h"
#include "channels/ChannelsDataApi/VTOIPCHandler.h"
#include "channels/LiveEnd-Summary/VTOLiveEndDialog.h"
#include "frontend-api/RUZOriravAPI.h"
#include "journal-records.hpp"

#include "velto-login/VTOLoginMainView.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>
#include <obs-host-api/obs-host-api.h>
#include <util/text-lookup.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace channel_data;

namespace outputs_test {
namespace {

// Values the store's signals carry, with the thread each came on.
class Heard {
public:
	void add(const QString &what)
	{
		std::lock_guard lock(mutex);
		items.push_back(what);
		threads.push_back(QThread::currentThread());
	}
	std::vector<QString> all() const
	{
		std::lock_guard lock(mutex);
		return items;
	}
	std::vector<QThread *> onThreads() const
	{
		std::lock_guard lock(mutex);
		return threads;
	}

private:
	mutable std::mutex mutex;
	std::vector<QString> items;
	std::vector<QThread *> threads;
};

int records_with(const std::string &message)
{
	int count = 0;
	for (const vto::test::Record &record : vto::test::journalRecords())
		if (record.value("message", "") == message)
			++count;
	return count;
}

QStringList g_debugLines;
void keep_debug_line(QtMsgType type, const QMessageLogContext &, const QString &message)
{
	// Other threads may write at the same time.
	if (type == QtDebugMsg && message.startsWith(" proc "))
		g_debugLines.append(message);
}

// The shipped English texts, read apart from the studio's own lookup.
lookup_t *g_texts = nullptr;
const char *shipped_text(const char *key)
{
	const char *text = nullptr;
	return g_texts && text_lookup_getstr(g_texts, key, &text) ? text : nullptr;
}

QJsonObject required_versions(const QJsonObject &entries)
{
	return QJsonObject{{"win64", QJsonObject{{"requiredVersion", entries}}}};
}

class ChannelStartupTest : public OutputsEngineTest {
protected:
	bool withMainFrame() const override { return true; }

	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		OutputsEngineTest::SetUp();
		if (HasFatalFailure())
			return;
		store = VTOChannelDataAPI::instance();
		if (!g_texts)
			g_texts = text_lookup_create(
				(vto::test::sourceDir() + "/data/velto-studio/locale/en-US.ini").toUtf8().constData());
		ASSERT_NE(g_texts, nullptr);
		vto_set_translate_cb(shipped_text);
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			questions.push_back(request);
			return answer;
		});
		// A record's end page runs modally: close it as it opens.
		QObject::connect(&pageCloser, &QTimer::timeout, [] {
			if (auto *page = qobject_cast<VTOLiveEndDialog *>(QApplication::activeModalWidget()))
				page->reject();
		});
		pageCloser.start(20);
	}
	void TearDown() override
	{
		pageCloser.stop();
		vto::alerts::clearHandler();
		vto_set_translate_cb(nullptr);
		if (store && !store->isExiting())
			store->clearAll();
		OutputsEngineTest::TearDown();
	}

	bool drain()
	{
		return vto_sync_invoke_for(
			store, [] {}, 5s);
	}
	void addChannel(const QString &uuid, const QString &platform, int userStatus, int type = ChannelType)
	{
		store->addChannelInfo(QVariantMap{{g_channelUUID, uuid},
						  {g_data_type, type},
						  {QStringLiteral("channel_name"), platform},
						  {g_channelUserStatus, userStatus},
						  {g_displayState, false}},
				      false);
		ASSERT_TRUE(drain());
	}

	VTOChannelDataAPI *store = nullptr;
	std::vector<vto::alerts::AlertRequest> questions;
	int answer = QDialogButtonBox::Cancel;
	QTimer pageCloser;
};

TEST_F(ChannelStartupTest, TheStripIsCreatedInTheMainFrameAndARecordingAloneGivesOnlyRecordStates)
{
	ASSERT_TRUE(initChannelUI());
	ASSERT_NE(frame->getChannelsArea(), nullptr);
	EXPECT_EQ(frame->getChannelsArea()->findChildren<VTOChannelsArea *>().size(), 1);

	// Shared with the slots: the store may still emit after the test.
	auto requested = std::make_shared<Heard>(), broadcast = std::make_shared<Heard>(),
	     recorded = std::make_shared<Heard>();
	QObject::connect(
		store, &VTOChannelDataAPI::sigTrySetRecordState, store,
		[requested](int state) { requested->add(QString::number(state)); }, Qt::DirectConnection);
	QObject::connect(
		store, &VTOChannelDataAPI::sigTrySetBroadcastState, store,
		[broadcast](int state) { broadcast->add(QString::number(state)); }, Qt::DirectConnection);
	QObject::connect(
		store, &VTOChannelDataAPI::recordingChanged, store,
		[recorded](int state) { recorded->add(QString::number(state)); }, Qt::DirectConnection);
	const int liveBefore = store->currentBroadcastState();

	window->DeferSaveEnd();
	window->ResetOutputs();
	BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
	ASSERT_NE(handler, nullptr);
	// As the record button starts and stops it.
	window->StartRecording();
	ASSERT_TRUE(waitFor("RecordingStart", 5s));
	ASSERT_TRUE(waitForOutputFrames(handler->fileOutput, framesPerSecond()));
	window->StopRecording();
	ASSERT_TRUE(waitFor("RecordingStop", 10s));
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const auto states = recorded->all();
			return std::find(states.begin(), states.end(), QString::number(RecordStopped)) != states.end();
		},
		5s));

	// Once each: one callback, registered once.
	EXPECT_EQ(requested->all(), (std::vector<QString>{"2", "3", "5", "6"}));
	const std::vector<QString> taken = recorded->all();
	ASSERT_GE(taken.size(), 4u);
	EXPECT_EQ(std::vector<QString>(taken.begin(), taken.begin() + 4), (std::vector<QString>{"2", "3", "5", "6"}));
	EXPECT_TRUE(broadcast->all().empty());
	EXPECT_EQ(store->currentBroadcastState(), liveBefore);
}

TEST_F(ChannelStartupTest, SignOutEmptiesTheStoreAndSavesItOnTheCallingThread)
{
	static QString home;
	home = vto::test::makeTempDir("config");
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", home.toUtf8().constData(), name);
	});
	const auto restore = qScopeGuard([] { vto_set_config_path(nullptr); });
	ASSERT_TRUE(initChannelUI());
	addChannel("{a}", "YouTube", Enabled);
	addChannel("{b}", "Twitch", Disabled);
	// Only an initialised store writes its cache.
	ASSERT_TRUE(vto_sync_invoke_for(
		store, [this] { store->setInitialized(true); }, 5s));
	const QString cache = getChannelCacheFilePath();
	ASSERT_GT(vto::test::readFile(cache).size(), 4);
	OBSFrontendCallbacks *api = window->Api();
	ASSERT_NE(api, nullptr);

	// Other host events leave the store alone.
	for (int event : {0, 2, 6, 7}) {
		api->dispatchHostEvent(event, {});
		EXPECT_EQ(store->channelCount(), 2) << event;
	}

	api->dispatchHostEvent(1, {});
	// At once, before any event loop turn, and after the records were emptied.
	EXPECT_TRUE(store->isEmpty());
	EXPECT_EQ(vto::test::readFile(cache), QByteArray(4, '\0')) << "a file of no records";
}

TEST_F(ChannelStartupTest, TheStartUpEventStartsTheStoreOnItsThreadUnderOneHold)
{
	ASSERT_TRUE(initChannelUI());
	addChannel("{a}", "YouTube", Disabled);
	auto order = std::make_shared<Heard>();
	QObject::connect(
		store, &VTOChannelDataAPI::holdOnChannelArea, store,
		[order](bool hold) { order->add(hold ? "hold" : "release"); }, Qt::DirectConnection);
	QObject::connect(
		store, &VTOChannelDataAPI::sigRefreshAllChannels, store, [order] { order->add("refresh"); },
		Qt::DirectConnection);
	QObject::connect(
		store, &VTOChannelDataAPI::toDoinitialize, store, [order] { order->add("initialised"); },
		Qt::DirectConnection);

	window->Api()->dispatchHostEvent(5, {});
	// The refresh and the custom channels' sync that follow hold and
	// release the area themselves; the last operation to end initialises
	// the store and then releases.
	const auto initialised_then_released = [](const std::vector<QString> &heard) {
		const auto at = std::find(heard.begin(), heard.end(), "initialised");
		return at != heard.end() && at + 1 != heard.end() && *(at + 1) == "release";
	};
	ASSERT_TRUE(vto::test::waitUntil([&] { return initialised_then_released(order->all()); }, 5s));
	const std::vector<QString> heard = order->all();
	ASSERT_GE(heard.size(), 3u);
	EXPECT_EQ(std::vector<QString>(heard.begin(), heard.begin() + 3),
		  (std::vector<QString>{"hold", "refresh", "release"}));
	EXPECT_EQ(std::count(heard.begin(), heard.end(), "refresh"), 1);
	EXPECT_EQ(std::count(heard.begin(), heard.end(), "initialised"), 1);
	for (QThread *thread : order->onThreads())
		EXPECT_EQ(thread, store->storeThread());
	EXPECT_TRUE(store->isInitilized());

	// Sub-process event 8: the scene list's handler, the channels', then the debug line.
	const QList<VTOIPCHandler::Handler> handlers = VTOIPCHandler::instance()->handlers(8);
	ASSERT_EQ(handlers.size(), 3);
	EXPECT_TRUE(VTOIPCHandler::instance()->handlers(3).isEmpty());
	const int sceneListAsked = records_with("scene list sub-process event 8 of 1 requested; not available yet");
	handlers[0](1, 8, {});
	EXPECT_EQ(records_with("scene list sub-process event 8 of 1 requested; not available yet"), sceneListAsked + 1);
	// Type 4 opens the channel with the chosen schedule: it is shown and selected.
	handlers[1](1, 8, {{"type", 4}, {"msg", QJsonObject{{g_channelUUID, "{a}"}, {"id", "schedule-1"}}}});
	ASSERT_TRUE(drain());
	EXPECT_EQ(store->getChannelUserStatus("{a}"), Enabled);
	EXPECT_TRUE(store->isChannelDisplayed("{a}"));

	// The debug line: one per message, the token masked.
	struct DebugCase {
		QVariantHash parameters;
		QString expected;
	};
	const DebugCase debugCases[] = {
		{QVariantHash{{"type", 3}, {"msg", QJsonObject{{"access_token", "tok-98765-secret"}, {"name", "Ann"}}}},
		 R"( proc   params  3  body  QJsonObject({"access_token":"****","name":"Ann"}))"},
		{QVariantHash{{"msg", QJsonObject{{"a", 1}}}}, R"( proc   params  0  body  QJsonObject({"a":1}))"},
		{QVariantHash{{"type", "x"}, {"msg", "not an object"}}, R"( proc   params  0  body  QJsonObject())"},
	};
	for (const DebugCase &debugCase : debugCases) {
		g_debugLines.clear();
		const QtMessageHandler previous = qInstallMessageHandler(keep_debug_line);
		handlers[2](1, 8, debugCase.parameters);
		qInstallMessageHandler(previous);
		ASSERT_EQ(g_debugLines.size(), 1);
		EXPECT_EQ(g_debugLines.first().toStdString(), debugCase.expected.toStdString());
	}

	// A second start-up event runs the start-up again, without a second pair of handlers.
	window->Api()->dispatchHostEvent(5, {});
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const auto again = order->all();
			return std::count(again.begin(), again.end(), "initialised") == 2;
		},
		5s));
	EXPECT_EQ(VTOIPCHandler::instance()->handlers(8).size(), 3);
}

TEST_F(ChannelStartupTest, TheVersionQuestionFollowsThePlatformPolicy)
{
	// The program is 4.4.2.618.
	const QJsonObject versions = required_versions(QJsonObject{
		{"youtube", QJsonObject{{"version", "4.4.3"}, {"needForceUpdate", false}}},
		{"Twitch", QJsonObject{{"version", "4.4.2.619"}, {"needForceUpdate", false}}},
		{"facebook", QJsonObject{{"version", "5.0"}, {"needForceUpdate", true}}},
		{"gavo", QJsonObject{{"version", "4.4.2.618"}, {"needForceUpdate", true}}},
	});
	const QString suggest = "A newer version of VeltoCast is recommended for %1. Update now?";
	const QString need = "%1 needs a newer version of VeltoCast to go live. Update now?";
	struct Case {
		const char *name;
		QStringList platforms;
		int answer;
		bool result;
		std::optional<QString> text; // none: no question
		bool updates;
	};
	const Case cases[] = {
		{"suggested, Cancel", {"YouTube"}, QDialogButtonBox::Cancel, true, suggest.arg("YouTube"), false},
		{"suggested, Yes", {"YouTube"}, QDialogButtonBox::Yes, false, suggest.arg("YouTube"), true},
		{"forced, Cancel", {"Facebook"}, QDialogButtonBox::Cancel, false, need.arg("Facebook"), false},
		{"forced, Yes", {"Facebook"}, QDialogButtonBox::Yes, false, need.arg("Facebook"), true},
		{"one forced among others",
		 {"YouTube", "Facebook"},
		 QDialogButtonBox::Cancel,
		 false,
		 need.arg("YouTube,Facebook"),
		 false},
		{"named in the default platforms' order",
		 {"YouTube", "Twitch"},
		 QDialogButtonBox::Cancel,
		 true,
		 suggest.arg("Twitch,YouTube"),
		 false},
		{"the required version itself", {"GAVO"}, QDialogButtonBox::Yes, true, std::nullopt, false},
		{"no policy entry", {"afreecaTV"}, QDialogButtonBox::Yes, true, std::nullopt, false},
		{"no platform", {}, QDialogButtonBox::Yes, true, std::nullopt, false},
	};
	// The download page the update hands over to is cancelled at once: the
	// studio stays as it was for the next case.
	VTOLoginMainView::setAnswerForTesting(201);
	const auto checks_made = [] {
		int count = 0;
		for (const vto::test::Record &record : vto::test::journalRecords())
			count += record.value("message", "").rfind("main view get check update result", 0) == 0;
		return count;
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		questions.clear();
		answer = c.answer;
		const int checks = checks_made();
		const int downloads = records_with("installer download page ended with 201");
		// Without a downloaded policy each platform name reloads the defaults.
		VTOSyncServerManager::instance()->initPlatformRequiredVersion(versions);

		EXPECT_EQ(checkPlatformVersionAndAlert(c.platforms, frame.get()), c.result);

		if (c.text) {
			ASSERT_EQ(questions.size(), 1u);
			EXPECT_EQ(questions[0].kind, "question");
			EXPECT_EQ(questions[0].title, "Alert");
			EXPECT_EQ(questions[0].message, *c.text);
			EXPECT_EQ(questions[0].buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::Cancel));
			EXPECT_EQ(questions[0].defaultButton, int(QDialogButtonBox::NoButton));
		} else {
			EXPECT_TRUE(questions.empty());
		}
		EXPECT_EQ(checks_made(), checks + (c.updates ? 1 : 0));
		EXPECT_EQ(records_with("installer download page ended with 201"), downloads + (c.updates ? 1 : 0));
	}
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
}

TEST_F(ChannelStartupTest, GoingLiveStopsOnAForcedUpdateAskedFromTheStoresThread)
{
	const QJsonObject versions =
		required_versions(QJsonObject{{"youtube", QJsonObject{{"version", "9.0"}, {"needForceUpdate", true}}}});
	struct Case {
		const char *name;
		QString platform;
		int type;
		bool passes;
		int questions;
	};
	const Case cases[] = {
		{"a selected platform channel that must update", "YouTube", ChannelType, false, 1},
		{"an address channel of the same name is not asked about", "YouTube", RTMPType, true, 0},
		{"a platform without an entry", "Twitch", ChannelType, true, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		store->clearAll();
		questions.clear();
		addChannel("{a}", c.platform, Enabled, c.type);
		VTOSyncServerManager::instance()->initPlatformRequiredVersion(versions);
		std::atomic<int> result{-1};
		// The store's thread asks; the main thread shows the question.
		QMetaObject::invokeMethod(
			store, [&result] { result = checkChannelsBeforeStreaming() ? 1 : 0; }, Qt::QueuedConnection);
		ASSERT_TRUE(vto::test::waitUntil([&] { return result.load() >= 0; }, 5s));
		EXPECT_EQ(result.load(), c.passes ? 1 : 0);
		EXPECT_EQ(int(questions.size()), c.questions);
	}
}

// Its own process: the store ends.
TEST_F(ChannelStartupTest, AnExitWhileTheNoChannelWarningIsOpenIsNotHeldUpByIt)
{
	QThread *storeThread = store->storeThread();
	ASSERT_NE(storeThread, nullptr);
	std::thread exiter;
	std::optional<bool> exitingAtOnce;
	QStringList warnings;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
		warnings << request.message;
		// The studio is told to exit while the warning is open.
		exiter = std::thread([this] { store->exitApi(); });
		exitingAtOnce = vto::test::waitUntil([this] { return store->isExiting(); }, 3s);
		return int(QDialogButtonBox::Ok);
	});
	// No channel is selected: the store's thread has the main thread warn.
	std::atomic<int> result{-1};
	QMetaObject::invokeMethod(
		store, [&result] { result = checkChannelsBeforeStreaming() ? 1 : 0; }, Qt::QueuedConnection);
	ASSERT_TRUE(vto::test::waitUntil([&] { return result.load() >= 0; }, 10s));
	EXPECT_EQ(result.load(), 0);
	EXPECT_EQ(warnings.size(), 1);
	ASSERT_TRUE(exitingAtOnce.has_value());
	EXPECT_TRUE(*exitingAtOnce) << "the exit waited for the warning to close";
	// Bounded: the exit waits for each thread of the store at most its bound.
	exiter.join();
	EXPECT_TRUE(storeThread->isFinished());
}

// Its own process: the store ends.
TEST_F(ChannelStartupTest, TheExitEventEndsTheStoreWhileARefreshKeepsItsThreadBusy)
{
	ASSERT_TRUE(initChannelUI());
	QThread *storeThread = store->storeThread();
	ASSERT_NE(storeThread, nullptr);
	std::atomic<bool> refreshing{false};
	// A refresh that goes on until the store is told to exit, 30 s at most.
	QMetaObject::invokeMethod(
		store,
		[this, &refreshing] {
			refreshing = true;
			QElapsedTimer clock;
			clock.start();
			while (!store->isExiting() && clock.elapsed() < 30000)
				QThread::yieldCurrentThread();
		},
		Qt::QueuedConnection);
	ASSERT_TRUE(vto::test::waitUntil([&] { return refreshing.load(); }, 5s));

	QElapsedTimer clock;
	clock.start();
	obs_host_dispatch_event(OBS_FRONTEND_EVENT_EXIT);
	EXPECT_LT(clock.elapsed(), 10000) << "the exit waited for the refresh";
	EXPECT_TRUE(store->isExiting());
	EXPECT_TRUE(storeThread->isFinished());
	EXPECT_EQ(records_with("channel store ended"), 1);
}

} // namespace
} // namespace outputs_test
