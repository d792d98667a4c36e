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
#include <vector>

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

// With a fresh cache folder in every case's HOME, the software renderer
// compiled libobs' shaders again in each process, a fifth of an engine
// case's time. Its cache is keyed by the driver and the shader text and is
// safe for processes that share it, so the cases of one build share one.
void shareShaderCache()
{
	if (std::getenv("MESA_SHADER_CACHE_DIR"))
		return;
	const std::string &build = detail::buildFolder();
	if (build.empty())
		return;
	const std::string folder = build + "/tests/shader-cache";
	std::error_code ec;
	std::filesystem::create_directories(folder, ec);
	if (!ec)
		setVariable("MESA_SHADER_CACHE_DIR", folder);
}

// Engine modules fetch from outside hosts on their own: rtmp-services asks
// for a newer service list as soon as it loads, through libcurl. Every
// library that honours the usual proxy variables is sent to a closed local
// port instead (no name lookup, nothing leaves the machine, the attempt
// fails at once), while the tests' own servers on this machine are reached
// directly, and so are the names the browser tests map onto this machine.
// A case that needs a variable of its own sets it.
void keepRequestsOnThisMachine()
{
	constexpr const char *nowhere = "http://127.0.0.1:9";
	for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
		setVariable(name, nowhere);
	for (const char *name : {"no_proxy", "NO_PROXY"})
		setVariable(name, "127.0.0.1,localhost,::1,.velto.example.com");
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
	shareShaderCache();
	keepRequestsOnThisMachine();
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
		// Where tests/CMakeLists.txt has the xvfb fixture write it.
		const std::string file =
			overridden && *overridden ? overridden : detail::buildFolder() + "/tests/xvfb.display";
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

int runAndClean()
{
	const int result = RUN_ALL_TESTS();
	detail::destroyApp();
	// Now rather than at exit: a crash in some static destructor must not leave it behind.
	removeOwnedTempRoot();
	return result;
}

// gtest's filter syntax: positive patterns, then '-' and negative ones, each
// list split by ':', with '*' and '?' as wildcards.
bool globMatches(std::string_view pattern, std::string_view text)
{
	std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
	while (t < text.size()) {
		if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
			++p;
			++t;
		} else if (p < pattern.size() && pattern[p] == '*') {
			star = p++;
			resume = t;
		} else if (star != std::string_view::npos) {
			p = star + 1;
			t = ++resume;
		} else {
			return false;
		}
	}
	while (p < pattern.size() && pattern[p] == '*')
		++p;
	return p == pattern.size();
}

bool anyPatternMatches(std::string_view patterns, std::string_view name)
{
	while (true) {
		const std::size_t colon = patterns.find(':');
		if (globMatches(patterns.substr(0, colon), name))
			return true;
		if (colon == std::string_view::npos)
			return false;
		patterns.remove_prefix(colon + 1);
	}
}

bool filterSelects(std::string_view filter, std::string_view name)
{
	const std::size_t dash = filter.find('-');
	std::string_view positive = filter.substr(0, dash);
	if (positive.empty())
		positive = "*";
	if (!anyPatternMatches(positive, name))
		return false;
	return dash == std::string_view::npos || !anyPatternMatches(filter.substr(dash + 1), name);
}

// Compilers write a source path as they were given it: absolute, relative to
// the build folder, or mapped to the source root.
bool sameSource(std::string_view compiled, std::string_view belowRoot)
{
	if (compiled == belowRoot)
		return true;
	return compiled.size() > belowRoot.size() && compiled.ends_with(belowRoot) &&
	       compiled[compiled.size() - belowRoot.size() - 1] == '/';
}

const TestGroup *groupOfFile(std::string_view file, const TestGroup *groups, std::size_t count)
{
	for (std::size_t i = 0; i < count; ++i) {
		std::string_view files = groups[i].files;
		while (!files.empty()) {
			const std::size_t end = files.find('\n');
			if (sameSource(file, files.substr(0, end)))
				return &groups[i];
			if (end == std::string_view::npos)
				break;
			files.remove_prefix(end + 1);
		}
	}
	return nullptr;
}

struct Case {
	std::string name; // Suite.Name
	std::string file;
	const TestGroup *group;
};

std::vector<Case> registeredCases(const TestGroup *groups, std::size_t count)
{
	std::vector<Case> cases;
	const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
	for (int s = 0; s < unit.total_test_suite_count(); ++s) {
		const testing::TestSuite &suite = *unit.GetTestSuite(s);
		for (int t = 0; t < suite.total_test_count(); ++t) {
			const testing::TestInfo &info = *suite.GetTestInfo(t);
			cases.push_back({std::string(info.test_suite_name()) + "." + info.name(), info.file(),
					 groupOfFile(info.file(), groups, count)});
		}
	}
	return cases;
}

std::string groupFilter(const std::vector<Case> &cases, const TestGroup *groups, std::size_t count,
			const std::string &name)
{
	const TestGroup *group = nullptr;
	for (std::size_t i = 0; i < count; ++i) {
		if (name == groups[i].name)
			group = &groups[i];
	}
	if (!group)
		fail("no test group \"" + name + "\" in this program");
	std::string filter;
	std::string strays;
	for (const Case &c : cases) {
		if (!c.group)
			strays += "\n  " + c.name + " (" + c.file + ")";
		else if (c.group == group)
			filter += (filter.empty() ? "" : ":") + c.name;
	}
	// ctest would never see them.
	if (!strays.empty())
		fail("cases outside every test group of this program; add their files to a group:" + strays);
	return filter.empty() ? "-*" : filter;
}

TestDisplay displayOfSelection(const std::vector<Case> &cases, const std::string &filter)
{
	const TestGroup *first = nullptr;
	for (const Case &c : cases) {
		if (!filterSelects(filter, c.name))
			continue;
		if (!c.group)
			fail(c.name + " (" + c.file + ") belongs to no test group of this program");
		if (!first) {
			first = c.group;
		} else if (c.group->display != first->display) {
			fail("the cases selected need two displays (" + c.name + " in " + c.group->name + ", " +
			     first->name +
			     "); select cases of one group with --gtest_filter, or run them through ctest");
		}
	}
	return first ? first->display : TestDisplay::Offscreen;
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
	return runAndClean();
}

int runTestMain(int argc, char **argv, const TestGroup *groups, std::size_t count)
{
	prepareHome(prepareTempRoot(argc, argv));
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Parameterised cases exist only once gtest has read its flags.
	testing::InitGoogleMock(&argc, argv);

	const std::vector<Case> cases = registeredCases(groups, count);
	const std::string filter = GTEST_FLAG_GET(filter);
	if (filter.starts_with(groupFilterPrefix))
		GTEST_FLAG_SET(filter,
			       groupFilter(cases, groups, count, filter.substr(std::strlen(groupFilterPrefix))));

	// ctest lists the tests before the X server fixture has run.
	if (!GTEST_FLAG_GET(list_tests))
		prepareDisplay(displayOfSelection(cases, GTEST_FLAG_GET(filter)));
	return runAndClean();
}

} // namespace vto::test
