#include "request-log.h"

#include "libwebfetch/reply-hook.h"

#include <QFile>

namespace vto::http {

namespace {

std::optional<QJsonDocument> parsedJson(const std::optional<QByteArray> &body)
{
	if (!body)
		return std::nullopt;
	QJsonParseError error{};
	QJsonDocument document = QJsonDocument::fromJson(*body, &error);
	if (error.error != QJsonParseError::NoError)
		return std::nullopt;
	return document;
}

} // namespace

IReplyHook::IReplyHook(const Request &request) : m_request(request) {}

IReplyHook::~IReplyHook() = default;

QUrl IReplyHook::url()
{
	return m_request.url();
}

QString IReplyHook::errorString()
{
	const QNetworkReply::NetworkError code = error();
	if (code == QNetworkReply::NoError)
		return {};
	return QStringLiteral("%1 (a hooked reply)").arg(QString::fromLatin1(detail::errorName(code)));
}

std::optional<QJsonDocument> IReplyHook::json()
{
	return parsedJson(body());
}

std::optional<QJsonArray> IReplyHook::array()
{
	const auto document = json();
	if (document && document->isArray())
		return document->array();
	return std::nullopt;
}

std::optional<QJsonObject> IReplyHook::object()
{
	const auto document = json();
	if (document && document->isObject())
		return document->object();
	return std::nullopt;
}

std::optional<QByteArray> IReplyHook::body()
{
	if (auto text = data())
		return text;
	const std::optional<QString> path = filePath();
	if (!path)
		return QByteArray();
	QFile file(*path);
	if (!file.open(QIODevice::ReadOnly))
		return std::nullopt;
	return file.readAll();
}

} // namespace vto::http
