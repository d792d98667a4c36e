// The action records: their JSON, the two waiting lists, their limits, and
// what reaches a local back end's action endpoint.

#include "journal-records.hpp"

#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/action-log.hpp"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <velto-backend/backend.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <chrono>

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace action_log_test {
namespace {

// Parses a text that must be a JSON array holding exactly one object. The checks here are EXPECTs,
// so a text that does not parse still returns: it gives an empty array, then an undefined value,
// then an empty object, and the caller's own checks fail on missing values.
QJsonObject only_object(const QString &text)
{
	const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
	EXPECT_TRUE(document.isArray()) << text.toStdString();
	const QJsonArray array = document.array();
	EXPECT_EQ(array.size(), 1) << text.toStdString();
	return array.first().toObject();
}

// Sorted by character code, so a caller's literal list has to follow that order: "event3" comes
// before "eventAt", because digits sort before capital letters.
QStringList keys_of(const QJsonObject &object)
{
	QStringList keys = object.keys();
	keys.sort();
	return keys;
}

// Checks the shape of the stamp first and then its instant, which must lie between the two times
// taken around the call. The ASSERT leaves only this helper; the calling case goes on.
void expect_fresh_stamp(const QString &stamp, const QDateTime &from, const QDateTime &to)
{
	// Exactly three digits of milliseconds and a signed offset with a colon are required, so a
	// stamp ending in "Z" or without an offset does not match.
	static const QRegularExpression form(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)");
	EXPECT_TRUE(form.match(stamp).hasMatch()) << stamp.toStdString();
	const QDateTime at = QDateTime::fromString(stamp, Qt::ISODateWithMs);
	ASSERT_TRUE(at.isValid()) << stamp.toStdString();
	// The instants are compared as epoch milliseconds, with one millisecond of slack at either end
	// for rounding.
	EXPECT_GE(at.toMSecsSinceEpoch(), from.toMSecsSinceEpoch() - 1);
	EXPECT_LE(at.toMSecsSinceEpoch(), to.toMSecsSinceEpoch() + 1);
}

void use_settings(const QString &path)
{
	vto::settings::useFile(path);
}

// Counts the records whose message starts with the prefix: rfind() with position 0 can match only
// at the start, and each comparison adds 0 or 1. A record without a message counts as an empty
// text.
int count_messages(const std::string &prefix)
{
	int count = 0;
	for (const auto &record : vto::test::journalRecords())
		count += record.value("message", "").rfind(prefix, 0) == 0;
	return count;
}

class ActionLogTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		// Before the journal: the store logs its first load, and some cases
		// count every record.
		VTOLoginUserInfo::instance()->clear();
		// A fatal failure in SetUp() makes the test library skip the body of the case, so no case
		// runs without its journal.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		reset_action_logs_for_tests();
		// The file does not exist, so the studio knows no back end until start_backend() names
		// one. Cases that never call it can count on their records staying in the waiting lists.
		use_settings(vto::test::makeTempDir("none") + "/missing.ini");
	}
	// Runs before the fixture's members are destroyed, so the local back end is still there to
	// answer while the requests in flight finish.
	void TearDown() override
	{
		// A reply still on its way would log into the next case's journal.
		EXPECT_TRUE(vto::test::waitUntil([] { return !VTOPlatformVelto::actionsInFlightForTesting(); }, 10s));
	}

	// Points the studio at a local back end.
	void start_backend()
	{
		// A failed ASSERT leaves only this helper. The calling case goes on and then fails at its
		// own checks of what was received.
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		// The studio is switched over only once the file is complete, since the address in it is
		// known only after the back end has started.
		use_settings(settings);
	}

	// Waits until at least that many requests have come in, or 10 s have passed, and returns
	// whatever is there. The outcome of the wait is dropped on purpose of the callers' size
	// checks, which catch both too few and too many.
	QList<vto::backend::ReceivedRequest> actions_received(int count)
	{
		vto::test::waitUntil(
			[&] { return backend.requestsTo(VTOPlatformVelto::k_action_path).size() >= count; }, 10s);
		return backend.requestsTo(VTOPlatformVelto::k_action_path);
	}

	static QJsonObject body_object(const vto::backend::ReceivedRequest &request)
	{
		return only_object(QString::fromUtf8(request.body));
	}

	// Does not listen until start_backend() is called, so a case without that call sends nothing
	// to it.
	vto::backend::Backend backend;
};

