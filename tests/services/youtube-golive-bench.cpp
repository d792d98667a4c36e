// Hand-run (under xvfb-run): a YouTube go-live through the fake YouTube, its
// live-information dialog answered with OK as soon as OK can be pressed, from
// the live-state request to nginx-rtmp's publish call for the stream key the
// fake gave; against the floor measured in the same run, one custom RTMP
// channel's go-live to the same nginx, to the publish call for its key. Both
// go through the same main window, platform core and local back end. Each
// block starts with a warm-up round that is not counted; each live ends before
// the next round. Prints mean, standard deviation, least and most of both, the
// ratio of the means, and where the time of a round goes (the platform core's
// statuses).
//
//   taskset -c 2-5 xvfb-run -a -s "-screen 0 1920x1080x24" build-ci/tests/bin/youtube-golive-bench [rounds] | grep ^bench:
// (rounds: 10 when not given; the engine's log shares the output)
//
// Measured 2026-12-28 under taskset -c 2-5, 10 rounds each, CI build, Xvfb
// with llvmpipe, on a shared 15-core AMD EPYC (2.4 GHz, 23 GB, Debian 12;
// load average 3 to 4 from other work):
//   custom RTMP go-live to publish (floor): mean 161.6 ms, sd 22.6 (118.5 to 179.2)
//   YouTube go-live to publish:             mean 190.7 ms, sd 7.5 (180.5 to 202.7)
//   ratio of the means 1.18 (1.11 to 1.18 over six such runs)
// The YouTube go-live's extra ~30 ms is the dialog (shown at ~6 ms, OK at
// once) and the four new-broadcast requests (prepared at ~27 ms against ~4);
// from the engine output's "starting" to its publish both take ~150 ms.

#include "fake-youtube.h"
#include "ingest.h"
#include "outputs-fixture.hpp"
#include "platform-driver.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoBase.h"
#include "VTOPlatformApi/youtube/VTOPlatformYoutube.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <velto-backend/backend.h>

#include <harness/test-env.h>

#include <host-api/alert-sink.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QEvent>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;
using namespace channel_data;
using Clock = std::chrono::steady_clock;
using vto::services::FakeYoutube;
using vto::services::Ingest;
using vto::services::PlatformTestDriver;
using vto::services::PublishEvent;
using vto::services::YoutubeChannel;

namespace {

int g_rounds = 10;

const YoutubeChannel k_bench_channel{"UCgolive-bench", "ya29.golive-bench-token", "1//golive-bench-refresh"};
constexpr const char *k_bench_youtube_uuid = "{golive-bench-youtube}";
constexpr const char *k_bench_rtmp_uuid = "{golive-bench-rtmp}";

double msBetween(Clock::time_point from, Clock::time_point to)
{
	return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Figures {
	double mean = 0;
	double deviation = 0;
	double least = 0;
	double most = 0;
};

Figures figuresOf(const std::vector<double> &values)
{
	Figures out;
	if (values.empty())
		return out;
	double sum = 0;
	for (double value : values)
		sum += value;
	out.mean = sum / double(values.size());
	double squares = 0;
	for (double value : values)
		squares += (value - out.mean) * (value - out.mean);
	out.deviation = values.size() > 1 ? std::sqrt(squares / double(values.size() - 1)) : 0.0;
	out.least = *std::min_element(values.begin(), values.end());
	out.most = *std::max_element(values.begin(), values.end());
	return out;
}

// Presses a dialog's OK the moment it is enabled and shown: no polling, so
// the answer adds nothing but the event that enabled it.
class GoLiveBenchOkPresser : public QObject {
public:
	explicit GoLiveBenchOkPresser(QAbstractButton *button) : QObject(button), button(button)
	{
		button->installEventFilter(this);
		pressIfReady();
	}
	static void answer(VTOLiveInfoBase *dialog, Clock::time_point *pressedAt)
	{
		auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("okButton"));
		if (!ok) {
			std::fprintf(stderr, "the dialog has no OK button\n");
			dialog->reject();
			return;
		}
		auto *presser = new GoLiveBenchOkPresser(ok);
		presser->pressedAt = pressedAt;
		presser->pressIfReady();
	}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (watched == button && (event->type() == QEvent::EnabledChange || event->type() == QEvent::Show))
			QMetaObject::invokeMethod(
				this, [this] { pressIfReady(); }, Qt::QueuedConnection);
		return false;
	}

private:
	void pressIfReady()
	{
		if (!button || done || !pressedAt || !button->isEnabled() || !button->isVisible())
			return;
		done = true;
		*pressedAt = Clock::now();
		button->click();
	}

