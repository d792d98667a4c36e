#include "VTOPlatformYoutube.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QMetaEnum>
#include <QTimer>

using namespace channel_data;

namespace {

constexpr const char *k_module = "PlatformService";

template<class Enum> const char *enum_key(Enum value)
{
	const char *key = QMetaEnum::fromType<Enum>().valueToKey(int(value));
	return key ? key : "";
}

} // namespace

const char *youtube_enum_key(VTOYoutubeLiveinfoData::Latency value)
{
	return enum_key(value);
}

const char *youtube_enum_key(VTOYoutubeLiveinfoData::IngestionType value)
{
	return enum_key(value);
}

VTOPlatformYoutube::VTOPlatformYoutube()
{
	m_privacyNames = {QCoreApplication::translate("VTOPlatformYoutube", "youtube.privacy.public"),
			  QCoreApplication::translate("VTOPlatformYoutube", "youtube.privacy.unlisted"),
			  QCoreApplication::translate("VTOPlatformYoutube", "youtube.privacy.private")};
	m_privacyKeys = {QStringLiteral("Public"), QStringLiteral("Unlisted"), QStringLiteral("Private")};
	m_statusTimer = new QTimer(this);
	m_statusTimer->setInterval(5000);
}

VTOPlatformYoutube::~VTOPlatformYoutube() = default;

void VTOPlatformYoutube::onPrepareLive(bool value)
{
	// TODO(VTOPlatformYoutube onPrepareLive): the live-information dialog.
	prepareLiveCallback(value);
}

void VTOPlatformYoutube::onAllPrepareLive(bool) {}

QJsonObject VTOPlatformYoutube::getLiveStartParams() const
{
	return VTOPlatformBase::getLiveStartParams();
}

bool VTOPlatformYoutube::isPrivateStatus() const
{
	QString privacy = channelInfo.value(g_displayLine2).toString();
	if (privacy.isEmpty())
		privacy = channelInfo.value(g_catogry).toString();
	return privacy == QLatin1String("Private");
}

void VTOPlatformYoutube::setSelectData(VTOYoutubeLiveinfoData data)
{
	m_tempSelectID = data.id;
	m_selectData = std::move(data);
}

void VTOPlatformYoutube::createNormalData()
{
	m_normalData = VTOYoutubeLiveinfoData();
}

void VTOPlatformYoutube::checkIngestionTypeBeforeLive() {}

void VTOPlatformYoutube::requestStartToInsertLiveBroadcasts(const Callback &callback, const QObject *)
{
	if (callback)
		callback(false);
}

void VTOPlatformYoutube::requestStartToInsertLiveStreams(const Callback &callback, const QObject *)
{
	if (callback)
		callback(false);
}

void VTOPlatformYoutube::requestStartToBindTwo(const Callback &callback, const QObject *)
{
	if (callback)
		callback(false);
}

void VTOPlatformYoutube::requestUnBindStream(const Callback &callback, const QObject *)
{
	if (callback)
		callback(false);
}

void VTOPlatformYoutube::saveSettings(const Callback &callback, bool, const VTOYoutubeLiveinfoData &, const QObject *)
{
	if (callback)
		callback(false);
}

void VTOPlatformYoutube::refreshTokenSucceed()
{
	log_info(false, k_module, __FILE__, __LINE__, "youtube token hand-over requested; not available yet");
}

void VTOPlatformYoutube::updateScheduleList()
{
	emit scheduleListUpdateFinished();
}
