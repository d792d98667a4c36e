#pragma once
// The case's own user folder for vto_get_user_path, put back at case end.

#include <QString>

namespace vto::test {

// The folder "VeltoCast/..." paths resolve into for this case.
QString useCaseUserFolder();

} // namespace vto::test
