// A case of a group that holds nothing.

#include "child-probe.h"

#include <harness/test-main.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Before main: a results file of an earlier process that had this one's id,
// as a long run reuses ids.
[[maybe_unused]] const bool g_earlier_results = [] {
	const char *folder = std::getenv(vto::test::resultsVariable);
	if (!folder || !std::getenv("VTO_SELFTEST_EARLIER_RESULTS"))
		return false;
	const std::string path =
		std::string(folder) + "/harness-selftest-holds-child." + std::to_string(::getpid()) + ".txt";
	if (std::FILE *file = std::fopen(path.c_str(), "w")) {
		std::fputs("an earlier process\n", file);
		std::fclose(file);
	}
	return true;
}();

TEST(HarnessChildFree, ReportsWhatItHolds)
{
	vto::test::child::reportHolds();
}

} // namespace

namespace {

// A sequence of cases runs them in the order given; in gtest's own order
// it also keeps what the program set up once, as the shared process does.
class OrderEnvironment final : public testing::Environment {
public:
	void SetUp() override { vto::test::child::report("SETUPS", QString::number(++setups)); }
	int setups = 0;
};
[[maybe_unused]] testing::Environment *const g_order_environment =
	testing::AddGlobalTestEnvironment(new OrderEnvironment);

QString &ranOrder()
{
	static QString order;
	return order;
}

// What the program makes once a process: it goes after the last case,
// whatever the order, once.
void makeOnce()
{
	[[maybe_unused]] static const bool made = [] {
		vto::test::atProcessEnd([] {
			static int ends = 0;
			vto::test::child::report("ENDS", QString::number(++ends));
			vto::test::child::report("ENDED_AFTER", ranOrder());
		});
		return true;
	}();
}

TEST(HarnessChildOrder, First)
{
	makeOnce();
	ranOrder() += "First,";
	vto::test::child::report("ORDER", ranOrder());
}

TEST(HarnessChildOrder, Second)
{
	makeOnce();
	ranOrder() += "Second,";
	vto::test::child::report("ORDER", ranOrder());
}

} // namespace

// The studio's deliberate end, as its exit watchdog calls it.
[[noreturn]] void vto_process_terminate(unsigned code);

namespace {

TEST(HarnessChildEnd, TheStudioEndsItsProcess)
{
	vto_process_terminate(7);
}

// Starts a process of its own session that would outlive this one, and
// says which.
void leaveAProcessRunning()
{
	int execed[2];
	ASSERT_EQ(::pipe2(execed, O_CLOEXEC), 0);
	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		::close(execed[0]);
		::setsid();
		::execlp("sleep", "sleep", "300", static_cast<char *>(nullptr));
		::_exit(127);
	}
	// The exec closes the pipe: only then is the process named "sleep",
	// the name the harness reports it by.
	::close(execed[1]);
	char byte;
	while (::read(execed[0], &byte, 1) < 0 && errno == EINTR) {
	}
	::close(execed[0]);
	vto::test::child::report("LEFT", QString::number(child));
}

TEST(HarnessChildEndLeaving, TheStudioEndsItsProcessWithAHelperRunning)
{
	leaveAProcessRunning();
	vto_process_terminate(7);
}

} // namespace

namespace {

TEST(HarnessChildLeaves, AProcessRunningOnAfterIt)
{
	leaveAProcessRunning();
}

} // namespace
