// Run by hand on the X server named by DISPLAY: the Giphy picker's trending
// page filled with 48 stickers from the Giphy fake until every label shows
// its first frame, against reading the same 48 GIF files with QImageReader
// (the floor). Each round starts with an empty sticker cache.

#include "giphy/GiphyDownloader.h"
#include "giphy/MovieLabel.h"
#include "giphy/VTOGiphyStickerView.h"
#include "services/fake-giphy.h"

#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString g_user;

int user_path(char *buffer, size_t size, const char *name)
{
	const QByteArray path = (g_user + "/" + QString::fromUtf8(name)).toUtf8();
	if (size_t(path.size()) >= size)
		return -1;
	std::memcpy(buffer, path.constData(), size_t(path.size()) + 1);
	return int(path.size());
}

} // namespace

int main()
{
	vto::test::app();
	constexpr int count = 48;
	constexpr int rounds = 5;
	const char key[] = "Bn5Mv8Cx1Za4Sd7Fg0Hj3Kl6Qw9Er2Ty";
	vto::services::FakeGiphy fake{QString::fromLatin1(key)};
	if (!fake.start()) {
		std::fprintf(stderr, "the fake did not start\n");
		return 1;
	}
	QList<vto::services::GiphySticker> stickers;
	for (int i = 0; i < count; ++i)
		stickers.append({QStringLiteral("s%1").arg(i), QStringLiteral("sticker %1").arg(i)});
	fake.setStickers(stickers);
	const QString base = vto::test::makeTempDir("giphy-bench");
	const QString ini = base + "/service-settings.ini";
	vto::test::writeFile(ini,
			     QStringLiteral("[giphy]\napi_host=%1\napi_key=%2\n").arg(fake.baseUrl(), key).toUtf8());
	vto::settings::useFile(ini);
	vto_set_config_path(user_path);
	GiphyDownloader::instance()->Start();

	double fillMs = 0, floorMs = 0;
	for (int round = 0; round < rounds; ++round) {
		g_user = base + QStringLiteral("/user-%1").arg(round);
		QDir().mkpath(g_user);
		QElapsedTimer clock;
		clock.start();
		auto *picker = new VTOGiphyStickerView(DialogInfo{298, 817, 5, 0});
		picker->resize(700, 760);
		picker->show();
		const bool shown = vto::test::waitUntil(
			[&] {
				const QList<MovieLabel *> &labels = picker->TrendingLabels();
				if (labels.size() < count)
					return false;
				for (MovieLabel *label : labels)
					if (label->FrameIndex() < 0)
						return false;
				return true;
			},
			std::chrono::seconds(60));
		fillMs += double(clock.nsecsElapsed()) / 1e6;
		if (!shown) {
			std::fprintf(stderr, "round %d: %d labels, not all showing a frame\n", round,
				     int(picker->TrendingLabels().size()));
			return 1;
		}
		QStringList files;
		for (MovieLabel *label : picker->TrendingLabels())
			files << GiphyDownloader::CacheFolder() + "/" + label->StickerData().id + "_thumbnail";
		delete picker;

		clock.restart();
		for (const QString &file : files) {
			QImageReader reader(file);
			QImage image;
			while (reader.read(&image)) {
			}
		}
		floorMs += double(clock.nsecsElapsed()) / 1e6;
	}
	std::printf("48 stickers until each shows its first frame: %.1f ms\n", fillMs / rounds);
	std::printf("the same 48 GIF files read with QImageReader (floor): %.1f ms\n", floorMs / rounds);
	std::printf("ratio: %.1f\n", fillMs / floorMs);
	vto_set_config_path(nullptr);
	vto::settings::useFile({});
	// The downloader's thread lives to the process end; the application
	// object must not be torn down under it.
	std::fflush(stdout);
	std::_Exit(0);
}
