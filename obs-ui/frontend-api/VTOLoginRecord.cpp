#include "VTOLoginRecord.h"

#include <libbasekit/json-cbor.h>
#include <libjournal/journal.h>

#include <QJsonValue>

namespace {

bool login_record_secret_key(const QString &key)
{
	// Sign-in kinds such as "email" would otherwise be masked in every line.
	if (key == QLatin1String("authType") || key == QLatin1String("authStatusCode"))
		return false;
	return key == QLatin1String("QUIB_SES") || key == QLatin1String("QUIB_CHK") ||
	       vto_log_is_sensitive_key(key.toStdString());
}

} // namespace

namespace login_record {

bool read(const QByteArray &bytes, QJsonObject &record)
{
	if (!vto_json_from_cbor(record, bytes))
		return false;
	maskSecrets(record);
	return true;
}

// The bare cookie value as well as "name=value".
void maskSecrets(const QJsonObject &record)
{
	for (auto it = record.begin(); it != record.end(); ++it) {
		if (!it->isString() || !login_record_secret_key(it.key()))
			continue;
		const QString value = it->toString();
		vto_log_add_secret(value.toStdString());
		const qsizetype equals = value.indexOf(QLatin1Char('='));
		if (equals >= 0)
			vto_log_add_secret(value.mid(equals + 1).toStdString());
	}
}

QString text(const QJsonObject &record, const char *key)
{
	const QJsonValue value = record.value(QLatin1String(key));
	// A numeric code must read as its digits, not as "1e+06".
	if (value.isDouble())
		return QString::number(value.toInteger());
	return value.toVariant().toString();
}

} // namespace login_record
