/*
 * Shared helpers for template data. Export goes through exportedData, which parses OBS JSON and
 * walks it recursively, dropping members with sensitive keys and cleaning the queries of addresses
 * inside strings. Import uses templateFile to map names to files in the manager's template folder,
 * so that folder must be set first, and the address tests to decide what a template may point to.
 */
#include "VTOTemplateFiles.h"

#include "VTONodeManager.h"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace {
constexpr const char *k_module = "VTONodeManager";
} // namespace

namespace vto::templates {

namespace {

QJsonValue withoutSecretValues(const QJsonValue &value)
{
	if (value.isObject())
		return withoutSecrets(value.toObject());
	if (value.isArray()) {
		QJsonArray array;
		for (const QJsonValue &element : value.toArray())
			array.append(withoutSecretValues(element));
		return array;
	}
	if (value.isString())
		return withoutUrlSecrets(value.toString());
	return value;
}

} // namespace

std::optional<QJsonObject> exportedData(obs_data_t *data)
{
	// No data or no text gives nullopt, while text that does not parse to an object gives an empty
	// object.
	const char *json = data ? obs_data_get_json(data) : nullptr;
	if (!json || !*json)
		return std::nullopt;
	return withoutSecrets(QJsonDocument::fromJson(QByteArray(json)).object());
}

QJsonObject withoutSecrets(const QJsonObject &object)
{
	QJsonObject result;
	for (auto it = object.begin(); it != object.end(); ++it) {
		// Drops the member with everything nested below it.
		if (vto_log_is_sensitive_key(it.key().toStdString()))
			continue;
		result.insert(it.key(), withoutSecretValues(it.value()));
	}
	return result;
}

QString withoutUrlSecrets(const QString &text)
{
	if (!text.contains(QLatin1String("://")) || !text.contains(QLatin1Char('?')))
		return text;
	QUrl url(text);
	if (!url.isValid() || url.scheme().isEmpty() || !url.hasQuery())
		return text;
	QUrlQuery query(url);
	bool dropped = false;
	for (const auto &item : query.queryItems(QUrl::FullyEncoded)) {
		// Names are decoded before the test, so to%6Ben is checked as token, and removed in their
		// encoded form.
		if (vto_log_is_sensitive_key(QUrl::fromPercentEncoding(item.first.toUtf8()).toStdString())) {
			query.removeAllQueryItems(item.first);
			dropped = true;
		}
	}
	// Returning the original text spares untouched addresses a re-encoding.
	if (!dropped)
		return text;
	// A null query also removes the question mark.
	if (query.isEmpty())
		url.setQuery(QString());
	else
		url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
	return url.toString(QUrl::FullyEncoded);
}

QString templateFile(const QString &relative)
{
	if (relative.isEmpty())
		return {};
	const QString dir = VTONodeManager::instance().templateDir();
	const QString root = QFileInfo(dir).canonicalFilePath();
	const QString path = dir + relative;
	const QString resolved = QFileInfo(path).canonicalFilePath();
	// Canonical paths have links and ".." resolved and are empty for a missing file. The added
	// slash keeps /t/pack from matching /t/packs/a.png.
	if (dir.size() <= 1 || root.isEmpty() || QDir::isAbsolutePath(relative) || resolved.isEmpty() ||
	    !resolved.startsWith(root + QLatin1Char('/'))) {
		const QByteArray name = relative.toUtf8();
		log_warn(false, k_module, __FILE__, __LINE__, "template file %s is not inside the template; left empty",
			 name.constData());
		VTONodeManager::instance().noteLeftOut(relative);
		return {};
	}
	return path;
}

bool isNetworkUrl(const QString &text)
{
	const QUrl url(text, QUrl::StrictMode);
	// Requiring a host also refuses C:/clip.mp4, which parses with the scheme "c".
	return url.isValid() && !url.scheme().isEmpty() &&
	       url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 && !url.host().isEmpty();
}

bool isWebAddress(const QString &text)
{
	const QUrl url(text, QUrl::StrictMode);
	const QString scheme = url.scheme().toLower();
	return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
	       !url.host().isEmpty();
}

int jsonInt(const QJsonValue &value)
{
	// 1280.0 gives 1280; 12.5, 3e9 and the text "1280" give 0.
	return value.isDouble() && value.toDouble() == double(value.toInt()) ? value.toInt() : 0;
}

bool isTemplateFontFile(const QString &path)
{
	const QString suffix = QFileInfo(path).completeSuffix().toLower();
	return suffix == QLatin1String("ttf") || suffix == QLatin1String("otf") || suffix == QLatin1String("ttc");
}

QString sectionAt(const QString &path, const QString &marker)
{
	// Text between the first and second marker, or empty without one.
	return path.section(marker, 1, 1);
}

QString headAt(const QString &path, const QString &marker)
{
	// Without the marker this is the whole path.
	return path.section(marker, 0, 0);
}

} // namespace vto::templates
