#pragma once
// The studio's application object. So far it carries start-up as far as the
// main window; login, single instance, the wake-up watcher and the reports
// come with the main window.

#include <obs-app.hpp>
#include <scope-profiler.hpp>

class VTOApp : public OBSApp {
	Q_OBJECT
public:
	VTOApp(int &argc, char **argv, profiler_name_store_t *store);
	~VTOApp() override;

	// Runs the application; the event loop's result or a start-up code.
	static int runProgram(VTOApp &app, int argc, char **argv, ScopeProfiler &startupScope);

	void appInit();
	// False when no main window could be made.
	bool obsInit();

	// Logs a failed start ("launchFailed"), marks the process as exiting and
	// gives the code back.
	static unsigned reportInitFailure(unsigned code);

	bool started = false;
};
