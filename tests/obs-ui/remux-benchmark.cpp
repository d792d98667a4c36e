// Remuxing a 1 GB FLV to MP4 through the remux window's queue (worker
// thread, progress signals, partial file and rename) against libobs' remux
// job run on it directly (the floor). The FLV is made with ffmpeg in /tmp
// and removed at the end:
//   obsui-remux-benchmark [rounds] [megabytes]

#include "window-remux.hpp"

#include <host-api/alert-sink.h>

#include <media-io/media-remux.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Succeeds only when ffmpeg exits normally with code 0, so a crash and a reported error both count
// as failure. The -y lets it overwrite an existing output without stopping to ask.
bool bench_ffmpeg(const QStringList &args)
{
	QProcess ffmpeg;
	ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
	ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
	// The wait also returns false when the process never started, so a system without ffmpeg ends
	// up here too. The bound is 30 minutes, given in milliseconds.
	if (!ffmpeg.waitForFinished(30 * 60 * 1000))
		return false;
	return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// Noisy pictures compress badly, so the file reaches its size quickly; the
// clip is then repeated by copying its packets.
bool bench_make_flv(const QString &folder, qint64 bytes, QString &path)
{
	const QString clip = folder + "/clip.flv";
	if (!bench_ffmpeg({"-f",      "lavfi",     "-i",   "testsrc2=size=1280x720:rate=30,noise=alls=60:allf=t",
			   "-f",      "lavfi",     "-i",   "sine=frequency=440",
			   "-t",      "4",         "-c:v", "libx264",
			   "-preset", "ultrafast", "-qp",  "4",
			   "-g",      "60",        "-c:a", "aac",
			   clip}))
		return false;
	const qint64 clipBytes = QFileInfo(clip).size();
	// The size is the divisor of the next step, so an empty or absent clip has to stop here.
	if (clipBytes <= 0)
		return false;
	// Rounds up so the result is not smaller than asked: a 30 MB clip and 1024 MB give 35 plays,
	// about 1050 MB. ffmpeg counts the repeats after the first play, hence loops - 1 below.
	const qint64 loops = (bytes + clipBytes - 1) / clipBytes;
	path = folder + "/big.flv";
	const bool made = bench_ffmpeg({"-stream_loop", QString::number(loops - 1), "-i", clip, "-c", "copy", path});
	QFile::remove(clip);
	return made;
}

bool bench_keep_going(void *, float)
{
	return true;
}

double bench_direct(const QString &source, const QString &target, bool &ok)
{
	QElapsedTimer clock;
	clock.start();
	media_remux_job_t job = nullptr;
	ok = media_remux_job_create(&job, source.toUtf8().constData(), target.toUtf8().constData());
	if (ok) {
		ok = media_remux_job_process(job, bench_keep_going, nullptr);
		// Destroyed before the clock is read, so the job's teardown is part of the measured time.
		media_remux_job_destroy(job);
	}
	return clock.nsecsElapsed() / 1e9;
}

// Takes any alert from the window as the end of the run, so success is judged by the entry's state
// and not by the alert having come.
double bench_queue(const QString &folder, const QString &source, bool &ok)
{
	bool finished = false;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		finished = true;
		return int(QDialogButtonBox::Ok);
	});
	OBSRemux remux(folder.toUtf8().constData());
	RemuxQueueModel *model = remux.model();
	model->setData(model->index(0, RemuxQueueModel::SourceColumn), QStringList{source},
		       RemuxQueueModel::NewPathListRole);
	// Started after the window is built and the entry added, so neither is measured.
	QElapsedTimer clock;
	clock.start();
	remux.button("Ok")->click();
	// The worker's signals reach the window through this thread's event loop, so the wait must
	// keep processing events; a plain blocking wait would never see the end.
	while (!finished)
		QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
	const double seconds = clock.nsecsElapsed() / 1e9;
	ok = model->entries().value(0).state == RemuxEntryState::Complete;
	// The handler refers to a local variable, so it must not outlive this call.
	vto::alerts::clearHandler();
	return seconds;
}

} // namespace

int main(int argc, char **argv)
{
	// Must come before QApplication is constructed, which is when Qt picks its platform plugin.
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);
	// atoi gives 0 for text that is no number, and max raises that and negative values to 1.
	const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
	const qint64 megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1024;

	QTemporaryDir dir(QStringLiteral("/tmp/remux-benchmark-XXXXXX"));
	if (!dir.isValid()) {
		std::fprintf(stderr, "no folder in /tmp\n");
		return 1;
	}
	QString source;
	std::printf("making a %lld MB FLV...\n", static_cast<long long>(megabytes));
	std::fflush(stdout);
	if (!bench_make_flv(dir.path(), megabytes * 1024 * 1024, source)) {
		std::fprintf(stderr, "ffmpeg could not make the FLV\n");
		return 1;
	}
	const qint64 size = QFileInfo(source).size();
	std::printf("source: %.1f MB\n", size / 1048576.0);

	const QString direct = dir.path() + "/direct.mp4";
	// The name the queue derives by itself from big.flv; it must match for the result to be
	// measured and removed.
	const QString queued = dir.path() + "/big.mp4";
	double bestDirect = 1e30;
	double bestQueue = 1e30;
	// The order alternates, so neither side always runs on the warmer cache.
	for (int round = 0; round < rounds; ++round) {
		bool directOk = false;
		bool queueOk = false;
		double d = 0.0;
		double q = 0.0;
		qint64 written = 0;
		for (int side = 0; side < 2; ++side) {
			// The other side's writes are flushed first, outside the clock.
			::sync();
			// Round 0 runs direct at side 0 and the queue at side 1; in round 1 the comparison
			// flips and the queue goes first.
			if ((side == 0) == (round % 2 == 0)) {
				d = bench_direct(source, direct, directOk);
				QFile::remove(direct);
			} else {
				q = bench_queue(dir.path(), source, queueOk);
				written = QFileInfo(queued).size();
				// A target left in place would make the next round's window ask about overwriting,
				// and that alert would end the wait early.
				QFile::remove(queued);
			}
		}
		if (!directOk || !queueOk) {
			std::fprintf(stderr, "the %s remux failed\n", directOk ? "queued" : "direct");
			return 1;
		}
		std::printf("round %d (%s first): direct %.3f s, queue %.3f s (%.1f MB written)\n", round + 1,
			    round % 2 == 0 ? "direct" : "queue", d, q, written / 1048576.0);
		std::fflush(stdout);
		bestDirect = std::min(bestDirect, d);
		bestQueue = std::min(bestQueue, q);
	}
	std::printf("best of %d: media_remux_job_process %.3f s (%.0f MB/s), queue %.3f s (%.0f MB/s), ratio %.3f\n",
		    rounds, bestDirect, size / 1048576.0 / bestDirect, bestQueue, size / 1048576.0 / bestQueue,
		    bestQueue / bestDirect);
	QFile::remove(source);
	return 0;
}
