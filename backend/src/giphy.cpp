/*
 * Answers the two sticker routes from a JSON catalogue that is read from disk for each request.
 * The path and method pick the route, a search is cut into words, the catalogue is filtered into
 * one list, and a window of that list becomes the reply's entries. Successes and failures carry
 * the same kind of meta block. No sticker is kept between calls, so a changed catalogue shows in
 * the next reply.
 */
#include "giphy.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace vto::backend {

namespace {

constexpr const char *k_trending_path = "/v1/stickers/trending";
constexpr const char *k_search_path = "/v1/stickers/search";
constexpr const char *k_catalogue = "/giphy/stickers.json";
// Giphy's own bounds of a page.
constexpr int k_default_limit = 25;
constexpr int k_largest_limit = 50;
constexpr int k_largest_offset = 4999;

// The id is a hash of the request's URL rather than a random value, so the same URL gets the same
// id every time.
QJsonObject meta(int status, const char *message, const QByteArray &url)
{
	return {{"status", status},
		{"msg", QString::fromLatin1(message)},
		{"response_id", QString::fromLatin1(QCryptographicHash::hash(url, QCryptographicHash::Md5).toHex())}};
}

ScriptedReply failure(int status, const char *message, const QByteArray &url)
{
	// data stays an empty array on failure, so a client that reads it as a list still can.
	const QJsonObject body{{"data", QJsonArray()}, {"meta", meta(status, message, url)}};
	return ScriptedReply{status, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// A number of the query within [0, largest]; fallback when absent or no number.
int bounded(const QUrlQuery &query, const char *key, int fallback, int largest)
{
	// Text that does not fit an int counts as no number: for limit, "900" is clamped to 50 and
	// "-3" to 0, but "99999999999" gives the fallback 25.
	bool ok = false;
	const int value = query.queryItemValue(QString::fromLatin1(key)).toInt(&ok);
	return ok ? std::clamp(value, 0, largest) : fallback;
}

// Giphy gives every size as text.
QJsonObject rendition(const QJsonObject &file, const QString &baseUrl)
{
	// A missing or non-numeric size becomes "0".
	const auto text = [&file](const char *key) { return QString::number(file.value(QLatin1String(key)).toInt()); };
	return {{"url", baseUrl + QStringLiteral("/content/") + file.value(QLatin1String("path")).toString()},
		{"width", text("width")},
		{"height", text("height")},
		{"size", text("size")},
		{"frames", text("frames")}};
}

// The catalogue holds two renditions per sticker; the preview stands in for all three smaller
// ones.
QJsonObject sticker_entry(const QJsonObject &sticker, const QString &baseUrl)
{
	const QJsonObject original = rendition(sticker.value(QLatin1String("original")).toObject(), baseUrl);
	const QJsonObject preview = rendition(sticker.value(QLatin1String("preview")).toObject(), baseUrl);
	const QString id = sticker.value(QLatin1String("id")).toString();
	return {{"type", "gif"},
		{"id", id},
		{"slug", id},
		{"title", sticker.value(QLatin1String("title")).toString()},
		{"rating", sticker.value(QLatin1String("rating")).toString()},
		{"username", sticker.value(QLatin1String("username")).toString()},
		{"is_sticker", 1},
		{"images", QJsonObject{{"original", original},
				       {"fixed_width", preview},
				       {"fixed_width_downsampled", preview},
				       {"preview_gif", preview}}}};
}

// Whether every word is in the title or a tag, and an "@name" is the user's.
bool matches(const QJsonObject &sticker, const QStringList &words)
{
	// Texts are lowered here and the words by the caller. A word may sit inside a longer one
	// ("cat" is found in "Scatter"), and different words may match different texts.
	QStringList haystack{sticker.value(QLatin1String("title")).toString().toLower()};
	for (const QJsonValue &tag : sticker.value(QLatin1String("tags")).toArray())
		haystack.append(tag.toString().toLower());
	const QString user = sticker.value(QLatin1String("username")).toString().toLower();
	for (const QString &word : words) {
		if (word.startsWith(QLatin1Char('@'))) {
			// A user must match in full, so a bare "@" keeps just the stickers without a username.
			if (word.mid(1) != user)
				return false;
			continue;
		}
		if (std::none_of(haystack.begin(), haystack.end(),
				 [&word](const QString &text) { return text.contains(word); }))
			return false;
	}
	return true;
}

} // namespace

std::optional<ScriptedReply> giphy_answer(const ReceivedRequest &r, const QString &contentRoot, const QString &baseUrl)
{
	const bool trending = r.path == QLatin1String(k_trending_path);
	if (contentRoot.isEmpty() || r.method != QLatin1String("GET") ||
	    (!trending && r.path != QLatin1String(k_search_path)))
		return std::nullopt;

	QStringList words;
	if (!trending) {
		// QUrlQuery leaves "+" as it is, so it is split on here like white space: "Happy+Cat"
		// gives "happy" and "cat".
		static const QRegularExpression separators(QStringLiteral("[\\s+]+"));
		words = r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded)
				.toLower()
				.split(separators, Qt::SkipEmptyParts);
		if (words.isEmpty())
			return failure(400, "Please supply a search term (q).", r.url);
	}
	QFile file(contentRoot + QLatin1String(k_catalogue));
	if (!file.open(QIODevice::ReadOnly))
		return failure(404, "No stickers are served here.", r.url);
	// A file that does not parse ends up as an empty array, hence a 200 with no stickers.
	const QJsonArray stickers =
		QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("stickers")).toArray();

	QJsonArray found;
	for (const QJsonValue &value : stickers)
		if (trending || matches(value.toObject(), words))
			found.append(value);
	// The lower bound is raised to 1 here, so limit=0 still gives one sticker.
	const int limit = std::max(1, bounded(r.query, "limit", k_default_limit, k_largest_limit));
	const int offset = bounded(r.query, "offset", 0, k_largest_offset);
	QJsonArray page;
	// With 60 found, offset 50 and limit 25 this adds 10 entries, and total_count stays 60. An
	// offset past the end gives an empty page.
	for (int i = offset; i < found.size() && page.size() < limit; ++i)
		page.append(sticker_entry(found.at(i).toObject(), baseUrl));
	const QJsonObject body{
		{"data", page},
		{"pagination",
		 QJsonObject{{"total_count", int(found.size())}, {"count", int(page.size())}, {"offset", offset}}},
		{"meta", meta(200, "OK", r.url)}};
	return ScriptedReply{200, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

} // namespace vto::backend
