// The ZIBBO platform against the fake ZIBBO: the channel list read into
// channel records, the live information read from replies, the saves of the
// live-information dialog (create, update, thumbnail) with their alerts and
// the expired login, no answer to a platform that is gone, the category
// search, the share link and the back end's items, and the resets.

#include "zibbo-fixture.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/zibbo/VTOAPIZibbo.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/events.h>
#include <harness/test-env.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::ZibboChannel;
using vto::services::ZibboFault;
using vto::services::ZibboSeenRequest;

namespace zibbo_test {
namespace {

namespace zroute = vto::services::zibbo_route;

// Record key under which a failed refresh leaves its reason, next to the status, in the record it
// gives back.
const QString k_login_failed_key = QStringLiteral("channelSreLoginFailed");

// Turns the platform's asynchronous calls into steps a test can compare: save and load hand step's
// callback to the platform and wait for its answer. The answer is an optional, so an empty one
// equals neither true nor false and fails both kinds of check. Requests are then judged from the
// fake's log, and records from the store.
class ZibboPlatformTest : public ZibboTest {
protected:
	std::optional<bool> save(VTOPlatformZibbo *platform, const VTOZibboLiveinfoData &data,
				 const QString &imagePath = {}, bool deletePressed = false)
	{
		// Lives on this stack frame, so the answer has to arrive inside step; a callback that came
		// later would find its receiver destroyed.
		QObject receiver;
		return step([&](const auto &done) {
			platform->saveSettings(done, data, imagePath, &receiver, deletePressed);
		});
	}

	// The platform's committed record after a load from the fake.
	void load(VTOPlatformZibbo *platform)
	{
		QObject receiver;
		// A failed ASSERT leaves this helper but not the test that called it, which then goes on
		// with a record that was not loaded.
		ASSERT_EQ(step([&](const auto &done) { platform->requestLiveInfo(&receiver, done); }),
			  std::optional<bool>(true));
	}

	// Gives the whole log since the fixture began. A test that wants one save's requests notes the
	// log's size first and compares routes().mid(before), which checks their order as well as
	// their number.
	QStringList routes() const
	{
		QStringList names;
		for (const ZibboSeenRequest &request : zibbo.requests())
			names << request.route;
		return names;
	}

