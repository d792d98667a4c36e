/*
 * Splits a form body at each "&" and each pair at its first "=" before decoding, so an escaped %26
 * or %3D stays inside its name or value.
 */
#include "form-fields.h"

#include <QList>

namespace vto::services {

namespace {

QString decodePart(QByteArray part)
{
	// Before the percent decoding, so that %2B still gives a real plus.
	part.replace('+', ' ');
	return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

} // namespace

FormFields decodeForm(const QByteArray &body)
{
	FormFields fields;
	for (const QByteArray &pair : body.split('&')) {
		if (pair.isEmpty())
			continue;
		const int equals = pair.indexOf('=');
		const QString name = decodePart(equals < 0 ? pair : pair.left(equals));
		const QString value = equals < 0 ? QString() : decodePart(pair.mid(equals + 1));
		if (!fields.contains(name))
			fields.insert(name, value);
	}
	return fields;
}

} // namespace vto::services
