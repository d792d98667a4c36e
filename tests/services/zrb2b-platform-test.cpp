// The cloud B2B platform against the fake partner service: the channel
// refresh through the store's handler (from the store's thread), the saves
// with their alerts and the expired login, the two schedule lists, and the
// items of the back end's start and of the chat page.

#include "zrb2b-fixture.hpp"

#include "VTOPlatformApi/zrb2b/VTOZRB2BDataHandler.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/gpop-connection.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOSvg.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::Zrb2bChannel;
using vto::services::Zrb2bLive;
using vto::services::Zrb2bScript;

namespace zrb2b_test {
namespace {

namespace zroute = vto::services::zrb2b_route;

QByteArray live_reply(const QString &liveId, const QString &title)
{
	return QJsonDocument(QJsonObject{{"live", QJsonObject{{"liveId", liveId},
							      {"title", title},
							      {"scope", "PRIVATE"},
							      {"rtmpPath", "rtmp://127.0.0.1:1935/app/key-" + liveId},
							      {"liveLink", "https://b2b.example/live/" + liveId}}}})
		.toJson(QJsonDocument::Compact);
}

// Titles are made from the ids, so "guide-1" is listed as "Title guide-1". An empty list of ids
// gives a well-formed reply with an empty "lives" array, not a missing one.
QByteArray lives_reply(const QStringList &ids)
{
	QJsonArray lives;
	for (const QString &id : ids)
		lives.append(QJsonObject{{"liveId", id},
					 {"title", "Title " + id},
					 {"reservedAt", "2030-05-06T07:08:09Z"},
					 {"status", "RESERVED"}});
	return QJsonDocument(QJsonObject{{"lives", lives}}).toJson(QJsonDocument::Compact);
}

// Adds the store's handler to the fixture. Googletest builds a new object for each test, so no
// handler state passes from one test to the next.
class Zrb2bPlatformTest : public Zrb2bTest {
protected:
	// The handler's refresh as the store makes it, from the store's thread.
	QList<QVariantMap> refreshThroughHandler(const QVariantMap &source, bool *started = nullptr)
	{
		// The callback shares ownership of both values, so one that comes after the wait has run
		// out still writes to live memory. The optional tells "not called yet" from "called with
		// an empty list".
		auto records = std::make_shared<std::optional<QList<QVariantMap>>>();
		auto threadOk = std::make_shared<std::atomic<bool>>(true);
		// Taken on the calling thread, outside the lambda. The callback compares its own thread
		// with this one, so an answer delivered on the store's thread clears threadOk.
		QThread *main = QThread::currentThread();
		bool result = false;
		EXPECT_TRUE(onStore([&] {
			result = handler.tryToUpdate(source, [records, threadOk, main](const QList<QVariantMap> &list) {
				if (QThread::currentThread() != main)
					*threadOk = false;
				*records = list;
			});
		}));
		EXPECT_TRUE(vto::test::waitUntil([&] { return records->has_value(); }, 10s));
		// Lets work still queued for this thread run before the thread flag and the records are
		// read.
		drainMainThread();
		if (started)
			*started = result;
		EXPECT_TRUE(threadOk->load()) << "the platform's work runs on its own thread";
		// After a timeout the caller gets an empty list. Callers therefore assert the size before
		// they index into it.
		return records->value_or(QList<QVariantMap>());
	}
	// Returns a map of its own, so a test may add keys to it without changing what the store
	// holds.
	QVariantMap source() const { return store->getChannelInfo(k_uuid); }

