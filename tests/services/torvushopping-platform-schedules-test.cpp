// The shopping-live schedules against the fake service: the pages a total
// asks for, the newer request of a kind outdating the older, a reply
// without a page ending the list, the images downloaded (not "noImage"),
// the launcher's error record, and the planned start sent as a UTC+9
// wall-clock time whatever the machine's zone and its offset on that day.

#include "torvushopping-platform-fixture.hpp"

#include "journal-records.hpp"

#include <harness/test-env.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using namespace channel_data;
using vto::services::ShoppingFault;
using Platform = VTOPlatformTorvuShoppingLIVE;

namespace shopping_test {
namespace {

// One answer of getScheduleList without its raw body. In these cases a kind of 0 is a list that
// was read.
struct ListAnswer {
	int kind = -1;
	QList<Platform::ScheduleInfo> list;
	int page = 0;
	int total = 0;
};

// The machine's zone for one scope.
class ZoneScope {
public:
	explicit ZoneScope(const char *zone)
	{
		// The old value is copied into a string because setenv may invalidate the pointer getenv
		// gave.
		if (const char *old = std::getenv("TZ"))
			saved = old;
		hadZone = std::getenv("TZ") != nullptr;
		setenv("TZ", zone, 1);
		// The C library keeps the zone it has read; tzset makes it read TZ again, here and when
		// the scope ends.
		tzset();
	}
	~ZoneScope()
	{
		// An unset TZ and an empty one mean different zones, so a variable that was not there is
		// removed again rather than set to an empty text.
		if (hadZone)
			setenv("TZ", saved.c_str(), 1);
		else
			unsetenv("TZ");
		tzset();
	}

private:
	std::string saved;
	bool hadZone = false;
};

class ShoppingSchedulesTest : public ShoppingTest {
protected:
	// The ids run from 9001 upwards, so the last id of a list shows how many arrived: 41 schedules
	// end with 9041.
	QList<QJsonObject> schedules(int count)
	{
		QList<QJsonObject> list;
		for (int i = 1; i <= count; ++i)
			list << schedule(QString::number(9000 + i), QStringLiteral("Schedule %1").arg(i));
		return list;
	}

	// Asks from page 1 and returns without waiting. The caller picks the id, which lets a case
	// have two requests of one kind under way; the optional stays empty if the answer is dropped.
	std::shared_ptr<std::optional<ListAnswer>> request(quint64 id, const QString &kind)
	{
		auto answer = std::make_shared<std::optional<ListAnswer>>();
		platform->getScheduleList(
			[answer](int result, const QList<Platform::ScheduleInfo> &list, int page, int total,
				 const QByteArray &) {
				*answer = ListAnswer{result, list, page, total};
			},
			1, id, kind, platform, Platform::aliveCheck(platform));
		return answer;
	}

	// Each call takes a new, higher id and so is the newest request of its kind. After ten seconds
	// without an answer the optional comes back empty, which is why callers check it before they
	// read it.
	std::optional<ListAnswer> list(const QString &kind = QLatin1String(Platform::k_kind_liveinfo))
	{
		auto answer = request(++requestId, kind);
		EXPECT_TRUE(vto::test::waitUntil([&] { return answer->has_value(); }, 10s));
		return *answer;
	}

	// The page numbers in the order in which the fake received them, since it was last cleared.
	QList<int> pagesAsked() const
	{
		QList<int> pages;
		for (const auto &seen : fake.seenOf(QStringLiteral("GET"), QStringLiteral("/v1/broadcasts/schedules")))
			pages << seen.query.queryItemValue(QStringLiteral("pageNum")).toInt();
		return pages;
	}

