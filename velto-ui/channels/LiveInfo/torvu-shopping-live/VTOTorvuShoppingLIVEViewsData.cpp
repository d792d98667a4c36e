/*
 * Forwards the calls of the product views: price and rate texts to static functions of the data
 * manager, downloads and the loading renderer to its single instance, and the rest to the host's
 * helpers.
 */
#include "VTOTorvuShoppingLIVEViewsData.h"

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataManager.h"
#include "common/VTOWebPageOpener.h"

#include <libbasekit/basekit.h>

#include <QUrl>

namespace torvu_shopping_views {

using Manager = VTOTorvuShoppingLIVEDataManager;

QString priceText(double price)
{
	return Manager::priceToString(price);
}

QString rateText(double rate)
{
	return Manager::discountRateToString(rate);
}

void downloadImage(const VTOPlatformTorvuShoppingLIVE *platform, const QString &url, const std::function<void()> &hook,
		   const std::function<void(bool ok, const QString &path)> &callback, const QObject *receiver,
		   const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck, int timeout)
{
	Manager::instance()->downloadImage(platform, url, hook, callback, receiver, receiverCheck, timeout);
}

QSvgRenderer *loadingRenderer()
{
	return Manager::instance()->getLoadingRenderer();
}

void atApplicationTeardown(const std::function<void()> &callback)
{
	vto_qapp_deconstruct_add_cb(callback);
}

// Checks nothing itself: QUrl parses the text in its tolerant mode, and the answer of openWebPage
// is returned as it is.
bool openWebLink(const QString &url)
{
	return vto::openWebPage(QUrl(url));
}

} // namespace torvu_shopping_views
