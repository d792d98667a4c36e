/*
 * Gives the channel store one handler per streaming service and holds small helpers over reply and
 * record maps. The YouTube getters go through one path walker over the first item of a reply, so
 * an absent key or list ends as an empty text and not as an error. The token check works on a
 * record map alone; its overload by channel id only fetches that record from the store.
 */
#include "ChannelHandlerFunctions.h"

#include "TwitchDataHandler.h"
#include "VTOChannelDataAPI.h"
#include "YoutubeHandler.h"

#include "VTOPlatformApi/afreecatv/VTOAfreecaTVDataHandler.h"
#include "VTOPlatformApi/facebook/VTOFacebookDataHandler.h"
#include "VTOPlatformApi/gavo/VTOGavoDataHandler.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEDataHandler.h"
#include "VTOPlatformApi/torvutv/VTOTorvuTVDataHandler.h"
#include "VTOPlatformApi/zibbo/VTOZibboDataHandler.h"
#include "VTOPlatformApi/zrb2b/VTOZRB2BDataHandler.h"

#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QStringList>
#include <QVariantList>

#include <initializer_list>

using namespace channel_data;

namespace {

// A token must outlive the request that starts now.
constexpr int chf_k_token_margin_secs = 180;

// Walks the path down from the first item. For {"snippet", "title"} it reads snippet, steps into
// it as a map, then reads title and stops there. A missing key or a value that is no map turns
// into an empty map, so the walk runs on and returns an empty text.
QString chf_first_item_text(const QVariantMap &reply, std::initializer_list<const char *> path)
{
	const QVariantList items = reply.value(QStringLiteral("items")).toList();
	if (items.isEmpty())
		return {};
	QVariantMap level = items.first().toMap();
	QVariant value;
	for (auto it = path.begin(); it != path.end(); ++it) {
		value = level.value(QLatin1String(*it));
		if (std::next(it) != path.end())
			level = value.toMap();
	}
	return value.toString();
}

} // namespace

void registerChannelHandlers()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	store->registerHandler(new VTOAfreecaTVDataHandler);
	store->registerHandler(new TwitchDataHandler);
	store->registerHandler(new YoutubeHandler);
	store->registerHandler(new VTOTorvuTVDataHandler);
	store->registerHandler(new VTOGavoDataHandler);
	store->registerHandler(new VTOFacebookDataHandler);
	store->registerHandler(new VTOTorvuShoppingLIVEDataHandler);
	store->registerHandler(new VTOZRB2BDataHandler);
	store->registerHandler(new VTOZibboDataHandler);
}

QString getYoutubeChannelId(const QVariantMap &reply)
{
	return chf_first_item_text(reply, {"id"});
}

QString getYoutubeChannelThumbnail(const QVariantMap &reply)
{
	return chf_first_item_text(reply, {"snippet", "thumbnails", "high", "url"});
}

QString getYoutubeChannelTitle(const QVariantMap &reply)
{
	return chf_first_item_text(reply, {"snippet", "title"});
}

bool hasYoutubeItems(const QVariantMap &reply)
{
	return reply.contains(QStringLiteral("items"));
}

// An empty first object counts as empty too: {"items": [{}]} gives true here, while
// hasYoutubeItems also gives true for it.
bool isYoutubeItemsEmpty(const QVariantMap &reply)
{
	const QVariantList items = reply.value(QStringLiteral("items")).toList();
	return items.isEmpty() || items.first().toMap().isEmpty();
}

bool isTokenValid(const QVariantMap &record)
{
	const QDateTime created = record.value(g_createTime).toDateTime();
	if (!created.isValid())
		return false;
	// Only an absent lifetime takes the default. One that is stored but reads as 0 stays 0, and
	// the token counts as expired.
	const auto expires = record.constFind(g_expires_in);
	const int lifetime = expires == record.cend() ? g_defaultExpiresSeconds : expires->toInt();
	// With a lifetime of 3600 a token of age 3419 seconds leaves 1 and is valid; at 3420 it leaves
	// 0 and is not.
	return lifetime - created.secsTo(QDateTime::currentDateTime()) - chf_k_token_margin_secs > 0;
}

bool isTokenValid(const QString &uuid)
{
	return isTokenValid(VTOChannelDataAPI::instance()->getChannelInfo(uuid));
}
