// Start-up time, run by hand on an X server (not a test):
//   xvfb-run -a -s "-screen 0 1920x1080x24" tests/bin/startup-benchmark [runs] [--profile <folder>]
// Each run is a fresh process with a fresh configuration folder. A run of
// the studio is timed from process start to the frame's first show and to
// the first preview frame; then a run of bare libobs (the floor, the
// program startup-benchmark-floor beside this one) from its process start
// through its start-up, video reset and loading of the modules that studio
// run loaded, to the first frame it draws into a window of the studio
// preview's size. The medians and their ratios are printed, and the floor's
// time to the end of its module loading beside them. With
// --profile every run writes libobs' log into the folder, the studio's with
// libobs' profiler tree. With --returning each timed start is a signed-in
// user's second one: a first, untimed start in the same configuration folder
// shows its first frame and quits as a user would, and the timed start holds
// a sign-in's token, so no login window shows. A fresh home's start shows
// the login window, answered at once: the time it is on screen, where a
// user's start waits for the user, is printed apart and taken off once.

#include "frontend-api/VTOLoginUserInfo.h"
#include "main/VTOMainView.h"
#include "obs-app.hpp"
#include "velto-login/VTOLoginMainView.h"
#include "window-basic-main.hpp"

#include <harness/beside-program.h>
#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <obs.h>
#include <util/base.h>
#include <util/platform.h>
#include <util/profiler.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Milliseconds since this process began, from the kernel's start time.
double ms_since_process_start()
{
	std::ifstream stat("/proc/self/stat");
	std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
	std::istringstream fields(text.substr(text.rfind(')') + 2));
	std::string field;
	for (int i = 3; i < 22; ++i)
		fields >> field;
	unsigned long long start_ticks = 0;
	fields >> start_ticks;
	timespec boot{};
	clock_gettime(CLOCK_BOOTTIME, &boot);
	const double now_ms = boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6;
	return now_ms - start_ticks * 1000.0 / sysconf(_SC_CLK_TCK);
}

FILE *g_log_file = nullptr;

void log_to_file(int, const char *format, va_list args, void *)
{
	if (!g_log_file)
		return;
	fprintf(g_log_file, "%8.1f ", ms_since_process_start());
	vfprintf(g_log_file, format, args);
	fputc('\n', g_log_file);
}

// The time of the main frame's first show event.
class FirstShowWatch : public QObject {
public:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (shownAt < 0 && event->type() == QEvent::Show && qobject_cast<VTOMainView *>(watched)) {
			shownAt = ms_since_process_start();
			blog(LOG_INFO, "studio: first show");
		}
		// Says which start a run measured: a returning user's shows none.
		if (event->type() == QEvent::Show && qobject_cast<VTOLoginMainView *>(watched)) {
			loginShownAt = ms_since_process_start();
			blog(LOG_INFO, "studio: login window shown");
		}
		if (event->type() == QEvent::Hide && loginShownAt >= 0 && loginHiddenAt < 0 &&
		    qobject_cast<VTOLoginMainView *>(watched))
			loginHiddenAt = ms_since_process_start();
		return false;
	}
	// While the login window is up the start waits for the user, not for
	// the studio: a user's sign-in takes seconds, the benchmark's none.
	double loginOnScreenMs() const
	{
		return loginShownAt >= 0 && loginHiddenAt >= loginShownAt ? loginHiddenAt - loginShownAt : 0;
	}
	double shownAt = -1;
	double loginShownAt = -1;
	double loginHiddenAt = -1;
};

