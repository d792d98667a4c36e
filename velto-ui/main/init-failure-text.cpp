#include "init-failure-text.hpp"

#include <libbasekit/basekit.h>

namespace {

struct FailureText {
	unsigned code;
	const char *text;
};

constexpr FailureText k_failure_texts[] = {
	{VTOCode::common, "Failed to initialize, common error."},
	{VTOCode::not_support_engine_driver, "Failed to initialize, not support engine driver."},
	{VTOCode::engine_param_error, "Failed to initialize, engine param error."},
	{VTOCode::not_support_dx_version, "Failed to initialize, not support dx version."},
	{VTOCode::failed_init_global_config, "Failed to initialize, failed init global config."},
	{VTOCode::failed_create_profile_directory, "Failed to initialize, failed create profile directory."},
	{VTOCode::not_found_locale_files, "Failed to initialize, not fond locale files."},
	{VTOCode::failed_open_locale_file, "Failed to initialize, failed open locale file."},
	{VTOCode::failed_load_theme, "Failed to initialize, failed load theme."},
	{VTOCode::failed_load_locale, "Failed to initialize, failed load locale."},
	{VTOCode::failed_init_application_bundle, "Failed to initialize, failed init application bunndle."},
	{VTOCode::failed_create_user_directory, "Failed to initialize, failed create user directory."},
	{VTOCode::unknown_exception, "Failed to initialize, unknown exception."},
	{VTOCode::fasoo_reason, "Failed to initialize, fasoo reason."},
	{VTOCode::already_running, "velto is already running."},
};

} // namespace

QString init_failure_text(unsigned code)
{
	for (const FailureText &entry : k_failure_texts) {
		if (entry.code == code)
			return QString::fromLatin1(entry.text);
	}
	return {};
}
