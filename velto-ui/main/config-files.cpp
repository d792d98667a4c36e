/*
 * Opens, saves and clears files under the configuration folder, and copies a few launcher settings
 * to global.bak and back. Relative names become full paths through build_path, and an operation
 * stops when that fails. Private files have their modes set before they are opened, and their
 * temporary file is prepared before a save.
 */
#include "config-files.hpp"

#include "config-paths.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"

#include <libbasekit/basekit.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *k_main_frame = "main/main-frame";
constexpr size_t k_path_size = 512;

// The array is taken by reference so that sizeof gives 512 and not the size of a pointer. A length
// of 511 is the longest accepted; from 512 on the path would be cut short and could name another
// file.
bool build_path(const char *relative_name, char (&path)[k_path_size])
{
	const int len = get_config_path(path, sizeof(path), relative_name);
	return len > 0 && static_cast<size_t>(len) < sizeof(path);
}

// Folder 0700, file 0600, whatever they were before.
bool protect_secret_file(const char *path)
{
	const QString file = QString::fromUtf8(path);
	const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
	// The folder is closed to others before the file is created in it.
	if (!QDir().mkpath(QFileInfo(file).absolutePath()) || ::chmod(folder.constData(), 0700) != 0)
		return false;
	// There is no O_TRUNC, so existing content stays. The mode given to open counts only for a new
	// file; fchmod sets it on one that was already there.
	const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	const bool ok = ::fchmod(fd, 0600) == 0;
	::close(fd);
	return ok;
}

bool open_at(ConfigFile &file, const char *relative_name, const char *path)
{
	// CONFIG_OPEN_ALWAYS makes a missing file no error.
	const int code = file.Open(path, CONFIG_OPEN_ALWAYS);
	if (code != CONFIG_SUCCESS) {
		log_error(false, k_main_frame, __FILE__, __LINE__, "Failed to open %s, errorcode = %d", relative_name,
			  code);
		return false;
	}
	return true;
}

} // namespace

bool open_config_file(ConfigFile &file, const char *relative_name)
{
	char path[k_path_size];
	if (!build_path(relative_name, path))
		return false;
	return open_at(file, relative_name, path);
}

bool open_private_config_file(ConfigFile &file, const char *relative_name)
{
	char path[k_path_size];
	if (!build_path(relative_name, path))
		return false;
	// A file that cannot be protected is not opened at all, so no secret is written to it through
	// this ConfigFile.
	if (!protect_secret_file(path)) {
		log_error(false, k_main_frame, __FILE__, __LINE__, "cannot protect %s", relative_name);
		return false;
	}
	return open_at(file, relative_name, path);
}

// relative_name must name the file config was opened from: the temporary file prepared here is
// found by that name, while config_save_safe uses the path stored in config.
bool save_private_config_file(config_t *config, const char *relative_name)
{
	char path[k_path_size];
	if (!config || !build_path(relative_name, path))
		return false;
	// libobs writes "<file>.tmp" with the process umask, truncating one that
	// exists, then renames it over the file: the mode made here is kept.
	const QByteArray temp = QByteArray(path) + ".tmp";
	// O_NOFOLLOW makes open fail on a symbolic link, so O_TRUNC cannot empty the file it points
	// to. A leftover temporary file keeps its old mode through open, hence the fchmod.
	const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
	const bool prepared = fd >= 0 && ::fchmod(fd, 0600) == 0;
	if (fd >= 0)
		::close(fd);
	if (!prepared) {
		::unlink(temp.constData());
		log_error(false, k_main_frame, __FILE__, __LINE__, "cannot prepare the new %s", relative_name);
		return false;
	}
	// The null argument asks for no backup, so no second copy of the old content is left behind.
	if (config_save_safe(config, "tmp", nullptr) != CONFIG_SUCCESS) {
		::unlink(temp.constData());
		return false;
	}
	return true;
}

