/*
 * Builds a folder tree like the system's list of network interfaces, one "address" file per name,
 * and checks which hardware address is picked from it.
 */
#include <libbasekit/basekit-testing.h>
#include <libbasekit/basekit.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDir>

namespace {

class BasekitLocalMac : public testing::Test {
protected:
	void SetUp() override { net_ = vto::test::makeTempDir(QStringLiteral("net")); }

	// The address ends in a newline, as in the real files, and the result must come back without
	// it.
	void addInterface(const QString &name, const QByteArray &address)
	{
		ASSERT_TRUE(vto::test::writeFile(net_ + QLatin1Char('/') + name + QStringLiteral("/address"), address));
	}

	QString net_;
};

// In name order br0 has no address, eth0 is all zeros and lo is passed over despite its usable
// address, so wlp2s0 wins before wwan0 is reached.
TEST_F(BasekitLocalMac, FirstRealInterfaceByName)
{
	addInterface(QStringLiteral("lo"), "00:11:22:33:44:55\n");
	addInterface(QStringLiteral("eth0"), "00:00:00:00:00:00\n");
	ASSERT_TRUE(QDir().mkpath(net_ + QStringLiteral("/br0"))); // no address file
	addInterface(QStringLiteral("wlp2s0"), "a4:5e:60:c1:0d:7f\n");
	addInterface(QStringLiteral("wwan0"), "02:00:00:00:00:01\n");

	EXPECT_EQ(vto_get_local_mac_in(net_), QStringLiteral("a4:5e:60:c1:0d:7f"));
}

TEST_F(BasekitLocalMac, EmptyWhenOnlyLoopbackOrZeros)
{
	addInterface(QStringLiteral("lo"), "00:00:00:00:00:00\n");
	addInterface(QStringLiteral("dummy0"), "00:00:00:00:00:00\n");
	EXPECT_EQ(vto_get_local_mac_in(net_), QString());
	// A folder that doesn't exist gives an empty string too, just like one without a usable
	// address.
	EXPECT_EQ(vto_get_local_mac_in(net_ + QStringLiteral("/missing")), QString());
}

} // namespace
