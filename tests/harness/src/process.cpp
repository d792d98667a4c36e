/*
 * Runs a program with a time limit and collects its output, exit code and how it ended.
 * runProcess() sends ffmpeg calls that only write one file through a cache on disk, and all others
 * straight to runUncached(). The cache names a result by a hash of the tool, the arguments and the
 * input files, and several test processes may fill it at once. Children run in their own process
 * group, so a timeout ends their descendants too.
 */
#include "harness/process.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>

namespace vto::test {

namespace {

// Bounds the wait for a killed process, so that one which can't be reaped does not hang the test.
constexpr int reapBoundMs = 5000;

void prepareChild()
{
	// Its own group, so a timeout also ends what it started; and it must not
	// outlive a test process that was killed.
	::setpgid(0, 0);
	::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// The negative pid addresses the whole group, whose id is the child's pid because of setpgid() in
// prepareChild(). The second kill reaches the child itself should it have no group yet.
void killGroup(QProcess &process, qint64 pid)
{
	if (pid > 0)
		::kill(-static_cast<pid_t>(pid), SIGKILL);
	process.kill();
}

ProcessResult runUncached(const QString &program, const QStringList &args, std::chrono::milliseconds timeout,
			  const QProcessEnvironment &env, const QString &workingDir);

// Fixtures made with ffmpeg are the same bytes each time, and encoding them
// was a tenth of some programs' time: a run whose only new file is its last
// argument is kept, keyed by its arguments and the contents of its inputs.
QString mediaCacheDir()
{
	const QString set = qEnvironmentVariable("VTO_TEST_MEDIA_CACHE");
	if (!set.isEmpty())
		return set;
	const QString bin = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
							 : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
	return QDir(bin).filePath(QStringLiteral("../media-cache"));
}

// Path, size and modification time stand for the tool, so an updated ffmpeg gets new keys. Of the
// output only the suffix counts, as it selects the format: /tmp/a/x.mp4 and /tmp/b/y.mp4 share a
// key, x.mkv does not.
QString mediaKey(const QString &program, const QStringList &args)
{
	QCryptographicHash hash(QCryptographicHash::Sha256);
	const QFileInfo tool(QStandardPaths::findExecutable(program));
	hash.addData(tool.absoluteFilePath().toUtf8());
	hash.addData(QByteArray::number(tool.size()) + ' ' +
		     QByteArray::number(tool.lastModified().toMSecsSinceEpoch()));
	for (qsizetype i = 0; i < args.size(); ++i) {
		const bool output = i == args.size() - 1;
		const QString arg = output ? QStringLiteral(".") + QFileInfo(args[i]).suffix() : args[i];
		// The marker keeps arguments apart: without it "ab", "c" and "a", "bc" would hash alike.
		hash.addData(QByteArrayLiteral("\0arg\0") + arg.toUtf8());
		QFile input(arg);
		if (!output && QFileInfo(arg).isFile() && input.open(QIODevice::ReadOnly)) {
			hash.addData(QByteArrayLiteral("\0file\0"));
			hash.addData(&input);
		}
	}
	return QString::fromLatin1(hash.result().toHex());
}

// True only when the last argument is an absolute output path and the inputs are plain files. A
// run that ends in "-", as in decodeFrames(), writes to stdout and is never cached.
bool cacheable(const QStringList &args, const QString &workingDir)
{
	if (!workingDir.isEmpty() || args.size() < 2)
		return false;
	const QString &output = args.last();
	if (output.startsWith(QLatin1Char('-')) || !QFileInfo(output).isAbsolute())
		return false;
	// Every other argument that names a file is an input that is there (its
	// bytes are in the key); a path inside a filter's text would not be.
	for (qsizetype i = 0; i + 1 < args.size(); ++i) {
		if (args[i].contains(QLatin1Char('/')) && !QFileInfo(args[i]).isFile())
			return false;
	}
	// Without -y, ffmpeg does not replace an existing file; answering from the cache would turn
	// that failure into a success.
	return !QFileInfo::exists(output) || args.contains(QStringLiteral("-y"));
}

ProcessResult runFfmpegCached(const QString &program, const QStringList &args, std::chrono::milliseconds timeout,
			      const QProcessEnvironment &env)
{
	const QDir cache(mediaCacheDir());
	const QString key = mediaKey(program, args);
	const QString kept = cache.filePath(key);
	const QString output = args.last();
	// A hit reports success with empty output texts, as no program ran. The old file is removed
	// first because QFile::copy() does not overwrite; if the copy fails, ffmpeg runs after all.
	if (QFileInfo(kept).isFile()) {
		QFile::remove(output);
		if (QFile::copy(kept, output)) {
			ProcessResult result;
			result.started = true;
			result.exitCode = 0;
			return result;
		}
	}
	ProcessResult result = runUncached(program, args, timeout, env, {});
	if (result.exitCode == 0 && QFileInfo(output).isFile() && QDir().mkpath(cache.path())) {
		// Copied under a name of this process's own, then renamed within the directory: a reader
		// finds the whole file or none, also when two processes store the same key. Failing to
		// store leaves the result as it was.
		const QString partial = kept + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
		QFile::remove(partial);
		if (QFile::copy(output, partial) &&
		    ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(kept).constData()) != 0)
			QFile::remove(partial);
	}
	return result;
}

} // namespace

ProcessResult runProcess(const QString &program, const QStringList &args, std::chrono::milliseconds timeout,
			 const QProcessEnvironment &env, const QString &workingDir)
{
	if (QFileInfo(program).fileName() == QLatin1String("ffmpeg") && cacheable(args, workingDir))
		return runFfmpegCached(program, args, timeout, env);
	return runUncached(program, args, timeout, env, workingDir);
}

namespace {

ProcessResult runUncached(const QString &program, const QStringList &args, std::chrono::milliseconds timeout,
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
	// At least 1 ms: QProcess takes a negative bound as no limit at all.
	const int bound = static_cast<int>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1));
	process.start();
	if (!process.waitForStarted(bound)) {
		result.err = process.errorString().toUtf8();
		killGroup(process, process.processId());
		process.waitForFinished(reapBoundMs);
		return result;
	}
	result.started = true;
	// Kept now, since processId() is 0 once the process has ended.
	const qint64 pid = process.processId();

	// Starting and running share one limit: with 1000 ms, of which 40 went into the start, 960
	// remain.
	const int remaining = std::max(1, bound - static_cast<int>(clock.elapsed()));
	// waitForFinished() also returns false for a process that has already ended, so only one still
	// running counts as timed out.
	if (!process.waitForFinished(remaining) && process.state() != QProcess::NotRunning) {
		result.timedOut = true;
		killGroup(process, pid);
		process.waitForFinished(reapBoundMs);
	}

	result.out = process.readAllStandardOutput();
	result.err += process.readAllStandardError();
	// After a timeout the exit status would only tell of our own kill, so crashed and exitCode
	// keep their initial values.
	if (!result.timedOut) {
		result.crashed = process.exitStatus() == QProcess::CrashExit;
		result.exitCode = result.crashed ? -1 : process.exitCode();
	}
	return result;
}

} // namespace

// Returns 0 on failure. The port is free when the function returns, but nothing holds it, so
// callers must be ready to find it taken.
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
