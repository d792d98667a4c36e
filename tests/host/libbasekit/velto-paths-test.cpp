// The studio's data sub-folders and the address it reports as its own.

#include <libbasekit/basekit.h>
#include <libbasekit/velto-paths.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>

#include <cstdio>

namespace {

QByteArray g_pathsRoot;

int build_in_root(char *buffer, size_t size, const char *name)
{
	return snprintf(buffer, size, "%s/%s", g_pathsRoot.constData(), name);
}

class VeltoSubpath : public testing::Test {
protected:
	void SetUp() override
	{
		g_pathsRoot = vto::test::makeTempDir("config").toUtf8();
		vto_set_config_path_builder(build_in_root);
	}
	void TearDown() override { vto_set_config_path_builder(nullptr); }
};

TEST_F(VeltoSubpath, MadeOwnerOnlyBelowTheStudiosFolder)
{
	const QString expected = QString::fromUtf8(g_pathsRoot) + "/VeltoCast/updates";
	EXPECT_EQ(vto_get_velto_subpath("updates", false), expected);
	EXPECT_FALSE(QFileInfo::exists(expected)) << "not made unless asked";
	EXPECT_EQ(vto_get_velto_subpath("updates", true), expected);
	const QFileInfo info(expected);
	ASSERT_TRUE(info.isDir());
	EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
		  QFile::Permissions());
	EXPECT_EQ(vto_get_velto_subpath("a/b", true), QString::fromUtf8(g_pathsRoot) + "/VeltoCast/a/b");
}

TEST_F(VeltoSubpath, NamesLeavingTheFolderAreRefused)
{
	for (const char *name : {"", "..", "../x", "a/../../x", "/etc"}) {
		SCOPED_TRACE(name);
		EXPECT_TRUE(vto_get_velto_subpath(QString::fromLatin1(name), true).isEmpty());
	}
	EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(g_pathsRoot) + "/x"));
}

TEST(LocalIp, AnIPv4AddressThatIsNotLoopbackUnlessThereIsNone)
{
	const QString ip = vto_get_local_ip();
	const QHostAddress address(ip);
	ASSERT_FALSE(address.isNull()) << ip.toStdString();
	EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
	QList<QHostAddress> up;
	for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
		if ((i.flags() & QNetworkInterface::IsUp) && !(i.flags() & QNetworkInterface::IsLoopBack))
			for (const QNetworkAddressEntry &e : i.addressEntries())
				if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
					up.append(e.ip());
	if (up.isEmpty())
		EXPECT_EQ(ip, "127.0.0.1");
	else
		EXPECT_TRUE(up.contains(address)) << ip.toStdString();
}

} // namespace
