#pragma once
// What AfreecaTV's pages and replies hold, read without the platform: the
// dashboard's settings, the stream key and password of the main page, the
// category tree of its script and the channel's user. Any bytes give the
// data or a clear "nothing".

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

// The broadcast settings of one channel, as last loaded from its dashboard
// and pages or saved; the update form sends them back unchanged.
struct AfreecaTVBroadcastInfo {
	QString userId;
	bool hasPassword = false;
	QString password;
	QString categoryNo;
	// Names from the root to categoryNo, joined with " > ".
	QString categoryName;
	QString title;
	QString rtmpServer;
	// userId, "-", then the key scraped from the main page.
	QString streamKey;
	QString hashtags;
	QString broadGrade;
	QString broadHidden;
	QString broadTuneOut;
	QString paidPromotion;
};

// One node of the service's category tree.
struct AfreecaTVCategory {
	QString cateName;
	// The value sent back as "category".
	QString cateNo;
	QString uccCate;
	QString display = QStringLiteral("1");
	std::vector<AfreecaTVCategory> children;
};

namespace afreecatv_replies {

// "result" as a number, also when the service sends it as text.
int resultOf(const QJsonObject &object);

// The dashboard's "data" into info (its title too unless keepTitle); false
// with the reason when the reply is no object, its result is not 1 or its
// data is empty, info then unchanged.
bool readDashboard(const QByteArray &body, AfreecaTVBroadcastInfo &info, bool keepTitle, QString &error);

// ---- Scraping ----
// The whole first match of pattern (quantifiers lazy unless marked greedy).
QString firstMatch(const QString &text, const QString &pattern);
// The text between the first and the second apostrophe.
QString quotedValue(const QString &text);
// The key and the password of the main page; an empty page leaves both
// as they are, a page without them empties both.
void readStreamKeyAndPassword(const QString &html, QString &streamKey, QString &password);
// The tree of the category script; empty when the script does not parse
// (parsed, when given, then false).
std::vector<AfreecaTVCategory> readCategoryScript(const QString &script, bool *parsed = nullptr);
void readCategoryArray(const QJsonArray &array, std::vector<AfreecaTVCategory> &nodes);
// Depth-first, a node before its children; on success path holds the
// names from the root down, else it is unchanged.
bool findCategoryPath(const QString &categoryNo, QStringList &path, const std::vector<AfreecaTVCategory> &nodes);

// ---- The channel's user ----
struct ChannelUser {
	QString userId;
	QString nickName;
	// Made absolute ("https:" before a scheme-relative address), without "?dummy...".
	QString profileImage;
};
enum class UserRead { Ok, NotObject, NoUserId };
UserRead readChannelUser(const QByteArray &body, ChannelUser &user);
// The station's "user_nick"; empty when the reply has none.
QString readUserNick(const QByteArray &body);

} // namespace afreecatv_replies
