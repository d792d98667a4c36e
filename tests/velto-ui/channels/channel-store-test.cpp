// Adding, changing and removing channels from the main, the store's and a
// pool thread, with the signals each step must emit in order, and the end
// of the store.

#include "channel-store-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"

#include <QDir>
#include <QFile>
#include <QProperty>
#include <QSignalSpy>

#include <thread>

namespace channel_test {
namespace {

const From k_threads[] = {From::Main, From::Store, From::Pool};

TEST_F(ChannelStoreTest, AnEmptyStoreAnswersItsDefaults)
{
	EXPECT_TRUE(store->isEmpty());
	EXPECT_EQ(store->channelCount(), 0);
	EXPECT_TRUE(store->getAllChannelInfo().isEmpty());
	EXPECT_EQ(store->getChannelStatus("{nobody}"), 6);
	EXPECT_NE(store->storeThread(), QThread::currentThread());
	EXPECT_EQ(store->thread(), store->storeThread());
}

TEST_F(ChannelStoreTest, RecordsOfOtherTypesAreDroppedSilentlyFromEveryThread)
{
	for (From from : k_threads) {
		for (const QVariant &type : {QVariant(0), QVariant(2), QVariant(6), QVariant()}) {
			SCOPED_TRACE(testing::Message() << fromName(from) << " type " << type.toString().toStdString());
			QVariantMap r = record("{a}", 0, "Twitch");
			if (type.isValid())
				r.insert(g_data_type, type);
			else
				r.remove(g_data_type);
			run(from, [&] { store->addChannelInfo(r, true); });
			ASSERT_TRUE(drain());
			EXPECT_TRUE(store->isEmpty());
			EXPECT_TRUE(log->take().empty());
		}
	}
}

TEST_F(ChannelStoreTest, ASecondAddReplacesTheRecordAndAsksAgain)
{
	for (From from : k_threads) {
		SCOPED_TRACE(fromName(from));
		store->clearAll();
		run(from, [&] {
			store->addChannelInfo(record("{a}", 1, "you tube", {{g_displayLine1, "first"}}), true);
		});
		run(from, [&] {
			store->addChannelInfo(record("{a}", 1, "Twitch", {{g_displayLine1, "second"}}), true);
		});
		EXPECT_EQ(store->channelCount(), 1);
		const QVariantMap stored = store->getChannelInfo("{a}");
		EXPECT_EQ(stored.value(g_displayLine1).toString(), "second");
		EXPECT_EQ(stored.value("channel_name").toString(), "Twitch");
		EXPECT_FALSE(stored.value(g_isPresetRTMP).toBool());
		// Not initialised yet: no adding hold.
		const std::vector<Heard> expected{{"sigTryToAddChannel", "{a}"}, {"sigTryToAddChannel", "{a}"}};
		EXPECT_EQ(log->take(), expected);
	}
}

TEST_F(ChannelStoreTest, NamesAreStoredAsThePlatformListSpellsThem)
{
	const std::pair<const char *, const char *> cases[] = {
		{"you tube", "YouTube"},
		{"TWITCH", "Twitch"},
		{"torvu  shopping live", "Torvu Shopping LIVE"},
		{"My Server", "My Server"},
		{"", ""},
	};
	for (const auto &[given, stored] : cases) {
		store->addChannelInfo(record("{n}", 3, given), false);
		EXPECT_EQ(store->getChannelInfo("{n}").value("channel_name").toString(), stored) << given;
	}
}

TEST_F(ChannelStoreTest, RemovingZibboTellsItsListenersInOrder)
{
	for (From from : k_threads) {
		SCOPED_TRACE(fromName(from));
		store->addChannelInfo(record("{z}", 1, "ZIBBO", {{"fix_platform_name", "ZIBBO"}, {g_isLeader, true}}),
				      false);
		log->take();
		run(from, [&] { store->removeChannelInfo("{z}", true, true); });
		const std::vector<Heard> expected{{"holdOnChannelArea", "true"},
						  {"channelRemoved", "{z}"},
						  {"channelRemovedForCheckVideo", "true"},
						  {"channelRemovedForZibbo", ""},
						  {"holdOnChannelArea", "false"}};
		EXPECT_EQ(log->take(), expected);
		EXPECT_FALSE(store->isChannelInfoExists("{z}"));
	}
}

TEST_F(ChannelStoreTest, AnUnknownChannelChangesNothingAndSaysNothing)
{
	store->setChannelInfo(record("{x}", 1, "Twitch", {{g_channelUserStatus, 1}}), true, false);
	store->setChannelStatus("{x}", 7);
	store->setChannelUserStatus("{x}", 1, true);
	ASSERT_TRUE(drain());
	EXPECT_TRUE(store->isEmpty());
	EXPECT_TRUE(log->take().empty());

	store->removeChannelInfo("{x}", true, true);
	const std::vector<Heard> holdOnly{{"holdOnChannelArea", "true"}, {"holdOnChannelArea", "false"}};
	EXPECT_EQ(log->take(), holdOnly);
}

TEST_F(ChannelStoreTest, AUserStatusChangeIsToldEvenWithoutNotify)
{
	store->addChannelInfo(record("{a}", 1, "Twitch", {{g_channelUserStatus, 0}}), false);
	for (From from : k_threads) {
		SCOPED_TRACE(fromName(from));
		const int next = store->getChannelUserStatus("{a}") == 1 ? 0 : 1;
		run(from, [&] {
			store->setChannelInfo(record("{a}", 1, "Twitch", {{g_channelUserStatus, next}}), false);
		});
		const std::vector<Heard> expected{{"channelActiveChanged", next ? "{a},true" : "{a},false"}};
		EXPECT_EQ(log->take(), expected);
	}
	// The same status again: nothing.
	store->setChannelInfo(store->getChannelInfo("{a}"), false);
	EXPECT_TRUE(log->take().empty());
}

TEST_F(ChannelStoreTest, StatusWritesRunOnTheStoreThreadInCallOrder)
{
	store->addChannelInfo(record("{a}", 1, "Twitch", {{g_channelStatus, 6}}), false);
	QThread *ranOn = nullptr;
	// Heard while the case runs only: the store outlives it.
	QObject scope;
	QObject::connect(
		store, &VTOChannelDataAPI::channelModified, &scope, [&] { ranOn = QThread::currentThread(); },
		Qt::DirectConnection);
	store->setChannelStatus("{a}", 7);
	store->setChannelStatus("{a}", 5);
	store->setChannelStatus("{a}", 5);
	ASSERT_TRUE(drain());
	EXPECT_EQ(store->getChannelStatus("{a}"), 5);
	EXPECT_EQ(ranOn, store->storeThread());
	EXPECT_EQ(log->count("channelModified"), 2u) << "the third write changed nothing";
}

TEST_F(ChannelStoreTest, SwitchingAChannelOffClearsItsDualOutput)
{
	store->addChannelInfo(record("{a}", 1, "Twitch", {{g_channelUserStatus, 1}, {g_channelDualOutput, 1}}), false);
	store->addChannelInfo(record("{b}", 1, "YouTube", {{g_channelUserStatus, 1}, {g_channelDualOutput, 2}}), false);
	store->setChannelUserStatus("{a}", 0, true);
	ASSERT_TRUE(drain());
	// Dual output is off: every other choice goes too.
	const std::vector<Heard> expected{{"sigSetChannelDualOutput", "{a},0"},
					  {"sigSetChannelDualOutput", "{b},0"},
					  {"channelActiveChanged", "{a},false"},
					  {"channelModified", "{a}"}};
	EXPECT_EQ(log->take(), expected);
	EXPECT_EQ(store->getChannelInfoValue<int>("{a}", g_channelDualOutput, -1), 0);
	EXPECT_FALSE(store->getChannelInfo("{b}").contains(g_channelDualOutput));

	// The same status again emits nothing.
	store->setChannelUserStatus("{a}", 0, true);
	ASSERT_TRUE(drain());
	EXPECT_TRUE(log->take().empty());
}

TEST_F(ChannelStoreTest, FinishingAnAddSelectsOnlyValidLeaders)
{
	struct Case {
		const char *what;
		int status;
		bool leader;
		int userStatus;
	};
	const Case cases[] = {
		{"not valid", 6, true, 0},
		{"not a leader", 7, false, 0},
		{"valid leader", 7, true, 1},
	};
	int n = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		store->clearAll();
		const QString uuid = QString("{c%1}").arg(n++);
		store->addChannelInfo(
			record(uuid, 3, "Custom RTMP",
			       {{g_channelStatus, c.status}, {g_isLeader, c.leader}, {g_channelUserStatus, 0}}),
			false);
		log->take();
		store->finishAdding(uuid);
		ASSERT_TRUE(drain());
		EXPECT_EQ(store->getChannelUserStatus(uuid), c.userStatus);
		const std::vector<Heard> heard = log->take();
		ASSERT_FALSE(heard.empty());
		if (c.userStatus == 0) {
			const std::vector<Heard> only{{"channelAdded", uuid.toStdString()}};
			EXPECT_EQ(heard, only);
		} else {
			EXPECT_NE(std::find(heard.begin(), heard.end(), Heard{"channelAdded", uuid.toStdString()}),
				  heard.end());
			EXPECT_NE(std::find(heard.begin(), heard.end(),
					    Heard{"channelActiveChanged", uuid.toStdString() + ",true"}),
				  heard.end());
			EXPECT_EQ(store->getChannelInfoValue<int>(uuid, g_displayOrder, -1), 0);
			EXPECT_TRUE(store->getChannelInfoValue<bool>(uuid, g_displayState, false));
		}
	}
}

TEST_F(ChannelStoreTest, FinishingAnAddWithDualOutputFillsTheFreeOutput)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 720, 1280));
	struct Case {
		const char *what;
		std::vector<int> taken; // outputs of channels already selected
		int userStatus;
		int output;
	};
	const Case cases[] = {
		{"both outputs taken", {1, 2}, 0, 0},
		{"only the vertical taken", {2}, 1, 1},
		{"only the horizontal taken", {1}, 1, 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		store->clearAll();
		int n = 0;
		for (int output : c.taken)
			store->addChannelInfo(record(QString("{t%1}").arg(n++), 3, "Custom RTMP",
						     {{g_channelUserStatus, 1}, {g_channelDualOutput, output}}),
					      false);
		store->addChannelInfo(
			record("{new}", 3, "Custom RTMP", {{g_channelStatus, 7}, {g_channelUserStatus, -1}}), false);
		store->finishAdding("{new}");
		ASSERT_TRUE(drainTwice());
		EXPECT_EQ(store->getChannelUserStatus("{new}"), c.userStatus);
		EXPECT_EQ(store->getChannelInfoValue<int>("{new}", g_channelDualOutput, 0), c.output);
	}
}

