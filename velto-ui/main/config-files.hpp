#pragma once
// Files under the configuration folder that the application object keeps or
// clears besides global.ini.

#include <util/util.hpp>

#include <QString>

// Opens (creating when missing) a file under the configuration folder.
// False when the path cannot be built or the file cannot be opened; file is
// left untouched when the path cannot be built.
bool open_config_file(ConfigFile &file, const char *relative_name);
// As open_config_file, for a file of secrets: the file is 0600 and its
// folder 0700 before it is opened.
bool open_private_config_file(ConfigFile &file, const char *relative_name);

// Saves a file of secrets opened with open_private_config_file: the safe
// save's temporary file is made 0600 before libobs writes into it, so the
// secrets are never readable by others, not even until a chmod. False when
// the path cannot be built or the save fails.
bool save_private_config_file(config_t *config, const char *relative_name);

// Deletes a file, or everything inside a folder (the folder stays).
void clear_config_directory(const char *relative_name);

// Removes the cached picture of the signed-in user's login type,
// "VeltoCast/user/<authType>.png"; a type that is not a plain name is refused.
void clear_user_picture(const QString &authType);

// Copies the launcher settings that must survive VTOBasic::clearUserConfigs into
// "VeltoCast/global.bak".
void backup_launcher_settings();
// Puts those settings from "VeltoCast/global.bak" back into the global
// configuration and saves it; nothing without a backup.
void restore_launcher_settings_from_backup();
