/*
 * Runs scan_launcher_arguments over a table of argument lists, with a fixed start folder, and
 * compares the scene collection file, the daemon flag, the session and the retry limit it returns.
 * The scan hands back its result as a value, so the cases need no set-up and share no state.
 */
#include "run-program.hpp"

#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

namespace {

struct LauncherCase {
	const char *name;
	QStringList args;
	QString file;
	bool daemon;
	QString session;
	// Kept as text, as the scan returns it; no case turns it into a number.
	QString retries;
};

void PrintTo(const LauncherCase &c, std::ostream *os)
{
	*os << c.name;
}

class LauncherScanTest : public testing::TestWithParam<LauncherCase> {};

TEST_P(LauncherScanTest, ReadsTheLauncherArguments)
{
	const LauncherCase &c = GetParam();
	// The second argument is the folder that relative paths are resolved against. An absolute path
	// such as /srv/shows/late.psc comes back unchanged.
	const LauncherArguments result = scan_launcher_arguments(c.args, "/home/me/start");
	EXPECT_EQ(result.scene_collection_file.toStdString(), c.file.toStdString());
	EXPECT_EQ(result.started_by_daemon, c.daemon);
	EXPECT_EQ(result.daemon_session.toStdString(), c.session.toStdString());
	EXPECT_EQ(result.retry_limit.toStdString(), c.retries.toStdString());
}

// The marker has to match as a whole argument: with an x appended, the daemon flag stays false.
const QString daemon_marker = shared_values::k_launcher_command_type + shared_values::k_launcher_command_daemon;

// For an argument with equals signs the path is what follows the last one.
// --open=/srv/a=b/show.psc leaves b/show.psc, which is relative, so the result is
// /home/me/start/b/show.psc.
INSTANTIATE_TEST_SUITE_P(
	Arguments, LauncherScanTest,
	testing::Values(
		LauncherCase{"none", {"VeltoCast", "--multi"}, "", false, "", ""},
		LauncherCase{"windows_path_upper_case",
			     {"VeltoCast", "scenes\\Evening Show.PSC"},
			     "/home/me/start/scenes/Evening Show.PSC",
			     false,
			     "",
			     ""},
		LauncherCase{"absolute_path", {"/srv/shows/late.psc"}, "/srv/shows/late.psc", false, "", ""},
		LauncherCase{
			"psc_after_equals", {"--open=/srv/a=b/show.psc"}, "/home/me/start/b/show.psc", false, "", ""},
		LauncherCase{"running_path_last_equals", {"--running-path=a=b"}, "/home/me/start/b", false, "", ""},
		LauncherCase{"running_path_absolute", {"--running-path=/srv/x.json"}, "/srv/x.json", false, "", ""},
		LauncherCase{"running_path_case_differs", {"--Running-Path=/srv/x.json"}, "", false, "", ""},
		LauncherCase{"running_path_empty", {"--running-path="}, "", false, "", ""},
		LauncherCase{"last_file_wins",
			     {"/srv/first.psc", "--running-path=/srv/second.psc"},
			     "/srv/second.psc",
			     false,
			     "",
			     ""},
		LauncherCase{"daemon", {"VeltoCast", daemon_marker}, "", true, "", ""},
		LauncherCase{"daemon_marker_extended",
			     {daemon_marker + "x", shared_values::k_launcher_command_type + "1"},
			     "",
			     false,
			     "",
			     ""},
		LauncherCase{"daemon_values",
			     {daemon_marker, shared_values::k_launcher_command_log_velto_session + "{abc}",
			      shared_values::k_daemon_limit_retry_count + "3", "/srv/show.psc"},
			     "/srv/show.psc",
			     true,
			     "{abc}",
			     "3"}),
	[](const testing::TestParamInfo<LauncherCase> &info) { return std::string(info.param.name); });

} // namespace
