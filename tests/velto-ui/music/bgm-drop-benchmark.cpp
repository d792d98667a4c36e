// 500 local mp3 files dropped on the music dock until its rows are painted
// and the studio's music source holds them, against opening and probing the
// same files with libavformat alone (the floor), in the same run. Run by
// hand on the X server named by DISPLAY:  veltoui-bgm-drop-benchmark [files]

#include "bgm-dock-fixture.hpp"

#include <QElapsedTimer>
#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstdlib>

namespace {

int g_files = 500;

class PaintWatch : public QObject {
public:
	int paints = 0;
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::Paint)
			++paints;
		return QObject::eventFilter(watched, event);
	}
};

class BgmDropBenchmark : public bgm_dock_test::BgmDock {};

TEST_F(BgmDropBenchmark, DroppingFilesAgainstProbingThem)
{
	const QString dir = vto::test::makeTempDir("songs");
	const QString first = QDir(dir).filePath("song-0.mp3");
	ASSERT_EQ(vto::test::runProcess("ffmpeg",
					{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=3",
					 "-c:a", "libmp3lame", "-metadata", "title=Song", first},
					30s)
			  .exitCode,
		  0);
	QStringList paths{first};
	for (int i = 1; i < g_files; ++i) {
		paths.append(QDir(dir).filePath(QString("song-%1.mp3").arg(i)));
		ASSERT_TRUE(QFile::copy(first, paths.last()));
	}
	addMusic(scene, "Music");
	bgm_dock_test::drain();
	view->show();
	view->SelectCurrentSource();
	ASSERT_EQ(view->CurrentSourceName(), "Music");
	bgm_dock_test::drain();

	// The floor first: the page cache is warm for both.
	QElapsedTimer clock;
	clock.start();
	for (const QString &path : paths) {
		AVFormatContext *format = nullptr;
		const QByteArray name = path.toUtf8();
		ASSERT_EQ(avformat_open_input(&format, name.constData(), nullptr, nullptr), 0);
		ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
		avformat_close_input(&format);
	}
	const double floorMs = clock.nsecsElapsed() / 1e6;

	PaintWatch watch;
	view->PlayList()->viewport()->installEventFilter(&watch);
	clock.restart();
	emit view->PlayList()->AudioFileDraggedIn(paths);
	OBSSourceAutoRelease source = obs_get_source_by_name("Music");
	OBSDataAutoRelease state = obs_data_create();
	vto_source_get_private_data(source, state);
	OBSDataArrayAutoRelease rows = obs_data_get_array(state, "play list");
	ASSERT_EQ(obs_data_array_count(rows), size_t(g_files));
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			QCoreApplication::processEvents();
			return view->PlayList()->Count() == g_files && watch.paints > 0;
		},
		60s));
	const double dropMs = clock.nsecsElapsed() / 1e6;
	view->PlayList()->viewport()->removeEventFilter(&watch);
	view->hide();

	std::printf("files: %d\n", g_files);
	std::printf("drop until painted and held by the source: %.1f ms\n", dropMs);
	std::printf("floor (avformat_open_input + avformat_find_stream_info): %.1f ms\n", floorMs);
	std::printf("ratio: %.2f\n", dropMs / floorMs);
}

} // namespace

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (argc > 1)
		g_files = std::max(1, std::atoi(argv[1]));
	vto::test::app();
	const int result = RUN_ALL_TESTS();
	std::fflush(stdout);
	// The shared application object would be destroyed after the statics of
	// the window it served; a program run by hand needs no teardown.
	std::_Exit(result);
}
