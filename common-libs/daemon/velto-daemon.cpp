#include "velto-daemon.h"

#include <libbasekit/basekit-process.h>
#include <libjournal/journal.h>

#include <QFileInfo>
#include <QUuid>

#include <cstring>

namespace {

constexpr const char *k_module = "VeltoDaemon";

#define DAEMON_INFO(count, ...) vto_info(false, k_module, __FILE__, __LINE__, count, __VA_ARGS__)
#define DAEMON_WARN(count, ...) vto_warn(false, k_module, __FILE__, __LINE__, count, __VA_ARGS__)
#define DAEMON_ERROR(count, ...) vto_error(false, k_module, __FILE__, __LINE__, count, __VA_ARGS__)

QByteArray utf8(const QString &text)
{
	return text.toUtf8();
}

// The name of an end: the studio's code behind an exit status, or the signal.
QByteArray reason_for(unsigned code)
{
	if (code == vto_exit_code_died)
		return "died";
	if (code & vto_exit_code_signal_flag) {
		const char *name = sigabbrev_np(int(code & ~vto_exit_code_signal_flag));
		return name ? QByteArray("SIG") + name : QByteArray("signal");
	}
	const QString name = vto_get_init_exit_code_str(code);
	return utf8(name.isEmpty() && code < 256 ? vto_get_init_exit_code_str(vto_code_for_exit_status(int(code)))
						 : name);
}

} // namespace

VeltoDaemon::VeltoDaemon(const QStringList &args) : argumentCount(int(args.size()))
{
	using namespace shared_values;
	for (qsizetype i = 1; i < args.size(); ++i) {
		const QString &arg = args[i];
		if (arg.startsWith(k_launcher_command_log_velto_session)) {
			session = arg.mid(k_launcher_command_log_velto_session.size());
		} else if (arg.startsWith(k_launcher_command_log_sub_velto_session)) {
			subSession = arg.mid(k_launcher_command_log_sub_velto_session.size());
		} else if (arg.startsWith(k_launcher_command_update_gcc)) {
			gcc = arg.mid(k_launcher_command_update_gcc.size());
		} else if (arg.startsWith(k_launcher_command_velto_pid)) {
			bool ok = false;
			const uint pid = arg.mid(k_launcher_command_velto_pid.size()).toUInt(&ok);
			watchedPid = ok ? pid : 0;
		} else if (arg.startsWith(k_launcher_velto_version)) {
			version = arg.mid(k_launcher_velto_version.size());
		} else if (arg == k_daemon_parent_is_debugger) {
			debugger = true;
		}
	}
}

int VeltoDaemon::run(std::chrono::steady_clock::time_point start)
{
	vto_velto_log_init(utf8(version).constData(), "velto-daemon", utf8(session).constData());
	vto_add_global_field("veltoSession", utf8(session).constData(), 0);
	vto_add_global_field("veltoSubSession", utf8(subSession).constData(), 0);
	vto_add_global_field("OSType", vto_is_os_sys_macos() ? "MAC" : "Linux", 0);
	vto_add_global_field("gcc", utf8(gcc).constData(), 0);
	// Beside the studio's records of the same session.
	vto_log_set_directory(
		utf8(vto_get_app_data_dir(QStringLiteral("VeltoCast")) + QStringLiteral("/logs")).constData());
	const double logInitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

	DAEMON_INFO(2, "Daemon moudle. enter main method. start argc count: %d, logInitTime:%.3fs", argumentCount,
		    logInitSeconds);
	DAEMON_INFO(4, "Daemon moudle. get argv. veltosession is:%s. version:%s gcc:%s veltoPID:%d",
		    utf8(session).constData(), utf8(version).constData(), utf8(gcc).constData(), int(watchedPid));
	if (!vto_is_valid_process_id(watchedPid)) {
		DAEMON_ERROR(1, "Daemon moudle. the pid is invalid, exit daemon process. pid:%d", int(watchedPid));
	} else {
		// Held for the daemon's life: the block must outlive the studio's
		// end for the daemon to read what it left.
		if (!vto_attach_temp_sharememory(shared_values::k_daemon_sm_key)) {
			attached = false;
			DAEMON_WARN(1, "Daemon moudle. Shared memory attatch failed. reason:%s",
				    "the block can be neither made nor attached");
		}
		watch();
	}
	DAEMON_INFO(0, "Daemon moudle. byebye!");
	vto_log_cleanup();
	return 0;
}

