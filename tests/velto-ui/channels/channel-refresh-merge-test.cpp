// A service's reply merged into the real store: sub-channels kept, added
// and dropped, the settings task queued once, a reply that stops the merge,
// each status's finishing, the local review of address channels, and a
// refresh that never blocks on its hold.

#include "channel-store-fixture.hpp"

#include "channels/ChannelsDataApi/ChannelDataBaseHandler.h"
#include "channels/ChannelsDataApi/ChannelUpdate.h"

#include "../shipped-texts.hpp"
#include "locale.hpp"

#include "velto-login/VTOLoginMainView.h"

#include <harness/events.h>
#include <host-api/alert-sink.h>
#include <host-api/host-api.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QSignalSpy>

#include <map>
#include <string>

namespace channel_test {
namespace {

using namespace channel_transactions_keys;

// A service whose reply the test writes; it answers from the store's
// event loop, as a network reply would.
class ScriptedHandler : public ChannelDataBaseHandler {
public:
	explicit ScriptedHandler(bool multi) : multi(multi) {}
	QString getPlatformName() const override { return QStringLiteral("Web TV"); }
	bool isMultiChannelAccount() const override { return multi; }
	// The call is counted before the refusal, so a test can tell a handler that was asked and
	// declined from one that was never asked. With starts false the callback is never invoked, and
	// the false return is all the caller gets.
	bool tryToUpdate(const QVariantMap &info, const UpdateCallback &callback) override
	{
		++asked;
		if (!starts)
			return false;
		// Copied now and captured by value: the callback runs later, from the event loop, and must
		// deliver the reply as it stood when the request was made, even if the test has since
		// written another.
		const QList<QVariantMap> answer = reply;
		QMetaObject::invokeMethod(
			VTOChannelDataAPI::instance(), [callback, answer] { callback(answer); }, Qt::QueuedConnection);
		Q_UNUSED(info)
		return true;
	}
	const bool multi;
	bool starts = true;
	// Atomic, because the test reads and resets the count while tryToUpdate may run on another
	// thread.
	std::atomic<int> asked{0};
	QList<QVariantMap> reply;
};

// Registers one multi-channel handler with the store for each test. Records of ChannelType named
// "Web TV" match its platform name, so a test steers an update by setting starts and reply before
// calling updateChannelTypeFromNet.
class ChannelRefreshMergeTest : public ChannelStoreTest {
protected:
	void SetUp() override
	{
		ChannelStoreTest::SetUp();
		// A failed ASSERT in the base SetUp returns only from that function. Without this check
		// the lines below would go on to use a store that may not be there.
		if (HasFatalFailure())
			return;
		handler = new ScriptedHandler(true);
		store->registerHandler(handler);
	}
	void TearDown() override
	{
		store->resetHandlers();
		ChannelStoreTest::TearDown();
	}

	// Builds one entry of a service's reply. The nickname default is a null QString, which becomes
	// "nick " plus the id, while an explicit "" is empty but not null and is kept: sub("B")
	// carries "nick B", sub("A", Valid, "") carries an empty nickname.
	static QVariantMap sub(const QString &id, int status = Valid, const QString &nick = {})
	{
		return {{"channel_name", "Web TV"},
			{g_subChannelId, id},
			{g_nickName, nick.isNull() ? "nick " + id : nick},
			{g_channelStatus, status},
			{g_catogry, "from the service " + id}};
	}
	// Channels the merge adds get a uuid the test does not know beforehand, so they are looked up
	// by the service's own id. The first match wins, and an empty string means none is stored.
	QString storedUuidOf(const QString &subId) const
	{
		for (const QVariantMap &r : store->getAllChannelInfo())
			if (r.value(g_subChannelId).toString() == subId)
				return r.value(g_channelUUID).toString();
		return {};
	}
	void refreshThrough(const QString &uuid, bool refresh)
	{
		bool started = false;
		run(From::Store, [&] { started = updateChannelTypeFromNet(uuid, refresh); });
		EXPECT_TRUE(started);
		// isLocked is true once no hold on the store is left, so waiting for it is waiting for the
		// whole operation to end. A failed ASSERT here leaves only this helper; the calling test
		// continues with its own checks.
		ASSERT_TRUE(vto::test::waitUntil([&] { return store->isLocked(); }, 5s));
		drainTwice();
	}
	// Returns only the parameters of the queued settings tasks, in queue order, so that one
	// comparison checks both how many there are and whom they are for.
	QVariantList settingsTasks() const
	{
		QVariantList found;
		for (const QVariant &task : store->getTransactionsValue(g_taskQueue).toList())
			if (task.toMap().value(g_taskName).toString() == "showSettingTransation")
				found << task.toMap().value(g_taskParameters);
		return found;
	}

