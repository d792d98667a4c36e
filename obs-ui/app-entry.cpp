#include "app-entry.hpp"

#include "config-paths.hpp"
#include "cut-recordings.hpp"
#include "instance-guard.hpp"
#include "launch-switches.hpp"
#include "profile-upgrades.hpp"
#include "run-program.hpp"
#include "unclean-shutdown.hpp"

#include "common/VTOWebPageOpener.h"
#include "log/log-setup.hpp"
#include "log/log-wrappers.hpp"
#include "main/launcher-arguments.hpp"
#include "main/windows/dll-load-blocking.hpp"

#include <libbasekit/basekit.h>
#include <libcrashscope/crashscope.h>
#include <libobs-vto/vto-obs.h>
#include <platform/linux-platform.h>

#include <curl/curl.h>
#include <obs.h>
#include <util/bmem.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr const char *k_main_frame = "main/main-frame";
// A studio that is ending (a restart's old one) takes no wake-ups any more
// but still holds the configuration folder until its end.
constexpr auto k_ending_holder_wait = std::chrono::seconds(30);

std::string current_directory()
{
	char buffer[4096];
	return getcwd(buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
}

std::string config_folder(const char *name)
{
	char path[512];
	const int len = get_config_path(path, sizeof(path), name);
	if (len <= 0 || static_cast<size_t>(len) >= sizeof(path))
		return {};
	return path;
}

// Until the folder is known the log is held in memory; that needs portable
// mode to be settled first.
void attach_log_folder()
{
	const std::string logs = config_folder("VeltoCast/logs");
	if (logs.empty() || !vto_log_set_directory(logs.c_str()))
		fprintf(stderr, "VeltoCast: cannot write the log folder %s\n", logs.c_str());

	const std::string crashes = config_folder("VeltoCast/crashes");
	if (!crashes.empty())
		vto_set_crash_note_dir(crashes.c_str());
	// The launch wizard shows it at the next start; it names the texts once the locale is there.
	const std::string notices = config_folder("VeltoCast/crashDump");
	if (!notices.empty())
		vto_set_crash_notice(notices.c_str(), "VeltoCast closed unexpectedly",
				     "The studio stopped because of an error. Start it again to go on.");
}

int end_at_switch(switch_scan_outcome outcome)
{
	apply_marker_files();
	attach_log_folder();
	if (outcome == switch_scan_outcome::exit_help)
		fputs(help_text().c_str(), stdout);
	else
		printf("%s\n", version_line().c_str());
	fflush(stdout);
	shutdown_logging();
	return 0;
}

void destroy_font_collection()
{
	vto_enter_font_collection();
	vto_destory_font_collection();
	vto_leave_font_collection();
}

int exit_status_for(int result)
{
	const unsigned code = static_cast<unsigned>(result);
	if (vto_get_init_exit_code_str(code).isEmpty())
		return result;
	// Only 8 bits reach the parent; the log keeps the whole code.
	const int status = vto_exit_status_for_code(code);
	const QByteArray name = vto_get_init_exit_code_str(code).toUtf8();
	log_info(false, k_main_frame, __FILE__, __LINE__, "exit code 0x%x (%s), exit status %d", code, name.constData(),
		 status);
	return status;
}

} // namespace

bool check_vc_runtime()
{
	return false;
}

int velto_main(int argc, char **argv)
{
	vto_set_cmdline_args(argc, argv);
	launch_switches::start_time = std::chrono::steady_clock::now();
	launch_switches::start_directory = current_directory();

	if (check_vc_runtime())
		return 1;

	install_dll_blocklist();
	vto_catch_unhandled_exceptions("VeltoCast", "");

	parse_launcher_arguments(argc, argv);
	init_logging(log_session_id().c_str(), &launch_switches::start_time, log_sub_session_id().c_str());
	log_info(false, k_main_frame, __FILE__, __LINE__,
		 "============================ VELTO APP Startup ============================");
	log_info(false, k_main_frame, __FILE__, __LINE__, "velto session = %s,\tvelto subSession = %s",
		 log_session_id().c_str(), log_sub_session_id().c_str());

	vto_set_cmdline_args(argc, argv);
	obs_set_cmdline_args(argc, argv);

	const switch_scan_outcome outcome = scan_switches(argc, argv);
	if (outcome != switch_scan_outcome::proceed)
		return end_at_switch(outcome);

	apply_marker_files();
	attach_log_folder();
	// Before the crash marker, which belongs to the studio holding the
	// configuration folder: a second start hands over and leaves it alone.
	const bool holdsConfiguration = InstanceGuard::process().acquire(k_ending_holder_wait);
	if (holdsConfiguration)
		create_unclean_shutdown_sentinel();
	else
		log_info(false, k_main_frame, __FILE__, __LINE__,
			 "another studio runs on this configuration folder; this start hands over to it");

	log_flow(false, VTO_LOG_INFO, k_main_frame, "AppInit", __FILE__, __LINE__,
		 "Start VeltoCast, Running as administrator: %s",
		 vto::platform::runningAsAdministrator() ? "true" : "false");
	log_debug(false, k_main_frame, __FILE__, __LINE__, "GDI+ and the real-time work queue are not used here");

	vto_init_font_collection();
	upgrade_profile_encoder_settings();
	curl_global_init(CURL_GLOBAL_ALL);

	vto::setNoBrowserFallback(vto::openWebPageInStudio);
	const int result = run_program(argc, argv);
	vto::setNoBrowserFallback({});

	report_blocked_dlls();
	destroy_font_collection();
	if (holdsConfiguration) {
		remove_unclean_shutdown_sentinel();
		// Ended cleanly: no recording of this run was cut short.
		note_recordings_in_progress({});
	}
	// Last: a start waiting for this one to end must find the marker gone.
	InstanceGuard::process().release();
	curl_global_cleanup();
	blog(LOG_INFO, "Number of memory leaks: %ld", bnum_allocs());

	const int status = exit_status_for(result);
	shutdown_logging();
	return status;
}
