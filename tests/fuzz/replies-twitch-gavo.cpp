// Twitch's and GAVO's replies: Twitch's first data record (game, key, video)
// and GAVO's nested results (token, lifetime, live, categories), each read
// from the same bytes.
#include "fuzz-support.h"

#include "VTOPlatformApi/gavo/gavo-replies.h"
#include "VTOPlatformApi/twitch/twitch-replies.h"

#include <QByteArray>
#include <QJsonObject>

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
	(void)twitch_replies::gameName(body);
	QJsonObject root;
	if (twitch_replies::readObject(body, root)) {
		(void)twitch_replies::streamKey(root);
		(void)twitch_replies::latestVideoUrl(root);
	}

	const QJsonObject object = gavo_reply::parse(body);
	(void)gavo_reply::text(object, QStringLiteral("access_token"));
	(void)gavo_reply::expiresInLess(object, 1800);
	(void)gavo_reply::number(object, QStringLiteral("result_code"));
	(void)gavo_reply::groups(object);
	return 0;
}
