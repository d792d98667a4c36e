#pragma once
// What the product views take from the shopping-live data manager and the
// host layers, in one place.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"

#include <QString>

#include <functional>

class QObject;
class QSize;
class QSvgRenderer;
class QUrl;
class VTOPlatformTorvuShoppingLIVE;

namespace torvu_shopping_views {

QString priceText(double price);
QString rateText(double rate);

// The hook runs on the caller's thread just before a request is made (never
// for a picture already downloaded).
void downloadImage(const VTOPlatformTorvuShoppingLIVE *platform, const QString &url, const std::function<void()> &hook,
		   const std::function<void(bool ok, const QString &path)> &callback, const QObject *receiver,
		   const VTOTorvuShoppingLIVEAPI::ReceiverCheck &receiverCheck, int timeout);

// Drawn while a picture loads.
QSvgRenderer *loadingRenderer();

// Runs once while the application object is destroyed.
void atApplicationTeardown(const std::function<void()> &callback);

// Links from service data open only on the web; anything else is logged.
bool openWebLink(const QString &url);

} // namespace torvu_shopping_views
