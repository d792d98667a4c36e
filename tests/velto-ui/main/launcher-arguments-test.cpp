#include "main/launcher-arguments.hpp"

#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

void parse(std::vector<std::string> args)
{
	args.insert(args.begin(), "VeltoCast");
	std::vector<char *> argv;
	for (std::string &arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	parse_launcher_arguments(static_cast<int>(args.size()), argv.data());
}

std::string session_arg(const std::string &value)
{
	return shared_values::k_launcher_command_log_velto_session.toStdString() + value;
}

std::string sub_session_arg(const std::string &value)
{
	return shared_values::k_launcher_command_log_sub_velto_session.toStdString() + value;
}

bool is_braced_uuid(const std::string &text)
{
	static const std::regex uuid("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}");
	return std::regex_match(text, uuid);
}

TEST(LauncherArguments, TakesBothIdentifiersFromTheDaemon)
{
	parse({"--portable", session_arg("daemon-session"), sub_session_arg("daemon-sub")});
	EXPECT_EQ(log_session_id(), "daemon-session");
	EXPECT_EQ(log_sub_session_id(), "daemon-sub");
}

TEST(LauncherArguments, LaterSwitchesOverrideEarlierOnes)
{
	parse({session_arg("first"), sub_session_arg("sub-first"), session_arg("second"),
	       sub_session_arg("sub-second")});
	EXPECT_EQ(log_session_id(), "second");
	EXPECT_EQ(log_sub_session_id(), "sub-second");
}

TEST(LauncherArguments, WithoutSwitchesMakesTwoDifferentUuids)
{
	parse({"--multi"});
	const std::string session = log_session_id();
	const std::string sub_session = log_sub_session_id();
	EXPECT_TRUE(is_braced_uuid(session)) << session;
	EXPECT_TRUE(is_braced_uuid(sub_session)) << sub_session;
	EXPECT_NE(session, sub_session);

	parse({});
	EXPECT_NE(log_session_id(), session);
}

TEST(LauncherArguments, AMissingIdentifierIsMadeFreshAndAnEmptyOneCountsAsMissing)
{
	parse({session_arg("given"), sub_session_arg("")});
	EXPECT_EQ(log_session_id(), "given");
	EXPECT_TRUE(is_braced_uuid(log_sub_session_id()));
}

TEST(LauncherArguments, SwitchTextIsCaseSensitive)
{
	std::string upper = session_arg("x");
	for (char &c : upper)
		c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
	parse({upper});
	EXPECT_TRUE(is_braced_uuid(log_session_id()));
}

} // namespace
