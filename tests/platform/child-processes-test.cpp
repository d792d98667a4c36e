// This process's helpers, found in /proc.

#include <platform/child-processes.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ChildProcesses, AHelperIsFoundWithItsArguments)
{
	const pid_t helper = ::fork();
	ASSERT_GE(helper, 0);
	if (helper == 0) {
		::execl("/bin/sleep", "sleep", "30", static_cast<char *>(nullptr));
		::_exit(127);
	}
	std::vector<vto::platform::ChildProcess> found;
	// Until the exec has ended: the kernel names the process before it has
	// laid out its arguments, which read empty meanwhile.
	for (int i = 0; i < 200 && (found.empty() || found.front().args.empty()); ++i) {
		found = vto::platform::descendantsNamed("sleep");
		if (found.empty() || found.front().args.empty())
			::usleep(10000);
	}
	::kill(helper, SIGKILL);
	::waitpid(helper, nullptr, 0);
	ASSERT_EQ(found.size(), 1u);
	EXPECT_EQ(found.front().pid, helper);
	EXPECT_EQ(found.front().args, (std::vector<std::string>{"sleep", "30"}));
	EXPECT_TRUE(vto::platform::descendantsNamed("sleep").empty()) << "an ended helper is not found";
}

// A process's /proc files fail to read once it has gone; a folder fails the
// same way, and a scan must take either for nothing, not throw.
TEST(ChildProcesses, AFileThatFailsToReadGivesNothing)
{
	const QString folder = vto::test::makeTempDir("unreadable");
	ASSERT_TRUE(vto::test::writeFile(folder + "/text", "one\ntwo\n"));
	EXPECT_EQ(vto::platform::readWholeFile((folder + "/text").toStdString()), "one\ntwo\n");
	std::string read = "unset";
	EXPECT_NO_THROW(read = vto::platform::readWholeFile(folder.toStdString()));
	EXPECT_EQ(read, "");
	EXPECT_EQ(vto::platform::readWholeFile((folder + "/missing").toStdString()), "");
}

} // namespace
