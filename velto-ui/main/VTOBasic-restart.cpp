// Leaving the studio to come back: the log-out, which starts again at the
// login window, and the plain restart.

#include "VTOBasic.h"

#include "VTOMainView.h"
#include "config-files.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"
#include "obs-app.hpp"
#include "restart-app.hpp"

#include <host-api/logout.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>

#include <cstring>

namespace {

constexpr const char *k_module = "main/main-frame";

} // namespace

void VTOBasic::showLogoutAlert()
{
	const auto answer =
		VTOAlertView::question(this, lookup_text("Confirm"), lookup_text("main.message.logout_alert"),
				       QDialogButtonBox::Yes | QDialogButtonBox::No);
	if (answer != QDialogButtonBox::Yes)
		return;
	restore_launcher_settings_from_backup();
	vto_velto_logout();
}

void VTOBasic::VeltoLogout()
{
	restore_launcher_settings_from_backup();
	vto_velto_logout();
}

void VTOBasic::restartApp()
{
	VTOMainView *frame = getMainView();
	if (!frame) {
		log_info(false, k_module, __FILE__, __LINE__, "mainview pointer is nullptr");
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "velto app start restart.");
	restart_requested = true;
	close_main_view(frame);
	make_restart_app_arguments(0, {});
}

bool VTOBasic::launchProgram(const QString &program, const QStringList &arguments)
{
	const QByteArray parameters = arguments.join(QLatin1Char(' ')).toUtf8();
	log_info(false, "RestartApp", __FILE__, __LINE__, "restart app param = %s", parameters.constData());
	log_info(false, "App Restart", __FILE__, __LINE__, "Velto Cast restarting now...");
	// An argument vector: nothing in the arguments is read by a shell. Only
	// the standard channels go along: a pipe or socket of this studio held
	// by the next one would outlive this one (a muxer's input, a server's
	// port).
	vto_process_t *process = vto_process_create_in_own_session(program, arguments);
	if (!process) {
		const int why = vto_last_error();
		log_error(false, "app/restart", __FILE__, __LINE__, "failed to start VeltoCast again: %s",
			  std::strerror(why));
		return false;
	}
	vto_process_destroy(process);
	log_info(false, "app/restart", __FILE__, __LINE__, "VeltoCast started again for the restart");
	return true;
}
