// Channel messages of the launcher sub-process, sent by a real local client
// to the main process's message server.

#include "channel-store-fixture.hpp"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelStartup.h"

#include <libmsgbus/message-server.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace channel_test {
namespace {

// Writes newline-terminated JSON lines to the process's message server over a local socket and
// checks what the launcher handler does to the stored channel {a}. SetUp opens the server,
// registers a single handler and counts the delivered and dropped signals; send() returns once
// those counters cover its lines, and the cases then read the store. Server and store outlive a
// case, so TearDown takes the connections off and puts the live state back to idle.
class LauncherMessagesTest : public ChannelStoreTest {
protected:
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		if (HasFatalFailure())
			return;
		server = vto::ipc::mainServer();
		// The process id in the name keeps two test runs on one machine from claiming the same
		// socket.
		ASSERT_TRUE(server->listen(QStringLiteral("vto-launcher-test-%1").arg(::getpid())));
		// The process has one server: the channel start-up of an earlier case
		// registered the studio's handler in it too, and each would answer.
		server->clearHandlers();
		registerLauncherMessageHandler();
		QObject::connect(server, &vto::ipc::MessageServer::messageDelivered, server, [this] { ++delivered; });
		QObject::connect(server, &vto::ipc::MessageServer::messageDropped, server, [this] { ++dropped; });
		store->addChannelInfo(record("{a}", ChannelType, "YouTube",
					     {{g_channelUserStatus, Disabled}, {g_displayState, false}}),
				      false);
		ASSERT_TRUE(drain());
	}
	void TearDown() override
	{
		// GoogleTest calls TearDown even after a fatal failure in SetUp, so the server pointer may
		// still be null here.
		if (server) {
			// With the server as both sender and receiver this removes the two counting lambdas,
			// which hold a pointer to this fixture and must not outlive it.
			QObject::disconnect(server, nullptr, server, nullptr);
			server->clearHandlers();
			server->close();
		}
		if (store) {
			store->setLiving(false);
			vto_sync_invoke_for(
				store, [this] { store->forceStatesForTesting(LiveReady, RecordReady); }, 5s);
		}
		ChannelStoreTest::TearDown();
	}

	// Sends the lines over one connection; true once the server has taken
	// each of them, delivered or dropped.
	bool send(const QList<QByteArray> &lines)
	{
		// The counters run on through the case, so the wait is relative: with 3 lines taken before
		// and 2 sent now, it ends at 5.
		const int before = delivered + dropped;
		QLocalSocket client;
		client.connectToServer(server->fullServerName());
		if (!client.waitForConnected(5000))
			return false;
		for (const QByteArray &line : lines)
			client.write(line + '\n');
		// One wait may flush only part of the buffer, so it repeats until nothing is left to
		// write.
		while (client.bytesToWrite() > 0)
			if (!client.waitForBytesWritten(5000))
				return false;
		return vto::test::waitUntil([&] { return delivered + dropped >= before + int(lines.size()); }, 5s);
	}

	static QByteArray message(int type, const QJsonObject &msg)
	{
		// Compact JSON holds no line break, which matters because send() ends a message with one.
		return QJsonDocument(QJsonObject{{"type", type}, {"msg", msg}}).toJson(QJsonDocument::Compact);
	}

	static QJsonObject schedule()
	{
		return QJsonObject{{g_channelUUID, "{a}"}, {"id", "live-42"}, {"title", "Friday show"}};
	}

	vto::ipc::MessageServer *server = nullptr;
	int delivered = 0;
	int dropped = 0;
};

TEST_F(LauncherMessagesTest, ChosenScheduleSelectsTheChannelAndIsPassedOnce)
{
	// What the live-information step sees is the stored record at the
	// moment the channel is announced as modified.
	QVariant seen;
	int modified = 0;
	// The direct connection runs the lambda inside the emission. A queued one would read the
	// record later, when the schedule has already been taken out again.
	auto watch = QObject::connect(
		store, &VTOChannelDataAPI::channelModified, store,
		[&](const QString &uuid) {
			++modified;
			seen = store->getChannelInfo(uuid).value(g_selectedSchedule);
		},
		Qt::DirectConnection);
	ASSERT_TRUE(send({message(4, schedule())}));
	QObject::disconnect(watch);

	EXPECT_EQ(dropped, 0);
	EXPECT_EQ(modified, 1);
	EXPECT_EQ(seen.toJsonObject(), schedule());
	const QVariantMap stored = store->getChannelInfo("{a}");
	EXPECT_EQ(stored.value(g_channelUserStatus).toInt(), int(Enabled));
	EXPECT_TRUE(stored.value(g_displayState).toBool());
	// An absent key also converts to an empty object, so this holds whether the schedule was
	// removed or emptied.
	EXPECT_EQ(stored.value(g_selectedSchedule).toJsonObject(), QJsonObject());
}