TEST_F(ChannelStoreTest, AnAvatarOutsideTheCachesSurvivesItsChannel)
{
	const QString outside = vto::test::makeTempDir("outside") + "/avatar.png";
	const QString inside = getChannelCacheDir() + "/avatar.png";
	const QString tmp = getTmpCacheDir() + "/avatar.png";
	const QString link = getChannelCacheDir() + "/link.png";
	QImage image(8, 8, QImage::Format_ARGB32);
	image.fill(Qt::red);
	for (const QString &path : {outside, inside, tmp})
		ASSERT_TRUE(image.save(path)) << path.toStdString();
	// A link inside the cache to a file outside it is no file of ours.
	const QString target = vto::test::makeTempDir("target") + "/kept.png";
	ASSERT_TRUE(image.save(target));
	ASSERT_TRUE(QFile::link(target, link));

	const struct {
		QString path;
		bool goes;
	} cases[] = {
		{outside, false},
		{inside, true},
		{tmp, true},
		{getChannelCacheDir() + "/" + QDir(getChannelCacheDir()).relativeFilePath(outside), false},
		{link, false},
	};
	int n = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path.toStdString());
		const QString uuid = QString("{p%1}").arg(n++);
		store->addChannelInfo(record(uuid, 1, "Twitch", {{g_userIconCachePath, c.path}}), false);
		store->removeChannelInfo(uuid, true, true);
		EXPECT_EQ(QFileInfo::exists(c.path), !c.goes);
	}
	EXPECT_TRUE(QFileInfo::exists(target));
	EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(ChannelStoreTest, AfterExitNothingIsHeardAndBothThreadsEnd)
{
	std::atomic<bool> workerRan{false};
	store->runOnWorkerThread([&] { workerRan = true; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return workerRan.load(); }, 5s));

	QSignalSpy added(store, &VTOChannelDataAPI::channelAdded);
	QThread *thread = store->storeThread();
	const auto begin = std::chrono::steady_clock::now();
	store->exitApi();
	EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
	EXPECT_TRUE(thread->isFinished());

	emit store->channelAdded("{late}");
	store->removeChannelInfo("{late}", true, true);
	EXPECT_EQ(added.count(), 0);
	EXPECT_TRUE(log->take().empty());
	EXPECT_TRUE(store->isExiting());
}

