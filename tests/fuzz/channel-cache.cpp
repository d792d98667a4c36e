// The channel cache's reader over any bytes: the channels or nothing, and
// what it reads writes back into a file it reads again.

#include "fuzz-support.h"

#include "channels/ChannelsDataApi/ChannelCacheStream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	vto::fuzz::app();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
	QMap<QString, QVariantMap> channels;
	if (!channel_cache::decode(bytes, channels)) {
		if (!channels.isEmpty())
			std::abort();
		return 0;
	}
	QMap<QString, QVariantMap> again;
	if (!channel_cache::decode(channel_cache::encode(channels), again) || again.keys() != channels.keys())
		std::abort();
	return 0;
}
