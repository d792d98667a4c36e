#pragma once
// The studio application's services that the base's steps call: its frame,
// its launch wizard, a start again, the watch on a blocked main thread and
// the plug-ins' feature records. The studio's layer registers them when its
// library loads; without them each step does nothing.

#include <QStringList>

#include <memory>

class OBSApp;
class ProfilingScope;
class QWidget;
class vto_frontend_general_callbacks;
struct profiler_name_store;

class OBSStudioApp {
public:
	virtual ~OBSStudioApp() = default;
	// The program's application object, and its run to the exit status.
	virtual std::unique_ptr<OBSApp> createApp(int &argc, char **argv, profiler_name_store *store) = 0;
	virtual int runProgram(OBSApp &app, int argc, char **argv, ProfilingScope &startupScope) = 0;
	// Reports a start-up that failed with `code`; the exit status.
	virtual unsigned reportInitFailure(unsigned code) = 0;
	// The studio's frame, null when there is none.
	virtual QWidget *mainView() const = 0;
	// The launch wizard while it is on screen, null otherwise.
	virtual QWidget *visibleLaunchWizard() const = 0;
	virtual void wakeUpLaunchWizard() = 0;
	// Keeps what starts the program again once it has ended.
	virtual void keepRestartArguments(int type, const QStringList &arguments) = 0;
	virtual void blockDumpExit() = 0;
	virtual void blockDumpStop() = 0;
	// Lives for the rest of the process.
	virtual vto_frontend_general_callbacks *generalCallbacks() = 0;
};

// Null clears it; the services must live as long as the process.
void SetStudioApp(OBSStudioApp *studio);
OBSStudioApp *StudioApp();

// Through the registered services: null, or nothing, without them.
QWidget *studio_main_view();
QWidget *studio_visible_launch_wizard();
void studio_wake_up_launch_wizard();
void studio_keep_restart_arguments(int type, const QStringList &arguments);
void studio_block_dump_exit();
void studio_block_dump_stop();
