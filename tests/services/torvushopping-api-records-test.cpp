// The live-commerce records read from the service's JSON: each reader's
// conversions and defaults, the amount test of prices, the product list
// kind, the category tree, the schedule's start in UTC+9 whatever the
// machine's zone, and the start chosen in the dialog sent as UTC+9.

#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

using API = VTOTorvuShoppingLIVEAPI;

namespace torvushopping_records_test {
namespace {

// Reads a literal of the tests. Malformed JSON is reported as a failure with its text, but the
// test goes on with an empty object.
QJsonObject object(const char *json)
{
	QJsonParseError error;
	const QJsonObject parsed = QJsonDocument::fromJson(json, &error).object();
	EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
	return parsed;
}

// Puts the whole process into another time zone for one scope. TZ is shared by all threads, so
// nothing else may depend on local time while a guard lives.
class ZoneGuard {
public:
	explicit ZoneGuard(const char *zone)
	{
		// Copied, because the text getenv points to may change once setenv has run.
		if (const char *old = std::getenv("TZ"))
			saved = old;
		setenv("TZ", zone, 1);
		// Makes the C library take up the new TZ; without it, local time could go on using the old
		// zone.
		tzset();
	}
	// An empty saved text means that TZ is to be unset again, not set to an empty value.
	~ZoneGuard()
	{
		if (saved.empty())
			unsetenv("TZ");
		else
			setenv("TZ", saved.c_str(), 1);
		tzset();
	}

private:
	std::string saved;
};

TEST(TorvuShoppingReaders, LenientValueReadersTable)
{
	// Numbers are cut towards zero: 2.7 gives 2, -3.9 gives -3, and 0.5 gives 0 and so false. Text
	// counts only if all of it is a number: "12a" gives 0, and "2.5" gives 2.5 as a double but 0
	// as an integer. Null, an array or no key give the caller's default.
	const struct {
		const char *json; // the value under "k"; empty: no key
		bool asBool;
		int asInt;
		qint64 asInt64;
		double asDouble;
	} cases[] = {
		{"true", true, 1, 1, 1},        {"false", false, 0, 0, 0},
		{"2.7", true, 2, 2, 2.7},       {"0.5", false, 0, 0, 0.5},
		{"-3.9", true, -3, -3, -3.9},   {"12345678901", true, 0, 12345678901LL, 12345678901.0},
		{R"("1")", true, 1, 1, 1},      {R"("0")", false, 0, 0, 0},
		{R"("12a")", false, 0, 0, 0},   {R"("true")", false, 0, 0, 0},
		{R"("2.5")", false, 0, 0, 2.5}, {"null", true, 7, 7, 7},
		{"[1]", true, 7, 7, 7},         {"", true, 7, 7, 7},
	};
	for (const auto &c : cases) {
		// A row whose text ends at its first character stands for the missing key and gets an
		// empty object.
		const QByteArray document = *c.json ? QByteArray("{\"k\":") + c.json + "}" : QByteArray("{}");
		const QJsonObject o = object(document.constData());
		EXPECT_EQ(API::json_bool_value(o, "k", true), c.asBool) << document.toStdString();
		// The default 7 is unlike the 0 of unreadable text, so the two outcomes cannot be
		// confused.
		EXPECT_EQ(API::json_int64_value(o, "k", 7), c.asInt64) << document.toStdString();
		EXPECT_DOUBLE_EQ(API::json_double_value(o, "k", 7), c.asDouble) << document.toStdString();
		// 12345678901 is above 2147483647, the largest 32-bit int, so only the wider readers are
		// compared for it.
		if (std::string(c.json) != "12345678901") {
			EXPECT_EQ(API::json_int_value(o, "k", 7), c.asInt) << document.toStdString();
		}
	}
}

TEST(TorvuShoppingReaders, AmountTestCountsWholeHundredthsOnly)
{
	// An amount counts if at least one whole hundredth is left after cutting: 0.004 gives 0 and
	// does not count, 0.01 gives 1 and does. Text is read as a number, but true is no amount here,
	// although the double reader turns it into 1.
	const struct {
		const char *json;
		bool carries;
	} cases[] = {
		{R"({"discountRate": 0.004})", false},
		{R"({"discountRate": 0.01})", true},
		{R"({"discountRate": "0.02"})", true},
		{R"({"discountRate": "abc"})", false},
		{R"({"discountRate": -5})", false},
		{R"({"discountRate": true})", false},
		{R"({})", false},
	};
	for (const auto &c : cases) {
		const QJsonObject o = object(c.json);
		EXPECT_EQ(API::json_has_amount(o, "discountRate"), c.carries) << c.json;
		API::ProductInfo product(o);
		product.productStatus = "SALE";
		EXPECT_EQ(product.carriesDiscountRate, c.carries) << c.json;
		EXPECT_EQ(product.hasDiscountRate(), c.carries) << c.json;
		// The flag says what the reply carried; hasDiscountRate also wants a fitting status, so
		// closing the sale hides the rate without clearing the flag.
		product.productStatus = "CLOSE";
		EXPECT_FALSE(product.hasDiscountRate()) << c.json;
	}
	// The stored amount is what came; only the flag truncates.
	EXPECT_DOUBLE_EQ(API::ProductInfo(object(R"({"discountRate": 0.004})")).discountRate, 0.004);
	// Cut towards zero on both sides: 2.9 hundredths give 2 and -1.9 give -1.
	EXPECT_EQ(amountInHundredths(0.029), 2);
	EXPECT_EQ(amountInHundredths(-0.019), -1);
}

TEST(TorvuShoppingReaders, ProductFieldsTable)
{
	// A key that is absent does not read alike for all fields: attachable becomes true,
	// isMinorPurchasable false, and the account and channel numbers the text "0". Only an
	// upper-case "SUB" selects the sub list. A numeric key becomes text with six significant
	// digits, so 1234567 reads as 1.23457e+06.
	const struct {
		const char *name;
		const char *json;
		std::function<bool(const API::ProductInfo &)> check;
	} cases[] = {
		{"attachable missing", R"({})", [](const auto &p) { return p.attachable; }},
		{"attachable text 0", R"({"attachable": "0"})", [](const auto &p) { return !p.attachable; }},
		{"attachable 2.7", R"({"attachable": 2.7})", [](const auto &p) { return p.attachable; }},
		{"attachable 0.5", R"({"attachable": 0.5})", [](const auto &p) { return !p.attachable; }},
		{"product number as text", R"({"productNo": "12345"})",
		 [](const auto &p) { return p.productNo == 12345; }},
		{"product number bad text", R"({"productNo": "12a"})", [](const auto &p) { return p.productNo == 0; }},
		{"numbers missing read as 0 text", R"({})",
		 [](const auto &p) { return p.accountNo == "0" && p.channelNo == "0"; }},
		{"minor purchase missing", R"({})", [](const auto &p) { return !p.isMinorPurchasable; }},
		{"live discount from its price", R"({"liveDiscountPrice": 1500, "productStatus": "SALE"})",
		 [](const auto &p) {
			 return p.carriesLiveDiscount && p.hasLiveDiscount() && p.liveDiscountPrice == 1500;
		 }},
		{"sub list", R"({"attachmentType": "SUB"})",
		 [](const auto &p) { return p.productType == VTOProductSub; }},
		{"lower-case sub", R"({"attachmentType": "sub"})",
		 [](const auto &p) { return p.productType == VTOProductMain && p.attachmentType == "sub"; }},
		{"numeric key as text", R"({"key": 1234567})", [](const auto &p) { return p.key == "1.23457e+06"; }},
	};
	for (const auto &c : cases)
		EXPECT_TRUE(c.check(API::ProductInfo(object(c.json)))) << c.name;

	// A product built in code differs from one read from an empty object: it may be bought by
	// minors, and its account number is empty and not "0".
	API::ProductInfo product;
	EXPECT_TRUE(product.isMinorPurchasable);
	EXPECT_TRUE(product.accountNo.isEmpty());
	product.setProductType(VTOProductSub);
	EXPECT_EQ(product.attachmentType, "SUB");
	// A type without an attachment text of its own is stored as it is, and the text stays what the
	// call before had set.
	product.setProductType(7);
	EXPECT_EQ(product.productType, 7);
	EXPECT_EQ(product.attachmentType, "SUB");
}

TEST(TorvuShoppingReaders, LivingInfoDefaultsDifferFromWhatAReplyWithoutTheKeysGives)
{
	const API::TorvuShoppingLivingInfo read(
		object(R"({"shoppingProducts": [{"productNo": 5}, 3, {"productNo": 6}]})"));
	// Built without JSON, to set the member defaults against the reader's: a reply lacking these
	// keys turns searching and notification off, while a new object has both on.
	const API::TorvuShoppingLivingInfo made;
	EXPECT_EQ(read.id, "0");
	EXPECT_TRUE(made.id.isEmpty());
	EXPECT_TRUE(read.externalExposeAgreementStatus.isEmpty());
	EXPECT_EQ(made.externalExposeAgreementStatus, "NONE");
	EXPECT_FALSE(read.searchable);
	EXPECT_FALSE(read.sendNotification);
	EXPECT_TRUE(made.searchable);
	EXPECT_TRUE(made.sendNotification);
	// A number among the products is a product of reader defaults at its place.
	ASSERT_EQ(read.shoppingProducts.size(), 3);
	EXPECT_EQ(read.shoppingProducts[0].productNo, 5);
	EXPECT_EQ(read.shoppingProducts[1].productNo, 0);
	EXPECT_EQ(read.shoppingProducts[1].accountNo, "0");
	EXPECT_EQ(read.shoppingProducts[2].productNo, 6);
}

TEST(TorvuShoppingReaders, CategoryTreeIsReadWholeInOrder)
{
	// The id comes once as a number and otherwise as text, and is text after reading. A child
	// without a parentId is still kept, as its place comes from the nesting.
	const API::LiveCategory root(object(R"({"id": 1, "displayName": "All", "children": [
		{"id": "10", "displayName": "Food", "parentId": "1", "children": [{"id": "100", "displayName": "Fruit"}]},
		{"id": "11", "displayName": "Home", "parentId": "1"}]})"));
	EXPECT_EQ(root.id, "1");
	ASSERT_EQ(root.children.size(), 2);
	EXPECT_EQ(root.children[0].displayName, "Food");
	EXPECT_EQ(root.children[1].displayName, "Home");
	ASSERT_EQ(root.children[0].children.size(), 1);
	EXPECT_EQ(root.children[0].children[0].id, "100");
	// A schedule's category goes through the same reading, children included.
	const API::ScheduleInfo schedule(object(R"({"displayCategory": {"id": "5", "children": [{"id": "6"}]}})"));
	ASSERT_EQ(schedule.displayCategory.children.size(), 1);
	EXPECT_EQ(schedule.displayCategory.children[0].id, "6");
}

// The service's dates are UTC+9 wall-clock times: the same instant in any
// zone, summer time or not.
TEST(TorvuShoppingReaders, ScheduleStartIsReadAsUtcPlusNineInAnyZone)
{
	// 20:00 at UTC+9 is 11:00 UTC, nine hours earlier.
	const qint64 expected = QDateTime(QDate(2024, 5, 1), QTime(11, 0), QTimeZone::utc()).toSecsSinceEpoch();
	for (const char *zone : {"UTC", "Europe/Berlin", "America/New_York", "Asia/Seoul"}) {
		// Made anew in each round, so the former zone is back before the next one is set.
		const ZoneGuard guard(zone);
		const API::ScheduleInfo schedule(
			object(R"({"id": 3, "expectedStartDate": "2024-05-01T20:00:00.000"})"));
		EXPECT_EQ(schedule.timeStamp, quint32(expected)) << zone;
		EXPECT_EQ(schedule.expectedStartDate, "2024-05-01T20:00:00.000") << zone;
		// Only checked for being there; the exact text is compared under Asia/Seoul alone.
		EXPECT_FALSE(schedule.startTimeText.isEmpty()) << zone;
	}
	{
		const ZoneGuard guard("Asia/Seoul");
		EXPECT_EQ(API::ScheduleInfo(object(R"({"expectedStartDate": "2024-05-01T20:00:00"})")).startTimeText,
			  "05/01/2024 08:00 PM UTC+9");
	}
	// An empty date is no start at all: the stamp stays 0 and no text is made.
	const API::ScheduleInfo empty(object(R"({"expectedStartDate": ""})"));
	EXPECT_EQ(empty.timeStamp, 0u);
	EXPECT_TRUE(empty.startTimeText.isEmpty());
}

TEST(TorvuShoppingReaders, CheckStartTimeWindowIncludesBothEnds)
{
	// With the arguments 0 and 900 the window runs from this second to 900 seconds ahead. Both
	// ends count, so 901 ahead and one second behind are outside.
	const struct {
		const char *name;
		qint64 offset;
		bool inside;
	} cases[] = {{"now", 0, true}, {"900 ahead", 900, true}, {"901 ahead", 901, false}, {"one behind", -1, false}};
	for (const auto &c : cases) {
		// Asked again when the second turned while checking.
		for (int attempt = 0; attempt < 5; ++attempt) {
			const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
			API::ScheduleInfo schedule;
			schedule.expectedStartDate = "set";
			schedule.timeStamp = quint32(now + c.offset);
			const bool inside = schedule.checkStartTime(0, 900);
			// The clock moved on during the check, so the offset may have been off by one; the
			// result is dropped and the case tried again.
			if (QDateTime::currentMSecsSinceEpoch() / 1000 != now)
				continue;
			EXPECT_EQ(inside, c.inside) << c.name;
			break;
		}
	}
	const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
	// The stamp alone would be inside the window, but without a date text the schedule counts as
	// having no start. The object after it has the text and no stamp, and fails too.
	API::ScheduleInfo noDate;
	noDate.timeStamp = quint32(now);
	EXPECT_FALSE(noDate.checkStartTime(10, 10));
	API::ScheduleInfo noStamp;
	noStamp.expectedStartDate = "set";
	EXPECT_FALSE(noStamp.checkStartTime(10, 10));
}

// A start picked in the dialog is a local time; the service gets it as UTC+9.
TEST(TorvuShoppingReaders, ChosenStartIsSentAsUtcPlusNineAcrossSummerTime)
{
	const ZoneGuard guard("Europe/Berlin");
	// 9 pm on 30 March in Berlin is 20:00 UTC, so 05:00 on the next day at UTC+9. In July the same
	// hour is 19:00 UTC and gives 04:00. Half past midnight in January is 23:30 UTC of the day
	// before, and 08:30 on the chosen date.
	const struct {
		const char *name;
		QDate date;
		const char *hour;
		const char *minute;
		bool pm;
		const char *sent;
	} cases[] = {
		{"winter, UTC+1", QDate(2024, 3, 30), "09", "00", true, "2024-03-31T05:00:00.000"},
		{"summer, UTC+2", QDate(2024, 7, 10), "09", "00", true, "2024-07-11T04:00:00.000"},
		{"midnight hour", QDate(2024, 1, 15), "12", "30", false, "2024-01-15T08:30:00.000"},
	};
	for (const auto &c : cases) {
		// The seconds between the two calls belong to no zone: the local zone matters only for the
		// first step, UTC+9 only for the second.
		const qint64 secs = API::timeTextToSecs(c.date, c.hour, c.minute, c.pm);
		EXPECT_EQ(API::expectedStartDateText(secs).toStdString(), c.sent) << c.name;
	}
	// Hour 12 without pm is the first hour of the day.
	const QDateTime midnight =
		QDateTime::fromSecsSinceEpoch(API::timeTextToSecs(QDate(2024, 1, 15), "12", "30", false));
	EXPECT_EQ(midnight.time(), QTime(0, 30));
}

} // namespace
} // namespace torvushopping_records_test
