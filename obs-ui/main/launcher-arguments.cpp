#include "launcher-arguments.hpp"

#include <libbasekit/basekit.h>

#include <QUuid>

namespace {

std::string g_session;
std::string g_sub_session;

std::string new_braced_uuid()
{
	return QUuid::createUuid().toString(QUuid::WithBraces).toStdString();
}

} // namespace

void parse_launcher_arguments(int argc, char **argv)
{
	QString session;
	QString sub_session;
	const QString &session_switch = shared_values::k_launcher_command_log_velto_session;
	const QString &sub_session_switch = shared_values::k_launcher_command_log_sub_velto_session;

	for (int i = 1; i < argc && argv && argv[i]; ++i) {
		const QString arg = QString::fromLocal8Bit(argv[i]);
		if (arg.startsWith(session_switch))
			session = arg.mid(session_switch.size());
		else if (arg.startsWith(sub_session_switch))
			sub_session = arg.mid(sub_session_switch.size());
	}

	g_session = session.isEmpty() ? new_braced_uuid() : session.toStdString();
	g_sub_session = sub_session.isEmpty() ? new_braced_uuid() : sub_session.toStdString();
}

const std::string &log_session_id()
{
	return g_session;
}

const std::string &log_sub_session_id()
{
	return g_sub_session;
}
