#include "VTOPlatformRtmp.h"

#include <libwidgetkit/ChannelDefines.h>

using namespace channel_data;

void VTOPlatformRtmp::onPrepareLive(bool value)
{
	// The record may have changed since the platform was built.
	streamServer = channelInfo.value(g_channelRtmpUrl).toString().trimmed().toStdString();
	streamKey = channelInfo.value(g_streamKey).toString().trimmed().toStdString();
	VTOPlatformBase::onPrepareLive(value);
}

QString VTOPlatformRtmp::getShareUrlMasked() const
{
	return QString::fromStdString(streamServer);
}

QJsonObject VTOPlatformRtmp::getLiveStartParams() const
{
	QJsonObject params = VTOPlatformBase::getLiveStartParams();
	params.insert("streamUrl", QString::fromStdString(streamServer));
	params.insert("streamKey", QString::fromStdString(streamKey));
	return params;
}
