// The profile list from disk: which folders are profiles, their order and
// names, the folder names of new profiles, and the profile menu.
#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "common/VTONameDialog.h"
#include "config-paths.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "ui_OBSBasic.h"

#include <util/config-file.h>

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

// Module name given to log_warn when the profile root cannot be found.
constexpr const char *k_profile_menu_module = "main/main-menu";

// libobs reads whatever the path names; a folder of that name would crash it.
bool open_existing_profile_ini(ConfigFile &config, const std::string &ini)
{
	if (!QFileInfo(QString::fromStdString(ini)).isFile())
		return false;
	return config.Open(ini.c_str(), CONFIG_OPEN_EXISTING) == CONFIG_SUCCESS;
}

// Takes what follows the last slash, so ".../profiles/Gaming" gives "Gaming". With no slash
// lastIndexOf is -1 and the whole string comes back.
QString profile_folder_name_of(const QString &path)
{
	return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// Oldest folder first; folders of one age go newest change first. That tie rule comes from two
// stable sorts, the lesser key sorted first, so their order must stay. Birth 100 with change 500,
// birth 100 with change 900 and birth -1 with change 50 come out as third, second, first.
QStringList OrderProfileFolders(std::vector<ProfileFolderTimes> folders)
{
	std::stable_sort(folders.begin(), folders.end(), [](const ProfileFolderTimes &a, const ProfileFolderTimes &b) {
		return a.modified > b.modified;
	});
	// A negative birth means no creation time was known; the modification time stands in for it.
	const auto created = [](const ProfileFolderTimes &folder) {
		return folder.birth >= 0 ? folder.birth : folder.modified;
	};
	std::stable_sort(folders.begin(), folders.end(), [&](const ProfileFolderTimes &a, const ProfileFolderTimes &b) {
		return created(a) < created(b);
	});
	QStringList names;
	for (const ProfileFolderTimes &folder : folders)
		names << folder.name;
	return names;
}

// Visits the profiles in OrderProfileFolders order until the visitor returns false. Folders whose
// basic.ini is absent or does not open are skipped. Both strings live only for the call, so a
// visitor that keeps them must copy them.
void ForEachProfile(const ProfileVisitor &visit)
{
	const std::string root = config_path_string("VeltoCast/basic/profiles/");
	if (root.empty()) {
		log_warn(false, k_profile_menu_module, __FILE__, __LINE__, "Failed to get profiles config path");
		return;
	}
	config_t *global = global_config();
	const char *currentDir = global ? config_get_string(global, "Basic", "ProfileDir") : nullptr;
	const QString current = QString::fromUtf8(currentDir ? currentDir : "");

	const QDir dir(QString::fromStdString(root));
	std::vector<ProfileFolderTimes> folders;
	bool currentFound = false;
	for (const QFileInfo &info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time)) {
		// Judged by the folder alone: a current profile whose basic.ini does not open still counts
		// as found, and no other takes its place.
		currentFound |= info.fileName() == current;
		const QDateTime birth = info.birthTime();
		folders.push_back({info.fileName(), birth.isValid() ? birth.toMSecsSinceEpoch() : -1,
				   info.lastModified().toMSecsSinceEpoch()});
	}

	for (const QString &folder : OrderProfileFolders(std::move(folders))) {
		const std::string path = root + folder.toStdString();
		ConfigFile config;
		if (!open_existing_profile_ini(config, path + "/basic.ini"))
			continue;
		const char *stored = config_get_string(config, "General", "Name");
		const std::string name = stored ? stored : folder.toStdString();
		// With the current folder gone, the first readable profile becomes the current one. This
		// is set before the visit, so AddProfileMenuEntry already reads the new name and ticks it.
		if (!currentFound && global) {
			config_set_string(global, "Basic", "Profile", name.c_str());
			config_set_string(global, "Basic", "ProfileDir", folder.toUtf8().constData());
			currentFound = true;
		}
		if (!visit(name.c_str(), path.c_str()))
			break;
	}
}

// Exact, case-sensitive match on the listed name; the first in order wins if two profiles share
// it. Without a match folder keeps its old value.
bool GetProfileDir(const char *name, std::string &folder)
{
	bool found = false;
	const std::string wanted = name ? name : "";
	ForEachProfile([&](const char *listed, const char *path) {
		if (wanted != listed)
			return true;
		folder = profile_folder_name_of(QString::fromUtf8(path)).toStdString();
		found = true;
		return false;
	});
	return found;
}

bool ProfileNameInUse(const char *name)
{
	std::string folder;
	return GetProfileDir(name, folder);
}

// Only picks a folder name; nothing is created on disk here, and folder is set on success alone.
bool MakeProfileDirName(const char *name, std::string &folder)
{
	if (ProfileNameInUse(name)) {
		blog(LOG_WARNING, "Profile '%s' exists", name ? name : "");
		return false;
	}
	std::string safe;
	if (!make_file_safe_name(name, safe)) {
		blog(LOG_WARNING, "Failed to create safe file name for '%s'", name ? name : "");
		return false;
	}
	const std::string root = config_path_string("VeltoCast/basic/profiles/");
	if (root.empty()) {
		blog(LOG_WARNING, "Failed to get profiles config path");
		return false;
	}
	std::string path = root + safe;
	if (!get_closest_free_file_name(path, nullptr)) {
		blog(LOG_WARNING, "Failed to get closest file name for %s", safe.c_str());
		return false;
	}
	// The search for a free name may have changed the path, so the folder name is cut from it and
	// not taken from safe.
	folder = path.substr(root.size());
	return true;
}

