#pragma once
// Watching processes: the watchdog daemon's view of the studio, and the
// exit-state block the two share.

#include "libbasekit/basekit.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>

class QProcess;

// Exit codes of a watched process. A normal exit gives its 8-bit status; a
// death by signal gives vto_exit_code_signal_flag | signal number; a process
// that is not ours and ended without recording its status gives
// vto_exit_code_died (Linux tells only a parent how its child ended).
constexpr unsigned vto_exit_code_signal_flag = 0x80000000u;
constexpr unsigned vto_exit_code_died = 0x80000000u;

// Whether pid names a running process other than none (0) or the unset
// value 0xFFFFFFFF.
bool vto_is_valid_process_id(unsigned pid);
// A handle of a running process that can wait for its end; null when there
// is no such process (vto_last_error() says why).
vto_process_t *vto_process_create(unsigned pid);
// Starts program as this process's own child in a session of its own, so
// that its status can be waited for. Null when it could not be run.
vto_process_t *vto_process_spawn(const QString &program, const QStringList &args, const QString &workingDir);
// Lets the child of process inherit only its standard channels, keeping a
// modifier set before. glibc's popen leaves its pipe inheritable: a child
// started while a recording runs held its muxer's input open, and the
// recording's stop waited for that child to end. Qt 6.4's startDetached
// ignores the modifier: a detached program goes through vto_process_create.
void vto_process_close_inherited_fds(QProcess &process);
// Waits up to timeoutMs (-1: no limit) for the end; true once it has ended.
bool vto_process_wait(vto_process_t *process, int timeoutMs);
// The exit code (see above) of an ended process; defaultCode while it runs.
unsigned vto_process_exit_code(vto_process_t *process, unsigned defaultCode);
// Whether a live (not zombie) process runs the executable of that name, as
// /proc/<pid>/comm tells it; a name longer than the kernel keeps there (15
// bytes) must also match the executable's file name. pid gets the first
// match, 0 when none.
bool vto_is_process_running(const std::wstring &processName, int &pid);
// An unexpected end after which the studio should run again: a crash signal
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT), the engine crash status 201, or
// a death without a record.
bool vto_is_repull_exit_code(int code);

QString vto_bool_2_string(bool value);
bool vto_is_os_sys_macos();
// A setting of the studio's own settings file (VeltoCast.ini in its data
// folder), or defaultValue.
QVariant vto_velto_get_qsetting_value(const QString &key, const QVariant &defaultValue);

// --- the studio's exit state ---------------------------------------------------
// Keeps the block attached in this process (made when missing), so that what
// it holds survives while this process reads it. False when it can be neither
// made nor attached.
bool vto_attach_temp_sharememory(const QString &key);
// Clears the exit state this studio inherits from an earlier run and makes
// the exit status of this process its own to record.
void vto_claim_daemon_exit_state();
// Adds "exit:<status>" to the exit state, keeping the exit mark; only once
// this process claimed the state.
void vto_record_exit_status(int status);

struct vto_daemon_exit_state {
	// What the studio left besides its status ("over" once it began its exit).
	QByteArray mark;
	bool hasStatus = false;
	int status = 0;
};
vto_daemon_exit_state vto_parse_daemon_exit_state(const QByteArray &text);
