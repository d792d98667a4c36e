// The catalogue request thread against the Giphy fake: the URL form, the
// queue's de-duplication, clearing, the time-out, each kind of bad reply,
// the renditions read, and the API key never in clear in a log.

#include "giphy/GiphyWebHandler.h"
#include "journal-records.hpp"
#include "services/fake-giphy.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <QMutex>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using vto::services::FakeGiphy;
using vto::services::GiphyFault;
using vto::services::GiphySticker;
namespace route = vto::services::giphy_route;

constexpr char k_key[] = "Qk7RtZ2mW9xLp4Vb8NcY3HdE6FgJ1sAu";

// What the handler said, in order, received on the test's thread.
struct Event {
	QString kind; // "loading+", "loading-", "result", "error"
	RequestTaskData task;
	// Filled for "result" only, as error is for "error" only. In the other kinds they keep their
	// defaults.
	ResponData data;
	RequestErrorInfo error;
};

// Lives on the test's thread and is the receiver of the handler's signals, so Qt queues them over
// from the handler's thread. The event list is therefore touched by one thread only and needs no
// lock. Its address also serves as the owner of the requests.
class Collector : public QObject {
public:
	QList<Event> events;
	int count(const QString &kind) const
	{
		int n = 0;
		for (const Event &e : events)
			n += e.kind == kind;
		return n;
	}
	QStringList kinds() const
	{
		QStringList out;
		for (const Event &e : events)
			out << e.kind;
		return out;
	}
};

// Runs the handler on a thread of its own, as its posted calls and signals expect, against a local
// fake server. Tests reach it through the Post calls or through onHandlerThread, and look at the
// collected events once waitFor has seen enough of them.
class WebHandlerTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
		ASSERT_TRUE(fake.start());
		QList<GiphySticker> stickers;
		// Sixty stickers fill three pages of 20, so the offsets 0, 20 and 40 used below all get a
		// full page.
		for (int i = 0; i < 60; ++i)
			stickers.append({QStringLiteral("id%1").arg(i), QStringLiteral("sticker %1").arg(i)});
		fake.setStickers(stickers);
		handler = new GiphyWebHandler;
		// The handler has no parent, which moveToThread requires, so the end of its thread is what
		// deletes it.
		QObject::connect(&thread, &QThread::finished, handler, &QObject::deleteLater);
		handler->moveToThread(&thread);
		thread.start();
		QObject::connect(handler, &GiphyWebHandler::LoadingVisible, &collector,
				 [this](const RequestTaskData &task, bool visible) {
					 collector.events.append({visible ? "loading+" : "loading-", task, {}, {}});
				 });
		QObject::connect(handler, &GiphyWebHandler::FetchResult, &collector, [this](const ResponData &data) {
			collector.events.append({"result", data.task, data, {}});
		});
		QObject::connect(handler, &GiphyWebHandler::FetchError, &collector,
				 [this](const RequestTaskData &task, const RequestErrorInfo &info) {
					 collector.events.append({"error", task, {}, info});
				 });
	}

	void TearDown() override
	{
		// The thread must have ended before the fixture's members go, because destroying a running
		// QThread aborts the program. After wait() the handler is gone too.
		thread.quit();
		thread.wait();
	}

	// The offset is what makes two requests different: task(0) and task(20) differ only in their
	// URL, while two calls of task(0) are equal.
	RequestTaskData task(int offset, const QString &words = {})
	{
		RequestTaskData t;
		t.keyword = words;
		t.url = GiphyWebHandler::BuildUrl(fake.baseUrl(), k_key, words, offset, 20, "en-US");
		t.owner = &collector;
		return t;
	}

	// Runs on the handler's thread, so what it posts is ordered against
	// the handler's own posted calls.
	void onHandlerThread(std::function<void()> fn)
	{
		// Blocks until fn has run, so fn may capture the test's locals by reference. The handler's
		// event loop cannot turn between the calls inside fn. Called from the handler's own thread
		// this would deadlock.
		QMetaObject::invokeMethod(handler, std::move(fn), Qt::BlockingQueuedConnection);
	}

	bool waitFor(const QString &kind, int n, std::chrono::milliseconds bound = 10s)
	{
		// True as soon as at least n events of the kind have arrived, false when the time is up.
		// The tests use a short bound and expect false to show that something does not happen.
		return vto::test::waitUntil([&] { return collector.count(kind) >= n; }, bound);
	}

	// The offsets the server really received, in order. This shows what was sent, where the
	// collector shows only what the handler reported.
	QList<int> seenOffsets(const QString &which = route::trending)
	{
		QList<int> out;
		for (const auto &r : fake.requests(which))
			out << r.query.queryItemValue("offset").toInt();
		return out;
	}

	FakeGiphy fake{QString::fromLatin1(k_key)};
	QThread thread;
	GiphyWebHandler *handler = nullptr;
	Collector collector;
};

