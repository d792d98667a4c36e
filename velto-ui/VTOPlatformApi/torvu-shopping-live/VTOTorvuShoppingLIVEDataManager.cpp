#include "VTOTorvuShoppingLIVEDataManager.h"

#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>

#include <QDir>
#include <QFileInfo>

namespace {

constexpr const char *k_module = "Platform/TorvuShoppingLIVE";

} // namespace

QString torvuShoppingDataPath(const QString &name)
{
	const QString path = vto_get_user_path(QStringLiteral("VeltoCast/torvu_shopping/") + name);
	if (!path.isEmpty())
		QDir().mkpath(QFileInfo(path).absolutePath());
	return path;
}

QString torvuShoppingCacheDir()
{
	return torvuShoppingDataPath(QStringLiteral("Cache"));
}

VTOTorvuShoppingLIVEDataManager *VTOTorvuShoppingLIVEDataManager::instance()
{
	static VTOTorvuShoppingLIVEDataManager manager;
	return &manager;
}

void VTOTorvuShoppingLIVEDataManager::downloadImage(const VTOPlatformTorvuShoppingLIVE *platform, const QString &url,
						    const ImageCallback &callback, const QObject *receiver,
						    const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck,
						    int timeout)
{
	VTOTorvuShoppingLIVEAPI::downloadImage(platform, url, callback, receiver, receiverCheck, timeout);
}

void VTOTorvuShoppingLIVEDataManager::downloadImages(const VTOPlatformTorvuShoppingLIVE *platform,
						     const QList<QString> &urls, const ImagesCallback &callback,
						     const QObject *receiver,
						     const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck,
						     int timeout)
{
	if (urls.isEmpty()) {
		if (callback)
			callback({});
		return;
	}
	VTOTorvuShoppingLIVEAPI::downloadImages(
		platform, urls,
		[urls, callback](const QList<std::pair<bool, QString>> &results) {
			QMap<QString, QString> paths;
			for (qsizetype i = 0; i < results.size() && i < urls.size(); ++i)
				if (results.at(i).first)
					paths.insert(urls.at(i), results.at(i).second);
			if (callback)
				callback(paths);
		},
		receiver, receiverCheck, timeout);
}

void VTOTorvuShoppingLIVEDataManager::clearAll()
{
	log_info(false, k_module, __FILE__, __LINE__, "shopping-live local data clear requested; not available yet");
}
