/*
 * Turns the text of TORVU TV's replies into plain records. readObject parses a body first; the
 * other JSON readers take the resulting object and fetch fields by key. They rely on Qt's getters
 * to give an empty string, an empty object or zero where a key is missing or of another kind, so
 * none of them reports an error. loginPageLocation and codeOfLocation work on text instead: one
 * cuts an address out of a page, the other takes the code from an address.
 */
#include "torvutv-replies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <cmath>
#include <limits>

namespace torvutv {

bool readObject(const QByteArray &body, QJsonObject &object, QString &reason)
{
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	// object is written only on success and reason only on failure. A body such as [1,2] parses
	// without an error but is still refused, because its root is an array.
	if (error.error != QJsonParseError::NoError || !document.isObject()) {
		reason = error.error != QJsonParseError::NoError ? error.errorString()
								 : QStringLiteral("not a JSON object");
		return false;
	}
	object = document.object();
	return true;
}

qint64 wholeNumber(const QJsonValue &value)
{
	// Anything that is not a JSON number gives 0 here, so the text "12" reads as 0, not 12.
	const double number = value.toDouble();
	// A cast of a double beyond qint64 is undefined: a hostile reply must not reach it.
	if (!std::isfinite(number))
		return 0;
	// As a double this literal rounds up to 2^63, one more than the largest qint64, so the test
	// must be >= to keep 2^63 itself from the cast. 1e19 gives the maximum, -1e19 the minimum, and
	// 12.9 gives 12.
	constexpr double k_limit = 9223372036854775807.0;
	if (number >= k_limit)
		return std::numeric_limits<qint64>::max();
	if (number <= -k_limit)
		return std::numeric_limits<qint64>::min();
	return qint64(number);
}

LiveInfo LiveInfo::fromJson(const QJsonObject &object)
{
	LiveInfo info;
	info.isScheLive = true;
	info.isRehearsal = false;
	// A missing number becomes 0 here, replacing the -1 that a default LiveInfo starts with.
	info.liveNo = object.value(QStringLiteral("liveNo")).toInt(0);
	info.oliveId = object.value(QStringLiteral("oliveId")).toInt(0);
	// Millisecond times do not fit an int: toInt would turn 1700000000000 into its default, so
	// both dates go through wholeNumber.
	info.startDate = wholeNumber(object.value(QStringLiteral("startDate")));
	info.endDate = wholeNumber(object.value(QStringLiteral("endDate")));
	info.title = object.value(QStringLiteral("title")).toString();
	info.status = object.value(QStringLiteral("status")).toString();
	info.channelId = object.value(QStringLiteral("channelId")).toString();
	info.categoryCode = object.value(QStringLiteral("categoryCode")).toString();
	info.openYn = object.value(QStringLiteral("openYn")).toString();
	info.notice = object.value(QStringLiteral("notice")).toString();
	info.thumbnailImageUrl = object.value(QStringLiteral("thumbnailImageUrl")).toString();
	// thumbnailPath is left empty, so needUploadThumbnail() is false for a record fresh from a
	// reply.
	return info;
}

Token Token::fromJson(const QJsonObject &object)
{
	Token token;
	token.accessToken = object.value(QStringLiteral("access_token")).toString();
	token.refreshToken = object.value(QStringLiteral("refresh_token")).toString();
	token.tokenType = object.value(QStringLiteral("token_type")).toString();
	// The service sends the lifetime as text; anything else counts as none.
	const QJsonValue expires = object.value(QStringLiteral("expires_in"));
	// The text "3600" gives 3600, while the number 3600 and the text "abc" both give 0.
	token.expiresIn = expires.isString() ? expires.toString().toLongLong(nullptr, 10) : 0;
	return token;
}

void readQuickStart(CurrentLiveInfo &live, const QJsonObject &reply)
{
	// A missing nested object reads as an empty one, so the fields below are then overwritten with
	// empty values, and liveId with 0. The counters in live are not touched.
	const QJsonObject options = reply.value(QStringLiteral("liveCommentOptions")).toObject();
	const QJsonObject model = reply.value(QStringLiteral("oliveModel")).toObject();
	const QJsonObject link = model.value(QStringLiteral("link")).toObject();
	live.groupId = options.value(QStringLiteral("groupId")).toString();
	live.ticketId = options.value(QStringLiteral("ticketId")).toString();
	live.objectId = options.value(QStringLiteral("objectId")).toString();
	live.templateId = options.value(QStringLiteral("templateId")).toString();
	live.idNo = options.value(QStringLiteral("idNo")).toString();
	live.manager = options.value(QStringLiteral("manager")).toBool();
	live.liveId = model.value(QStringLiteral("id")).toInt();
	live.pcLiveUrl = link.value(QStringLiteral("pcLiveUrl")).toString();
	live.mobileLiveUrl = link.value(QStringLiteral("mobileLiveUrl")).toString();
}

void readLiveOpen(CurrentLiveInfo &live, const QJsonObject &reply)
{
	const QJsonObject link = reply.value(QStringLiteral("link")).toObject();
	// Only the viewers and the two addresses change; the id and comment options that
	// readQuickStart may have set stay.
	live.pv = reply.value(QStringLiteral("currentStat")).toObject().value(QStringLiteral("pv")).toInteger();
	live.pcLiveUrl = link.value(QStringLiteral("pcLiveUrl")).toString();
	live.mobileLiveUrl = link.value(QStringLiteral("mobileLiveUrl")).toString();
}

QList<Channel> channels(const QJsonObject &reply)
{
	QList<Channel> list;
	for (const QJsonValue &value : reply.value(QStringLiteral("meta")).toArray()) {
		const QJsonObject entry = value.toObject();
		// The id goes through QVariant because toString() on a JSON number gives an empty string;
		// this way both 123 and "123" become "123". An element that is no object still adds a
		// channel, with empty fields.
		list.append({entry.value(QStringLiteral("channelId")).toVariant().toString(),
			     entry.value(QStringLiteral("channelName")).toString(),
			     entry.value(QStringLiteral("channelEmblem")).toString()});
	}
	return list;
}

QList<LiveInfo> scheduleLives(const QJsonObject &reply)
{
	QList<LiveInfo> lives;
	for (const QJsonValue &value : reply.value(QStringLiteral("meta")).toArray())
		lives.append(LiveInfo::fromJson(value.toObject()));
	return lives;
}

LiveCounters liveCounters(const QJsonObject &reply)
{
	LiveCounters counters;
	counters.pv = wholeNumber(reply.value(QStringLiteral("pv")));
	counters.likeCount = wholeNumber(reply.value(QStringLiteral("likeCount")));
	counters.commentCount = wholeNumber(reply.value(QStringLiteral("commentCount")));
	// Only the upper-case text means the service ended it.
	counters.closed = reply.value(QStringLiteral("status")).toString() == QLatin1String("CLOSED");
	return counters;
}

QString loginPageLocation(const QByteArray &body)
{
	static const QByteArray call = "location.replace";
	const qsizetype at = body.indexOf(call);
	if (at < 0)
		return {};
	// The 2 skips the opening bracket and the quote after it. With the call at index 0 its name
	// takes 16 bytes, so the address starts at 18.
	const qsizetype start = at + call.size() + 2;
	if (start > body.size())
		return {};
	// Either kind of quote ends the address. Without one the loop stops at the end of the body and
	// the rest of it is returned.
	qsizetype end = start;
	while (end < body.size() && body.at(end) != '"' && body.at(end) != '\'')
		++end;
	return QString::fromUtf8(body.mid(start, end - start));
}

QString codeOfLocation(const QString &location)
{
	// QUrl separates the query from path and fragment: "/cb?code=ab&state=1#x" leaves
	// "code=ab&state=1", from which the loop returns "ab". The first matching item wins.
	const QString query = QUrl(location).query(QUrl::FullyDecoded);
	for (const QString &part : query.split(QLatin1Char('&'))) {
		const QStringList pieces = part.split(QLatin1Char('='));
		if (pieces.size() == 2 && pieces.first() == QLatin1String("code"))
			return pieces.last();
	}
	return {};
}

} // namespace torvutv
