#pragma once
// State shared by the test main and the environment helpers.

#include <string>

namespace vto::test::detail {

void setTempHome(const std::string &path);
// Destroys the application object made by app(), if any, while Qt is still whole.
void destroyApp();

} // namespace vto::test::detail
