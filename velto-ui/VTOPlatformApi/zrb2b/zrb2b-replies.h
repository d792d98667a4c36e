#pragma once
// What the cloud B2B service's replies hold, read without the platform: a
// broadcast, the object or list under a key, a failure's message and the
// refreshed token. Any bytes give a record or a reason.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// One broadcast of the service, or the new one the studio is preparing.
struct VTOZRB2BLiveinfoData {
	QString liveId;
	QString title;
	QString description;
	// As the service sends it; the update sends it back unchanged.
	QString reservedAt;
	QString startTimeFull;
	QString startTimeShort;
	int timeStamp = 0;
	QString status;
	// "PUBLIC", "LIMITED" or "PRIVATE".
	QString scope;
	QString streamKey;
	QString streamUrl;
	QString liveLink;
	// Not known to the service yet.
	bool isNewLive = true;

	VTOZRB2BLiveinfoData() = default;
	// From a "live" object of a reply.
	explicit VTOZRB2BLiveinfoData(const QJsonObject &object);
	// A new broadcast of the channel, titled after its nick name.
	explicit VTOZRB2BLiveinfoData(const QString &channelUUID);

	// What the service stores differs: title, description or scope.
	bool isDifferent(const VTOZRB2BLiveinfoData &other) const;
};

namespace zrb2b_replies {

// The service's fields of a "live" object: what needs the clock or the
// channel store (the times shown, the secret's registration) is the caller's.
void readLive(VTOZRB2BLiveinfoData &data, const QJsonObject &object);

// The broadcasts of a list reply's "lives"; false with the reason when the
// reply has none.
bool readLives(const QByteArray &body, QList<VTOZRB2BLiveinfoData> &lives, QString &error);

// One entry of the channel list's "channels".
struct Channel {
	QString id;
	bool enabled = true;
	QString name;
	QString link;
	QString thumbnailUrl;
};
// False with the reason when the reply is no object or has no "channels".
bool readChannels(const QByteArray &body, QList<Channel> &channels, QString &error);

// A failed reply's reason and message ("errorMessage" for the gateway's
// code "025"); false when the body is no JSON object.
struct Failure {
	QString reason;
	QString message;
};
bool readFailure(const QByteArray &body, Failure &failure);

// A token refresh's reply. expiresAt is now plus the lifetime, the lifetime
// held to [0, ten years] so that no reply can carry it past qint64.
struct RefreshedToken {
	QString accessToken;
	QString refreshToken;
	qint64 expiresAt = 0;
};
bool readRefreshedToken(const QByteArray &body, qint64 nowSecs, RefreshedToken &token);

} // namespace zrb2b_replies

// The object under key of a JSON reply, or why there is none.
bool get_json_object(const QByteArray &body, const QString &key, QJsonObject &object, QString &error);
