#pragma once
// What Facebook's Graph replies hold, read without the platform: the
// user's and an item's name and picture, groups, pages, games, the granted
// permissions, a new live video, its share link and a video's privacy. Any
// object gives a record; what is missing reads as empty.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct FacebookGroupInfo {
	QString groupId;
	QString groupName;
	QString groupPictureUrl;
};

struct FacebookPageInfo {
	QString pageId;
	QString pageName;
	// The page's own access token.
	QString pageAccessToken;
};

struct FacebookGameInfo {
	QString gameId;
	QString gameName;
};

namespace facebook_replies {

// A value as text, read as the shopping-live client reads its replies.
QString text(const QJsonObject &object, const QString &key);
// The picture address the Graph API nests under "picture" and "data".
QString pictureUrl(const QJsonObject &object);

QList<FacebookGroupInfo> groups(const QJsonObject &object);
QList<FacebookPageInfo> pages(const QJsonObject &object);
QList<FacebookGameInfo> games(const QJsonObject &object);

// Every permission named, and those "granted".
struct Permissions {
	QStringList all;
	QStringList granted;
};
Permissions permissions(const QJsonObject &object);

// A started live video; missing names the first field it lacks ("secure_stream_url",
// "id" or "video"), nullptr when it has all.
struct LiveVideo {
	QString streamUrl;
	QString liveId;
	QString videoId;
	const char *missing = nullptr;
};
LiveVideo liveVideo(const QJsonObject &object);

// The video's page the embed code's player address carries in "href" (the
// last such address wins); empty when none.
QString shareLink(const QJsonObject &object);

// The privacy "value" of a video; empty when the reply has no privacy.
QString privacyValue(const QJsonObject &object, bool *hasPrivacy);

} // namespace facebook_replies
