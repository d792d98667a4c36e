// Hand-run: the TORVU TV platform turning a 200-channel list of the fake
// into records (200 emblem downloads as one batch, then the user
// information), mean of 20 runs; against the floor measured in the same
// run, the same 200 emblems fetched at once by one plain
// QNetworkAccessManager. Prints both, the ratio, and the same downloads as
// a bare libwebfetch batch (what the library itself costs).

#include "fake-torvutv.h"

#include "VTOPlatformApi/torvutv/VTOPlatformTorvuTV.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <libwebfetch/requests.h>
#include <libwebfetch/webfetch.h>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int k_channels = 200;
constexpr int k_runs = 20;
constexpr int k_warm_up = 2;

// The loop keeps asking for events without a pause, so the end of a run is noticed at once. It has
// no time limit.
template<typename Pred> void spin(Pred done)
{
	while (!done())
		QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	// The callback below has no captures, so the folder it names must have static storage.
	static QTemporaryDir folder;
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", folder.path().toUtf8().constData(), name);
	});
	vto::services::FakeTorvuTV fake;
	if (!fake.start()) {
		std::fprintf(stderr, "the fake TORVU TV did not start\n");
		return 1;
	}
	// Two descriptions of the same channels: this list is what the fake knows, and meta is the
	// reply body handed straight to the platform.
	QList<vto::services::TorvuChannel> channels;
	QJsonArray meta;
	QStringList emblems;
	for (int i = 0; i < k_channels; ++i) {
		const QString id = QStringLiteral("ch-%1").arg(i);
		channels.append({id, QStringLiteral("Channel %1").arg(i), {}});
		// Every channel has its own emblem address, so a run has 200 different files to fetch.
		const QString emblem = fake.baseUrl() + QStringLiteral("/emblems/%1.png").arg(id);
		emblems << emblem;
		meta.append(QJsonObject{{"channelId", id}, {"channelName", id}, {"channelEmblem", emblem}});
	}
	fake.setChannels(channels);
	const QString settings = folder.path() + "/service-settings.ini";
	QFile file(settings);
	if (!file.open(QIODevice::WriteOnly))
		return 1;
	file.write(fake.settingsText());
	file.close();
	vto::settings::useFile(settings);

	// The platform is given its cookies one to a line, so a header "a=1; b=2" becomes "a=1", a
	// line break and "b=2".
	const QString cookie = fake.cookieHeader().split(QStringLiteral("; ")).join(QLatin1Char('\n'));
	VTOPlatformTorvuTV platform(QVariantMap{{"cookie", cookie}, {channel_data::g_nickName, "bench"}});
	// Built once and reused by all runs, which keeps building the JSON out of the time.
	const QJsonDocument list(QJsonObject{{"meta", meta}});
	const QVariantMap source{{"cookie", cookie}};

	double platformMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		bool done = false;
		int records = 0;
		const auto start = Clock::now();
		// The result handler is called directly with the finished document, so the request for the
		// channel list itself is not measured, only what follows it.
		platform.processGetChannelListResult(
			QStringLiteral("TORVU TV"), source,
			[&](const QList<QVariantMap> &result) {
				records = int(result.size());
				done = true;
			},
			list);
		spin([&] { return done; });
		if (run >= k_warm_up)
			platformMs += ms_since(start);
		// Also checked in warm-up runs: a time for fewer than 200 records would not compare with
		// the floor.
		if (records != k_channels) {
			std::fprintf(stderr, "got %d records\n", records);
			return 1;
		}
		// The emblems are deleted after the time is taken, so that the next run downloads them
		// again at no cost to this one.
		const QDir cache(getTmpCacheDir());
		for (const QString &name : cache.entryList({"torvutv-*"}))
			QFile::remove(cache.filePath(name));
	}

	// Where the time goes: the same downloads as a bare libwebfetch batch.
	double batchMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		bool done = false;
		// The whole batch is put together before the clock starts; only sending it and waiting for
		// the results is timed.
		vto::http::Requests batch;
		for (const QString &emblem : emblems)
			batch.add(vto::http::Request().url(QUrl(emblem)).forDownload(true).saveDir(getTmpCacheDir()));
		// The results are asked for on the main thread, where spin reads done, so a plain bool is
		// enough.
		batch.workInMainThread().results([&](const vto::http::Replies &) { done = true; });
		const auto start = Clock::now();
		vto::http::requests(batch);
		spin([&] { return done; });
		if (run >= k_warm_up)
			batchMs += ms_since(start);
	}
	batchMs /= k_runs;
	// One manager serves all runs, so connections opened in the warm-up can be used again. By
	// default Qt opens at most six to a host for HTTP/1.1 and queues the other requests.
	QNetworkAccessManager manager;
	double floorMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		// Handlers count this down by reference. That holds because spin leaves the run only at
		// zero, when no handler is still to come.
		int left = k_channels;
		const auto start = Clock::now();
		for (const QString &emblem : emblems) {
			// Braces are needed: with round brackets the line would declare a function instead of
			// a request.
			QNetworkRequest request{QUrl(emblem)};
			QNetworkReply *reply = manager.get(request);
			QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &left] {
				reply->readAll();
				reply->deleteLater();
				--left;
			});
		}
		spin([&] { return left == 0; });
		if (run >= k_warm_up)
			floorMs += ms_since(start);
	}
	platformMs /= k_runs;
	floorMs /= k_runs;
	// The batch time splits the platform's: at 90 ms against a batch of 60 ms, 30 ms go to work
	// other than the downloads. The ratio is taken against the plain downloads, not the batch.
	std::printf(
		"channel list of %d with emblems: %.1f ms; the same downloads as a bare libwebfetch batch: %.1f ms; "
		"%d plain downloads: %.1f ms; ratio %.2f\n",
		k_channels, platformMs, batchMs, k_channels, floorMs, platformMs / floorMs);
	return 0;
}
