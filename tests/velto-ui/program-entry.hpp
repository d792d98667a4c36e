#pragma once
// The whole program entry run in the test's process, as the run command
// starts it, and what the entry's tests set for a run put back after it.

#include <QString>
#include <QStringList>

namespace vto::test {

// velto_main with these switches after the program's name, then
// resetProgramEntry(); the exit status.
int runProgramEntry(const QStringList &switches = {});
// Puts back what the entry's tests set for a run: the main window factory,
// the program folder, the login window's answer and the service settings.
void resetProgramEntry();
// The service settings file the program reads, loaded now.
void useServiceSettings(const QString &file);
// Closes the main window as the user would once it shows, and then sets
// *shown. Started from the main window factory, where the application is.
void closeMainWindowOnceShown(bool *shown = nullptr);

} // namespace vto::test