// The program a process runs, from the kernel's own link.
static QString program_of(uint32_t pid)
{
	return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

void VeltoDaemon::watch()
{
	// Only the studio beside the daemon is started again: a pid that names
	// another program (a mistake, a test's stand-in) must not start one.
	const QString studio = QFileInfo(vto_get_app_dir() + QStringLiteral("/VeltoCast")).canonicalFilePath();
	const QString watched = program_of(watchedPid);
	if (studio.isEmpty() || watched != studio) {
		DAEMON_ERROR(2,
			     "Daemon moudle. the pid is not the velto program, exit daemon process. pid:%d program:%s",
			     int(watchedPid), utf8(watched).constData());
		return;
	}
	for (;;) {
		DAEMON_INFO(1, "Daemon moudle. start in loop for pid:%d", int(watchedPid));
		// A relaunch is watched through its own handle: only its parent
		// learns how it ended.
		vto_process_t *process = relaunched ? relaunched : vto_process_create(watchedPid);
		relaunched = nullptr;
		if (!process) {
			DAEMON_INFO(1, "Daemon moudle. quit with vto_process_t crate failed by pid:%d",
				    int(watchedPid));
			return;
		}
		DAEMON_INFO(1, "Daemon moudle. process ptr get succeed, pid:%d. wait velto exit...", int(watchedPid));
		vto_process_wait(process, -1);
		const unsigned code = vto_process_exit_code(process, 0xFFFFFFFFu);
		vto_process_destroy(process);
		if (!relaunchAfter(code))
			return;
	}
}

bool VeltoDaemon::relaunchAfter(unsigned code)
{
	const bool repull = vto_is_repull_exit_code(int(code));
	const QByteArray reason = reason_for(code);
	const QByteArray hex = "0x" + QByteArray::number(code, 16);
	DAEMON_INFO(
		5,
		"Daemon moudle. velto current retry count is:%d, returnCode:%d, returnCode_hex:%s codeReason:%s, is "
		"will repull:%s",
		budget.load(), int(code), hex.constData(), reason.constData(),
		utf8(vto_bool_2_string(repull)).constData());
	if (!repull) {
		DAEMON_INFO(1, "Daemon moudle. ignore repull: velto is not re-pull code: codeReason:%s",
			    reason.constData());
		return false;
	}

	const QByteArray mark =
		vto_parse_daemon_exit_state(vto_get_temp_sharememory(shared_values::k_daemon_sm_key)).mark;
	if (!mark.isEmpty()) {
		vto_set_temp_sharememory(shared_values::k_daemon_sm_key, QByteArray());
		DAEMON_INFO(0, "Daemon moudle. ignore repull: velto crash in exiting");
		return false;
	}
	if (!attached)
		DAEMON_INFO(0, "Daemon moudle. the sharememory is not attached, So unable to determine whether velto "
			       "is in the exit stage");

	if (budget.load() <= 0) {
		DAEMON_INFO(0, "Daemon moudle. ignore repull: velto retry count is used up.");
		return false;
	}
	if (debugger) {
		const bool ignore = vto_velto_get_qsetting_value(QStringLiteral("IgnoreRepull"), false).toBool();
		DAEMON_INFO(1, "Daemon moudle. QSettings IgnoreRepull:%s", utf8(vto_bool_2_string(ignore)).constData());
		if (ignore) {
			DAEMON_INFO(0, "Daemon moudle. ignore repull: in debugger case.");
			return false;
		}
	}
	return relaunch(QString::fromUtf8(reason));
}

bool VeltoDaemon::relaunch(const QString &reason)
{
	using namespace shared_values;
	const int left = --budget;
	DAEMON_INFO(2, "Daemon moudle. retry to run velto with limit retry count:%d, currentCodeReason:%s", left,
		    utf8(reason).constData());
	relaunchSubSession = QUuid::createUuid().toString(QUuid::WithBraces);
	// What the ended studio recorded must not be read as the new one's.
	vto_set_temp_sharememory(k_daemon_sm_key, QByteArray());
	const QStringList args{
		k_launcher_command_type + k_launcher_command_daemon,
		k_launcher_command_log_velto_session + session,
		k_launcher_command_log_sub_velto_session + relaunchSubSession,
		k_daemon_limit_retry_count + QString::number(left),
	};
	// Our own child, so that its end can be told from its status.
	vto_process_t *process = vto_process_spawn(vto_get_app_dir() + QStringLiteral("/VeltoCast"), args, QString());
	DAEMON_INFO(3, "Daemon moudle. start velto succeed:%d, reason:%d subSessionID:%s", process ? 1 : 0,
		    process ? 0 : vto_last_error(), utf8(relaunchSubSession).constData());
	if (!process)
		return false;
	watchedPid = uint32_t(vto_process_id(process));
	relaunched = process;
	return true;
}