TEST_F(LauncherMessagesTest, ScheduleIsDroppedWhileLiveChangingOrModal)
{
	// Each row sets one blocking condition and leaves the others idle, so a failure points to that
	// condition alone.
	const struct {
		const char *when;
		bool living;
		int liveState;
		bool modal;
	} cases[] = {
		{"live", true, LiveReady, false},
		{"going live", false, LiveGo, false},
		{"stopping", false, LiveStopGo, false},
		{"modal window", false, LiveReady, true},
	};
	for (const auto &c : cases) {
		store->setLiving(c.living);
		ASSERT_TRUE(vto_sync_invoke_for(
			store, [&] { store->forceStatesForTesting(c.liveState, RecordReady); }, 5s));
		QDialog dialog;
		if (c.modal) {
			dialog.setModal(true);
			dialog.show();
			ASSERT_TRUE(
				vto::test::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5s));
		}
		// Taken after the state is set, so a difference can only come from the message.
		const QVariantMap before = store->getChannelInfo("{a}");
		ASSERT_TRUE(send({message(4, schedule())})) << c.when;
		EXPECT_EQ(store->getChannelInfo("{a}"), before) << c.when;
		dialog.hide();
		store->setLiving(false);
	}
}

TEST_F(LauncherMessagesTest, ScheduleListRequestRefreshesTheLists)
{
	bool updated = false;
	// Heard while the case runs only, however it ends: the core outlives it.
	QObject scope;
	auto done = QObject::connect(VTOPlatformApi::instance(), &VTOPlatformApi::allScheduleListUpdated, &scope,
				     [&] { updated = true; });
	ASSERT_TRUE(send({message(3, {})}));
	EXPECT_TRUE(vto::test::waitUntil([&] { return updated; }, 5s));
	QObject::disconnect(done);
}

TEST_F(LauncherMessagesTest, MalformedAndUnknownMessagesChangeNothing)
{
	const QVariantMap before = store->getChannelInfo("{a}");
	// The first five lines are cut short or have the wrong JSON type somewhere and count as
	// dropped. Type 7 is well formed, so it counts as delivered, yet nothing acts on it.
	const struct {
		QByteArray line;
		bool dropped;
	} cases[] = {
		{"{\"type\": 4, \"msg\": {\"channelUUID\": \"{a}\"", true},
		{"[4, {\"channelUUID\": \"{a}\"}]", true},
		{"{\"type\": \"4\", \"msg\": {\"channelUUID\": \"{a}\"}}", true},
		{"{\"type\": 4.5, \"msg\": {\"channelUUID\": \"{a}\"}}", true},
		{"{\"type\": 4, \"msg\": \"{a}\"}", true},
		{message(7, schedule()), false},
	};
	for (const auto &c : cases) {
		const int droppedBefore = dropped;
		ASSERT_TRUE(send({c.line})) << c.line.constData();
		EXPECT_EQ(dropped - droppedBefore, c.dropped ? 1 : 0) << c.line.constData();
	}
	// The connection survives a bad line: a good one after it still arrives.
	ASSERT_TRUE(send({"not json", message(4, schedule())}));
	ASSERT_TRUE(drain());
	EXPECT_EQ(store->getChannelInfo("{a}").value(g_channelUserStatus).toInt(), int(Enabled));
	// The good message changed the status, the display state and the schedule. With those three
	// undone the record must equal the first snapshot, which shows that nothing else was touched.
	QVariantMap after = store->getChannelInfo("{a}");
	after.insert(g_channelUserStatus, before.value(g_channelUserStatus));
	after.insert(g_displayState, before.value(g_displayState));
	after.remove(g_selectedSchedule);
	EXPECT_EQ(after, before);
}

TEST_F(LauncherMessagesTest, OnlyTheUserCanReachTheServer)
{
	struct stat info {};
	ASSERT_EQ(::stat(QFile::encodeName(server->fullServerName()).constData(), &info), 0);
	EXPECT_TRUE(S_ISSOCK(info.st_mode));
	EXPECT_EQ(info.st_uid, ::getuid());
	// Masks the group and other bits: mode 0600 gives 0, while 0660 would give 060 and fail.
	EXPECT_EQ(info.st_mode & (S_IRWXG | S_IRWXO), 0u) << std::oct << info.st_mode;
	EXPECT_TRUE(vto::ipc::MessageServer::defaultServerName().endsWith(
		QStringLiteral("VeltoCast-msgbus-%1").arg(::getuid())));
}

} // namespace
} // namespace channel_test
