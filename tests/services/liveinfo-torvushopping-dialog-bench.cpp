// Hand-run (on an X display): the shopping-live live-information dialog
// opened on one of 200 scheduled broadcasts with pictures, until its first
// load is done (the 10 list pages, the 200 pictures, the chosen broadcast
// and the fields shown), mean of 10 runs; against the floor measured in the
// same run, the same widgets built bare and shown while one plain
// QNetworkAccessManager sends the same requests. Prints both and the ratio.

#include "fake-torvushopping-live.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVE.h"
#include "channels/LiveInfo/torvu-shopping-live/VTOLiveInfoTorvuShoppingLIVEForm.h"

#include <host-api/settings.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

using Clock = std::chrono::steady_clock;
using Platform = VTOPlatformTorvuShoppingLIVE;

namespace {

constexpr int k_entries = 200;
// 200 entries at 20 a page make the 10 list pages.
constexpr int k_page_size = 20;
constexpr int k_runs = 10;
constexpr int k_warm_up = 2;
// Ids are 10000 plus the index, so this is entry 5, titled "Schedule 5", and it lies on the first
// page. The title is written out in the wait and in the bare form below, so all three must change
// together.
constexpr int k_chosen = 10005;

template<typename Pred> void spin(Pred done)
{
	while (!done())
		QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Deletes only the files with this prefix and leaves the rest of the directory alone. Pictures
// kept from one run could otherwise spare the next one its downloads.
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
	static QTemporaryDir folder;
	vto_set_config_path([](char *buffer, size_t size, const char *name) {
		return std::snprintf(buffer, size, "%s/%s", folder.path().toUtf8().constData(), name);
	});
	vto::services::FakeShoppingLive fake;
	if (!fake.start()) {
		std::fprintf(stderr, "the fake service did not start\n");
		return 1;
	}
	const QByteArray png = vto::services::shopping_png();
	// Two days ahead, so that the broadcasts are still to come. The time is converted to UTC+9 and
	// written without an offset: 03:00 UTC becomes 12:00.
	const QString start =
		QDateTime::currentDateTime().addDays(2).toTimeZone(QTimeZone(9 * 3600)).toString("yyyy-MM-ddTHH:mm:ss");
	QList<QJsonObject> schedules;
	QStringList images;
	for (int i = 0; i < k_entries; ++i) {
		// Each entry gets an image URL of its own although the bytes are the same, so 200 separate
		// pictures can be fetched.
		const QString image = fake.addImage(QStringLiteral("poster-%1.png").arg(i), png);
		images << image;
		schedules.append(QJsonObject{{"id", 10000 + i},
					     {"title", QStringLiteral("Schedule %1").arg(i)},
					     {"description", QStringLiteral("About %1").arg(i)},
					     {"standByImage", image},
					     {"presetting", true},
					     {"releaseLevel", "REAL"},
					     {"broadcastType", "PLANNING"},
					     {"sendNotification", true},
					     {"expectedStartDate", start}});
	}
	fake.setSchedules(schedules);
	const QString settings = folder.path() + "/service-settings.ini";
	QFile file(settings);
	if (!file.open(QIODevice::WriteOnly))
		return 1;
	file.write(fake.settingsText());
	file.close();
	vto::settings::useFile(settings);

	Platform platform(QVariantMap{{"access_token", "bench-token"}});
	const QString chosenPath = QStringLiteral("/v1/broadcasts/%1").arg(k_chosen);
	double dialogMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		clear_cache();
		Platform::PrepareLiveInfo prepared;
		prepared.isNowLiving = false;
		prepared.scheduleId = QString::number(k_chosen);
		platform.setPrepareLiveInfo(prepared);
		// Forgets the last run's requests; a remembered request for the chosen broadcast would
		// meet the first condition of the wait below at once.
		fake.clearSeen();
		const auto begin = Clock::now();
		auto dialog = std::make_unique<VTOLiveInfoTorvuShoppingLIVE>(&platform, QVariantMap(), nullptr);
		dialog->show();
		// The request having been seen does not mean its answer was handled, so the dialog must
		// also have stopped loading and hold the chosen entry's title.
		spin([&] {
			return !fake.seenOf(QStringLiteral("GET"), chosenPath).isEmpty() && !dialog->isLoading() &&
			       dialog->prepareInfo().title == QStringLiteral("Schedule 5");
		});
		// One more pass lets events that are already queued, such as repaints, count towards the
		// time. The bare version does the same.
		QCoreApplication::processEvents();
		if (run >= k_warm_up)
			dialogMs += ms_since(begin);
		// Checked after the time is taken, in warm-up passes too, so a load without its picture
		// cannot pass as a fast one.
		if (dialog->form()->thumbnailButton->getImagePath().isEmpty()) {
			std::fprintf(stderr, "the chosen broadcast came without its picture\n");
			return 1;
		}
	}
	clear_cache();

