#include "libbasekit/basekit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <mutex>

#include <climits>
#include <unistd.h>

namespace {

std::mutex g_app_dir_mutex;
QString g_app_dir_override;

QString read_exe_dir()
{
	char buffer[PATH_MAX];
	const ssize_t len = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (len <= 0)
		return {};
	const QString exe = QString::fromLocal8Bit(buffer, len);
	const qsizetype slash = exe.lastIndexOf(QLatin1Char('/'));
	if (slash < 0)
		return {};
	return slash == 0 ? QStringLiteral("/") : exe.left(slash);
}

} // namespace

QString vto_get_app_dir()
{
	{
		std::lock_guard lock(g_app_dir_mutex);
		if (!g_app_dir_override.isEmpty())
			return g_app_dir_override;
	}
	// The program does not move while it runs.
	static const QString exe_dir = read_exe_dir();
	return exe_dir;
}

void vto_set_app_dir_override(const QString &dir)
{
	QString cleaned = dir;
	while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
		cleaned.chop(1);
	std::lock_guard lock(g_app_dir_mutex);
	g_app_dir_override = cleaned;
}

QString vto_get_app_data_dir(const QString &name)
{
	QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
	if (base.isEmpty()) {
		QString home = qEnvironmentVariable("HOME");
		if (home.isEmpty())
			home = QDir::homePath();
		base = home + QStringLiteral("/.config");
	}
	if (name.isEmpty())
		return base;
	return base + QLatin1Char('/') + name;
}

QString vto_get_path_file_name(const QString &path)
{
	const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
	return path.mid(slash + 1);
}

bool vto_write_data(const QString &path, const QByteArray &data)
{
	if (path.isEmpty())
		return false;
	QSaveFile file(path);
	// A half-written file would be worse than none, so no direct-write fallback.
	file.setDirectWriteFallback(false);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	if (file.write(data) != data.size()) {
		file.cancelWriting();
		return false;
	}
	return file.commit();
}

bool vto_read_json(QJsonObject &out, const QString &path)
{
	out = QJsonObject();
	QFile file(path);
	if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
		return false;
	QJsonParseError error;
	const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return false;
	out = document.object();
	return true;
}

bool vto_write_json(const QString &path, const QJsonObject &object)
{
	return vto_write_data(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}