TEST_F(ActionLogTest, ImmediateRecordIsOneIndentedObjectWithAFreshStamp)
{
	const QDateTime before = QDateTime::currentDateTime();
	// The arguments are event1, event2, event3 and targetId, then an optional resourceId and a
	// flag that is true for a deferred record. Sending is not enabled in this case, so both
	// records stay in the pending list as finished JSON text.
	send_action_log(ActionLogEvent("button", "image", "confirmed", ""));
	send_action_log(ActionLogEvent("play", "veltoMusic", "played", "Song", "res-7", false));
	const QDateTime after = QDateTime::currentDateTime();

	const auto pending = pending_action_logs_for_tests();
	ASSERT_EQ(pending.size(), 2u);
	EXPECT_TRUE(pending[0].contains("\n    ")) << "indented, not compact";

	const QJsonObject first = only_object(pending[0]);
	EXPECT_EQ(keys_of(first), QStringList({"event1", "event2", "event3", "eventAt", "targetId"}))
		<< "no resourceId when the record has none";
	EXPECT_EQ(first.value("event1").toString(), "button");
	EXPECT_EQ(first.value("event2").toString(), "image");
	EXPECT_EQ(first.value("event3").toString(), "confirmed");
	// toString() also gives "" for a missing key, so the type is checked first: an empty target
	// must be present as a string, while an empty resourceId is left out altogether.
	EXPECT_TRUE(first.value("targetId").isString());
	EXPECT_EQ(first.value("targetId").toString(), "");
	expect_fresh_stamp(first.value("eventAt").toString(), before, after);

	const QJsonObject second = only_object(pending[1]);
	EXPECT_EQ(second.value("resourceId").toString(), "res-7");
	EXPECT_EQ(second.value("targetId").toString(), "Song");
}

TEST_F(ActionLogTest, StampSpellsOutAZeroOffset)
{
	// The C library reads TZ again only when tzset() is called. The zone set last stays in force
	// for cases that run later in the same process; their stamps are compared as instants, so they
	// do not depend on it.
	qputenv("TZ", "UTC");
	tzset();
	EXPECT_TRUE(action_log_timestamp().endsWith("+00:00")) << action_log_timestamp().toStdString();
	qputenv("TZ", "Asia/Seoul");
	tzset();
	EXPECT_TRUE(action_log_timestamp().endsWith("+09:00")) << action_log_timestamp().toStdString();
}

TEST_F(ActionLogTest, DeferredRecordKeepsItsQueuedTimeAndGoesOutWithTheUserCode)
{
	start_backend();
	const QDateTime before = QDateTime::currentDateTime();
	send_action_log(ActionLogEvent("app", "live", "fail", "", "own-resource", true));
	const QDateTime after = QDateTime::currentDateTime();

	// With the flag set, the record goes to the deferred list alone and must not show up in the
	// pending one as well.
	EXPECT_TRUE(pending_action_logs_for_tests().empty());
	const auto waiting = deferred_action_logs_for_tests();
	ASSERT_EQ(waiting.size(), 1u);
	const QString queuedAt = waiting[0].eventAt;
	expect_fresh_stamp(queuedAt, before, after);

	// The stamp it is sent with must be the queued one, not a later one.
	ASSERT_TRUE(vto::test::waitUntil([&] { return QDateTime::currentDateTime() > after.addMSecs(20); }, 1s));
	// The user is set after the record was queued but before the list is released. Finding "u-77"
	// in the sent body therefore shows that the code is read when the record goes out, not when it
	// is queued.
	VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"hashedUserCode", "u-77"}});
	// This call alone releases the deferred list; enable_action_log_sending() is not called
	// anywhere in this case.
	enable_deferred_action_logs();
	EXPECT_TRUE(deferred_action_logs_for_tests().empty());

	const auto received = actions_received(1);
	ASSERT_EQ(received.size(), 1);
	EXPECT_TRUE(received[0].signatureOk);
	EXPECT_EQ(received[0].method, "POST");
	const QJsonObject sent = body_object(received[0]);
	EXPECT_EQ(sent.value("eventAt").toString(), queuedAt);
	EXPECT_EQ(sent.value("resourceId").toString(), "u-77") << "the user's code, not the record's own";
	EXPECT_EQ(sent.value("event1").toString(), "app");
	EXPECT_EQ(sent.value("targetId").toString(), "");

	// Once enabled, a deferred record takes the immediate path.
	send_action_log(ActionLogEvent("app", "live", "fail", "t", "own-resource", true));
	EXPECT_TRUE(deferred_action_logs_for_tests().empty());
	// The record waits here because immediate sending is still not enabled. On this path it keeps
	// its own resourceId, although a user with the code "u-77" is signed in.
	const auto pending = pending_action_logs_for_tests();
	ASSERT_EQ(pending.size(), 1u);
	EXPECT_EQ(only_object(pending[0]).value("resourceId").toString(), "own-resource");
}