	ScriptedHandler *handler = nullptr;
};

TEST_F(ChannelRefreshMergeTest, SubChannelsAreKeptAddedAndDroppedAsTheServiceListsThem)
{
	// An add names the platform in its settings task, a refresh passes an empty string. The merge
	// of the channels themselves must come out the same for both.
	const struct {
		const char *what;
		int cmdType;
		QString settingsFor;
	} cases[] = {
		{"an add", AddChannel, "Web TV"},
		{"a refresh", RefreshChannel, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		store->clearAll();
		// Both stored channels are marked as already updated, which makes them existing channels
		// and not adds still in progress.
		store->addChannelInfo(
			record("{A}", ChannelType, "Web TV", {{g_subChannelId, "A"}, {g_isUpdated, true}}), false);
		store->addChannelInfo(
			record("{D}", ChannelType, "Web TV", {{g_subChannelId, "D"}, {g_isUpdated, true}}), false);
		drain();
		// Held, so that the batch stays open and its queued tasks can be read.
		store->holdLocker();
		store->setTransactionsValue(g_CMDType, c.cmdType);
		// Stored are A and D, and the service lists C, A and B. So A is kept, B and C are added
		// and D is dropped, which leaves three. The list is out of order on purpose: A can lead
		// only if the merge sorts.
		handler->reply = {sub("C"), sub("A"), sub("B")};
		run(From::Store, [&] { EXPECT_TRUE(updateChannelTypeFromNet("{A}", c.cmdType == RefreshChannel)); });
		// The test's own hold keeps isLocked from becoming true, so the removal of {D} serves as
		// the sign that the merge has run.
		ASSERT_TRUE(vto::test::waitUntil([&] { return !store->isChannelInfoExists("{D}"); }, 5s));
		drainTwice();
		// Reads the count and sets it back to zero for the next case. One request covers the whole
		// account, however many sub-channels it has.
		EXPECT_EQ(handler->asked.exchange(0), 1);

		const QVariantMap a = store->getChannelInfo("{A}");
		EXPECT_EQ(a.value(g_catogry).toString(), "from the service A") << "A keeps its record, takes the reply";
		EXPECT_TRUE(a.value(g_isLeader).toBool()) << "first after sorting";
		for (const char *added : {"B", "C"}) {
			const QString uuid = storedUuidOf(added);
			ASSERT_FALSE(uuid.isEmpty()) << added;
			EXPECT_FALSE(store->getChannelInfo(uuid).value(g_isLeader).toBool());
			EXPECT_FALSE(store->getChannelInfo(uuid).value(g_displayState).toBool()) << "not shown";
		}
		EXPECT_EQ(store->channelCount(), 3);
		EXPECT_EQ(settingsTasks(), QVariantList{c.settingsFor}) << "one task, not one per new channel";
		// Emptied before the release, so that no settings task is left in the queue when the batch
		// closes.
		store->setTransactionsValue(g_taskQueue, QVariantList{});
		store->releaseLocker();
		EXPECT_TRUE(store->isLocked());
	}
}

TEST_F(ChannelRefreshMergeTest, AnEmptyNicknameStopsTheMergeButEndsTheOperation)
{
	store->addChannelInfo(record("{A}", ChannelType, "Web TV", {{g_subChannelId, "A"}, {g_isUpdated, true}}),
			      false);
	store->addChannelInfo(record("{D}", ChannelType, "Web TV", {{g_subChannelId, "D"}, {g_isUpdated, true}}),
			      false);
	drain();
	// A's nickname is empty, not null, so sub() leaves it so. The reply also lacks D and brings B,
	// which gives a merge that went on something to remove and something to add.
	handler->reply = {sub("A", Valid, ""), sub("B")};
	refreshThrough("{A}", true);
	EXPECT_TRUE(store->isChannelInfoExists("{D}")) << "nothing removed";
	// A full merge would end with two channels as well, A and B. The count means something only
	// together with {D} still being there and {A} having no value from the service.
	EXPECT_EQ(store->channelCount(), 2) << "nothing stored";
	EXPECT_FALSE(store->getChannelInfo("{A}").contains(g_catogry));
}

TEST_F(ChannelRefreshMergeTest, AHandlerThatCannotStartKeepsTheChannelAndEndsTheOperation)
{
	handler->starts = false;
	store->addChannelInfo(record("{A}", ChannelType, "Web TV", {{g_nickName, "kept"}}), false);
	store->addChannelInfo(record("{follower}", ChannelType, "Web TV", {{g_isLeader, false}}), false);
	drain();
	// Starts as true, so that the false expected below can only come from the call.
	bool started = true;
	run(From::Store, [&] { started = updateChannelTypeFromNet("{A}", false); });
	EXPECT_FALSE(started);
	EXPECT_TRUE(store->isLocked());
	EXPECT_EQ(store->getChannelInfo("{A}").value(g_nickName).toString(), "kept");
	// The first call was counted although the handler refused it, so the count starts again for
	// the follower. The follower's update then returns true without a request, even with a handler
	// that cannot start.
	handler->asked = 0;
	run(From::Store, [&] { EXPECT_TRUE(updateChannelTypeFromNet("{follower}", false)); });
	EXPECT_EQ(handler->asked.load(), 0) << "a follower is never asked";
}

TEST_F(ChannelRefreshMergeTest, EachStatusFinishesTheChannelItsOwnWay)
{
	QSignalSpy removes(store, &VTOChannelDataAPI::sigTryRemoveChannel);
	QSignalSpy createErrors(store, &VTOChannelDataAPI::channelCreateError);
	QSignalSpy initialize(store, &VTOChannelDataAPI::channelGoToInitialize);
	QSignalSpy expired(store, &VTOChannelDataAPI::channelExpired);
	// Whether the channel was updated before decides much of the outcome. With Error, a new
	// channel is removed without notification and reports a create error, while a known one is
	// removed with notification and without that error. With LoginError, a known channel stays and
	// only leaves a pending error.
	const struct {
		int status;
		bool updated;
		bool nick;
		bool result;
		int removed; // sigTryRemoveChannel, -1: none; else its notify
		bool createError;
		bool pendingError;
		bool goInitialize;
		bool isExpired;
		const char *errorText; // g_errorString written
		const char *finish;    // "channelModified" / "addingHold" / ""
	} cases[] = {
		{LoginError, false, true, false, 0, true, true, false, false, "", ""},
		{LoginError, true, true, false, -1, false, true, false, false, "", ""},
		{Error, true, true, false, 1, false, true, false, false, "", ""},
		{Error, false, true, false, 0, true, true, false, false, "", ""},
		{EmptyChannel, true, true, false, -1, false, false, true, false, "Channels.emptyChannelError",
		 "channelModified"},
		{4, false, true, false, -1, false, false, true, false, "Channels.emptyChannelError", "addingHold"},
		{UnInitialized, true, true, false, -1, false, false, false, false, "Channels.initialChannelError",
		 "channelModified"},
		{Expired, true, true, false, -1, false, false, false, true, "", ""},
		{LoginExpired, true, true, false, -1, false, false, false, true, "", ""},
		// A channel just added whose token exchange failed goes, with the reason.
		{Expired, false, true, false, 0, true, true, false, false, "", ""},
		{LoginExpired, false, true, false, 0, true, true, false, false, "", ""},
		{Valid, true, false, false, -1, false, true, false, false, "", ""},
		{Valid, true, true, true, -1, false, false, false, false, "", "channelModified"},
		{WaitingActive, true, true, false, -1, false, false, false, false, "", ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "status " << c.status << (c.updated ? " updated" : " new")
						<< (c.nick ? "" : " no nick"));
		// The spies, the pending errors and the store live through all the cases, so each case
		// clears them or it would count the signals of the one before.
		store->clearAll();
		store->clearPendingErrors();
		removes.clear();
		createErrors.clear();
		initialize.clear();
		expired.clear();
		QVariantMap r = record("{s}", ChannelType, "Web TV",
				       {{g_channelStatus, c.status},
					{g_isUpdated, c.updated},
					{g_channelUserStatus, 1},
					{g_isUserAsked, true},
					{g_nickName, c.nick ? "Nick" : ""}});
		store->addChannelInfo(r, false);
		drain();
		// Drops what adding the record logged, so that the channelModified count below comes from
		// handleChannelStatus alone.
		log->take();
		EXPECT_EQ(handleChannelStatus(r), c.result);
		drainTwice();
		const QVariantMap after = store->getChannelInfo("{s}");
		if (c.removed < 0) {
			EXPECT_EQ(removes.count(), 0);
		} else {
			ASSERT_EQ(removes.count(), 1);
			EXPECT_EQ(removes.at(0).at(1).toBool(), bool(c.removed));
			EXPECT_FALSE(removes.at(0).at(2).toBool()) << "the server is not told";
		}
		EXPECT_EQ(createErrors.count(), c.createError ? 1 : 0);
		EXPECT_EQ(store->hasPendingErrors(), c.pendingError);
		EXPECT_EQ(initialize.count(), c.goInitialize ? 1 : 0);
		EXPECT_EQ(expired.count(), c.isExpired ? 1 : 0);
		if (*c.errorText) {
			EXPECT_EQ(after.value(g_errorString).toString(), lookup_text(c.errorText));
			EXPECT_TRUE(vto::test::ShippedTexts().texts.contains(c.errorText)) << "a shipped text";
			// The record went in with user status 1, so the zero shows that the channel was
			// switched off.
			EXPECT_EQ(after.value(g_channelUserStatus).toInt(), 0);
		}
		// Made a std::string so that the comparisons below compare text; on the plain pointers, ==
		// would compare addresses.
		const std::string finish = c.finish;
		EXPECT_EQ(log->count("channelModified"), finish == "channelModified" ? 1u : 0u);
		// This row went in with g_isUpdated false and logs no channelModified, so the flag turning
		// true is the trace its finishing leaves.
		if (finish == "addingHold") {
			EXPECT_TRUE(after.value(g_isUpdated).toBool()) << "the add was finished";
		}
		if (c.result) {
			EXPECT_FALSE(after.value(g_isUserAsked).toBool())
				<< "valid again: the set-up alert may come back";
		}
	}
}

TEST_F(ChannelRefreshMergeTest, AddressChannelsAreReviewedLocally)
{
	QSignalSpy removes(store, &VTOChannelDataAPI::sigTryRemoveChannel);
	// No service can be asked about a plain address, so the review decides by the stored status:
	// LoginError is put back to Valid, while Expired asks for the removal of the channel.
	store->addChannelInfo(record("{r0}", RTMPType, "Custom RTMP", {{g_channelStatus, LoginError}}), false);
	store->addChannelInfo(record("{r5}", SRTType, "Custom SRT", {{g_channelStatus, Expired}}), false);
	drain();
	log->take();
	reviewAllChannelsStatus();
	drainTwice();
	EXPECT_EQ(store->getChannelStatus("{r0}"), int(Valid));
	ASSERT_EQ(removes.count(), 1);
	EXPECT_EQ(removes.at(0).at(0).toString(), "{r5}");
	EXPECT_TRUE(removes.at(0).at(1).toBool()) << "removed with notification";
	EXPECT_EQ(log->count("channelModified"), 1u);
}

TEST_F(ChannelRefreshMergeTest, AnExpiredAddressChannelGoesWhenTheBroadcastEnds)
{
	store->connectUIsignals();
	store->addChannelInfo(record("{r5}", RTMPType, "Custom RTMP", {{g_channelStatus, Expired}}), false);
	drain();
	// Puts the store just before the end of a broadcast, so that the test needs only the one step
	// to LiveEnded to set off the review that removes the channel.
	store->forceStatesForTesting(LiveStopped, RecordReady);
	run(From::Store, [&] { store->setBroadcastState(LiveEnded); });
	ASSERT_TRUE(vto::test::waitUntil([&] { return log->count("channelRemoved") == 1; }, 5s));
	EXPECT_FALSE(store->isChannelInfoExists("{r5}"));
}

TEST_F(ChannelRefreshMergeTest, ARefreshOfAllChannelsTakesItsHoldBackWithoutWaiting)
{
	// The handler refuses at once, so no reply is pending when refreshAllChannels returns. That
	// lets the lock be checked right after the call, without a wait.
	handler->starts = false;
	store->addChannelInfo(record("{A}", ChannelType, "Web TV", {{g_nickName, "a"}}), false);
	store->addChannelInfo(record("{r}", RTMPType, "Custom RTMP", {{g_channelStatus, LoginError}}), false);
	drain();
	QSignalSpy rtmps(store, &VTOChannelDataAPI::sigUpdateAllRtmp);
	run(From::Store, [] { refreshAllChannels(); });
	EXPECT_TRUE(store->isLocked()) << "never below zero, never waiting";
	EXPECT_EQ(rtmps.count(), 1);
	EXPECT_EQ(store->getChannelStatus("{r}"), int(Valid));
}

// The shipped texts, for the cases that read what the user is told.
QMap<QString, QString> g_merge_texts;
// The caller gets a bare pointer, so the bytes are kept in a static map, whose entries do not move
// when others are added. A key without a shipped text gives null.
const char *merge_text(const char *key)
{
	static std::map<std::string, QByteArray> kept;
	const auto found = g_merge_texts.constFind(QLatin1String(key));
	if (found == g_merge_texts.cend())
		return nullptr;
	return (kept[key] = found->toUtf8()).constData();
}

// What a channel whose first refresh failed leaves the user to read: the
// service, its server's answer and that no channel was added; a session
// the studio's back end no longer knows sends the user to sign in again.
TEST_F(ChannelRefreshMergeTest, AChannelWhoseFirstRefreshFailedIsNotAddedAndSaysWhy)
{
	g_merge_texts = vto::test::ShippedTexts().texts;
	vto_set_translate_cb(merge_text);
	QStringList alerts;
	vto::alerts::setHandler([&alerts](const vto::alerts::AlertRequest &request) {
		alerts << request.message;
		return int(QDialogButtonBox::Ok);
	});
	// Lets the login view finish as accepted without a user at it.
	VTOLoginMainView::setAnswerForTesting(QDialog::Accepted);
	bool loginView = false;
	// Context object of the connection. The login view outlives this test, and as heard is
	// destroyed before loginView, the lambda can no longer write to a variable that is gone.
	QObject heard;
	QObject::connect(VTOLoginMainView::instance(), &QDialog::finished, &heard, [&](int) { loginView = true; });
	QSignalSpy removes(store, &VTOChannelDataAPI::sigTryRemoveChannel);
	const struct {
		const char *name;
		int status;
		int statusCode;
		int errorKind;
		int veltoCode;
		const char *said; // in the pending error; empty: none, sign in again
	} cases[] = {
		{"token address 500", LoginError, 500, 2, 0,
		 "Web TV could not complete the sign-in (its server answered 500). No channel was added"},
		{"no answer", Error, 0, 1, 0,
		 "Web TV could not be reached to complete the sign-in. No channel was added"},
		{"an unusable reply", Expired, 0, 0, 0, "The reply was unusable. No Web TV channel was added"},
		{"the studio's session expired", LoginError, 401, 2, VTOErrorHandler::k_velto_token_expired, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		store->clearAll();
		store->clearPendingErrors();
		removes.clear();
		alerts.clear();
		VTOErrorHandler::RetData failure;
		failure.statusCode = c.statusCode;
		failure.errorKind = c.errorKind;
		failure.veltoCode = c.veltoCode;
		failure.alertMsg = c.veltoCode ? QStringLiteral("Your sign-in expired.")
					       : QStringLiteral("The reply was unusable.");
		// The failure travels inside the record: the reply data as a variant and its message as
		// the error text. handleChannelStatus builds what the user reads from these, so the 500 of
		// the first case turns up in its sentence.
		QVariantMap r = record("{new}", ChannelType, "Web TV",
				       {{g_channelStatus, c.status},
					{g_isUpdated, false},
					{g_nickName, "Nick"},
					{g_errorRetdata, QVariant::fromValue(failure)},
					{g_errorString, failure.alertMsg}});
		store->addChannelInfo(r, false);
		drain();
		EXPECT_FALSE(handleChannelStatus(r));
		drainTwice();
		ASSERT_EQ(removes.count(), 1);
		// An expired studio session is not the channel's fault, so it leaves no pending error. The
		// user gets the session's own message, then the login view. loginView is not reset between
		// cases, so this has to be the only case that opens it.
		if (!*c.said) {
			EXPECT_FALSE(store->hasPendingErrors());
			ASSERT_TRUE(vto::test::waitUntil([&] { return loginView; }, 5s)) << "the login view";
			EXPECT_EQ(alerts, QStringList{"Your sign-in expired."});
			continue;
		}
		const QVariantMap pending = store->takePendingError();
		const QString text = pending.value(g_errorString).toString();
		// Only the beginning is compared, as the text may go on after the part given in the table.
		EXPECT_TRUE(text.startsWith(QLatin1String(c.said))) << text.toStdString();
		// The composed text also replaces the message in the reply data, so a reader of either one
		// shows the same words.
		EXPECT_EQ(pending.value(g_errorRetdata).value<VTOErrorHandler::RetData>().alertMsg, text);
	}
	VTOLoginMainView::setAnswerForTesting(std::nullopt);
	// The handler writes to a list local to this test, so it has to be removed before that list
	// goes.
	vto::alerts::clearHandler();
	vto_set_translate_cb(nullptr);
}

} // namespace
} // namespace channel_test
