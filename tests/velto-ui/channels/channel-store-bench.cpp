// Hand-run: how fast eight threads read 100 channels while the store's thread
// writes 1,000 times a second, against the same readers with no writer (the
// floor, measured in the same run). Prints both rates, their ratio and the
// latency of a posted write.

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace channel_data;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int k_channels = 100;
constexpr int k_readers = 8;
constexpr auto k_phase = std::chrono::seconds(3);

double read_rate(VTOChannelDataAPI *store, const QStringList &uuids, bool withWriter, std::vector<double> &latencies)
{
	std::atomic<bool> stop{false};
	std::atomic<long long> reads{0};
	std::vector<std::thread> readers;
	for (int r = 0; r < k_readers; ++r) {
		readers.emplace_back([&, r] {
			long long local = 0;
			int i = r;
			while (!stop.load(std::memory_order_relaxed)) {
				const QString &uuid = uuids[i++ % k_channels];
				local += store->getChannelInfoValue<int>(uuid, g_displayOrder, -1) >= 0;
				local += store->getChannelInfo(uuid).size() > 0;
				local += store->getChannelStatus(uuid) == 7;
			}
			reads += local;
		});
	}

	std::thread writer;
	if (withWriter) {
		writer = std::thread([&] {
			int n = 0;
			auto next = Clock::now();
			while (!stop.load()) {
				next += std::chrono::milliseconds(1);
				const auto posted = Clock::now();
				const QString uuid = uuids[n++ % k_channels];
				QMetaObject::invokeMethod(
					store,
					[store, uuid, posted, n, &latencies] {
						store->setChannelInfoValue<int>(uuid, g_displayOrder, n);
						latencies.push_back(
							std::chrono::duration<double, std::micro>(Clock::now() - posted)
								.count());
					},
					Qt::QueuedConnection);
				std::this_thread::sleep_until(next);
			}
		});
	}

	const auto begin = Clock::now();
	std::this_thread::sleep_for(k_phase);
	stop = true;
	for (auto &t : readers)
		t.join();
	if (writer.joinable())
		writer.join();
	const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
	return static_cast<double>(reads.load()) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QStringList uuids;
	for (int i = 0; i < k_channels; ++i) {
		const QString uuid = QStringLiteral("{bench-%1}").arg(i, 3, 10, QLatin1Char('0'));
		uuids << uuid;
		store->addChannelInfo({{g_channelUUID, uuid},
				       {g_data_type, 1},
				       {QStringLiteral("channel_name"), QStringLiteral("Twitch")},
				       {g_displayOrder, i},
				       {g_channelStatus, 7}},
				      false);
	}

	std::vector<double> none;
	const double floor = read_rate(store, uuids, false, none);
	std::vector<double> latencies;
	latencies.reserve(10000);
	const double loaded = read_rate(store, uuids, true, latencies);
	// Let the last posted writes land before reading their times.
	QMetaObject::invokeMethod(
		store, [] {}, Qt::BlockingQueuedConnection);

	std::sort(latencies.begin(), latencies.end());
	const auto at = [&](double q) {
		return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(q * (latencies.size() - 1))];
	};
	std::printf("readers alone (floor): %.0f reads/s\n", floor);
	std::printf("readers with 1000 writes/s: %.0f reads/s\n", loaded);
	std::printf("ratio loaded/floor: %.3f\n", floor > 0 ? loaded / floor : 0.0);
	std::printf("writes done: %zu, latency median %.0f us, p99 %.0f us, max %.0f us\n", latencies.size(), at(0.5),
		    at(0.99), at(1.0));
	store->exitApi();
	return 0;
}