// The studio's close ends the store's thread; the next case must find a
// store whose thread runs and whose properties belong to that thread. A
// thread started again, with the store pointing at an earlier run's state
// (by then another thread's storage: the holder below takes the ended
// thread's stack), left a binding on the store deaf, and the store's save
// timer crashed in a shuffled run.
TEST_F(ChannelStoreTest, AStoreEndedByAnExitServesAgainAfterTheReset)
{
	store->exitApi();
	std::atomic<bool> release{false};
	std::thread holder([&] {
		while (!release)
			std::this_thread::sleep_for(1ms);
	});
	// As between two studio applications: the next case makes its own after
	// the reset, and its first use of the store finds the thread running.
	vto::test::releaseApp();
	VTOChannelDataAPI::resetForTesting();
	vto::test::app();
	ASSERT_EQ(VTOChannelDataAPI::instance(), store);
	ASSERT_TRUE(store->storeThread()->isRunning());
	EXPECT_EQ(store->thread(), store->storeThread());
	QString heard;
	EXPECT_TRUE(vto_sync_invoke_for(
		store,
		[&] {
			QProperty<QString> named;
			named.setBinding([this] { return store->objectName() + "!"; });
			store->setObjectName(QStringLiteral("renamed"));
			heard = named.value();
			store->setObjectName(QString());
		},
		5s));
	release = true;
	holder.join();
	EXPECT_EQ(heard, "renamed!");
}

