// What a long live costs, run by hand on an X server (not a test):
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/bin/live-cost-benchmark [--minutes N] [--idle-seconds S]
// The studio: the VeltoCast program as the launcher starts it (a local back
// end of its own, a fresh home, its default layout), a 1080p30 canvas with
// a colour, a picture, a text with a clock and a looping media file, idle
// with its preview for S seconds (60), then live with x264 to a local
// nginx-rtmp for N minutes (2). The floor, after it: libobs alone in a
// program of its own with the same modules, settings, scene, encoders and
// output, drawing the same preview while idle and no window while live.
// Prints "NAME: STUDIO FLOOR RATIO" a line; live figures are taken after
// the live's first minute. VTO_LIVE_COST_KEEP=1 keeps the run's folder;
// VTO_LIVE_COST_STUDIO_WRAPPER="heaptrack -o FILE" runs the studio under a
// tool; VTO_LIVE_COST_DISPLAY_COSTS=1 stops each display shown for a while
// after the idle figures to tell what drawing it costs;
// VTO_LIVE_COST_FLOOR_PROFILER=1 runs libobs' profiler in the floor too, as
// the studio's start runs it.

#include <harness/rtmp-server.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

using Results = std::map<QString, double>;

// Sorts the lines of a results file into figures and the rest. "live_cpu_per_min 12.5" becomes a
// figure, while a video line with its ten numbers goes to extra unchanged. False means that the
// file couldn't be read or held no figure.
bool read_results(const QString &path, Results &results, QByteArray &extra)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return false;
	for (const QByteArray &line : file.readAll().split('\n')) {
		const QList<QByteArray> parts = line.split(' ');
		bool number = false;
		const double value = parts.size() == 2 ? parts[1].toDouble(&number) : 0.0;
		// A tab before the first space marks a line for the floor, such as an encoder's, and keeps
		// it out of the figures even if it happens to end in a number.
		if (number && !parts[0].contains('\t'))
			results[QString::fromUtf8(parts[0])] = value;
		else if (!line.isEmpty())
			extra += line + '\n';
	}
	return !results.empty();
}

// A program run to its end within the bound; false (with its output) if not.
bool run(QProcess &child, const QString &program, const QByteArray &input, int seconds, const QString &logPath,
	 QStringList wrapper = {})
{
	// Both streams share one log. Standard output starts the file afresh and standard error
	// appends to it, so neither wipes what the other wrote.
	child.setStandardOutputFile(logPath);
	child.setStandardErrorFile(logPath, QIODevice::Append);
	if (wrapper.isEmpty()) {
		child.start(program, {});
	} else {
		// The wrapper's first word is the program to start and the studio comes last among its
		// arguments: "heaptrack -o FILE" runs heaptrack with -o, FILE and the studio's path.
		const QString first = wrapper.takeFirst();
		child.start(first, wrapper << program);
	}
	if (!child.waitForStarted(10000))
		return false;
	child.write(input);
	// Ends the child's standard input. The floor reads its settings until the end of input and
	// would otherwise wait there until the bound runs out.
	child.closeWriteChannel();
	if (!child.waitForFinished(seconds * 1000)) {
		child.kill();
		// Gives the killed process time to be collected before its QProcess is destroyed.
		child.waitForFinished(5000);
		return false;
	}
	// A crash counts as a failure as well as a non-zero exit code.
	return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// With a floor of zero there is no ratio to give: 3 against 0 prints a dash, while 0 against 0
// counts as equal and prints 1.00x.
void print_row(const char *name, double studio, double floor, int decimals = 2)
{
	const double ratio = floor > 0 ? studio / floor : (studio == floor ? 1.0 : 0.0);
	if (floor > 0 || studio == floor)
		std::printf("%s: %.*f %.*f %.2fx\n", name, decimals, studio, decimals, floor, ratio);
	else
		std::printf("%s: %.*f %.*f -\n", name, decimals, studio, decimals, floor);
}

} // namespace

