// YouTube's Data API replies: broadcasts, categories, videos, streams and
// failures (their reason), each read from the same bytes.
#include "fuzz-support.h"

#include "VTOPlatformApi/youtube/youtube-replies.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
	QJsonObject root;
	QJsonArray items;
	if (youtube_replies::readItems(body, root, items)) {
		for (const QJsonValue &value : items) {
			const QJsonObject item = value.toObject();
			(void)youtube_replies::readBroadcast(item);
			(void)youtube_replies::readVideoDetails(item);
			(void)youtube_replies::readStream(item);
		}
		(void)youtube_replies::readCategories(root);
		(void)youtube_replies::readStream(root);
	}
	// The reason decides whether the login is gone: the two must agree.
	const QString reason = youtube_replies::errorReason(body);
	if (youtube_replies::isExpiredLoginReply(400, body) != (reason == QLatin1String("invalid_grant")))
		__builtin_trap();
	if (!youtube_replies::isExpiredLoginReply(401, body))
		__builtin_trap();
	return 0;
}