QImage filled_image(int side, QColor colour)
{
	QImage image(side, side, QImage::Format_ARGB32);
	image.fill(colour);
	return image;
}

TEST_F(ChannelStoreTest, AnAvatarIsDecodedOnceAndServedFromMemoryAtEverySize)
{
	const QString path = getChannelCacheDir() + "/big-avatar.png";
	ASSERT_TRUE(filled_image(400, Qt::blue).save(path));

	const QImage first = store->getCachedImage(path, QSize(100, 100));
	EXPECT_EQ(first.size(), QSize(100, 100));
	EXPECT_EQ(first.pixelColor(50, 50), QColor(Qt::blue));
	// Our own copy in the channel cache goes once it is in memory.
	EXPECT_FALSE(QFileInfo::exists(path));
	EXPECT_EQ(store->cachedImageSizes(path), (QList<QSize>{QSize(100, 100), QSize(400, 400)}));

	const QImage smaller = store->getCachedImage(path, QSize(50, 50));
	EXPECT_EQ(smaller.size(), QSize(50, 50));
	EXPECT_EQ(smaller.pixelColor(25, 25), QColor(Qt::blue));
	EXPECT_EQ(store->cachedImageSizes(path).size(), 3);

	// The own size is one entry only.
	const QString own = getChannelCacheDir() + "/own-size.png";
	ASSERT_TRUE(filled_image(64, Qt::red).save(own));
	EXPECT_EQ(store->getCachedImage(own, QSize(64, 64)).size(), QSize(64, 64));
	EXPECT_EQ(store->cachedImageSizes(own), QList<QSize>{QSize(64, 64)});

	store->clearAll();
	EXPECT_TRUE(store->getImage(path, QSize(100, 100)).isNull());
	EXPECT_TRUE(store->cachedImageSizes(path).isEmpty());
}

