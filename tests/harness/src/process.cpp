#include "harness/process.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>

namespace vto::test {

namespace {

constexpr int reapBoundMs = 5000;

void prepareChild()
{
	// Its own group, so a timeout also ends what it started; and it must not
	// outlive a test process that was killed.
	::setpgid(0, 0);
	::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

void killGroup(QProcess &process, qint64 pid)
{
	if (pid > 0)
		::kill(-static_cast<pid_t>(pid), SIGKILL);
	process.kill();
}

} // namespace

ProcessResult runProcess(const QString &program, const QStringList &args, std::chrono::milliseconds timeout,
			 const QProcessEnvironment &env, const QString &workingDir)
{
	ProcessResult result;
	QProcess process;
	process.setProgram(program);
	process.setArguments(args);
	process.setProcessEnvironment(env);
	if (!workingDir.isEmpty())
		process.setWorkingDirectory(workingDir);
	process.setStandardInputFile(QProcess::nullDevice());
	process.setChildProcessModifier(prepareChild);

	QElapsedTimer clock;
	clock.start();
	const int bound = static_cast<int>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1));
	process.start();
	if (!process.waitForStarted(bound)) {
		result.err = process.errorString().toUtf8();
		killGroup(process, process.processId());
		process.waitForFinished(reapBoundMs);
		return result;
	}
	result.started = true;
	const qint64 pid = process.processId();

	const int remaining = std::max(1, bound - static_cast<int>(clock.elapsed()));
	if (!process.waitForFinished(remaining) && process.state() != QProcess::NotRunning) {
		result.timedOut = true;
		killGroup(process, pid);
		process.waitForFinished(reapBoundMs);
	}

	result.out = process.readAllStandardOutput();
	result.err += process.readAllStandardError();
	if (!result.timedOut) {
		result.crashed = process.exitStatus() == QProcess::CrashExit;
		result.exitCode = result.crashed ? -1 : process.exitCode();
	}
	return result;
}

int freeLoopbackPort()
{
	QTcpServer server;
	if (!server.listen(QHostAddress::LocalHost, 0))
		return 0;
	const int port = server.serverPort();
	server.close();
	return port;
}

} // namespace vto::test