TEST_F(ActionLogTest, DeferredRecordWithoutASignedInUserCarriesAnEmptyCode)
{
	start_backend();
	send_action_log(ActionLogEvent("app", "live", "fail", "", "x", true));
	enable_deferred_action_logs();
	const auto received = actions_received(1);
	ASSERT_EQ(received.size(), 1);
	const QJsonObject sent = body_object(received[0]);
	// Needed beside the next check, which would also pass for a missing key. A deferred record
	// carries resourceId even when it is empty, unlike an immediate one, and the record's own "x"
	// is not used in its place.
	ASSERT_TRUE(sent.contains("resourceId"));
	EXPECT_EQ(sent.value("resourceId").toString(), "");
}

TEST_F(ActionLogTest, WaitingRecordsReachTheBackEndOldestFirstOnceSendingIsEnabled)
{
	start_backend();
	for (int i = 1; i <= 5; ++i)
		send_action_log(ActionLogEvent("button", "text", "confirmed", QString::number(i)));
	EXPECT_EQ(pending_action_logs_for_tests().size(), 5u);
	EXPECT_TRUE(backend.requestsTo(VTOPlatformVelto::k_action_path).isEmpty());

	enable_action_log_sending();
	// The list is already empty when the enabling call returns, before any reply has been waited
	// for.
	EXPECT_TRUE(pending_action_logs_for_tests().empty());
	send_action_log(ActionLogEvent("button", "text", "confirmed", "6"));
	EXPECT_TRUE(pending_action_logs_for_tests().empty()) << "sent at once after enabling";

	// Five records from the list and the sixth sent directly must arrive in one unbroken order:
	// received[0] carries target "1" and received[5] carries "6".
	const auto received = actions_received(6);
	ASSERT_EQ(received.size(), 6);
	for (int i = 0; i < 6; ++i) {
		EXPECT_TRUE(received[i].signatureOk);
		EXPECT_EQ(received[i].headers.value("content-type"), "application/json");
		EXPECT_EQ(body_object(received[i]).value("targetId").toString(), QString::number(i + 1)) << i;
	}
}

TEST_F(ActionLogTest, WithoutAKnownBackEndTheListIsKeptForTheNextFlush)
{
	// Enabling does not force records out: with no back end known, the record sent next has to
	// stay in the list instead of being lost.
	enable_action_log_sending();
	send_action_log(ActionLogEvent("button", "text", "confirmed", "kept"));
	ASSERT_EQ(pending_action_logs_for_tests().size(), 1u);

	start_backend();
	// This send takes the older record along, so the list is empty afterwards and "kept" arrives
	// ahead of "next".
	send_action_log(ActionLogEvent("button", "text", "confirmed", "next"));
	EXPECT_TRUE(pending_action_logs_for_tests().empty());
	const auto received = actions_received(2);
	ASSERT_EQ(received.size(), 2);
	EXPECT_EQ(body_object(received[0]).value("targetId").toString(), "kept");
	EXPECT_EQ(body_object(received[1]).value("targetId").toString(), "next");
}

