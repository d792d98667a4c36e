// The custom destinations kept in step with the local back end (signed
// requests, the user's "QUIB_SES" session) on the real store: the move from
// the older list, a list applied over stored channels, adds, changes and
// deletes and their refusals, and lists that are no lists. After every path
// the store holds no operation and said so once.

#include "channel-store-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelRtmpSync.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include <harness/events.h>
#include <host-api/settings.h>
#include <velto-backend/backend.h>
#include <velto-backend/destinations.h>
#include <velto-backend/email-accounts.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace channel_test {
namespace {

using vto::backend::Backend;
using vto::backend::Destinations;

constexpr const char *k_email = "rtmp-sync@example.test";

// Each test gets a fresh back end with one signed-up account and the studio's login set to it, so
// a test can look at both ends: the store for what the studio shows, items() and sent() for what
// arrived. SetUp brings the base store up first and TearDown takes it down last, so the store is
// there for as long as the back end can answer it.
class RtmpSyncTest : public ChannelStoreTest {
protected:
	// The order matters: the settings file can be written only by a started back end, the sign-up
	// needs the account store, and the token comes out of the sign-up's answer.
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		// A fatal assertion in the base SetUp returns from that function alone, so its failure has
		// to be asked for here, or the back end would start on a half-made store.
		if (HasFatalFailure())
			return;
		// Set before signUp below, which takes in the password; a low count keeps a sign-up per
		// test cheap.
		backend.setPasswordIterations(2);
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		// The settings are process-wide, so TearDown gives useFile an empty path; otherwise the
		// next test would start out on this test's temporary file.
		vto::settings::useFile(settings);
		const auto answer = backend.accounts().signUp(
			{{"email", k_email}, {"password", "Velto#2024x"}, {"nickname", "Sync"}, {"agreement", true}});
		ASSERT_EQ(answer.status, 200);
		token = answer.body.value("token").toString();
		// The session lives in a singleton. The token stored here is the value the requests must
		// carry in their cookie, and the read-back makes a failed sign-in stop here and not in
		// some later check.
		VTOLoginUserInfo::instance()->setUserInfo({{"token", token}});
		ASSERT_EQ(VTOLoginUserInfo::instance()->getToken(), token);
	}
	void TearDown() override
	{
		// The back end stops before the settings and the login are reset, and the store goes last.
		backend.stop();
		vto::settings::useFile({});
		VTOLoginUserInfo::instance()->clear();
		ChannelStoreTest::TearDown();
	}

	// Runs one operation on the store's thread and waits until no
	// operation is held any more.
	void runToRest(const std::function<void()> &operation)
	{
		// Takes the earlier entries out of the log, so that the counts after the run belong to
		// this operation and not to the channels a test added beforehand.
		log->take();
		run(From::Store, operation);
		// isLocked() is true at rest here, so it alone would also hold before the operation began;
		// the lockerReleased entry shows that one has run. A timeout returns from this helper, not
		// from the calling test.
		ASSERT_TRUE(vto::test::waitUntil([&] { return log->count("lockerReleased") >= 1 && store->isLocked(); },
						 10s));
		// The draining comes after the wait and before the count: a second release still queued
		// would otherwise go unseen, and the check for exactly one would pass too early.
		drainTwice();
		vto::test::drainEvents();
		EXPECT_TRUE(store->isLocked()) << "no operation is left holding the store";
		EXPECT_EQ(log->count("lockerReleased"), 1u);
	}

	// A full local record, including fields that belong to this studio alone, such as the display
	// order and the user status, so that the upload has something to leave out. Every type but
	// RTMPType gets the SRT name, RIST included; the tests tell them apart by the type.
	QVariantMap rtmp(const QString &uuid, int type, const QString &seq = {})
	{
		QVariantMap r = record(uuid, type, type == RTMPType ? "Custom RTMP" : "Custom SRT",
				       {{g_channelRtmpUrl, "rtmp://127.0.0.1/live"},
					{g_streamKey, "key-" + uuid},
					{g_nickName, "dest " + uuid},
					{g_channelUserStatus, 1},
					{g_displayOrder, 3},
					{g_displayState, true},
					{g_channelDualOutput, 1},
					{g_isUpdated, true},
					{"resolution", "1080"}});
		// Without an id the key is left out, not stored empty. That is how a channel that has not
		// reached the back end looks, and it decides whether a sync sends it or compares it with
		// the list.
		if (!seq.isEmpty())
			r.insert(g_customUserDataSeq, seq);
		return r;
	}

