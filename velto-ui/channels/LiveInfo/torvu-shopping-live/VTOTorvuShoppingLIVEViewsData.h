#pragma once
// What the product views take from the shopping-live data manager, in one
// place while the manager's cache and image pipeline are being completed.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"

#include <QPixmap>
#include <QString>

#include <functional>

class QObject;
class QSize;
class QSvgRenderer;
class QUrl;
class VTOPlatformTorvuShoppingLIVE;

namespace torvu_shopping_views {

// TODO(VTOTorvuShoppingLIVEDataManager): priceToString and discountRateToString of the manager.
QString priceText(double price);
QString rateText(double rate);

// The hook runs on the caller's thread just before a request is made.
// TODO(VTOTorvuShoppingLIVEDataManager): the download cache's hook form; every picture is fetched until then.
void downloadImage(const VTOPlatformTorvuShoppingLIVE *platform, const QString &url, const std::function<void()> &hook,
		   const std::function<void(bool ok, const QString &path)> &callback, const QObject *receiver,
		   const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck, int timeout);

// Drawn while a picture loads.
// TODO(VTOTorvuShoppingLIVEDataManager): the manager's loading renderer.
QSvgRenderer *loadingRenderer();

// The picture of a downloaded file at a size, rounded; null when it does not load.
// TODO(VTOTorvuShoppingLIVEDataManager): the image pipeline's loadImage, off the GUI thread.
QPixmap loadPicture(const QString &path, const QSize &size);

// Runs once while the application object is destroyed.
// TODO(vto_qapp_deconstruct_add_cb): the host utility library's registration.
void atApplicationTeardown(const std::function<void()> &callback);
// Runs what atApplicationTeardown collected (the application's destruction, tests).
void runApplicationTeardown();

// Links from service data open only on the web; anything else is logged.
bool openWebLink(const QString &url);

} // namespace torvu_shopping_views
