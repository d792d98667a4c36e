#pragma once
// State shared by the test main and the environment helpers.

#include <string>
#include <vector>

namespace vto::test::detail {

void setTempHome(const std::string &path);
// The home the process started with, which outlives its cases' homes.
const std::string &processHome();
void setProcessHome(const std::string &path);
// Destroys the application object made by app(), if any, while Qt is still whole.
void destroyApp();
// Runs what atCaseEnd was given, last first.
void runCaseEnd();
// The cleanups atProcessEnd was given.
void runProcessEnd();
// The build folder of the running test program: the nearest folder above it
// that holds CMakeCache.txt. Folders are found at run time, not compiled in,
// so that a clone elsewhere hits the compiler cache.
const std::string &buildFolder();

// The X server's time now (0 without a display).
unsigned long xServerTime();

// The engine of a process whose cases share it (see harness/engine.h).
void shareEngine(bool shared);
// Before a case: what the engine holds now, and its log handler.
void engineCaseBegin();
// After a case: takes back what obs_shutdown would have (channels, hooks,
// front-end hotkeys, the task and log handlers) and names the sources,
// outputs, encoders and services the case made and left.
std::vector<std::string> engineCaseEnd();
// Shuts the shared engine down at the end of the process.
void engineProcessEnd();
// The graphics faults the engine logged since the last call (EGL and GL
// errors: what goes out can no longer be trusted), the first few of them
// and how many in all; empty when there were none.
std::string takeGraphicsFaults();

} // namespace vto::test::detail