	// A destination the account already holds on the back end.
	int seed(const QJsonObject &data)
	{
		// Asks the destinations object directly, so the item exists without the studio having sent
		// a request; the e-mail address picks the account.
		const auto answer = backend.destinations().answer(
			"POST", Destinations::v2Path(), QJsonDocument(QJsonObject{{"customData", data}}).toJson(),
			k_email);
		// The id the back end gave, which a test then puts into a stored channel to pair the two.
		// A reply without a number there would give 0.
		return QJsonDocument::fromJson(answer->body).object().value("customUserDataSeq").toInt();
	}

	// Compares the whole path, so a request to one item's path is not counted with those to the
	// list.
	QList<vto::backend::ReceivedRequest> sent(const QString &method, const QString &path) const
	{
		QList<vto::backend::ReceivedRequest> out;
		for (const auto &r : backend.requests())
			if (r.method == method && r.path == path)
				out << r;
		return out;
	}

	// Reads the back end's own holdings for the account, so a check on them does not depend on
	// what the store believes it sent.
	QJsonArray items() { return backend.destinations().v2Items(k_email); }

	Backend backend;
	QString token;
};

// An empty list, without even the flag item, makes the studio read the older list. Two local
// channels, the flag and two old entries then give five posts and five held items.
TEST_F(RtmpSyncTest, AnEmptyListMovesTheOlderListAndTheLocalSrtAndRist)
{
	// The second entry has no publishService; its channel must still end up named "Custom RTMP",
	// as the last loop checks.
	backend.destinations().setV1Items(k_email, QJsonArray{QJsonObject{{"streamName", "Old one"},
									  {"rtmpUrl", "rtmp://127.0.0.1/live"},
									  {"streamKey", "old-key-1"},
									  {"rtmpSeq", 501},
									  {"publishService", "Custom RTMP"}},
							      QJsonObject{{"streamName", "Old two"},
									  {"rtmpUrl", "rtmp://127.0.0.1/other"},
									  {"streamKey", "old-key-2"},
									  {"rtmpSeq", 502}}});
	// Neither channel has an id yet, so both have to be sent up along with the older entries.
	store->addChannelInfo(rtmp("{srt}", SRTType), false);
	store->addChannelInfo(rtmp("{rist}", RISTType), false);
	drain();
	runToRest([] { updateAllRtmps(); });

	// One read of each list: the older one is asked for once, after the new one came back empty.
	ASSERT_EQ(sent("GET", Destinations::v2Path()).size(), 1);
	ASSERT_EQ(sent("GET", Destinations::v1Path()).size(), 1);
	for (const auto &r : backend.requests()) {
		SCOPED_TRACE((r.method + " " + r.path).toStdString());
		EXPECT_TRUE(r.signatureOk);
		EXPECT_TRUE(r.headers.value("cookie").contains("QUIB_SES=" + token.toUtf8()));
		EXPECT_TRUE(r.headers.contains("x-velto-cc")) << "the common headers with the country";
	}
	EXPECT_EQ(sent("POST", Destinations::v2Path()).size(), 5) << "SRT, RIST, the flag and the two old ones";

	const QJsonArray held = items();
	ASSERT_EQ(held.size(), 5);
	int flags = 0;
	QStringList oldSeqs;
	for (const QJsonValue &value : held) {
		const QJsonObject data = value.toObject().value("customData").toObject();
		// The flag is an item of its own whose data is that single key, so it is counted and kept
		// out of the destination checks below.
		if (data.contains(g_isUseNewAPI)) {
			++flags;
			EXPECT_EQ(data, (QJsonObject{{g_isUseNewAPI, true}}));
			continue;
		}
		// rtmp() gave the SRT and RIST records the resolution "1080", yet 720 is expected for them
		// too: the uploaded value does not come from the record. The first three are strings and
		// interval is a number, and comparing JSON values tells the two apart.
		EXPECT_EQ(data.value("resolution"), "720");
		EXPECT_EQ(data.value("bitrate"), "2000");
		EXPECT_EQ(data.value("framerate"), "30");
		EXPECT_EQ(data.value("interval"), 2);
		// These fields describe the channel inside this studio, or are the back end's own id, and
		// must not travel in the custom data.
		for (const QString &local : {g_channelUserStatus, g_customUserDataSeq, g_isUpdated, g_displayState,
					     g_displayOrder, g_channelDualOutput})
			EXPECT_FALSE(data.contains(local)) << local.toStdString();
		// Only the items moved from the older list carry this key. Going through a variant reads
		// it alike whether it was sent as a number or as a string.
		if (data.contains(g_rtmpSeq))
			oldSeqs << data.value(g_rtmpSeq).toVariant().toString();
	}
	EXPECT_EQ(flags, 1);
	// Sorted, because the order in which the two old entries arrive is no part of what is tested.
	oldSeqs.sort();
	EXPECT_EQ(oldSeqs, (QStringList{"501", "502"}));

	int oldChannels = 0;
	for (const QVariantMap &r : store->getAllChannelInfo()) {
		EXPECT_FALSE(r.value(g_customUserDataSeq).toString().isEmpty()) << "every channel got its id";
		// The SRT and RIST channels leave here after the id check; what remains are the two
		// channels made from the older list.
		if (r.value(g_data_type).toInt() != RTMPType)
			continue;
		++oldChannels;
		EXPECT_EQ(r.value(g_channelStatus).toInt(), int(Valid));
		EXPECT_TRUE(r.value(g_nickName).toString().startsWith("Old "));
		EXPECT_TRUE(r.value(g_streamKey).toString().startsWith("old-key-"));
		EXPECT_EQ(r.value("channel_name").toString(), "Custom RTMP");
	}
	EXPECT_EQ(oldChannels, 2);
	// The SRT and RIST channels were added before runToRest emptied the log, so the two entries
	// are those of the moved channels.
	EXPECT_EQ(log->count("channelAdded"), 2u);
}

