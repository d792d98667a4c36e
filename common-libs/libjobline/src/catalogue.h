#pragma once
// A task's translation catalogue: <localeDir>/<locale>.ini.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace vto::task::detail {

QString cataloguePath(const QString &localeDir, const QString &locale);
// Every key of the file (sections as "section/key") with its value as text;
// false when there is no file.
bool readCatalogue(const QString &path, QMap<QByteArray, QString> &out);

} // namespace vto::task::detail
