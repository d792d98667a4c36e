/*
 * Checks that configuration paths come from a builder function installed by the front end, and are
 * empty when there is none or it fails. The builder is state of the whole process, so the fixture
 * removes it after each test.
 */
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string g_root;

// Returns the full length as snprintf does, even when the buffer was too small for it.
int build_under_root(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "%s/%s", g_root.c_str(), name);
}

int build_nothing(char *, size_t, const char *)
{
	return -1;
}

class BasekitConfigPath : public testing::Test {
protected:
	void TearDown() override { vto_set_config_path_builder(nullptr); }
};

TEST_F(BasekitConfigPath, EmptyWithoutABuilder)
{
	vto_set_config_path_builder(nullptr);
	EXPECT_TRUE(vto_config_path("VeltoCast/global.ini").isEmpty());
}

TEST_F(BasekitConfigPath, UsesTheBuilderOfTheFrontEnd)
{
	g_root = "/home/u/.config";
	vto_set_config_path_builder(build_under_root);
	EXPECT_EQ(vto_config_path("VeltoCast/global.ini"), QStringLiteral("/home/u/.config/VeltoCast/global.ini"));
	EXPECT_TRUE(vto_config_path(nullptr).isEmpty());
}

TEST_F(BasekitConfigPath, EmptyWhenTheBuilderFails)
{
	vto_set_config_path_builder(build_nothing);
	EXPECT_TRUE(vto_config_path("VeltoCast/global.ini").isEmpty());
}

TEST_F(BasekitConfigPath, PathsLongerThanTheFirstBufferComeWhole)
{
	// The path is 6 + 700 + 1 + 20 = 727 characters, so a result cut to a shorter buffer would
	// differ.
	g_root = "/home/" + std::string(700, 'd');
	vto_set_config_path_builder(build_under_root);
	const QString path = vto_config_path("VeltoCast/global.ini");
	EXPECT_EQ(path, QString::fromStdString(g_root + "/VeltoCast/global.ini"));
}

} // namespace
