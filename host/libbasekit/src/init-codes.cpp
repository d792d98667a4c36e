#include "libbasekit/basekit-process.h"
#include "libbasekit/basekit.h"

#include <cstdio>
#include <unistd.h>

namespace {

struct InitCodeEntry {
	unsigned code;
	int exit_status;
	const char *name;
};

// The watchdog daemon reads exit statuses back through this same table, so
// every start-up code needs a status of its own.
constexpr InitCodeEntry k_init_codes[] = {
	{VTOCode::common, 1, "common"},
	{VTOCode::not_support_engine_driver, 2, "not_support_engine_driver"},
	{VTOCode::engine_param_error, 3, "engine_param_error"},
	{VTOCode::not_support_dx_version, 4, "not_support_dx_version"},
	{VTOCode::failed_init_global_config, 5, "failed_init_global_config"},
	{VTOCode::failed_create_profile_directory, 6, "failed_create_profile_directory"},
	{VTOCode::not_found_locale_files, 7, "not_found_locale_files"},
	{VTOCode::failed_open_locale_file, 8, "failed_open_locale_file"},
	{VTOCode::failed_load_theme, 9, "failed_load_theme"},
	{VTOCode::failed_load_locale, 10, "failed_load_locale"},
	{VTOCode::failed_init_application_bundle, 11, "failed_init_application_bundle"},
	{VTOCode::failed_create_user_directory, 12, "failed_create_user_directory"},
	{VTOCode::unknown_exception, 13, "unknown_exception"},
	{VTOCode::fasoo_reason, 14, "fasoo_reason"},
	{VTOCode::failed_main_view, 15, "failed_main_view"},
	{VTOCode::already_running, 16, "already_running"},
	// Their low bytes would read back as "common".
	{VTOCode::exit_timeout, 101, "exit_timeout"},
	{VTOCode::engine_crash, 201, "engine_crash"},
};

const InitCodeEntry *find_by_code(unsigned code)
{
	for (const InitCodeEntry &entry : k_init_codes) {
		if (entry.code == code)
			return &entry;
	}
	return nullptr;
}

} // namespace

QString vto_get_init_exit_code_str(unsigned code)
{
	const InitCodeEntry *entry = find_by_code(code);
	return entry ? QString::fromLatin1(entry->name) : QString();
}

int vto_exit_status_for_code(unsigned code)
{
	const InitCodeEntry *entry = find_by_code(code);
	return entry ? entry->exit_status : static_cast<int>(code & 0xFFu);
}

unsigned vto_code_for_exit_status(int status)
{
	for (const InitCodeEntry &entry : k_init_codes) {
		if (entry.exit_status == status)
			return entry.code;
	}
	return 0;
}

void vto_process_terminate(unsigned code)
{
	const int status = vto_exit_status_for_code(code);
	// Told to the watchdog daemon, which cannot see the status of a process
	// that is not its child.
	vto_record_exit_status(status);
	// _exit skips stdio's own flush.
	fflush(stdout);
	fflush(stderr);
	_exit(status);
}
