#include <host-api/host-api.h>
#include <libbasekit/basekit.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

const char *translate_known(const char *key)
{
	if (std::strcmp(key, "Basic.Start") == 0)
		return "Start Streaming";
	return nullptr;
}

int build_config_path(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "/home/u/.config/%s", name);
}

class HostApi : public testing::Test {
protected:
	void TearDown() override
	{
		vto_set_translate_cb(nullptr);
		vto_set_config_path(nullptr);
	}
};

TEST_F(HostApi, TranslateFallsBackToTheKey)
{
	const char *key = "Basic.Stop";
	EXPECT_EQ(vto_translate(key), key) << "no callback yet";

	vto_set_translate_cb(translate_known);
	EXPECT_STREQ(vto_translate("Basic.Start"), "Start Streaming");
	EXPECT_EQ(vto_translate(key), key) << "callback knows no text";
	EXPECT_STREQ(vto_translate(nullptr), "");
}

TEST_F(HostApi, ConfigPathIsMinusOneWithoutACallback)
{
	char buffer[64] = "untouched";
	EXPECT_EQ(vto_get_config_path(buffer, sizeof(buffer), "VeltoCast/global.ini"), -1);
	EXPECT_TRUE(vto_config_path("VeltoCast/global.ini").isEmpty());
}

TEST_F(HostApi, ConfigPathReachesBasekitToo)
{
	vto_set_config_path(build_config_path);

	char buffer[256] = {};
	const int len = vto_get_config_path(buffer, sizeof(buffer), "VeltoCast/global.ini");
	ASSERT_GT(len, 0);
	EXPECT_STREQ(buffer, "/home/u/.config/VeltoCast/global.ini");
	EXPECT_EQ(vto_config_path("VeltoCast/global.ini"), QString::fromUtf8(buffer, len));

	vto_set_config_path(nullptr);
	EXPECT_TRUE(vto_config_path("VeltoCast/global.ini").isEmpty());
}

TEST_F(HostApi, ErrorHandlerKnowsNoCodesYet)
{
	VTOErrorHandler *handler = VTOErrorHandler::instance();
	ASSERT_NE(handler, nullptr);
	EXPECT_EQ(VTOErrorHandler::instance(), handler);

	QString text = QStringLiteral("kept");
	EXPECT_FALSE(handler->getTranslateString(QStringLiteral("E1001"), text));
	EXPECT_FALSE(handler->getTranslateString(QString(), text));
	EXPECT_EQ(text, QStringLiteral("kept"));
}

} // namespace