// Empties a folder but keeps the folder itself; given the name of a file, it removes that file.
void clear_config_directory(const char *relative_name)
{
	char path[k_path_size];
	if (!build_path(relative_name, path)) {
		log_info(false, k_main_frame, __FILE__, __LINE__,
			 "remove config[%s] failed, because get config path failed.", relative_name);
		return;
	}

	const QString target = QString::fromUtf8(path);
	const QFileInfo info(target);
	if (info.isDir()) {
		log_debug(false, k_main_frame, __FILE__, __LINE__, "clear config directory.");
		const QDir dir(target);
		// Hidden and System bring in dot files and broken links, which the listing would otherwise
		// pass over.
		const auto entries = dir.entryInfoList(
			QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
		for (const QFileInfo &entry : entries) {
			// A link to a folder is removed as a link in the other branch; going into it would
			// delete the contents of the folder it points to.
			if (entry.isDir() && !entry.isSymLink()) {
				log_debug(false, k_main_frame, __FILE__, __LINE__, "remove config directory.");
				QDir(entry.absoluteFilePath()).removeRecursively();
			} else {
				const QByteArray name = entry.fileName().toUtf8();
				log_debug(false, k_main_frame, __FILE__, __LINE__, "remove config file %s.",
					  name.constData());
				QFile::remove(entry.absoluteFilePath());
			}
		}
	} else {
		const QByteArray name = info.fileName().toUtf8();
		log_debug(false, k_main_frame, __FILE__, __LINE__, "remove config file %s.", name.constData());
		QFile::remove(target);
	}
	log_info(false, k_main_frame, __FILE__, __LINE__, "remove config[%s] successed.", relative_name);
}

void clear_user_picture(const QString &authType)
{
	// Not signed in: there is no picture.
	if (authType.isEmpty())
		return;
	// Stored login data: a path in it could reach any file of the user's.
	if (authType == QLatin1String(".") || authType == QLatin1String("..") || authType.contains(QLatin1Char('/'))) {
		log_warn(false, k_main_frame, __FILE__, __LINE__,
			 "user picture not removed: the login type is not a plain name");
		return;
	}
	// A login type "abc" gives "VeltoCast/user/abc.png", a single file.
	const QByteArray relative = QStringLiteral("VeltoCast/user/%1.png").arg(authType).toUtf8();
	clear_config_directory(relative.constData());
}

void backup_launcher_settings()
{
	ConfigFile backup;
	if (!open_config_file(backup, "VeltoCast/global.bak")) {
		log_warn(false, k_main_frame, __FILE__, __LINE__, "open global.bak config failed.");
		return;
	}
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	if (global) {
		config_set_bool(backup, "LauncherConfig", "DontShow",
				config_get_bool(global, "LauncherConfig", "DontShow"));
		// The restore below reads these same sections and names, so a key added or respelled here
		// has to change there too, "DisplayVerison" included.
		for (const auto &[section, name] :
		     {std::pair{"NewFunctionTipConfig", "DisplayVerison"}, std::pair{"Basic", "SceneCollection"},
		      std::pair{"Basic", "SceneCollectionFile"}}) {
			const char *value = config_get_string(global, section, name);
			// config_get_string can return null for a value that is not set; it is stored as an
			// empty string.
			config_set_string(backup, section, name, value ? value : "");
		}
	}
	backup.Save();
}

void restore_launcher_settings_from_backup()
{
	const QString path = vto_config_path("VeltoCast/global.bak");
	config_t *global = App() ? App()->GlobalConfig() : nullptr;
	// Existence is tested before opening because the open accepts a missing file; the restore
	// would then overwrite the global settings with false and empty strings.
	if (path.isEmpty() || !QFile::exists(path) || !global)
		return;
	ConfigFile backup;
	if (!open_config_file(backup, "VeltoCast/global.bak")) {
		log_warn(false, k_main_frame, __FILE__, __LINE__, "open global.bak config failed.");
		return;
	}
	config_set_bool(global, "LauncherConfig", "DontShow", config_get_bool(backup, "LauncherConfig", "DontShow"));
	for (const auto &[section, name] :
	     {std::pair{"NewFunctionTipConfig", "DisplayVerison"}, std::pair{"Basic", "SceneCollection"},
	      std::pair{"Basic", "SceneCollectionFile"}}) {
		const char *value = config_get_string(backup, section, name);
		config_set_string(global, section, name, value ? value : "");
	}
	// Written to a temporary file and then renamed, so a failed write does not leave a
	// half-written global configuration.
	config_save_safe(global, "tmp", nullptr);
}
