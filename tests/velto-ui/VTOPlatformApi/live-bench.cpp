// Hand-run (under xvfb-run): a live-state request until the platform core's
// status 4, with six fake platforms that answer at once, mean of 100 runs;
// against the floor measured in the same run, as many queued hops between
// the store's thread and the main thread doing nothing. Prints both and the
// ratio.

#include "live-fixture.hpp"

#include <harness/engine.h>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdio>

using namespace live_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int k_runs = 100;
constexpr int k_platforms = 6;
// The crossings one request makes before status 4: the request, the start
// check and its answer, the go, the prepared reaction, the stream start and
// its answer, the started event's state request.
constexpr int k_hops = 8;

template<typename Pred> void spin(Pred done)
{
	while (!done())
		QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// One hop, then the next from the other side: to the store first, back on
// the main thread after an even count.
void hop(QObject *store, QObject *main, int left, std::atomic<bool> *done)
{
	if (left == 0) {
		*done = true;
		return;
	}
	QObject *to = (k_hops - left) % 2 == 0 ? store : main;
	QMetaObject::invokeMethod(
		to, [=] { hop(store, main, left - 1, done); }, Qt::QueuedConnection);
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	if (!vto::test::startEngineOnX11() || !vto::test::resetVideo(1280, 720)) {
		std::fprintf(stderr, "needs the X server (run under xvfb-run)\n");
		return 1;
	}
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		static const QString folder = vto::test::makeTempDir("bench-config");
		return std::snprintf(buffer, size, "%s/%s", folder.toUtf8().constData(), name);
	});
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	VTOPlatformApi *api = VTOPlatformApi::instance();
	store->connectUIsignals();
	api->initialize();
	FakeMainWindow window;
	setChannelCommandsMainWindow(&window);
	std::map<std::string, Script> scripts;
	api->setPlatformFactory([&](int type) -> VTOPlatformBase * { return new FakePlatform(type, &scripts); });
	api->setOutputCounter([](int) {});
	int ended = 0;
	QObject::connect(api, &VTOPlatformApi::liveEnded, api, [&](bool, bool) { ++ended; });

	for (int i = 0; i < k_platforms; ++i) {
		const QString uuid = QString("{p%1}").arg(i);
		store->addChannelInfo(QVariantMap{{g_channelUUID, uuid},
						  {g_data_type, RTMPType},
						  {"channel_name", QString("P%1").arg(i)},
						  {g_channelStatus, Valid},
						  {g_channelUserStatus, Enabled},
						  {g_displayOrder, i},
						  {g_channelRtmpUrl, "rtmp://127.0.0.1/live"},
						  {g_streamKey, uuid}},
				      true);
	}
	spin([&] { return int(api->getAllPlatforms().size()) == k_platforms; });
	for (int i = 0; i < k_platforms; ++i)
		api->onActive(QString("{p%1}").arg(i));

	double liveTotal = 0;
	for (int run = 0; run < k_runs; ++run) {
		const auto start = Clock::now();
		emit store->sigTrySetBroadcastState(LiveGo);
		spin([&] { return api->getLiveStatus() == VTOPlatformApi::Living; });
		liveTotal += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
		const int before = ended;
		emit store->sigTrySetBroadcastState(LiveStopGo);
		spin([&] { return ended > before && store->currentBroadcastState() == LiveReady; });
	}

	double hopTotal = 0;
	for (int run = 0; run < k_runs; ++run) {
		std::atomic<bool> done{false};
		const auto start = Clock::now();
		hop(store, &window, k_hops, &done);
		spin([&] { return done.load(); });
		hopTotal += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
	}

	const double live = liveTotal / k_runs;
	const double floor = hopTotal / k_runs;
	std::printf("live-state request to status 4, %d platforms: %.1f us (mean of %d)\n", k_platforms, live, k_runs);
	std::printf("%d queued hops store <-> main doing nothing:   %.1f us (mean of %d)\n", k_hops, floor, k_runs);
	std::printf("ratio: %.2f\n", floor > 0 ? live / floor : 0.0);
	store->exitApi();
	vto::test::shutdownEngine();
	return 0;
}
