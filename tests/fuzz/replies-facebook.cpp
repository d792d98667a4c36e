// Facebook's Graph replies: the user's picture, groups, pages, games,
// permissions, a started live video, its share link and a video's privacy,
// each read from the same bytes.
#include "fuzz-support.h"

#include "VTOPlatformApi/facebook/facebook-replies.h"

#include <QByteArray>
#include <QJsonDocument>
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
	const QJsonObject object = QJsonDocument::fromJson(body).object();
	(void)facebook_replies::text(object, QStringLiteral("access_token"));
	(void)facebook_replies::pictureUrl(object);
	(void)facebook_replies::groups(object);
	(void)facebook_replies::pages(object);
	(void)facebook_replies::games(object);
	(void)facebook_replies::permissions(object);
	(void)facebook_replies::liveVideo(object);
	(void)facebook_replies::shareLink(object);
	bool hasPrivacy = false;
	(void)facebook_replies::privacyValue(object, &hasPrivacy);
	return 0;
}
