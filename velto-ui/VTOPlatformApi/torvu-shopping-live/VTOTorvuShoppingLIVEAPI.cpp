#include "VTOTorvuShoppingLIVEAPI.h"

#include "log/log-wrappers.hpp"

#include <libbasekit/basekit.h>

#include <QJsonObject>
#include <QJsonValue>

namespace {

constexpr const char *k_module = "TorvuShoppingLIVE";

// Codes come as text or as numbers.
QString text_of(const QJsonValue &value)
{
	if (value.isString())
		return value.toString();
	if (value.isDouble())
		return QString::number(value.toDouble(), 'g', 16);
	return {};
}

} // namespace

void VTOTorvuShoppingLIVEAPI::getStoreLoginUrl(QWidget *, const std::function<void(const QString &)> &,
					       const std::function<void(const QByteArray &)> &)
{
	log_info(false, k_module, __FILE__, __LINE__, "shopping-live store login requested; not available yet");
}

void VTOTorvuShoppingLIVEAPI::getErrorCodeMessage(const QByteArray &body, QString &code, QString &message)
{
	const QJsonObject reply = vto_to_json_object(body);
	const QString errorCode = text_of(reply.value(QStringLiteral("errorCode")));
	const QString plainCode = text_of(reply.value(QStringLiteral("code")));
	if (!errorCode.isEmpty())
		code = errorCode;
	else if (!plainCode.isEmpty())
		code = plainCode;
	if (reply.value(QStringLiteral("message")).isString())
		message = reply.value(QStringLiteral("message")).toString();
}

QString VTOTorvuShoppingLIVEAPI::json_string_value(const QJsonObject &object, const QString &key,
						   const QString &defaultValue)
{
	const QJsonValue value = object.value(key);
	switch (value.type()) {
	case QJsonValue::Bool:
		return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
	case QJsonValue::Double:
		return QString::number(value.toDouble(), 'g', 6);
	case QJsonValue::String:
		return value.toString();
	default:
		return defaultValue;
	}
}
