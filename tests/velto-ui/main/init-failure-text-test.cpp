#include "main/init-failure-text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(InitFailureText, EveryCodeHasItsText)
{
	const struct {
		unsigned code;
		const char *text;
	} cases[] = {
		{0x1001, "Failed to initialize, common error."},
		{0x1002, "Failed to initialize, not support engine driver."},
		{0x1003, "Failed to initialize, engine param error."},
		{0x1004, "Failed to initialize, not support dx version."},
		{0x1005, "Failed to initialize, failed init global config."},
		{0x1006, "Failed to initialize, failed create profile directory."},
		{0x1007, "Failed to initialize, not fond locale files."},
		{0x1008, "Failed to initialize, failed open locale file."},
		{0x1009, "Failed to initialize, failed load theme."},
		{0x100A, "Failed to initialize, failed load locale."},
		{0x100B, "Failed to initialize, failed init application bunndle."},
		{0x100C, "Failed to initialize, failed create user directory."},
		{0x100D, "Failed to initialize, unknown exception."},
		{0x100E, "Failed to initialize, fasoo reason."},
		{0x100F, ""},
		{0x1010, "velto is already running."},
		{0x1201, ""},
		{0x1000, ""},
		{0, ""},
	};
	for (const auto &c : cases)
		EXPECT_EQ(init_failure_text(c.code).toStdString(), c.text) << std::hex << c.code;
}

} // namespace
