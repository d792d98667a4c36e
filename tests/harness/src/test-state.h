#pragma once
// State shared by the test main and the environment helpers.

#include <string>

namespace vto::test::detail {

void setTempHome(const std::string &path);
// Destroys the application object made by app(), if any, while Qt is still whole.
void destroyApp();
// The build folder of the running test program: the nearest folder above it
// that holds CMakeCache.txt. Folders are found at run time, not compiled in,
// so that a clone elsewhere hits the compiler cache.
const std::string &buildFolder();

} // namespace vto::test::detail
