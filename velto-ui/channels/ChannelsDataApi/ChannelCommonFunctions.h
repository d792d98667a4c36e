#pragma once
// Helpers shared by the channel store, the channel views, the platforms and
// the main window: platform names, new records, icon and cache paths, the
// RTMP server lists.

#include "ChannelHandlerFunctions.h"
#include "pixmap-load.hpp"

#include <host-api/host-api.h>

#include <QImage>
#include <QPixmap>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class QMenu;
class QNetworkReply;
namespace vto::http {
class Reply;
}
class QWidget;

using RtmpServerList = std::vector<std::pair<QString, QString>>;

enum ChannelImageRole : int {
	TagIcon = 0,
	DashboardButtonIcon,
	AddChannelButtonIcon,
	AddChannelButtonConnectedIcon,
	ChannelSettingBigIcon,
	ChatOffNormal,
	ChatOffHover,
	ChatOffClick,
	ChatOffDisable,
	ChatOnNormal,
	ChatOnHover,
	ChatOnClick,
};

// Whether the last getTwitchServerList came from the signed-in ingests.
extern std::atomic<bool> twitchServersFromIngests;

// ---- Platform names ----
QString translatePlatformName(const QString &name);
// What the user reads on a service's add button when its sign-in has no app
// registration configured; empty when it can be signed in.
QString signInMissingText(const QString &name);
QString getPlatformDisplayName(const QString &name);
// Why the back end's relay did not reach a channel, in the user's words, from
// the relay's reason code; a general text for a code it does not know. The
// short form fits a channel's tile.
QString relayReasonText(const QString &code, bool brief = false);
// The entry of the platform list that name spells, blanks and case aside;
// else name (keepUnknown) or "Custom RTMP".
QString getStandardPlatformName(const QString &name, bool keepUnknown = true);
QString normalizePlatformName(const QString &text);
bool isSamePlatformName(const QString &a, const QString &b);
bool isPlatformOrderLess(const QString &a, const QString &b);
QStringList getDefaultPlatforms();
QString getPlatformNameOfService(const QString &name);
QString getChannelNameOfPlatform(const QString &platformName);
QStringList getChatPlatforms(bool withPrefix = true);

// ---- Records and caches ----
QVariantMap createDefaultChannelInfo(const QString &platformName, int dataType, const QString &channelName = {});
QString createUUID();
QString getChannelCacheDir();
QString getChannelCacheFilePath();
QString getTmpCacheDir();

// ---- Images ----
// A policy image by its file name; a name that is not a plain relative name
// inside the image folders gives an empty text.
QString getDynamicImagePath(const QString &fileName);
QString getPlatformImageFromName(const QString &platformName, int role, const QString &prefix = {},
				 const QString &suffix = {});
QString getChatIconPath(const QString &platformName, int role, const QString &fallbackPath);
// The chat tab's icon of a state (ChatOffNormal..ChatOnClick) for a
// platform's display name: the policy's "chatIcon" file, else the fallback
// when it exists, else empty.
QString getPlatformChatIcon(const QString &displayName, int state, const QString &fallbackPath);
void getComplexImageOfChannel(const QString &uuid, int role, QString &avatarPath, QString &platformIconPath,
			      const QString &prefix = {}, const QString &suffix = {});
QString findFileByRegex(const QString &dir, const QString &pattern);
// The same as an image, at size device pixels for an SVG: any thread may ask.
void loadImage(QImage &image, const QString &path, const QSize &size);

// ---- RTMP services ----
// The (name, url) servers of a service of the engine's "rtmp_common" list.
RtmpServerList getRtmpServiceServers(const QString &service);
QString getPlatformNameOfRtmpUrl(const QString &url);
RtmpServerList getTwitchServerList();

// ---- Tokens and errors ----
// What a channel's failed request left: the result, its message and the channel name.
QVariantMap createErrorMap(const QString &channelName, const VTOErrorHandler::RetData &result);

// ---- Other ----
bool isVersionLess(const QString &a, const QString &b);
QString getElidedText(QWidget *widget, const QString &text, int width, Qt::TextElideMode mode = Qt::ElideRight,
		      int flags = 0);
void refreshStyle(QWidget *widget);
QSharedPointer<QMenu> createSharedMenu(QWidget *parent);
void downloadByResourceManager(const QString &url, const QString &keyPrefix,
			       std::function<void(bool ok, const QString &path)> callback);
void handleRtmpReplyError(QNetworkReply *reply, bool report);
// The same for a reply of the request library.
void handleRtmpReplyError(const vto::http::Reply &reply, bool report);