// The flag item says the move was done before. Ids then decide: a known id is merged, an unknown
// item becomes a channel, an address channel whose id is not in the list goes, and one without an
// id is uploaded.
TEST_F(RtmpSyncTest, AListAppliesItsItemsAndDropsWhatTheAccountNoLongerHolds)
{
	// The item has no stream key while the stored channel has one. After the sync the name must be
	// the item's and the key the channel's, which shows a merge and not a replacement.
	const int kept = seed(QJsonObject{{g_channelUUID, "{kept}"},
					  {g_nickName, "renamed elsewhere"},
					  {g_data_type, RTMPType},
					  {"channel_name", "Custom RTMP"}});
	const int fresh = seed(QJsonObject{{g_channelUUID, "{from-elsewhere}"},
					   {g_nickName, "made elsewhere"},
					   {g_data_type, RTMPType},
					   {"channel_name", "Custom RTMP"}});
	seed(QJsonObject{{g_isUseNewAPI, true}});
	store->addChannelInfo(rtmp("{kept}", RTMPType, QString::number(kept)), false);
	// 9001 to 9003 are not among the ids seeded above, one for each address type, so the removal
	// is seen for RTMP, SRT and RIST alike.
	store->addChannelInfo(rtmp("{gone-rtmp}", RTMPType, "9001"), false);
	store->addChannelInfo(rtmp("{gone-srt}", SRTType, "9002"), false);
	store->addChannelInfo(rtmp("{gone-rist}", RISTType, "9003"), false);
	// Same id as an item, but a service channel: not the item's.
	store->addChannelInfo(
		record("{service}", ChannelType, "Twitch", {{g_customUserDataSeq, QString::number(fresh)}}), false);
	// Never reached the back end: kept, and sent now.
	store->addChannelInfo(rtmp("{local-only}", RTMPType), false);
	drain();
	runToRest([] { updateAllRtmps(); });

	EXPECT_TRUE(sent("GET", Destinations::v1Path()).isEmpty()) << "moved already";
	EXPECT_EQ(store->getChannelInfo("{kept}").value(g_nickName).toString(), "renamed elsewhere");
	EXPECT_EQ(store->getChannelInfo("{kept}").value(g_streamKey).toString(), "key-{kept}") << "merged";
	EXPECT_EQ(store->getChannelInfo("{from-elsewhere}").value(g_customUserDataSeq).toString(),
		  QString::number(fresh));
	EXPECT_TRUE(store->isChannelInfoExists("{service}"));
	for (const char *gone : {"{gone-rtmp}", "{gone-srt}", "{gone-rist}"})
		EXPECT_FALSE(store->isChannelInfoExists(gone)) << gone;
	ASSERT_TRUE(store->isChannelInfoExists("{local-only}"));
	// The id in the store is not proof enough of an upload, so the loop below looks for the same
	// id among the items the back end holds, both taken as strings.
	const QString seq = store->getChannelInfo("{local-only}").value(g_customUserDataSeq).toString();
	EXPECT_FALSE(seq.isEmpty());
	bool uploaded = false;
	for (const QJsonValue &value : items())
		uploaded |= value.toObject().value("customUserDataSeq").toVariant().toString() == seq;
	EXPECT_TRUE(uploaded);
}

