/*
 * Pins the mapping between init codes, process exit statuses and code names. One table drives the
 * round trip through the three lookup functions, and separate tests cover values outside the
 * table. The death tests then end a child process for real and check the status its parent sees.
 */
#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QFile>

#include <cstdio>

namespace {

// One row of the mapping: the init code, the exit status it must become, and the name that is both
// the expected string and the test's label.
struct CodeCase {
	unsigned code;
	int status;
	const char *name;
};

void PrintTo(const CodeCase &c, std::ostream *os)
{
	*os << c.name;
}

// The statuses are written out as numbers because other processes see them: changing one here
// changes what a parent process can tell from an exit.
constexpr CodeCase k_codes[] = {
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
	{VTOCode::exit_timeout, 101, "exit_timeout"},
	{VTOCode::engine_crash, 201, "engine_crash"},
};

class BasekitInitCodeRoundTrip : public testing::TestWithParam<CodeCase> {};

TEST_P(BasekitInitCodeRoundTrip, StatusNameAndBackAgree)
{
	const CodeCase &c = GetParam();
	EXPECT_EQ(vto_exit_status_for_code(c.code), c.status);
	// The way back only works while no two codes share a status.
	EXPECT_EQ(vto_code_for_exit_status(c.status), c.code);
	EXPECT_EQ(vto_get_init_exit_code_str(c.code), QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(AllCodes, BasekitInitCodeRoundTrip, testing::ValuesIn(k_codes),
			 [](const testing::TestParamInfo<CodeCase> &info) { return std::string(info.param.name); });

// A code outside the table has an empty name, and its status is its low byte: 0x2345 gives 0x45.
// Different unknown codes can therefore end in the same status.
TEST(BasekitInitCodes, UnknownCodesHaveNoNameAndAMaskedStatus)
{
	EXPECT_EQ(vto_get_init_exit_code_str(0x1011), QString());
	EXPECT_EQ(vto_get_init_exit_code_str(0), QString());
	EXPECT_EQ(vto_exit_status_for_code(0x1011), 0x11);
	EXPECT_EQ(vto_exit_status_for_code(0x2345), 0x45);
	// The engine-crash low byte must not stand for it.
	EXPECT_EQ(vto_exit_status_for_code(0x1301), 0x01);
	EXPECT_EQ(vto_exit_status_for_code(0x1102), 0x02);
}

TEST(BasekitInitCodes, StatusesThatAreNoneOfOursGiveNoCode)
{
	// These are the neighbours of the known statuses, such as 17 after 16 and 200 and 202 around
	// 201, and values that do not fit in a byte. Zero as the result means that there is no code.
	for (int status : {0, 17, 200, 202, 255, -1, 0x1001})
		EXPECT_EQ(vto_code_for_exit_status(status), 0u) << status;
}

TEST(BasekitInitCodesDeathTest, TerminateExitsWithTheStatusAndFlushesStdout)
{
	// The death-test child runs this body again; it shares our temporary HOME only.
	const QByteArray out_path = (vto::test::tempHome() + QStringLiteral("/terminate-stdout.txt")).toLocal8Bit();

	// The statement runs in the child, so the parent's stdout is not redirected. If the file can't
	// be opened, the child leaves with 99 and the test fails on the status instead of on a missing
	// text.
	EXPECT_EXIT(
		{
			if (!freopen(out_path.constData(), "w", stdout))
				_exit(99);
			// Fully buffered once redirected to a file: lost unless flushed.
			setvbuf(stdout, nullptr, _IOFBF, 4096);
			fputs("pending line", stdout);
			vto_process_terminate(VTOCode::already_running);
		},
		testing::ExitedWithCode(16), "");

	// The parent reads what the child wrote; both know the path because it was made before the
	// child started.
	QFile out(QString::fromLocal8Bit(out_path));
	ASSERT_TRUE(out.open(QIODevice::ReadOnly));
	EXPECT_EQ(out.readAll(), QByteArray("pending line"));
}

TEST(BasekitInitCodesDeathTest, EngineCrashTerminatesWith201)
{
	EXPECT_EXIT(vto_process_terminate(VTOCode::engine_crash), testing::ExitedWithCode(201), "");
}

} // namespace
