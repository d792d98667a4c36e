// TORVU TV's replies: the sign-in page's target and code, the channel and
// schedule lists, a live's start, open and counters, and the token, each read from
// the same bytes.
#include "fuzz-support.h"

#include "VTOPlatformApi/torvutv/torvutv-replies.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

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
	(void)torvutv::codeOfLocation(torvutv::loginPageLocation(bytes));
	(void)torvutv::codeOfLocation(QString::fromUtf8(bytes));
	const QJsonObject reply = QJsonDocument::fromJson(bytes).object();
	torvutv::CurrentLiveInfo live;
	torvutv::readQuickStart(live, reply);
	torvutv::readLiveOpen(live, reply);
	(void)torvutv::channels(reply);
	for (const torvutv::LiveInfo &live : torvutv::scheduleLives(reply))
		(void)live.needUploadThumbnail();
	(void)torvutv::liveCounters(reply);
	(void)torvutv::Token::fromJson(reply);
	return 0;
}
