// Cases that pass unless VTO_SELFTEST_PLANT names a fault to plant in them,
// for the tests of scripts/test-report: "crash" ends every process by a
// signal after its last case, "leak" has a case leave a window behind,
// "order" has a case fail after another one in its process.

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QWidget>

#include <cstdlib>

namespace {

bool planted(const char *fault)
{
	return qEnvironmentVariable("VTO_SELFTEST_PLANT").split(',').contains(QLatin1String(fault));
}

// As glibc ends a process whose heap a destructor finds corrupt: after
// main, once every case has passed.
void plantACrashAfterTheLastCase()
{
	[[maybe_unused]] static const bool planting = [] {
		if (planted("crash"))
			std::atexit([] { std::abort(); });
		return true;
	}();
}

bool &firstRan()
{
	static bool ran = false;
	return ran;
}

TEST(HarnessReportChild, First)
{
	plantACrashAfterTheLastCase();
	firstRan() = true;
}

TEST(HarnessReportChild, Second)
{
	plantACrashAfterTheLastCase();
	if (planted("order"))
		EXPECT_FALSE(firstRan()) << "First ran before it in this process";
	if (planted("leak")) {
		vto::test::app();
		(new QWidget)->setWindowTitle("left open");
	}
}

TEST(HarnessReportChildAlone, Passes)
{
	plantACrashAfterTheLastCase();
}

} // namespace
