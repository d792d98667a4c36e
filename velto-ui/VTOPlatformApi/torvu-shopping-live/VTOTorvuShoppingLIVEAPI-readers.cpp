// The lenient readers of the service's replies: every JSON kind a key may
// hold converts to the value asked for, what lies beyond the type's range
// to its nearest bound, and a failure's code and message.

#include "VTOTorvuShoppingLIVEAPI.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

bool tsr_text_to_bool(const QString &text)
{
	bool ok = false;
	// The whole text must be a decimal integer: "1" and "-2" give true, while "0", "true" and an
	// empty text give false.
	const qlonglong value = text.toLongLong(&ok, 10);
	return ok && value != 0;
}

qint64 tsr_truncated_int64(double value)
{
	// NaN has to go first: every comparison with it is false, so it would reach the cast, which is
	// undefined for it.
	if (std::isnan(value))
		return 0;
	// As a double the upper bound rounds up to 2^63, which qint64 cannot hold, so the test must be
	// >= and not >.
	if (value >= double(std::numeric_limits<qint64>::max()))
		return std::numeric_limits<qint64>::max();
	if (value <= double(std::numeric_limits<qint64>::min()))
		return std::numeric_limits<qint64>::min();
	return qint64(value);
}

int tsr_truncated_int(double value)
{
	if (std::isnan(value))
		return 0;
	if (value >= double(std::numeric_limits<int>::max()))
		return std::numeric_limits<int>::max();
	if (value <= double(std::numeric_limits<int>::min()))
		return std::numeric_limits<int>::min();
	// The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
	return int(value);
}

} // namespace

qint64 amountInHundredths(double value)
{
	// The rest below a hundredth is cut, not rounded: 12.345 gives 1234.
	return tsr_truncated_int64(value * 100);
}

// ---- Lenient readers ----

bool VTOTorvuShoppingLIVEAPI::json_bool_value(const QJsonObject &object, const QString &key, bool defaultValue)
{
	const QJsonValue value = object.value(key);
	switch (value.type()) {
	case QJsonValue::Bool:
		return value.toBool();
	case QJsonValue::Double:
		// The number is truncated before the test, so 0.5 counts as false.
		return tsr_truncated_int64(value.toDouble()) != 0;
	case QJsonValue::String:
		return tsr_text_to_bool(value.toString());
	default:
		// The default serves a missing key, null, an array or an object. The other readers do the
		// same.
		return defaultValue;
	}
}

int VTOTorvuShoppingLIVEAPI::json_int_value(const QJsonObject &object, const QString &key, int defaultValue)
{
	const QJsonValue value = object.value(key);
	switch (value.type()) {
	case QJsonValue::Bool:
		return value.toBool() ? 1 : 0;
	case QJsonValue::Double:
		return tsr_truncated_int(value.toDouble());
	case QJsonValue::String:
		// Text that is no decimal int, such as "abc" or "12.5", gives 0 and not defaultValue.
		return value.toString().toInt(nullptr, 10);
	default:
		return defaultValue;
	}
}

qint64 VTOTorvuShoppingLIVEAPI::json_int64_value(const QJsonObject &object, const QString &key, qint64 defaultValue)
{
	const QJsonValue value = object.value(key);
	switch (value.type()) {
	case QJsonValue::Bool:
		return value.toBool() ? 1 : 0;
	case QJsonValue::Double:
		return tsr_truncated_int64(value.toDouble());
	case QJsonValue::String:
		return value.toString().toLongLong(nullptr, 10);
	default:
		return defaultValue;
	}
}

double VTOTorvuShoppingLIVEAPI::json_double_value(const QJsonObject &object, const QString &key, double defaultValue)
{
	const QJsonValue value = object.value(key);
	switch (value.type()) {
	case QJsonValue::Bool:
		return value.toBool() ? 1 : 0;
	case QJsonValue::Double:
		return value.toDouble();
	case QJsonValue::String:
		return value.toString().toDouble();
	default:
		return defaultValue;
	}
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

bool VTOTorvuShoppingLIVEAPI::json_has_amount(const QJsonObject &object, const QString &key)
{
	const QJsonValue value = object.value(key);
	double amount = 0;
	if (value.isDouble())
		amount = value.toDouble();
	else if (value.isString())
		amount = value.toString().toDouble();
	else
		return false;
	// An amount must reach one hundredth to count: 0.01 does, 0.004 does not. Unreadable text
	// reads as 0 and gives false.
	return amountInHundredths(amount) > 0;
}

void VTOTorvuShoppingLIVEAPI::getErrorCodeMessage(const QByteArray &body, QString &code, QString &message)
{
	// A body that is not a JSON object reads as an empty one, and then code and message keep the
	// caller's values.
	const QJsonObject object = QJsonDocument::fromJson(body).object();
	// The first key present wins, even if its value is null. The message is searched for
	// separately, so the two may come from different naming styles.
	for (const char *key : {"errorCode", "code", "rtn_cd"}) {
		if (object.contains(QLatin1String(key))) {
			code = json_string_value(object, QLatin1String(key));
			break;
		}
	}
	for (const char *key : {"errorMessage", "message", "rtn_msg"}) {
		if (object.contains(QLatin1String(key))) {
			message = json_string_value(object, QLatin1String(key));
			break;
		}
	}
}
