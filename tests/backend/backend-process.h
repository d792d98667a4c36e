#pragma once
// The back end program as scripts/run starts it, for the cases that run the
// program itself; ended with the object.

#include <harness/test-env.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>

namespace vto::backend::test {

class BackendProcess {
public:
	// Starts it with args and waits for the base URL it prints first.
	bool start(const QStringList &args)
	{
		using namespace std::chrono_literals;
		out.clear();
		// Few PBKDF2 rounds: no case of the program checks the hash.
		process.start(vto::test::buildPath(VELTO_BACKEND_PROGRAM),
			      QStringList{"--password-iterations", QStringLiteral("2")} + args);
		if (!process.waitForStarted(5000))
			return false;
		return vto::test::waitUntil(
			       [&] {
				       out += process.readAllStandardOutput();
				       return out.contains('\n') || process.state() == QProcess::NotRunning;
			       },
			       10s) &&
		       base().startsWith("http://127.0.0.1:");
	}
	QString base() const { return QString::fromUtf8(out.left(out.indexOf('\n'))); }
	qint64 pid() const { return process.processId(); }
	// Ended as the run script ends it; what it printed.
	QByteArray stop()
	{
		if (process.state() != QProcess::NotRunning) {
			process.terminate();
			if (!process.waitForFinished(10000))
				process.kill();
			process.waitForFinished(5000);
		}
		return out + process.readAllStandardOutput() + process.readAllStandardError();
	}
	~BackendProcess() { stop(); }

	QProcess process;
	QByteArray out;
};

} // namespace vto::backend::test
