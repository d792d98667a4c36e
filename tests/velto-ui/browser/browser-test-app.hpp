#pragma once
// The front end's web page tests: one application object with the page
// engine's arguments, global.ini and the cookie root under the test's HOME,
// a journal to read back, and the panels set as the main window sets them.

#include <QString>

namespace browser_test {

// Call first in every case.
void prepare();
// The panel object of the process, as the main window core sets it; released
// by releasePanel (and at the end of the case's process).
void setPanel();
void releasePanel();
// Points the service settings at a file of these lines (and reloads them).
void useServiceSettings(const QByteArray &ini);

} // namespace browser_test
