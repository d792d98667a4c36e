/*
 * Keeps one restart request in a process-wide record and carries it out from a Qt post routine,
 * which runs while the application object is being destroyed. make_restart_app_arguments fills the
 * record and registers the routine; relaunch takes the request out and starts the program, unless
 * it was cancelled or restart_requested has been cleared. One mutex guards the record's fields.
 */
#include "restart-app.hpp"

#include "obs-app.hpp"
#include "studio-window-calls.hpp"

#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QProcess>

#include <mutex>

namespace {

struct PendingRestart {
	std::mutex mutex;
	bool pending = false;
	bool routineAdded = false;
	QString program;
	QStringList arguments;
	restart_launcher launcher;
};

PendingRestart &pending_restart()
{
	static PendingRestart state;
	return state;
}

bool start_detached(const QString &program, const QStringList &arguments)
{
	return studio_launch_program(program, arguments);
}

// Runs from the application object's destructor.
void relaunch()
{
	PendingRestart &state = pending_restart();
	QString program;
	QStringList arguments;
	restart_launcher launcher;
	{
		std::lock_guard lock(state.mutex);
		// Qt forgets its post routines once it has run them, so a request under a later
		// application object must register again.
		state.routineAdded = false;
		if (!state.pending || !restart_requested)
			return;
		state.pending = false;
		program = state.program;
		arguments = state.arguments;
		launcher = state.launcher ? state.launcher : restart_launcher(start_detached);
	}
	// Called outside the lock: a launcher that asks restart_pending would otherwise wait on the
	// mutex its own thread holds.
	launcher(program, arguments);
}

} // namespace

void make_restart_app_arguments(int type, const QStringList &arguments)
{
	QStringList list = arguments;
	if (type == 1 || type == 3)
		list << shared_values::k_launcher_command_type + QString::number(type);

	PendingRestart &state = pending_restart();
	bool addRoutine = false;
	{
		std::lock_guard lock(state.mutex);
		state.pending = true;
		// Read now, while the application object is whole.
		state.program = QCoreApplication::applicationFilePath();
		state.arguments = list;
		addRoutine = !state.routineAdded;
		state.routineAdded = true;
	}
	if (addRoutine)
		qAddPostRoutine(relaunch);
}

bool restart_pending()
{
	PendingRestart &state = pending_restart();
	std::lock_guard lock(state.mutex);
	return state.pending;
}

QStringList pending_restart_arguments()
{
	PendingRestart &state = pending_restart();
	std::lock_guard lock(state.mutex);
	return state.arguments;
}

void set_restart_launcher(restart_launcher launcher)
{
	PendingRestart &state = pending_restart();
	std::lock_guard lock(state.mutex);
	state.launcher = std::move(launcher);
}

void cancel_restart()
{
	PendingRestart &state = pending_restart();
	std::lock_guard lock(state.mutex);
	// The routine stays registered; relaunch then finds nothing pending and returns.
	state.pending = false;
	state.arguments.clear();
}