// Without words the URL asks for trending, with words for search, with the words as q at the end.
// The locale is mapped to a language: zh-CN and zh-TW stay whole, pt-BR and ko-KR shorten to pt
// and ko, and zh-HK and nb-NO fall back to en. Words are percent-encoded as UTF-8, so the & in
// them becomes %26 and cannot start a new parameter.
TEST(GiphyUrl, TheRequestNamesKindKeyPageLanguageAndWords)
{
	const QString host = "https://api.example";
	struct Case {
		QString locale;
		QString words;
		int offset;
		int limit;
		QString url;
	};
	const QString k = QString::fromLatin1(k_key);
	const Case cases[] = {
		{"zh-CN", "", 0, 20,
		 host + "/v1/stickers/trending?api_key=" + k + "&limit=20&rating=G&offset=0&lang=zh-CN"},
		{"zh-TW", "", 40, 24,
		 host + "/v1/stickers/trending?api_key=" + k + "&limit=24&rating=G&offset=40&lang=zh-TW"},
		{"zh-HK", "", 0, 20,
		 host + "/v1/stickers/trending?api_key=" + k + "&limit=20&rating=G&offset=0&lang=en"},
		{"pt-BR", "", 0, 2, host + "/v1/stickers/trending?api_key=" + k + "&limit=2&rating=G&offset=0&lang=pt"},
		{"nb-NO", "", 0, 20,
		 host + "/v1/stickers/trending?api_key=" + k + "&limit=20&rating=G&offset=0&lang=en"},
		{"ko-KR", "a b", 24, 24,
		 host + "/v1/stickers/search?api_key=" + k + "&limit=24&rating=G&offset=24&lang=ko&q=a%20b"},
		{"en-US", QString::fromUtf8("café & 猫"), 0, 20,
		 host + "/v1/stickers/search?api_key=" + k +
			 "&limit=20&rating=G&offset=0&lang=en&q=caf%C3%A9%20%26%20%E7%8C%AB"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.locale.toStdString());
		EXPECT_EQ(GiphyWebHandler::BuildUrl(host, k_key, c.words, c.offset, c.limit, c.locale), c.url);
	}
}

// This form of BuildUrl takes no host or key and gets them from the settings. The file written
// here has a host but no key, and the empty result is what tells the caller that no request can be
// made.
TEST(GiphyUrl, WithoutAKeyNoUrlIsMade)
{
	vto::test::app();
	const QString ini = vto::test::makeTempDir("giphy") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(ini, "[giphy]\napi_host=http://127.0.0.1:9\n"));
	vto::settings::useFile(ini);
	EXPECT_TRUE(GiphyWebHandler::BuildUrl({}, 0, 20).isEmpty());
	vto::settings::useFile({});
}

TEST_F(WebHandlerTest, ARequestEqualToTheOneInFlightOrTheQueueHeadIsDroppedAnotherIsNot)
{
	// The delay keeps the first request in flight while the others are posted behind it.
	fake.fail(route::trending, {.delayMs = 400});
	const RequestTaskData a = task(0), b = task(20), c = task(40);
	// Twice while nothing is current: the second is the queue's head.
	onHandlerThread([&] {
		handler->GiphyFetch(a);
		handler->GiphyFetch(a);
	});
	// Only from here on is a the current request. Posted earlier, it would be compared with the
	// head of the queue instead.
	ASSERT_TRUE(waitFor("loading+", 1));
	onHandlerThread([&] {
		handler->PostFetch(a); // the one in flight
		handler->PostFetch(b);
		handler->PostFetch(c);
		handler->PostFetch(c); // queued behind b: not the head, kept
		handler->PostFetch(b); // the head
	});
	// Of the seven requests four are sent: a once, b once and c twice. The second c gets through
	// because only the head is compared, and that was b.
	ASSERT_TRUE(waitFor("result", 4));
	EXPECT_FALSE(waitFor("result", 5, 300ms));
	EXPECT_EQ(seenOffsets(), QList<int>({0, 20, 40, 40}));
	EXPECT_EQ(collector.count("loading-"), 4);
	EXPECT_EQ(collector.count("error"), 0);
	// Each reply: its loading ends just before its result, which is told for
	// the task that asked for it (the fake answers the offset it was asked).
	for (int i = 0; i < collector.events.size(); ++i) {
		if (collector.events[i].kind == "result") {
			EXPECT_EQ(collector.events[i - 1].kind, "loading-") << i;
			// The offset is read back from the URL of the reported task and compared with the one
			// in the reply, so a result handed to the wrong task would show.
			const QUrlQuery asked(QUrl(collector.events[i].task.url));
			EXPECT_EQ(collector.events[i].data.offset, asked.queryItemValue("offset").toInt()) << i;
		}
	}
}

