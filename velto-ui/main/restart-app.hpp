#pragma once
// Starting the program again after it ends: the arguments are kept now and
// the program is started once the application object is destroyed.

#include <QString>
#include <QStringList>

#include <functional>

// Starts `program` with `arguments` as they are, without a shell.
using restart_launcher = std::function<bool(const QString &program, const QStringList &arguments)>;

// Type 1 (after a log-out) and 3 (for an update) add the launcher's type
// switch; type 0 adds nothing. A later call replaces an earlier one. The
// program starts again only if restart_requested is still set by then: a
// refused close clears it.
void make_restart_app_arguments(int type, const QStringList &arguments);
// Whether a restart waits for the application object to go, and with what.
bool restart_pending();
QStringList pending_restart_arguments();
void cancel_restart();
// Tests put their own launcher in place of VTOBasic::launchProgram; an
// empty one restores it.
void set_restart_launcher(restart_launcher launcher);
