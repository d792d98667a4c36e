#pragma once
// The body of every test program's main(). A test program is made of groups
// (vto_add_test in CMake), each with its own display; the main generated for
// the program passes their table. src/test-main.cpp is the main of a program
// of one group and a display fixed at compile time.

#include <cstddef>

namespace vto::test {

enum class TestDisplay {
	Offscreen, // QT_QPA_PLATFORM=offscreen unless the caller set a platform
	Xvfb,      // the shared X server named in the display file
};

// Environment variable that overrides the display file compiled in, for
// running an XVFB test by hand against an X server of one's own.
inline constexpr const char *displayFileVariable = "VTO_TEST_XVFB_DISPLAY_FILE";

int runTestMain(int argc, char **argv, TestDisplay display);

// The cases of a group are those defined in its files. Those its isolated
// patterns match run in a process each; the others share one process a
// display (see tests/CMakeLists.txt).
struct TestGroup {
	const char *name;
	TestDisplay display;
	const char *files;    // paths below the source root, one a line
	const char *isolated; // gtest filter patterns (Suite.Case, Suite.*), ':' between them
	int timeout;          // seconds a case may take
	const char *locks;    // names a case holds while it runs, ':' between them
	bool encoders;        // a case holds an encoder slot while it runs
};

// --gtest_filter=vto-group=<name>: every case of the group.
inline constexpr const char *groupFilterPrefix = "vto-group=";
// --gtest_filter=vto-shared=<Offscreen|Xvfb>: the cases of the groups of that
// display that are not isolated, in one process; with VTO_TEST_SELECT set,
// only those whose <group>.<Suite>.<Case> the extended regular expression
// finds.
inline constexpr const char *sharedFilterPrefix = "vto-shared=";
// --gtest_filter=vto-isolated=<name>: the isolated cases of the group.
inline constexpr const char *isolatedFilterPrefix = "vto-isolated=";
inline constexpr const char *selectVariable = "VTO_TEST_SELECT";
// A folder that each process writes what it ran to (see scripts/test).
inline constexpr const char *resultsVariable = "VTO_TEST_RESULTS";
// Suite.Case names, ':' between them: run in that order, in one process.
inline constexpr const char *sequenceVariable = "VTO_TEST_SEQUENCE";

// Runs the cases selected on the display of their group. A selection that
// spans two displays, or a case that belongs to no group, ends the program
// with a message before any case runs. When no case selected is isolated,
// the cases share the process: Qt, the display and the engine start once,
// and each case gets a home of its own and a check after it that it left
// nothing behind (harness/engine.h).
int runTestMain(int argc, char **argv, const TestGroup *groups, std::size_t count);

} // namespace vto::test
