// Renaming, removing, importing and exporting profiles.
#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "config-paths.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "profile-switch.hpp"
#include "ui_OBSBasic.h"
#include "velto-login/auth-base.hpp"

#include <host-api/live-controls.h>
#include <libwidgetkit/HotKeyLocker.h>

#include <util/config-file.h>
#include <util/platform.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <cstring>
#include <optional>

namespace {

constexpr const char *k_profile_manage_module = "main/main-menu";
constexpr const char *k_manage_separator = "------------------------------------------------";
// What an import takes and an export writes, in this order.
const char *const k_profile_files[] = {"basic.ini", "streamEncoder.json", "recordEncoder.json", "service.json"};

std::string manage_global_string(const char *key)
{
	config_t *global = global_config();
	const char *value = global ? config_get_string(global, "Basic", key) : nullptr;
	return value ? value : "";
}

void save_manage_global()
{
	if (config_t *global = global_config())
		config_save_safe(global, "tmp", nullptr);
}

QString after_last_slash(const QString &path)
{
	// "/a/profiles/Gaming" gives "Gaming", a path ending in a slash gives an empty string, and
	// text without a slash comes back whole.
	return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A folder name taken from a menu entry or a plug-in names one folder
// directly below the profiles folder.
bool is_plain_folder_name(const char *folder)
{
	return folder && *folder && std::strcmp(folder, ".") != 0 && std::strcmp(folder, "..") != 0 &&
	       !std::strchr(folder, '/');
}

// service.json goes through CopyPrivateFile to keep its copy readable by the owner alone; the
// other files are copied plainly.
bool copy_profile_file(const QString &from, const QString &to)
{
	if (QFileInfo(from).fileName() == QLatin1String("service.json"))
		return CopyPrivateFile(from, to);
	// QFile::copy refuses to overwrite, so an existing target must be removed first.
	QFile::remove(to);
	return QFile::copy(from, to);
}

// Whether `path` is the profiles folder or lies inside it, symbolic links
// followed where the folders exist.
bool inside_profiles_folder(const QString &path, const QString &root)
{
	const auto resolved = [](const QString &p) {
		// canonicalFilePath is empty for a path that does not exist. The absolute path then stands
		// in, so a folder still to be created can be compared too.
		const QString canonical = QFileInfo(p).canonicalFilePath();
		return QDir::cleanPath(canonical.isEmpty() ? QFileInfo(p).absoluteFilePath() : canonical);
	};
	const QString folder = resolved(path);
	const QString profiles = resolved(root);
	// The added slash keeps a neighbour apart: "/a/profiles-old" begins with "/a/profiles" but not
	// with "/a/profiles/".
	return folder == profiles || folder.startsWith(profiles + QLatin1Char('/'));
}

void show_import_exists(QWidget *parent)
{
	vto_alert_error_message(parent, lookup_text("Basic.MainMenu.Profile.Import"),
				lookup_text("Basic.MainMenu.Profile.Exists.Import"), QDialogButtonBox::Ok,
				QDialogButtonBox::Ok);
}

} // namespace

// Deletes the files directly in one profile folder, then the folder itself. It does not look at
// whether the profile is in use, so callers must first switch away from the current one and close
// its configuration.
void RemoveProfileFolder(const char *name, const char *folder)
{
	const std::string root = config_path_string("VeltoCast/basic/profiles");
	if (root.empty()) {
		blog(LOG_WARNING, "Failed to get profiles config path");
		return;
	}
	// The name becomes part of a path whose files are deleted. An empty name would point at the
	// profiles folder itself, and ".." at the folder above it.
	if (!is_plain_folder_name(folder)) {
		blog(LOG_WARNING, "Failed to get path for profile dir '%s'", folder ? folder : "");
		return;
	}
	const std::string path = root + "/" + folder;
	os_glob_t *glob = nullptr;
	if (os_glob((path + "/*").c_str(), 0, &glob) != 0) {
		blog(LOG_WARNING, "Failed to glob profile dir '%s'", folder);
		return;
	}
	for (size_t i = 0; i < glob->gl_pathc; ++i) {
		if (!glob->gl_pathv[i].directory)
			os_unlink(glob->gl_pathv[i].path);
	}
	os_globfree(glob);
	// Removes only an empty directory, so a folder that still holds subfolders stays.
	os_rmdir(path.c_str());

	blog(LOG_INFO, "%s", k_manage_separator);
	blog(LOG_INFO, "Removed profile '%s' (%s)", name ? name : "", folder);
	blog(LOG_INFO, "%s", k_manage_separator);
}

void OBSBasic::on_actionRenameProfile_triggered()
{
	auto *action = qobject_cast<QAction *>(sender());
	// Without a sending action both strings stay empty, and the check below ends the slot.
	const QString path = action ? action->property("file_name").toString() : QString();
	const QString name = action ? action->property("name").toString() : QString();
	if (path.isEmpty() || name.isEmpty())
		return;
	PromptRenameProfile(lookup_text("RenameProfile.Title"), lookup_text("AddProfile.Text"), name.toStdString(),
			    after_last_slash(path).toStdString());
	OnEvent(OBS_FRONTEND_EVENT_PROFILE_RENAMED);
}

// Gives a profile a new display name and a new folder. Any profile can be renamed, but only the
// one in use also changes the global entries and the open configuration.
bool OBSBasic::PromptRenameProfile(const QString &title, const QString &text, const std::string &oldName,
				   const std::string &oldFolder)
{
	std::string name = lookup_text("Untitled").toStdString();
	std::string folder = name;
	if (!AskProfileName(this, name, folder, title, text, QString::fromStdString(oldName)))
		return false;

	const std::string root = config_path_string("VeltoCast/basic/profiles/");
	if (root.empty()) {
		log_warn(false, k_profile_manage_module, __FILE__, __LINE__, "Failed to get profiles config path");
		return false;
	}
	QDir().rename(QString::fromStdString(root + oldFolder), QString::fromStdString(root + folder));

	ConfigFile config;
	// basic.ini is opened under the new folder name, so this has to follow the rename.
	const std::string ini = root + folder + "/basic.ini";
	if (!OpenProfileIni(config, ini)) {
		log_error(false, k_profile_manage_module, __FILE__, __LINE__, "Failed to open new config file.");
		return false;
	}
	Auth::SaveToProfile(this);
	config_set_string(config, "General", "Name", name.c_str());
	// Saved before the swap, so the new name reaches the file whether or not this is the current
	// profile.
	config_save_safe(config, "tmp", nullptr);

	// The open configuration is the folder's: it follows the folder even
	// when the stored display name had drifted from [Basic] Profile.
	if (manage_global_string("ProfileDir") == oldFolder) {
		config_t *global = global_config();
		config_set_string(global, "Basic", "Profile", name.c_str());
		config_set_string(global, "Basic", "ProfileDir", folder.c_str());
		// profileConfig now refers to the file at its new place. The handle with the old path
		// moves to the local config and is closed on return.
		profileConfig.Swap(config);
	}

	InitBasicConfigDefaults();
	InitEncoderDefaults();
	RefreshProfiles();
	log_info(false, k_profile_manage_module, __FILE__, __LINE__, "Rename profile.");
	log_info(false, k_profile_manage_module, __FILE__, __LINE__, "%s", k_manage_separator);
	UpdateTitleBar();
	OnEvent(OBS_FRONTEND_EVENT_PROFILE_LIST_CHANGED);
	OnEvent(OBS_FRONTEND_EVENT_PROFILE_CHANGED);
	return true;
}

void OBSBasic::on_actionRemoveProfile_triggered(bool skipConfirmation)
{
	auto *action = qobject_cast<QAction *>(sender());
	const QString path = action ? action->property("file_name").toString() : QString();
	const QString name = action ? action->property("name").toString() : QString();
	if (path.isEmpty() || name.isEmpty())
		return;
	RemoveProfile(name.toStdString(), after_last_slash(path).toStdString(), skipConfirmation);
}

// Takes one of three ways. With no other profile listed, a clean one is made; if the folder is the
// current one, the first other profile takes over before the files go; otherwise just the files
// are removed.
void OBSBasic::RemoveProfile(const std::string &name, const std::string &folder, bool skipConfirmation)
{
	config_t *global = global_config();
	if (!global)
		return;
	std::string nextName;
	std::string nextPath;
	// Returning true goes on to the next profile and false ends the walk, so the first profile
	// with a different name is taken. With "A", "B" and "C" listed, removing "A" picks "B", and
	// removing "C" picks "A".
	ForEachProfile([&](const char *listed, const char *path) {
		if (name == listed)
			return true;
		nextName = listed;
		nextPath = path;
		return false;
	});

	if (!skipConfirmation) {
		const QString text = lookup_text("ConfirmRemove.Text.title");
		const QString shown = QString::fromStdString(name);
		auto *app = App();
		// In Korean the name comes before the question text, so the two strings change places.
		const bool korean = app && std::strcmp(app->GetLocale(), "ko-KR") == 0;
		const QDialogButtonBox::StandardButton answer = alert_question(
			this, lookup_text("ConfirmRemove.Title"), korean ? shown : text, korean ? text : shown,
			QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::NoButton);
		if (answer != QDialogButtonBox::Ok)
			return;
	}

	if (nextPath.empty()) {
		// Nothing else to fall back on: a clean profile, in a folder of its own.
		const std::string untitled = lookup_text("Untitled").toStdString();
		std::string safe;
		const std::string root = config_path_string("VeltoCast/basic/profiles/");
		if (root.empty() || !make_file_safe_name(untitled.c_str(), safe))
			return;
		std::string path = root + safe;
		// The path is passed by reference and may come back changed when the name is already
		// taken.
		get_closest_free_file_name(path, nullptr);
		// Cutting off the root leaves the bare folder name that MakeNewProfile expects:
		// ".../profiles/Untitled" becomes "Untitled".
		MakeNewProfile(untitled, path.substr(root.size()), true,
			       config_get_bool(global, "Basic", "ConfigOnNewProfile"));
		return;
	}

	bool needsRestart = false;
	QString settings;
	// The open configuration is the folder's, whatever name it was given.
	if (manage_global_string("ProfileDir") == folder) {
		const std::string ini = nextPath + "/basic.ini";
		ConfigFile config;
		// If the next profile cannot be opened, the removal ends here with both profiles still on
		// disk.
		if (!begin_profile_switch(this, config, ini))
			return;
		const std::string nextFolder = after_last_slash(QString::fromStdString(nextPath)).toStdString();
		config_set_string(global, "Basic", "Profile", nextName.c_str());
		config_set_string(global, "Basic", "ProfileDir", nextFolder.c_str());
		// Compared before the swap, while profileConfig still holds the settings the engine runs
		// with.
		needsRestart = ProfileSwitchNeedsRestart(profileConfig, config, settings);

		Auth::SaveToProfile(this);
		SetAuth(nullptr);
		clear_panel_cookies();
		delete_cookie_manager();

		// From here on the local config holds the profile being removed, and profileConfig the one
		// that takes over.
		profileConfig.Swap(config);
		InitBasicConfigDefaults();
		InitEncoderDefaults();
		ApplyProfileToEngine();
		// The old configuration is closed before its files go.
		config.Close();
		RemoveProfileFolder(name.c_str(), folder.c_str());
		RefreshProfiles();
		// Saved after the switch, so the next start does not look for the folder just removed.
		save_manage_global();
		blog(LOG_INFO, "Switched to profile '%s' (%s)", nextName.c_str(), nextPath.c_str());
		blog(LOG_INFO, "%s", k_manage_separator);
	} else {
		// The open configuration belongs to another folder, so neither the engine nor the global
		// entries need to change.
		RemoveProfileFolder(name.c_str(), folder.c_str());
		RefreshProfiles();
	}

	UpdateTitleBar();
	UpdateVolumeControlsDecayRate();
	Auth::LoadFromProfile(this);
	OnEvent(OBS_FRONTEND_EVENT_PROFILE_LIST_CHANGED);
	OnEvent(OBS_FRONTEND_EVENT_PROFILE_CHANGED);

	// Kept until the end because the user may agree to a restart, which closes the window.
	if (needsRestart)
		PromptProfileRestart(settings);
}

// Removes a profile by the text of its menu entry, without asking. An unknown name deletes
// nothing, but the menu is still rebuilt and the list event sent.
void OBSBasic::DeleteProfile(const QString &profileName)
{
	std::string folder;
	bool found = false;
	for (QAction *action : ui->profileMenu->actions()) {
		// Only profile entries carry a file_name property; this passes over the ordinary commands
		// in the same menu.
		if (!action->property("file_name").isValid() || action->text() != profileName)
			continue;
		folder = after_last_slash(action->property("file_name").toString()).toStdString();
		found = true;
		break;
	}
	const std::string name = profileName.toStdString();
	if (found && manage_global_string("ProfileDir") == folder) {
		// The current profile goes the way of its menu entry: another one
		// becomes current first.
		RemoveProfile(name, folder, true);
		return;
	}
	if (found)
		RemoveProfileFolder(name.c_str(), folder.c_str());
	RefreshProfiles();
	UpdateTitleBar();
	save_manage_global();
	OnEvent(OBS_FRONTEND_EVENT_PROFILE_LIST_CHANGED);
}

// Uses profileFolderChooser when one is set and the system's folder dialog otherwise. Cancelling
// gives an empty string and keeps the remembered start folder.
QString OBSBasic::ChooseProfileFolder(const QString &caption)
{
	// The locker lives until the function returns, so it covers the whole time the dialog is open.
	vto::HotKeyLocker locker;
	const QString start = QString::fromStdString(lastProfilePath);
	const QString chosen =
		profileFolderChooser
			? profileFolderChooser(caption, start)
			: QFileDialog::getExistingDirectory(
				  this, caption, start, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
	if (!chosen.isEmpty())
		lastProfilePath = chosen.toStdString();
	return chosen;
}

void OBSBasic::on_actionImportProfile_triggered()
{
	const QString chosen = ChooseProfileFolder(lookup_text("Basic.MainMenu.Profile.Import"));
	if (!chosen.isEmpty())
		ImportProfileFolder(chosen);
}

// Copies the known profile files into a folder of the same name below the profiles folder. The
// current profile stays in use; the import only adds a menu entry.
void OBSBasic::ImportProfileFolder(const QString &folder)
{
	const QString root = QString::fromStdString(config_path_string("VeltoCast/basic/profiles/"));
	const QString own = QFileInfo(folder).fileName();
	// A path ending in a slash has an empty file name and is refused here, as is a missing root.
	if (root.isEmpty() || !is_plain_folder_name(own.toUtf8().constData())) {
		vto_alert_error_message(this, lookup_text("Basic.MainMenu.Profile.Import"),
					lookup_text("Basic.MainMenu.Profile.Export.Refused"), QDialogButtonBox::Ok,
					QDialogButtonBox::Ok);
		return;
	}
	const QString target = root + own;
	// basic.ini is what marks a folder as a profile. A folder without it may be filled, but one
	// that has it is not overwritten.
	if (QFileInfo::exists(target + QStringLiteral("/basic.ini"))) {
		show_import_exists(this);
		return;
	}
	QDir().mkpath(target);
	for (const char *file : k_profile_files) {
		// A file missing from the chosen folder is skipped, so a profile without encoder settings
		// can still be imported.
		const QString from = folder + QLatin1Char('/') + QLatin1String(file);
		if (QFileInfo::exists(from))
			copy_profile_file(from, target + QLatin1Char('/') + QLatin1String(file));
	}
	RefreshProfiles();
	UpdateTitleBar();
}

void OBSBasic::on_actionExportProfile_triggered()
{
	QString chosen;
	ExportProfileFolder(chosen);
}

// Writes the current profile's files to a chosen folder and names the copy after that folder. The
// choice is handed back through chosen, which stays empty when the user cancels.
bool OBSBasic::ExportProfileFolder(QString &chosen)
{
	const std::string root = config_path_string("VeltoCast/basic/profiles/");
	if (root.empty()) {
		log_warn(false, k_profile_manage_module, __FILE__, __LINE__, "Failed to get profile config path");
		return false;
	}
	chosen = ChooseProfileFolder(lookup_text("Basic.MainMenu.Profile.Export"));
	if (chosen.isEmpty())
		return false;
	// cleanPath drops a trailing slash, so "/backup/Show/" gives "Show" instead of an empty name.
	const QString own = QFileInfo(QDir::cleanPath(chosen)).fileName();
	// A target in the profiles folder could be a profile itself, even the
	// current one, whose files the export would replace by themselves.
	if (!is_plain_folder_name(own.toUtf8().constData()) ||
	    inside_profiles_folder(chosen, QString::fromStdString(root))) {
		vto_alert_error_message(this, lookup_text("Basic.MainMenu.Profile.Export"),
					lookup_text("Basic.MainMenu.Profile.Export.Refused"), QDialogButtonBox::Ok,
					QDialogButtonBox::Ok);
		return false;
	}

	const std::string currentDir = manage_global_string("ProfileDir");
	const QString source = QString::fromStdString(root + currentDir);
	// All files are gathered here before the first target file is deleted, so an unusable
	// temporary folder ends the export with the target untouched. The folder deletes itself when
	// the function returns.
	QTemporaryDir staging;
	if (!staging.isValid())
		return false;
	for (const char *file : k_profile_files) {
		const QString from = source + QLatin1Char('/') + QLatin1String(file);
		if (QFileInfo::exists(from))
			copy_profile_file(from, staging.filePath(QLatin1String(file)));
	}
	QDir().mkpath(chosen);
	for (const char *file : k_profile_files) {
		const QString to = chosen + QLatin1Char('/') + QLatin1String(file);
		// Removed even when the profile has no such file. Otherwise a service.json from an earlier
		// export would stay and mix with the new files.
		QFile::remove(to);
		const QString staged = staging.filePath(QLatin1String(file));
		if (QFileInfo::exists(staged))
			copy_profile_file(staged, to);
	}

	ConfigFile config;
	const std::string ini = (chosen + QStringLiteral("/basic.ini")).toStdString();
	if (!OpenProfileIni(config, ini))
		return false;
	// Only the exported basic.ini gets the folder's name; the profile in use keeps its own.
	config_set_string(config, "General", "Name", own.toUtf8().constData());
	config_save_safe(config, "tmp", nullptr);

	if (own.toStdString() == currentDir) {
		show_import_exists(this);
		return true;
	}
	for (QAction *action : ui->profileMenu->actions()) {
		QMenu *submenu = action->menu();
		if (!submenu || !submenu->property("file_name").isValid())
			continue;
		// Case is ignored, so a target called "gaming" counts as the listed profile "Gaming". On
		// file systems that ignore case the two would be one folder.
		if (after_last_slash(submenu->property("file_name").toString()).compare(own, Qt::CaseInsensitive) ==
		    0) {
			show_import_exists(this);
			return false;
		}
	}
	// Reached when no listed profile has the target's name. The exported copy is then taken in as
	// a profile and appears in the menu.
	ImportProfileFolder(chosen);
	return false;
}
