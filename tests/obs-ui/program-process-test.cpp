// The built program, run as a user would.

#include "launch-switches.hpp"

#include <libbasekit/basekit.h>

#include <obs.h>

#include <harness/process.h>
#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <vector>

using namespace std::chrono_literals;
using Record = nlohmann::ordered_json;

namespace {

// Upper limit for each run of the program; the tests assert that timedOut is false, so a start
// that hangs ends as a failure.
constexpr auto k_bound = 60s;

QStringList log_files(const QString &folder)
{
	// A folder that does not exist gives an empty list, not an error, which lets run_log report it
	// as a wrong count.
	QStringList files;
	for (const QFileInfo &info : QDir(folder).entryInfoList({"*.log"}, QDir::Files))
		files << info.absoluteFilePath();
	return files;
}

// Each line of the log is one JSON object of its own. Blank lines are skipped, a file that cannot
// be opened gives no records, and a malformed line makes parse throw, which fails the running
// test.
std::vector<Record> records_of(const QString &path)
{
	std::vector<Record> records;
	std::ifstream in(path.toStdString());
	for (std::string line; std::getline(in, line);)
		if (!line.empty())
			records.push_back(Record::parse(line));
	return records;
}

// The only log of a run, read back.
std::vector<Record> run_log(const QString &folder)
{
	const QStringList files = log_files(folder);
	// EXPECT because ASSERT cannot be used in a function that returns a value. With no file the
	// callers get no records and fail on their own lookups; with several, the first is still read.
	EXPECT_EQ(files.size(), 1) << folder.toStdString();
	return files.isEmpty() ? std::vector<Record>{} : records_of(files.first());
}

// The result points into the given vector, so the caller must keep that vector alive and unchanged
// while using it.
const Record *find_message(const std::vector<Record> &records, const std::string &prefix)
{
	// rfind with position 0 tries only the start of the message, and a record without a message
	// counts as an empty one.
	for (const Record &record : records)
		if (record.value("message", "").rfind(prefix, 0) == 0)
			return &record;
	return nullptr;
}

void expect_startup_lines(const std::vector<Record> &records)
{
	const Record *banner =
		find_message(records, "============================ VELTO APP Startup ============================");
	// A failed ASSERT leaves only this helper; the calling test carries on with its next line.
	ASSERT_NE(banner, nullptr);
	EXPECT_EQ((*banner)["module"], "main/main-frame");
	const Record *session = find_message(records, "velto session = ");
	ASSERT_NE(session, nullptr);
	// The identifier is taken from the record itself, so the check is that both places agree: with
	// "abc" in global, the message must begin "velto session = abc,", then a tab and "velto
	// subSession = ".
	const std::string session_id = (*session)["global"]["veltoSession"];
	EXPECT_EQ((*session)["message"].get<std::string>().rfind(
			  "velto session = " + session_id + ",\tvelto subSession = ", 0),
		  0u);
	EXPECT_EQ((*session)["global"]["OSType"], "Linux");
}

QString user_logs()
{
	return qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast/logs";
}

// The label, then the engine's version without the platform.
std::string expected_version_line()
{
	return std::string("VeltoCast - ") + obs_get_version_string() + "\n";
}

struct ExitSwitchCase {
	const char *name;
	// Two rows mix switches: "-V --help" must print the version, not the help, and "--multi -h"
	// must still print the help.
	QStringList args;
	bool help;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failures then show the row's name.
void PrintTo(const ExitSwitchCase &c, std::ostream *os)
{
	*os << c.name;
}

class ExitSwitchTest : public testing::TestWithParam<ExitSwitchCase> {};

TEST_P(ExitSwitchTest, PrintsAndExitsAfterTheStartupLines)
{
	const auto result = vto::test::runProcess(vto::test::programPath(), GetParam().args, k_bound);
	ASSERT_TRUE(result.started);
	ASSERT_FALSE(result.timedOut);
	EXPECT_FALSE(result.crashed);
	EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();

	if (!GetParam().help) {
		EXPECT_EQ(result.out.toStdString(), expected_version_line());
	} else {
		// The text is compared with the function the program shares, so the two literals below pin
		// wording that would otherwise change on both sides at once.
		EXPECT_EQ(result.out.toStdString(), help_text());
		EXPECT_TRUE(result.out.contains("\n--portable, -p: Use portable mode.\n"));
		EXPECT_TRUE(result.out.startsWith("--help, -h: Get list of available commands.\n"));
	}
	expect_startup_lines(run_log(user_logs()));
}

INSTANTIATE_TEST_SUITE_P(Switches, ExitSwitchTest,
			 testing::Values(ExitSwitchCase{"version", {"--version"}, false},
					 ExitSwitchCase{"version_short", {"-V", "--help"}, false},
					 ExitSwitchCase{"help", {"--help"}, true},
					 ExitSwitchCase{"help_short", {"--multi", "-h"}, true}),
			 [](const testing::TestParamInfo<ExitSwitchCase> &info) {
				 // GoogleTest accepts only letters, digits and underscores here, and each row
				 // needs a different name.
				 return std::string(info.param.name);
			 });

TEST(ProgramProcess, UnwritableLogFolderIsReportedAndTheSwitchStillWorks)
{
	// A plain file where the product folder should be.
	ASSERT_TRUE(vto::test::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/VeltoCast", "not a folder"));
	const auto result = vto::test::runProcess(vto::test::programPath(), {"--version"}, k_bound);
	ASSERT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitCode, 0);
	EXPECT_EQ(result.out.toStdString(), expected_version_line());
	// The failure is told on standard error alone, leaving standard output exactly the version
	// line checked above.
	EXPECT_TRUE(result.err.contains("VeltoCast: cannot write the log folder " + user_logs().toUtf8()))
		<< result.err.toStdString();
}

TEST(ProgramProcess, PortableMarkerBesideACopiedProgramMovesTheLog)
{
	const QString root = vto::test::makeTempDir("portable");
	ASSERT_TRUE(QDir().mkpath(root + "/bin/64bit"));
	// A copy, not a link: the program finds its folder through /proc/self/exe.
	ASSERT_TRUE(QFile::copy(vto::test::programPath(), root + "/bin/64bit/VeltoCast"));
	ASSERT_TRUE(vto::test::writeFile(root + "/portable_mode", {}));
	// A working directory apart from the program's folder shows which of the two the portable path
	// is built from: a config folder here would mean the wrong one.
	const QString elsewhere = vto::test::makeTempDir("cwd");

	const auto result = vto::test::runProcess(root + "/bin/64bit/VeltoCast", {"--version"}, k_bound,
						  QProcessEnvironment::systemEnvironment(), elsewhere);
	ASSERT_FALSE(result.timedOut);
	EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();

	expect_startup_lines(run_log(root + "/config/VeltoCast/logs"));
	// The log must have moved, not been written twice.
	EXPECT_FALSE(QFileInfo::exists(user_logs()));
	EXPECT_FALSE(QFileInfo::exists(elsewhere + "/config"));
}

// One environment that stops the start, and what must be seen of it. The reason and exitLine texts
// are matched as prefixes, but message must equal the whole logged message.
struct FailedStartCase {
	const char *name;
	std::vector<std::pair<QString, QString>> set;
	QStringList unset;
	const char *reason; // the error record logged before the failure
	unsigned code;
	const char *launchFailed;
	const char *message;
	const char *exitLine;
};

void PrintTo(const FailedStartCase &c, std::ostream *os)
{
	*os << c.name;
}

class FailedStartTest : public testing::TestWithParam<FailedStartCase> {};

TEST_P(FailedStartTest, EndsOnItsOwnWithTheCodeLogged)
{
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	// Removal comes first, so a name listed in both unset and set would end up set.
	for (const QString &name : GetParam().unset)
		env.remove(name);
	for (const auto &[name, value] : GetParam().set)
		env.insert(name, value);

	const auto result = vto::test::runProcess(vto::test::programPath(), {"--multi"}, k_bound, env);
	ASSERT_TRUE(result.started);
	ASSERT_FALSE(result.timedOut);
	EXPECT_FALSE(result.crashed) << result.err.toStdString();
	// The status is derived from the code; the rows' exit lines pair 0x1001 with status 1 and
	// 0x100f with 15.
	EXPECT_EQ(result.exitCode, vto_exit_status_for_code(GetParam().code)) << result.err.toStdString();

	// Kept in a variable because the pointer from find_message below refers to its elements.
	const auto records = run_log(user_logs());
	expect_startup_lines(records);
	EXPECT_NE(find_message(records, GetParam().reason), nullptr);
	const Record *failed = find_message(records, "failed to initialize, ");
	ASSERT_NE(failed, nullptr);
	EXPECT_EQ((*failed)["level"], "error");
	EXPECT_EQ((*failed)["module"], "main/main-frame");
	EXPECT_EQ((*failed)["fields"]["launchFailed"], GetParam().launchFailed);
	EXPECT_EQ((*failed)["message"], GetParam().message);
	EXPECT_NE(find_message(records, GetParam().exitLine), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Environments, FailedStartTest,
			 testing::Values(FailedStartCase{"no_display",
							 {},
							 {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
							 "no display",
							 VTOCode::common,
							 "0x1001common",
							 "failed to initialize, Failed to initialize, common error.",
							 "exit code 0x1001 (common), exit status 1"},
					 // Without an X server the engine cannot start its renderer.
					 FailedStartCase{"offscreen_without_engine",
							 {{"QT_QPA_PLATFORM", "offscreen"}},
							 {"DISPLAY", "WAYLAND_DISPLAY"},
							 "start obs config failed",
							 VTOCode::failed_main_view,
							 "0x100ffailed_main_view",
							 "failed to initialize, ",
							 "exit code 0x100f (failed_main_view), exit status 15"}),
			 [](const testing::TestParamInfo<FailedStartCase> &info) {
				 return std::string(info.param.name);
			 });

} // namespace