	QPointer<QAbstractButton> button;
	Clock::time_point *pressedAt = nullptr;
	bool done = false;
};

// One round's moments, from the live-state request on.
struct Round {
	Clock::time_point asked;
	Clock::time_point dialogShown;
	Clock::time_point okPressed;
	std::map<int, Clock::time_point> statuses; // first entry of each status
	std::map<int, Clock::time_point> states;   // the store's live states, likewise
	// The engine's stream output: its start asked, connected and capturing.
	Clock::time_point outputStarting;
	Clock::time_point outputActivated;
	Clock::time_point published;
	QString key; // the stream key nginx was given
};

class GoLiveBench : public outputs_test::OutputsEngineTest {
protected:
	void SetUp() override
	{
		vto::test::app();
		ingest = Ingest::shared();
		ASSERT_TRUE(ingest) << "nginx-rtmp did not start";
		ingest->clearPublished();
		listener = ingest->listen([this](const PublishEvent &event) {
			if (!event.started)
				return;
			const Clock::time_point now = Clock::now();
			std::lock_guard<std::mutex> lock(publishLock);
			publishes.emplace(event.streamKey, now);
		});
		ASSERT_TRUE(youtube.start());
		youtube.setIngest(ingest);
		youtube.addChannel(k_bench_channel);
		ASSERT_GT(backend.start(), 0);
		const QString settingsPath = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeLiveServiceSettings(settingsPath, 5000));
		ASSERT_TRUE(youtube.writeSettings(settingsPath, true));
		vto::settings::useFile(settingsPath);
		VTOLoginUserInfo::instance()->setUserInfo(
			QJsonObject{{"QUIB_SES", "ses-bench"}, {"QUIB_CHK", "chk-bench"}});
		OutputsEngineTest::SetUp();
		// Start-up done: the window's front-end events reach their listeners.
		window->DeferSaveEnd();
		window->ResetOutputs();
		set("Output", "Reconnect", int64_t(0));
		vto::alerts::setHandler([](const vto::alerts::AlertRequest &request) {
			std::fprintf(stderr, "alert: %s\n", request.message.toUtf8().constData());
			return int(QDialogButtonBox::Ok);
		});
		api = VTOPlatformApi::instance();
		store = VTOChannelDataAPI::instance();
		store->connectUIsignals();
		followOutputEventsWhile(window.get());
		ASSERT_TRUE(api->initialize());
		driver = std::make_unique<PlatformTestDriver>();
		driver->answerDialogs(PlatformTestDriver::Press::Nothing, [this](VTOLiveInfoBase *dialog) {
			current.dialogShown = Clock::now();
			GoLiveBenchOkPresser::answer(dialog, &current.okPressed);
		});
		statusConnection = QObject::connect(
			api, &VTOPlatformApi::liveStatusChanged, api,
			[this](int status) { current.statuses.emplace(status, Clock::now()); }, Qt::DirectConnection);
		// The store's thread changes its state.
		stateConnection = QObject::connect(
			store, &VTOChannelDataAPI::liveStateChanged, api,
			[this](int state) {
				const Clock::time_point now = Clock::now();
				std::lock_guard<std::mutex> lock(publishLock);
				current.states.emplace(state, now);
			},
			Qt::DirectConnection);
	}
	void TearDown() override
	{
		QObject::disconnect(statusConnection);
		QObject::disconnect(stateConnection);
		if (driver && api && api->getLiveStatus() != VTOPlatformApi::Normal)
			driver->endLive();
		driver.reset();
		if (ingest)
			ingest->unlisten(listener);
		vto::alerts::clearHandler();
		OutputsEngineTest::TearDown();
		VTOLoginUserInfo::instance()->clear();
		vto::settings::useFile({});
		backend.stop();
		youtube.stop();
	}

	bool publishedAt(const QString &key, Clock::time_point *at)
	{
		return vto::test::waitUntil(
			[&] {
				std::lock_guard<std::mutex> lock(publishLock);
				auto found = publishes.find(key);
				if (found == publishes.end())
					return false;
				*at = found->second;
				return true;
			},
			30s);
	}
	// Stopped, and the stopped output no longer counts as alive.
	bool idle()
	{
		return vto::test::waitUntil(
			[&] {
				BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler();
				return !window->StreamingActive() && api->getLiveStatus() == VTOPlatformApi::Normal &&
				       store->currentBroadcastState() == LiveReady &&
				       !(handler && window->hasStreamOutput(handler->streamOutput));
			},
			30s);
	}
	// One go-live to the publish call of the key `keyOf` names once live.
	// False (with the reason printed) when it did not get there.
	template<typename KeyOf> bool round(KeyOf keyOf, Round *out)
	{
		{
			std::lock_guard<std::mutex> lock(publishLock);
			current = Round{};
		}
		// The output the previous round made (the first round makes it),
		// held while its signals are watched.
		OBSOutputAutoRelease output;
		if (BasicOutputHandler *handler = window->OutputHandler()->horizontalHandler())
			output = obs_output_get_ref(handler->streamOutput.get());
		if (output) {
			signal_handler_t *outputSignals = obs_output_get_signal_handler(output);
			signal_handler_connect(outputSignals, "starting", onOutputStarting, this);
			signal_handler_connect(outputSignals, "activate", onOutputActivate, this);
		}
		current.asked = Clock::now();
		const bool live = driver->goLive();
		if (output) {
			signal_handler_t *outputSignals = obs_output_get_signal_handler(output);
			signal_handler_disconnect(outputSignals, "starting", onOutputStarting, this);
			signal_handler_disconnect(outputSignals, "activate", onOutputActivate, this);
		}
		if (!live) {
			std::fprintf(stderr, "the go-live did not reach status 4 (status %d)\n", api->getLiveStatus());
			return false;
		}
		const QString key = keyOf();
		Clock::time_point at;
		if (key.isEmpty() || !publishedAt(key, &at)) {
			std::fprintf(stderr, "nginx never saw the stream key\n");
			return false;
		}
		current.published = at;
		current.key = key;
		{
			std::lock_guard<std::mutex> lock(publishLock);
			*out = current;
		}
		if (!driver->endLive()) {
			std::fprintf(stderr, "the live did not end\n");
			return false;
		}
		return idle();
	}
	static void onOutputStarting(void *data, calldata_t *)
	{
		auto *self = static_cast<GoLiveBench *>(data);
		const Clock::time_point now = Clock::now();
		std::lock_guard<std::mutex> lock(self->publishLock);
		self->current.outputStarting = now;
	}
	static void onOutputActivate(void *data, calldata_t *)
	{
		auto *self = static_cast<GoLiveBench *>(data);
		const Clock::time_point now = Clock::now();
		std::lock_guard<std::mutex> lock(self->publishLock);
		self->current.outputActivated = now;
	}
	static void printFigures(const char *what, const std::vector<double> &values)
	{
		const Figures f = figuresOf(values);
		std::printf("bench: %-40s mean %7.1f ms, sd %6.1f, least %7.1f, most %7.1f (%d rounds)\n", what, f.mean,
			    f.deviation, f.least, f.most, int(values.size()));
	}
	static double phase(const Round &r, Clock::time_point from, int status)
	{
		auto found = r.statuses.find(status);
		return found == r.statuses.end() ? -1.0 : msBetween(from, found->second);
	}

	Ingest *ingest = nullptr;
	int listener = 0;
	std::mutex publishLock;
	std::map<QString, Clock::time_point> publishes;
	FakeYoutube youtube;
	vto::backend::Backend backend;
	VTOPlatformApi *api = nullptr;
	VTOChannelDataAPI *store = nullptr;
	std::unique_ptr<PlatformTestDriver> driver;
	QMetaObject::Connection statusConnection;
	QMetaObject::Connection stateConnection;
	Round current;
};

