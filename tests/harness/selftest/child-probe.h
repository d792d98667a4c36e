#pragma once
// What the child programs of test-main-test.cpp report of their process.

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>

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

} // namespace vto::test::child
