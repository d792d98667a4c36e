/*
 * Answers the studio's start-up questions from the content folder's documents, and works out the
 * country of the application-init record from the request itself. The content functions return
 * nullopt when there is no usable document, which leaves the fallback to the caller, while the
 * banner answer makes its own 404.
 */
#include "startup-answers.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>

namespace vto::backend {

std::optional<ScriptedReply> banner_answer(const ReceivedRequest &r, const ContentStore &content,
					   const QString &baseUrl)
{
	// The path is tested before the method, so nullopt means only that the request is for
	// something else; a POST to a banner path is answered with 405.
	if (r.path != Backend::bannerPath(false) && r.path != Backend::bannerPath(true))
		return std::nullopt;
	if (r.method != QLatin1String("GET"))
		return ScriptedReply{405, R"({"code":405,"message":"GET only"})"};
	if (const std::optional<QByteArray> banners = content.document(QStringLiteral("pc-banner"), baseUrl))
		return ScriptedReply{200, *banners};
	return ScriptedReply{404, R"({"code":404,"message":"no banners here"})"};
}

namespace {

// "KR" of "ko-KR", "ko_KR" or "ko-KR,ko;q=0.9"; empty when the first
// language names no region.
QString region_of(const QByteArray &languages)
{
	// The closing \b demands a region of exactly two letters: "zh-Hant-TW" gives none rather than
	// "HA".
	static const QRegularExpression tag(QStringLiteral("^\\s*[A-Za-z]{2,3}[-_]([A-Za-z]{2})\\b"));
	const QRegularExpressionMatch match = tag.match(QString::fromLatin1(languages));
	return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

} // namespace

QJsonObject app_init_for(const ReceivedRequest &r)
{
	QString country = region_of(r.headers.value(QStringLiteral("accept-language")));
	if (country.isEmpty())
		country = QLocale::territoryToCode(QLocale::system().territory());
	// The C locale has no territory: a country must still be named.
	if (country.size() != 2)
		country = QStringLiteral("US");
	return QJsonObject{{"gcc", country.toUpper()}};
}

std::optional<QJsonObject> content_gpop(const ContentStore &content, const QString &baseUrl)
{
	const std::optional<QByteArray> bytes = content.document(QStringLiteral("gpop"), baseUrl);
	const QJsonDocument document = bytes ? QJsonDocument::fromJson(*bytes) : QJsonDocument();
	// A document that is missing, broken or an array ends here alike, while "{}" is returned as an
	// empty object.
	if (!document.isObject())
		return std::nullopt;
	return document.object();
}

std::optional<QJsonArray> content_notices(const ContentStore &content, const QString &baseUrl)
{
	const std::optional<QByteArray> bytes = content.document(QStringLiteral("notices"), baseUrl);
	const QJsonDocument document = bytes ? QJsonDocument::fromJson(*bytes) : QJsonDocument();
	// An empty list still counts as a document: "[]" gives an empty array, not nullopt.
	if (!document.isArray())
		return std::nullopt;
	return document.array();
}

} // namespace vto::backend