	QVariantMap source(const QString &uuid) const { return store->getChannelInfo(uuid); }
};

// ---- The channel list ---------------------------------------------------------------------

TEST_F(ZibboPlatformTest, TheChannelListGivesOneRecordAnEnabledChannelInOrder)
{
	// Differs from the first channel in token, category and extra fields, so a value copied from
	// the wrong channel shows up in the comparison below.
	ZibboChannel third;
	third.channelId = QStringLiteral("zch-third-53");
	third.token = QStringLiteral("token-of-third");
	third.name = QStringLiteral("Third Zibbo");
	third.categoryName = QStringLiteral("Music");
	third.extraFields = {{"clipActive", true}};
	// Stands between the two enabled channels in the fake's list: the result must close up to
	// first, third, without a gap or a placeholder record.
	ZibboChannel disabled = second_channel();
	disabled.enabled = false;
	zibbo.addChannel(disabled);
	zibbo.addChannel(third);

	const QVariantMap src = source(k_first_uuid);
	const QList<QVariantMap> records = refresh(first, src);
	ASSERT_EQ(records.size(), 2);
	const ZibboChannel expected[] = {first_channel(), third};
	for (int i = 0; i < 2; ++i) {
		SCOPED_TRACE(i);
		const QVariantMap &record = records[i];
		const ZibboChannel &channel = expected[i];
		EXPECT_EQ(record.value(g_subChannelId).toString(), channel.channelId);
		EXPECT_EQ(record.value(g_nickName).toString(), channel.name);
		EXPECT_EQ(record.value(g_catogry).toString(), channel.categoryName);
		EXPECT_EQ(record.value(g_channelStatus).toInt(), 7);
		EXPECT_EQ(record.value(g_viewers).toString(), "0");
		EXPECT_EQ(record.value(g_viewersPix).toString(), g_defaultViewerIcon);
		EXPECT_EQ(record.value(g_shareUrl).toString(), zibbo.baseUrl() + "/channel/" + channel.channelId);
		EXPECT_EQ(record.value(g_userProfileImg).toString(),
			  zibbo.baseUrl() + "/avatar/" + channel.channelId + ".png");
		// Both records carry the first channel's token, also the one for the third channel: its
		// own token-of-third from the fake must not appear here.
		EXPECT_EQ(record.value("cookie").toString(), first_channel().token);
		EXPECT_EQ(record.value("channel_name").toString(), "ZIBBO");
		// Compared as a whole object, so the third channel's {"clipActive": true} has to come
		// through unchanged and nothing may be added to it.
		EXPECT_EQ(QJsonObject::fromVariantMap(record.value("zibboExtraData").toMap()), channel.extraFields);
	}
	// The skipped channel yields no record, so the journal line with its id is the trace that
	// tells why it is absent.
	EXPECT_NE(vto::test::findMessage(vto::test::journalRecords(),
					 "requestChannelInfo channel not enable, id: zch-second-42"),
		  nullptr);
}

// A list that gives no channel must not lose the one being refreshed: its own record comes back
// with a new status and a reason. Bodies that arrive but can't be used give status 4 and text
// alone; a request that fails also carries an error record with its code.
TEST_F(ZibboPlatformTest, AnUnusableOrFailedListGivesTheSourceRecordWithItsStatus)
{
	struct Case {
		const char *name;
		std::function<void()> script;
		int status;
		QString failedText;
		int errorCode; // -1: no error record
	};
	const QByteArray allDisabled =
		R"({"channels":[{"channelId":"a","channelEnabled":false},{"channelId":"b","channelEnabled":false}]})";
	const std::vector<Case> cases = {
		{"all disabled", [&] { zibbo.setChannelListBody(allDisabled); }, 4,
		 "Get Channel List Failed, all channel is disable", -1},
		{"no channels", [&] { zibbo.setChannelListBody(R"({"total":0})"); }, 4,
		 "Get Channel List Failed, channels does not exist", -1},
		{"not JSON", [&] { zibbo.setChannelListBody("<html>gateway</html>"); }, 4,
		 "Get Channel List Failed,  doc is not object", -1},
		{"login expired",
		 [&] {
			 // The 401 is reported as error 10002 with status 5, which sets an expired login apart
			 // from the 10000 and status 0 of a request without any answer.
			 zibbo.fail(zroute::channelList, ZibboFault{401, R"({"code":401})"});
		 },
		 5, "Get Channel List Failed, result:10002", 10002},
		{"no answer",
		 [&] {
			 // Points the back end at a port where the fake does not listen. This case has to stay
			 // last: the loop never writes the former settings back, so a later case would not
			 // reach the fake.
			 ASSERT_TRUE(vto::test::writeFile(settingsPath,
							  "[backend]\nbase_url=http://127.0.0.1:1\npc_hmac_key=k\n"));
			 vto::settings::reload();
		 },
		 0, "Get Channel List Failed, result:10000", 10000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Replaces the body the previous case scripted; otherwise the expired login would run with
		// the "not JSON" body still in place.
		zibbo.setChannelListBody(QByteArray());
		c.script();
		QVariantMap src = source(k_first_uuid);
		// A field the platform knows nothing about. Finding it in the result shows that the source
		// record was carried over and not built anew.
		src.insert("marker", "kept");
		const QList<QVariantMap> records = refresh(first, src);
		ASSERT_EQ(records.size(), 1);
		const QVariantMap &record = records.first();
		EXPECT_EQ(record.value("marker").toString(), "kept");
		EXPECT_EQ(record.value(g_channelUUID).toString(), k_first_uuid);
		EXPECT_EQ(record.value(g_channelStatus).toInt(), c.status);
		EXPECT_EQ(record.value(k_login_failed_key).toString(), c.failedText);
		// Ends the case here because a missing entry would convert to a default RetData, and the
		// checks below would then compare values nobody reported.
		if (c.errorCode < 0) {
			EXPECT_FALSE(record.contains(g_errorRetdata));
			continue;
		}
		const auto result = record.value(g_errorRetdata).value<VTOErrorHandler::RetData>();
		EXPECT_EQ(result.errorCode, c.errorCode);
		EXPECT_FALSE(result.alertMsg.isEmpty());
		EXPECT_EQ(record.value(g_errorString).toString(), result.alertMsg);
	}
	EXPECT_TRUE(shownAlerts.empty()) << "the refresh shows nothing";
}

// ---- Reading replies ------------------------------------------------------------------------

TEST_F(ZibboPlatformTest, ALiveReplyGivesKeyAndServerFromItsStreamPath)
{
	struct Case {
		const char *name;
		QString rtmpPath;
		QString key;
		QString server;
	};
	const Case cases[] = {
		{"usual", "rtmp://127.0.0.1:1935/live/abc-123", "abc-123", "rtmp://127.0.0.1:1935/live"},
		{"no slash", "justakey", "justakey", "justakey"},
		{"key also earlier", "rtmp://h/k1/app/k1", "k1", "rtmp://h/app"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The braces matter: with QString() this line would declare a function instead of an
		// object.
		VTOZibboLiveinfoData data(QString{});
		data.fromJson(QJsonObject{{"liveId", "L1"}, {"rtmpPath", c.rtmpPath}, {"title", "T"}}, false);
		EXPECT_EQ(data.streamKey, c.key);
		EXPECT_EQ(data.streamUrl, c.server);
		EXPECT_EQ(data.liveId, "L1");
		// The reply names none of these three flags; absent ones must read as false.
		EXPECT_FALSE(data.adult);
		EXPECT_FALSE(data.paidPromotion);
		EXPECT_FALSE(data.clipActive);
	}
	// Index 7 gives ALL and the name EVERYONE gives 0, so an unmatched value ends at the first
	// group; lower-case manager is still found at 2.
	EXPECT_EQ(VTOPlatformZibbo::getChatGroupName(7), "ALL");
	EXPECT_EQ(VTOPlatformZibbo::getChatGroupName(1), "FOLLOWER");
	EXPECT_EQ(VTOPlatformZibbo::getChatGroupIndex("manager"), 2);
	EXPECT_EQ(VTOPlatformZibbo::getChatGroupIndex("EVERYONE"), 0);
}

// Without a broadcast the load takes title, description, category and chat group from the channel.
// Once a save has created one, the next load asks for it by its live id and takes the stream key
// from it.
TEST_F(ZibboPlatformTest, TheLoadReadsTheChannelUntilALiveExists)
{
	first->initLiveInfo();
	load(first);
	VTOZibboLiveinfoData info = first->getLiveInfo();
	EXPECT_EQ(info.title, first_channel().title);
	EXPECT_EQ(info.description, first_channel().description);
	EXPECT_EQ(info.categoryId, "c-talk");
	EXPECT_EQ(info.chatAvailableGroup, "FOLLOWER");
	// The load also writes to the store: the share link and the category, as the second display
	// line, are there without a further commit.
	EXPECT_EQ(store->getChannelInfo(k_first_uuid).value(g_shareUrlTemp).toString(),
		  "https://zibbo.example/live/" + first_channel().channelId);
	EXPECT_EQ(store->getChannelInfo(k_first_uuid).value(g_displayLine2).toString(), "Talk");

	// Under PrepareLive even an unchanged save creates a broadcast; under Normal the same save
	// would send nothing. The status goes back to Normal before the second load.
	api->setLiveStatusForTesting(VTOPlatformApi::PrepareLive);
	ASSERT_EQ(save(first, first->getLiveInfo()), std::optional<bool>(true));
	api->setLiveStatusForTesting(VTOPlatformApi::Normal);
	// A reset leaves the channel's id in this field, so the "live-" prefix shows that the new
	// broadcast's id has taken its place.
	const QString liveId = first->getLiveInfo().liveId;
	EXPECT_TRUE(liveId.startsWith("live-")) << liveId.toStdString();
	load(first);
	EXPECT_EQ(zibbo.requests(zroute::liveInfo).last().path, "/live/" + liveId);
	EXPECT_EQ(first->getLiveInfo().streamKey, zibbo.live(liveId).streamKey);

	// A reply with neither object fails the load with the "body not valid" alert.
	zibbo.fail(zroute::liveInfo, ZibboFault{200, R"({"live":{},"channel":{}})"});
	QObject receiver;
	// Calls the platform directly because the load helper insists on a true answer.
	EXPECT_EQ(step([&](const auto &done) { first->requestLiveInfo(&receiver, done); }), std::optional<bool>(false));
	ASSERT_EQ(shownAlerts.size(), 1u);
	EXPECT_EQ(first->getLastErrorText(), "ZIBBO Get /partner/torvu/service/zibbo/live/{id} body not valid");
}

// ---- Saving ----------------------------------------------------------------------------------

TEST_F(ZibboPlatformTest, ASaveSendsWhatTheStatusAndTheChangesAsk)
{
	// The picture's bytes are plain text: the save passes the file on as it is, and the same bytes
	// are looked for in the upload and in the cache.
	const QString folder = vto::test::makeTempDir("pictures");
	const QString picture = folder + "/new.png";
	ASSERT_TRUE(vto::test::writeFile(picture, QByteArray("new picture")));
	first->initLiveInfo();
	load(first);
	ASSERT_EQ(first->getLiveInfo().title, first_channel().title);

	struct Case {
		const char *name;
		int status;
		std::function<void(VTOZibboLiveinfoData &)> change;
		QString image;
		bool deletePressed;
		QStringList routes;
	};
	// The cases build on each other, since each save commits to the same platform. The picture
	// uploaded by "new picture only" is the one that "the cached picture" names and "delete
	// pressed" removes; the next case then finds no thumbnail and sends nothing. Moving a case
	// changes what the later ones should expect.
	const std::vector<Case> cases = {
		{"preparing, unchanged", VTOPlatformApi::PrepareLive, [](auto &) {}, {}, false, {zroute::createLive}},
		{"idle, unchanged", VTOPlatformApi::Normal, [](auto &) {}, {}, false, {}},
		{"description only",
		 VTOPlatformApi::Normal,
		 [](auto &d) { d.description = "new words"; },
		 {},
		 false,
		 {}},
		{"title",
		 VTOPlatformApi::Normal,
		 [](auto &d) { d.title = "A new title"; },
		 {},
		 false,
		 {zroute::updateLive}},
		{"category id only",
		 VTOPlatformApi::Living,
		 [](auto &d) { d.categoryId = "c-music"; },
		 {},
		 false,
		 {zroute::updateLive}},
		{"new picture only", VTOPlatformApi::Normal, [](auto &) {}, picture, false, {zroute::uploadImage}},
		{"the cached picture", VTOPlatformApi::Normal, [](auto &) {}, QStringLiteral("<cached>"), false, {}},
		{"delete pressed", VTOPlatformApi::Normal, [](auto &) {}, {}, true, {zroute::deleteImage}},
		{"delete pressed, no thumbnail", VTOPlatformApi::Normal, [](auto &) {}, {}, true, {}},
		{"preparing, new picture",
		 VTOPlatformApi::PrepareLive,
		 [](auto &) {},
		 picture,
		 false,
		 {zroute::createLive, zroute::uploadImage}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		api->setLiveStatusForTesting(c.status);
		// A copy: the change stays out of the platform's record until the save commits it. The
		// "title" case's new title is therefore the starting point of the cases after it.
		VTOZibboLiveinfoData data = first->getLiveInfo();
		c.change(data);
		QString image = c.image;
		// The cache path depends on the thumbnail address, which exists only after an earlier case
		// has uploaded, so the table holds a marker that is resolved here. Choosing the cached
		// file again must not count as a new picture.
		if (image == QLatin1String("<cached>"))
			image = getMd5ImagePath(data.thumbnailUrl);
		const int before = int(zibbo.requests().size());
		ASSERT_EQ(save(first, data, image, c.deletePressed), std::optional<bool>(true));
		// An exact comparison: a needless request fails the case just as a missing one does.
		// "description only" expects none, though its text is still committed.
		EXPECT_EQ(routes().mid(before), c.routes);
		EXPECT_TRUE(shownAlerts.empty());
		// What the dialog gave is committed, with what the service answered.
		EXPECT_EQ(first->getLiveInfo().title, data.title);
		EXPECT_EQ(first->getLiveInfo().description, data.description);
		if (c.routes.contains(zroute::uploadImage)) {
			const ZibboSeenRequest upload = zibbo.requests(zroute::uploadImage).last();
			EXPECT_EQ(upload.fileData, "new picture");
			const QString url = first->getLiveInfo().thumbnailUrl;
			// The path reads /live/<id>/thumbnail. Split at the slashes, part 0 is empty, part 1
			// is "live" and part 2 is the id, so live-5 would come from /live/live-5/thumbnail.
			EXPECT_EQ(url, zibbo.thumbnailUrlOf(upload.path.section('/', 2, 2)));
			// The chosen picture stands in the cache for the address.
			EXPECT_EQ(vto::test::readFile(getMd5ImagePath(url)), "new picture");
			// A broadcast made by this save gets the picture, not the one before it.
			EXPECT_EQ(upload.path.section('/', 2, 2), first->getLiveInfo().liveId);
		}
		if (c.routes.contains(zroute::deleteImage)) {
			EXPECT_TRUE(first->getLiveInfo().thumbnailUrl.isEmpty());
		}
		if (c.routes.contains(zroute::createLive)) {
			const ZibboSeenRequest create = zibbo.requests(zroute::createLive).last();
			EXPECT_EQ(create.json.value("title").toString(), data.title);
			// The key comes from the create's reply, so a filled one shows that the answer was
			// committed along with the dialog's data.
			EXPECT_FALSE(first->getLiveInfo().streamKey.isEmpty());
		}
	}
}

// A save is a chain: create or update first, then the picture. The first step that fails ends it
// with one alert and a false answer, and the platform keeps the record it had before the save.
TEST_F(ZibboPlatformTest, FailedStepsAlertAndAnswerFalse)
{
	const QString picture = vto::test::makeTempDir("pictures") + "/p.png";
	ASSERT_TRUE(vto::test::writeFile(picture, QByteArray("pic")));
	first->initLiveInfo();
	load(first);
	struct Case {
		const char *name;
		int status;
		std::function<void()> script;
		QString image;
		QString errorText; // m_lastErrorText up to the reason
		QString reason;    // empty: the alert's own text
		QStringList routes;
	};
	const QString upload = "ZIBBO Post /partner/torvu/service/zibbo/live/{id}/thumbnail";
	const QString create = "ZIBBO Post /partner/torvu/service/zibbo/{id}/live";
	const QString update = "ZIBBO Put /partner/torvu/service/zibbo/live/{id}";
	const std::vector<Case> cases = {
		{"no thumbnailUrl",
		 VTOPlatformApi::Normal,
		 [&] { zibbo.setUploadBody(R"({"id":1})"); },
		 picture,
		 upload,
		 "body not valid",
		 {zroute::uploadImage}},
		{"empty thumbnailUrl",
		 VTOPlatformApi::Normal,
		 [&] { zibbo.setUploadBody(R"({"thumbnailUrl":""})"); },
		 picture,
		 upload,
		 "body not valid",
		 {zroute::uploadImage}},
		{"create failed",
		 VTOPlatformApi::PrepareLive,
		 [&] {
			 // A picture is given, yet the expected routes stop at the create: no upload may
			 // follow a failed one. The fault is spent on this request, as the create has to
			 // succeed again in "upload failed after create".
			 zibbo.fail(zroute::createLive, ZibboFault{500, R"({"code":9})"});
		 },
		 picture,
		 create,
		 {},
		 {zroute::createLive}},
		{"create unreadable",
		 VTOPlatformApi::PrepareLive,
		 [&] {
			 // The status is 200, so it is the body, an array where an object is needed, that
			 // makes the step fail.
			 zibbo.fail(zroute::createLive, ZibboFault{200, "[]"});
		 },
		 {},
		 create,
		 "body not valid",
		 {zroute::createLive}},
		{"upload failed after create",
		 VTOPlatformApi::PrepareLive,
		 [&] {
			 // The fake has made the broadcast by the time the upload fails. Its id must still not
			 // reach the platform's record, which the liveId check at the end of the loop covers.
			 zibbo.fail(zroute::uploadImage, ZibboFault{500, "{}"});
		 },
		 picture,
		 upload,
		 {},
		 {zroute::createLive, zroute::uploadImage}},
		{"update failed",
		 VTOPlatformApi::Normal,
		 [&] {
			 zibbo.fail(zroute::updateLive, ZibboFault{500, "{}"});
		 },
		 {},
		 update,
		 {},
		 {zroute::updateLive}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Takes back the body scripted by the thumbnailUrl cases, so that a later upload does not
		// fail for their reason.
		zibbo.setUploadBody(QByteArray());
		c.script();
		api->setLiveStatusForTesting(c.status);
		const VTOZibboLiveinfoData committed = first->getLiveInfo();
		VTOZibboLiveinfoData data = committed;
		// An unchanged save under Normal sends nothing, so without a new title the scripted fault
		// would never be met and the save would answer true.
		if (QString(c.name) == "update failed")
			data.title = "changed";
		// The alerts and the error text are both emptied, so what is read below can only come from
		// this save.
		shownAlerts.clear();
		first->clearLastErrorText();
		const int before = int(zibbo.requests().size());
		ASSERT_EQ(save(first, data, c.image), std::optional<bool>(false));
		EXPECT_EQ(routes().mid(before), c.routes);
		// Has to stop the test on a mismatch, because front() below needs at least one alert.
		ASSERT_EQ(shownAlerts.size(), 1u);
		const QString text = first->getLastErrorText();
		EXPECT_TRUE(text.startsWith(c.errorText + " ")) << text.toStdString();
		// The text is the request's name, a space and the reason. For an unusable body the reason
		// is "body not valid"; for a 500 it is the message the user saw in the alert.
		const QString detail = c.reason.isEmpty() ? shownAlerts.front().message : c.reason;
		EXPECT_EQ(text, c.errorText + " " + detail);
		// Nothing of a failed chain is committed.
		EXPECT_EQ(first->getLiveInfo().liveId, committed.liveId);
		EXPECT_EQ(first->getLiveInfo().thumbnailUrl, committed.thumbnailUrl);
	}
}

// The dialog closes however the alert is answered, but the channel is reported as expired only
// when the answer is OK. The store then drops it.
TEST_F(ZibboPlatformTest, AnExpiredLoginClosesTheDialogAndMarksTheChannelOnlyAfterOk)
{
	first->initLiveInfo();
	load(first);
	struct Case {
		const char *name;
		int answer;
		bool marked;
	};
	// OK last: the store then removes the expired channel, and its platform with it.
	const Case cases[] = {{"closed otherwise", 0, false}, {"OK", int(QDialogButtonBox::Ok), true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		alertAnswer = c.answer;
		shownAlerts.clear();
		zibbo.fail(zroute::updateLive, ZibboFault{401, R"({"code":401})"});
		QSignalSpy closed(first, &VTOPlatformZibbo::closeDialogByExpired);
		QSignalSpy expired(store, &VTOChannelDataAPI::channelExpired);
		// Turns null when the platform is destroyed. After the OK round the first pointer dangles,
		// so this one is asked instead.
		const QPointer<VTOPlatformZibbo> platform(first);
		VTOZibboLiveinfoData data = first->getLiveInfo();
		// The title has to differ from the committed one or no update would be sent to meet the
		// 401. It becomes "changed 0" in the first round and "changed 1024" in the second, the
		// value of Ok.
		data.title = QStringLiteral("changed %1").arg(c.answer);
		EXPECT_EQ(save(first, data), std::optional<bool>(false));
		EXPECT_EQ(shownAlerts.size(), 1u);
		EXPECT_EQ(closed.count(), 1);
		// Runs what is still queued, so that the store and the platform are judged after the
		// removal has gone through.
		vto::test::drainEvents();
		// Stops the test on a mismatch, since first() below must not be called on an empty spy.
		ASSERT_EQ(expired.count(), c.marked ? 1 : 0);
		EXPECT_EQ(store->isChannelInfoExists(k_first_uuid), !c.marked);
		EXPECT_EQ(platform.isNull(), c.marked);
		if (c.marked) {
			EXPECT_EQ(expired.first(), (QVariantList{QString(k_first_uuid), false}));
		}
	}
}

// The platform is a receiver of its own requests: once it is gone its chain stops.
TEST_F(ZibboPlatformTest, APlatformDestroyedWhileItsRequestRunsGetsNoAnswer)
{
	// Made outside the store and owned here, so the test decides the moment of its destruction;
	// the store's own platform for that channel stays alive for the load below.
	auto extra = std::make_unique<VTOPlatformZibbo>(source(k_second_uuid));
	QObject receiver;
	// Shared with the callback, which holds its own reference to the counter.
	auto answered = std::make_shared<int>(0);
	extra->requestLiveInfo(&receiver, [answered](bool) { ++*answered; });
	extra->requestSearchCategory(nullptr, QStringLiteral("a"));
	// No wait lies between the requests and this line, so both are still unanswered when the
	// platform goes. The receiver is alive, which leaves the platform's end as the one reason for
	// silence.
	extra.reset();
	// The requests themselves are not withdrawn: both still reach the fake, and only their answers
	// are dropped.
	ASSERT_TRUE(vto::test::waitUntil([this] { return zibbo.requests().size() == 2; }, 10s));
	// A full round trip on another platform gives the two late replies time to arrive before the
	// counter is read.
	second->initLiveInfo();
	load(second);
	drainMainThread();
	EXPECT_EQ(*answered, 0);
	EXPECT_TRUE(shownAlerts.empty());
}

// Results come by signal with three arguments: the hits, the query they belong to and a message. A
// 500 or a reply without categories gives an empty list and no message; a request without an
// answer gives an empty list with one.
TEST_F(ZibboPlatformTest, TheCategorySearchListsResultsOrAnEmptyListWithItsMessage)
{
	QWidget *receiver = nullptr;
	struct Case {
		const char *name;
		std::function<void()> script;
		QString query;
		QStringList ids;
		bool message;
	};
	const std::vector<Case> cases = {
		{"two hits", [] {}, "a", {"c-talk", "c-game"}, false},
		{"no categories",
		 [&] {
			 zibbo.fail(zroute::search, ZibboFault{200, R"({"items":[]})"});
		 },
		 "a",
		 {},
		 false},
		{"server error",
		 [&] {
			 zibbo.fail(zroute::search, ZibboFault{500, "{}"});
		 },
		 "m",
		 {},
		 false},
		{"no answer",
		 [&] {
			 // Last for the same reason as in the channel-list test: the changed address stays in
			 // force for the rest of the loop.
			 ASSERT_TRUE(vto::test::writeFile(settingsPath,
							  "[backend]\nbase_url=http://127.0.0.1:1\npc_hmac_key=k\n"));
			 vto::settings::reload();
		 },
		 "m",
		 {},
		 true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		c.script();
		// A new spy for each case, so that the count starts at zero and first() is this case's
		// signal.
		QSignalSpy got(first, &VTOPlatformZibbo::onGetCategory);
		first->requestSearchCategory(receiver, c.query);
		ASSERT_TRUE(vto::test::waitUntil([&] { return got.count() == 1; }, 10s));
		const auto datas = got.first().at(0).value<std::vector<VTOSearchData>>();
		QStringList ids;
		for (const VTOSearchData &data : datas)
			ids << data.id;
		EXPECT_EQ(ids, c.ids);
		if (!datas.empty()) {
			EXPECT_EQ(datas.front().imgUrl, "http://127.0.0.1/logo/c-talk.png");
		}
		// The query travels back with the result, which lets a listener tell which search an
		// answer belongs to.
		EXPECT_EQ(got.first().at(1).toString(), c.query);
		EXPECT_EQ(!got.first().at(2).toString().isEmpty(), c.message);
	}
	EXPECT_TRUE(shownAlerts.empty());
}

// ---- Links, items and resets ----------------------------------------------------------------

TEST_F(ZibboPlatformTest, TheItemsOfTheBackEndsRequestsCarryNoSigningKeyToThePage)
{
	// An arbitrary number that has to turn up again as simulcast_seq in the page's parameters.
	first->simulcastSeq = 12;
	first->initLiveInfo();
	load(first);
	const QString id = first_channel().channelId;
	EXPECT_EQ(first->getShareUrl(), "https://zibbo.example/live/" + id);
	EXPECT_EQ(first->getServiceLiveLink(), first->getShareUrl());
	EXPECT_EQ(first->getShareUrlMasked(), "https://zibbo.example/live/" + vto_masking_person_info(id));
	EXPECT_EQ(first->getServiceType(), 10);
	// The token given here is the studio's session cookie, not the channel's own token, which
	// travels as "cookie" in the items below.
	EXPECT_EQ(first->getChannelToken(), QString::fromUtf8(k_session_cookie));

	const QJsonObject page = first->getWebChatInitParams();
	const QJsonObject expectedPage{{"sub_name", "ZIBBO"},
				       {"name", "ZIBBO"},
				       {"userId", id},
				       {"simulcast_seq", 12},
				       {"global_uri", zibbo.baseUrl()}};
	// The whole object is compared, so any field added to the page's parameters fails here and has
	// to be weighed against the secrets below.
	EXPECT_EQ(page, expectedPage);
	const QByteArray pageText = QJsonDocument(page).toJson();
	// Searches the serialised text and not single fields, so a secret is found wherever it sits,
	// even inside a longer value.
	for (const QByteArray &secret : {k_gateway_key, k_session_cookie, first_channel().token.toUtf8()})
		EXPECT_FALSE(pageText.contains(secret)) << secret.toStdString();

	// Sending a chat message does need the channel token and the session, so they are handed over
	// here and kept out of the page's initial parameters.
	const QJsonObject send{{"cookie", first_channel().token}, {"accessToken", QString::fromUtf8(k_session_cookie)}};
	EXPECT_EQ(first->getWebChatSendParams(), send);
	EXPECT_TRUE(first->canSendWebChat());
	EXPECT_TRUE(first->isChatAvailable());
	const QJsonObject start{{"cookie", first_channel().token},
				{"simulcastChannel", first_channel().name},
				{"channelId", id},
				{"partnerLiveId", first->getLiveInfo().liveId},
				{"liveLink", "https://zibbo.example/live/" + id}};
	EXPECT_EQ(first->getLiveStartParams(), start);
}

TEST_F(ZibboPlatformTest, ALiveEndResetsOnlyThePlatformsThatTookPart)
{
	for (VTOPlatformZibbo *platform : {first, second}) {
		platform->initLiveInfo();
		load(platform);
		ASSERT_FALSE(platform->getLiveInfo().title.isEmpty());
	}
	// Names the first channel as the one that took part; the second is loaded just the same but
	// must keep its title through both signals.
	api->setLiveChannelUuidsForTesting({QString(k_first_uuid)});
	emit api->liveEnded(true, false);
	EXPECT_FALSE(first->getLiveInfo().title.isEmpty()) << "no reset before the live started";
	emit api->liveEnded(true, true);
	EXPECT_TRUE(first->getLiveInfo().title.isEmpty());
	// A reset does not leave the id empty: it goes back to the channel's own id, as before any
	// broadcast.
	EXPECT_EQ(first->getLiveInfo().liveId, first_channel().channelId);
	EXPECT_EQ(second->getLiveInfo().title, second_channel().title);
	// Empties the list of participants again, so that the second half does not run with the first
	// channel still marked as live.
	api->setLiveChannelUuidsForTesting({});

	// While live a commit updates the record without asking for a redraw.
	for (const int status : {int(VTOPlatformApi::Living), int(VTOPlatformApi::Normal)}) {
		SCOPED_TRACE(status);
		api->setLiveStatusForTesting(status);
		// Created inside the loop, so each status is counted alone: 0 signals while Living, 1
		// under Normal. The store's record is updated in both.
		QSignalSpy modified(store, &VTOChannelDataAPI::channelModified);
		VTOZibboLiveinfoData data = second->getLiveInfo();
		// The status is part of the name, so the second commit also changes the record and does
		// not repeat the first.
		data.categoryName = QStringLiteral("Category %1").arg(status);
		second->setLiveInfo(data);
		vto::test::drainEvents();
		EXPECT_EQ(store->getChannelInfo(k_second_uuid).value(g_catogry).toString(), data.categoryName);
		EXPECT_EQ(modified.count(), status == VTOPlatformApi::Normal ? 1 : 0);
	}
}

} // namespace
} // namespace zibbo_test
