/*
 * Turns the service's reply bodies into plain records without any network or platform call. The
 * readers that take a body return false when its outer shape is wrong; fields that are missing or
 * of the wrong type mostly read as empty values instead. Callers therefore have to check the
 * fields they depend on even after a true result.
 */
#include "zrb2b-replies.h"

#include "VTOPlatformApi/common/VTOJsonReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

#include <algorithm>

namespace {

// Ten years: more than any token lives, far below what overflows.
constexpr qint64 k_zrb2b_longest_lifetime_secs = 10LL * 366 * 24 * 3600;

} // namespace

// Times, status and stream fields take no part, so a change in those alone counts as no
// difference.
bool VTOZRB2BLiveinfoData::isDifferent(const VTOZRB2BLiveinfoData &other) const
{
	return title != other.title || description != other.description || scope != other.scope;
}

bool get_json_object(const QByteArray &body, const QString &key, QJsonObject &object, QString &error)
{
	QJsonValue value;
	if (!get_json_member(body, key, value, error))
		return false;
	// A member that is no object converts to an empty one, so null, a number and {} all end in the
	// same error. The caller's object is written only on success.
	const QJsonObject member = value.toObject();
	if (member.isEmpty()) {
		error = key + QStringLiteral(" is empty");
		return false;
	}
	object = member;
	return true;
}

namespace zrb2b_replies {

void readLive(VTOZRB2BLiveinfoData &data, const QJsonObject &object)
{
	data.isNewLive = false;
	// Through a variant, because toString() on a JSON number gives an empty string: 12 and "12"
	// both read "12".
	data.liveId = object.value(QStringLiteral("liveId")).toVariant().toString();
	data.title = object.value(QStringLiteral("title")).toString();
	data.description = object.value(QStringLiteral("description")).toString();
	data.reservedAt = object.value(QStringLiteral("reservedAt")).toString();
	data.status = object.value(QStringLiteral("status")).toString();
	data.scope = object.value(QStringLiteral("scope")).toString();
	data.liveLink = object.value(QStringLiteral("liveLink")).toString();
	const QString rtmpPath = object.value(QStringLiteral("rtmpPath")).toString();
	// The path "live/app/k1" gives the key "k1" and the address "live/app". split() yields at
	// least one part even for an empty path, so last() is valid.
	data.streamKey = rtmpPath.split(QLatin1Char('/')).last();
	data.streamUrl = rtmpPath;
	data.streamUrl.remove(QLatin1Char('/') + data.streamKey, Qt::CaseSensitive);
}

bool readLives(const QByteArray &body, QList<VTOZRB2BLiveinfoData> &lives, QString &error)
{
	QJsonArray array;
	if (!get_json_array(body, QStringLiteral("lives"), array, error))
		return false;
	for (const QJsonValue &value : std::as_const(array)) {
		VTOZRB2BLiveinfoData data;
		// An element that is no object still adds a record, with empty fields.
		readLive(data, value.toObject());
		lives.append(data);
	}
	return true;
}

bool readChannels(const QByteArray &body, QList<Channel> &channels, QString &error)
{
	QJsonArray array;
	if (!get_json_array(body, QStringLiteral("channels"), array, error))
		return false;
	for (const QJsonValue &value : std::as_const(array)) {
		const QJsonObject channel = value.toObject();
		// Filled by position, so the order has to follow Channel's members. A channel without the
		// enabled flag counts as enabled.
		channels.append({channel.value(QStringLiteral("channelId")).toVariant().toString(),
				 channel.value(QStringLiteral("channelEnabled")).toBool(true),
				 channel.value(QStringLiteral("channelName")).toString(),
				 channel.value(QStringLiteral("channelLink")).toString(),
				 channel.value(QStringLiteral("channelThumbnailUrl")).toString()});
	}
	return true;
}

bool readFailure(const QByteArray &body, Failure &failure)
{
	const QJsonDocument document = QJsonDocument::fromJson(body);
	if (!document.isObject())
		return false;
	const QJsonObject object = document.object();
	failure.reason = object.value(QStringLiteral("exception")).toString();
	failure.message = object.value(QStringLiteral("message")).toString();
	// A missing "code" reads 0 too. The error code is compared as text, so a numeric 25 does not
	// match "025".
	if (object.value(QStringLiteral("code")).toVariant().toInt() == 0 && failure.message.isEmpty() &&
	    object.value(QStringLiteral("errorCode")).toVariant().toString() == QLatin1String("025"))
		failure.message = object.value(QStringLiteral("errorMessage")).toString();
	return true;
}

bool readRefreshedToken(const QByteArray &body, qint64 nowSecs, RefreshedToken &token)
{
	const QJsonDocument document = QJsonDocument::fromJson(body);
	if (!document.isObject())
		return false;
	const QJsonObject object = document.object();
	// A reply without tokens leaves these empty and still returns true.
	token.accessToken = object.value(QStringLiteral("access_token")).toString();
	token.refreshToken = object.value(QStringLiteral("refresh_token")).toString();
	// With a clock of 1000, a lifetime of 3600 expires at 4600; a missing or negative one counts
	// as 0 and expires at once.
	const qint64 lifetime = std::clamp<qint64>(object.value(QStringLiteral("expires_in")).toVariant().toLongLong(),
						   0, k_zrb2b_longest_lifetime_secs);
	token.expiresAt = nowSecs + lifetime;
	return true;
}

} // namespace zrb2b_replies
