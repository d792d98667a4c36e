#include "harness/test-env.h"
#include "harness/test-main.h"
#include "test-state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char **environ;

// The studio's process-wide marks that a case changes for every later one:
// the journal's secrets, masked in every record (a case's stream key
// "changed" masks that word in all later records), and its handler; the
// exiting marks a closed main window sets, which empty every front-end
// answer. Weak: a program without those libraries has none of them.
void vto_log_clear_secrets_for_testing() __attribute__((weak));
void vto_reset_log_handler() __attribute__((weak));
void vto_set_app_exiting(bool exiting) __attribute__((weak));
void vto_set_obs_exiting(bool exiting) __attribute__((weak));
// The studio's stores that a first use fills from the case's home (the
// signed-in user, the country, the gpop lists, the service settings): each
// case starts with them as a fresh process has them.
void vto_frontend_reset_for_testing() __attribute__((weak));
// An alert a case left queued, come after the case's own handler went:
// answered and kept, to be named as what the case left behind.
void vto_alerts_between_cases_for_testing(bool between) __attribute__((weak));
char *vto_alerts_take_held_for_testing() __attribute__((weak));
// The cookies the HTTP client kept from a case's replies (a sign-in's
// session cookie), which it would send on to the next case's servers on
// the same address.
void vto_http_clear_cookies_for_testing() __attribute__((weak));
// The builder of user paths: one a case set, over a folder of its own,
// would put the next case's user files (its signed-in record) in there.
using vto_config_path_cb = int (*)(char *buffer, size_t size, const char *name);
vto_config_path_cb vto_get_config_path_cb() __attribute__((weak));
void vto_set_config_path(vto_config_path_cb cb) __attribute__((weak));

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

// What this process started and left running: every process that carries
// its temporary root in its environment. A helper that outlives its test
// process (a stuck muxer, a daemon that started the studio again) holds
// ctest's output pipe, and ctest then waits for the test's whole time-out.
void endOwnedProcesses()
{
	const std::string mark = std::string(tempRootVariable) + "=" + ownedTempRoot;
	std::string ended;
	std::error_code ec;
	for (const auto &entry : std::filesystem::directory_iterator("/proc", ec)) {
		const std::string name = entry.path().filename().string();
		if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
			continue;
		const pid_t pid = static_cast<pid_t>(std::stol(name));
		if (pid == ::getpid())
			continue;
		// A child forked but not yet started shows this process's first
		// environment, which lacks the mark: its parent names it.
		std::ifstream stat(entry.path() / "stat");
		std::string line;
		bool ours = false;
		if (std::getline(stat, line)) {
			const std::size_t close = line.rfind(')');
			std::istringstream rest(close == std::string::npos ? std::string() : line.substr(close + 1));
			char state = 0;
			long parent = 0;
			ours = (rest >> state >> parent) && parent == ::getpid();
		}
		std::ifstream environ(entry.path() / "environ", std::ios::binary);
		std::string variable;
		while (!ours && std::getline(environ, variable, '\0'))
			ours = variable == mark;
		if (!ours)
			continue;
		// Named before it goes: once reaped, its entry is gone.
		std::ifstream comm(entry.path() / "comm");
		std::string command;
		std::getline(comm, command);
		if (::kill(pid, SIGKILL) == 0)
			ended += " " + command + " (" + name + ")";
	}
	if (!ended.empty()) {
		std::fprintf(stderr, "vto test main: ended what this process left running:%s\n", ended.c_str());
		std::fflush(stderr);
	}
}

