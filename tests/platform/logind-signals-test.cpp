// logind's announcements over a private bus of the test's own, with a
// stand-in login manager that owns logind's name.

#include <platform/logind-signals.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QSignalSpy>

#include <poll.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using vto::platform::LogindSignals;

namespace {

// The fake manager and the announcements use the same name, path and interface. FakeManager
// repeats the interface as a literal, since its class info is read by moc.
const QString k_name = QStringLiteral("org.freedesktop.login1");
const QString k_path = QStringLiteral("/org/freedesktop/login1");
const QString k_interface = QStringLiteral("org.freedesktop.login1.Manager");

// A bus daemon with a configuration of its own, ended with the test.
class PrivateBus {
public:
	// Starts the daemon and reads its address. Each early return leaves the address empty, and the
	// fixture's SetUp turns that into a failure, since a constructor cannot use ASSERT.
	PrivateBus()
	{
		// The process needs the application object, made before the fixture's SetUp.
		vto::test::app();
		const QString dir = vto::test::makeTempDir(QStringLiteral("bus"));
		const QString config = dir + QStringLiteral("/bus.conf");
		// A session bus that lets anyone own any name (the manager's among them).
		const QByteArray text =
			QStringLiteral(
				"<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
				" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
				"<busconfig>\n"
				"  <type>session</type>\n"
				"  <listen>unix:path=%1/socket</listen>\n"
				"  <auth>EXTERNAL</auth>\n"
				"  <policy context=\"default\">\n"
				"    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
				"    <allow eavesdrop=\"true\"/>\n"
				"    <allow own=\"*\"/>\n"
				"  </policy>\n"
				"</busconfig>\n")
				.arg(dir)
				.toUtf8();
		if (!vto::test::writeFile(config, text))
			return;
		// With --nofork the daemon stays the direct child of this QProcess, so that killing the
		// child ends the bus. With --print-address=1 it writes its address to standard output.
		daemon.start(QStringLiteral("dbus-daemon"),
			     {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
			      QStringLiteral("--print-address=1")});
		if (!daemon.waitForStarted(5000))
			return;
		// The address is one line. If it does not come in time, readLine gives nothing and the
		// address stays empty.
		vto::test::waitUntil([&] { return daemon.canReadLine(); }, 5s);
		address = QString::fromUtf8(daemon.readLine()).trimmed();
	}
	~PrivateBus()
	{
		// The wait after the kill lets the child end before the QProcess member is destroyed.
		daemon.kill();
		daemon.waitForFinished(5000);
	}

	// Opens a further connection to the private bus. Qt keeps connections by name for the whole
	// process and hands back an existing one when a name is used again, so each name is noted for
	// disconnectAll.
	QDBusConnection connect(const QString &name)
	{
		names.push_back(name);
		return QDBusConnection::connectToBus(address, name);
	}
	// Lets the next test use the same names: without this, "manager" or "watcher" could give it
	// the connection to a bus that has ended.
	void disconnectAll()
	{
		for (const QString &name : names)
			QDBusConnection::disconnectFromBus(name);
	}

	// Empty when the daemon did not start or did not tell its address.
	QString address;

private:
	QProcess daemon;
	std::vector<QString> names;
};

// The login manager's Inhibit: hands out the write end of a pipe, so that
// the test sees the hold end when the read end reports a hang-up.
class FakeManager : public QDBusAbstractAdaptor {
	Q_OBJECT
	Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
	explicit FakeManager(QObject *parent) : QDBusAbstractAdaptor(parent) {}
	~FakeManager() override
	{
		for (int fd : readEnds)
			close(fd);
	}

