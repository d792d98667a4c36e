// The notice handler against the local back end: the request's headers and
// signature, which notice comes out and what the cache records, the cache
// across processes, failed requests, and a receiver that went away.

#include "journal-records.hpp"

#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOGpopData.h"
#include "frontend-api/VTONoticeHandler.h"
#include "main/VTOBasic.h"

#include <harness/process.h>
#include <harness/test-env.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOViews.h>
#include <velto-backend/backend.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace notice_test {
namespace {

// Names the environment variable through which ANewProcessHonoursTheCache hands its config folder
// to the child process. Where it is unset or empty, ChildAsksAgain skips itself.
constexpr const char *k_child_variable = "VTO_NOTICE_TEST_CHILD_DIR";
constexpr qint64 k_hour_ms = 3600 * 1000;

// Without a validUntilAt the key is left out of the record altogether, not set to null; that is
// how these cases express a notice that does not expire.
QJsonObject notice(int seq, std::optional<qint64> validUntilAt)
{
	QJsonObject record{{"noticeSeq", seq},
			   {"title", QStringLiteral("notice %1").arg(seq)},
			   {"content", QStringLiteral("https://127.0.0.1/notice/%1").arg(seq)},
			   {"detailLink", QStringLiteral("https://127.0.0.1/detail/%1").arg(seq)}};
	if (validUntilAt)
		record.insert("validUntilAt", *validUntilAt);
	return record;
}

qint64 in_an_hour()
{
	return QDateTime::currentMSecsSinceEpoch() + k_hour_ms;
}

qint64 an_hour_ago()
{
	return QDateTime::currentMSecsSinceEpoch() - k_hour_ms;
}

// Three unseen notices, newest first: expired, valid for an hour, valid for ever.
QJsonArray three_notices()
{
	return QJsonArray{notice(9, an_hour_ago()), notice(7, in_an_hour()), notice(5, std::nullopt)};
}

// The environment is read at every call, so a qputenv made after SetUp still moves the config
// folder; ChildAsksAgain relies on that. The result is snprintf's: the full length wanted, even if
// the buffer was too small.
int config_in_home(char *buffer, size_t size, const char *name)
{
	return std::snprintf(buffer, size, "%s/%s", qgetenv("XDG_CONFIG_HOME").constData(), name);
}

// The path goes through the config path builder, so SetUp installs the builder before it calls
// this. A failing ASSERT here leaves this helper, not the test that called it.
void set_language(const char *language)
{
	ASSERT_TRUE(vto::test::writeFile(vto_config_path("VeltoCast/global.ini"),
					 QByteArray("[General]\nLanguage=") + language + "\n"));
}

// The lambda captures nothing and gathers the headers anew at each call, so a language written
// between two requests shows in the second one.
void install_studio_headers()
{
	vto::http::setDefaultRequestHeadersFactory([] {
		QVariantMap headers;
		VTOBasic::getApiHeaders(headers, true);
		return headers;
	});
}

// Shared between a test and its callback. Counting the calls, not just noting one, lets a test
// tell a single answer from a repeated one, and an empty notice from no answer at all.
struct Outcome {
	int calls = 0;
	QVariantMap notice;
};

// Gives -1 both when the message is missing and when it was logged at another level, so callers
// need one check for text and level. The sign of the index is tested first because records[-1]
// must not be read.
int message_level_index(const std::string &message, const char *level)
{
	const auto records = vto::test::journalRecords();
	const int at = vto::test::indexOfMessage(records, message);
	if (at < 0 || records[at]["level"] != level)
		return -1;
	return at;
}

class NoticeHandlerTest : public testing::Test {
protected:
	// A failed ASSERT in here keeps the test body from running, but TearDown still follows.
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		vto_set_config_path_builder(config_in_home);
		install_studio_headers();
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		// The notice request must sign with the studio's own key, which
		// this file sets apart from a wrong gateway key.
		ASSERT_TRUE(backend.writeLiveServiceSettings(settings, 10000));
		vto::settings::useFile(settings);
		set_language("en-US");
	}

	// The header factory and the path builder are set through free functions and would outlive
	// this fixture object, so each is put back to its empty state here.
	void TearDown() override
	{
		vto::http::unmonitor({});
		vto::http::setDefaultRequestHeadersFactory({});
		vto_set_config_path_builder(nullptr);
	}