// Asks again after an empty or taken name. Cancelling, or finding no folder name, ends it with
// false, and name is set only on success.
bool AskProfileName(QWidget *parent, std::string &name, std::string &folder, const QString &title, const QString &text,
		    const QString &initialText)
{
	for (;;) {
		std::string entered;
		if (!ask_for_name(parent, title, text, entered, initialText, 100))
			return false;
		if (entered.empty()) {
			message_box_warning(parent, lookup_text("Alert.Title"), lookup_text("NoNameEntered.Text"));
			continue;
		}
		// MakeProfileDirName checks this too, but it only logs and fails; checking first lets the
		// user be told and try again.
		if (ProfileNameInUse(entered.c_str())) {
			message_box_warning(parent, lookup_text("Alert.Title"), lookup_text("NameExists.Text"));
			continue;
		}
		if (!MakeProfileDirName(entered.c_str(), folder))
			return false;
		name = entered;
		return true;
	}
}

// Applies the same basic.ini test as ForEachProfile, but leaves the current profile setting alone.
int CountValidProfiles()
{
	const std::string root = config_path_string("VeltoCast/basic/profiles/");
	if (root.empty())
		return 0;
	int count = 0;
	const QDir dir(QString::fromStdString(root));
	for (const QFileInfo &info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
		const std::string ini = info.absoluteFilePath().toStdString() + "/basic.ini";
		ConfigFile config;
		if (open_existing_profile_ini(config, ini))
			++count;
	}
	return count;
}

void OBSBasic::RefreshProfiles()
{
	QMenu *menu = ui->profileMenu;
	for (QAction *action : menu->actions()) {
		QMenu *submenu = action->menu();
		// The "name" property comes from AddProfileMenuEntry and marks the profile submenus;
		// entries without it stay in the menu.
		if (!submenu || !submenu->property("name").isValid())
			continue;
		menu->removeAction(action);
		// The slot that asked for the rebuild may run from this very submenu.
		submenu->deleteLater();
	}

	int count = 0;
	ForEachProfile(
		[this, &count](const char *name, const char *path) { return AddProfileMenuEntry(count, name, path); });
}

// Returns true each time, so ForEachProfile goes on to the last profile.
bool OBSBasic::AddProfileMenuEntry(int &count, const char *name, const char *path)
{
	config_t *global = global_config();
	const char *current = global ? config_get_string(global, "Basic", "Profile") : nullptr;
	const QString display = QString::fromUtf8(name);
	const QString folder = QString::fromUtf8(path);
	const bool isCurrent = current && std::strcmp(current, name) == 0;

	auto *submenu = new QMenu(display, this);
	submenu->setProperty("name", display);
	submenu->setProperty("file_name", folder);
	QAction *entry = submenu->menuAction();
	entry->setProperty("file_name", folder);
	entry->setCheckable(true);
	entry->setChecked(isCurrent);
	// Triggering a checkable action flips its tick; this puts it back to what it was when the menu
	// was built.
	connect(entry, &QAction::triggered, entry, [entry, isCurrent] { entry->setChecked(isCurrent); });

	// The actions share their slots, so each one carries its profile as properties that a slot can
	// read from sender().
	const auto add = [&](const char *key) {
		QAction *action = submenu->addAction(lookup_text(key));
		action->setProperty("file_name", folder);
		action->setProperty("name", display);
		return action;
	};
	connect(add("Apply"), &QAction::triggered, this, &OBSBasic::ChangeProfile);
	connect(add("Basic.MainMenu.Profile.ShowProfileFolder"), &QAction::triggered, this,
		&OBSBasic::on_actionShowProfileFolder_triggered);
	connect(add("Rename"), &QAction::triggered, this, &OBSBasic::on_actionRenameProfile_triggered);
	QAction *remove = add("Delete");
	connect(remove, &QAction::triggered, this, &OBSBasic::on_actionRemoveProfile_triggered);
	// The last valid profile cannot be deleted from here.
	remove->setEnabled(CountValidProfiles() > 1);
	connect(add("Duplicate"), &QAction::triggered, this, &OBSBasic::on_actionDupProfile_triggered);

	ui->profileMenu->addMenu(submenu);
	++count;
	return true;
}

void OBSBasic::on_actionShowProfileFolder_triggered()
{
	QString folder;
	if (auto *action = qobject_cast<QAction *>(sender()))
		folder = action->property("file_name").toString();
	// Without a submenu action as sender, the current profile's folder is opened instead.
	if (folder.isEmpty()) {
		char path[512];
		if (ProfileFilePath(path, sizeof(path), "") <= 0)
			return;
		folder = QString::fromUtf8(path);
	}
	QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