TEST_F(GoLiveBench, YoutubeGoLiveToFirstBytesAgainstACustomRtmpGoLive)
{
	// The floor: one custom RTMP channel, a fresh key each round.
	store->addChannelInfo(QVariantMap{{g_channelUUID, k_bench_rtmp_uuid},
					  {g_data_type, RTMPType},
					  {"channel_name", "Bench RTMP"},
					  {g_channelStatus, Valid},
					  {g_channelUserStatus, Enabled},
					  {g_channelDualOutput, NoSet},
					  {g_channelRtmpUrl, ingest->url("live")},
					  {g_streamKey, "rtmp-warm"}},
			      false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->isChannelInfoExists(k_bench_rtmp_uuid); }, 5s));
	store->setChannelInfoValue<int>(k_bench_rtmp_uuid, g_channelDualOutput, NoSet);
	api->onActive(k_bench_rtmp_uuid);
	ASSERT_EQ(api->activePlatformCount(), 1);

	std::vector<Round> rtmpRounds;
	for (int n = 0; n <= g_rounds; ++n) {
		const QString key = n == 0 ? QStringLiteral("rtmp-warm") : QStringLiteral("rtmp%1").arg(n);
		store->setChannelInfoValue<QString>(k_bench_rtmp_uuid, g_streamKey, key);
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return store->getChannelInfo(k_bench_rtmp_uuid).value(g_streamKey) == key; }, 5s));
		Round r;
		ASSERT_TRUE(round([&] { return key; }, &r)) << "custom RTMP round " << n;
		if (n > 0)
			rtmpRounds.push_back(r);
	}
	store->removeChannelInfo(k_bench_rtmp_uuid);
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return !store->isChannelInfoExists(k_bench_rtmp_uuid) && api->activePlatformCount() == 0; }, 5s));

	// YouTube: the same nginx under the key the fake gives each new broadcast.
	ASSERT_TRUE(driver->seedYoutubeChannel(k_bench_youtube_uuid, k_bench_channel, "Bench"));
	ASSERT_EQ(api->activePlatformCount(), 1);
	VTOPlatformYoutube *platform = api->getPlatformYoutube();
	ASSERT_TRUE(platform);
	std::vector<Round> youtubeRounds;
	QStringList keys;
	for (int n = 0; n <= g_rounds; ++n) {
		const int dialogsBefore = driver->dialogsShown();
		Round r;
		ASSERT_TRUE(round([&] { return QString::fromStdString(platform->streamKey); }, &r))
			<< "YouTube round " << n << ": " << youtube.routes().join(", ").toStdString();
		ASSERT_EQ(driver->dialogsShown(), dialogsBefore + 1) << "YouTube round " << n;
		ASSERT_FALSE(r.key.isEmpty() || keys.contains(r.key))
			<< "YouTube round " << n << " streamed under no new key";
		keys << r.key;
		if (n > 0)
			youtubeRounds.push_back(r);
	}
	ASSERT_EQ(youtube.broadcastIds().size(), g_rounds + 1) << "one new broadcast a round";

	std::vector<double> floor;
	std::vector<double> live;
	for (const Round &r : rtmpRounds)
		floor.push_back(msBetween(r.asked, r.published));
	for (const Round &r : youtubeRounds)
		live.push_back(msBetween(r.asked, r.published));
	std::printf("bench: rounds: %d each, after one warm-up round each\n", g_rounds);
	printFigures("custom RTMP go-live to publish (floor):", floor);
	printFigures("YouTube go-live to publish:", live);
	const double floorMean = figuresOf(floor).mean;
	std::printf("bench: ratio YouTube / floor (means): %.2f\n",
		    floorMean > 0 ? figuresOf(live).mean / floorMean : 0.0);

	// Where a round's time goes, from the request: status 1 (preparing),
	// 2 (prepared), 3 (starting), 4 (live); the YouTube dialog in between.
	const auto breakdown = [&](const char *what, const std::vector<Round> &rounds, bool dialog) {
		std::vector<double> shown, pressed, prepared, starting, living, published;
		for (const Round &r : rounds) {
			if (dialog) {
				shown.push_back(msBetween(r.asked, r.dialogShown));
				pressed.push_back(msBetween(r.asked, r.okPressed));
			}
			prepared.push_back(phase(r, r.asked, 2));
			starting.push_back(phase(r, r.asked, 3));
			living.push_back(phase(r, r.asked, 4));
			published.push_back(msBetween(r.asked, r.published));
		}
		std::printf("bench: %s, from the request (means, ms):", what);
		if (dialog)
			std::printf(" dialog shown %.1f, OK pressed %.1f,", figuresOf(shown).mean,
				    figuresOf(pressed).mean);
		std::printf(" status 2 %.1f, status 3 %.1f, status 4 %.1f, publish %.1f\n", figuresOf(prepared).mean,
			    figuresOf(starting).mean, figuresOf(living).mean, figuresOf(published).mean);
		std::vector<double> starting_, activated;
		for (const Round &r : rounds)
			if (r.outputStarting != Clock::time_point{}) {
				starting_.push_back(msBetween(r.asked, r.outputStarting));
				activated.push_back(msBetween(r.asked, r.outputActivated));
			}
		std::printf(
			"bench: %s, the stream output from the request (means, ms): starting %.1f, activated %.1f\n",
			what, figuresOf(starting_).mean, figuresOf(activated).mean);
		std::printf("bench: %s, the store's live states from the request (means, ms):", what);
		for (int state : {1, 2, 3, 4}) {
			std::vector<double> at;
			for (const Round &r : rounds)
				if (auto found = r.states.find(state); found != r.states.end())
					at.push_back(msBetween(r.asked, found->second));
			if (!at.empty())
				std::printf(" %d: %.1f", state, figuresOf(at).mean);
		}
		std::printf("\n");
	};
	breakdown("custom RTMP", rtmpRounds, false);
	breakdown("YouTube", youtubeRounds, true);
}

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (argc > 1)
		g_rounds = std::max(1, std::atoi(argv[1]));
	const int result = RUN_ALL_TESTS();
	// Before the statics go: the application's widgets still use them.
	vto::test::releaseApp();
	return result;
}
