#include "catalogue.h"

#include <QFileInfo>
#include <QSettings>

namespace vto::task::detail {

QString cataloguePath(const QString &localeDir, const QString &locale)
{
	return localeDir + QLatin1Char('/') + locale + QStringLiteral(".ini");
}

bool readCatalogue(const QString &path, QMap<QByteArray, QString> &out)
{
	if (!QFileInfo(path).isFile())
		return false;
	QSettings file(path, QSettings::IniFormat);
	for (const QString &key : file.allKeys()) {
		const QVariant value = file.value(key);
		// An unquoted comma makes a list, which is no translation.
		out.insert(key.toUtf8(), value.typeId() == QMetaType::QStringList ? QString() : value.toString());
	}
	return true;
}

} // namespace vto::task::detail
