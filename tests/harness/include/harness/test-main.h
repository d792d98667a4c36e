#pragma once
// The body of every test program's main(); src/test-main.cpp is compiled into
// each test program and only chooses the display.

namespace vto::test {

enum class TestDisplay {
	Offscreen, // QT_QPA_PLATFORM=offscreen unless the caller set a platform
	Xvfb,      // the shared X server named in the display file
};

// Environment variable that overrides the display file compiled in, for
// running an XVFB test by hand against an X server of one's own.
inline constexpr const char *displayFileVariable = "VTO_TEST_XVFB_DISPLAY_FILE";

int runTestMain(int argc, char **argv, TestDisplay display);

} // namespace vto::test
