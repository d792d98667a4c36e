/*
 * Writes start-up facts to the log as records that carry named fields beside their text: how long
 * the launch took, and which listed packages are installed. A formatter for the local time stands
 * beside them.
 */
#include "startup-records.hpp"

#include "launch-switches.hpp"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"

#include <libcrashscope/installed-software.h>

#include <QDateTime>

#include <chrono>

namespace {
constexpr const char *k_main_frame = "main/main-frame";
} // namespace

std::string current_time_text()
{
	return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
}

void log_launch_duration()
{
	launch_duration_pending = false;
	// A steady clock, so setting the system time during start-up does not change the result.
	const auto elapsed = std::chrono::steady_clock::now() - launch_switches::start_time;
	// Whole seconds, cut off and not rounded: 2900000000 ns gives 2.
	const long long seconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1000000000LL;
	const std::string text = std::to_string(seconds);
	log_ex(false, VTO_LOG_INFO, k_main_frame, __FILE__, __LINE__, {{"launchDuration", text.c_str()}},
	       "VeltoCast launch duration");
}

bool log_blacklisted_software(const std::string &stage)
{
	const std::vector<SoftInfo> found = vto_installed_software();
	if (found.empty()) {
		// Logged even with nothing found, so the log shows that the check ran; stage is left out
		// of this record.
		log_ex(false, VTO_LOG_INFO, k_main_frame, __FILE__, __LINE__, {{"softName", "No"}},
		       "No blacklist software installed. \nblacklist softName : No .");
		return false;
	}
	for (const SoftInfo &soft : found) {
		// Name "Foo" with version "1.2" reads "Foo v1.2".
		const std::string desc = soft.name + " v" + soft.version;
		const vto_log_fields_t fields{
			{"stageDesc", stage.c_str()},    {"blacklistKey", soft.key.c_str()},
			{"softName", soft.name.c_str()}, {"softVersion", soft.version.c_str()},
			{"softDesc", desc.c_str()},      {"softPublisher", soft.publisher.c_str()}};
		log_ex(false, VTO_LOG_INFO, k_main_frame, __FILE__, __LINE__, fields,
		       "Installed blacklist software detected. \nstageDesc : %s \nblacklistKey : %s \nsoftDesc : %s "
		       "\nsoftPublisher : %s ",
		       stage.c_str(), soft.key.c_str(), desc.c_str(), soft.publisher.c_str());
	}
	return true;
}
