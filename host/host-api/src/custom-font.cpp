#include "host-api/custom-font.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <mutex>

bool vto_add_custom_font(const QString &folder)
{
	if (folder.isEmpty() || !QFileInfo(folder).isDir())
		return false;
	const QByteArray path = QFile::encodeName(QDir(folder).absolutePath());
	const bool ok = FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8 *>(path.constData())) == FcTrue;
	// Qt keeps its own database; a file added twice would be listed twice.
	static std::mutex mutex;
	static QSet<QString> added;
	if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
		const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
		for (const QFileInfo &file : files) {
			if (file.isSymLink())
				continue;
			std::lock_guard lock(mutex);
			if (!added.contains(file.absoluteFilePath()) &&
			    QFontDatabase::addApplicationFont(file.absoluteFilePath()) != -1)
				added.insert(file.absoluteFilePath());
		}
	}
	return ok;
}