	QNetworkAccessManager manager;
	const QString base = fake.baseUrl();
	double floorMs = 0;
	for (int run = 0; run < k_warm_up + k_runs; ++run) {
		bool done = false;
		const auto begin = Clock::now();
		auto bare = std::make_unique<QDialog>();
		Ui::VTOLiveInfoTorvuShoppingLIVE form;
		auto *layout = new QVBoxLayout(bare.get());
		form.setupUi(bare.get());
		layout->addWidget(form.form);
		bare->show();
		// Held in a named std::function so that the lambda can call itself for the next page. It
		// captures this pass's locals by reference, so the pass must not end before the whole
		// chain of replies has.
		std::function<void(int)> page = [&](int number) {
			QUrl url(base + QStringLiteral("/v1/broadcasts/schedules"));
			url.setQuery(QStringLiteral("pageNum=%1&pageSize=%2").arg(number).arg(k_page_size));
			QNetworkReply *reply = manager.get(QNetworkRequest(url));
			QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, number] {
				reply->readAll();
				reply->deleteLater();
				// Pages are fetched one after another: after page 9, 180 is below 200 and page 10
				// is requested; after page 10, 200 is not, and the pictures begin.
				if (number * k_page_size < k_entries) {
					page(number + 1);
					return;
				}
				// The count is shared by the 200 download callbacks, which run after this function
				// has returned, so it cannot be a plain local. The last callback to go frees it.
				auto left = std::make_shared<int>(k_entries);
				for (const QString &image : images) {
					// All the pictures are requested at once; the manager queues what it cannot
					// send yet.
					QNetworkReply *download = manager.get(QNetworkRequest(QUrl(image)));
					QObject::connect(
						download, &QNetworkReply::finished, download, [&, download, left] {
							download->readAll();
							download->deleteLater();
							// Downloads may finish in any order. Only the one that brings the
							// count from 1 to 0 goes on to request the chosen broadcast.
							if (--*left > 0)
								return;
							QNetworkReply *one =
								manager.get(QNetworkRequest(QUrl(base + chosenPath)));
							QObject::connect(one, &QNetworkReply::finished, one, [&, one] {
								one->readAll();
								one->deleteLater();
								// Stands in for the dialog filling its fields, so the bare form
								// also has a text change to show before the clock stops.
								form.lineEditTitle->setText(
									QStringLiteral("Schedule 5"));
								done = true;
							});
						});
				}
			});
		};
		// Only sends the first request; the replies that carry the chain on are delivered by the
		// spin below.
		page(1);
		spin([&] { return done; });
		QCoreApplication::processEvents();
		if (run >= k_warm_up)
			floorMs += ms_since(begin);
	}
	// Both sums leave out the two warm-up passes, so they are divided by 10 and not by 12.
	dialogMs /= k_runs;
	floorMs /= k_runs;
	std::printf("shopping dialog opened on one of %d schedules with pictures: %.1f ms; the same widgets bare "
		    "with the same requests by one QNetworkAccessManager: %.1f ms; ratio %.2f\n",
		    k_entries, dialogMs, floorMs, dialogMs / floorMs);
	return 0;
}