	quint64 requestId = 100;
};

TEST_F(ShoppingSchedulesTest, ATotalAsksForThePagesThatHoldIt)
{
	struct Case {
		int total;
		QList<int> pages;
	};
	// A page holds 20: 41 schedules need a third page for the last one, 40 fill two pages exactly
	// and must not cause a request for an empty third, and 3 fit on the first.
	for (const Case &c : {Case{41, {1, 2, 3}}, Case{40, {1, 2}}, Case{3, {1}}}) {
		SCOPED_TRACE(c.total);
		fake.setSchedules(schedules(c.total));
		fake.clearSeen();
		const auto answer = list();
		ASSERT_TRUE(answer.has_value());
		EXPECT_EQ(answer->kind, 0);
		EXPECT_EQ(answer->list.size(), c.total);
		EXPECT_EQ(answer->total, c.total);
		EXPECT_EQ(pagesAsked(), c.pages);
		EXPECT_EQ(platform->liveInfoScheduleList().size(), c.total);
		// The last id also shows that the pages were joined in order.
		EXPECT_EQ(answer->list.last().id, QString::number(9000 + c.total));
	}
}

TEST_F(ShoppingSchedulesTest, ANewerRequestOfAKindDropsTheOldersAnswer)
{
	fake.setSchedules(schedules(3));
	// Holding back the first page gives the second request time to overtake the first.
	fake.delayNextSchedulePage(1, 400);
	const auto older = request(1, QLatin1String(Platform::k_kind_liveinfo));
	// The older request must have reached the fake before the newer one starts; otherwise the
	// delay could fall on the newer one.
	ASSERT_TRUE(vto::test::waitUntil([&] { return pagesAsked().size() == 1; }, 5s));
	const auto newer = request(2, QLatin1String(Platform::k_kind_liveinfo));
	// Another kind's request is not outdated by it.
	const auto launcher = request(3, QLatin1String(Platform::k_kind_launcher));
	ASSERT_TRUE(vto::test::waitUntil([&] { return newer->has_value() && launcher->has_value(); }, 10s));
	// The older reply comes late; it must find nobody.
	ASSERT_TRUE(vto::test::waitUntil(
		[] {
			int replies = 0;
			for (const auto &record : vto::test::journalRecords())
				if (record.value("message", std::string()) ==
				    "Torvu Shopping Live get schedule list success")
					++replies;
			return replies == 2;
		},
		10s));
	// Drained twice, so that a job queued by the first batch of jobs has its turn as well before
	// the older answer is expected to be missing.
	EXPECT_TRUE(drainMainThread());
	EXPECT_TRUE(drainMainThread());
	EXPECT_FALSE(older->has_value());
	EXPECT_EQ(newer->value().list.size(), 3);
	EXPECT_EQ(launcher->value().list.size(), 3);
}

TEST_F(ShoppingSchedulesTest, AReplyWithoutAPageEndsTheList)
{
	// 25 schedules would need two pages, so a single request proves that the reply's page ended
	// the paging and not the total.
	fake.setSchedules(schedules(25));
	for (const QJsonValue &page : {QJsonValue(QJsonValue::Undefined), QJsonValue(0), QJsonValue(-1)}) {
		SCOPED_TRACE(QJsonDocument(QJsonArray{page}).toJson().toStdString());
		fake.setSchedulePage(page);
		fake.clearSeen();
		const auto answer = list();
		ASSERT_TRUE(answer.has_value());
		EXPECT_EQ(answer->kind, 0);
		// Nothing follows a reply that names no page.
		EXPECT_EQ(pagesAsked(), QList<int>{1});
		EXPECT_TRUE(answer->list.isEmpty());
	}
}

// At most 50 pages of 20 are followed: a total beyond them, or a service
// that always names a later page, fails the list instead of asking forever.
TEST_F(ShoppingSchedulesTest, PagingStopsAtItsBound)
{
	QList<int> fifty;
	for (int page = 1; page <= 50; ++page)
		fifty << page;
	struct Case {
		int total;
		int page; // every reply's "page", or 0 for the page asked
		int kind;
	};
	// 50 pages of 20 hold 1000 schedules, so 1000 is read in full and 1001 would need page 51. In
	// the third case the total is only 3, but the page named by each reply never lets the list
	// end.
	const Case cases[] = {{1000, 0, 0}, {1001, 0, 1}, {3, 2000000, 1}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.total);
		fake.setSchedules(schedules(c.total));
		if (c.page)
			fake.setSchedulePage(c.page);
		else
			fake.clearSchedulePage();
		fake.clearSeen();
		const auto answer = list(QLatin1String(Platform::k_kind_launcher));
		ASSERT_TRUE(answer.has_value());
		EXPECT_EQ(answer->kind, c.kind);
		// The pages asked are 1 to 50 even where each reply names page 2000000: the next request
		// is counted from the page asked, not from the page in the reply.
		EXPECT_EQ(pagesAsked().mid(0, 50), fifty);
		EXPECT_EQ(pagesAsked().size(), 50);
		// A list that fails gives none of its schedules, though 50 pages of replies had come in by
		// then.
		EXPECT_EQ(answer->list.size(), c.kind == 0 ? c.total : 0);
	}
}

TEST_F(ShoppingSchedulesTest, TheListsImagesAreDownloadedButNoImage)
{
	const QString poster = fake.addImage(QStringLiteral("poster.png"), vto::services::shopping_png());
	fake.setSchedules({schedule(QStringLiteral("8001"), QStringLiteral("With picture"), poster),
			   schedule(QStringLiteral("8002"), QStringLiteral("No picture"), QStringLiteral("noImage")),
			   schedule(QStringLiteral("8003"), QStringLiteral("Empty picture"))});
	fake.clearSeen();
	const auto answer = list();
	ASSERT_TRUE(answer.has_value());
	ASSERT_EQ(answer->list.size(), 3);
	// Three schedules and one download: neither "noImage" nor an empty address leads to a request.
	EXPECT_EQ(fake.seenOf(QStringLiteral("GET"), QStringLiteral("/img/")).size(), 1);
	EXPECT_TRUE(QFileInfo::exists(answer->list[0].standByImagePath));
	EXPECT_TRUE(answer->list[1].standByImagePath.isEmpty());
	EXPECT_TRUE(answer->list[2].standByImagePath.isEmpty());
	// An id not in the list gives the default record.
	const Platform::ScheduleInfo missing = platform->findScheduleInfo(QStringLiteral("nope"));
	EXPECT_TRUE(missing.id.isEmpty());
	EXPECT_TRUE(missing.sendNotification);
	EXPECT_TRUE(missing.attachable);
	EXPECT_EQ(missing.externalExposeAgreementStatus, QStringLiteral("NONE"));
	EXPECT_EQ(platform->findScheduleInfo(QStringLiteral("8002")).title, QStringLiteral("No picture"));
}

TEST_F(ShoppingSchedulesTest, TheLauncherKeepsItsListAndLosesItWhenTheServiceIsGone)
{
	fake.setSchedules(schedules(2));
	// The spy lives through the whole case, so the three updates are awaited as counts of 1, 2 and
	// 3.
	QSignalSpy finished(platform, &VTOPlatformBase::scheduleListUpdateFinished);
	platform->updateScheduleList();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.count() == 1; }, 10s));
	ASSERT_EQ(platform->launcherScheduleList().size(), 2);
	// Two steps: the fill turns the launcher's schedules into maps, and getScheduleList without
	// arguments returns these maps.
	platform->fillScheduleList();
	const QVariantList maps = platform->getScheduleList();
	ASSERT_EQ(maps.size(), 2);
	const QVariantMap first = maps.first().toMap();
	EXPECT_EQ(first.value(g_channelUUID).toString(), QLatin1String(k_uuid));
	EXPECT_EQ(first.value(QStringLiteral("channel_name")).toString(), QStringLiteral("Torvu Shopping LIVE"));
	EXPECT_GT(first.value(g_timeStamp).toLongLong(), 0);

	// An expired login: the launcher keeps its own record, no alert, no re-login.
	fake.fail(QStringLiteral("schedules"), ShoppingFault{401, R"({"errorCode":"E7"})", 1});
	platform->updateScheduleList();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.count() == 2; }, 10s));
	EXPECT_TRUE(platform->launcherScheduleList().isEmpty());
	EXPECT_EQ(platform->scheduleErrorRecord().value(g_errorRetdata).value<VTOErrorHandler::RetData>().errorCode,
		  30003);

	// The service is gone: the launcher's list goes, silently, with the network's record.
	platform->getScheduleSelection().clear();
	// With the fake stopped the next request fails without any HTTP status, unlike the 401 above,
	// and so leads to another error code.
	fake.stop();
	platform->updateScheduleList();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.count() == 3; }, 20s));
	EXPECT_TRUE(platform->launcherScheduleList().isEmpty());
	EXPECT_EQ(platform->scheduleErrorRecord().value(g_errorRetdata).value<VTOErrorHandler::RetData>().errorCode,
		  10000);
	EXPECT_TRUE(shownAlerts.empty());
}

