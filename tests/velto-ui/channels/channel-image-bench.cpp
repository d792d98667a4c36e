// Hand-run: 1,000 avatar files asked at three sizes through the channel
// store's image cache, against reading each file with QImageReader and
// scaling it to the same three sizes with QImage::scaled (the floor, in the
// same run). Prints both times and their ratio.

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int k_files = 1000;
const QSize k_sizes[] = {QSize(100, 100), QSize(50, 50), QSize(34, 34)};

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
	qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);
	QTemporaryDir dir;
	QStringList paths;
	for (int i = 0; i < k_files; ++i) {
		QImage image(400, 400, QImage::Format_ARGB32);
		image.fill(QColor::fromHsv(i % 360, 200, 200));
		const QString path = dir.filePath(QString("avatar-%1.png").arg(i));
		if (!image.save(path))
			return 1;
		paths << path;
	}

	long long check = 0;
	auto start = Clock::now();
	for (const QString &path : paths) {
		QImageReader reader(path);
		const QImage decoded = reader.read();
		for (const QSize &size : k_sizes)
			check += decoded.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation).width();
	}
	const double floorMs = ms_since(start);

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	start = Clock::now();
	for (const QString &path : paths)
		for (const QSize &size : k_sizes)
			check += store->getCachedImage(path, size).width();
	const double cacheMs = ms_since(start);

	// Every size is now in memory.
	start = Clock::now();
	for (const QString &path : paths)
		for (const QSize &size : k_sizes)
			check += store->getCachedImage(path, size).width();
	const double warmMs = ms_since(start);

	std::printf("%d files x 3 sizes\n", k_files);
	std::printf("QImageReader + QImage::scaled (floor): %.1f ms\n", floorMs);
	std::printf("store cache, first asks:               %.1f ms (%.2f x the floor)\n", cacheMs, cacheMs / floorMs);
	std::printf("store cache, asked again:              %.1f ms (%.3f x the floor)\n", warmMs, warmMs / floorMs);
	std::printf("(checksum %lld)\n", check);
	store->clearAll();
	return 0;
}
