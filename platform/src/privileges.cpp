#include "platform/linux-platform.h"

#include <unistd.h>

namespace vto::platform {

bool runningAsAdministrator()
{
	return ::geteuid() == 0;
}

} // namespace vto::platform
