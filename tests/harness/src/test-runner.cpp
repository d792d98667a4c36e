#include "harness/test-main.h"
#include "test-state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vto::test {

namespace {

// Lets a death-test child, which gtest starts by running this program again,
// find the folder of the process that owns it.
constexpr const char *tempRootVariable = "VTO_TEST_TEMP_ROOT";

std::string ownedTempRoot;
pid_t ownerPid = 0;

[[noreturn]] void fail(const std::string &message);

void makeFolder(const std::string &path, mode_t mode)
{
	std::error_code ec;
	std::filesystem::create_directories(path, ec);
	if (ec)
		fail("cannot create " + path + ": " + ec.message());
	if (::chmod(path.c_str(), mode) != 0)
		fail("cannot chmod " + path + ": " + std::strerror(errno));
}

void setVariable(const char *name, const std::string &value)
{
	if (::setenv(name, value.c_str(), 1) != 0)
		fail(std::string("cannot set ") + name);
}

void removeOwnedTempRoot()
{
	// Forked children run the exit handlers too; only the creator cleans up.
	if (ownedTempRoot.empty() || ::getpid() != ownerPid)
		return;
	std::error_code ec;
	std::filesystem::remove_all(ownedTempRoot, ec);
}

[[noreturn]] void fail(const std::string &message)
{
	std::fprintf(stderr, "vto test main: %s\n", message.c_str());
	std::fflush(stderr);
	removeOwnedTempRoot();
	std::_Exit(1);
}

bool hasFlag(int argc, char **argv, std::string_view flag)
{
	for (int i = 1; i < argc; ++i) {
		if (std::string_view(argv[i]).starts_with(flag))
			return true;
	}
	return false;
}

bool isDeathTestChild(int argc, char **argv)
{
	return hasFlag(argc, argv, "--gtest_internal_run_death_test");
}

std::string prepareTempRoot(int argc, char **argv)
{
	const char *inherited = std::getenv(tempRootVariable);
	if (isDeathTestChild(argc, argv) && inherited && std::filesystem::is_directory(inherited))
		return inherited;

	char pattern[] = "/tmp/vto-test-XXXXXX";
	if (!::mkdtemp(pattern))
		fail(std::string("mkdtemp failed: ") + std::strerror(errno));
	ownedTempRoot = pattern;
	ownerPid = ::getpid();
	std::atexit(removeOwnedTempRoot);
	setVariable(tempRootVariable, ownedTempRoot);
	return ownedTempRoot;
}

void prepareHome(const std::string &root)
{
	const struct {
		const char *variable;
		const char *folder;
		mode_t mode;
	} folders[] = {
		{"XDG_CONFIG_HOME", "/.config", 0755},
		{"XDG_DATA_HOME", "/.local/share", 0755},
		{"XDG_CACHE_HOME", "/.cache", 0755},
		{"XDG_RUNTIME_DIR", "/.runtime", 0700},
		{"TMPDIR", "/tmp", 0700},
	};
	setVariable("HOME", root);
	for (const auto &f : folders) {
		makeFolder(root + f.folder, f.mode);
		setVariable(f.variable, root + f.folder);
	}
	detail::setTempHome(root);
}

std::string readDisplayName(const std::string &file)
{
	std::ifstream in(file);
	std::string line;
	if (!in || !std::getline(in, line))
		return {};
	while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
		line.pop_back();
	return line;
}

void prepareDisplay(TestDisplay display)
{
	if (display == TestDisplay::Xvfb) {
		const char *overridden = std::getenv(displayFileVariable);
		const std::string file = overridden && *overridden ? overridden : VTO_XVFB_DISPLAY_FILE;
		const std::string name = readDisplayName(file);
		if (name.empty() || name.front() != ':')
			fail("no X display: " + file +
			     " is missing or empty; XVFB tests need the xvfb fixture (run them through ctest)");
		setVariable("DISPLAY", name);
		setVariable("QT_QPA_PLATFORM", "xcb");
		::unsetenv("WAYLAND_DISPLAY");
		return;
	}
	if (std::getenv("QT_QPA_PLATFORM"))
		return;
	setVariable("QT_QPA_PLATFORM", "offscreen");
	// Nothing in an offscreen test should reach the developer's own session.
	::unsetenv("DISPLAY");
	::unsetenv("WAYLAND_DISPLAY");
}

} // namespace

int runTestMain(int argc, char **argv, TestDisplay display)
{
	prepareHome(prepareTempRoot(argc, argv));
	// ctest lists the tests before the X server fixture has run.
	if (!hasFlag(argc, argv, "--gtest_list_tests"))
		prepareDisplay(display);

	GTEST_FLAG_SET(death_test_style, "threadsafe");
	testing::InitGoogleMock(&argc, argv);
	const int result = RUN_ALL_TESTS();
	detail::destroyApp();
	// Now rather than at exit: a crash in some static destructor must not leave it behind.
	removeOwnedTempRoot();
	return result;
}

} // namespace vto::test