	VTOZRB2BDataHandler handler;
};

// ---- Refresh ------------------------------------------------------------------------------------

TEST_F(Zrb2bPlatformTest, ARefreshFromTheStoreGivesOneRecordAnEnabledChannel)
{
	// The last flag turns this channel off, while the next one leaves it at its default. With the
	// fixture's "Acme Main" the service then has three channels, and two records must come back.
	fake.addChannel({QStringLiteral("zch-off-12"), QStringLiteral("Acme Off"), true, false});
	fake.addChannel({QStringLiteral("zch-plain-13"), QStringLiteral("Acme Plain"), false});
	// A scheduled broadcast was chosen before: the refresh starts from a new one.
	VTOZRB2BLiveinfoData chosen;
	chosen.liveId = QStringLiteral("zlive-old");
	chosen.isNewLive = false;
	platform->setSelectData(chosen);

	bool started = false;
	const QList<QVariantMap> records = refreshThroughHandler(source(), &started);
	EXPECT_TRUE(started);
	EXPECT_TRUE(platform->getPrepareLiveData().isNewLive);
	// The title of the new broadcast is built from the channel's name, "Acme Main", and not from
	// the selection set above.
	EXPECT_EQ(platform->getPrepareLiveData().title, "Acme Main's live");
	ASSERT_EQ(records.size(), 2);
	const QStringList ids{QString::fromLatin1(k_channel_id), QStringLiteral("zch-plain-13")};
	const QStringList names{QStringLiteral("Acme Main"), QStringLiteral("Acme Plain")};
	const QStringList keys{g_shareUrl, "channel_name",      g_subChannelId, g_userProfileImg, g_nickName,
			       g_catogry,  g_channelStatus,     g_viewers,      g_viewersPix,     g_likes,
			       g_likesPix, g_userIconCachePath, g_comments,     g_showEndShare};
	// The records must keep the service's order, with the disabled channel left out and no gap in
	// its place.
	for (int i = 0; i < 2; ++i) {
		const QVariantMap &record = records.at(i);
		QStringList sortedKeys = keys;
		// A QVariantMap hands out its keys in sorted order, so the expected names are sorted
		// before the comparison. Comparing whole lists catches an extra key as well as a missing
		// one.
		sortedKeys.sort();
		EXPECT_EQ(record.keys(), sortedKeys);
		EXPECT_EQ(record.value(g_subChannelId).toString(), ids.at(i));
		EXPECT_EQ(record.value(g_nickName).toString(), names.at(i));
		EXPECT_EQ(record.value(g_shareUrl).toString(), fake.baseUrl() + "/channel/" + ids.at(i));
		EXPECT_EQ(record.value("channel_name").toString(), "TORVU Cloud B2B");
		EXPECT_EQ(record.value(g_catogry).toString(), "PUBLIC");
		EXPECT_EQ(record.value(g_channelStatus).toInt(), 7);
		EXPECT_EQ(record.value(g_likes).toString(), "0");
		EXPECT_EQ(record.value(g_showEndShare).toBool(), true);
		EXPECT_TRUE(record.value(g_userIconCachePath).toString().isEmpty()) << "nothing cached yet";
	}
	// A position of 0 or more means the message was found. The skipped channel leaves no record,
	// so the journal is where its id shows up.
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(),
					    "requestChannelInfo channel not enable, id: zch-off-12"),
		  0);
}

