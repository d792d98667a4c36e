#include "VTOGpopData.h"

#include "VTOLoginUserInfo.h"

#include "log/log-wrappers.hpp"

namespace {

const QStringList &builtin_channels()
{
	static const QStringList list = {
		QStringLiteral("Twitch"),      QStringLiteral("YouTube"),
		QStringLiteral("Facebook"),    QStringLiteral("Torvu Shopping LIVE"),
		QStringLiteral("ZIBBO"),       QStringLiteral("TORVU TV"),
		QStringLiteral("GAVO"),        QStringLiteral("afreecaTV"),
		QStringLiteral("Custom RTMP"),
	};
	return list;
}

const QStringList &builtin_resolution_guide()
{
	static const QStringList list = {
		QStringLiteral("Twitch"),
		QStringLiteral("Youtube"),
		QStringLiteral("Facebook"),
		QStringLiteral("Torvu Shopping LIVE"),
		QStringLiteral("Zibbo"),
		QStringLiteral("TORVU TV"),
		QStringLiteral("GAVO"),
		QStringLiteral("TORVU AudioLive"),
		QStringLiteral("afreecaTV"),
		QStringLiteral("kakaoTV"),
		QStringLiteral("TORVU Cloud Platform"),
	};
	return list;
}

} // namespace

VTOGpopData *VTOGpopData::instance()
{
	static VTOGpopData data;
	return &data;
}

const QStringList &VTOGpopData::getChannelList()
{
	channelList = builtin_channels();
	const QString service = VTOLoginUserInfo::instance()->getZORPServiceName();
	log_info(false, "VTOGpopData", __FILE__, __LINE__, "current select service name = %s",
		 service.toUtf8().constData());
	if (!service.isEmpty() && !channelList.contains(service, Qt::CaseSensitive))
		channelList.prepend(service);
	return channelList;
}

const QStringList &VTOGpopData::getResolutionGuidePlatforms()
{
	resolutionGuideList = builtin_resolution_guide();
	return resolutionGuideList;
}

VTOGpopData::Common VTOGpopData::getCommon()
{
	return {QStringLiteral("real"), QString(), QStringLiteral("win64")};
}

vto_sns_callback_urls VTOGpopData::getSnsCallbackUrls()
{
	return {};
}

Connection VTOGpopData::getConnection()
{
	return vto_get_gpop_connection();
}
