#pragma once
// What ZIBBO's replies say, read without the platform: a failure, a live or
// channel record, the channel list and the category search.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace VTOAPIZibbo {

struct ErrorBody {
	int subCode = 0;
	QString message;
	QString exception;
};
// What a failed reply's body says; false when it is no JSON object.
bool parseErrorBody(const QByteArray &body, ErrorBody &error);

} // namespace VTOAPIZibbo

namespace zibbo_replies {

// The fields of a "live" object, or of a "channel" one (isChannel): what
// the object does not carry stays empty.
struct LiveFields {
	QString liveId;
	QString title;
	QString description;
	QString streamKey;
	QString streamUrl;
	QString link;
	QString thumbnailUrl;
	QString categoryId;
	QString categoryName;
	QString categoryLogoUrl;
	bool adult = false;
	bool paidPromotion = false;
	// "ALL", "FOLLOWER" or "MANAGER".
	QString chatAvailableGroup;
	bool clipActive = false;
	QJsonObject extraFields;
};
LiveFields readLiveFields(const QJsonObject &object, bool isChannel);

// A live reply's "live", else its "channel" (isChannel true); false with
// the reason when the body is no object or has neither.
bool readLiveOrChannel(const QByteArray &body, QJsonObject &object, bool &isChannel, QString &error);

// One entry of the channel list's "channels".
struct Channel {
	QString id;
	bool enabled = true;
	QString name;
	QString link;
	QString thumbnailUrl;
	QString categoryName;
	QJsonObject extraFields;
};
// False with the reason when the reply is no object or has no "channels".
bool readChannels(const QByteArray &body, QList<Channel> &channels, QString &error);

// The category search's "categories".
struct Category {
	QString id;
	QString name;
	QString logoUrl;
};
bool readCategories(const QByteArray &body, QList<Category> &categories, QString &error);

} // namespace zibbo_replies
