#include "VTOPlatformRtmp.h"

#include "locale.hpp"

#include <host-api/toast.h>
#include <libwidgetkit/ChannelDefines.h>

using namespace channel_data;

void VTOPlatformRtmp::onPrepareLive(bool value)
{
	if (!value) {
		prepareLiveCallback(false);
		return;
	}
	// Read again each time: the channel may have been edited since the last live.
	syncChannelInfo();
	streamServer = channelInfo.value(g_channelRtmpUrl).toString().trimmed().toStdString();
	streamKey = channelInfo.value(g_streamKey).toString().trimmed().toStdString();
	prepareLiveCallback(true);
}

void VTOPlatformRtmp::onAlLiveStarted(bool ok)
{
	if (!ok)
		return;
	const QString name = getChannelName();
	if (name == QLatin1String("Facebook"))
		vto_toast_message(VTO_TOAST_WARNING, lookup_text("MQTT.Facebook.OnBroadcast"), 5000);
	else if (name == QLatin1String("GAVO"))
		vto_toast_message(VTO_TOAST_WARNING, lookup_text("Live.Check.Gavo.Rtmp.Living.Notice"), 5000);
}

QString VTOPlatformRtmp::getShareUrlMasked() const
{
	return QString::fromStdString(streamServer);
}

QJsonObject VTOPlatformRtmp::getLiveStartParams() const
{
	// The destination's own credentials, for the back end to relay with; no access token.
	return {{"id", channelInfo.value(g_rtmpUserID).toString()},
		{"password", channelInfo.value(g_password).toString()},
		{"simulcastChannel", channelInfo.value(g_nickName).toString()}};
}