int main(int argc, char **argv)
{
	QGuiApplication app(argc, argv);
	double minutes = 2, idleSeconds = 60;
	for (int i = 1; i < argc; ++i) {
		// An option that comes last without its value fails the i + 1 test and ends in the usage
		// message.
		if (!strcmp(argv[i], "--minutes") && i + 1 < argc)
			minutes = atof(argv[++i]);
		else if (!strcmp(argv[i], "--idle-seconds") && i + 1 < argc)
			idleSeconds = atof(argv[++i]);
		else {
			std::fprintf(stderr, "usage: %s [--minutes N] [--idle-seconds S]\n", argv[0]);
			return 2;
		}
	}
	// atof gives 0 for text that is no number, so such values are turned away here too.
	if (minutes <= 0 || idleSeconds <= 0) {
		std::fprintf(stderr, "--minutes and --idle-seconds take a number above 0\n");
		return 2;
	}
	const QDir here = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteDir();
	// The studio's folder is found from the benchmark's own, where the probe and the floor program
	// lie as well.
	const QDir runDir(here.filePath(QStringLiteral(VTO_BENCHMARK_RUN_DIR "/bin/64bit")));
	const QString studioProgram = runDir.filePath("VeltoCast");
	const QString backendProgram = runDir.filePath("velto-backend");
	const QString probe = here.filePath("liblive-cost-studio-probe.so");
	const QString floorProgram = here.filePath("live-cost-benchmark-floor");
	// Checked up front because the floor starts only after the studio's whole run; a missing
	// program would otherwise show up minutes later.
	for (const QString &file : {studioProgram, backendProgram, probe, floorProgram})
		if (!QFileInfo(file).isFile()) {
			std::fprintf(stderr, "missing %s: build the tests first\n", qPrintable(file));
			return 1;
		}

	QTemporaryDir work;
	// Any non-empty value keeps the folder. A failed run further down keeps it as well.
	work.setAutoRemove(qEnvironmentVariableIsEmpty("VTO_LIVE_COST_KEEP"));
	std::printf("work folder: %s\n", qPrintable(work.path()));
	const QString picture = work.filePath("picture.png");
	{
		QImage image(800, 600, QImage::Format_ARGB32);
		QPainter painter(&image);
		QLinearGradient gradient(0, 0, 800, 600);
		gradient.setColorAt(0, QColor(30, 120, 200));
		gradient.setColorAt(1, QColor(240, 200, 40));
		painter.fillRect(image.rect(), gradient);
		// Drawing has to be finished before the image is saved.
		painter.end();
		image.save(picture);
	}
	const QString media = work.filePath("media.mp4");
	{
		// Ten seconds of test picture and tone, made on the spot. Both runs play this same file,
		// so they decode the same media.
		QProcess ffmpeg;
		ffmpeg.start("ffmpeg", {"-hide_banner",
					"-loglevel",
					"error",
					"-f",
					"lavfi",
					"-i",
					"testsrc2=size=640x360:rate=30",
					"-f",
					"lavfi",
					"-i",
					"sine=frequency=440:sample_rate=48000",
					"-t",
					"10",
					"-c:v",
					"libx264",
					"-pix_fmt",
					"yuv420p",
					"-c:a",
					"aac",
					"-shortest",
					media});
		// waitForFinished is also false when ffmpeg could not be started at all, so a missing
		// ffmpeg ends up here.
		if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
			std::fprintf(stderr, "ffmpeg could not make the media file: %s\n",
				     ffmpeg.readAllStandardError().constData());
			return 1;
		}
	}

	// One server takes both lives, one after the other; its address reaches the programs through
	// the environment.
	vto::test::RtmpServer server;
	if (!server.start()) {
		std::fprintf(stderr, "nginx did not start: %s\n", qPrintable(server.errorLog()));
		return 1;
	}
	// The studio's own back end, as its launcher starts one.
	QProcess backend;
	// Stops the back end on each way out of main, the early returns included. It is declared after
	// the process, and so destroyed before it, and the work folder outlives both. A back end that
	// ignores the request for ten seconds is killed.
	struct StopAtEnd {
		QProcess &process;
		~StopAtEnd()
		{
			process.terminate();
			if (!process.waitForFinished(10000))
				process.kill();
		}
	} stopBackend{backend};
	const QString settings = work.filePath("service-settings.ini");
	backend.setStandardOutputFile(work.filePath("backend.log"));
	backend.setStandardErrorFile(work.filePath("backend.log"), QIODevice::Append);
	backend.start(backendProgram, {"--settings", settings, "--data", work.filePath("backend-data")});
	// Waits at most 100 times 100 ms, ten seconds, for the back end to write its settings file. A
	// missing file has size 0, just as an empty one does, so one test covers both.
	for (int i = 0; i < 100 && QFileInfo(settings).size() == 0 && backend.state() != QProcess::NotRunning; ++i)
		QThread::msleep(100);
	if (QFileInfo(settings).size() == 0) {
		std::fprintf(stderr, "the local back end did not start (see %s)\n",
			     qPrintable(work.filePath("backend.log")));
		return 1;
	}

	// The longest a run may take in seconds, with five minutes to spare for start and stop. The
	// defaults give 60 + 120 + 300 = 480.
	const int bound = int(idleSeconds + minutes * 60 + 300);
	// Builds the environment for one of the two runs. The kind goes into the name of the home
	// folder and of the results file, so the runs share neither settings nor caches and can't
	// overwrite each other's figures.
	auto environment = [&](const QString &kind) {
		QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
		const QString home = work.filePath(kind + "-home");
		QDir().mkpath(home);
		env.insert("HOME", home);
		env.insert("XDG_CONFIG_HOME", home + "/.config");
		env.insert("XDG_DATA_HOME", home + "/.local/share");
		env.insert("XDG_CACHE_HOME", home + "/.cache");
		// A session of its own: another studio of this user may run beside it.
		const QString runtime = home + "/runtime";
		QDir().mkpath(runtime);
		// The XDG rules ask for a runtime folder that only its owner can use, and programs may
		// refuse another.
		QFile::setPermissions(runtime,
				      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
		env.insert("XDG_RUNTIME_DIR", runtime);
		env.insert("VTO_LIVE_COST_RESULTS", work.filePath(kind + "-results.txt"));
		env.insert("VTO_LIVE_COST_MINUTES", QString::number(minutes));
		env.insert("VTO_LIVE_COST_IDLE_SECONDS", QString::number(idleSeconds));
		env.insert("VTO_LIVE_COST_PICTURE", picture);
		env.insert("VTO_LIVE_COST_MEDIA", media);
		env.insert("VTO_LIVE_COST_URL", server.url());
		if (qEnvironmentVariableIsSet("VTO_LIVE_COST_FLOOR_PROFILER"))
			env.insert("VTO_LIVE_COST_FLOOR_PROFILER", "1");
		if (qEnvironmentVariableIsSet("VTO_LIVE_COST_DISPLAY_COSTS"))
			env.insert("VTO_LIVE_COST_DISPLAY_COSTS", "1");
		return env;
	};

	Results studio, floor;
	// Carries what the studio reported about its set-up to the floor's standard input, which is
	// why the studio has to run first.
	QByteArray handOver;
	{
		QProcess child;
		QProcessEnvironment env = environment("studio");
		// Only the studio gets the probe loaded into it; the floor has its measuring code built
		// in.
		env.insert("LD_PRELOAD", probe);
		env.insert("VELTOCAST_SERVICE_SETTINGS", settings);
		child.setProcessEnvironment(env);
		std::printf("studio: idle %.0f s, live %.1f min...\n", idleSeconds, minutes);
		std::fflush(stdout);
		// A tool to run the studio under (heaptrack, say), for a closer look.
		const QStringList wrapper =
			qEnvironmentVariable("VTO_LIVE_COST_STUDIO_WRAPPER").split(' ', Qt::SkipEmptyParts);
		// Tools of this kind slow a program down a lot, so a wrapped run gets three times the
		// bound, 1440 seconds with the defaults.
		const bool ok = run(child, studioProgram, {}, wrapper.isEmpty() ? bound : bound * 3,
				    work.filePath("studio.log"), wrapper);
		// A clean exit isn't enough: the results also have to hold the live figures and no
		// live_failed entry, or the table would compare numbers that were never measured.
		if (!ok || !read_results(work.filePath("studio-results.txt"), studio, handOver) ||
		    studio.count("live_failed") || !studio.count("live_cpu_per_min")) {
			std::fprintf(stderr, "the studio's run failed (exit %d; see %s)\n", child.exitCode(),
				     qPrintable(work.filePath("studio.log")));
			// Keeps the folder, so that the log named in the message is still there to read.
			work.setAutoRemove(false);
			return 1;
		}
	}
	{
		QProcess child;
		// The same scene files, durations and server as the studio had, with a home of its own.
		child.setProcessEnvironment(environment("floor"));
		std::printf("floor: idle %.0f s, live %.1f min...\n", idleSeconds, minutes);
		std::fflush(stdout);
		QByteArray ignored;
		// Anything the floor writes beside its figures is ignored, as nothing runs after it.
		const bool ok = run(child, floorProgram, handOver, bound, work.filePath("floor.log"));
		if (!ok || !read_results(work.filePath("floor-results.txt"), floor, ignored) ||
		    floor.count("live_failed") || !floor.count("live_cpu_per_min")) {
			std::fprintf(stderr, "the floor's run failed (exit %d; see %s)\n", child.exitCode(),
				     qPrintable(work.filePath("floor.log")));
			work.setAutoRemove(false);
			return 1;
		}
	}
	server.stop();

	for (const QByteArray &line : handOver.split('\n'))
		if (line.startsWith("preview ") || line.startsWith("displays_shown ") ||
		    line.startsWith("displays_drawing ") || line.startsWith("video "))
			std::printf("studio %s\n", line.constData());
	// Looking up a figure that a run didn't write adds it as 0, so it shows up in the table as a
	// zero instead of stopping the report.
	std::printf("live measured over %.1f min (studio) and %.1f min (floor)\n", studio["measured_minutes"],
		    floor["measured_minutes"]);
	print_row("CPU seconds per minute, idle with the preview", studio["idle_cpu_per_min"],
		  floor["idle_cpu_per_min"]);
	print_row("CPU seconds per minute, live", studio["live_cpu_per_min"], floor["live_cpu_per_min"]);
	std::printf("studio's program frames scaled once for both views: %.0f of %.0f\n",
		    studio["program_pictures_shared"], studio["program_frames"]);
	// Present only if the studio wrote such costs. mid(13) cuts off "display_cost_", which leaves
	// the display's name.
	for (const auto &[key, value] : studio)
		if (key.startsWith("display_cost_"))
			std::printf("studio's CPU seconds per minute drawing %s: %.2f\n", qPrintable(key.mid(13)),
				    value);
	// These names are part of the keys in the results files, so a change here has to be made where
	// the figures are written too.
	for (const char *kind : {"renderer", "graphics", "encoding", "main", "other"}) {
		const QString key = QStringLiteral("live_cpu_per_min_%1").arg(QLatin1String(kind));
		const QByteArray name =
			QStringLiteral("CPU seconds per minute, live, %1 threads").arg(QLatin1String(kind)).toUtf8();
		print_row(name.constData(), studio[key], floor[key]);
	}
	print_row("main thread's CPU seconds per minute, idle", studio["idle_main_cpu_per_min"],
		  floor["idle_main_cpu_per_min"]);
	print_row("main thread's CPU seconds per minute, live", studio["live_main_cpu_per_min"],
		  floor["live_main_cpu_per_min"]);
	print_row("resident MB at the live's first minute", studio["rss_start_mb"], floor["rss_start_mb"], 1);
	print_row("resident MB at the end", studio["rss_end_mb"], floor["rss_end_mb"], 1);
	print_row("heap MB in use at the live's first minute", studio["heap_start_mb"], floor["heap_start_mb"], 1);
	print_row("heap MB in use at the end", studio["heap_end_mb"], floor["heap_end_mb"], 1);
	print_row("resident MB growth per ten minutes", studio["rss_growth_mb_per_10min"],
		  floor["rss_growth_mb_per_10min"], 2);
	// Turns the rate back into growth over the time measured: 4 MB per ten minutes over 5 minutes
	// is 2 MB, which is 0.4 % of a start at 500 MB.
	const double studioGrowth = studio["rss_growth_mb_per_10min"] * studio["measured_minutes"] / 10.0;
	const double floorGrowth = floor["rss_growth_mb_per_10min"] * floor["measured_minutes"] / 10.0;
	print_row("resident growth after the first minute, %", 100.0 * studioGrowth / studio["rss_start_mb"],
		  100.0 * floorGrowth / floor["rss_start_mb"], 3);
	// Runs until the first minute the studio has no figure for, so the studio's run decides the
	// number of rows. A minute the floor lacks counts as 0 and prints a dash for the ratio.
	for (int minute = 1; studio.count(QStringLiteral("rss_at_min_%1").arg(minute)); ++minute) {
		const QString key = QStringLiteral("rss_at_min_%1").arg(minute);
		const QByteArray name = QStringLiteral("resident MB, live minute %1").arg(minute).toUtf8();
		print_row(name.constData(), studio[key], floor.count(key) ? floor[key] : 0.0, 1);
	}
	// Frame figures are counts, so they are printed without decimals.
	print_row("frames rendered", studio["frames_rendered"], floor["frames_rendered"], 0);
	print_row("frames lagged", studio["frames_lagged"], floor["frames_lagged"], 0);
	print_row("frames skipped", studio["frames_skipped"], floor["frames_skipped"], 0);
	print_row("frames dropped", studio["frames_dropped"], floor["frames_dropped"], 0);
	print_row("frames lagged since the start", studio["frames_lagged_since_start"],
		  floor["frames_lagged_since_start"], 0);
	print_row("frames skipped since the start", studio["frames_skipped_since_start"],
		  floor["frames_skipped_since_start"], 0);
	print_row("main thread's longest stall idle, ms", studio["idle_stall_ms"], floor["idle_stall_ms"], 1);
	print_row("main thread's longest stall live, ms", studio["live_stall_ms"], floor["live_stall_ms"], 1);
	return 0;
}