	// The four arguments of one Inhibit call, in the order they arrive.
	struct Request {
		QString what, who, why, mode;
	};
	std::vector<Request> requests;
	// Entry i belongs to requests[i] as long as each pipe call succeeded. The fake owns these
	// descriptors and closes them in its destructor.
	std::vector<int> readEnds;

public slots:
	QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
					const QString &mode)
	{
		requests.push_back({what, who, why, mode});
		int ends[2];
		// The request is already recorded here, but the caller gets an invalid descriptor and no
		// read end is added.
		if (pipe(ends) != 0)
			return {};
		readEnds.push_back(ends[0]);
		QDBusUnixFileDescriptor handed(ends[1]);
		// While this end stayed open, the read end could not report a hang-up, even after the
		// receiver had closed its copy.
		close(ends[1]); // the descriptor object keeps its own copy
		return handed;
	}
};

// True once nobody holds the write end any more.
bool hung_up(int readEnd)
{
	// The zero timeout makes this a look, not a wait. An open pipe into which nothing was written
	// gives 0 from poll, which means that the hold is still there.
	pollfd p{readEnd, POLLIN, 0};
	if (poll(&p, 1, 0) != 1)
		return false;
	char byte;
	// A pipe without writers shows as POLLHUP, or as a read of 0 bytes, which is the end of the
	// file.
	return (p.revents & POLLHUP) || read(readEnd, &byte, 1) == 0;
}

// Each test gets a bus, a fake manager and a watcher of its own. The manager owns logind's name
// and has its object in place before the watcher connects, so the watcher finds a login manager
// from the start.
class LogindSignalsTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
		manager = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("manager")));
		ASSERT_TRUE(manager->isConnected());
		ASSERT_TRUE(manager->registerService(k_name));
		// registerObject exports the adaptors of an object by default, so a plain QObject is
		// enough here. It is the parent of the fake and deletes it.
		managerObject = std::make_unique<QObject>();
		fake = new FakeManager(managerObject.get());
		ASSERT_TRUE(manager->registerObject(k_path, managerObject.get()));
		watcher = std::make_unique<LogindSignals>(bus.connect(QStringLiteral("watcher")));
		ASSERT_TRUE(watcher->isListening());
	}
	void TearDown() override
	{
		// The watcher goes first, while its connection is still open, and the names are dropped
		// after it.
		watcher.reset();
		bus.disconnectAll();
	}

	// Sends one of logind's signals from the given connection. Path and interface are the same for
	// each sender, so a receiver can tell a real announcement from a false one by the sender
	// alone.
	void announce(QDBusConnection &from, const char *member, bool starting)
	{
		QDBusMessage signal = QDBusMessage::createSignal(k_path, k_interface, QString::fromLatin1(member));
		// logind sends true before the shutdown or sleep begins and false once it is over.
		signal << starting;
		ASSERT_TRUE(from.send(signal));
	}

	// Declared first and so destroyed last: the daemon is still running while the members below
	// are taken down.
	PrivateBus bus;
	std::unique_ptr<QDBusConnection> manager;
	std::unique_ptr<QObject> managerObject;
	FakeManager *fake = nullptr;
	std::unique_ptr<LogindSignals> watcher;
};

TEST_F(LogindSignalsTest, EachAnnouncementArrivesWithItsFlag)
{
	QSignalSpy shutdown(watcher.get(), &LogindSignals::prepareForShutdown);
	QSignalSpy sleep(watcher.get(), &LogindSignals::prepareForSleep);

	const struct {
		const char *member;
		bool starting;
		QSignalSpy *spy;
	} cases[] = {
		{"PrepareForSleep", true, &sleep},
		{"PrepareForSleep", false, &sleep},
		{"PrepareForShutdown", true, &shutdown},
		{"PrepareForShutdown", false, &shutdown},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.member) + (c.starting ? " true" : " false"));
		// Each spy gets two announcements, so the wait has to be for more than were there before
		// this one.
		const qsizetype before = c.spy->count();
		announce(*manager, c.member, c.starting);
		ASSERT_TRUE(vto::test::waitUntil([&] { return c.spy->count() > before; }, 5s));
		EXPECT_EQ(c.spy->last().at(0).toBool(), c.starting);
	}
	// Four sent and four received in all: none of them also set off the other signal.
	EXPECT_EQ(shutdown.count() + sleep.count(), 4);
}