	// The request the main window's notice poll makes.
	std::shared_ptr<Outcome> request(QObject *receiver)
	{
		// The callback holds its own reference to the outcome, so an answer that arrives after the
		// caller has let go of its pointer still writes to live memory.
		auto outcome = std::make_shared<Outcome>();
		const QString url =
			VTONetUrlValues::VTO_NOTICE_URL_ACT().arg(VTOGpopData::instance()->getConnection().apiBase);
		VTONoticeHandler::instance()->getNoticeInfoFromRemote(
			receiver, url, QString::fromUtf8(VTONetUrlValues::VTO_PC_HMAC_KEY_ACT()),
			[outcome](const QVariantMap &notice) {
				++outcome->calls;
				outcome->notice = notice;
			});
		return outcome;
	}

	// The wait is checked with EXPECT because ASSERT cannot be used in a function that returns a
	// value. After a timeout the caller gets an outcome with no calls and an empty notice, and its
	// own checks fail in turn.
	std::shared_ptr<Outcome> fetch()
	{
		auto outcome = request(&receiver);
		EXPECT_TRUE(vto::test::waitUntil([&] { return outcome->calls > 0; }, 20s));
		return outcome;
	}

	static QByteArray cache() { return vto::test::readFile(VTONoticeHandler::noticeCachePath()); }

	vto::backend::Backend backend;
	QObject receiver;
};

TEST_F(NoticeHandlerTest, TheRequestIsSignedAndCarriesRegionAppTypeAndOs)
{
	backend.setNotices(three_notices());
	// The region is the part after the hyphen: "ko-KR" gives "KR", and "ko", which has none, gives
	// an empty header value, not a default country.
	const struct {
		const char *language;
		const char *region;
	} cases[] = {{"ko-KR", "KR"}, {"en-US", "US"}, {"ko", ""}};
	static const QRegularExpression linux_os(R"(^Linux \d+\.\d+\.\d+\.\d+$)");
	for (const auto &c : cases) {
		set_language(c.language);
		const auto outcome = fetch();
		// The back end keeps the requests of the earlier rows too, so the row's own request is the
		// last one in the list.
		const auto received = backend.requestsTo(vto::backend::Backend::k_notice_path);
		ASSERT_FALSE(received.isEmpty());
		const vto::backend::ReceivedRequest &last = received.last();
		EXPECT_EQ(last.method, "GET");
		EXPECT_TRUE(last.signatureOk) << c.language;
		EXPECT_EQ(last.headers.value("x-velto-cc"), c.region) << c.language;
		EXPECT_EQ(last.headers.value("x-velto-apptype"), "VELTO_CAST");
		EXPECT_TRUE(linux_os.match(QString::fromUtf8(last.headers.value("x-velto-os"))).hasMatch())
			<< last.headers.value("x-velto-os").toStdString();
		EXPECT_EQ(last.headers.value("content-type"), "application/json");
		EXPECT_EQ(outcome->calls, 1);
	}

	const auto records = vto::test::journalRecords();
	const int success = vto::test::indexOfMessage(records, "get notice info success.");
	ASSERT_GE(success, 0);
	EXPECT_EQ(records[success]["module"], "launcher/login");
	const std::string os = backend.requestsTo(vto::backend::Backend::k_notice_path)
				       .last()
				       .headers.value("x-velto-os")
				       .toStdString();
	// The system version differs from host to host, so the expected log line is put together from
	// the header the back end really received.
	const int head = vto::test::indexOfMessage(records, "notice request api head: X-velto-os = " + os +
								    "\nX-velto-appversion = 4.4.2.618");
	ASSERT_GE(head, 0);
	EXPECT_EQ(records[head]["module"], "vto notice");
	// The whole record is searched, not just its message, so the gateway key would be found in any
	// field of the journal.
	for (const auto &record : records)
		EXPECT_EQ(record.dump().find(vto::backend::testGatewayKey().toStdString()), std::string::npos)
			<< record.dump();
}

// What a plug-in gets through the host library: the same signed request,
// answered later on the main view's thread.
TEST_F(NoticeHandlerTest, TheCallbackTableAsksTheBackEndForTheMainView)
{
	backend.setNotices(three_notices());
	RUZOriravAPI table(nullptr);
	auto view = std::make_unique<QWidget>();
	// The main view has to be set before the table is asked, since the answer is delivered on that
	// view's behalf.
	vto_set_main_view(view.get());
	auto answer = std::make_shared<Outcome>();
	table.vto_get_new_notice_Info([answer](const QVariantMap &notice) {
		++answer->calls;
		answer->notice = notice;
	});
	EXPECT_EQ(answer->calls, 0) << "the slot returns before the answer";
	ASSERT_TRUE(vto::test::waitUntil([&] { return answer->calls > 0; }, 20s));
	EXPECT_EQ(answer->notice.value("noticeSeq").toInt(), 7);
	const auto received = backend.requestsTo(vto::backend::Backend::k_notice_path);
	ASSERT_EQ(received.size(), 1);
	EXPECT_TRUE(received.last().signatureOk);

	// The view is destroyed when this test returns, so the global pointer to it is cleared first.
	vto_set_main_view(nullptr);
}

