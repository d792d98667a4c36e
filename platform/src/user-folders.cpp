#include "platform/linux-platform.h"

#include <QDir>
#include <QStandardPaths>

namespace vto::platform {

std::string videosFolder()
{
	return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).toStdString();
}

bool makeVideosFolderIfNamed(const std::string &folder)
{
	const std::string videos = videosFolder();
	if (folder.empty() || videos.empty())
		return false;
	const QString named = QDir::cleanPath(QString::fromStdString(folder));
	if (named != QDir::cleanPath(QString::fromStdString(videos)))
		return false;
	return QDir().mkpath(named);
}

} // namespace vto::platform
