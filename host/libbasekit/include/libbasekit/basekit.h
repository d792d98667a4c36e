#pragma once
// Process-wide basics: recorded arguments, program and data folders, the
// application-exiting flag, guarded cross-thread calls, start-up codes.

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

// --- command line -----------------------------------------------------------
void vto_set_cmdline_args(int argc, char **argv);
QStringList vto_cmdline_args();
// Finds "<name><number>" among args; false when absent or not a number.
bool vto_cmdline_get_uint32_arg(const QStringList &args, const QString &name, uint32_t &value);
// The rest of the first argument that starts with name; false when none does.
bool vto_cmdline_get_arg(const QStringList &args, const QString &name, QString &value);

namespace shared_values {
// Launcher switches shared with the watchdog daemon. Each is followed directly
// by its value, except the debugger switch, which stands alone.
extern const QString k_launcher_command_type;   // "--type=", restart type or daemon marker
extern const QString k_launcher_command_daemon; // "daemon"
extern const QString k_launcher_command_log_velto_session;
extern const QString k_launcher_command_log_sub_velto_session;
extern const QString k_daemon_limit_retry_count;
extern const QString k_launcher_command_velto_pid;
extern const QString k_launcher_command_update_gcc;
extern const QString k_launcher_velto_version;
extern const QString k_launcher_command_update_file;
extern const QString k_daemon_parent_is_debugger;
// The shared memory in which an orderly exit leaves its mark for the daemon.
extern const QString k_daemon_sm_key;
} // namespace shared_values

// --- processes ------------------------------------------------------------------
struct vto_process;
using vto_process_t = vto_process;

// Starts program with args (no shell), in workingDir unless it is empty. A
// detached process gets a session of its own and no terminal, and outlives
// this one; otherwise it stays in this session and process group. Neither is
// our child, so none is left as a zombie. Null when the program could not be
// run, with the reason (an errno) in vto_last_error().
vto_process_t *vto_process_create(const QString &program, const QStringList &args, const QString &workingDir,
				  bool detached);
// As a detached process, with a session of its own, but on this process's
// standard channels: a studio started again writes where the first one did.
vto_process_t *vto_process_create_in_own_session(const QString &program, const QStringList &args);
// Releases the handle; the process runs on.
void vto_process_destroy(vto_process_t *process);
qint64 vto_process_id(const vto_process_t *process);
// The errno of this thread's last failed vto_ call.
int vto_last_error();
qint64 vto_current_process_id();

// Whether a tracer (debugger, strace) is attached to the process; -1 asks
// about this one.
bool vto_is_debugger_present(qint64 pid);

// --- folders ------------------------------------------------------------------
// The folder of the running program (from /proc/self/exe), without a trailing
// slash. Usable before any Qt application exists.
QString vto_get_app_dir();
// Points the program folder elsewhere (tests); an empty path restores it.
void vto_set_app_dir_override(const QString &dir);
// The folder of the loaded shared library named name ("libassetkit" for
// libassetkit.so), without a trailing slash; empty when none is loaded.
QString vto_get_dll_dir(const QString &name);
// The per-user data folder of a product: $XDG_CONFIG_HOME/<name>.
QString vto_get_app_data_dir(const QString &name);
QString vto_get_path_file_name(const QString &path);
// Writes the whole file at once (temporary file, then rename).
bool vto_write_data(const QString &path, const QByteArray &data);
// The whole file; empty when it is missing or unreadable.
QByteArray vto_read_data(const QString &path);
// The object a JSON document holds; empty for a broken document or one that
// holds no object.
QJsonObject vto_to_json_object(const QByteArray &data);
// A whole JSON document holding one object; false when the file is missing,
// unreadable or not an object (out is then left empty). error, when given,
// receives why.
bool vto_read_json(QJsonObject &out, const QString &path, QString *error = nullptr);
// The same for a document holding one array.
bool vto_read_json(QJsonArray &out, const QString &path, QString *error = nullptr);
// Written as vto_write_data writes, indented.
bool vto_write_json(const QString &path, const QJsonObject &object);
bool vto_write_json(const QString &path, const QJsonArray &array);

// Builder of configuration paths (buffer, size, relative name) -> length.
using vto_config_path_builder_t = int (*)(char *buffer, size_t size, const char *name);
void vto_set_config_path_builder(vto_config_path_builder_t builder);
// Full path of a name under the configuration folder, empty when unknown.
QString vto_config_path(const char *name);

// The user's language: global.ini [General] Language, else the system locale
// when a locale file for it ships, else "en-US".
QString vto_velto_get_locale();
// Writes the language to global.ini [General] Language, keeping the rest of
// the file; makes the file when missing. False when it cannot be written.
bool vto_velto_set_locale(const QString &locale);
// The MAC address of the first real network interface, "" when none.
QString vto_get_local_mac();