void removeOwnedTempRoot()
{
	// Forked children run the exit handlers too; only the creator cleans up.
	if (ownedTempRoot.empty() || ::getpid() != ownerPid)
		return;
	endOwnedProcesses();
	std::error_code ec;
	std::filesystem::remove_all(ownedTempRoot, ec);
	// The exit handler calls it again after the explicit call: once is enough.
	ownedTempRoot.clear();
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

// The software renderer starts a rasterising thread for every core each
// process may use; their start-up alone (page faults of a shared address
// space, in each other's way) cost a third of an engine start. The cases
// draw small frames, which the drawing thread rasterises itself for less
// than it costs to hand them to threads and wait (the whole suite took 4 %
// less CPU without rasterising threads than with two, in the same time).
// The picture is the same with any count. A run that sets its own count
// keeps it.
void rasteriseOnTheDrawingThread()
{
	if (!std::getenv("LP_NUM_THREADS"))
		setVariable("LP_NUM_THREADS", "0");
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

// The studio names its shared-memory blocks, which outlive its process by
// design, by a digest of its configuration folder (libbasekit). The test
// command removes at the end of a run the new blocks whose digest a home of
// the run listed here, and no other's: a second copy of the suite on the
// machine still reads its own.
void listBlockDigest(const QByteArray &configFolder)
{
	const char *file = std::getenv("VTO_TEST_BLOCK_DIGESTS");
	if (!file || !*file || configFolder.isEmpty())
		return;
	const QByteArray line =
		QCryptographicHash::hash(configFolder, QCryptographicHash::Sha1).toHex().left(12) + '\n';
	const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	(void)!::write(fd, line.constData(), size_t(line.size()));
	::close(fd);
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
	listBlockDigest(QByteArray::fromStdString(root + "/.config"));
	shareShaderCache();
	rasteriseOnTheDrawingThread();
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

// The X server a test program started by another one uses: its parent's.
constexpr const char *pooledDisplayVariable = "VTO_TEST_XVFB_POOLED";
// As xvfb-start.sh bounds the pool.
constexpr int maxPooledDisplays = 64;

// One of the run's spare X servers (xvfb-start.sh --pool) that no other test
// process holds, held until this process ends; empty when the run has none
// or all are taken. Processes sharing a server share its focus and its
// pointer: a window one of them activated took the focus from another's.
std::string takePooledDisplay(const std::string &file)
{
	for (int slot = 1; slot <= maxPooledDisplays; ++slot) {
		const std::string server = file + ".pool-" + std::to_string(slot);
		const std::string name = readDisplayName(server);
		if (name.size() < 2 || name.front() != ':')
			continue;
		// A server that is gone (a run that did not clean up) is no use.
		if (!std::filesystem::exists("/tmp/.X11-unix/X" + name.substr(1)))
			continue;
		const int fd = ::open((server + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
		if (fd < 0)
			continue;
		if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
			return name; // the descriptor stays open: the hold lasts the process
		::close(fd);
	}
	return {};
}

void prepareDisplay(TestDisplay display)
{
	if (display == TestDisplay::Xvfb) {
		const char *overridden = std::getenv(displayFileVariable);
		// Where tests/CMakeLists.txt has the xvfb fixture write it.
		const std::string file =
			overridden && *overridden ? overridden : detail::buildFolder() + "/tests/xvfb.display";
		std::string name = readDisplayName(file);
		if (!overridden || !*overridden) {
			const char *inherited = std::getenv(pooledDisplayVariable);
			if (inherited && *inherited == ':') {
				name = inherited;
			} else if (std::string pooled = takePooledDisplay(file); !pooled.empty()) {
				name = std::move(pooled);
				setVariable(pooledDisplayVariable, name);
			}
		}
		if (name.empty() || name.front() != ':')
			fail("no X display: " + file +
			     " is missing or empty; XVFB tests need the xvfb fixture (run them through ctest)");
		setVariable("DISPLAY", name);
		setVariable("QT_QPA_PLATFORM", "xcb");
		// Qt's window buffers in shared memory come with a descriptor on the X
		// connection; once, on a loaded machine, one did not arrive, Qt lost its
		// connection and exited in the middle of a shared process. Drawn over
		// the connection itself, the small windows of the cases cost no more.
		setVariable("QT_XCB_NO_MITSHM", "1");
		// Every application object the cases make on the X server creates
		// the shared GL context web pages need; through GLX that meant
		// fetching and matching all the server's frame buffer configurations
		// on each new connection, 24 ms of a 33 ms application start. EGL,
		// which the engine draws through already, does it in half that.
		if (!std::getenv("QT_XCB_GL_INTEGRATION"))
			setVariable("QT_XCB_GL_INTEGRATION", "xcb_egl");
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

// The run's sound server (harness/pulse-start.sh), so that no case reaches
// the user's; without the fixture (a program started by hand) the case meets
// whatever the session has.
void prepareSound()
{
	std::ifstream file(detail::buildFolder() + "/tests/pulse.server");
	std::string server, pid, folder;
	if (!std::getline(file, server) || !server.starts_with("unix:") || !std::getline(file, pid) ||
	    !std::getline(file, folder))
		return;
	if (!std::filesystem::exists(server.substr(5)))
		return;
	setVariable("PULSE_SERVER", server);
	// A client without a cookie writes one into the case's home.
	setVariable("PULSE_COOKIE", folder + "/cookie");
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
	bool isolated;
};

std::vector<Case> registeredCases(const TestGroup *groups, std::size_t count)
{
	std::vector<Case> cases;
	const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
	for (int s = 0; s < unit.total_test_suite_count(); ++s) {
		const testing::TestSuite &suite = *unit.GetTestSuite(s);
		for (int t = 0; t < suite.total_test_count(); ++t) {
			const testing::TestInfo &info = *suite.GetTestInfo(t);
			Case c{std::string(info.test_suite_name()) + "." + info.name(), info.file(),
			       groupOfFile(info.file(), groups, count), false};
			c.isolated = c.group && c.group->isolated && *c.group->isolated &&
				     anyPatternMatches(c.group->isolated, c.name);
			cases.push_back(std::move(c));
		}
	}
	return cases;
}

std::string qualified(const Case &c)
{
	return (c.group ? std::string(c.group->name) + "." : std::string()) + c.name;
}

void failOnStrays(const std::vector<Case> &cases)
{
	std::string strays;
	for (const Case &c : cases) {
		if (!c.group)
			strays += "\n  " + c.name + " (" + c.file + ")";
	}
	// ctest would never see them.
	if (!strays.empty())
		fail("cases outside every test group of this program; add their files to a group:" + strays);
}

const TestGroup *namedGroup(const TestGroup *groups, std::size_t count, const std::string &name)
{
	for (std::size_t i = 0; i < count; ++i) {
		if (name == groups[i].name)
			return &groups[i];
	}
	fail("no test group \"" + name + "\" in this program");
}

std::string joined(const std::vector<const Case *> &chosen)
{
	std::string filter;
	for (const Case *c : chosen)
		filter += (filter.empty() ? "" : ":") + c->name;
	return filter.empty() ? "-*" : filter;
}

// The cases a special filter stands for, as a filter of case names.
std::string expandFilter(const std::vector<Case> &cases, const TestGroup *groups, std::size_t count,
			 const std::string &filter)
{
	std::vector<const Case *> chosen;
	if (filter.starts_with(groupFilterPrefix)) {
		const TestGroup *group = namedGroup(groups, count, filter.substr(std::strlen(groupFilterPrefix)));
		failOnStrays(cases);
		for (const Case &c : cases)
			if (c.group == group)
				chosen.push_back(&c);
	} else if (filter.starts_with(isolatedFilterPrefix)) {
		const TestGroup *group = namedGroup(groups, count, filter.substr(std::strlen(isolatedFilterPrefix)));
		failOnStrays(cases);
		for (const Case &c : cases)
			if (c.group == group && c.isolated)
				chosen.push_back(&c);
	} else if (filter.starts_with(sharedFilterPrefix)) {
		// "Xvfb" or "Xvfb/K/N": the K-th of N processes sharing the cases,
		// so that a long program keeps more than one core busy.
		std::string display = filter.substr(std::strlen(sharedFilterPrefix));
		std::size_t shard = 1, shards = 1;
		if (const std::size_t slash = display.find('/'); slash != std::string::npos) {
			const std::string part = display.substr(slash + 1);
			display.resize(slash);
			char *end = nullptr;
			shard = std::strtoul(part.c_str(), &end, 10);
			shards = end && *end == '/' ? std::strtoul(end + 1, &end, 10) : 0;
			if (!end || *end || shards == 0 || shard == 0 || shard > shards)
				fail("bad shard \"" + part +
				     "\"; vto-shared= takes DISPLAY or DISPLAY/K/N, 1 <= K <= N");
		}
		if (display != "Offscreen" && display != "Xvfb")
			fail("no display \"" + display + "\"; vto-shared= takes Offscreen or Xvfb");
		const TestDisplay wanted = display == "Xvfb" ? TestDisplay::Xvfb : TestDisplay::Offscreen;
		failOnStrays(cases);
		std::regex select;
		const char *pattern = std::getenv(selectVariable);
		const bool selecting = pattern && *pattern;
		if (selecting) {
			try {
				select = std::regex(pattern, std::regex::extended);
			} catch (const std::regex_error &e) {
				fail(std::string("bad ") + selectVariable + " \"" + pattern + "\": " + e.what());
			}
		}
		std::size_t index = 0;
		for (const Case &c : cases)
			if (c.group->display == wanted && !c.isolated &&
			    (!selecting || std::regex_search(qualified(c), select)) && index++ % shards == shard - 1)
				chosen.push_back(&c);
	} else {
		return filter;
	}
	return joined(chosen);
}

std::vector<const Case *> selectedCases(const std::vector<Case> &cases, const std::string &filter)
{
	std::vector<const Case *> selected;
	for (const Case &c : cases)
		if (filterSelects(filter, c.name))
			selected.push_back(&c);
	return selected;
}

TestDisplay displayOfSelection(const std::vector<const Case *> &selected)
{
	const TestGroup *first = nullptr;
	for (const Case *c : selected) {
		if (!c->group)
			fail(c->name + " (" + c->file + ") belongs to no test group of this program");
		if (!first) {
			first = c->group;
		} else if (c->group->display != first->display) {
			fail("the cases selected need two displays (" + c->name + " in " + c->group->name + ", " +
			     first->name +
			     "); select cases of one group with --gtest_filter, or run them through ctest");
		}
	}
	return first ? first->display : TestDisplay::Offscreen;
}

double cpuSeconds(int who)
{
	rusage usage{};
	::getrusage(who, &usage);
	return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double processCpuSeconds()
{
	return cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN);
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
	return std::chrono::duration<double>(Clock::now() - start).count();
}

// The results file of this process, for the record of a signal that ends it.
int processEndFd = -1;

// One line a record, written as it happens so that a crash leaves the case
// it was in as the last one started.
class Results {
public:
	Results(const std::string &program, bool deathChild)
	{
		const char *folder = std::getenv(resultsVariable);
		if (!folder || !*folder || deathChild)
			return;
		// A long run reuses process ids: a later process of the same
		// program must not write over an earlier one's cases.
		const std::string stem = std::string(folder) + "/" + program + "." + std::to_string(::getpid());
		std::string path = stem + ".txt";
		for (int again = 1; !(file = std::fopen(path.c_str(), "wx")) && errno == EEXIST; ++again)
			path = stem + "-" + std::to_string(again) + ".txt";
		if (!file)
			fail("cannot write " + path + ": " + std::strerror(errno));
		// Kept open past this object: a crash in what runs after main
		// (exit handlers, static destructors) is still recorded.
		processEndFd = ::fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
	}
	~Results()
	{
		if (file)
			std::fclose(file);
	}
	void line(const std::string &text)
	{
		if (!file)
			return;
		std::lock_guard lock(mutex);
		std::fprintf(file, "%s\n", text.c_str());
		std::fflush(file);
	}

private:
	std::FILE *file = nullptr;
	std::mutex mutex;
};

// Ends a process whose case runs past its group's timeout, naming it: ctest
// sees one process for many cases and could only time out the whole.
// What a case of a group holds while it runs, across the processes of one
// suite run: its group's named locks (RESOURCE_LOCK) and, for a group that
// runs encoders, one of VTO_TEST_ENCODER_SLOTS slots (see scripts/test).
// Held a case at a time, not for a whole shared process, so that the cases
// that need neither never wait. Without VTO_TEST_LOCK_DIR nothing is taken.
class CaseHolds {
public:
	~CaseHolds() { release(); }

	void acquire(const TestGroup &group)
	{
		const char *dir = std::getenv("VTO_TEST_LOCK_DIR");
		if (!dir || !*dir)
			return;
		// Sorted, then the slot: every process takes them in one order.
		std::vector<std::string> names;
		for (std::string_view rest = group.locks ? group.locks : ""; !rest.empty();) {
			const std::size_t colon = rest.find(':');
			if (colon)
				names.emplace_back(rest.substr(0, colon));
			rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
		}
		std::sort(names.begin(), names.end());
		for (const std::string &name : names)
			if (const int fd = open(lockFolder(dir, name) + "/lock-" + name); fd >= 0) {
				while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
				}
				held.push_back(fd);
			}
		const char *slotsText = std::getenv("VTO_TEST_ENCODER_SLOTS");
		const int slotCount = slotsText ? std::atoi(slotsText) : 0;
		if (!group.encoders || slotCount < 1)
			return;
		for (;;) {
			for (int i = 0; i < slotCount; ++i) {
				const int fd = open(std::string(dir) + "/encoder-slot-" + std::to_string(i));
				if (fd < 0)
					return;
				if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
					held.push_back(fd);
					return;
				}
				::close(fd);
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
	}

	void release()
	{
		for (const int fd : held)
			::close(fd);
		held.clear();
	}

private:
	static int open(const std::string &path) { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }
	// A lock named "machine-…" guards what every copy of the suite on this
	// machine shares (a program found by its process name): it lives in one
	// folder of the user's in /tmp, not in the run's build folder (nor in
	// TMPDIR, which each case has of its own).
	static std::string lockFolder(const char *runFolder, const std::string &name)
	{
		if (name.rfind("machine-", 0) != 0)
			return runFolder;
		const std::string folder = "/tmp/veltocast-test-locks-" + std::to_string(::getuid());
		if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
			return runFolder;
		struct stat info {};
		// Another user's folder of that name is not ours to lock in.
		if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
			return runFolder;
		return folder;
	}

	std::vector<int> held;
};

// Where each thread of this process stands, in its log, when gdb is there
// (bounded): for a hung case, and for one that crashed the shared process,
// which a rerun alone may not crash again.
void vtoHarnessDumpThreads()
{
	::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
	char command[160];
	std::snprintf(command, sizeof(command),
		      "timeout 60 gdb -p %d -batch -nx -ex 'thread apply all bt 30' 1>&2 2>/dev/null", int(::getpid()));
	if (std::system(command) != 0)
		std::fprintf(stderr, "vto test main: no thread dump (gdb missing or refused)\n");
	std::fflush(stderr);
}

pid_t vtoHarnessTestPid = 0;

void vtoHarnessCrashed(int signal)
{
	// A child a case forked to crash by design ends as it would.
	if (::getpid() == vtoHarnessTestPid) {
		if (processEndFd >= 0) {
			char line[32];
			const int length = std::snprintf(line, sizeof(line), "ended signal %d\n", signal);
			[[maybe_unused]] const ssize_t written = ::write(processEndFd, line, std::size_t(length));
		}
		std::fprintf(stderr, "vto test main: signal %d in a test process; its threads:\n", signal);
		vtoHarnessDumpThreads();
		// Nor does an exit handler here (see vto_process_terminate).
		removeOwnedTempRoot();
	}
	::raise(signal);
}

// Only the test process's own: a case that installs its handlers keeps them.
// An abort is glibc's end for a heap it finds corrupt.
void vtoHarnessDumpOnCrash()
{
	vtoHarnessTestPid = ::getpid();
	for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
		struct sigaction action = {};
		action.sa_handler = vtoHarnessCrashed;
		action.sa_flags = SA_RESETHAND | SA_NODEFER;
		sigemptyset(&action.sa_mask);
		::sigaction(signal, &action, nullptr);
	}
}

class Watchdog {
public:
	explicit Watchdog(Results &results_) : results(results_), thread([this] { watch(); }) {}
	~Watchdog()
	{
		{
			std::lock_guard lock(mutex);
			stopping = true;
		}
		wake.notify_all();
		thread.join();
	}
	void arm(const std::string &name, int seconds)
	{
		std::lock_guard lock(mutex);
		running = name;
		limit = seconds;
		deadline = Clock::now() + std::chrono::seconds(seconds);
		armed = seconds > 0;
		wake.notify_all();
	}
	void disarm()
	{
		std::lock_guard lock(mutex);
		armed = false;
	}

private:
	void watch()
	{
		std::unique_lock lock(mutex);
		while (!stopping) {
			if (!armed) {
				wake.wait(lock);
				continue;
			}
			if (wake.wait_until(lock, deadline) == std::cv_status::timeout && armed &&
			    Clock::now() >= deadline) {
				results.line("timeout " + running);
				std::fprintf(stderr, "vto test main: %s is still running after %d s, its timeout\n",
					     running.c_str(), limit);
				std::fflush(stderr);
				vtoHarnessDumpThreads();
				// Its threads are dumped: the abort ends it at once.
				std::signal(SIGABRT, SIG_DFL);
				std::abort();
			}
		}
	}

	Results &results;
	std::mutex mutex;
	std::condition_variable wake;
	std::string running;
	int limit = 0;
	Clock::time_point deadline;
	bool armed = false;
	bool stopping = false;
	std::thread thread;
};

std::map<std::string, std::string> environment()
{
	std::map<std::string, std::string> values;
	for (char **entry = environ; entry && *entry; ++entry) {
		const std::string_view text(*entry);
		const std::size_t equals = text.find('=');
		if (equals != std::string_view::npos)
			values.emplace(text.substr(0, equals), text.substr(equals + 1));
	}
	return values;
}

void restoreEnvironment(const std::map<std::string, std::string> &saved)
{
	for (const auto &[name, value] : environment())
		if (!saved.count(name))
			::unsetenv(name.c_str());
	for (const auto &[name, value] : saved) {
		const char *now = std::getenv(name.c_str());
		if (!now || value != now)
			::setenv(name.c_str(), value.c_str(), 1);
	}
}

// Gives each case what must not carry over from the one before, and fails
// it for what it leaves to the next.
class CaseGuard : public testing::EmptyTestEventListener {
public:
	CaseGuard(std::string root_, const std::vector<Case> &cases_, Results &results_, bool deathChild_, bool shared_)
		: root(std::move(root_)), cases(cases_), results(results_), deathChild(deathChild_), shared(shared_),
		  watchdog(results_)
	{
	}

	void OnTestStart(const testing::TestInfo &info) override
	{
		const Case *c = find(info);
		current = c ? qualified(*c) : std::string(info.test_suite_name()) + "." + info.name();
		if (!deathChild)
			prepareHome(root + "/case-" + std::to_string(++number));
		savedEnvironment = environment();
		if (vto_get_config_path_cb)
			savedConfigPath = vto_get_config_path_cb();
		if (vto_frontend_reset_for_testing)
			vto_frontend_reset_for_testing();
		if (vto_http_clear_cookies_for_testing)
			vto_http_clear_cookies_for_testing();
		if (vto_alerts_between_cases_for_testing)
			vto_alerts_between_cases_for_testing(false);
		std::error_code ec;
		savedFolder = std::filesystem::current_path(ec);
		windows.clear();
		look.reset();
		if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
			for (QWidget *w : QApplication::topLevelWidgets())
				windows.insert(w);
			look.emplace(Look{qApp, qApp->styleSheet(), QApplication::font(), QApplication::palette()});
		}
		detail::engineCaseBegin();
		if (!deathChild && c && c->group)
			holds.acquire(*c->group);
		freshenXTime();
		results.line("start " + current);
		started = Clock::now();
		cpuAtStart = processCpuSeconds();
		if (!deathChild && c && c->group)
			watchdog.arm(current, c->group->timeout);
	}

	void OnTestEnd(const testing::TestInfo &info) override
	{
		// The check after the case is bounded as the case was: a hang in
		// it (an engine lock a thread keeps) stopped the run with no word.
		const Case *c = find(info);
		if (!deathChild && c && c->group)
			watchdog.arm(current + ", in the check after it,", c->group->timeout);
		else
			watchdog.disarm();
		// A case that pointed the studio at a configuration folder of its own.
		if (const QByteArray config = qgetenv("XDG_CONFIG_HOME"); config != qgetenv("HOME") + "/.config")
			listBlockDigest(config);
		if (vto_alerts_between_cases_for_testing)
			vto_alerts_between_cases_for_testing(true);
		std::vector<std::string> left;
		if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
			QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
			std::vector<QPointer<QWidget>> strays;
			for (QWidget *w : QApplication::topLevelWidgets()) {
				// A pool's free rows are kept for the process, as its
				// singletons are.
				if (windows.count(w) || w->inherits("QTipLabel") ||
				    w->property("vtoPooledView").toBool())
					continue;
				left.push_back(
					std::string("window ") + w->metaObject()->className() + " \"" +
					w->windowTitle().toStdString() + "\"" +
					(w->objectName().isEmpty() ? "" : " named " + w->objectName().toStdString()));
				strays.emplace_back(w);
			}
			// The next case must not find them. A window may be a plain
			// member of another (a menu inside its panel): lower addresses
			// first, so that the owner goes before what lies inside it and
			// the member's pointer is cleared instead of freed twice.
			std::sort(strays.begin(), strays.end(),
				  [](const QPointer<QWidget> &a, const QPointer<QWidget> &b) {
					  return std::less<const QWidget *>()(a.data(), b.data());
				  });
			for (const QPointer<QWidget> &w : strays)
				delete w.data();
		}
		detail::runCaseEnd();
		restoreLook();
		if (QCoreApplication::instance()) {
			// What the case queued for objects that outlive it (the
			// process's singletons) is done in its own time: delivered
			// in the next case, it would act on that case's state.
			QCoreApplication::sendPostedEvents();
			QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		}
		for (std::string &item : detail::engineCaseEnd())
			left.push_back(std::move(item));
		// Frames drawn after such a line are not what the scene shows.
		if (const std::string faults = detail::takeGraphicsFaults(); !faults.empty())
			ADD_FAILURE_AT(info.file(), info.line())
				<< "the engine or Qt logged graphics faults:" << faults;
		if (vto_alerts_take_held_for_testing) {
			if (char *held = vto_alerts_take_held_for_testing()) {
				left.push_back(held);
				std::free(held);
			}
		}
		if (vto_reset_log_handler)
			vto_reset_log_handler();
		if (vto_log_clear_secrets_for_testing)
			vto_log_clear_secrets_for_testing();
		if (vto_set_app_exiting)
			vto_set_app_exiting(false);
		if (vto_set_obs_exiting)
			vto_set_obs_exiting(false);
		if (!left.empty()) {
			std::string text = "this case left behind what it made:";
			for (const std::string &item : left)
				text += "\n  " + item;
			// In a process of its own nothing reaches a next case: it is told,
			// and fails only where cases share the process.
			if (shared)
				ADD_FAILURE_AT(info.file(), info.line()) << text;
			else
				std::fprintf(stderr, "vto test main: %s: %s\n", current.c_str(), text.c_str());
		}
		restoreEnvironment(savedEnvironment);
		if (vto_get_config_path_cb && vto_set_config_path && vto_get_config_path_cb() != savedConfigPath)
			vto_set_config_path(savedConfigPath);
		std::error_code ec;
		if (!savedFolder.empty())
			std::filesystem::current_path(savedFolder, ec);
		const testing::TestResult &result = *info.result();
		const char *verdict = result.Skipped() ? "skipped" : result.Passed() ? "passed" : "failed";
		char figures[64];
		std::snprintf(figures, sizeof(figures), "%.3f %.3f", secondsSince(started),
			      processCpuSeconds() - cpuAtStart);
		watchdog.disarm();
		results.line("end " + current + " " + verdict + " " + figures);
		holds.release();
	}

private:
	// The application's sheet, font and palette outlive the case: one that
	// sets the studio's sheet would dress the widgets of every later case in
	// it. What a case set on the application it was given is undone; an
	// application the case made itself keeps what its making set.
	struct Look {
		const QCoreApplication *owner;
		QString sheet;
		QFont font;
		QPalette palette;
	};

	void restoreLook()
	{
		if (!look || QCoreApplication::instance() != look->owner)
			return;
		if (qApp->styleSheet() != look->sheet)
			qApp->setStyleSheet(look->sheet);
		if (QApplication::font() != look->font)
			QApplication::setFont(look->font);
		if (QApplication::palette() != look->palette)
			QApplication::setPalette(look->palette);
	}

	const Case *find(const testing::TestInfo &info) const
	{
		const std::string name = std::string(info.test_suite_name()) + "." + info.name();
		for (const Case &c : cases)
			if (c.name == name)
				return &c;
		return nullptr;
	}

	std::string root;
	const std::vector<Case> &cases;
	Results &results;
	bool deathChild;
	bool shared;
	Watchdog watchdog;
	CaseHolds holds;
	int number = 0;
	std::string current;
	std::map<std::string, std::string> savedEnvironment;
	vto_config_path_cb savedConfigPath = nullptr;
	std::filesystem::path savedFolder;
	std::set<QWidget *> windows;
	std::optional<Look> look;
	Clock::time_point started;
	double cpuAtStart = 0;
};

// Where each case stands in gtest's own order.
std::map<std::string, int> definitionOrder()
{
	std::map<std::string, int> order;
	const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
	int position = 0;
	for (int i = 0; i < unit.total_test_suite_count(); ++i) {
		const testing::TestSuite &suite = *unit.GetTestSuite(i);
		for (int j = 0; j < suite.total_test_count(); ++j)
			order[std::string(suite.name()) + "." + suite.GetTestInfo(j)->name()] = position++;
	}
	return order;
}

int runCases()
{
	const char *sequence = std::getenv(sequenceVariable);
	if (!sequence || !*sequence)
		return RUN_ALL_TESTS();
	GTEST_FLAG_SET(shuffle, false);
	std::vector<std::string> names;
	for (std::string_view rest(sequence); !rest.empty();) {
		const std::size_t colon = rest.find(':');
		names.emplace_back(rest.substr(0, colon));
		if (colon == std::string_view::npos)
			break;
		rest.remove_prefix(colon + 1);
	}
	// In gtest's own order the cases run as in the shared process: one run,
	// so that the environments a program sets up are not torn down between
	// them (a web engine cannot start twice in a process).
	const std::map<std::string, int> order = definitionOrder();
	int last = -1;
	bool inOrder = true;
	for (const std::string &name : names) {
		const auto found = order.find(name);
		inOrder = inOrder && found != order.end() && found->second > last;
		last = found != order.end() ? found->second : last;
	}
	if (inOrder) {
		std::string filter;
		for (const std::string &name : names)
			filter += (filter.empty() ? "" : ":") + name;
		GTEST_FLAG_SET(filter, filter);
		return RUN_ALL_TESTS();
	}
	// Another order: one run a case.
	int result = 0;
	for (const std::string &name : names) {
		GTEST_FLAG_SET(filter, name);
		if (RUN_ALL_TESTS() != 0)
			result = 1;
	}
	return result;
}

} // namespace

int runTestMain(int argc, char **argv, TestDisplay display)
{
	const std::string root = prepareTempRoot(argc, argv);
	detail::setProcessHome(root);
	prepareHome(root);
	// ctest lists the tests before the X server fixture has run.
	if (!hasFlag(argc, argv, "--gtest_list_tests")) {
		prepareDisplay(display);
		prepareSound();
	}

	GTEST_FLAG_SET(death_test_style, "threadsafe");
	testing::InitGoogleMock(&argc, argv);
	const int result = RUN_ALL_TESTS();
	detail::runProcessEnd();
	detail::destroyApp();
	// Now rather than at exit: a crash in some static destructor must not leave it behind.
	removeOwnedTempRoot();
	return result;
}

int runTestMain(int argc, char **argv, const TestGroup *groups, std::size_t count)
{
	const Clock::time_point processStart = Clock::now();
	const bool deathChild = isDeathTestChild(argc, argv);
	const std::string root = prepareTempRoot(argc, argv);
	detail::setProcessHome(root);
	// A death-test child runs in the home of the case that started it.
	const char *caseHome = std::getenv("HOME");
	if (deathChild && caseHome && std::string_view(caseHome).starts_with(root))
		prepareHome(caseHome);
	else
		prepareHome(root);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Parameterised cases exist only once gtest has read its flags.
	testing::InitGoogleMock(&argc, argv);

	const std::vector<Case> cases = registeredCases(groups, count);
	GTEST_FLAG_SET(filter, expandFilter(cases, groups, count, GTEST_FLAG_GET(filter)));
	const char *sequence = std::getenv(sequenceVariable);
	const std::vector<const Case *> selected =
		selectedCases(cases, sequence && *sequence ? std::string(sequence) : GTEST_FLAG_GET(filter));
	if (GTEST_FLAG_GET(list_tests))
		return RUN_ALL_TESTS();

	prepareDisplay(displayOfSelection(selected));
	prepareSound();
	// A case that must have a process of its own keeps every case it is run
	// with to the engine as each case starts and stops it.
	const bool shared = std::none_of(selected.begin(), selected.end(), [](const Case *c) { return c->isolated; });
	detail::shareEngine(shared);
	if (shared) {
		// What the studio's start sets up for web pages, before any case
		// makes the application: a case that shows a page may come after
		// one that made it, and a case's own setting of the variable is
		// undone at its end.
		QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
		::setenv("QT_QUICK_BACKEND", "software", 1);
		if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
			::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
	}
	// An isolated case's process too: one that crashes after its case
	// passed fails the run, and its stack says where.
	if (!deathChild)
		vtoHarnessDumpOnCrash();

	const std::string program = std::filesystem::path(argv[0]).filename().string();
	Results results(program, deathChild);
	// A program a case starts (this one again, as a child that crashes by
	// design) must not report into the run's results as if ctest ran it.
	::unsetenv(resultsVariable);
	results.line(std::string("process ") + program + (shared ? " shared " : " own ") +
		     (selected.empty() || selected.front()->group->display == TestDisplay::Offscreen ? "Offscreen"
												     : "Xvfb"));
	for (const Case *c : selected)
		results.line("plan " + qualified(*c));
	int result = 0;
	{
		auto *guard = new CaseGuard(root, cases, results, deathChild, shared);
		testing::TestEventListeners &listeners = testing::UnitTest::GetInstance()->listeners();
		listeners.Append(guard);
		result = runCases();
		detail::runProcessEnd();
		delete listeners.Release(guard);
	}
	detail::engineProcessEnd();
	detail::destroyApp();
	char figures[64];
	std::snprintf(figures, sizeof(figures), "%.3f %.3f", secondsSince(processStart), processCpuSeconds());
	results.line(std::string("exit ") + figures);
	// Now rather than at exit: a crash in some static destructor must not leave it behind.
	removeOwnedTempRoot();
	return result;
}

// Qt stamps what it asks of the X server, the clipboard's ownership among
// it, with the time of the last X event it saw. A case's input is synthetic
// and brings none, and the server refuses an owner stamped before the last
// one that another test process on the display set.
void freshenXTime()
{
	if (QGuiApplication::platformName() != QLatin1String("xcb"))
		return;
	QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
	QScreen *screen = QGuiApplication::primaryScreen();
	if (!native || !screen)
		return;
	using SetTime = void (*)(QScreen *, quint32);
	const auto set = reinterpret_cast<SetTime>(
		reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime")));
	if (const unsigned long stamp = detail::xServerTime(); set && stamp)
		set(screen, quint32(stamp));
}

} // namespace vto::test

// The studio ends itself on purpose when its exit hangs (its exit watchdog)
// or when libobs gives up (the engine's crash handler), with a status and no
// word on the console: in a shared process that also ends every case after
// it, so it says so first, with where each thread stood.
[[noreturn]] void vto_process_terminate(unsigned code)
{
	using Terminate = void (*)(unsigned);
	static const auto real = reinterpret_cast<Terminate>(::dlsym(RTLD_NEXT, "_Z21vto_process_terminatej"));
	if (::getpid() == vto::test::vtoHarnessTestPid) {
		std::fprintf(stderr,
			     "vto test main: the studio ends the test process on purpose (code %u); its threads:\n",
			     code);
		vto::test::vtoHarnessDumpThreads();
	}
	// No exit handler runs: what the process left running (a muxer stuck
	// in the hung exit) would hold ctest's output pipe for the whole
	// time-out.
	vto::test::removeOwnedTempRoot();
	if (real)
		real(code);
	std::fflush(nullptr);
	::_exit(1);
}