TEST_F(ShoppingSchedulesTest, ALauncherFailureOfTheNetworkOrTheLoginSetsItsErrorRecord)
{
	struct Case {
		int kind;
		int code; // -1: the record stays empty
	};
	// The same codes come out of the real requests in the case before: kind 2 gives 30003 as the
	// 401 did, and kind 3 gives 10000 as the stopped service did. For kind 1 no record is made,
	// even though the body has a code and a message.
	for (const Case &c : {Case{3, 10000}, Case{2, 30003}, Case{1, -1}}) {
		SCOPED_TRACE(c.kind);
		// The last case expects an empty record after two that set one, so what an earlier round
		// left has to go first.
		platform->getScheduleSelection().clear();
		platform->applyLauncherScheduleFailure(c.kind, R"({"errorCode":"E9","message":"down"})");
		EXPECT_TRUE(platform->launcherScheduleList().isEmpty());
		const QVariantMap record = platform->scheduleErrorRecord();
		if (c.code < 0) {
			EXPECT_TRUE(record.isEmpty());
			continue;
		}
		const auto error = record.value(g_errorRetdata).value<VTOErrorHandler::RetData>();
		EXPECT_EQ(error.errorCode, c.code);
		EXPECT_EQ(record.value(QStringLiteral("channel_name")).toString(),
			  QStringLiteral("Torvu Shopping LIVE"));
	}
}