TEST_F(Zrb2bPlatformTest, AFailedRefreshGivesTheSourceRecordWithItsStatus)
{
	// Each row pairs a scripted answer with what the source record must then hold. The first row
	// is a successful reply with no usable channel, so it sets a status and a text but no error
	// data; the other two are HTTP errors and carry error data.
	const struct {
		const char *name;
		Zrb2bScript answer;
		int status;
		QString failedText;
		bool errorRecord;
	} cases[] = {
		{"all disabled",
		 {200,
		  R"({"channels":[{"channelId":"a","channelEnabled":false},{"channelId":"b","channelEnabled":false}]})"},
		 4,
		 "Get Channel List Failed, all channel is disable",
		 false},
		{"login expired", {401, R"({"code":401})"}, 5, "Get Channel List Failed, result:10002", true},
		{"server error", {500, R"({"code":500,"message":"down"})"}, 0, {}, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		fake.script(zroute::channelList, c.answer);
		QVariantMap src = source();
		// A key the platform knows nothing of. Finding it in the answer shows that the source map
		// itself came back with additions, and not a newly built record.
		src.insert("marker", "kept");
		const QList<QVariantMap> records = refreshThroughHandler(src);
		ASSERT_EQ(records.size(), 1);
		const QVariantMap &record = records.first();
		EXPECT_EQ(record.value("marker").toString(), "kept");
		EXPECT_EQ(record.value(g_channelStatus).toInt(), c.status);
		// An empty text means the row makes no claim about this key, as for the server error.
		if (!c.failedText.isEmpty()) {
			EXPECT_EQ(record.value(zrb2b_data::g_channelSreLoginFailed).toString(), c.failedText);
		}
		EXPECT_EQ(record.contains(g_errorRetdata), c.errorRecord);
		if (c.errorRecord) {
			const auto result = record.value(g_errorRetdata).value<VTOErrorHandler::RetData>();
			// The text stored beside the error data must be the same message, so that a reader of
			// either one shows the same words.
			EXPECT_EQ(record.value(g_errorString).toString(), result.alertMsg);
			EXPECT_FALSE(result.alertMsg.isEmpty());
		}
	}
	EXPECT_TRUE(shownAlerts.empty()) << "a refresh shows nothing";
}

// Mended: the callback ran, so the store must hear true, and only once.
TEST_F(Zrb2bPlatformTest, ARefreshWithoutAPlatformAnswersOnceWithStatusZero)
{
	// The source holds no channel id by which a platform could be found. Its status starts at 7,
	// so the 0 expected below can only have been written during the call.
	const QVariantMap src{{"marker", "no platform"}, {g_channelStatus, 7}};
	int calls = 0;
	QList<QVariantMap> got;
	bool result = false;
	ASSERT_TRUE(onStore([&] {
		result = handler.tryToUpdate(src, [&](const QList<QVariantMap> &list) {
			++calls;
			got = list;
		});
	}));
	// Drained before counting, so that a second, queued callback would be seen. The callback
	// writes to locals by reference, and they are still in scope here.
	drainMainThread();
	EXPECT_TRUE(result);
	EXPECT_EQ(calls, 1);
	ASSERT_EQ(got.size(), 1);
	EXPECT_EQ(got.first().value("marker").toString(), "no platform");
	EXPECT_EQ(got.first().value(g_channelStatus).toInt(), 0);
	EXPECT_TRUE(fake.requests(zroute::channelList).isEmpty());
}

TEST_F(Zrb2bPlatformTest, TheLiveEndRowsShowTheDefaultIconsAt45)
{
	// There is no comments entry on purpose: the third row must still appear, with an empty text
	// and its icon.
	const QVariantMap record{{g_viewers, "12"}, {g_likes, "3"}};
	const auto rows = handler.getLiveEndData(record);
	ASSERT_EQ(rows.size(), 3);
	const QStringList texts{"12", "3", ""};
	const QStringList icons{g_defaultViewerIcon, g_defaultLikeIcon,
				":/channels/resource/images/ChannelsSource/statistics/ic-liveend-chat-fb.svg"};
	for (int i = 0; i < 3; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(rows.at(i).first, texts.at(i));
		EXPECT_EQ(rows.at(i).second.size(), QSize(45, 45));
		EXPECT_FALSE(rows.at(i).second.isNull()) << "the default picture exists";
		// Compared as images because QImage has a comparison by content. The expected one is
		// painted from the named file at the same size, so a wrong icon fails even when its size
		// is right.
		EXPECT_EQ(rows.at(i).second.toImage(), vto_shared_paint_svg(icons.at(i), QSize(45, 45)).toImage());
	}
	EXPECT_EQ(handler.getPlatformName(), "TORVU Cloud B2B");
	EXPECT_TRUE(handler.isMultiChannelAccount());
	EXPECT_TRUE(handler.isShowLiveEndData());
}

// ---- Saves -----------------------------------------------------------------------------------------

TEST_F(Zrb2bPlatformTest, TheSaveCreatesUpdatesOrKeepsAsItsTableSays)
{
	Zrb2bLive known;
	known.liveId = QStringLiteral("zlive-known-1");
	known.channelId = QString::fromLatin1(k_channel_id);
	known.title = QStringLiteral("Known");
	known.scope = QStringLiteral("PUBLIC");
	known.reservedAt = QStringLiteral("2030-01-01T00:00:00Z");
	// The service must know this broadcast before the last row of the table, whose update has to
	// be answered with 200.
	fake.addLive(known);
	VTOZRB2BLiveinfoData knownRecord(
		QJsonDocument::fromJson(live_reply(known.liveId, known.title)).object().value("live").toObject());
	// The parsed reply says PRIVATE, so the scope is set back to PUBLIC to match the service.
	// Otherwise the row that changes it to PRIVATE would change nothing, and no update would be
	// due.
	knownRecord.scope = known.scope;

	// The prepare step is a function, run inside the loop, because it changes the platform's
	// selection. Run while the table is built, the later rows would overwrite what the earlier
	// ones need.
	struct Case {
		const char *name;
		int status;
		std::function<VTOZRB2BLiveinfoData()> prepare;
		QString route; // empty: nothing sent
	};
	// The first two rows both start from a new broadcast and differ in the live status: preparing
	// creates it at once, while idle only keeps the typed data. The last two differ in one field,
	// which decides whether an update is sent.
	const std::vector<Case> cases = {
		{"preparing, new and unchanged", VTOPlatformApi::PrepareLive,
		 [&] {
			 platform->reInitLiveInfo();
			 return platform->getSelectData();
		 },
		 zroute::createLive},
		{"idle, new with no id",
		 VTOPlatformApi::Normal,
		 [&] {
			 platform->reInitLiveInfo();
			 VTOZRB2BLiveinfoData data = platform->getSelectData();
			 data.title = "Typed here";
			 return data;
		 },
		 {}},
		{"known and unchanged",
		 VTOPlatformApi::Normal,
		 [&] {
			 platform->getScheduleDatas() = {knownRecord};
			 platform->selectID = known.liveId;
			 return platform->getSelectData();
		 },
		 {}},
		{"known, scope changed", VTOPlatformApi::Normal,
		 [&] {
			 platform->getScheduleDatas() = {knownRecord};
			 platform->selectID = known.liveId;
			 VTOZRB2BLiveinfoData data = platform->getSelectData();
			 data.scope = "PRIVATE";
			 return data;
		 },
		 zroute::updateLive},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		api->setLiveStatusForTesting(c.status);
		const VTOZRB2BLiveinfoData data = c.prepare();
		// Counted after the prepare step, so that only requests made by the save itself are
		// measured.
		const int before = int(fake.requests().size());
		EXPECT_EQ(step([&](const auto &done) { platform->saveSettings(done, data, platform); }),
			  std::optional<bool>(true));
		const auto seen = fake.requests();
		if (c.route.isEmpty()) {
			EXPECT_EQ(int(seen.size()), before) << "nothing sent";
			EXPECT_EQ(platform->getPrepareLiveData().title, data.title) << "kept here";
			continue;
		}
		// Exactly one request, and an assertion, since the lines below read the last entry.
		ASSERT_EQ(int(seen.size()), before + 1);
		EXPECT_EQ(seen.last().route, c.route);
		EXPECT_EQ(seen.last().status, 200);
		// For a created broadcast the id comes from the service's reply, and the selection must
		// follow it. For an update both stay at "zlive-known-1".
		EXPECT_EQ(platform->getPrepareLiveData().liveId, platform->selectID);
		EXPECT_FALSE(platform->getPrepareLiveData().liveId.isEmpty());
		// A created broadcast stays the new one, though the service knows it now.
		EXPECT_EQ(platform->getPrepareLiveData().isNewLive, c.route == zroute::createLive);
	}
	// Read from the service's own copy, which shows that the changed scope arrived and not just
	// that a request was made.
	EXPECT_EQ(fake.live(known.liveId).scope, "PRIVATE");
	EXPECT_TRUE(shownAlerts.empty());
}

TEST_F(Zrb2bPlatformTest, AReplyWithoutALiveIsRefusedWithItsReason)
{
	// Without this status a new broadcast would be kept locally and nothing sent, so the scripted
	// reply would go unused.
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	platform->reInitLiveInfo();
	const VTOZRB2BLiveinfoData before = platform->getPrepareLiveData();
	// Status 200 and valid JSON, but "live" is an array and not an object. The refusal must
	// therefore come from the shape of the body.
	fake.script(zroute::createLive, Zrb2bScript{200, R"({"live":[1,2]})"});
	// Emptied so that the text checked below can only come from this save.
	platform->startFailedReason.clear();
	EXPECT_EQ(step([&](const auto &done) { platform->saveSettings(done, before, platform); }),
		  std::optional<bool>(false));
	EXPECT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(platform->startFailedReason, "TORVU Cloud B2B-requestCreateLive body not valid");
	EXPECT_TRUE(platform->getPrepareLiveData().liveId.isEmpty()) << "nothing taken from it";
	EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "requestCreateLive failed, live is empty"), 0);
}

