// Hand-run: the shopping-live platform collecting a 10-page schedule list of
// the fake (200 entries, 20 a page, one after the other) and downloading
// its 200 images as one batch, mean of 20 runs; against the floor measured
// in the same run, the same requests by one plain QNetworkAccessManager
// (the pages one after the other, then the 200 images at once). Prints
// both and the ratio.

#include "fake-torvushopping-live.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"

#include <host-api/settings.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <chrono>
#include <cstdio>
#include <functional>

using Clock = std::chrono::steady_clock;
using Platform = VTOPlatformTorvuShoppingLIVE;

namespace {

// 200 entries at 20 a page make the 10 pages. k_page_size shapes only the floor's own requests and
// the printed page count; the platform is never told it here.
constexpr int k_entries = 200;
constexpr int k_page_size = 20;
constexpr int k_runs = 20;
// Each loop makes 2 + 20 runs. The first two are run and checked like the others, but their time
// isn't added, so the sums are divided by k_runs alone.
constexpr int k_warm_up = 2;

// Polls without sleeping: processEvents returns once nothing is pending, so no waiting interval is
// added to the measured time. There is no time limit, so a callback that never comes keeps the
// program here.
template<typename Pred> void spin(Pred done)
{
	while (!done())
		QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Deletes the platform's cached files by their name prefix, so that each timed run has to download
// its images again. Other files in the folder stay.
void clear_cache()
{
	const QDir cache(torvuShoppingCacheDir());
	for (const QString &name : cache.entryList({"TorvuShoppingLIVE-*"}, QDir::Files))
		QFile::remove(cache.filePath(name));
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	// Static because the path callback below captures nothing, and it can name a local variable
	// without a capture only if that variable is static.
	static QTemporaryDir folder;
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", folder.path().toUtf8().constData(), name);
	});
	vto::services::FakeShoppingLive fake;
	if (!fake.start()) {
		std::fprintf(stderr, "the fake service did not start\n");
		return 1;
	}
	// One picture is served under 200 names, so every entry has an address of its own while the
	// payload stays the same size.
	const QByteArray png = vto::services::shopping_png();
	QList<QJsonObject> schedules;
	QStringList images;
	for (int i = 0; i < k_entries; ++i) {
		const QString image = fake.addImage(QStringLiteral("poster-%1.png").arg(i), png);
		images << image;
		schedules.append(QJsonObject{{"id", 10000 + i},
					     {"title", QStringLiteral("Schedule %1").arg(i)},
					     {"standByImage", image},
					     {"presetting", true},
					     {"releaseLevel", "REAL"},
					     {"expectedStartDate", "2027-01-05T20:00:00"}});
	}
	fake.setSchedules(schedules);
	const QString settings = folder.path() + "/service-settings.ini";
	QFile file(settings);
	if (!file.open(QIODevice::WriteOnly))
		return 1;
	file.write(fake.settingsText());
	// Closed before useFile, so that the buffered text is on disk when the settings are read.
	file.close();
	vto::settings::useFile(settings);

	Platform platform(QVariantMap{{"access_token", "bench-token"}});
	double platformMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		// Done before the clock starts, so deleting files is not part of the time.
		clear_cache();
		bool done = false;
		int entries = 0;
		int pictures = 0;
		const auto start = Clock::now();
		// The callback writes to this run's locals by reference, which holds because spin keeps
		// the run's scope open until done is set. The request number is run + 1 (1 to 22), and the
		// later loop counts from 1000, so no number is used twice.
		platform.getScheduleList(
			[&](int kind, const QList<Platform::ScheduleInfo> &list, int, int, const QByteArray &) {
				// A kind other than 0 is stored as -1, which can never equal k_entries and so ends
				// the program at the check below.
				entries = kind == 0 ? int(list.size()) : -1;
				for (const auto &entry : list)
					pictures += entry.standByImagePath.isEmpty() ? 0 : 1;
				done = true;
			},
			1, quint64(run + 1), QLatin1String(Platform::k_kind_liveinfo), &platform,
			Platform::aliveCheck(&platform));
		spin([&] { return done; });
		if (run >= k_warm_up)
			platformMs += ms_since(start);
		// Warm-up runs are checked too. A short list or an entry without a picture path would make
		// the time meaningless, so nothing is printed as a result.
		if (entries != k_entries || pictures != k_entries) {
			std::fprintf(stderr, "got %d entries, %d pictures\n", entries, pictures);
			return 1;
		}
	}
	clear_cache();

	// Where the time goes: the pages alone (the launcher's list has no images).
	double pagesMs = 0;
	// The cache needs no clearing between these runs, since this kind of list brings no images.
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		bool done = false;
		const auto start = Clock::now();
		platform.getScheduleList(
			[&](int, const QList<Platform::ScheduleInfo> &, int, int, const QByteArray &) { done = true; },
			1, quint64(1000 + run), QLatin1String(Platform::k_kind_launcher), &platform,
			Platform::aliveCheck(&platform));
		spin([&] { return done; });
		if (run >= k_warm_up)
			pagesMs += ms_since(start);
	}
	pagesMs /= k_runs;

	QNetworkAccessManager manager;
	const QString listUrl = fake.baseUrl() + QStringLiteral("/v1/broadcasts/schedules");
	double floorMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		bool done = false;
		const auto start = Clock::now();
		// A std::function rather than auto, because the lambda calls itself by name for the next
		// page. It is captured by reference and stays alive until spin returns.
		std::function<void(int)> page = [&](int number) {
			QUrl url(listUrl);
			url.setQuery(QStringLiteral("pageNum=%1&pageSize=%2").arg(number).arg(k_page_size));
			QNetworkReply *reply = manager.get(QNetworkRequest(url));
			// number and reply are copied, since the call that owned them has returned by the time
			// the reply finishes; the rest belongs to the run and is taken by reference.
			QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, number] {
				reply->readAll();
				reply->deleteLater();
				// Page 9 gives 180 < 200 and asks for page 10; page 10 gives 200 and goes on to
				// the images.
				if (number * k_page_size < k_entries) {
					page(number + 1);
					return;
				}
				// Shared by the 200 handlers, because this handler returns long before the
				// downloads finish and a counter on its stack would be gone.
				auto left = std::make_shared<int>(k_entries);
				for (const QString &image : images) {
					QNetworkReply *download = manager.get(QNetworkRequest(QUrl(image)));
					QObject::connect(download, &QNetworkReply::finished, download,
							 [&, download, left] {
								 download->readAll();
								 download->deleteLater();
								 // finished is also emitted for a failed download, so the count
								 // reaches zero either way.
								 if (--*left == 0)
									 done = true;
							 });
				}
			});
		};
		page(1);
		spin([&] { return done; });
		if (run >= k_warm_up)
			floorMs += ms_since(start);
	}
	platformMs /= k_runs;
	floorMs /= k_runs;
	// A ratio above 1 is what the platform costs over the plain requests: 30 ms against 20 ms
	// prints 1.50.
	std::printf("schedule list of %d pages with %d images: %.1f ms (its pages alone: %.1f ms); the same "
		    "requests by one QNetworkAccessManager: %.1f ms; ratio %.2f\n",
		    k_entries / k_page_size, k_entries, platformMs, pagesMs, floorMs, platformMs / floorMs);
	return 0;
}
