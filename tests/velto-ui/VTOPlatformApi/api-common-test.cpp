// The platform helpers: token validity, time texts in several time zones and
// across daylight-saving changes, image downloads from a local server with
// their cache headers, the channel profile images, and masked logs.

#include "journal-records.hpp"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOClock.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QHttpServerResponse>
#include <QLabel>
#include <QLocale>
#include <QObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>

using namespace std::chrono_literals;

namespace api_common_test {
namespace {

// Changes the zone for the whole process. The C library keeps the zone it last read, so tzset()
// has to follow each change of TZ. TearDown goes back to UTC so that one case's zone does not
// reach the next.
void use_zone(const char *zone)
{
	qputenv("TZ", zone);
	tzset();
}

// Searches the whole dumped text of each record, not one chosen field, so a secret counts as
// leaked wherever in a record it turns up.
bool journal_mentions(const std::string &text)
{
	for (const auto &record : vto::test::journalRecords()) {
		if (record.dump().find(text) != std::string::npos)
			return true;
	}
	return false;
}

// Base for the cases below. The clock and the time zone are process-wide, so TearDown puts both
// back even when a case has stopped early at a failed assertion.
class ApiCommonTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	}
	void TearDown() override
	{
		VTOAPICommon::setClockForTesting({});
		use_zone("UTC");
	}
};

TEST_F(ApiCommonTest, ATokenIsValidOnlyWithMoreThan180SecondsLeft)
{
	constexpr qint64 now = 1'700'000'000;
	// The lambda needs no capture because now is a constexpr value.
	VTOAPICommon::setClockForTesting([] { return now; });
	// The limit itself is refused: with exactly 180 seconds left a token is invalid, with 181 it
	// is valid. The largest value here, 1'700'003'600, still fits the int that isTokenStillValid
	// is given.
	const struct {
		qint64 expiresAt;
		bool valid;
	} cases[] = {{now + 180, false}, {now + 181, true}, {now, false}, {now - 600, false}, {now + 3600, true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.expiresAt - now);
		EXPECT_EQ(isTokenStillValid(int(c.expiresAt)), c.valid);
	}
}

