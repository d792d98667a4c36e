/*
 * Keeps the process's arguments in one list behind a mutex and picks values out of argument lists.
 * vto_set_cmdline_args replaces the list and vto_cmdline_args hands out a copy. The two lookups
 * work on the list their caller passes, so they take no lock. They match by prefix: a name such as
 * "--velto-pid=" includes its "=", and what follows it is the value.
 */
#include "libbasekit/basekit.h"

#include <limits>
#include <mutex>

namespace shared_values {
const QString k_launcher_command_type = QStringLiteral("--type=");
const QString k_launcher_command_daemon = QStringLiteral("daemon");
const QString k_launcher_command_log_velto_session = QStringLiteral("--velto-session=");
const QString k_launcher_command_log_sub_velto_session = QStringLiteral("--velto-sub-session=");
const QString k_daemon_limit_retry_count = QStringLiteral("--daemon-retry-limit=");
const QString k_launcher_command_velto_pid = QStringLiteral("--velto-pid=");
const QString k_launcher_command_update_gcc = QStringLiteral("--update-gcc=");
const QString k_launcher_velto_version = QStringLiteral("--velto-version=");
const QString k_launcher_command_update_file = QStringLiteral("--update-file=");
const QString k_daemon_parent_is_debugger = QStringLiteral("--parent-is-debugger");
const QString k_daemon_sm_key = QStringLiteral("VeltoCastDaemonExitState");
} // namespace shared_values

namespace {

std::mutex g_args_mutex;
QStringList g_args;

bool parse_uint32(const QString &text, uint32_t &value)
{
	// QString::toULongLong() would also take signs and blanks.
	if (text.isEmpty())
		return false;
	for (QChar c : text) {
		if (c < QLatin1Char('0') || c > QLatin1Char('9'))
			return false;
	}
	bool ok = false;
	// Parsed in 64 bits so that a number just out of range is noticed: "4294967296" converts, but
	// exceeds 4294967295 and is refused. value is written only on success.
	const qulonglong parsed = text.toULongLong(&ok, 10);
	if (!ok || parsed > std::numeric_limits<uint32_t>::max())
		return false;
	value = static_cast<uint32_t>(parsed);
	return true;
}

} // namespace

void vto_set_cmdline_args(int argc, char **argv)
{
	QStringList args;
	for (int i = 0; i < argc && argv; ++i) {
		if (argv[i])
			args.append(QString::fromLocal8Bit(argv[i]));
	}
	std::lock_guard lock(g_args_mutex);
	g_args = std::move(args);
}

QStringList vto_cmdline_args()
{
	std::lock_guard lock(g_args_mutex);
	return g_args;
}

bool vto_cmdline_get_uint32_arg(const QStringList &args, const QString &name, uint32_t &value)
{
	// An empty name would be a prefix of every argument.
	if (name.isEmpty())
		return false;
	for (const QString &arg : args) {
		// A match without a valid number does not end the search: "--velto-pid=x" followed by
		// "--velto-pid=42" gives 42, where vto_cmdline_get_arg would stop at "x".
		if (arg.startsWith(name) && parse_uint32(arg.mid(name.size()), value))
			return true;
	}
	return false;
}

bool vto_cmdline_get_arg(const QStringList &args, const QString &name, QString &value)
{
	if (name.isEmpty())
		return false;
	for (const QString &arg : args) {
		if (arg.startsWith(name)) {
			value = arg.mid(name.size());
			return true;
		}
	}
	return false;
}