TEST_F(NoticeHandlerTest, NewestValidNoticeComesOutAndWhatWasPassedIsRecordedNewerFirst)
{
	backend.setNotices(three_notices());

	// 9 has expired: 7 comes out, and both are recorded, 9 first.
	EXPECT_EQ(fetch()->notice.value("noticeSeq").toInt(), 7);
	// Each number is written with a blank in front, hence the leading one: " 9" for the expired
	// notice, then " 7" for the one handed out.
	EXPECT_EQ(cache(), " 9 7");
	// Then the next older one, which never expires.
	const QVariantMap second = fetch()->notice;
	EXPECT_EQ(second.value("noticeSeq").toInt(), 5);
	EXPECT_EQ(second.value("title").toString(), "notice 5");
	EXPECT_EQ(second.value("detailLink").toString(), "https://127.0.0.1/detail/5");
	EXPECT_EQ(cache(), " 9 7 5");
	// Nothing is left.
	EXPECT_TRUE(fetch()->notice.isEmpty());
	// With 9, 7 and 5 all recorded, a further request finds no unseen notice and appends nothing.
	EXPECT_EQ(cache(), " 9 7 5");
}

TEST_F(NoticeHandlerTest, TheCacheAsWrittenByHandIsHonouredAndAllExpiredGiveNothing)
{
	// Two blanks between the numbers, and a piece that is no number.
	ASSERT_TRUE(vto::test::writeFile(VTONoticeHandler::noticeCachePath(), " 5  7 x"));
	// 7 and 5 count as seen despite the double blank and the "x". 4 and 3 are unseen but expired,
	// so they are recorded without being handed out: " 4" and " 3" are appended and the text
	// already there stays as it was.
	VTONoticeHandler::instance()->parseNotices(
		QJsonDocument(QJsonArray{notice(7, in_an_hour()), notice(5, in_an_hour()), notice(4, an_hour_ago()),
					 notice(3, an_hour_ago())})
			.toJson());
	EXPECT_TRUE(VTONoticeHandler::instance()->getNewNotice().isEmpty());
	EXPECT_EQ(cache(), " 5  7 x 4 3");
}

TEST_F(NoticeHandlerTest, ALaterElementWithTheSameNumberWinsAndNonArraysAddNothing)
{
	VTONoticeHandler *handler = VTONoticeHandler::instance();
	handler->parseNotices(R"({"noticeSeq": 8, "title": "not in an array"})");
	handler->parseNotices("not json");
	handler->parseNotices(R"([{"noticeSeq": 6, "title": "first"}, {"noticeSeq": 6, "title": "second"}])");
	// The object and the broken text add nothing, so number 6 is the sole candidate. It is handed
	// out once with the later title and then counts as seen, which leaves the next call empty.
	const QVariantMap chosen = handler->getNewNotice();
	EXPECT_EQ(chosen.value("title").toString(), "second");
	EXPECT_TRUE(handler->getNewNotice().isEmpty());
	EXPECT_EQ(cache(), " 6");
}

// Run only as the child of the test below: a second run of the studio.
TEST_F(NoticeHandlerTest, ChildAsksAgain)
{
	const QByteArray dir = qgetenv(k_child_variable);
	if (dir.isEmpty())
		GTEST_SKIP() << "the notice cache test's child process";
	// The first run's user folder.
	qputenv("XDG_CONFIG_HOME", dir);
	backend.setNotices(three_notices());
	// The parent's cache already reads " 9 7", so the notice expected here is 5. An empty answer
	// is written as -1, which the parent can tell from a real number.
	const QVariantMap next = fetch()->notice;
	ASSERT_TRUE(vto::test::writeFile(QString::fromUtf8(dir) + "/child-answer",
					 QByteArray::number(next.value("noticeSeq", -1).toInt())));
}

