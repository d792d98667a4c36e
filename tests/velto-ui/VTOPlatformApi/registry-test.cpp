// The platform registry's lookups, the output count through channel
// changes, and the maximum-live timer on a faster clock.

#include "live-fixture.hpp"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace live_test {
namespace {

// Fills the channel store with records and checks what the platform registry makes of them: type
// numbers, lookups, the count of running outputs, the lifetime of a removed channel's platform,
// the maximum-live timer and the gathered schedule list. The store works on its own thread, so the
// fixture tests change it, wait in settle() and then ask the registry; a platform has to exist
// before it can be switched on. Most steps build on the state the earlier ones left behind, so
// their order matters.
QVariantMap service(const QString &uuid, const QString &platform, QVariantMap extra = {})
{
	QVariantMap r{{g_channelUUID, uuid},
		      {g_data_type, ChannelType},
		      {QStringLiteral("channel_name"), platform},
		      {QStringLiteral("fix_platform_name"), platform},
		      {g_channelStatus, Valid},
		      {g_channelUserStatus, Enabled}};
	// Inserted after the defaults, so an entry of extra replaces a default with the same key.
	for (auto it = extra.cbegin(); it != extra.cend(); ++it)
		r.insert(it.key(), it.value());
	return r;
}

TEST(PlatformTypes, RecordsMapToServiceTypes)
{
	struct Case {
		int dataType;
		const char *platform;
		int type;
		bool valid;
	};
	// Validity follows the data type alone: 1, 3, 4 and 5 pass, while 0, 2 and -1 do not, whatever
	// the platform name. A type number above 0 needs data type 1 and an exact name, so "twitch" in
	// lower case is valid but gives 0.
	const Case cases[] = {
		{1, "Twitch", 1, true},           {1, "YouTube", 2, true},
		{1, "Facebook", 3, true},         {1, "K MOVA", 4, true},
		{1, "TORVU TV", 5, true},         {1, "GAVO", 6, true},
		{1, "afreecaTV", 7, true},        {1, "Torvu Shopping LIVE", 8, true},
		{1, "Twitter", 9, true},          {1, "ZIBBO", 10, true},
		{1, "TORVU Cloud B2B", 11, true}, {1, "twitch", 0, true},
		{1, "Nobody", 0, true},           {3, "Twitch", 0, true},
		{4, "Custom SRT", 0, true},       {5, "", 0, true},
		{0, "Twitch", 0, false},          {2, "Twitch", 0, false},
		{-1, "YouTube", 0, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.dataType << " " << c.platform);
		const QVariantMap record{{g_data_type, c.dataType}, {"fix_platform_name", c.platform}};
		EXPECT_EQ(VTOPlatformApi::getPlatformType(record), c.type);
		EXPECT_EQ(VTOPlatformApi::isValidChannel(record), c.valid);
	}
	EXPECT_EQ(VTOPlatformApi::getPlatformType({}), 0);
	EXPECT_FALSE(VTOPlatformApi::isValidChannel({}));
	// The status text is matched with its case; a text that is not recognised gives 0.
	EXPECT_EQ(parseBroadcastStatus("ON_BROADCAST"), 1);
	EXPECT_EQ(parseBroadcastStatus("WAITING_TO_BROADCAST"), 8);
	EXPECT_EQ(parseBroadcastStatus("on_broadcast"), 0);
}

TEST_F(LiveTest, LookupsFollowTheListOrderAndTheSwitches)
{
	// Real classes: the refusal of K MOVA and Twitter is the factory's own.
	api->setPlatformFactory({});
	// The order of these calls is the list order that the first and last lookups below depend on.
	store->addChannelInfo(service("{tv1}", "TORVU TV"), true);
	store->addChannelInfo(service("{tv2}", "TORVU TV"), true);
	store->addChannelInfo(service("{g1}", "GAVO"), true);
	store->addChannelInfo(service("{g2}", "GAVO"), true);
	store->addChannelInfo(service("{y1}", "YouTube"), true);
	store->addChannelInfo(service("{y2}", "YouTube"), true);
	store->addChannelInfo(service("{k}", "K MOVA"), true);
	ASSERT_TRUE(settle());
	// "{k}" is switched on too, although it has no platform object; the registry has to take that
	// without effect.
	for (const char *uuid : {"{tv1}", "{tv2}", "{g1}", "{g2}", "{y1}", "{y2}", "{k}"})
		api->onActive(uuid);
	// Switched off on the objects themselves: {tv1} and {g1} stay in the registry but no longer
	// count as active.
	api->getExistedPlatformById("{tv1}")->onInactive();
	api->getExistedPlatformById("{g1}")->onInactive();
	api->getExistedPlatformById("{y2}")->simulcastSeq = 7;

	// The lookups run while the table is built, before the first check. A null uuid means that no
	// platform is expected.
	struct Case {
		const char *what;
		VTOPlatformBase *got;
		const char *uuid;
	};
	// The lookups treat an inactive first match differently. For TORVU TV the search moves on from
	// {tv1} to {tv2}, but for GAVO the first platform is {g1}, and since it is off the answer is
	// null even though {g2} is on.
	const Case cases[] = {
		{"active TORVU TV searches past the switched-off one", api->getActivePlatformTorvuTV(), "{tv2}"},
		{"active GAVO is the first one, only while active", api->getFirstPlatformOfType(6, true), nullptr},
		{"existing GAVO is the first one", api->getExistedPlatformByType(6), "{g1}"},
		{"active by type is the last active one", api->getActivePlatformByType(2), "{y2}"},
		{"by code ignores case", api->getActivePlatformByCode("live on youtube"), "{y1}"},
		{"existing by code takes switched-off ones", api->getExistedPlatformByCode("[gavo]"), "{g1}"},
		{"by simulcast number", api->getPlatformBySimulcastSeq(7), "{y2}"},
		{"no K MOVA object", api->getExistedPlatformById("{k}"), nullptr},
		{"unknown id", api->getExistedPlatformById("{nobody}"), nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		if (c.uuid) {
			// Stops the test here, since the next line dereferences the result.
			ASSERT_NE(c.got, nullptr);
			EXPECT_EQ(c.got->getChannelUUID(), c.uuid);
		} else {
			EXPECT_EQ(c.got, nullptr);
		}
	}
	EXPECT_TRUE(api->isPlatformActiveByType(5));
	EXPECT_FALSE(api->isPlatformActiveByType(4));
	EXPECT_EQ(api->getExistedPlatformsByType(2).size(), 2u);
	EXPECT_EQ(api->getAllPlatforms().size(), 6u);
	// Seven records give six platforms, as K MOVA gets none; less {tv1} and {g1}, four are active.
	EXPECT_EQ(api->activePlatformCount(), 4);

	store->clearAll();
	emit store->sigAllClear();
	ASSERT_TRUE(settle());
	EXPECT_TRUE(api->getAllPlatforms().empty());
}

TEST_F(LiveTest, TheOutputCountStaysBalancedForExclusiveChannels)
{
	// A live goes alone on an exclusive platform: its switch counts as an output.
	struct Step {
		// One change and the value outputCount must have after it. The steps share one store and
		// run in order.
		const char *what;
		std::function<void()> run;
		int count;
	};
	const Step steps[] = {
		{"add an exclusive channel",
		 [&] { store->addChannelInfo(service("{s1}", "Torvu Shopping LIVE"), true); }, 0},
		{"switch it on", [&] { api->onActive("{s1}"); }, 1},
		{"switch it on again", [&] { api->onActive("{s1}"); }, 1},
		{"remove it while on", [&] { store->removeChannelInfo("{s1}", true, false); }, 0},
		{"add another and switch it off",
		 [&] {
			 store->addChannelInfo(service("{s2}", "Torvu Shopping LIVE"), true);
			 // The platform must exist before onActive can find it, so the step waits here and not
			 // only after its end.
			 settle();
			 api->onActive("{s2}");
			 api->onInactive("{s2}");
		 },
		 0},
		{"add a third and switch it on",
		 [&] {
			 store->addChannelInfo(service("{s3}", "Torvu Shopping LIVE"), true);
			 settle();
			 api->onActive("{s3}");
		 },
		 1},
		{"add an ordinary one, on",
		 [&] {
			 // The count stays at 1 from the step before: switching on an ordinary channel starts
			 // no output by itself.
			 store->addChannelInfo(service("{t}", "Twitch"), true);
			 settle();
			 api->onActive("{t}");
		 },
		 1},
		{"clear all",
		 [&] {
			 store->clearAll();
			 emit store->sigAllClear();
		 },
		 0},
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.what);
		step.run();
		// Lets the queued work of the step finish before the count is read.
		ASSERT_TRUE(settle());
		EXPECT_EQ(outputCount, step.count);
	}
}

TEST_F(LiveTest, AChannelRemovedDuringALiveKeepsItsPlatformUntilTheLiveIsBackAtRest)
{
	// At rest, a removal deletes the platform at once.
	addChannel("{now}", "Now", 1);
	ASSERT_TRUE(settle());
	// A QPointer turns null when its object is deleted, which tells a deleted platform from one
	// that has merely left the lists.
	QPointer<VTOPlatformBase> now = api->getExistedPlatformById("{now}");
	ASSERT_TRUE(now);
	store->removeChannelInfo("{now}", true, false);
	ASSERT_TRUE(settle());
	EXPECT_TRUE(now.isNull());

	// While a start is prepared, the failed-start list names the platform
	// of a channel that is removed before the back end's answer.
	addChannel("{gone}", "Gone", 2);
	ASSERT_TRUE(settle());
	QPointer<VTOPlatformBase> gone = api->getExistedPlatformById("{gone}");
	ASSERT_TRUE(gone);
	// Set by hand, so that the removal below meets a live that is not at rest.
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	api->addFailedStart(QStringLiteral("refused"), {gone.data()});
	// Drops earlier alerts, so the single one counted below comes from the refusal.
	alerts.clear();
	store->removeChannelInfo("{gone}", true, false);
	ASSERT_TRUE(settle());
	EXPECT_EQ(api->getExistedPlatformById("{gone}"), nullptr) << "out of the lists";
	EXPECT_TRUE(gone) << "deleted while the live could still reach it";

	// The refusal ends the start at Normal and names the channel it failed on.
	api->prepareLiveCallback(false);
	EXPECT_EQ(api->getLiveStatus(), VTOPlatformApi::Normal);
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_TRUE(alerts[0].contains(QStringLiteral("Gone: refused"))) << alerts[0].toStdString();
	// The deletion may come after the callback has returned, so it is waited for.
	EXPECT_TRUE(vto::test::waitUntil([&] { return gone.isNull(); }, 5s)) << "kept after the live ended";
}

TEST_F(LiveTest, TheMaximumLiveTimeNotifiesEveryPointAndEndsAtTheFullTime)
{
	// A minute lasts 20 ms here, so the full 120 minutes pass in 2.4 seconds.
	constexpr int minute = 20;
	VTOPlatformBase::setMinuteLengthMs(minute);
	struct Case {
		QStringList points;
		std::vector<int> told;
	};
	// The end is told once whether or not "0" is among the points: {"10", "1"} still ends with 0,
	// and an empty list gives just that one notice.
	const Case cases[] = {
		{{"10", "5", "0"}, {10, 5, 0}},
		{{"10", "1"}, {10, 1, 0}},
		{{}, {0}},
	};
	// Each platform has a timer of its own: the cases run at once.
	struct Run {
		// Points into cases, which therefore has to outlive the runs.
		const Case *c;
		std::unique_ptr<FakePlatform> platform;
		qint64 started = 0;
		std::vector<std::pair<int, qint64>> told;
	};
	std::vector<Run> runs;
	for (const Case &c : cases)
		runs.push_back({&c, std::make_unique<FakePlatform>(0, &scripts)});
	QElapsedTimer clock;
	// Heard while the case runs only, however it ends: the core outlives it.
	QObject scope;
	auto watch = QObject::connect(
		api, &VTOPlatformApi::maxLiveTimeNotice, &scope, [&](VTOPlatformBase *p, int max, int left) {
			// The signal is shared by the platforms, so each notice is sorted to its run by the
			// sender; max must be the full time of 120.
			for (Run &run : runs)
				if (p == run.platform.get() && max == 120)
					run.told.emplace_back(left, clock.elapsed() - run.started);
		});
	clock.start();
	for (Run &run : runs) {
		// Taken before the timer is set up, so a notice can't seem early because of the time spent
		// on setup.
		run.started = clock.elapsed();
		run.platform->setupMaxLiveTimer(120, run.c->points);
	}
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return std::all_of(runs.begin(), runs.end(), [](const Run &run) {
				return !run.told.empty() && run.told.back().first == 0;
			});
		},
		10s));
	QObject::disconnect(watch);
	for (const Run &run : runs) {
		SCOPED_TRACE(run.c->points.join(",").toStdString());
		std::vector<int> left;
		for (const auto &[minutes, at] : run.told)
			left.push_back(minutes);
		EXPECT_EQ(left, run.c->told);
		for (const auto &[minutes, at] : run.told) {
			// With 10 minutes left, 110 have passed, so the notice is due at 110 * 20 = 2200 ms.
			// It may come up to 800 ms late, but not early.
			const qint64 due = qint64(120 - minutes) * minute;
			EXPECT_GE(at, due) << minutes << " minutes left came early";
			EXPECT_LT(at, due + 40 * minute) << minutes << " minutes left came late";
		}
		EXPECT_FALSE(run.platform->isMaxLiveTimerRunning());
	}
	FakePlatform none(0, &scripts);
	// A maximum of -1 means no limit: no timer starts, even with a point given.
	none.setupMaxLiveTimer(-1, {"5"});
	EXPECT_FALSE(none.isMaxLiveTimerRunning());
	// The minute length is static, shared by the platforms of later tests, so it goes back to a
	// real minute.
	VTOPlatformBase::setMinuteLengthMs(60000);
}