TEST_F(Zrb2bPlatformTest, AnExpiredLoginClosesTheDialogAndMarksTheChannelOnlyAfterOk)
{
	Zrb2bLive known;
	known.liveId = QStringLiteral("zlive-known-2");
	known.channelId = QString::fromLatin1(k_channel_id);
	fake.addLive(known);
	const struct {
		const char *name;
		int answer;
		bool marked;
	} cases[] = {// OK last: the store then removes the expired channel, and its platform with it.
		     {"closed otherwise", 0, false},
		     {"OK", int(QDialogButtonBox::Ok), true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The fixture's alert gives this value back as the button pressed; 0 stands for no button.
		alertAnswer = c.answer;
		shownAlerts.clear();
		VTOZRB2BLiveinfoData data(
			QJsonDocument::fromJson(live_reply(known.liveId, "Known")).object().value("live").toObject());
		platform->getScheduleDatas() = {data};
		platform->selectID = known.liveId;
		// The copy in the schedule list was stored before this line and keeps the title "Known".
		// The titles become "changed 0" and "changed 1024", so each save has a difference to send
		// and reaches the scripted 401.
		data.title = QStringLiteral("changed %1").arg(c.answer);
		fake.script(zroute::updateLive, Zrb2bScript{401, R"({"code":401})"});
		// New spies for each round, so the counts start from zero.
		QSignalSpy closed(platform, &VTOPlatformZRB2B::closeDialogByExpired);
		QSignalSpy expired(store, &VTOChannelDataAPI::channelExpired);
		// Turns null when the platform is destroyed. After an OK the raw pointer must not be used
		// any more, so the checks below go through this one.
		const QPointer<VTOPlatformZRB2B> alive(platform);
		// Read as the dialog is told to close: after an OK the platform
		// may be gone by the time the step answers.
		QString reason;
		const QMetaObject::Connection link =
			QObject::connect(platform, &VTOPlatformZRB2B::closeDialogByExpired, platform,
					 [&reason, alive] { reason = alive->startFailedReason; });
		// The lambda writes to a local of this round. In the first round the platform lives on, so
		// the link has to be cut before that local goes away. Once the platform is gone the link
		// is already dead and disconnecting does nothing.
		const auto unlink = qScopeGuard([link] { QObject::disconnect(link); });
		EXPECT_EQ(step([&](const auto &done) { platform->saveSettings(done, data, platform); }),
			  std::optional<bool>(false));
		EXPECT_EQ(shownAlerts.size(), 1u);
		EXPECT_EQ(closed.count(), 1);
		EXPECT_TRUE(reason.startsWith("TORVU Cloud B2B-updateLiveinfo ")) << reason.toStdString();
		// The store's reaction to the answer is checked only after pending events have run.
		vto::test::drainEvents();
		ASSERT_EQ(expired.count(), c.marked ? 1 : 0);
		EXPECT_EQ(store->isChannelInfoExists(k_uuid), !c.marked);
		EXPECT_EQ(alive.isNull(), c.marked);
		if (c.marked) {
			EXPECT_EQ(expired.first(), (QVariantList{QString(k_uuid), false}));
		}
	}
}

// ---- Schedule lists ----------------------------------------------------------------------------------

TEST_F(Zrb2bPlatformTest, OfTwoQuickScheduleRequestsOnlyTheSecondCounts)
{
	// Answers scripted for one route are queued, so these two are meant for the first and the
	// second request in that order.
	fake.script(zroute::scheduleList, Zrb2bScript{200, lives_reply({"first-a"})});
	fake.script(zroute::scheduleList, Zrb2bScript{200, lives_reply({"second-a", "second-b"})});
	int firstCalls = 0;
	int secondCalls = 0;
	// No events are processed between the two calls, so the second request is made before a reply
	// to the first can be handled.
	platform->requestScheduleList([&](bool) { ++firstCalls; }, platform);
	platform->requestScheduleList([&](bool) { ++secondCalls; }, platform);
	ASSERT_TRUE(vto::test::waitUntil([&] { return secondCalls > 0; }, 10s));
	// Both requests must have reached the service before the queue is drained. Otherwise a first
	// count of 0 might only mean that its reply was still to come.
	ASSERT_TRUE(vto::test::waitUntil([&] { return fake.requests(zroute::scheduleList).size() == 2; }, 5s));
	drainMainThread();
	vto::test::drainEvents();
	EXPECT_EQ(firstCalls, 0);
	EXPECT_EQ(secondCalls, 1);
	QStringList ids;
	for (const auto &data : platform->getScheduleDatas())
		ids << data.liveId;
	EXPECT_EQ(ids, (QStringList{"second-a", "second-b"}));
	EXPECT_EQ(fake.requests(zroute::scheduleList).last().query.queryItemValue("status"), "RESERVED");
}

TEST_F(Zrb2bPlatformTest, ASelectedScheduleMissingFromTheReplyStaysANewOneNever)
{
	VTOZRB2BLiveinfoData gone(
		QJsonDocument::fromJson(live_reply("gone-1", "Gone")).object().value("live").toObject());
	// The selected broadcast is in the current list but not in the scripted reply, as if it had
	// been removed at the service meanwhile. It must be kept, placed after the entries that were
	// received.
	platform->getScheduleDatas() = {gone};
	platform->selectID = gone.liveId;
	fake.script(zroute::scheduleList, Zrb2bScript{200, lives_reply({"kept-1"})});
	EXPECT_EQ(step([&](const auto &done) { platform->requestScheduleList(done, platform); }),
		  std::optional<bool>(true));
	QStringList ids;
	for (const auto &data : platform->getScheduleDatas())
		ids << data.liveId;
	EXPECT_EQ(ids, (QStringList{"kept-1", "gone-1"}));

	platform->selectID.clear(); // the new broadcast
	fake.script(zroute::scheduleList, Zrb2bScript{200, lives_reply({})});
	EXPECT_EQ(step([&](const auto &done) { platform->requestScheduleList(done, platform); }),
		  std::optional<bool>(true));
	// With no selected id there is nothing to hold on to, so both entries left from the first half
	// are dropped.
	EXPECT_TRUE(platform->getScheduleDatas().isEmpty());
}

TEST_F(Zrb2bPlatformTest, TheGuideListEmptiesOnFailureAndStillSaysItFinished)
{
	fake.script(zroute::scheduleList, Zrb2bScript{200, lives_reply({"guide-1", "guide-2"})});
	QSignalSpy finished(platform, &VTOPlatformBase::scheduleListUpdateFinished);
	platform->updateScheduleList();
	// This update takes no callback, so its end is seen through the signal. Each wait needs a new
	// emission: the second one below is not satisfied by the first signal, and the total must be
	// 2.
	ASSERT_TRUE(finished.wait(10000));
	QVariantList &list = platform->getScheduleList();
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list.first().toMap().value(g_nickName).toString(), "Title guide-1");
	EXPECT_EQ(list.first().toMap().value(g_channelUUID).toString(), k_uuid);
	EXPECT_EQ(list.first().toMap().value("channel_name").toString(), "TORVU Cloud B2B");

	fake.script(zroute::scheduleList, Zrb2bScript{500, R"({"code":500})"});
	platform->updateScheduleList();
	ASSERT_TRUE(finished.wait(10000));
	EXPECT_EQ(finished.count(), 2);
	// The two entries of the successful run must not survive the failure, and the selection map
	// carries the error text instead.
	EXPECT_TRUE(platform->getScheduleList().isEmpty());
	EXPECT_FALSE(platform->getScheduleSelection().isEmpty()) << "the error map is set";
	EXPECT_TRUE(platform->getScheduleSelection().contains(g_errorString));
	EXPECT_TRUE(shownAlerts.empty()) << "the guide shows no alert";
}

