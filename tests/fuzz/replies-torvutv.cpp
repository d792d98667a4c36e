// TORVU TV's replies: the schedule list, a live's counters and the token,
// each read from the same bytes.
#include "fuzz-support.h"

#include "VTOPlatformApi/torvutv/torvutv-replies.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
	const QJsonObject reply = QJsonDocument::fromJson(bytes).object();
	for (const torvutv::LiveInfo &live : torvutv::scheduleLives(reply))
		(void)live.needUploadThumbnail();
	(void)torvutv::liveCounters(reply);
	(void)torvutv::Token::fromJson(reply);
	return 0;
}