TEST_F(LogindSignalsTest, AnAnnouncementFromAnyoneButTheLoginManagerIsIgnored)
{
	QSignalSpy shutdown(watcher.get(), &LogindSignals::prepareForShutdown);
	// The stranger is on the same bus and sends the same path, interface and member, but it does
	// not own logind's name.
	QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
	ASSERT_TRUE(stranger.isConnected());
	announce(stranger, "PrepareForShutdown", true);
	// The manager's own announcement comes after the stranger's on the bus.
	announce(*manager, "PrepareForShutdown", false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return shutdown.count() > 0; }, 5s));
	// The two announcements differ in their flag, so a single false shows that the one received
	// was the manager's. The stranger's would have read true.
	ASSERT_EQ(shutdown.count(), 1);
	EXPECT_FALSE(shutdown.first().at(0).toBool());
}

TEST_F(LogindSignalsTest, TheHoldIsTakenLetGoAtTheAnnouncementAndTakenAgainAfterTheWakeUp)
{
	// The hold comes with the manager's reply over the bus, so the test waits for isHoldingBack
	// before it looks at the request.
	watcher->holdBack(QStringLiteral("VeltoCast"), QStringLiteral("record the session end"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return watcher->isHoldingBack(); }, 5s));
	// A single call asks for both shutdown and sleep, with "delay" as the mode: the hold puts the
	// event off for a while and does not forbid it.
	ASSERT_EQ(fake->requests.size(), 1u);
	EXPECT_EQ(fake->requests[0].what, "shutdown:sleep");
	EXPECT_EQ(fake->requests[0].who, "VeltoCast");
	EXPECT_EQ(fake->requests[0].why, "record the session end");
	EXPECT_EQ(fake->requests[0].mode, "delay");
	const int firstHold = fake->readEnds[0];
	EXPECT_FALSE(hung_up(firstHold));

	// The receivers run before the hold is let go.
	bool heldWhileTold = false;
	// Looks at the hold from inside the signal. The later announcement with false leaves
	// heldWhileTold as it was.
	QObject::connect(watcher.get(), &LogindSignals::prepareForSleep, [&](bool starting) {
		if (starting)
			heldWhileTold = watcher->isHoldingBack() && !hung_up(firstHold);
	});
	announce(*manager, "PrepareForSleep", true);
	// The hang-up shows that the descriptor itself was closed, which is what logind would see.
	// isHoldingBack alone would only tell what the watcher believes.
	ASSERT_TRUE(vto::test::waitUntil([&] { return hung_up(firstHold); }, 5s));
	EXPECT_TRUE(heldWhileTold);
	EXPECT_FALSE(watcher->isHoldingBack());

	announce(*manager, "PrepareForSleep", false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return watcher->isHoldingBack(); }, 5s));
	// The hold after the wake-up is a new Inhibit call with a new pipe, so it is the second read
	// end that has to be open now.
	ASSERT_EQ(fake->requests.size(), 2u);
	EXPECT_FALSE(hung_up(fake->readEnds[1]));
}

TEST(LogindSignalsWithoutBus, ListensToNothingAndHoldsNothing)
{
	vto::test::app();
	// No bus is at this address, so the connection is made but not connected. The watcher has to
	// accept that and answer false to everything asked of it here.
	LogindSignals watcher(
		QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
	EXPECT_FALSE(watcher.isListening());
	EXPECT_FALSE(watcher.holdBack(QStringLiteral("VeltoCast"), QStringLiteral("why")));
	EXPECT_FALSE(watcher.isHoldingBack());
	// Qt keeps the name of a failed connection too, until it is dropped.
	QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace

#include "logind-signals-test.moc"