TEST_F(ApiCommonTest, TheTestClockSpeedsEveryWaitByOneFactorAndResetsToRealTime)
{
	vto::clock::setSpeedForTesting(10.0);
	// At speed 10 a wait of 1000 ms becomes 100. A positive wait never drops to 0: 5 / 10 and 1 /
	// 10 both give 1. Zero and the negative value pass through unscaled.
	const struct {
		int ms;
		int scaled;
	} cases[] = {{1000, 100}, {300, 30}, {5, 1}, {1, 1}, {0, 0}, {-1, -1}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.ms);
		EXPECT_EQ(vto::clock::interval(c.ms), c.scaled);
	}
	// The platform's clock and the screen's are one.
	VTOAPICommon::setClockForTesting([] { return qint64(1'700'000'123); });
	EXPECT_EQ(vto::clock::nowSecs(), 1'700'000'123);
	EXPECT_EQ(getCurrentSecsSinceEpoch(), 1'700'000'123);

	// One reset undoes both settings: the speed, so 1000 stays 1000, and the fixed clock, so the
	// time is the system's again. The tolerance of 2 covers a second passing between the two
	// readings.
	vto::clock::resetForTesting();
	EXPECT_EQ(vto::clock::interval(1000), 1000);
	EXPECT_NEAR(double(vto::clock::nowSecs()), double(QDateTime::currentSecsSinceEpoch()), 2.0);
	// A speed below real time is not a slow-down.
	vto::clock::setSpeedForTesting(0.5);
	// Dividing by 0.5 would give 2000; a speed below 1 leaves the wait as it is.
	EXPECT_EQ(vto::clock::interval(1000), 1000);
	vto::clock::resetForTesting();
}

// Epoch seconds worked out by hand (and with Python's calendar.timegm).
struct TextCase {
	const char *text;
	// Picks the parser: true reads the text as Korean time through kstTextToSecs, false as UTC
	// through utcTextToSecs.
	bool korean;
	int secs;
};
// Korea is nine hours ahead of UTC, so 18:00 Korean time and 09:00Z on the same day share one
// number, 1709629200 for 5 March. The same clock reading in both forms differs by 32400 seconds:
// 1710037800 - 1710005400. Fractions of a second are dropped, not rounded.
const TextCase k_time_texts[] = {
	{"2024-03-05T18:00:00.123", true, 1709629200},
	{"2024-07-05T18:00:00", true, 1720170000},
	// 02:30 on 10 March does not exist in New York.
	{"2024-03-10T02:30:00", true, 1710005400},
	{"2024-03-05T09:00:00Z", false, 1709629200},
	{"2024-07-05T09:00:00.5Z", false, 1720170000},
	{"2024-03-10T02:30:00Z", false, 1710037800},
	// 01:30 on 27 October happens twice in London.
	{"2024-10-27T01:30:00Z", false, 1729992600},
};
// Besides zones with whole-hour offsets, the list has Lord Howe, whose clocks move by only half an
// hour, and Chatham, whose offset includes 45 minutes. A conversion that passed through local time
// would show up in at least one of them.
const char *const k_zones[] = {"UTC",           "Asia/Seoul",          "America/New_York",
			       "Europe/London", "Australia/Lord_Howe", "Pacific/Chatham"};

TEST_F(ApiCommonTest, KoreanAndUtcTextsGiveTheSameSecondsInEveryTimeZone)
{
	for (const char *zone : k_zones) {
		use_zone(zone);
		SCOPED_TRACE(zone);
		for (const TextCase &c : k_time_texts) {
			SCOPED_TRACE(c.text);
			EXPECT_EQ(c.korean ? kstTextToSecs(c.text) : utcTextToSecs(c.text), c.secs);
		}
		// Empty and unreadable texts both give 0, the value the formatting functions in turn show
		// as an empty text.
		EXPECT_EQ(kstTextToSecs(""), 0);
		EXPECT_EQ(utcTextToSecs("not a time"), 0);
		EXPECT_EQ(formatUtcIsoTime(1720170000), "2024-07-05T09:00:00Z");
		EXPECT_EQ(formatUtcIsoTime(1709629200), "2024-03-05T09:00:00Z");
	}
}

TEST_F(ApiCommonTest, LocalTimeTextsCarryTheOffsetOfTheirOwnDate)
{
	// 1709616600 is 05:30 UTC on 5 March: 14:30 in Seoul, 00:30 in New York. New York has one row
	// in summer and one in winter, so an offset taken from today's date instead of the formatted
	// one would fail one of them: UTC-4 in July, UTC-5 in March.
	const struct {
		const char *zone;
		qint64 secs;
		const char *withOffset;
		const char *shortText;
	} cases[] = {
		{"Asia/Seoul", 1709616600, "03/05/2024 02:30 PM UTC+9", "03/05 02:30 PM"},
		{"America/New_York", 1720204200, "07/05/2024 02:30 PM UTC-4", "07/05 02:30 PM"},
		{"America/New_York", 1709616600, "03/05/2024 12:30 AM UTC-5", "03/05 12:30 AM"},
		{"UTC", 1709616600, "03/05/2024 05:30 AM UTC+0", "03/05 05:30 AM"},
	};
	for (const auto &c : cases) {
		use_zone(c.zone);
		SCOPED_TRACE(std::string(c.zone) + " " + c.withOffset);
		EXPECT_EQ(formatTimeWithUtcOffset(c.secs), c.withOffset);
		EXPECT_EQ(formatShortTime(int(c.secs)), c.shortText);
	}
	EXPECT_EQ(formatShortTime(0), "");
	EXPECT_EQ(formatTimeWithUtcOffset(-5), "");
	EXPECT_EQ(formatUtcIsoTime(0), "");
}

TEST_F(ApiCommonTest, PairedValuesAndMaskedTexts)
{
	const std::vector<std::pair<QString, QString>> pairs{{"youtube", "YouTube"}, {"twitch", "Twitch"}};
	// The third argument sets the direction: true looks up the first of a pair and returns the
	// second, false the reverse. The fourth ignores case. No match, or an empty list, gives an
	// empty text.
	EXPECT_EQ(getPairedValue(pairs, "twitch", true, false), "Twitch");
	EXPECT_EQ(getPairedValue(pairs, "YouTube", false, false), "youtube");
	EXPECT_EQ(getPairedValue(pairs, "TWITCH", true, false), "");
	EXPECT_EQ(getPairedValue(pairs, "TWITCH", true, true), "Twitch");
	EXPECT_EQ(getPairedValue(pairs, "Facebook", true, true), "");
	EXPECT_EQ(getPairedValue({}, "youtube", true, true), "");

	const QString masked = maskValuesInText("key=abcdef&token=xyz789&again=abcdef", {"abcdef", "xyz789"});
	EXPECT_FALSE(masked.contains("abcdef")) << masked.toStdString();
	EXPECT_FALSE(masked.contains("xyz789")) << masked.toStdString();
	// The mask leaves the first character of the value readable.
	EXPECT_TRUE(masked.startsWith("key=a")) << masked.toStdString();
	EXPECT_EQ(maskValuesInText("nothing secret", {"ABC"}), "nothing secret") << "case counts";
}

TEST_F(ApiCommonTest, FormRowsAndWrappedWidths)
{
	QWidget form;
	auto *layout = new QFormLayout(&form);
	auto *first = new QLabel("First");
	auto *second = new QLabel("Second");
	layout->addRow(first, new QLabel("a"));
	layout->addRow(second, new QLabel("b"));
	// Never added to the layout, so its row is -1 rather than 0, which is a real row.
	QLabel stranger("Stranger");
	EXPECT_EQ(getFormRowIndex(second, layout), 1);
	EXPECT_EQ(getFormRowIndex(first, layout), 0);
	EXPECT_EQ(getFormRowIndex(&stranger, layout), -1);

	QLabel word("Hi");
	// Far wider than the word, to show that the result is the width of the text and not of the
	// label.
	word.resize(400, 20);
	EXPECT_EQ(getWrappedTextWidth(&word), int(QFontMetricsF(word.font()).horizontalAdvance("Hi")));
	QLabel empty;
	EXPECT_EQ(getWrappedTextWidth(&empty), 0);
	QLabel longText("one two three four five six seven eight nine ten eleven twelve");
	longText.resize(80, 200);
	const int width = getWrappedTextWidth(&longText);
	EXPECT_GT(width, 0);
	EXPECT_LE(width, 80) << "wrapped at the label's width";
}

// GoogleTest builds a new fixture object for each case, so each one has its own server and its
// request counts start from nothing.
class DownloadTest : public ApiCommonTest {
protected:
	void SetUp() override
	{
		ApiCommonTest::SetUp();
		ASSERT_GT(server.start(), 0);
		for (const char *path : {"/img/a.png", "/avatar/a.png", "/avatar/b.png", "/avatar/SECRET-USER-77.png"})
			server.route(path, [](const QHttpServerRequest &) {
				return QHttpServerResponse("image/png", QByteArray("PNG-BYTES"));
			});
	}
	// Compares the path alone, without host or query, and keeps the server's order, so last() is
	// the newest request.
	QList<vto::test::RecordedRequest> requestsTo(const QString &path) const
	{
		QList<vto::test::RecordedRequest> found;
		for (const auto &r : server.requests())
			if (r.url.path() == path)
				found << r;
		return found;
	}

	vto::test::LocalHttpServer server;
};

TEST_F(DownloadTest, AForcedDownloadAsksForAFreshCopyWithAUtcDate)
{
	for (const char *zone : {"Asia/Seoul", "America/New_York"}) {
		use_zone(zone);
		SCOPED_TRACE(zone);
		// The server is shared by both rounds, so the second one starts with a request already
		// recorded; the check below is for one more than before.
		const int before = int(requestsTo("/img/a.png").size());
		bool done = false, ok = false;
		QString path;
		VTOAPICommon::downloadImageAsync(
			nullptr, server.baseUrl() + "/img/a.png",
			[&](bool k, const QString &p) {
				done = true;
				ok = k;
				path = p;
			},
			true, vto::test::makeTempDir("forced") + "/a.png");
		ASSERT_TRUE(vto::test::waitUntil([&] { return done; }, 10s));
		EXPECT_TRUE(ok);
		EXPECT_EQ(vto::test::readFile(path), "PNG-BYTES");

		const auto requests = requestsTo("/img/a.png");
		ASSERT_EQ(requests.size(), before + 1);
		const auto &headers = requests.last().headers;
		EXPECT_EQ(headers.value("cache-control"), "no-store, max-age=0");
		const QString date = QString::fromLatin1(headers.value("if-modified-since"));
		ASSERT_TRUE(date.endsWith(" GMT")) << date.toStdString();
		// The C locale reads English day and month names whatever the machine's language. The zone
		// suffix is cut off first because the format has no place for it.
		QDateTime sent = QLocale::c().toDateTime(date.chopped(4), "ddd, dd MMM yyyy HH:mm:ss");
		ASSERT_TRUE(sent.isValid()) << date.toStdString();
		// Relabels the parsed clock reading as UTC without shifting it. Had the header carried
		// Seoul's local time, it would now be 32400 seconds off, far beyond the 30 allowed.
		sent.setTimeZone(QTimeZone::utc());
		EXPECT_LE(std::abs(sent.secsTo(QDateTime::currentDateTimeUtc())), 30) << date.toStdString();
	}
}

TEST_F(DownloadTest, PlainDownloadsGoToTheCacheAndEmptyAddressesAnswerAtOnce)
{
	bool done = false, ok = false;
	QString path;
	VTOAPICommon::downloadImageAsync(nullptr, server.baseUrl() + "/img/a.png", [&](bool k, const QString &p) {
		done = true;
		ok = k;
		path = p;
	});
	ASSERT_TRUE(vto::test::waitUntil([&] { return done; }, 10s));
	EXPECT_TRUE(ok);
	EXPECT_EQ(vto::test::readFile(path), "PNG-BYTES");
	const auto requests = requestsTo("/img/a.png");
	ASSERT_EQ(requests.size(), 1);
	EXPECT_FALSE(requests.first().headers.contains("cache-control"));
	EXPECT_FALSE(requests.first().headers.contains("if-modified-since"));

	bool called = false;
	// ok and path still hold the first download's success here, so the checks below pass only if
	// this callback really overwrote them.
	VTOAPICommon::downloadImageAsync(nullptr, QString(), [&](bool k, const QString &p) {
		called = true;
		ok = k;
		path = p;
	});
	EXPECT_TRUE(called) << "before the call returns";
	EXPECT_FALSE(ok);
	EXPECT_TRUE(path.isEmpty());

	const auto [syncOk, syncPath] = VTOAPICommon::downloadImageSync(nullptr, server.baseUrl() + "/avatar/a.png");
	EXPECT_TRUE(syncOk);
	EXPECT_EQ(vto::test::readFile(syncPath), "PNG-BYTES");
	const auto missing = VTOAPICommon::downloadImageSync(nullptr, server.baseUrl() + "/nowhere.png");
	EXPECT_FALSE(missing.first);
	EXPECT_EQ(VTOAPICommon::downloadImageSync(nullptr, QString()), std::make_pair(false, QString()));
}

TEST_F(DownloadTest, ChannelImagesAreFetchedOnceAndTheirPathsStored)
{
	using namespace channel_data;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString cachedFile = vto::test::makeTempDir("cached") + "/b.png";
	ASSERT_TRUE(vto::test::writeFile(cachedFile, "OLD"));
	auto record = [&](const QString &uuid, const QString &image, const QString &cache) {
		return QVariantMap{{g_channelUUID, uuid},
				   {g_data_type, ChannelType},
				   {QStringLiteral("channel_name"), QStringLiteral("YouTube")},
				   {g_channelStatus, Valid},
				   {g_channelUserStatus, Enabled},
				   {g_userProfileImg, image},
				   {g_userIconCachePath, cache}};
	};
	// Four situations: no stored path, so the image is fetched; a stored path whose file exists,
	// so nothing is requested; a stored path without a file and an address the server does not
	// know, so the fetch fails; and no address at all.
	store->addChannelInfo(record("{fresh}", server.baseUrl() + "/avatar/a.png", QString()), false);
	store->addChannelInfo(record("{cached}", server.baseUrl() + "/avatar/b.png", cachedFile), false);
	store->addChannelInfo(record("{gone}", server.baseUrl() + "/avatar/none.png", "/nowhere/x.png"), false);
	store->addChannelInfo(record("{noimage}", QString(), QString()), false);
	QStringList modified;
	// Ends with the case: the store outlives it.
	QObject listener;
	// Being queued, the slot runs only when events are processed, so modified fills during the
	// wait below and not inside the store's own call.
	QObject::connect(
		store, &VTOChannelDataAPI::channelModified, &listener, [&](const QString &uuid) { modified << uuid; },
		Qt::QueuedConnection);

	VTOAPICommon::downloadChannelImageAsync("YouTube");
	// Waits for the stored path, the logged failure and the queued signal together, since the
	// checks below depend on all three having happened.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return !store->getChannelInfo("{fresh}").value(g_userIconCachePath).toString().isEmpty() &&
			       journal_mentions("download user icon failed") && modified.contains("{fresh}");
		},
		10s));
	const QString stored = store->getChannelInfo("{fresh}").value(g_userIconCachePath).toString();
	EXPECT_EQ(vto::test::readFile(stored), "PNG-BYTES");
	EXPECT_EQ(store->getChannelInfo("{cached}").value(g_userIconCachePath).toString(), cachedFile);
	EXPECT_EQ(store->getChannelInfo("{gone}").value(g_userIconCachePath).toString(), "/nowhere/x.png")
		<< "a failed download leaves the record alone";
	EXPECT_TRUE(requestsTo("/avatar/b.png").isEmpty()) << "its file is still there";
	EXPECT_EQ(requestsTo("/avatar/none.png").size(), 1);
	EXPECT_EQ(modified, QStringList{"{fresh}"});
	// The store is a single instance shared with other cases, so its records have to be removed
	// here.
	store->clearAll();
}

// Two users' pictures of the same file name, from the same service.
TEST_F(DownloadTest, ImagesOfTheSameFileNameKeepAFileEach)
{
	for (const char *user : {"ann", "bob"})
		server.route(QString("/users/%1/photo.jpg").arg(user), [user](const QHttpServerRequest &) {
			return QHttpServerResponse("image/jpeg", QByteArray("JPEG-OF-") + user);
		});
	server.route("/users/cy/picture", [](const QHttpServerRequest &) {
		return QHttpServerResponse("image/png", QByteArray("PNG-OF-cy"));
	});
	std::map<std::string, QString> paths;
	for (const char *user : {"ann", "bob"}) {
		bool done = false;
		VTOAPICommon::downloadImageAsync(nullptr, server.baseUrl() + "/users/" + user + "/photo.jpg",
						 [&](bool ok, const QString &path) {
							 done = true;
							 EXPECT_TRUE(ok);
							 paths[user] = path;
						 });
		ASSERT_TRUE(vto::test::waitUntil([&] { return done; }, 10s));
	}
	const auto [ok, cy] = VTOAPICommon::downloadImageSync(nullptr, server.baseUrl() + "/users/cy/picture");
	ASSERT_TRUE(ok);
	EXPECT_NE(paths["ann"], paths["bob"]);
	EXPECT_EQ(vto::test::readFile(paths["ann"]), "JPEG-OF-ann");
	EXPECT_EQ(vto::test::readFile(paths["bob"]), "JPEG-OF-bob");
	EXPECT_EQ(vto::test::readFile(cy), "PNG-OF-cy");
	EXPECT_TRUE(paths["ann"].endsWith(".jpg")) << "the extension stays";
	EXPECT_EQ(QFileInfo(cy).suffix(), "") << "none is made up";
	// The added file name is stripped again by absolutePath(), which leaves both sides as
	// directories written in the same form.
	for (const QString &path : {paths["ann"], paths["bob"], cy})
		EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(getTmpCacheDir() + "/x").absolutePath());
}

