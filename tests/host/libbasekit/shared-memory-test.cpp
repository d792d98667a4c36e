#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdlib>

namespace {

// Each test process has a HOME of its own, so its blocks are its own too.
QString unique_key(const char *name)
{
	return QStringLiteral("basekit-test-%1-%2").arg(QString::fromLatin1(name)).arg(vto_current_process_id());
}

TEST(BasekitSharedMemory, ALaterWriteReplacesTheWholeText)
{
	const QString key = unique_key("replace");
	EXPECT_EQ(vto_get_temp_sharememory(key), QByteArray());
	ASSERT_TRUE(vto_set_temp_sharememory(key, "over"));
	EXPECT_EQ(vto_get_temp_sharememory(key), "over");
	ASSERT_TRUE(vto_set_temp_sharememory(key, "x"));
	EXPECT_EQ(vto_get_temp_sharememory(key), "x");
}

TEST(BasekitSharedMemory, AnotherConfigurationFolderSeesNothing)
{
	const QString key = unique_key("folder");
	ASSERT_TRUE(vto_set_temp_sharememory(key, "over"));
	const QByteArray own = qgetenv("XDG_CONFIG_HOME");
	qputenv("XDG_CONFIG_HOME", vto::test::makeTempDir("other-config").toUtf8());
	EXPECT_EQ(vto_get_temp_sharememory(key), QByteArray());
	qputenv("XDG_CONFIG_HOME", own);
	EXPECT_EQ(vto_get_temp_sharememory(key), "over");
}

TEST(BasekitSharedMemory, TextsThatDoNotFitAreRefused)
{
	const QString key = unique_key("size");
	ASSERT_TRUE(vto_set_temp_sharememory(key, "kept"));
	EXPECT_FALSE(vto_set_temp_sharememory(key, QByteArray(4096, 'a')));
	EXPECT_EQ(vto_get_temp_sharememory(key), "kept");
	EXPECT_TRUE(vto_set_temp_sharememory(key, QByteArray(4095, 'b')));
	EXPECT_EQ(vto_get_temp_sharememory(key).size(), 4095);
}

} // namespace
