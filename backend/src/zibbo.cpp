#include "zibbo.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

namespace vto::backend {
namespace {

constexpr const char *k_prefix = "/partner/torvu/service/zibbo";
constexpr const char *k_picture_path = "/zibbo/channel-picture.png";

// 32x32, one colour: the channel's picture until the user sets one on ZIBBO.
const QByteArray k_picture = QByteArray::fromRawData(
	"\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x20\x00\x00\x00\x20\x08\x02"
	"\x00\x00\x00\xfc\x18\xed\xa3\x00\x00\x00\x2a\x49\x44\x41\x54\x78\xda\x63\x10\x59\x10\x45\x53\xc4\x30\x6a"
	"\xc1\xa8\x05\xa3\x16\x8c\x5a\x30\x6a\xc1\xa8\x05\xa3\x16\x8c\x5a\x30\x6a\xc1\xa8\x05\xa3\x16\x0c\x15\x0b"
	"\x00\xf3\xbd\x38\x3d\x7a\xcc\xc9\xe7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
	99);

ScriptedReply zibbo_json(int status, const QJsonObject &object)
{
	return {status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

ScriptedReply zibbo_refusal(int status, const char *message)
{
	return zibbo_json(status, {{"code", status}, {"message", message}});
}

// Made again from the account on every request: nothing to store or leak
// from the data folder.
QByteArray zibbo_token(const QByteArray &key, const QString &account)
{
	return QMessageAuthenticationCode::hash("zibbo-token:" + account.toUtf8(), key, QCryptographicHash::Sha256)
		.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString zibbo_channel_id(const QString &account)
{
	return QStringLiteral("zb-") +
	       QString::fromLatin1(
		       QCryptographicHash::hash(account.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

QJsonObject zibbo_channel(const QString &account, const QString &nickname, const QString &baseUrl)
{
	const QString id = zibbo_channel_id(account);
	return {{"channelId", id},
		{"channelName", nickname.isEmpty() ? account.section(QLatin1Char('@'), 0, 0) : nickname},
		{"channelEnabled", true},
		{"channelLink", baseUrl + "/zibbo/channel/" + id},
		{"channelThumbnailUrl", baseUrl + k_picture_path},
		{"defaultLiveTitle", ""},
		{"defaultLiveCategory", QJsonObject{{"id", ""}, {"name", ""}}},
		{"extraFields", QJsonObject{}}};
}

} // namespace

QByteArray zibbo_picture_png()
{
	return k_picture;
}

std::optional<ScriptedReply> zibbo_page_answer(const ReceivedRequest &r)
{
	if (r.path == QLatin1String(k_picture_path)) {
		ScriptedReply picture{200, k_picture};
		picture.contentType = "image/png";
		return picture;
	}
	// The chat panel and the share links open these: say what stands here.
	static const QRegularExpression page(QStringLiteral("^/zibbo/(live/[^/]+(/chat)?|channel/[^/]+)$"));
	const QRegularExpressionMatch match = page.match(r.path);
	if (!match.hasMatch())
		return std::nullopt;
	const bool chat = !match.captured(2).isEmpty();
	const QByteArray text =
		chat ? "ZIBBO's live chat is not served by the local VeltoCast back end: it shows here "
		       "when the studio uses ZIBBO's own service."
		     : "This ZIBBO channel lives on the local VeltoCast back end, which has no viewer pages.";
	ScriptedReply html{200, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>ZIBBO</title></head>"
				"<body style=\"background:#1e1e1e;color:#ddd;font-family:sans-serif;margin:24px\"><p>" +
					text + "</p></body></html>"};
	html.contentType = "text/html; charset=utf-8";
	return html;
}

std::optional<ScriptedReply> zibbo_answer(const ReceivedRequest &r, EmailAccounts &accounts, const QByteArray &key,
					  const QString &baseUrl)
{
	const QString prefix = QLatin1String(k_prefix);
	if (!r.path.startsWith(prefix + QLatin1Char('/')))
		return std::nullopt;
	const QString below = r.path.mid(prefix.size());
	const QString account = accounts.accountOfSession(r.headers.value(QStringLiteral("cookie")));
	if (account.isEmpty())
		return zibbo_refusal(401, "no login session");
	const QByteArray token = zibbo_token(key, account);
	if (below == QLatin1String("/token")) {
		if (r.method != QLatin1String("POST"))
			return zibbo_refusal(405, "POST only");
		return zibbo_json(200, {{"accessToken", QString::fromLatin1(token)}});
	}
	if (r.headers.value(QStringLiteral("x-velto-access-token")) != token)
		return zibbo_refusal(401, "access token not valid");
	const QJsonObject channel = zibbo_channel(account, accounts.nicknameOf(account), baseUrl);
	if (r.method == QLatin1String("GET") && below == QLatin1String("/channel/list"))
		return zibbo_json(200, {{"channels", QJsonArray{channel}}});
	const QString id = channel.value("channelId").toString();
	// Before a broadcast, the channel's own live is the channel.
	if (r.method == QLatin1String("GET") &&
	    (below == QLatin1String("/channel/") + id || below == QLatin1String("/live/") + id))
		return zibbo_json(200, {{"channel", channel}});
	if (r.method == QLatin1String("GET") && below == QLatin1String("/search/categories"))
		return zibbo_json(200, {{"categories", QJsonArray{}}});
	return zibbo_refusal(501, "ZIBBO broadcasts are not served by the local VeltoCast back end: stream to ZIBBO "
				  "through a custom RTMP channel");
}

} // namespace vto::backend