TEST_F(ShoppingSchedulesTest, APlannedStartGoesOutAsTheWallClockOfUtcPlusNine)
{
	struct Case {
		const char *zone;
		QDate date;
		const char *hour;
		const char *minute;
		int amPm;
		const char *sent;
	};
	// Paris is UTC+1 in January and UTC+2 in July, whatever today's offset.
	const Case cases[] = {
		{"Europe/Paris", QDate(2027, 1, 5), "09", "00", 1, "2027-01-06T05:00:00.000"},
		{"Europe/Paris", QDate(2027, 7, 5), "09", "00", 1, "2027-07-06T04:00:00.000"},
		{"Europe/Paris", QDate(2027, 3, 28), "09", "30", 0, "2027-03-28T16:30:00.000"},
		{"Asia/Seoul", QDate(2027, 1, 5), "09", "00", 1, "2027-01-05T21:00:00.000"},
		{"America/New_York", QDate(2027, 1, 5), "11", "15", 1, "2027-01-06T13:15:00.000"},
	};
	fake.setSchedules({schedule(QStringLiteral("7001"), QStringLiteral("Planned"))});
	// Loads the schedule into the platform's own list; the entry looked up at the end of each
	// round is this one after its update.
	ASSERT_TRUE(list().has_value());
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.zone) + " " + c.sent);
		// The zone has to hold from before the start is handed over until the request is out, so
		// the scope spans the whole round. Its destructor puts the old zone back before the next
		// round.
		ZoneScope zone(c.zone);
		Platform::PrepareLiveInfo prepared;
		prepared.isNowLiving = false;
		prepared.scheduleId = QStringLiteral("7001");
		prepared.title = QStringLiteral("Planned again");
		prepared.startDate = c.date;
		prepared.startHour = QLatin1String(c.hour);
		prepared.startMinute = QLatin1String(c.minute);
		prepared.startAmPmIndex = c.amPm;
		platform->setPrepareLiveInfo(prepared);
		fake.clearSeen();
		// The answers are 0 or more, so -1 stands for "still waiting".
		auto kind = std::make_shared<int>(-1);
		platform->updateScheduleRequest([kind](int result, const QByteArray &) { *kind = result; },
						QStringLiteral("7001"), platform, Platform::aliveCheck(platform));
		ASSERT_TRUE(vto::test::waitUntil([&] { return *kind >= 0; }, 10s));
		EXPECT_EQ(*kind, 0);
		const auto puts = fake.seenOf(QStringLiteral("PUT"), QStringLiteral("/v1/broadcasts/7001"));
		// Stops the case here when nothing was sent, because first() below needs an entry.
		ASSERT_EQ(puts.size(), 1);
		EXPECT_EQ(puts.first().json.value(QStringLiteral("expectedStartDate")).toString(),
			  QLatin1String(c.sent));
		// No user was read in this case. The expectation holds for an empty id and for a missing
		// one, since toString() gives an empty text for both.
		EXPECT_EQ(puts.first().json.value(QStringLiteral("broadcasterId")).toString(), QString());
		// The dialog's entry is the schedule the service answered.
		EXPECT_EQ(platform->findScheduleInfo(QStringLiteral("7001")).title, QStringLiteral("Planned again"));
	}
}

} // namespace
} // namespace shopping_test