TEST_F(WebHandlerTest, ClearingKeepsTheRequestInFlight)
{
	fake.fail(route::trending, {.delayMs = 300});
	onHandlerThread([&] {
		handler->GiphyFetch(task(0));
		handler->GiphyFetch(task(20));
		// All three calls run in one turn of the handler's thread, so the queue is emptied before
		// the event loop can start the first request.
		handler->ClearTask();
	});
	// Cleared before the first was sent: nothing at all goes.
	EXPECT_FALSE(waitFor("loading+", 1, 300ms));
	onHandlerThread([&] {
		handler->GiphyFetch(task(0));
		handler->GiphyFetch(task(20));
	});
	ASSERT_TRUE(waitFor("loading+", 1));
	// Posted once the first request is in flight, so only the one for offset 20 is left to drop.
	// The first still ends normally, with its result.
	handler->PostClearTask();
	ASSERT_TRUE(waitFor("result", 1));
	EXPECT_FALSE(waitFor("loading+", 2, 500ms));
	EXPECT_EQ(seenOffsets(), QList<int>({0}));
	EXPECT_EQ(collector.kinds(), QStringList({"loading+", "loading-", "result"}));
	EXPECT_EQ(collector.events.last().data.data.size(), 20);
}

TEST_F(WebHandlerTest, ATimeOutReportsTypeZeroAndEmptiesTheQueue)
{
	// Well below the 1200 ms the server takes, so the handler gives up long before the answer
	// comes.
	handler->SetRequestTimeoutMs(300);
	fake.fail(route::trending, {.delayMs = 1200});
	onHandlerThread([&] {
		handler->GiphyFetch(task(0));
		handler->GiphyFetch(task(20));
	});
	ASSERT_TRUE(waitFor("error", 1));
	const Event error = collector.events.last();
	// Type 0 marks the time-out; the bad replies in the next test carry type 1. The network error
	// is 0 as well, so the type is what a caller has to look at.
	EXPECT_EQ(error.error.errorType, 0);
	EXPECT_EQ(error.error.networkError, 0);
	EXPECT_EQ(error.error.errorMsg, "Request time out.");
	EXPECT_EQ(error.task.url, task(0).url);
	// The server ends the slow answer; the queued request was never sent.
	EXPECT_FALSE(vto::test::waitUntil([&] { return fake.requests(route::trending).size() > 1; }, 1500ms));
	EXPECT_EQ(collector.kinds(), QStringList({"loading+", "loading-", "error"}));
	// And the handler takes new requests.
	handler->PostFetch(task(40));
	ASSERT_TRUE(waitFor("result", 1));
}

// A reply that is redirected or cannot be read as a sticker list is an error of type 1. One that
// parses but carries another meta status, such as 500, is still a result, with that status and no
// stickers, so a receiver has to check the status itself.
TEST_F(WebHandlerTest, EachBadReplyHasItsOwnReport)
{
	struct Case {
		const char *what;
		GiphyFault fault;
		QString kind;
		QString message;
		int status;
	};
	const Case cases[] = {
		{"redirect", {.httpStatus = 302}, "error", "Request was redirected.", 0},
		{"not JSON", {.body = "<html>busy</html>"}, "error", "parse sticker list json data error.", 0},
		{"no meta status",
		 {.body = R"({"meta":{"msg":"x"},"data":[]})"},
		 "error",
		 "parse sticker list json data error.",
		 0},
		{"meta status 500", {.metaStatus = 500}, "result", "", 500},
	};
	int n = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		fake.fail(route::trending, c.fault);
		// A new offset for each case (0, 20, 40, 60) keeps the request from equalling the one
		// before it, which could get it dropped.
		handler->PostFetch(task(n * 20));
		++n;
		ASSERT_TRUE(vto::test::waitUntil([&] { return collector.count("loading-") == n; }, 10s));
		// The loading end arrives before the report, so both are awaited. Results and errors are
		// added up, so a report of the wrong kind fails the check below and not this wait.
		ASSERT_TRUE(vto::test::waitUntil(
			[&] { return collector.count("result") + collector.count("error") == n; }, 10s));
		const Event &last = collector.events.last();
		EXPECT_EQ(last.kind, c.kind);
		if (c.kind == "error") {
			EXPECT_EQ(last.error.errorMsg, c.message);
			EXPECT_EQ(last.error.errorType, 1);
		} else {
			EXPECT_EQ(last.data.status, c.status);
			EXPECT_TRUE(last.data.data.isEmpty());
		}
		EXPECT_EQ(last.task.owner, &collector);
	}
	EXPECT_EQ(collector.count("loading-"), n);
}

