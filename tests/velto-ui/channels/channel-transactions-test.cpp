// The hold counter, the work queued for the end of a batch, the removal's
// hold on the channels area, and the records kept beside the map.

#include "channel-store-fixture.hpp"

#include <QSignalSpy>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace channel_test {
namespace {

TEST_F(ChannelStoreTest, TwoHoldsNeedTwoReleases)
{
	EXPECT_TRUE(store->isLocked());
	store->holdLocker();
	store->holdLocker();
	EXPECT_FALSE(store->isLocked());
	store->releaseLocker();
	EXPECT_EQ(log->count("lockerReleased"), 0u);
	store->releaseLocker();
	EXPECT_EQ(log->count("lockerReleased"), 1u);
	EXPECT_TRUE(store->isLocked());
}

TEST_F(ChannelStoreTest, AReleaseWithoutAHoldReturnsAtOnce)
{
	auto released = std::async(std::launch::async, [this] { store->releaseLocker(); });
	ASSERT_EQ(released.wait_for(2s), std::future_status::ready) << "the release waited for a hold";
	EXPECT_TRUE(store->isLocked());
	EXPECT_EQ(log->count("lockerReleased"), 0u);
	// The counter did not go below zero: one hold is undone by one release.
	store->holdLocker();
	EXPECT_FALSE(store->isLocked());
	store->releaseLocker();
	EXPECT_TRUE(store->isLocked());
	EXPECT_EQ(log->count("lockerReleased"), 1u);
}

TEST_F(ChannelStoreTest, ConcurrentReleasesOfTheLastHoldsAnnounceTheEndOnce)
{
	// Each round: four holds, then four threads release one each at once.
	// Exactly one of them takes the count to zero, so exactly one says so.
	constexpr int threads = 4;
	constexpr int rounds = 2000;
	std::atomic<int> announced{0};
	// Heard while the case runs only, however it ends: the store outlives it.
	QObject scope;
	auto connection = QObject::connect(
		store, &VTOChannelDataAPI::lockerReleased, &scope, [&] { ++announced; }, Qt::DirectConnection);
	int wrong = 0;
	for (int round = 0; round < rounds && wrong < 5; ++round) {
		for (int i = 0; i < threads; ++i)
			store->holdLocker();
		announced = 0;
		std::atomic<int> ready{0};
		std::vector<std::thread> releasers;
		for (int i = 0; i < threads; ++i)
			releasers.emplace_back([&] {
				++ready;
				// Yielding: on fewer cores than threads a bare spin holds
				// the core the last thread needs to start.
				while (ready.load() < threads)
					std::this_thread::yield();
				store->releaseLocker();
			});
		for (std::thread &t : releasers)
			t.join();
		if (announced.load() != 1 || !store->isLocked()) {
			++wrong;
			ADD_FAILURE() << "round " << round << ": announced " << announced.load() << " times";
		}
	}
	QObject::disconnect(connection);
}

TEST_F(ChannelStoreTest, QueuedTasksRunInOrderOnTheirContextsThreads)
{
	QThread other;
	other.start();
	auto *onOther = new QObject;
	onOther->moveToThread(&other);
	auto *gone = new QObject;

	std::mutex mutex;
	std::vector<std::pair<QString, QThread *>> ran;
	auto task = [&](const QString &name) {
		return [&, name](const QVariant &parameter) {
			std::lock_guard lock(mutex);
			ran.emplace_back(name + parameter.toString(), QThread::currentThread());
		};
	};
	store->setTransactionsValue(channel_transactions_keys::g_CMDType, 3);
	store->addTask(task("store"), "-1", store, "Refresh");
	store->addTask(task("other"), "-2", onOther, "Refresh");
	store->addTask(task("gone"), "-3", gone, "refresh");
	store->addTask(task("other"), "-4", onOther, "Other");
	store->addTask(task("none"), nullptr);
	store->addTaskToQueue({{channel_transactions_keys::g_taskName, "no function"}});
	delete gone;
	EXPECT_EQ(store->taskCountByName("Refresh"), 2);
	EXPECT_EQ(store->taskCountByName("refresh"), 1) << "case-sensitive";
	EXPECT_EQ(store->getTransactionsCMDType(), 3);

	store->endTransactions();
	const auto names = [&] {
		std::lock_guard lock(mutex);
		QStringList list;
		for (const auto &entry : ran)
			list << entry.first;
		return list;
	};
	// The store's own tasks ran, in order, before endTransactions returned.
	const QStringList atReturn = names();
	ASSERT_GE(atReturn.size(), 2);
	EXPECT_LT(atReturn.indexOf("store-1"), atReturn.indexOf("none"));
	EXPECT_GE(atReturn.indexOf("store-1"), 0);
	ASSERT_TRUE(vto::test::waitUntil([&] { return names().size() == 4; }, 5s));
	const QStringList all = names();
	EXPECT_LT(all.indexOf("other-2"), all.indexOf("other-4"));
	EXPECT_FALSE(all.contains("gone-3")) << "a task of a destroyed context ran";
	{
		std::lock_guard lock(mutex);
		const auto otherEntry =
			std::find_if(ran.begin(), ran.end(), [](const auto &e) { return e.first == "other-2"; });
		ASSERT_NE(otherEntry, ran.end());
		EXPECT_EQ(otherEntry->second, &other);
		const auto storeEntry =
			std::find_if(ran.begin(), ran.end(), [](const auto &e) { return e.first == "store-1"; });
		EXPECT_EQ(storeEntry->second, QThread::currentThread())
			<< "the store's tasks run on the finishing thread";
	}
	EXPECT_EQ(log->count("sigOperationChannelDone"), 1u);
	EXPECT_EQ(store->getTransactionsCMDType(), 0) << "the map is emptied";
	EXPECT_EQ(store->taskCountByName("Refresh"), 0);

	// Nothing queued: no batch to end.
	store->endTransactions();
	EXPECT_EQ(log->count("sigOperationChannelDone"), 1u);

	QMetaObject::invokeMethod(
		onOther, [onOther] { delete onOther; }, Qt::BlockingQueuedConnection);
	other.quit();
	other.wait();
}

TEST_F(ChannelStoreTest, RemovalHoldsTheChannelsAreaOnEveryPath)
{
	store->addChannelInfo(record("{rtmp}", 3, "Custom RTMP"), false);
	store->addChannelInfo(record("{service}", 1, "Twitch"), false);
	struct Case {
		const char *what;
		QString uuid;
		bool notifyServer;
		// The server's confirmation removes it afterwards, on the store's thread.
		bool confirmedLater;
	};
	const Case cases[] = {
		{"empty", "", true, false},
		{"unknown", "{unknown}", true, false},
		{"address channel to the server", "{rtmp}", true, true},
		{"service channel", "{service}", true, false},
	};
	const Heard hold{"holdOnChannelArea", "true"};
	const Heard release{"holdOnChannelArea", "false"};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		log->take();
		store->removeChannelInfo(c.uuid, true, c.notifyServer);
		// The confirmation is a removal of its own, held as well; it is
		// waited for, or its signals would land among the next case's.
		const size_t holds = c.confirmedLater ? 2 : 1;
		ASSERT_TRUE(vto::test::waitUntil([&] { return log->count("holdOnChannelArea") == 2 * holds; }, 10s));
		const std::vector<Heard> heard = log->take();
		ASSERT_GE(heard.size(), 2u);
		EXPECT_EQ(heard.front(), hold);
		EXPECT_EQ(heard.back(), release);
		EXPECT_EQ(std::count(heard.begin(), heard.end(), hold), static_cast<std::ptrdiff_t>(holds));
		if (c.confirmedLater) {
			EXPECT_NE(std::find(heard.begin(), heard.end(), Heard{"channelRemoved", c.uuid.toStdString()}),
				  heard.end());
			EXPECT_FALSE(store->isChannelInfoExists(c.uuid));
		}
	}
	EXPECT_TRUE(store->isEmpty());
}

