#pragma once
// The shopping-live feature's local data: where its files lie and the image
// downloads the product and schedule views ask for.

#include "VTOTorvuShoppingLIVEAPI.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class VTOPlatformTorvuShoppingLIVE;

// "VeltoCast/torvu_shopping/" + name under the user folder; the folder that
// would hold it is made, the item itself is not.
QString torvuShoppingDataPath(const QString &name);
// Where every downloaded image is saved.
QString torvuShoppingCacheDir();

class VTOTorvuShoppingLIVEDataManager : public QObject {
	Q_OBJECT
public:
	using ImageCallback = std::function<void(bool ok, const QString &path)>;
	using ImagesCallback = std::function<void(const QMap<QString, QString> &pathsByUrl)>;

	static VTOTorvuShoppingLIVEDataManager *instance();

	// TODO(VTOTorvuShoppingLIVEDataManager): the download cache; every image is fetched each time until then.
	void downloadImage(const VTOPlatformTorvuShoppingLIVE *platform, const QString &url,
			   const ImageCallback &callback, const QObject *receiver,
			   const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck, int timeout);
	// Only the URLs that downloaded are in the map.
	void downloadImages(const VTOPlatformTorvuShoppingLIVE *platform, const QList<QString> &urls,
			    const ImagesCallback &callback, const QObject *receiver,
			    const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck, int timeout);
	// TODO(VTOTorvuShoppingLIVEDataManager): recent products, keywords, store information; only logged until then.
	void clearAll();

private:
	VTOTorvuShoppingLIVEDataManager() = default;
};