// The list holds just the flag, so it is not empty: in contrast to the first test nothing is
// moved, and the account is taken to hold no destinations.
TEST_F(RtmpSyncTest, AFlagOnlyListRemovesEveryAddressChannelTheBackEndHad)
{
	seed(QJsonObject{{g_isUseNewAPI, true}});
	for (int type : {int(RTMPType), int(SRTType), int(RISTType)})
		store->addChannelInfo(rtmp(QStringLiteral("{t%1}").arg(type), type, QString::number(700 + type)),
				      false);
	drain();
	runToRest([] { updateAllRtmps(); });
	for (int type : {int(RTMPType), int(SRTType), int(RISTType)})
		EXPECT_FALSE(store->isChannelInfoExists(QStringLiteral("{t%1}").arg(type))) << type;
	EXPECT_EQ(log->count("channelRemoved"), 3u);
}

// A reply that cannot be read as a list must not be taken for an empty one. Taken so, the new list
// would start the move or drop the stored channels, and the older one would finish a move that
// carried nothing over.
TEST_F(RtmpSyncTest, AListThatIsNoListRemovesNothingAndMovesNothing)
{
	const struct {
		const char *what;
		QString path;
	} cases[] = {
		{"the list", Destinations::v2Path()},
		{"the older list", Destinations::v1Path()},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Both cases share one back end and the same channel names. Without clearing the script
		// the second case would get the first one's page for the new list and would not reach the
		// older one.
		backend.clearScripts();
		// The status is 200, so the body alone has to give the failure away.
		backend.script(c.path, {vto::backend::ScriptedReply{200, "<html><body>maintenance</body></html>"}});
		store->clearAll();
		store->clearPendingErrors();
		store->addChannelInfo(rtmp("{old}", RTMPType, "31"), false);
		store->addChannelInfo(rtmp("{old-srt}", SRTType, "32"), false);
		drain();
		// The back end's record of requests runs on from case to case, so the posts are compared
		// with the number before this run.
		const int posts = int(sent("POST", Destinations::v2Path()).size());
		QSignalSpy invalid(store, &VTOChannelDataAPI::networkInvalidOcurred);
		runToRest([] { updateAllRtmps(); });
		EXPECT_TRUE(store->isChannelInfoExists("{old}"));
		EXPECT_TRUE(store->isChannelInfoExists("{old-srt}"));
		EXPECT_GE(invalid.count(), 1) << "reported";
		EXPECT_TRUE(store->hasPendingErrors());
		// Checked for the new list alone; in the other case the move has already been entered when
		// the older list's reply arrives.
		if (c.path == Destinations::v2Path()) {
			EXPECT_EQ(sent("POST", Destinations::v2Path()).size(), posts) << "no move started";
		}
	}
}

