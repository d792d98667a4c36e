/*
 * Picks one country's banners out of the JSON and returns those that have an image address, in the
 * order of the list.
 */
#include "VTOLaunchBannerList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

QList<VTOLaunchBanner> parseLaunchBannerList(const QByteArray &data, const QString &country)
{
	// Broken JSON or a missing key gives empty objects all the way down, so bad input ends as an
	// empty list.
	const QJsonObject root = QJsonDocument::fromJson(data).object();
	const QJsonObject list =
		root.value(QLatin1String("launcherBanner")).toObject().value(QLatin1String("bannerList")).toObject();
	QJsonArray entries = list.value(country).toArray();
	if (entries.isEmpty() && country != QLatin1String("US"))
		entries = list.value(QLatin1String("US")).toArray();
	QList<VTOLaunchBanner> banners;
	for (const QJsonValue &value : entries) {
		const QJsonObject banner = value.toObject();
		const QString url = banner.value(QLatin1String("bannerUrl")).toString();
		if (url.isEmpty())
			continue;
		// Entries without an address are skipped before this count: of 25 entries with 5 such, all
		// 20 others stay.
		if (banners.size() == k_launch_banner_max)
			break;
		banners.append({url, banner.value(QLatin1String("bannerClickLinkUrl")).toString()});
	}
	return banners;
}
