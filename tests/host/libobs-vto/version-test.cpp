/*
 * Checks that the version text is empty until set, then joins four numbers with dots in a buffer
 * whose address stays the same across updates.
 */
#include <libobs-vto/vto-obs.h>

#include <gtest/gtest.h>

namespace {

TEST(ObsVtoVersion, EmptyUntilSetThenDotted)
{
	const char *before = vto_get_velto_version_string();
	ASSERT_NE(before, nullptr);
	EXPECT_STREQ(before, "");

	vto_update_velto_version(4, 4, 2, 618);
	EXPECT_STREQ(vto_get_velto_version_string(), "4.4.2.618");

	vto_update_velto_version(10, 0, 12, 2001);
	EXPECT_STREQ(vto_get_velto_version_string(), "10.0.12.2001");
	EXPECT_STREQ(before, "10.0.12.2001") << "callers keep the pointer";
}

} // namespace
