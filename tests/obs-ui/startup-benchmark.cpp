// Start-up time from process start to the first preview frame, run by hand
// on an X server (not a test):
//   xvfb-run -a -s "-screen 0 1920x1080x24" tests/bin/startup-benchmark [runs]
// Each run is a fresh process with a fresh configuration folder; the times of
// all runs and their median are printed.

#include "obs-app.hpp"
#include "window-basic-main.hpp"
#include "log/engine-log-handlers.hpp"

#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <util/base.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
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
	timespec boot {};
	clock_gettime(CLOCK_BOOTTIME, &boot);
	const double now_ms = boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6;
	return now_ms - start_ticks * 1000.0 / sysconf(_SC_CLK_TCK);
}

int run_once(int argc, char **argv)
{
	base_set_log_handler([](int, const char *, va_list, void *) {}, nullptr);
	const QString run_dir = QStringLiteral(VTO_BENCHMARK_RUN_DIR);
	vto_set_app_dir_override(run_dir + "/bin/64bit");
	OBSApp app(argc, argv, nullptr);
	app.AppInit();
	if (!app.OBSInit()) {
		fprintf(stderr, "start-up failed\n");
		return 2;
	}
	OBSBasic *window = app.GetMainWindow();
	double first_frame = -1;
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, [&] {
		if (window->PreviewFramesDrawn() > 0) {
			first_frame = ms_since_process_start();
			QCoreApplication::exit(0);
		}
	});
	poll.start(1);
	QTimer::singleShot(30000, [] { QCoreApplication::exit(3); });
	const int code = app.exec();
	if (code != 0) {
		fprintf(stderr, "no preview frame\n");
		return code;
	}
	printf("%.0f\n", first_frame);
	fflush(stdout);
	_exit(0); // the time is taken; shutting down is not measured
}

} // namespace

int main(int argc, char **argv)
{
	if (qEnvironmentVariableIsSet("VTO_BENCHMARK_CHILD"))
		return run_once(argc, argv);

	const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
	std::vector<double> times;
	for (int i = 0; i < runs; ++i) {
		QTemporaryDir home;
		QProcess child;
		QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
		env.insert("VTO_BENCHMARK_CHILD", "1");
		env.insert("HOME", home.path());
		env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
		child.setProcessEnvironment(env);
		child.start(QString::fromLocal8Bit(argv[0]), {});
		child.waitForFinished(60000);
		const QByteArray out = child.readAllStandardOutput().trimmed();
		if (child.exitCode() != 0 || out.isEmpty()) {
			fprintf(stderr, "run %d failed (%d): %s\n", i + 1, child.exitCode(),
				child.readAllStandardError().constData());
			return 1;
		}
		times.push_back(out.toDouble());
		printf("run %d: %.0f ms to the first preview frame\n", i + 1, times.back());
	}
	std::vector<double> sorted = times;
	std::sort(sorted.begin(), sorted.end());
	printf("median: %.0f ms over %d runs\n", sorted[sorted.size() / 2], runs);
	return 0;
}
