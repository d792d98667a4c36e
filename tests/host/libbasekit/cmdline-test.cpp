/*
 * Checks how a process's raw arguments are recorded, and how values are read from an argument list
 * by switch prefix, as text or as a 32-bit number. The record is shared by the whole process and
 * replaced by each new recording, so tests that read it set it first. The lookups take their list
 * as a parameter and need no recording. The switch texts are checked too, since prefix matching
 * works only while none begins another.
 */
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

TEST(BasekitCmdline, RecordsTheRawArguments)
{
	char arg0[] = "/opt/velto/VeltoCast";
	char arg1[] = "--type=daemon";
	char arg2[] = "--velto-session=\xec\x84\xb8\xec\x85\x98"; // Qt 6 reads local 8-bit text as UTF-8
	char *argv[] = {arg0, arg1, arg2, nullptr};

	vto_set_cmdline_args(3, argv);

	const QStringList args = vto_cmdline_args();
	ASSERT_EQ(args.size(), 3);
	EXPECT_EQ(args[0], QStringLiteral("/opt/velto/VeltoCast"));
	EXPECT_EQ(args[1], QStringLiteral("--type=daemon"));
	EXPECT_EQ(args[2], QString::fromUtf8("--velto-session=\xec\x84\xb8\xec\x85\x98"));
}

TEST(BasekitCmdline, RecordingAgainReplacesTheArguments)
{
	char a[] = "first";
	char b[] = "second";
	// Neither array ends in nullptr, so the count alone has to bound the reading.
	char *first[] = {a, b};
	char *second[] = {b};
	vto_set_cmdline_args(2, first);
	vto_set_cmdline_args(1, second);
	EXPECT_EQ(vto_cmdline_args(), QStringList{QStringLiteral("second")});
}

TEST(BasekitCmdline, DaemonMarkerIsTypeEqualsDaemon)
{
	// The watchdog and the program are separate builds; these strings are their wire contract.
	EXPECT_EQ(shared_values::k_launcher_command_type + shared_values::k_launcher_command_daemon,
		  QStringLiteral("--type=daemon"));
	EXPECT_EQ(shared_values::k_launcher_command_log_velto_session, QStringLiteral("--velto-session="));
	EXPECT_EQ(shared_values::k_launcher_command_log_sub_velto_session, QStringLiteral("--velto-sub-session="));
	EXPECT_EQ(shared_values::k_daemon_limit_retry_count, QStringLiteral("--daemon-retry-limit="));
}

TEST(BasekitCmdline, NoSwitchTextIsThePrefixOfAnother)
{
	// The daemon reads every argument by prefix.
	const QStringList switches{shared_values::k_launcher_command_type,
				   shared_values::k_launcher_command_log_velto_session,
				   shared_values::k_launcher_command_log_sub_velto_session,
				   shared_values::k_daemon_limit_retry_count,
				   shared_values::k_launcher_command_velto_pid,
				   shared_values::k_launcher_command_update_gcc,
				   shared_values::k_launcher_velto_version,
				   shared_values::k_launcher_command_update_file,
				   shared_values::k_daemon_parent_is_debugger};
	for (const QString &a : switches) {
		// An empty switch would be a prefix of every argument.
		EXPECT_FALSE(a.isEmpty());
		for (const QString &b : switches) {
			// Comparing addresses skips only the element itself, so two constants with the same
			// text still fail.
			if (&a != &b) {
				EXPECT_FALSE(b.startsWith(a)) << a.toStdString() << " / " << b.toStdString();
			}
		}
	}
}

TEST(BasekitCmdline, GetArgGivesTheRestOfTheFirstArgumentWithTheSwitch)
{
	struct Case {
		const char *label;
		QStringList args;
		bool found;
		QString value;
	};
	const Case cases[] = {
		{"value", {"prog", "--update-file=https://u.example/i.deb"}, true, "https://u.example/i.deb"},
		{"first wins", {"--update-file=a", "--update-file=b"}, true, "a"},
		{"empty value", {"--update-file="}, true, ""},
		{"absent", {"prog", "--type=3"}, false, "kept"},
		{"not at the start", {"x--update-file=a"}, false, "kept"},
		{"switch without its =", {"--update-file"}, false, "kept"},
	};
	for (const Case &c : cases) {
		// The preset value shows that a failed lookup leaves the output alone, while an empty
		// value after the switch counts as found and overwrites it.
		QString value = "kept";
		EXPECT_EQ(vto_cmdline_get_arg(c.args, "--update-file=", value), c.found) << c.label;
		EXPECT_EQ(value, c.value) << c.label;
	}
	QString value;
	// Every text starts with the empty string, yet an empty switch must match nothing.
	EXPECT_FALSE(vto_cmdline_get_arg({"anything"}, QString(), value));
}

struct UintCase {
	const char *label;
	QStringList args;
	// Empty when no argument parses, in which case the output must keep its preset value.
	std::optional<uint32_t> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UintCase. It makes failures show the label instead of a dump of the object.
void PrintTo(const UintCase &c, std::ostream *os)
{
	*os << c.label;
}

class BasekitCmdlineUint : public testing::TestWithParam<UintCase> {};

TEST_P(BasekitCmdlineUint, Parses)
{
	const UintCase &c = GetParam();
	// No case expects 7777, so an unwanted write cannot go unnoticed.
	uint32_t value = 7777;
	const bool found = vto_cmdline_get_uint32_arg(c.args, QStringLiteral("--daemon-retry-limit="), value);
	ASSERT_EQ(found, c.expected.has_value());
	if (c.expected)
		EXPECT_EQ(value, *c.expected);
	else
		EXPECT_EQ(value, 7777u) << "value must be left alone when nothing parses";
}

// Only plain decimal digits up to 4294967295 count; signs, blanks, hex and trailing text do not. A
// value that fails to parse does not end the search: "x" is passed over and the later 9 is taken.
const UintCase k_uint_cases[] = {
	{"plain", {"prog", "--daemon-retry-limit=5"}, 5u},
	{"zero", {"--daemon-retry-limit=0"}, 0u},
	{"max", {"--daemon-retry-limit=4294967295"}, std::numeric_limits<uint32_t>::max()},
	{"overflow", {"--daemon-retry-limit=4294967296"}, std::nullopt},
	{"negative", {"--daemon-retry-limit=-1"}, std::nullopt},
	{"plus_sign", {"--daemon-retry-limit=+1"}, std::nullopt},
	{"blank", {"--daemon-retry-limit= 1"}, std::nullopt},
	{"empty", {"--daemon-retry-limit="}, std::nullopt},
	{"trailing_text", {"--daemon-retry-limit=12abc"}, std::nullopt},
	{"hex", {"--daemon-retry-limit=0x10"}, std::nullopt},
	{"absent", {"prog", "--type=daemon"}, std::nullopt},
	{"prefix_mid_argument", {"x--daemon-retry-limit=3"}, std::nullopt},
	{"bad_then_good", {"--daemon-retry-limit=x", "--daemon-retry-limit=9"}, 9u},
	{"first_good_wins", {"--daemon-retry-limit=2", "--daemon-retry-limit=9"}, 2u},
};

// The labels become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BasekitCmdlineUint, testing::ValuesIn(k_uint_cases),
			 [](const testing::TestParamInfo<UintCase> &info) { return std::string(info.param.label); });

} // namespace