// Three stickers cover the ways a rendition can come: complete, without the downsampled one, where
// the preview is still found at the same size, and with sizes given as numbers.
TEST_F(WebHandlerTest, APageReadsItsStickersRenditionsAndPagination)
{
	GiphySticker plain{"p1", "plain"};
	GiphySticker fallback{"f1", "fallback"};
	fallback.noDownsampled = true;
	GiphySticker numbers{"n1", "numbers"};
	numbers.numberSizes = true;
	fake.setStickers({plain, fallback, numbers});
	handler->PostFetch(task(0));
	ASSERT_TRUE(waitFor("result", 1));
	const ResponData data = collector.events.last().data;
	EXPECT_EQ(data.status, 200);
	EXPECT_EQ(data.totalCount, 3);
	EXPECT_EQ(data.count, 3);
	EXPECT_EQ(data.offset, 0);
	EXPECT_FALSE(data.responseId.isEmpty());
	ASSERT_EQ(data.data.size(), 3);
	EXPECT_EQ(data.data[0].id, "p1");
	EXPECT_EQ(data.data[0].title, "plain");
	EXPECT_EQ(data.data[0].type, "sticker");
	EXPECT_EQ(data.data[0].previewUrl, fake.previewUrl("p1"));
	EXPECT_EQ(data.data[0].previewSize, QSize(200, 113));
	EXPECT_EQ(data.data[0].originalUrl, fake.originalUrl("p1"));
	EXPECT_EQ(data.data[0].originalSize, QSize(480, 270));
	EXPECT_EQ(data.data[1].previewUrl, fake.previewUrl("f1"));
	EXPECT_EQ(data.data[1].previewSize, QSize(200, 113));
	// Sizes in the service's reply are read from texts, so plain numbers give 0 by 0. The list
	// file is the other way round: there numbers are read and a text gives 0.
	EXPECT_EQ(data.data[2].previewSize, QSize(0, 0));
	EXPECT_EQ(data.data[2].originalSize, QSize(0, 0));

	// No pagination: the counts read 0.
	ResponData bare;
	// The parser is static and needs neither thread nor server. Entries with nothing but an id are
	// still kept as stickers.
	ASSERT_TRUE(
		GiphyWebHandler::ParseStickerList(R"({"meta":{"status":200},"data":[{"id":"a"},{"id":"b"}]})", bare));
	EXPECT_EQ(bare.data.size(), 2);
	EXPECT_EQ(bare.totalCount + bare.count + bare.offset, 0);
}

// The key is part of each request URL, so any log line that quotes a URL could reveal it. Both the
// successful and the failing path are run, since each may log on its own.
TEST_F(WebHandlerTest, TheKeyIsNeverInClearInALog)
{
	// A request, a failed reply and a search with words.
	handler->PostFetch(task(0));
	ASSERT_TRUE(waitFor("result", 1));
	fake.fail(route::search, {.httpStatus = 500, .body = "{}"});
	handler->PostFetch(task(0, "cat"));
	ASSERT_TRUE(waitFor("error", 1));
	EXPECT_EQ(vto::test::secretsInJournals({{"the Giphy API key", k_key}}), std::vector<std::string>{});
	// The requests were logged at all.
	bool logged = false;
	// An empty log would pass the check above as well. Finding the search path proves that the URL
	// was written, just without the key in clear.
	for (const auto &record : vto::test::journalRecords())
		logged = logged || record.dump().find("/v1/stickers/search") != std::string::npos;
	EXPECT_TRUE(logged);
}

} // namespace
