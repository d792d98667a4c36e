// Run by hand on the X server named by DISPLAY:
//   velto-ui-restart-benchmark
// How long a restart takes from VTOBasic::restartApp to the first shown main
// frame of the program started again, against the floor of the same run: a
// plain start of the program to its first shown main frame. Both start with
// a stored login and a back end that refuses connections, so neither waits
// for a login or the network.

#include "app-entry.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "main/restart-app.hpp"
#include "obs-app-engine.hpp"
#include "obs-app.hpp"

#include <libbasekit/basekit.h>
#include <libbasekit/json-cbor.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

constexpr const char *k_first_show = "enter OnMainViewShow(1)";

QString logs_folder()
{
	return qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs";
}

QStringList log_files()
{
	return QDir(logs_folder()).entryList({"*.log"}, QDir::Files);
}

// Waits (up to 60 s) for a log file not in `before` that records the first
// show; the milliseconds of `clock` then, or -1.
qint64 wait_for_first_show(const QStringList &before, const QElapsedTimer &clock)
{
	while (clock.elapsed() < 60000) {
		for (const QString &name : log_files()) {
			if (before.contains(name))
				continue;
			QFile file(logs_folder() + "/" + name);
			if (file.open(QIODevice::ReadOnly) && file.readAll().contains(k_first_show))
				return clock.elapsed();
		}
		QThread::msleep(5);
	}
	return -1;
}

void end_program(qint64 pid)
{
	if (pid <= 0)
		return;
	::kill(pid_t(pid), SIGTERM);
	for (int i = 0; i < 2000 && ::kill(pid_t(pid), 0) == 0; ++i)
		QThread::msleep(10);
}

qint64 plain_start(const QString &program)
{
	const QStringList before = log_files();
	QProcess process;
	QElapsedTimer clock;
	clock.start();
	process.start(program, {});
	if (!process.waitForStarted(10000))
		return -1;
	const qint64 ms = wait_for_first_show(before, clock);
	process.terminate();
	process.waitForFinished(30000);
	return ms;
}

qint64 restart(const QString &program, const QString &runBin)
{
	QElapsedTimer clock;
	QStringList before;
	qint64 relaunched = 0;
	set_restart_launcher([&](const QString &, const QStringList &arguments) {
		return QProcess::startDetached(program, arguments, QString(), &relaunched);
	});
	set_main_window_factory([&](QWidget *parent) -> OBSBasic * {
		auto *studio = new VTOBasic(parent);
		auto *poll = new QTimer(qApp);
		QObject::connect(poll, &QTimer::timeout, poll, [poll, &clock, &before] {
			VTOMainView *frame = App() ? qobject_cast<VTOMainView *>(App()->GetMainFrame()) : nullptr;
			auto *main = VTOBasic::instance();
			if (!frame || !frame->isVisible() || !main || main->isFirstShowPending())
				return;
			poll->deleteLater();
			before = log_files();
			clock.start();
			main->restartApp();
		});
		poll->start(10);
		return studio;
	});
	vto_set_app_dir_override(runBin);
	QByteArray name = "VeltoCast";
	char *argv[] = {name.data(), nullptr};
	velto_main(1, argv);
	if (!clock.isValid())
		return -1;
	const qint64 ms = wait_for_first_show(before, clock);
	end_program(relaunched);
	return ms;
}

} // namespace

int main()
{
	QTemporaryDir home;
	qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
	quint16 port = 0;
	{
		QTcpServer probe;
		probe.listen(QHostAddress::LocalHost, 0);
		port = probe.serverPort();
	}
	const QString settings = home.path() + "/service-settings.ini";
	QFile file(settings);
	if (!file.open(QIODevice::WriteOnly))
		return 1;
	file.write("[backend]\nbase_url=http://127.0.0.1:" + QByteArray::number(port) +
		   "\ngateway_key=unused-key\nnet_request_timeout_ms=3000\n");
	file.close();
	qputenv("VELTOCAST_SERVICE_SETTINGS", settings.toLocal8Bit());
	QDir().mkpath(home.path() + "/VeltoCast/user");
	vto_write_json_cbor(home.path() + "/VeltoCast/user/cache",
			    QJsonObject{{"userCode", "8812"},
					{"hashedUserCode", "Hr-8812cc"},
					{"token", "tok-bench-5f6e7d8c"},
					{"QUIB_SES", "QUIB_SES=ses-bench-1a2b3c4d"},
					{"login_name", "Google"}});

	// Beside this program's folder, wherever the clone is.
	const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
	const QString program = QDir::cleanPath(QFileInfo(self).absolutePath() + "/" VELTOCAST_PROGRAM);
	const QString runBin = QFileInfo(program).absolutePath();
	// A first start fills the caches both measured starts then find.
	plain_start(program);
	std::vector<qint64> floors;
	for (int i = 0; i < 3; ++i)
		floors.push_back(plain_start(program));
	std::sort(floors.begin(), floors.end());
	const qint64 floor = floors[1];
	const qint64 restarted = restart(program, runBin);
	std::printf("plain start to first shown frame (median of 3): %lld ms\n", static_cast<long long>(floor));
	std::printf("restartApp to the new program's first shown frame: %lld ms\n", static_cast<long long>(restarted));
	if (floor > 0 && restarted > 0)
		std::printf("ratio: %.2f\n", double(restarted) / double(floor));
	return floor > 0 && restarted > 0 ? 0 : 2;
}
