// The policy files' section parses over any JSON text: every parse of the
// publish, platform, watermark and outro files runs over the same object,
// each taking what it reads and leaving the rest.

#include "fuzz-support.h"

#include "VTOPlatformApi/VTOSyncServerPolicy.h"

#include <QJsonDocument>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	vto::fuzz::app();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QJsonDocument document =
		QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
	if (!document.isObject())
		return 0;
	const QJsonObject file = document.object();
	sync_policy::SupportedPlatformsContext context;
	context.channelList = {QStringLiteral("Twitch"), QStringLiteral("YouTube"), QStringLiteral("Custom RTMP")};
	context.loginName = QStringLiteral("TORVU Cloud B2B");
	context.serviceName = QStringLiteral("Shop");
	context.cloudServiceIcons = [] { return QVariantMap{{QStringLiteral("tagIcon"), QStringLiteral("b2b.svg")}}; };

	// Twice: a second parse over members the first one filled.
	VTOSyncServerPolicy policy;
	for (int round = 0; round < 2; ++round) {
		sync_policy::parseSupportedResolutionFPS(file, policy);
		sync_policy::parseRtmpDestination(file, policy);
		sync_policy::parseMultiplePlatformMaxBitrate(file, policy);
		sync_policy::parseTorvuPlatformWhiteList(file, policy);
		sync_policy::parseStreamService(file, policy);
		sync_policy::parsePlatformLiveTimeLimit(file, policy);
		sync_policy::parseRemoteControlInfo(file, policy);
		sync_policy::parsePlatformRequiredVersion(file, policy);
		sync_policy::parseTorvuShoppingInfo(file, policy, round ? QStringLiteral("kr") : QStringLiteral("FR"));
		sync_policy::parseTwitchWhipServer(file, policy);
		sync_policy::parseSupportedPlatforms(file, policy, context);
		sync_policy::parseDiscordInfo(file, policy);
		sync_policy::parseWatermarkInfo(file, policy);
		sync_policy::parseOutroPolicy(file, policy);
	}
	return 0;
}
