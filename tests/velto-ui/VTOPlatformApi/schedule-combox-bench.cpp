// Hand-run (offscreen or under xvfb-run): refilling the open schedule menu
// with 50 rows whose thumbnails are already cached, mean of 50 fills, against
// the floor measured in the same run: a plain QListWidget of the same size
// refilled with the same 50 titles. Both count the deletion of the rows they
// replace and the events the fill posts. Prints both and the ratio.

#include "VTOPlatformApi/common/VTOScheduleCombox.h"

#include <harness/http-server.h>
#include <harness/test-env.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QHttpServerResponse>
#include <QImage>
#include <QListWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int k_rows = 50;
constexpr int k_runs = 50;
constexpr int k_warm_up = 3;

void settle()
{
	QCoreApplication::processEvents(QEventLoop::AllEvents);
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double mean_ms(const std::function<void()> &fill)
{
	for (int i = 0; i < k_warm_up; ++i) {
		fill();
		settle();
	}
	const auto start = Clock::now();
	for (int i = 0; i < k_runs; ++i) {
		fill();
		settle();
	}
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / k_runs;
}

QByteArray thumbnail_png(int index)
{
	QImage image(68, 68, QImage::Format_ARGB32);
	image.fill(QColor::fromHsv((index * 37) % 360, 180, 220));
	QByteArray bytes;
	QBuffer buffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

} // namespace

int main(int argc, char **argv)
{
	// Before the application, with no engine thread yet to read the environment.
	if (qEnvironmentVariableIsEmpty("DISPLAY"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);

	vto::test::LocalHttpServer server;
	if (server.start() == 0) {
		std::fprintf(stderr, "no local server\n");
		return 1;
	}
	std::vector<VTOScheComboxItemData> records;
	QStringList titles;
	for (int i = 0; i < k_rows; ++i) {
		const QString path = QStringLiteral("/thumb/%1.png").arg(i);
		const QByteArray png = thumbnail_png(i);
		server.route(path, [png](const QHttpServerRequest &) { return QHttpServerResponse("image/png", png); });
		VTOScheComboxItemData data;
		data.id = QStringLiteral("broadcast-%1").arg(i);
		data.title = QStringLiteral("Scheduled broadcast number %1 with a longer title").arg(i);
		data.type = ScheduleItem;
		data.timeText = QStringLiteral("2027-01-%1 20:00").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
		data.imgUrl = server.baseUrl() + path;
		records.push_back(data);
		titles << data.title;
	}

	VTOScheduleCombox combo;
	combo.resize(400, 40);
	combo.show();
	// One fill downloads every thumbnail; the measured ones find them cached.
	combo.showScheduleMenu(records);
	const bool cached = vto::test::waitUntil(
		[&] {
			for (const auto &data : records)
				if (VTOScheduleComboxItem::cachedThumbnailPath(data.imgUrl).isEmpty())
					return false;
			return true;
		},
		30s);
	if (!cached) {
		std::fprintf(stderr, "the thumbnails were not downloaded\n");
		return 1;
	}
	settle();

	const double menu = mean_ms([&] { combo.showScheduleMenu(records); });
	const int requests = int(server.requests().size());
	combo.menu()->hide();
	settle();

	QListWidget plain;
	plain.resize(400, 352);
	plain.show();
	const double floor = mean_ms([&] {
		plain.clear();
		for (const QString &title : titles)
			plain.addItem(title);
	});

	std::printf("schedule menu, %d rows, thumbnails cached: %.3f ms per fill (%d downloads in all)\n", k_rows, menu,
		    requests);
	std::printf("QListWidget, the same %d titles (floor):   %.3f ms per fill\n", k_rows, floor);
	std::printf("ratio: %.1f\n", floor > 0 ? menu / floor : 0.0);
	return requests == k_rows ? 0 : 1;
}
