#include "VTOGpopData.h"

#include "VTOGpopDocument.h"

#include "frontend-api/VTOLoginUserInfo.h"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "log/log-wrappers.hpp"

#include <host-api/settings.h>
#include <libbasekit/basekit-files.h>
#include <libwidgetkit/DefaultSources.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVariantMap>

namespace {

constexpr const char *k_module = "VTOGpopData";

QByteArray read_builtin_document()
{
	const QString path = findFileByRegex(channel_data::defaultSourcePath, QStringLiteral("gpop"));
	QFile file(path);
	if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
		return {};
	return file.readAll();
}

} // namespace

VTOGpopData::VTOGpopData()
{
	// Readers that come before the document (the app-init answer arrives
	// later) get the built-in lists rather than none.
	initDefaultValues();
}

VTOGpopData *VTOGpopData::instance()
{
	static VTOGpopData store;
	return &store;
}

void VTOGpopData::resetForTesting()
{
	VTOGpopData *store = instance();
	store->data.clear();
	store->stage.clear();
	store->regionCode.clear();
	store->deviceType.clear();
	store->snsCallbackUrls.clear();
	store->defaultSnsCallbackUrls.clear();
	store->channelList.clear();
	store->resolutionGuideList.clear();
	store->loginList.clear();
	store->initDefaultValues();
}

void VTOGpopData::initGpopData(const QByteArray &bytes)
{
	data = bytes;
	if (data.isEmpty()) {
		// The built-in document is kept in its place, so that later
		// re-parses read the same lists.
		data = read_builtin_document();
		log_info(false, k_module, __FILE__, __LINE__, "gpop data is empty, need  to read local qrc file .");
	}
	initGpopData();
}

void VTOGpopData::initGpopData()
{
	log_info(false, k_module, __FILE__, __LINE__, "start init gpop data.");
	initDefaultValues();
	parseCommon();
	parseSnsCallbackUrls();
	parseSupportedPlatforms();
}

void VTOGpopData::initDefaultValues()
{
	const QString base = getConnection().apiBase;
	const QString path = vto_is_dev_server() ? QStringLiteral("/velto_pc/auth-api/auth/sns/")
						 : QStringLiteral("/velto_pc/velto-auth-api/auth/sns/");
	for (const char *name : {"facebook", "google", "line", "torvu", "twitch", "twitter"}) {
		const QString key = QString::fromLatin1(name);
		// Without a configured gateway there is no address to call back to.
		const QString url = base.isEmpty() ? QString() : base + path + key + QStringLiteral("/callback");
		defaultSnsCallbackUrls.insert(key, {key, url});
	}

	defaultChannelList = {
		QStringLiteral("Twitch"),      QStringLiteral("YouTube"),
		QStringLiteral("Facebook"),    QStringLiteral("Torvu Shopping LIVE"),
		QStringLiteral("ZIBBO"),       QStringLiteral("TORVU TV"),
		QStringLiteral("GAVO"),        QStringLiteral("afreecaTV"),
		QStringLiteral("Custom RTMP"),
	};
	defaultResolutionGuideList = {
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
	defaultLoginList = {
		QStringLiteral("Facebook"), QStringLiteral("Google"), QStringLiteral("Twitch"),
		QStringLiteral("TORVU"),    QStringLiteral("LINE"),
	};
}

void VTOGpopData::parseCommon()
{
	const VTOGpopDocument parsed = parseGpopDocument(data);
	stage = parsed.common.stage;
	regionCode = parsed.common.regionCode;
	deviceType = parsed.common.deviceType;
	log_info(false, k_module, __FILE__, __LINE__, "gpop data version = %d", parsed.version);
}

void VTOGpopData::parseSnsCallbackUrls()
{
	snsCallbackUrls = parseGpopDocument(data).snsCallbackUrls;
}

void VTOGpopData::parseSupportedPlatforms()
{
	const VTOGpopDocument parsed = parseGpopDocument(data);
	channelList = parsed.channel;
	loginList = parsed.login;
	resolutionGuideList = parsed.resolutionGuide;
}

QStringList VTOGpopData::getChannelList()
{
	// Drops a name put first by an earlier call.
	parseSupportedPlatforms();
	const QString service = VTOLoginUserInfo::instance()->getZORPServiceName();
	log_info(false, k_module, __FILE__, __LINE__, "current select service name = %s", service.toUtf8().constData());
	if (!service.isEmpty() && !channelList.contains(service, Qt::CaseSensitive))
		channelList.prepend(service);
	return channelList.isEmpty() ? defaultChannelList : channelList;
}

const QStringList &VTOGpopData::getResolutionGuidePlatforms() const
{
	return resolutionGuideList.isEmpty() ? defaultResolutionGuideList : resolutionGuideList;
}

const QStringList &VTOGpopData::getLoginPlatforms() const
{
	return loginList.isEmpty() ? defaultLoginList : loginList;
}

VTOGpopData::Common VTOGpopData::getCommon()
{
	if (deviceType.isEmpty())
		parseCommon();
	return {stage, regionCode, deviceType};
}

vto_sns_callback_urls VTOGpopData::getSnsCallbackUrls()
{
	if (snsCallbackUrls.isEmpty())
		parseSnsCallbackUrls();
	return snsCallbackUrls;
}

vto_sns_callback_urls VTOGpopData::getDefaultSnsCallbackUrls() const
{
	return defaultSnsCallbackUrls;
}

Connection VTOGpopData::getConnection() const
{
	Connection connection;
	const QString base = vto::settings::apiGatewayBaseUrl();
	const QUrl url(base, QUrl::StrictMode);
	if (base.isEmpty() || !url.isValid() || url.host().isEmpty())
		return connection;
	connection.apiBase = base;
	// Senders check the host to know whether a back end is configured.
	connection.host = url.host();
	return connection;
}
