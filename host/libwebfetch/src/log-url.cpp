#include "libwebfetch/webfetch.h"

#include <libjournal/journal.h>

#include <QJsonArray>
#include <QJsonObject>

namespace vto::http {

QString maskedUrlForLog(const QUrl &url)
{
	// User info travels in a header and a fragment is never sent: neither is
	// part of the request a log line names.
	const QByteArray shown = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toEncoded();
	const std::string masked = vto_log_mask_url(std::string_view(shown.constData(), size_t(shown.size())));
	return QString::fromStdString(masked);
}

namespace {

QString censored(const QString &text)
{
	const QByteArray utf8 = text.toUtf8();
	return QString::fromStdString(vto_log_censor(std::string_view(utf8.constData(), size_t(utf8.size()))));
}

bool isSecretName(const QByteArray &name)
{
	const QByteArray lower = name.trimmed().toLower();
	if (lower == "cookie" || lower == "set-cookie" || lower == "authorization" || lower == "proxy-authorization")
		return true;
	return vto_log_is_sensitive_key(std::string_view(lower.constData(), size_t(lower.size())));
}

const QString k_masked = QStringLiteral("****");

} // namespace

QString maskedHeaderValueForLog(const QByteArray &name, const QByteArray &value)
{
	if (isSecretName(name))
		return value.isEmpty() ? QString() : k_masked;
	return censored(QString::fromUtf8(value));
}

QString maskedTextForLog(const QByteArray &text)
{
	return censored(QString::fromUtf8(text));
}

QJsonValue maskedJsonForLog(const QJsonValue &value)
{
	if (value.isString())
		return censored(value.toString());
	if (value.isArray()) {
		QJsonArray masked;
		for (const QJsonValue &element : value.toArray())
			masked.append(maskedJsonForLog(element));
		return masked;
	}
	if (value.isObject()) {
		QJsonObject masked;
		const QJsonObject object = value.toObject();
		for (auto it = object.begin(); it != object.end(); ++it)
			masked.insert(it.key(), isSecretName(it.key().toUtf8()) ? QJsonValue(k_masked)
										: maskedJsonForLog(it.value()));
		return masked;
	}
	return value;
}

} // namespace vto::http
