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

// The cases of a group are those defined in its files; ctest lists them with
// --gtest_filter=vto-group=<name>.
struct TestGroup {
	const char *name;
	TestDisplay display;
	const char *files; // paths below the source root, one a line
};

inline constexpr const char *groupFilterPrefix = "vto-group=";

// Runs the cases selected on the display of their group. A selection that
// spans two displays, or a case that belongs to no group, ends the program
// with a message before any case runs.
int runTestMain(int argc, char **argv, const TestGroup *groups, std::size_t count);

} // namespace vto::test
