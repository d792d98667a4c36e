#pragma once
// Runs a program with a bounded wait; a program that outlives the bound is
// killed together with what it started (its process group). Its stdin is empty.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace vto::test {

struct ProcessResult {
	bool started = false;
	bool timedOut = false;
	bool crashed = false; // ended by a signal of its own (not our timeout kill)
	int exitCode = -1;    // -1 unless it exited normally
	QByteArray out;
	QByteArray err;
};

ProcessResult runProcess(const QString &program, const QStringList &args, std::chrono::milliseconds timeout,
			 const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
			 const QString &workingDir = {});

// A TCP port on 127.0.0.1 that was free a moment ago.
int freeLoopbackPort();

} // namespace vto::test