TEST_F(ChannelStoreTest, ARefusedEditRestoresTheOldRecord)
{
	const QVariantMap original = record("{r}", 3, "Custom RTMP", {{g_channelRtmpUrl, "rtmp://127.0.0.1/live"}});
	store->addChannelInfo(original, false);
	const QVariantMap before = store->getChannelInfo("{r}");
	store->backupInfo("{r}");
	QVariantMap edited = before;
	edited.insert(g_channelRtmpUrl, "rtmp://127.0.0.1/other");
	edited.insert("extra", 1);
	store->setChannelInfo(edited, true);
	ASSERT_EQ(store->getChannelInfo("{r}").value(g_channelRtmpUrl), "rtmp://127.0.0.1/other");
	store->recoverInfo("{r}");
	EXPECT_EQ(store->getChannelInfo("{r}"), before);

	// Without a backup nothing changes.
	store->removeBackupInfo("{r}");
	store->setChannelInfo(edited, false);
	store->recoverInfo("{r}");
	EXPECT_EQ(store->getChannelInfo("{r}").value("extra"), 1);
	store->backupInfo("{unknown}");
	store->recoverInfo("{unknown}");
	EXPECT_FALSE(store->isChannelInfoExists("{unknown}"));
}

TEST_F(ChannelStoreTest, PendingErrorsComeBackNewestFirst)
{
	EXPECT_FALSE(store->hasPendingErrors());
	EXPECT_TRUE(store->takePendingError().isEmpty());
	store->addPendingError({{"n", 1}});
	store->addPendingError({{"n", 2}});
	EXPECT_TRUE(store->hasPendingErrors());
	EXPECT_EQ(store->takePendingError().value("n"), 2);
	EXPECT_EQ(store->takePendingError().value("n"), 1);
	EXPECT_FALSE(store->hasPendingErrors());
}

TEST_F(ChannelStoreTest, TheLastFinishedTaskInitialisesTheStore)
{
	store->holdLocker();
	store->holdLocker();
	store->finishChannelTask();
	EXPECT_FALSE(store->isInitilized());
	QSignalSpy initialised(store, &VTOChannelDataAPI::toDoinitialize);
	store->finishChannelTask();
	EXPECT_TRUE(store->isInitilized());
	EXPECT_EQ(initialised.count(), 1);
	EXPECT_EQ(log->count("holdOnChannelArea"), 2u);
	EXPECT_EQ(log->count("lockerReleased"), 1u);
}

} // namespace
} // namespace channel_test
