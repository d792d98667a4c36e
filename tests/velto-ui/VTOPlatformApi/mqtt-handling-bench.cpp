// Hand-run (under xvfb-run): 1,000 distinct stat payloads published to a
// private mosquitto, through the live's client and onMqttMessage into the
// channel store's counters; against the floor measured in the same run, the
// same 1,000 counter writes made to the store directly. Prints both and the
// ratio.

#include "mqtt-handling-fixture.hpp"

#include <harness/engine.h>

#include <QApplication>

#include <chrono>
#include <cstdio>

using namespace live_test;
using Clock = std::chrono::steady_clock;

namespace {

// Also the value carried by the last payload, which the arrival check waits to see in the store.
constexpr int k_payloads = 1000;
constexpr const char *k_pass = "Bench-Pass-1000";

// Runs the event loop until done() holds or the time is up, and tells which of the two it was.
// Messages and store updates are delivered through events, so a plain sleep would hold them back.
template<typename Pred> bool spin(Pred done, std::chrono::seconds bound = std::chrono::seconds(120))
{
	const auto end = Clock::now() + bound;
	while (!done()) {
		if (Clock::now() > end)
			return false;
		QCoreApplication::processEvents(QEventLoop::AllEvents);
	}
	return true;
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
		// The folder is static, so it is made on the first call and each later name resolves
		// inside that same folder.
		static const QString folder = vto::test::makeTempDir("bench-config");
		return std::snprintf(buffer, size, "%s/%s", folder.toUtf8().constData(), name);
	});
	vto::test::MqttBroker broker;
	if (!broker.start("client", k_pass)) {
		std::fprintf(stderr, "mosquitto did not start\n");
		return 1;
	}
	const QString settings = vto::test::makeTempDir("bench-service") + "/service-settings.ini";
	vto::test::writeFile(settings, QStringLiteral("[mqtt]\nhost=127.0.0.1\nport=%1\npassword=%2\n")
					       .arg(broker.port())
					       .arg(k_pass)
					       .toUtf8());
	vto::settings::useFile(settings);

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	VTOPlatformApi *api = VTOPlatformApi::instance();
	store->connectUIsignals();
	api->initialize();
	std::map<std::string, Script> scripts;
	api->setPlatformFactory([&](int type) -> VTOPlatformBase * {
		auto *platform = new HookPlatform(type, &scripts);
		// Answering 1 lets the core go on to write the counters. With 0 the viewers would not
		// change and the wait below would run out.
		platform->handles = 1;
		return platform;
	});
	const QString uuid = QStringLiteral("{yt}");
	store->addChannelInfo(QVariantMap{{g_channelUUID, uuid},
					  {g_data_type, ChannelType},
					  {"channel_name", "YouTube"},
					  {"fix_platform_name", "YouTube"},
					  {g_channelStatus, Valid},
					  {g_channelUserStatus, Enabled}},
			      true);
	// The platform object appears some time after the channel is added, and onActive needs it, so
	// the loop runs until it exists.
	spin([&] { return api->getExistedPlatformById(uuid) != nullptr; });
	api->onActive(uuid);

	VTOPlatformVelto::instance()->setLiveSeq(false, 77);
	api->startMqttOfOutput(DualOutputHorizontal);
	// The broker does not hand earlier messages to a later subscriber, so publishing has to wait
	// for the subscription.
	if (!broker.waitSubscribed("velto/live/77/pub/stat", std::chrono::seconds(10))) {
		std::fprintf(stderr, "the client did not subscribe\n");
		return 1;
	}
	const auto viewers = [&] { return store->getChannelInfo(uuid).value(g_viewers).toLongLong(); };

	const auto start = Clock::now();
	for (int i = 1; i <= k_payloads; ++i)
		vto::test::mqttPublish(
			broker.port(), "client", k_pass, "velto/live/77/pub/stat",
			QStringLiteral(R"({"youtube":{"likeCount":%1,"viewCount":%1}})").arg(i).toUtf8());
	// The numbers run from 1 to 1,000, so no payload is a repeat that the core would ignore, and
	// the viewer count of the last one marks the end. The time taken includes the publishing
	// itself.
	const bool arrived = spin([&] { return viewers() == k_payloads; });
	const double handled = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

	const auto floorStart = Clock::now();
	for (int i = 1; i <= k_payloads; ++i) {
		// Each payload sets two counters, so each round here makes two writes, 2,000 in all.
		store->setChannelInfoValue(uuid, g_viewers, qint64(i));
		store->setChannelInfoValue(uuid, g_likes, qint64(i));
	}
	const double floor = std::chrono::duration<double, std::milli>(Clock::now() - floorStart).count();

	std::printf("%d stat payloads via mosquitto into the store: %.1f ms%s\n", k_payloads, handled,
		    arrived ? "" : " (not all arrived)");
	std::printf("%d direct store writes of the same counters:   %.1f ms\n", k_payloads, floor);
	std::printf("ratio: %.1f\n", floor > 0 ? handled / floor : 0.0);
	api->stopMqtt(DualOutputBoth);
	// The predicate is never true, so this runs the loop for a full second and lets the stopped
	// client finish before the engine is shut down.
	spin([] { return false; }, std::chrono::seconds(1));
	vto::settings::useFile({});
	store->exitApi();
	vto::test::shutdownEngine();
	return arrived ? 0 : 1;
}