TEST_F(ChannelStoreTest, OnlyTheChannelCachesLoseTheirPictureFiles)
{
	// A path from a service's answer must not delete the user's files.
	const QString policy = vto_get_user_path("VeltoCast/resources/library/library_Policy_PC/images");
	ASSERT_TRUE(QDir().mkpath(policy));
	const struct {
		QString path;
		bool goes;
	} cases[] = {
		{getChannelCacheDir() + "/in-cache.png", true},
		{getTmpCacheDir() + "/in-tmp.png", true},
		{policy + "/in-policy.png", false},
		{vto::test::makeTempDir("user-pictures") + "/elsewhere.png", false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path.toStdString());
		ASSERT_TRUE(filled_image(20, Qt::green).save(c.path));
		EXPECT_FALSE(store->getImage(c.path, QSize(10, 10)).isNull());
		EXPECT_EQ(QFileInfo::exists(c.path), !c.goes);
		// A second ask is answered from memory and deletes nothing more.
		EXPECT_FALSE(store->getImage(c.path, QSize(10, 10)).isNull());
		EXPECT_EQ(QFileInfo::exists(c.path), !c.goes);
	}
}

TEST_F(ChannelStoreTest, OneFileNameInTwoFoldersGivesTwoPictures)
{
	const QString red = vto::test::makeTempDir("red") + "/avatar.png";
	const QString blue = vto::test::makeTempDir("blue") + "/avatar.png";
	ASSERT_TRUE(filled_image(10, Qt::red).save(red));
	ASSERT_TRUE(filled_image(10, Qt::blue).save(blue));
	EXPECT_EQ(store->getCachedImage(red, QSize(10, 10)).pixelColor(5, 5), QColor(Qt::red));
	EXPECT_EQ(store->getCachedImage(blue, QSize(10, 10)).pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(ChannelStoreTest, TheCacheFolderCleanUpRemovesOnlyItsPictures)
{
	const QString cache = getChannelCacheDir();
	const QString sub = cache + "/nested";
	ASSERT_TRUE(QDir().mkpath(sub));
	const QString outside = vto::test::makeTempDir("kept-pictures") + "/kept.png";
	for (const QString &picture : {cache + "/a.png", cache + "/b.jpg", sub + "/c.png", outside})
		ASSERT_TRUE(filled_image(4, Qt::red).save(picture)) << picture.toStdString();
	ASSERT_TRUE(vto::test::writeFile(cache + "/notes.txt", "kept"));

	store->deleteCachedImageFiles();
	EXPECT_FALSE(QFileInfo::exists(cache + "/a.png"));
	EXPECT_FALSE(QFileInfo::exists(cache + "/b.jpg"));
	EXPECT_TRUE(QFileInfo::exists(sub + "/c.png"));
	EXPECT_TRUE(QFileInfo::exists(cache + "/notes.txt"));
	EXPECT_TRUE(QFileInfo::exists(outside));
}

} // namespace
} // namespace channel_test