TEST_F(LiveTest, ScheduleListsAreGatheredOnTheMainThreadForTheStore)
{
	addChannel("{a}", "First", 1);
	// An unchecked cast: it holds only while the fixture makes its platforms as FakePlatform
	// objects.
	auto *platform = static_cast<FakePlatform *>(api->getExistedPlatformById("{a}"));
	ASSERT_NE(platform, nullptr);
	const qint64 start = QDateTime::currentSecsSinceEpoch() + 3600;
	platform->schedule = {QVariantMap{{g_timeStamp, start}, {g_channelUUID, "{a}"}}};
	bool updated = false;
	// Heard while the case runs only, however it ends: the core outlives it.
	QObject scope;
	auto done = QObject::connect(api, &VTOPlatformApi::allScheduleListUpdated, &scope, [&] { updated = true; });

	// The store asks, from its own thread, and reads the result there.
	ASSERT_TRUE(onStore([this] { store->startUpdateScheduleList(); }));
	ASSERT_TRUE(vto::test::waitUntil([&] { return updated; }, 5s));
	ASSERT_TRUE(settle());
	QObject::disconnect(done);
	const QVariantList gathered = api->getAllScheduleList();
	ASSERT_EQ(gathered.size(), 1);
	EXPECT_EQ(gathered.first().toMap().value(g_timeStamp).toLongLong(), start);
	// The entry scripted above has no creation time, so this one was added on the way.
	EXPECT_FALSE(gathered.first().toMap().value(g_createTime).toString().isEmpty());
	// Without a recorded thread the loop below would pass without checking anything.
	ASSERT_FALSE(platform->scheduleThreads.empty());
	for (QThread *thread : platform->scheduleThreads)
		EXPECT_EQ(thread, QThread::currentThread()) << "a platform was read off the main thread";
}

} // namespace
} // namespace live_test