// --- shared memory -------------------------------------------------------------
// Small records other processes of the same user and configuration folder read
// (the daemon's exit state). Writing makes the block when missing and fills it
// with data, zero-padded; the block outlives this process. False when it
// cannot be made or data does not fit (4096 bytes).
bool vto_set_temp_sharememory(const QString &key, const QByteArray &data);
// The block's text up to its first zero byte; empty when there is none.
QByteArray vto_get_temp_sharememory(const QString &key);
// The key made this user's and this configuration folder's own, as the
// blocks above are.
QString vto_user_scoped_key(const QString &key);

// --- identities ----------------------------------------------------------------
// A fresh random identity (RFC 4122 version 4), lower case, with its minus
// signs and without braces.
QString vto_gen_uuid();

// --- lifetime -----------------------------------------------------------------
void vto_set_app_exiting(bool exiting);
bool vto_get_app_exiting();
// Runs cb while the application object is destroyed, after its event loop
// and windows are gone but before Qt itself is; callbacks run in the order
// they were added, each once.
void vto_qapp_deconstruct_add_cb(std::function<void()> cb);

// Whether the program runs against the development back end; set by the
// service settings when they switch to it.
bool vto_velto_is_dev();
void vto_velto_set_dev(bool dev);

// Runs fn on target's thread and waits for it; runs it at once when already
// there. Does nothing when target is null.
void vto_sync_invoke(QObject *target, const std::function<void()> &fn);
// As vto_sync_invoke, but gives up after `timeout` unless fn has started by
// then: false, and fn never runs. An fn that started in time is waited for
// and answers true, unless waitIfStarted is false: then the wait ends at the
// timeout all the same, false, and fn goes on (so it must not refer to the
// caller's stack). Also false when target is null or was destroyed before fn
// could run.
bool vto_sync_invoke_for(QObject *target, const std::function<void()> &fn, std::chrono::milliseconds timeout,
			 bool waitIfStarted = true);
// Queues fn on target's thread; skipped when target is gone by then.
void vto_async_invoke(QObject *target, std::function<void()> fn);
// An identity of a live object, unique for its lifetime, so that it can be
// told from a later object at the same address. Any thread may ask; the
// object itself is never changed.
quint64 vto_get_qobject_id(QObject *object);
// True only while that very object exists. Never touches the object, so it
// may be asked about one already destroyed.
bool vto_check_qobject_id(QObject *object, quint64 id);

namespace vto {

// A reference to an object that knows whether that object still exists. It
// never keeps the object alive.
template<typename T = QObject> class QObjectPtr {
public:
	QObjectPtr() = default;
	explicit QObjectPtr(T *object) : object_(object), qobject_(object), id_(vto_get_qobject_id(qobject_)) {}

	// The object while it exists, else null.
	T *get() const { return vto_check_qobject_id(qobject_, id_) ? object_ : nullptr; }
	explicit operator bool() const { return get() != nullptr; }
	quint64 id() const { return id_; }

private:
	T *object_ = nullptr;
	// Taken while the object lived: converting a dead pointer may read it.
	QObject *qobject_ = nullptr;
	quint64 id_ = 0;
};

} // namespace vto

// Runs fn later on the object's thread, unless the object is gone by then
// (or already is).
template<typename T, typename Fn> void vto_async_call(T *object, Fn &&fn)
{
	const vto::QObjectPtr<T> guarded(object);
	if (!guarded)
		return;
	vto_async_invoke(guarded.get(), [guarded, fn = std::forward<Fn>(fn)]() mutable {
		if (guarded)
			fn();
	});
}

// --- start-up codes -------------------------------------------------------------
namespace VTOCode {
enum init_exception_code : unsigned {
	common = 0x1001,
	not_support_engine_driver = 0x1002,
	engine_param_error = 0x1003,
	not_support_dx_version = 0x1004,
	failed_init_global_config = 0x1005,
	failed_create_profile_directory = 0x1006,
	not_found_locale_files = 0x1007,
	failed_open_locale_file = 0x1008,
	failed_load_theme = 0x1009,
	failed_load_locale = 0x100A,
	failed_init_application_bundle = 0x100B,
	failed_create_user_directory = 0x100C,
	unknown_exception = 0x100D,
	fasoo_reason = 0x100E,
	failed_main_view = 0x100F,
	already_running = 0x1010,
	// The exit watchdog ended a shutdown that hung.
	exit_timeout = 0x1101,
	engine_crash = 0x1201,
};
} // namespace VTOCode

// The height a window asks for to show `height` pixels of content. The
// desktop draws its frame outside the window here, so it is the same.
inline int vto_get_platform_window_height_by_windows_height(int height)
{
	return height;
}

// A short name of a code ("common", "already_running", ...), "" for others.
QString vto_get_init_exit_code_str(unsigned code);
// The 8-bit process exit status of a code: 0x1001-0x1010 give their low byte,
// the exit time-out 0x1101 gives 101, the engine crash 0x1201 gives 201; any
// other value is returned masked.
int vto_exit_status_for_code(unsigned code);
// The code behind an exit status of this program, 0 when it is none of ours.
unsigned vto_code_for_exit_status(int status);
// Ends the process at once with the exit status of the code.
[[noreturn]] void vto_process_terminate(unsigned code);