// The studio as the program starts it.
int run_studio(int argc, char **argv)
{
	const QByteArray logPath = qgetenv("VTO_BENCHMARK_LOG");
	if (!logPath.isEmpty())
		g_log_file = fopen(logPath.constData(), "w");
	base_set_log_handler(
		g_log_file ? log_to_file : [](int, const char *, va_list, void *) {}, nullptr);
	blog(LOG_INFO, "studio: main");
	profiler_name_store_t *store = profiler_name_store_create();
	profiler_start();

	vto_set_app_dir_override(vto::test::besideProgram(VTO_BENCHMARK_RUN_DIR "/bin/64bit"));
	OBSApp app(argc, argv, store);
	FirstShowWatch watch;
	app.installEventFilter(&watch);
	blog(LOG_INFO, "studio: application object made");
	app.AppInit();
	const bool priming = qgetenv("VTO_BENCHMARK_PRIME") == "1";
	// A signed-in user: the login gate finds a token and lets the start go on.
	if (qgetenv("VTO_BENCHMARK_SIGNED_IN") == "1")
		VTOLoginUserInfo::instance()->setUserInfo(
			QJsonObject{{"hashedUserCode", "b3c1d2"}, {"token", "benchmark-token"}});
	// The studio's start is measured, not a sign-in: the login window lets it go on.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	if (!app.OBSInit()) {
		fprintf(stderr, "start-up failed\n");
		return 2;
	}
	OBSBasic *window = app.GetMainWindow();
	// Watched off the main thread: the frame counts when libobs draws it,
	// not when a busy event loop gets round to looking.
	std::atomic<double> first_frame{-1};
	std::atomic<bool> stop{false};
	std::thread watcher([&] {
		while (!stop && window->PreviewFramesDrawn() == 0)
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		if (stop)
			return;
		// Back to the moment of the draw.
		const double drawn_ago_ms = (os_gettime_ns() - window->PreviewFirstFrameNs()) / 1e6;
		first_frame = ms_since_process_start() - drawn_ago_ms;
		blog(LOG_INFO, "studio: first preview frame seen, drawn %.1f ms before", drawn_ago_ms);
		QMetaObject::invokeMethod(
			&app,
			[&app, priming] {
				// A user's quit writes what the next start reads.
				if (priming && app.GetMainFrame())
					app.GetMainFrame()->close();
				else
					QCoreApplication::exit(0);
			},
			Qt::QueuedConnection);
	});
	QTimer::singleShot(30000, [] { QCoreApplication::exit(3); });
	const int code = app.exec();
	stop = true;
	watcher.join();
	if (code != 0) {
		fprintf(stderr, "no preview frame\n");
		return code;
	}
	if (priming) {
		printf("0 0\n");
		fflush(stdout);
		_exit(0);
	}
	if (g_log_file) {
		profiler_stop();
		profiler_snapshot_t *snapshot = profile_snapshot_create();
		profiler_print(snapshot);
		profile_snapshot_free(snapshot);
		fclose(g_log_file);
	}
	printf("%.1f %.1f %.1f\n", watch.shownAt, first_frame.load(), watch.loginOnScreenMs());
	// The floor draws into a window of the same size.
	if (auto *preview = window->findChild<QWidget *>(QStringLiteral("preview"))) {
		const qreal ratio = preview->devicePixelRatioF();
		printf("preview %d %d\n", int(preview->width() * ratio), int(preview->height() * ratio));
	}
	// The floor loads the same modules from the same files.
	for (const std::string &name : window->ModuleLoadResult().loaded) {
		obs_module_t *module = obs_get_module(name.c_str());
		if (module)
			printf("%s|%s\n", obs_get_module_binary_path(module), obs_get_module_data_path(module));
	}
	fflush(stdout);
	_exit(0); // the times are taken; shutting down is not measured
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	const QByteArray mode = qgetenv("VTO_BENCHMARK_CHILD");
	if (mode == "studio")
		return run_studio(argc, argv);

	int runs = 5;
	QString profileDir;
	bool returning = false;
	for (int i = 1; i < argc; ++i) {
		if (!strcmp(argv[i], "--profile") && i + 1 < argc)
			profileDir = QString::fromLocal8Bit(argv[++i]);
		else if (!strcmp(argv[i], "--returning"))
			returning = true;
		else
			runs = std::max(1, atoi(argv[i]));
	}

	const QString floorProgram =
		QFileInfo(QString::fromLocal8Bit(argv[0])).dir().filePath(QStringLiteral("startup-benchmark-floor"));
	std::vector<double> floors, engines, shows, frames, logins;
	for (int i = 0; i < runs; ++i) {
		QByteArray modules;
		QTemporaryDir studioHome;
		std::vector<const char *> kinds{"studio", "floor"};
		if (returning)
			kinds.insert(kinds.begin(), "first start");
		for (const char *kind : kinds) {
			const bool priming = !strcmp(kind, "first start");
			const bool studio = priming || !strcmp(kind, "studio");
			QTemporaryDir floorHome;
			QTemporaryDir &home = studio ? studioHome : floorHome;
			QProcess child;
			QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
			env.insert("VTO_BENCHMARK_CHILD", studio ? "studio" : kind);
			if (priming)
				env.insert("VTO_BENCHMARK_PRIME", "1");
			else if (studio && returning)
				env.insert("VTO_BENCHMARK_SIGNED_IN", "1");
			env.insert("HOME", home.path());
			env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
			if (!profileDir.isEmpty() && !priming)
				env.insert("VTO_BENCHMARK_LOG", QDir(profileDir)
									.filePath(QStringLiteral("%1-%2.log")
											  .arg(QLatin1String(kind))
											  .arg(i + 1)));
			child.setProcessEnvironment(env);
			child.start(studio ? QString::fromLocal8Bit(argv[0]) : floorProgram, {});
			if (!studio) {
				child.write(modules);
				child.closeWriteChannel();
			}
			child.waitForFinished(60000);
			QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
			const QList<QByteArray> out = lines.takeFirst().split(' ');
			if (child.exitCode() != 0 || out.size() < 2) {
				fprintf(stderr, "%s run %d failed (%d): %s\n", kind, i + 1, child.exitCode(),
					child.readAllStandardError().constData());
				return 1;
			}
			if (priming)
				continue;
			if (studio) {
				shows.push_back(out[0].toDouble());
				frames.push_back(out[1].toDouble());
				logins.push_back(out.size() > 2 ? out[2].toDouble() : 0);
				modules = lines.join('\n') + '\n';
			} else {
				engines.push_back(out[0].toDouble());
				floors.push_back(out.size() > 2 ? out[2].toDouble() : -1);
				if (floors.back() < 0) {
					fprintf(stderr, "floor run %d drew no frame\n", i + 1);
					return 1;
				}
				const qsizetype expected = modules.count('|');
				if (out[1].toInt() != expected)
					fprintf(stderr, "the floor loaded %s modules of %lld\n", out[1].constData(),
						static_cast<long long>(expected));
			}
		}
		printf("run %d: floor %.0f ms (its modules loaded at %.0f ms), first show %.0f ms, first preview "
		       "frame %.0f ms, login window on screen %.1f ms\n",
		       i + 1, floors.back(), engines.back(), shows.back(), frames.back(), logins.back());
	}
	const double floor = median(floors);
	printf("%s", returning ? "returning user, " : "fresh home, ");
	printf("median over %d runs: floor %.0f ms; first show %.0f ms (%.2fx); first preview frame %.0f ms (%.2fx)\n",
	       runs, floor, median(shows), median(shows) / floor, median(frames), median(frames) / floor);
	if (median(logins) > 0) {
		std::vector<double> studioOwn;
		for (size_t i = 0; i < frames.size(); ++i)
			studioOwn.push_back(frames[i] - logins[i]);
		printf("less the time the login window was on screen (median %.1f ms): first preview frame %.0f ms "
		       "(%.2fx)\n",
		       median(logins), median(studioOwn), median(studioOwn) / floor);
	}
	const double engine = median(engines);
	printf("the floor's modules loaded at %.0f ms (its first frame %.0f ms later); against that, first preview "
	       "frame %.2fx\n",
	       engine, floor - engine, median(frames) / engine);
	return 0;
}
