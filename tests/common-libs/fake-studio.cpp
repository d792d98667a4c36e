// Stands in for the studio under the watchdog daemon. Every start appends its
// arguments to $FAKE_STUDIO_LOG and does what line <n> of $FAKE_STUDIO_PLAN
// says, n counting the starts before it:
//   segv | abort      die by that signal
//   exit <n>          return <n> from main, recording it as the studio does
//   over-segv         leave the exit mark, then die by SIGSEGV
// A start without the daemon's launch type first starts the daemon beside it
// (with --parent-is-debugger when $FAKE_STUDIO_DEBUGGER is set) and waits
// until it watches. "--plant-over" only leaves the exit mark, as a run
// without a daemon would.

#include <libbasekit/basekit-process.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray read_all(const QString &path)
{
	QFile file(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

[[noreturn]] void die(int signal)
{
	const rlimit none{0, 0};
	::setrlimit(RLIMIT_CORE, &none);
	std::signal(signal, SIG_DFL);
	::raise(signal);
	std::_Exit(99);
}

bool wait_for_daemon(const QString &session)
{
	const QString log = vto_get_app_data_dir(QStringLiteral("VeltoCast")) + "/logs/" + session + ".log";
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (std::chrono::steady_clock::now() < until) {
		if (read_all(log).contains("wait velto exit"))
			return true;
		QThread::msleep(5);
	}
	return false;
}

} // namespace

int main(int argc, char **argv)
{
	using namespace shared_values;
	QStringList args;
	for (int i = 1; i < argc; ++i)
		args.append(QString::fromLocal8Bit(argv[i]));
	if (args == QStringList{"--plant-over"})
		return vto_set_temp_sharememory(k_daemon_sm_key, "over") ? 0 : 1;

	const QString logPath = qEnvironmentVariable("FAKE_STUDIO_LOG");
	const QList<QByteArray> plan = read_all(qEnvironmentVariable("FAKE_STUDIO_PLAN")).split('\n');
	const qsizetype start = read_all(logPath).count('\n');
	{
		QFile log(logPath);
		if (!log.open(QIODevice::Append))
			return 98;
		log.write(args.join('\t').toUtf8() + '\n');
	}
	const QByteArray step = start < plan.size() ? plan[start].trimmed() : QByteArray("exit 0");

	vto_claim_daemon_exit_state();
	if (!args.contains(k_launcher_command_type + k_launcher_command_daemon)) {
		const QString session = QStringLiteral("fake-session");
		QStringList daemonArgs{k_launcher_command_velto_pid + QString::number(::getpid()),
				       k_launcher_command_log_velto_session + session,
				       k_launcher_command_log_sub_velto_session + "first-sub",
				       k_launcher_velto_version + "4.4.2.618", k_launcher_command_update_gcc + "KR"};
		if (qEnvironmentVariableIsSet("FAKE_STUDIO_DEBUGGER"))
			daemonArgs.append(k_daemon_parent_is_debugger);
		vto_process_t *daemon = vto_process_create(vto_get_app_dir() + "/VeltoDaemon", daemonArgs, {}, true);
		if (!daemon)
			return 97;
		vto_process_destroy(daemon);
		if (!wait_for_daemon(session))
			return 96;
	}

	if (step == "segv")
		die(SIGSEGV);
	if (step == "abort")
		die(SIGABRT);
	if (step == "over-segv") {
		vto_set_temp_sharememory(k_daemon_sm_key, "over");
		die(SIGSEGV);
	}
	if (step.startsWith("exit ")) {
		const int status = step.mid(5).toInt();
		vto_record_exit_status(status);
		return status;
	}
	return 95;
}
