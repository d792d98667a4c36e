// What the channel code takes from answers: the destination lists (both
// forms), the echo of an added destination and a service's first "data"
// item through its field mapping. One input feeds every reader.

#include "fuzz-support.h"

#include "../../velto-ui/channels/ChannelsDataApi/ChannelReplyReaders.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

// The mappers the studio compiles in, read from the source tree.
QVariantMap channels_fuzz_mapping(const char *name)
{
	QFile file(QStringLiteral(VTO_FUZZ_CHANNEL_CONFIGS "/") + QLatin1String(name));
	if (!file.open(QIODevice::ReadOnly))
		__builtin_trap();
	return QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const QVariantMap rtmpMapper = channels_fuzz_mapping("RTMPJsonMapper.json");
	static const QVariantMap twitchMapping = channels_fuzz_mapping("twitch.json");
	const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

	if (const std::optional<QVariantList> items = channelRtmpListItems(bytes)) {
		for (const QVariant &item : *items) {
			const QVariantMap record = channelOldApiRtmpRecord(item.toMap(), rtmpMapper);
			if (record.contains(QStringLiteral("rtmp_url")) || record.size() > item.toMap().size())
				__builtin_trap();
			(void)record.value(QStringLiteral("channelRtmpUrl")).toString();
		}
	}
	const ChannelRtmpEcho echo = channelRtmpEcho(bytes);
	(void)echo.values.value(QStringLiteral("channelUUID")).toString();
	const QVariantMap mapped = channelMappedFields(channelFirstDataItem(bytes), twitchMapping);
	if (mapped.size() > twitchMapping.size())
		__builtin_trap();
	return 0;
}