// ---- The back end's items ---------------------------------------------------------------------------

TEST_F(Zrb2bPlatformTest, TheStartItemCarriesTheServiceAndTheChatPageNoSecret)
{
	VTOZRB2BLiveinfoData live(
		QJsonDocument::fromJson(live_reply("zlive-9", "Nine")).object().value("live").toObject());
	live.isNewLive = true;
	platform->setSelectData(live);
	platform->simulcastSeq = 77;
	const QJsonObject start = platform->getLiveStartParams();
	// The whole object is compared, so an added key fails as well. The values come from three
	// places: the channel's stored data, the service's access token and the id of the selected
	// broadcast.
	EXPECT_EQ(start, (QJsonObject{{"cookie", platform->getChannelCookie()},
				      {"channelId", k_channel_id},
				      {"simulcastChannel", "Acme Main"},
				      {"serviceId", k_service_id},
				      {"accessToken", "zorp-access-start"},
				      {"zorpLiveId", "zlive-9"}}));

	// Mended: neither the login cookie nor the signing key goes to the page.
	const QJsonObject chat = platform->getWebChatInitParams();
	EXPECT_EQ(chat, (QJsonObject{{"sub_name", "TORVU Cloud B2B"},
				     {"name", "ZORP"},
				     {"userId", k_channel_id},
				     {"service_id", k_service_id},
				     {"simulcast_seq", 77},
				     {"global_uri", vto_get_gpop_connection().apiBase}}));
	// Searching the serialized text finds either string wherever it might be nested, whatever its
	// key is called.
	const QByteArray text = QJsonDocument(chat).toJson();
	EXPECT_FALSE(text.contains("ses-of-the-b2b-user-88"));
	EXPECT_FALSE(text.contains(k_gateway_key));
	// This is the "liveLink" of the selected broadcast, as the scripted reply built it from the
	// id.
	EXPECT_EQ(platform->getShareUrl(), "https://b2b.example/live/zlive-9");
	EXPECT_EQ(platform->getServiceType(), 11);
	EXPECT_EQ(platform->getChannelToken(), "zorp-access-start");
}

} // namespace
} // namespace zrb2b_test
