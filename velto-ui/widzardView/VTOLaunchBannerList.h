#pragma once
// Reading the launch window's banner list, apart from the window that shows
// and downloads its images.

#include <QByteArray>
#include <QList>
#include <QString>

struct VTOLaunchBanner {
	QString imageUrl;
	// Empty when the banner opens nothing.
	QString clickUrl;
};

// Each banner downloads an image: a list longer than this is cut.
constexpr int k_launch_banner_max = 20;

// The banners for a country (an upper-case short code), the "US" ones when
// it has none; entries without an image address are left out.
QList<VTOLaunchBanner> parseLaunchBannerList(const QByteArray &data, const QString &country);
