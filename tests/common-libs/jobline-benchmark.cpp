// Run by hand: <build>/tests/bin/commonlibs-jobline-benchmark [rounds]
// A run of 50 trivial tasks (25 serial, then 25 parallel) to AllFinished,
// against starting and waiting for the same program the same way with
// QProcess alone (the floor).

#include <libjobline/jobline.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The report at the end of main spells out 50, 25 and 25, so a change to these two counts has to
// be repeated there.
constexpr int k_serial = 25;
constexpr int k_parallel = 25;

// Follows the schedule of the measured run: each serial process ends before the next starts, then
// the parallel ones start together.
qint64 floor_round(const QString &program)
{
	QElapsedTimer clock;
	clock.start();
	for (int i = 0; i < k_serial; ++i) {
		QProcess process;
		process.start(program, {});
		process.waitForFinished(30000);
	}
	// QProcess can be neither copied nor moved, so the growing vector holds pointers.
	std::vector<std::unique_ptr<QProcess>> running;
	for (int i = 0; i < k_parallel; ++i) {
		running.push_back(std::make_unique<QProcess>());
		running.back()->start(program, {});
	}
	for (auto &process : running)
		process->waitForFinished(30000);
	return clock.elapsed();
}

// Gives the elapsed milliseconds, or -1 if nothing was started. `ok` stays false unless
// AllFinished arrives and reports success, so the caller has to check both.
qint64 jobline_round(bool &ok)
{
	QEventLoop loop;
	ok = false;
	vto::task::mainproc::listen([&](vto::task::mainproc::Task, vto::task::Event event,
					const vto::task::Attrs &attrs) {
		if (event == vto::task::AllFinished) {
			ok = attrs.value("ok").toBool();
			for (const QVariant &result : attrs.value("tasks").toList()) {
				const QVariantHash task = result.toHash();
				if (!ok && !(task.value("normal").toBool() && task.value("exitCode").toInt() == 0))
					std::fprintf(stderr, "%s: normal %d, exit code %d, %s\n",
						     qPrintable(task.value("name").toString()),
						     task.value("normal").toBool(), task.value("exitCode").toInt(),
						     qPrintable(task.value("msg").toString()));
			}
			loop.quit();
		}
	});
	// A run that hangs leaves the loop after 120 s with `ok` still false. The loop is the timer's
	// context, so a timer left from a finished round cannot fire into the next.
	QTimer::singleShot(120000, &loop, &QEventLoop::quit);
	QElapsedTimer clock;
	clock.start();
	// Finished tasks are not skipped; otherwise later rounds would find nothing to run.
	if (vto::task::mainproc::run({}, {}, false) <= 0)
		return -1;
	loop.exec();
	return clock.elapsed();
}

// Sorts its own copy and needs at least one value. An even count gives the upper middle one: 4, 1,
// 3, 2 gives 3.
qint64 median(std::vector<qint64> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
	QCoreApplication app(argc, argv);
	// Text that is no number reads as 0 and is raised to 1, which keeps the medians defined.
	const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
	const QString child = QCoreApplication::applicationDirPath() + "/commonlibs-jobline-child";
	QTemporaryDir dir;
	if (!dir.isValid() || !QFile::copy(child, dir.path() + "/child")) {
		std::fprintf(stderr, "cannot prepare %s\n", qPrintable(child));
		return 1;
	}
	QJsonArray tasks;
	for (int i = 0; i < k_serial + k_parallel; ++i) {
		tasks.append(QJsonObject{{"name", QString("task-%1").arg(i)},
					 {"exe", "child"},
					 {"parallel", i >= k_serial},
					 {"attrs", QJsonObject{{"behave", "ok"}}}});
	}
	QFile file(dir.path() + "/tasks.json");
	if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(tasks).toJson()) < 0)
		return 1;
	// Closing flushes the file, so that load reads all of it.
	file.close();
	if (vto::task::mainproc::load(dir.path(), "en-US") != k_serial + k_parallel)
		return 1;

	std::vector<qint64> floors, runs;
	for (int round = 0; round < rounds; ++round) {
		// Floor and run alternate within a round, so a slow spell of the machine tends to weigh on
		// both.
		floors.push_back(floor_round(dir.path() + "/child"));
		bool ok = false;
		runs.push_back(jobline_round(ok));
		if (!ok || runs.back() < 0) {
			std::fprintf(stderr, "round %d: the run did not end ok\n", round);
			return 1;
		}
	}
	const qint64 floor = median(floors);
	const qint64 run = median(runs);
	std::printf("50 tasks (25 serial, 25 parallel), median of %d rounds\n", rounds);
	std::printf("libjobline run to AllFinished: %lld ms\n", static_cast<long long>(run));
	std::printf("QProcess start and wait (floor): %lld ms\n", static_cast<long long>(floor));
	std::printf("ratio: %.2f\n", floor > 0 ? double(run) / double(floor) : 0.0);
	return 0;
}
