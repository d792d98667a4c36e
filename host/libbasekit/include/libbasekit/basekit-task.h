#pragma once
// What the task runner needs of the process: the main-thread test, the PATH,
// JSON string lists and one process-wide lock.

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <mutex>

// Whether the caller runs on the application object's thread (false while
// there is no application object).
bool vto_current_is_main_thread();
// Puts dir at the front of this process's PATH unless it is already there.
void vto_env_add_path(const QString &dir);
// The strings of a JSON array; elements that are not strings are skipped.
QStringList vto_to_string_list(const QJsonArray &array);
// One recursive lock for the whole process, for one-time set-ups.
std::recursive_mutex &vto_global_mutex();
