/*
 * Small helpers for thread checks, the PATH variable, JSON lists and a process-wide lock.
 */
#include "libbasekit/basekit-task.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

bool vto_current_is_main_thread()
{
	const QCoreApplication *app = QCoreApplication::instance();
	return app && QThread::currentThread() == app->thread();
}

void vto_env_add_path(const QString &dir)
{
	if (dir.isEmpty())
		return;
	const QString path = qEnvironmentVariable("PATH");
	const QStringList parts = path.split(QDir::listSeparator(), Qt::SkipEmptyParts);
	if (parts.contains(dir))
		return;
	// The new folder goes in front and so wins the lookup: "/a" added to "/b:/c" gives "/a:/b:/c".
	qputenv("PATH", (path.isEmpty() ? dir : dir + QDir::listSeparator() + path).toLocal8Bit());
}

QStringList vto_to_string_list(const QJsonArray &array)
{
	QStringList list;
	for (const QJsonValue &value : array) {
		// Entries that are not strings are dropped, so the list can be shorter than the array.
		if (value.isString())
			list.append(value.toString());
	}
	return list;
}

std::recursive_mutex &vto_global_mutex()
{
	static std::recursive_mutex mutex;
	return mutex;
}
