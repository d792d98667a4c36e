#pragma once
// What the child programs of test-main-test.cpp report of their process.

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vto::test::child {

inline void report(const char *name, const QString &value)
{
	std::printf("vto-child:%s=%s\n", name, qPrintable(value));
}

inline void reportEnvironment()
{
	for (const char *name : {"HOME", "DISPLAY", "QT_QPA_PLATFORM"})
		report(name, QString::fromLocal8Bit(qgetenv(name)));
	const QStringList entries =
		QDir(vto::test::tempHome())
			.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
	report("ENTRIES", entries.join(','));
	std::fflush(stdout);

	if (qEnvironmentVariableIsSet("VTO_SELFTEST_CHILD_FAIL"))
		ADD_FAILURE() << "asked to fail";
}

// For each lock file the harness may hold for this case: "held" when another
// open file cannot lock it, "free" when it can.
inline void reportHolds()
{
	const QString dir = QString::fromLocal8Bit(qgetenv("VTO_TEST_LOCK_DIR"));
	for (const char *name : {"lock-probe-lock", "encoder-slot-0", "encoder-slot-1"}) {
		const int fd = ::open(qPrintable(dir + "/" + name), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
		const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
		if (fd >= 0)
			::close(fd);
		report(name, free ? "free" : "held");
	}
	std::fflush(stdout);
}

} // namespace vto::test::child
