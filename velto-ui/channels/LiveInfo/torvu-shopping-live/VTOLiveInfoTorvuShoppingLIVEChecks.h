#pragma once
// What the shopping-live dialog asks of the platform and the REST client
// before it goes live: the start's texts, the thumbnail upload and the
// platform's checks, in one place.

#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

namespace shopping_liveinfo {

// A start time as the dialog's pickers show it: date, date text, "hh", "mm" and the AM/PM text.
void formatTimestamp(quint32 secs, QDate &date, QString &dateText, QString &hour, QString &minute, QString &amPm);
// The date text of a time.
QString formatDateText(qint64 secs);
// The AM and PM texts of the UI language, in that order.
QStringList amPmTexts();

using UploadCallback = std::function<void(int kind, const QString &url, const QByteArray &body)>;
void uploadImage(VTOPlatformTorvuShoppingLIVE *platform, const QString &path, const UploadCallback &callback,
		 const QObject *receiver, const VTOPlatformTorvuShoppingLIVE::AliveCheck &alive);

// The URL key of the upload's session-key request, for its error alert.
QString uploadUrlKey();

bool checkTermOfAgree(VTOPlatformTorvuShoppingLIVE *platform, bool goLive);
void checkPrecautionNotice(VTOPlatformTorvuShoppingLIVE *platform, bool goLive);
bool checkGoLiveShoppingResolution(VTOPlatformTorvuShoppingLIVE *platform,
				   const VTOPlatformTorvuShoppingLIVE::PrepareLiveInfo &info);
void checkPushNotification(VTOPlatformTorvuShoppingLIVE *platform, const std::function<void()> &next);

} // namespace shopping_liveinfo