// The local back end cannot read its destination file: it refuses the list
// rather than answer it empty, and the studio keeps every channel it has
// and says the server could not answer, not that the network is down.
TEST_F(RtmpSyncTest, ABackEndWhoseStoreIsDamagedKeepsTheChannelsAndTellsNoNetworkFault)
{
	const QString file = vto::test::makeTempDir("backend-data") + "/destinations.json";
	// JSON cut off in the middle, which useFile has to refuse.
	ASSERT_TRUE(vto::test::writeFile(file, "{\"version\":1,\"nextSeq\":10"));
	ASSERT_FALSE(backend.destinations().useFile(file));
	store->addChannelInfo(rtmp("{kept}", RTMPType, "1001"), false);
	store->addChannelInfo(rtmp("{kept-srt}", SRTType, "1002"), false);
	drain();
	store->clearPendingErrors();
	runToRest([] { updateAllRtmps(); });
	EXPECT_TRUE(store->isChannelInfoExists("{kept}"));
	EXPECT_TRUE(store->isChannelInfoExists("{kept-srt}"));
	// A refused list is not an empty one: asking for the older list here would mean that the move
	// had begun.
	EXPECT_TRUE(sent("GET", Destinations::v1Path()).isEmpty()) << "no move from the older list";
	ASSERT_TRUE(store->hasPendingErrors());
	// The text shown to the user must say something and must not blame the network, since the
	// server did answer.
	const QString told = store->takePendingError().value(g_errorString).toString();
	EXPECT_FALSE(told.isEmpty());
	EXPECT_FALSE(told.contains("network", Qt::CaseInsensitive)) << told.toStdString();
	// Byte for byte what was written above, so neither the loading nor the sync has put a new file
	// in its place.
	EXPECT_EQ(vto::test::readFile(file), "{\"version\":1,\"nextSeq\":10") << "the file is the user's";
}

// One channel through its whole life. The add gives it an id, and the change and the delete must
// use that id in their paths.
TEST_F(RtmpSyncTest, AddChangeAndDeleteReachTheBackEnd)
{
	store->addChannelInfo(rtmp("{mine}", RTMPType), false);
	drain();
	runToRest([] { RTMPAddToVelto("{mine}"); });
	const QString seq = store->getChannelInfo("{mine}").value(g_customUserDataSeq).toString();
	ASSERT_FALSE(seq.isEmpty());
	ASSERT_EQ(items().size(), 1);
	EXPECT_EQ(items().at(0).toObject().value("customData").toObject().value(g_streamKey), "key-{mine}");

	// The backup is taken before the local change, because it is what a refusal would restore.
	store->backupInfo("{mine}");
	store->setChannelInfoValue<QString>("{mine}", g_nickName, "changed");
	runToRest([] { RTMPUpdateToVelto("{mine}"); });
	EXPECT_EQ(items().at(0).toObject().value("customData").toObject().value(g_nickName), "changed");
	ASSERT_EQ(sent("PUT", Destinations::v2ItemPath(seq.toInt())).size(), 1);

	runToRest([] { RTMPDeleteToVelto("{mine}"); });
	EXPECT_EQ(sent("DELETE", Destinations::v2ItemPath(seq.toInt())).size(), 1);
	EXPECT_FALSE(store->isChannelInfoExists("{mine}"));
	EXPECT_TRUE(items().isEmpty());
}

