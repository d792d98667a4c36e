#pragma once
// What TORVU TV's replies hold, read without the platform: the schedule
// list, a live's counters and the OAuth token. Any bytes give a record;
// what is missing or of the wrong kind reads as empty or zero.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace torvutv {

// The reply's object; false with the reason: the parser's, or that the body
// is no object.
bool readObject(const QByteArray &body, QJsonObject &object, QString &reason);

// One broadcast: a schedule of the service, or the immediate live.
struct LiveInfo {
	bool isScheLive = false;
	bool isRehearsal = false;
	int liveNo = -1;
	int oliveId = -1;
	// Milliseconds since the epoch.
	qint64 startDate = 0;
	qint64 endDate = 0;
	QString title;
	QString status;
	QString channelId;
	QString categoryCode;
	QString openYn;
	QString notice;
	QString thumbnailImageUrl;
	// The downloaded schedule thumbnail, or the image the user picked.
	QString thumbnailPath;

	// A picked image the service has no address of yet.
	bool needUploadThumbnail() const { return !thumbnailPath.isEmpty() && thumbnailImageUrl.isEmpty(); }
	// One element of the schedule list's "meta".
	static LiveInfo fromJson(const QJsonObject &object);
};

// The account's OAuth token, kept in cookies.ini's "TorvuTVToken" section.
struct Token {
	QString accessToken;
	QString refreshToken;
	QString tokenType;
	qint64 expiresIn = 0;

	static Token fromJson(const QJsonObject &object);
	void load();
	void save() const;
	// Removes the saved copy; this record stays.
	static void clear();
};

// The live opened on the service.
struct CurrentLiveInfo {
	bool manager = false;
	int liveId = -1;
	qint64 likeCount = 0;
	qint64 pv = 0;
	qint64 commentCount = 0;
	QString ticketId;
	QString objectId;
	QString templateId;
	QString groupId;
	QString idNo;
	QString pcLiveUrl;
	QString mobileLiveUrl;
};

// A quick start's reply into live: its comment options, id and addresses.
void readQuickStart(CurrentLiveInfo &live, const QJsonObject &reply);
// A schedule's open reply into live: its viewers and addresses.
void readLiveOpen(CurrentLiveInfo &live, const QJsonObject &reply);

// One channel of the account's channel list ("meta").
struct Channel {
	QString id;
	QString name;
	QString emblemUrl;
};
QList<Channel> channels(const QJsonObject &reply);

// The "meta" of a schedule list reply, in its order.
QList<LiveInfo> scheduleLives(const QJsonObject &reply);

// A live status reply's counters and whether the service ended the live.
struct LiveCounters {
	qint64 pv = 0;
	qint64 likeCount = 0;
	qint64 commentCount = 0;
	bool closed = false;
};
LiveCounters liveCounters(const QJsonObject &reply);

// The sign-in page's target: its first "location.replace(" call's argument,
// up to the closing quote of either kind; empty when it has none.
QString loginPageLocation(const QByteArray &body);
// The value of a location's query item "code", read exactly (a fragment
// does not count); empty when it has none.
QString codeOfLocation(const QString &location);

// A JSON number as a whole number: the fraction dropped, what lies outside
// qint64 (or is no number) as the nearest bound or 0.
qint64 wholeNumber(const QJsonValue &value);

} // namespace torvutv
