// Run by hand: velto-ui-sticker-remux-benchmark. Turns 60 frames of 512x512
// into a video with RemuxFrames and with the ffmpeg program on the same
// frames and encoder (the floor), for frames with and without alpha, and
// prints both times and their ratio.

#include "sticker/VTOStickerDataHandler.h"

#include <harness/test-env.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

// The test programs' frames, made here too: benchmarks link no test sources.
bool make_benchmark_frames(const QString &folder, bool alpha)
{
	QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=512x512:rate=30"};
	if (alpha)
		args << "-vf"
		     << "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(X,64),0,255)'";
	args << "-frames:v"
	     << "60" << folder + "/frame_%03d.png";
	QDir().mkpath(folder);
	QProcess ffmpeg;
	ffmpeg.start("ffmpeg", args);
	return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	const QString dir = vto::test::makeTempDir("remux-bench");
	constexpr int k_rounds = 3;
	for (const bool alpha : {false, true}) {
		const QString frames = dir + (alpha ? "/alpha" : "/opaque");
		if (!make_benchmark_frames(frames, alpha)) {
			std::fprintf(stderr, "could not make the frames\n");
			return 1;
		}
		qint64 ours = 0, floor = 0;
		for (int round = 0; round < k_rounds; ++round) {
			QFile::remove(dir + "/ours.mp4");
			QElapsedTimer timer;
			timer.start();
			if (!VTOStickerDataHandler::RemuxFrames(frames, dir + "/ours.mp4", 30))
				return 1;
			ours += timer.nsecsElapsed();

			QProcess ffmpeg;
			QStringList args{"-v", "error", "-y", "-framerate", "30", "-i", frames + "/frame_%03d.png"};
			if (alpha)
				args << "-c:v"
				     << "png"
				     << "-pix_fmt"
				     << "rgba";
			else
				args << "-c:v"
				     << "libx264"
				     << "-pix_fmt"
				     << "yuv420p"
				     << "-g"
				     << "12";
			args << dir + "/floor.mp4";
			timer.restart();
			ffmpeg.start("ffmpeg", args);
			if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
				return 1;
			floor += timer.nsecsElapsed();
		}
		const double oursMs = ours / 1e6 / k_rounds, floorMs = floor / 1e6 / k_rounds;
		std::printf("%s frames: RemuxFrames %.1f ms, ffmpeg program %.1f ms, ratio %.2f\n",
			    alpha ? "alpha (PNG)" : "opaque (H.264)", oursMs, floorMs, oursMs / floorMs);
	}
	return 0;
}