TEST_F(NoticeHandlerTest, ANewProcessHonoursTheCache)
{
	backend.setNotices(three_notices());
	// This must come before the child starts: it is what puts " 9 7" into the cache that the child
	// is to honour.
	ASSERT_EQ(fetch()->notice.value("noticeSeq").toInt(), 7);

	const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
	QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
	env.insert(k_child_variable, config);
	// The child's limit of 60 seconds leaves room for the 20 seconds its own fetch may wait, so a
	// missing answer is reported by the child itself.
	const vto::test::ProcessResult child =
		vto::test::runProcess(QCoreApplication::applicationFilePath(),
				      {QStringLiteral("--gtest_filter=NoticeHandlerTest.ChildAsksAgain")}, 60s, env);
	ASSERT_TRUE(child.started);
	ASSERT_EQ(child.exitCode, 0) << child.out.toStdString() << child.err.toStdString();
	// Exit code 0 alone proves little, as a skipped child ends that way too. The answer file shows
	// that it ran, and the cache read below was completed by the child.
	EXPECT_EQ(vto::test::readFile(config + "/child-answer"), "5");
	EXPECT_EQ(cache(), " 9 7 5");
}

TEST_F(NoticeHandlerTest, FailedRequestsAreLoggedByStatusAndStillAnswer)
{
	// An earlier answer's notices stay for later calls.
	backend.setNotices(QJsonArray{notice(3, std::nullopt), notice(2, std::nullopt)});
	// Takes 3 and leaves 2 unseen. The 404 row then gets 2, which leaves no notice for the rows
	// after it, so the order of the rows matters.
	ASSERT_EQ(fetch()->notice.value("noticeSeq").toInt(), 3);

	const struct {
		const char *name;
		int status; // scripted; 0 leaves the back end's own answer
		bool withoutOs;
		const char *message;
		const char *level;
		int expectedSeq; // -1: an empty map
	} cases[] = {
		{"404", 404, false, "get notice is empty.", "info", 2},
		{"missing os header", 0, true, "notice request api x-velto-os is empty.", "info", -1},
		{"other status", 503, false, "get notice info failed.", "error", -1},
	};
	for (const auto &c : cases) {
		// A new journal for each row keeps the success line of the first fetch, and the lines of
		// earlier rows, out of the checks below.
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		// Drops the previous row's scripted status; otherwise the row with status 0 would not get
		// the back end's own answer.
		backend.clearScripts();
		if (c.status)
			backend.script(vto::backend::Backend::k_notice_path, {{c.status, "{}"}});
		if (c.withoutOs)
			vto::http::setDefaultRequestHeadersFactory([] {
				QVariantMap headers;
				VTOBasic::getApiHeaders(headers, true);
				headers.remove("X-velto-os");
				return headers;
			});
		const auto outcome = fetch();
		// Put back before the checks, so the next row sends the full set of headers again.
		install_studio_headers();

		EXPECT_EQ(outcome->calls, 1) << c.name;
		if (c.expectedSeq < 0)
			EXPECT_TRUE(outcome->notice.isEmpty()) << c.name;
		else
			EXPECT_EQ(outcome->notice.value("noticeSeq").toInt(), c.expectedSeq) << c.name;
		EXPECT_GE(message_level_index(c.message, c.level), 0) << c.name;
		EXPECT_LT(vto::test::indexOfMessage(vto::test::journalRecords(), "get notice info success."), 0);
		EXPECT_GE(vto::test::indexOfMessage(vto::test::journalRecords(), "get new notice finished"), 0)
			<< c.name;
	}
}

TEST_F(NoticeHandlerTest, AReceiverGoneBeforeTheAnswerGetsNoCallback)
{
	backend.setNotices(three_notices());
	backend.script(vto::backend::Backend::k_notice_path, {{200, QJsonDocument(three_notices()).toJson(), 300}});
	// Atomic because the monitor may be called on another thread than the one that polls the
	// count.
	std::atomic<int> finished{0};
	vto::http::monitor({}, [&](const vto::http::Request &request, const vto::http::Reply &) {
		if (request.url().path() == QLatin1String(vto::backend::Backend::k_notice_path))
			++finished;
	});

	auto gone = std::make_unique<QObject>();
	const auto outcome = request(gone.get());
	// The receiver dies while its request is still under way. The wait that follows makes sure the
	// reply really came in, so a missing callback cannot be put down to a slow answer.
	gone.reset();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.load() == 1; }, 20s));
	EXPECT_TRUE(backend.requestsTo(vto::backend::Backend::k_notice_path).first().signatureOk);

	// A second request goes the same way through the network thread and
	// back; once its callback ran, the first one's would have too.
	backend.clearScripts();
	const auto later = fetch();
	EXPECT_EQ(later->calls, 1);
	EXPECT_EQ(outcome->calls, 0);
	// Nothing was chosen for the receiver that went away.
	EXPECT_EQ(later->notice.value("noticeSeq").toInt(), 7);
}

} // namespace
} // namespace notice_test