TEST_F(DownloadTest, SecretsInAddressesStayOutOfTheLog)
{
	bool done = false;
	// No list of secrets is passed here, unlike the request below: the image download has to keep
	// the address out of the log by itself.
	VTOAPICommon::downloadImageAsync(nullptr, server.baseUrl() + "/avatar/SECRET-USER-77.png",
					 [&](bool, const QString &) { done = true; });
	ASSERT_TRUE(vto::test::waitUntil([&] { return done; }, 10s));

	vto::http::Request request;
	// done is true from the download above, so this callback signals by setting it back to false,
	// and the wait is for that.
	request.url(QUrl(server.baseUrl() + "/live/TOKEN-abc123/STREAMKEY-9z/info"))
		.workInMainThread()
		.result([&](const vto::http::Reply &) { done = false; });
	// The values to hide are attached to the request before it is sent, so they are known when it
	// is logged.
	VTOAPICommon::maskingUrlKeys(request, {"TOKEN-abc123", "STREAMKEY-9z"});
	vto::http::request(request);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !done; }, 10s));
	// Without this wait the three checks below could pass merely because nothing had been logged
	// yet.
	ASSERT_TRUE(vto::test::waitUntil([&] { return journal_mentions("/live/"); }, 5s)) << "the request was logged";
	EXPECT_FALSE(journal_mentions("SECRET-USER-77"));
	EXPECT_FALSE(journal_mentions("TOKEN-abc123"));
	EXPECT_FALSE(journal_mentions("STREAMKEY-9z"));
}

} // namespace
} // namespace api_common_test