namespace channel_test {
namespace {

TEST_F(ChannelStoreTest, AWiredStoreFinishesANewChannelOnItsThread)
{
	store->connectUIsignals();
	QThread *finishedOn = nullptr;
	// Heard while the case runs only: the store outlives it.
	QObject scope;
	QObject::connect(
		store, &VTOChannelDataAPI::channelAdded, &scope, [&] { finishedOn = QThread::currentThread(); },
		Qt::DirectConnection);
	store->addChannelInfo(record("{w}", 3, "Custom RTMP", {{g_channelStatus, 7}, {g_channelUserStatus, 0}}), true);
	ASSERT_TRUE(vto::test::waitUntil([&] { return store->getChannelUserStatus("{w}") == 1; }, 5s));
	EXPECT_EQ(finishedOn, store->storeThread());
	EXPECT_TRUE(store->getChannelInfoValue<bool>("{w}", g_displayState, false));

	// A removal asked for by signal runs there too.
	emit store->sigTryRemoveChannel("{w}", true, false);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !store->isChannelInfoExists("{w}"); }, 5s));
}

TEST_F(ChannelStoreTest, StopAllStopsOnlyWhatRuns)
{
	const struct {
		int live;
		int record;
		int broadcastStops;
		int recordStops;
	} cases[] = {
		{3, 0, 0, 0}, {4, 0, 1, 0}, {0, 2, 0, 0}, {0, 3, 0, 1}, {4, 3, 1, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "live " << c.live << " record " << c.record);
		QSignalSpy broadcast(store, &VTOChannelDataAPI::toStopBroadcast);
		QSignalSpy record(store, &VTOChannelDataAPI::toStopRecord);
		store->setBroadcastState(c.live);
		store->setRecordState(c.record);
		store->stopAll();
		EXPECT_EQ(broadcast.count(), c.broadcastStops);
		EXPECT_EQ(record.count(), c.recordStops);
		store->setBroadcastState(0);
		store->setRecordState(0);
	}
}

} // namespace
} // namespace channel_test

namespace channel_test {
namespace {

TEST_F(ChannelStoreTest, AvatarsAreCachedByFileAndSizeFromAnyThread)
{
	const QString folder = vto::test::makeTempDir("avatars");
	QImage png(40, 20, QImage::Format_ARGB32);
	png.fill(Qt::green);
	ASSERT_TRUE(png.save(folder + "/a.png"));
	ASSERT_TRUE(vto::test::writeFile(folder + "/b.svg",
					 R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
					 R"(<rect width="10" height="10" fill="red"/></svg>)"));
	for (const char *name : {"a.png", "b.svg"}) {
		SCOPED_TRACE(name);
		const QString path = folder + "/" + name;
		const QString uuid = QString("{%1}").arg(name);
		// Added from a pool thread: the store loads the avatar there.
		run(From::Pool, [&] {
			store->addChannelInfo(record(uuid, 1, "Twitch", {{g_userIconCachePath, path}}), false);
		});
		EXPECT_TRUE(store->hasCachedImage(path));
		const QPixmap shown = store->getImage(path, QSize(100, 100));
		// The raster file keeps its proportions; the vector one is drawn at the size.
		EXPECT_EQ(shown.size(), QString(name) == "a.png" ? QSize(100, 50) : QSize(100, 100));
		store->removeChannelInfo(uuid, false, false);
		EXPECT_FALSE(store->hasCachedImage(path));
	}
	EXPECT_TRUE(store->getImage(folder + "/missing.png", QSize(100, 100)).isNull());
	EXPECT_FALSE(store->hasCachedImage(folder + "/missing.png"));
}

} // namespace
} // namespace channel_test

namespace channel_test {
namespace {

TEST(ChannelStoreInstance, FirstCallsFromManyThreadsGetOneFinishedStore)
{
	std::vector<std::thread> threads;
	std::vector<VTOChannelDataAPI *> seen(8, nullptr);
	std::vector<QThread *> homes(8, nullptr);
	for (size_t i = 0; i < seen.size(); ++i)
		threads.emplace_back([&, i] {
			seen[i] = VTOChannelDataAPI::instance();
			homes[i] = seen[i]->thread();
		});
	for (auto &t : threads)
		t.join();
	for (size_t i = 0; i < seen.size(); ++i) {
		EXPECT_EQ(seen[i], seen[0]);
		EXPECT_EQ(homes[i], seen[0]->storeThread()) << "a caller saw the store before it was moved";
	}
	seen[0]->exitApi();
}

} // namespace
} // namespace channel_test