// The store is changed first and the back end asked afterwards, so a refusal has to be undone: an
// added channel is removed, a changed one gets its backup again, and a deleted one stays.
TEST_F(RtmpSyncTest, RefusalsUndoTheLocalChange)
{
	backend.script(Destinations::v2Path(), {vto::backend::ScriptedReply{500, R"({"code":500})"}});
	backend.script(Destinations::v2ItemPath(77), {vto::backend::ScriptedReply{500, R"({"code":500})"}});
	store->addChannelInfo(rtmp("{refused-add}", RTMPType), false);
	store->addChannelInfo(rtmp("{refused-change}", RTMPType, "77"), false);
	drain();

	runToRest([] { RTMPAddToVelto("{refused-add}"); });
	EXPECT_FALSE(store->isChannelInfoExists("{refused-add}")) << "what the back end refused is gone";
	EXPECT_TRUE(store->hasPendingErrors());

	// This copy still has the name "dest {refused-change}" from rtmp(), which is the name expected
	// after the refusal.
	store->backupInfo("{refused-change}");
	store->setChannelInfoValue<QString>("{refused-change}", g_nickName, "not taken");
	runToRest([] { RTMPUpdateToVelto("{refused-change}"); });
	EXPECT_EQ(store->getChannelInfo("{refused-change}").value(g_nickName).toString(), "dest {refused-change}");

	runToRest([] { RTMPDeleteToVelto("{refused-change}"); });
	EXPECT_TRUE(store->isChannelInfoExists("{refused-change}")) << "a refused delete keeps it";
}

// Without an id there is nothing the back end could delete, so the channel goes at once and no
// request is made.
TEST_F(RtmpSyncTest, AChannelTheBackEndNeverHadIsDeletedHereOnly)
{
	store->addChannelInfo(rtmp("{never}", RTMPType), false);
	drain();
	log->take();
	// Uses run and not runToRest, which would also demand one lockerReleased entry; this test
	// checks the store's state and the removal instead.
	run(From::Store, [] { RTMPDeleteToVelto("{never}"); });
	drainTwice();
	EXPECT_FALSE(store->isChannelInfoExists("{never}"));
	EXPECT_TRUE(store->isLocked());
	for (const auto &r : backend.requests())
		EXPECT_NE(r.method, "DELETE") << "nothing is sent";
	EXPECT_EQ(log->count("channelRemoved"), 1u);
}

// The refusal of the session has a path of its own: one veltoTokenExpired signal, with the
// channels left as they are.
TEST_F(RtmpSyncTest, AnExpiredSessionEndsInTheExpiredSignIn)
{
	backend.script(Destinations::v2Path(),
		       {vto::backend::ScriptedReply{401, R"({"code":11001,"message":"session expired"})"}});
	store->addChannelInfo(rtmp("{stays}", RTMPType, "12"), false);
	drain();
	QSignalSpy expired(store, &VTOChannelDataAPI::veltoTokenExpired);
	runToRest([] { updateAllRtmps(); });
	ASSERT_EQ(expired.count(), 1);
	// The first argument of the first signal, from which the receiver learns why the session
	// ended.
	EXPECT_EQ(expired.at(0).at(0).value<VTOErrorHandler::RetData>().veltoCode,
		  VTOErrorHandler::k_velto_token_expired);
	EXPECT_TRUE(store->isChannelInfoExists("{stays}"));
	// As with other refusals, the answer must not pass for an empty list and start the move.
	EXPECT_TRUE(sent("GET", Destinations::v1Path()).isEmpty());
}

TEST_F(RtmpSyncTest, SignedOutTheDestinationsStayLocal)
{
	// SetUp has signed in, so the session is taken away again before anything runs.
	VTOLoginUserInfo::instance()->clear();
	QVariantMap local = rtmp("{local}", RTMPType);
	// rtmp() sets this to true; starting from false makes the last check prove that the add itself
	// was carried to its end.
	local[g_isUpdated] = false;
	store->addChannelInfo(local, false);
	drain();
	run(From::Store, [] { RTMPAddToVelto("{local}"); });
	runToRest([] { updateAllRtmps(); });
	// SetUp signed up through accounts() and not over the network, so even that leaves no request
	// to discount here.
	EXPECT_TRUE(backend.requests().isEmpty()) << "nothing is sent without a session";
	EXPECT_TRUE(store->isChannelInfoExists("{local}"));
	EXPECT_TRUE(store->getChannelInfo("{local}").value(g_isUpdated).toBool()) << "the add was finished";
}

} // namespace
} // namespace channel_test
