#pragma once
// application/x-www-form-urlencoded, decoded as browsers and servers do:
// "+" is a blank and %XX a byte, both in names and in values.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace vto::services {

using FormFields = QMap<QString, QString>;

// A name given twice keeps its first value.
FormFields decodeForm(const QByteArray &body);

} // namespace vto::services