TEST_F(ActionLogTest, EachListKeepsItsNewestThousandWithOneWarning)
{
	// With a cap of 1000 this makes 1025 records for each list, numbered 0 to 1024. The oldest 25,
	// numbers 0 to 24, are dropped, which leaves "25" at the front and "1024" at the back.
	const int total = k_action_log_list_cap + 25;
	for (int i = 0; i < total; ++i) {
		send_action_log(ActionLogEvent("button", "text", "confirmed", QString::number(i)));
		send_action_log(ActionLogEvent("app", "live", "fail", QString::number(i), "", true));
	}
	const auto pending = pending_action_logs_for_tests();
	ASSERT_EQ(pending.size(), 1000u);
	EXPECT_EQ(only_object(pending.front()).value("targetId").toString(), "25");
	EXPECT_EQ(only_object(pending.back()).value("targetId").toString(), QString::number(total - 1));

	const auto deferred = deferred_action_logs_for_tests();
	ASSERT_EQ(deferred.size(), 1000u);
	EXPECT_EQ(deferred.front().targetId, "25");
	EXPECT_EQ(deferred.back().targetId, QString::number(total - 1));

	// Each list overflows 25 times but warns once. The two lists are filled in turn, so one
	// warning for each also shows that they keep separate counts.
	EXPECT_EQ(count_messages("the pending action-log list is full"), 1);
	EXPECT_EQ(count_messages("the deferred action-log list is full"), 1);
}

TEST_F(ActionLogTest, TextRecordsCarryTheirFieldsInOrder)
{
	send_action_log_text("image_source", "editEvent", ".png");
	send_source_content_log("image_source", "file", ".png");
	send_source_content_logs("velto_sticker_source", {{"stickerId", "s-1"}, {"category", "fun"}});

	const auto records = vto::test::journalRecords();
	// The three calls make four records, because the last one writes a record for each pair. The
	// exact count holds only if nothing else logs after the journal has started.
	ASSERT_EQ(records.size(), 4u);
	for (const auto &record : records) {
		EXPECT_EQ(record["module"], "action-log");
		EXPECT_EQ(record["level"], "info");
		EXPECT_EQ(record["personal"], false);
	}
	EXPECT_EQ(records[0]["message"], "Quzo action log. <image_source> [editEvent : .png]");
	// The event name itself becomes a field key here. The source content records below instead use
	// the fixed keys "proptype" and "propContent" and carry the property's name as a value.
	// ElementsAre also checks the order.
	EXPECT_THAT(vto::test::fieldKeys(records[0]), ElementsAre("plugin", "editEvent"));
	EXPECT_EQ(records[0]["fields"]["plugin"], "image_source");
	EXPECT_EQ(records[0]["fields"]["editEvent"], ".png");

	EXPECT_EQ(records[1]["message"], "Source Content.<image_source>");
	EXPECT_THAT(vto::test::fieldKeys(records[1]), ElementsAre("plugin", "proptype", "propContent"));
	EXPECT_EQ(records[1]["fields"]["proptype"], "file");
	EXPECT_EQ(records[1]["fields"]["propContent"], ".png");

	EXPECT_EQ(records[2]["fields"]["proptype"], "stickerId");
	EXPECT_EQ(records[2]["fields"]["propContent"], "s-1");
	EXPECT_EQ(records[3]["fields"]["proptype"], "category");
	EXPECT_EQ(records[3]["fields"]["propContent"], "fun");
}

TEST_F(ActionLogTest, GroupAdditionNamesItsTypesInBrackets)
{
	send_group_items_added_action({"image", "text"});
	// An empty group still makes a record, whose target is the bare pair of brackets.
	send_group_items_added_action({});
	const auto pending = pending_action_logs_for_tests();
	ASSERT_EQ(pending.size(), 2u);
	const QJsonObject first = only_object(pending[0]);
	EXPECT_EQ(first.value("event1").toString(), "event");
	EXPECT_EQ(first.value("event2").toString(), "group");
	EXPECT_EQ(first.value("event3").toString(), "Added");
	EXPECT_EQ(first.value("targetId").toString(), "(image,text)");
	EXPECT_EQ(only_object(pending[1]).value("targetId").toString(), "()");
}

} // namespace
} // namespace action_log_test
