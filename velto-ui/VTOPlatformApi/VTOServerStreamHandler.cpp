/*
 * Compares the profile's output size and frame rate with what the policy lists per service, and
 * checks that outro and watermark resources exist. For each active platform the channel name
 * becomes a policy key, the channel type picks the platform or the RTMP map, and the output is
 * looked up there as text. A service without a rule is passed over, so only a listed one can fail.
 * Nothing is cached here: each call reads the profile and asks VTOSyncServerManager again.
 */
#include "VTOServerStreamHandler.h"

#include "VTOPlatformApi.h"
#include "VTOSyncServerManager.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/studio-window-calls.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>

#include <util/config-file.h>

#include <QFileInfo>
#include <QHash>

namespace {

constexpr const char *k_module = "PlatformService";

// Channel name -> the policy's key of the service.
const QHash<QString, QString> &policy_keys()
{
	// The lookup is case-sensitive and exact; a channel whose name is absent here is not limited
	// by checkResolutionAndFps.
	static const QHash<QString, QString> keys = {
		{QStringLiteral("YouTube"), QStringLiteral("youtube")},
		{QStringLiteral("K MOVA"), QStringLiteral("kmova")},
		{QStringLiteral("TORVU TV"), QStringLiteral("torvutv")},
		{QStringLiteral("Twitch"), QStringLiteral("twitch")},
		{QStringLiteral("GAVO"), QStringLiteral("gavo")},
		{QStringLiteral("Facebook"), QStringLiteral("facebook")},
		{QStringLiteral("afreecaTV"), QStringLiteral("afreecatv")},
		{QStringLiteral("Torvu Shopping LIVE"), QStringLiteral("torvushoppinglive")},
	};
	return keys;
}

config_t *profile()
{
	return studio_profile_config();
}

// Whether the policy's value for a resolution lets fps through.
bool fps_allowed(const QVariant &value, const QString &fps)
{
	// The policy may give one string or a list. The comparison is on text, so "30" does not match
	// "30.0". A value of another type sets no frame-rate limit.
	switch (value.typeId()) {
	case QMetaType::QString:
		return value.toString() == fps;
	case QMetaType::QStringList:
		return value.toStringList().contains(fps);
	case QMetaType::QVariantList:
		for (const QVariant &item : value.toList()) {
			if (item.toString() == fps)
				return true;
		}
		return false;
	default:
		return true;
	}
}

} // namespace

VTOServerStreamHandler *VTOServerStreamHandler::instance()
{
	static VTOServerStreamHandler handler;
	return &handler;
}

QString VTOServerStreamHandler::getOutputResolution(bool vertical) const
{
	config_t *config = profile();
	// Without a profile both sides are 0 and the text is "0x0".
	const uint64_t cx = config ? config_get_uint(config, "Video", vertical ? "OutputCXV" : "OutputCX") : 0;
	const uint64_t cy = config ? config_get_uint(config, "Video", vertical ? "OutputCYV" : "OutputCY") : 0;
	return QStringLiteral("%1x%2").arg(cx).arg(cy);
}

QString VTOServerStreamHandler::getOutputFps() const
{
	config_t *config = profile();
	if (!config)
		return {};
	// FPSType selects which of the profile's settings counts: 0 a ready text, 1 a whole number, 2
	// a fraction.
	switch (config_get_uint(config, "Video", "FPSType")) {
	case 0: {
		const char *common = config_get_string(config, "Video", "FPSCommon");
		return QString::fromUtf8(common ? common : "");
	}
	case 1:
		return QString::number(config_get_uint(config, "Video", "FPSInt"));
	case 2: {
		const uint64_t den = config_get_uint(config, "Video", "FPSDen");
		// Integer division drops the remainder: 60000/1001 gives "59". A zero denominator gives
		// "0" instead of a division by zero.
		return den ? QString::number(config_get_uint(config, "Video", "FPSNum") / den) : QStringLiteral("0");
	}
	default:
		return {};
	}
}

bool VTOServerStreamHandler::checkResolutionAndFps(QString &errorText)
{
	bool result = true;
	QStringList failed;
	for (VTOPlatformBase *platform : VTOPlatformApi::instance()->getActivePlatforms()) {
		const QVariantMap &info = platform->getChannelInfo();
		const QString name = info.value(QStringLiteral("channel_name")).toString();
		const auto key = policy_keys().constFind(name);
		if (key == policy_keys().constEnd())
			continue;
		const int type = info.value(channel_data::g_data_type).toInt();
		QVariantMap map;
		// Type 1 is checked against the platform map, 3 and above against the RTMP map; other
		// types are not checked.
		if (type == 1) {
			map = VTOSyncServerManager::instance()->getPlatformFPSMap();
			if (map.isEmpty())
				log_warn(false, k_module, __FILE__, __LINE__, "local platform fps json file is empty");
		} else if (type >= 3) {
			map = VTOSyncServerManager::instance()->getRtmpFPSMap();
			if (map.isEmpty())
				log_warn(false, k_module, __FILE__, __LINE__, "local rtmp fps json file is empty");
		} else {
			continue;
		}
		// An empty map ends here too: it is logged above, but does not fail the platform.
		if (!map.contains(*key))
			continue;
		QString shown = name;
		if (name == QLatin1String("Torvu Shopping LIVE"))
			shown = tr("torvushopping.liveinfo.title");
		else if (name == QLatin1String("afreecaTV"))
			shown = tr("Channels.afreeca_tv");
		// A stored value of 2 counts only while dual output is on; otherwise the horizontal output
		// is checked.
		const bool vertical =
			vto_is_dual_output_on() && info.value(channel_data::g_channelDualOutput).toInt() == 2;
		const QString resolution = getOutputResolution(vertical);
		const QString fps = getOutputFps();
		const QVariantMap allowed = map.value(*key).toMap();
		// With {"1920x1080": ["30", "60"]}, 1920x1080 at "60" passes, while 1280x720 fails at any
		// rate because its key is missing.
		const bool passes = allowed.contains(resolution) && fps_allowed(allowed.value(resolution), fps);
		if (!passes) {
			// The loop goes on after a failure, so that the message can name all failing services,
			// as in "YouTube,Twitch".
			result = false;
			failed.append(shown);
		}
	}
	if (!failed.isEmpty())
		errorText = getResolutionFpsFailedText(failed.join(QLatin1Char(',')));
	return result;
}

QString VTOServerStreamHandler::getResolutionFpsFailedText(const QString &names) const
{
	return tr("Platform.resolution.fps.failed").arg(names);
}

bool VTOServerStreamHandler::isOutroResourceValid(const QString &key)
{
	const QVariantMap &map = VTOSyncServerManager::instance()->getOutroResLocalPathAndText(key);
	if (map.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "getOutroResLocalPathAndText not exist");
		return false;
	}
	// This key must be spelled as getOutroResLocalPathAndText inserts it; otherwise the path reads
	// as empty and the check fails.
	if (!QFileInfo::exists(map.value(QStringLiteral("outroPtah")).toString())) {
		log_error(false, k_module, __FILE__, __LINE__, "outro path not exist");
		return false;
	}
	if (map.value(QStringLiteral("outrotext")).toString().isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "outro text is empty");
		return false;
	}
	return true;
}

bool VTOServerStreamHandler::isWatermarkResourceValid(const QString &key)
{
	// An empty path counts as a missing file, which is what a name without a watermark gets.
	if (QFileInfo::exists(VTOSyncServerManager::instance()->getWaterMarkResLocalPath(key)))
		return true;
	log_error(false, k_module, __FILE__, __LINE__, "watermark path not exist");
	return false;
}
