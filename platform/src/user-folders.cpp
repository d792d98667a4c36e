#include "platform/linux-platform.h"

#include <QStandardPaths>

namespace vto::platform {

std::string videosFolder()
{
	return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).toStdString();
}

} // namespace vto::platform
