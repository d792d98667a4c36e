// Batch downloads: one result per entry in the entries' order, the files of
// the good ones written, the others failing alone, and no report to a
// receiver that is gone.

#include <libassetkit/downloader.h>

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerResponse>
#include <QMutex>
#include <QObject>
#include <QTcpServer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

// What a batch's completion leaves for the test. The optional separates "no report yet" from a
// report with an empty list, and the atomic counter can be polled without taking the mutex.
struct BatchReport {
	QMutex mutex;
	std::optional<std::list<vto::rsm::DownloadResult>> results;
	std::atomic<int> calls{0};
};

vto::rsm::UrlAndHowSave batch_entry(const QString &url, const QString &path)
{
	vto::rsm::UrlAndHowSave entry;
	entry.url = QUrl(url);
	entry.savePath = path;
	entry.keyPrefix = url;
	return entry;
}

vto::rsm::IDownloader::Completion report_into(const std::shared_ptr<BatchReport> &report)
{
	// The lambda shares ownership of the report, so a completion that comes late still writes to a
	// live object after the test has returned.
	return [report](const std::list<vto::rsm::DownloadResult> &results) {
		QMutexLocker lock(&report->mutex);
		report->results = results;
		// Raised after the results are stored, so a test that sees the count go up finds them in
		// place.
		++report->calls;
	};
}

class BatchDownloadTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_GT(server.start(), 0);
		folder = vto::test::makeTempDir("batch");
	}

	vto::test::LocalHttpServer server;
	QString folder;
};

TEST_F(BatchDownloadTest, EveryEntryHasItsResultInOrderAndOnlyTheGoodOnesAreWritten)
{
	server.route("/a.png", [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", "AAA"); });
	server.route("/c.png", [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", "CCC"); });
	const QString base = server.baseUrl();
	struct Case {
		const char *what;
		QString url;
		QString path;
		bool ok;
		QByteArray content;
	};
	// Only the two served entries and the 404 reach the server, three requests in all. The last
	// entry has a good address but no path and is turned down without a request. Plain http is
	// accepted for the loopback server and refused for any other host used here.
	const Case cases[] = {
		{"served", base + "/a.png", folder + "/one/a.png", true, "AAA"},
		{"404", base + "/missing.png", folder + "/b.png", false, {}},
		{"served, second", base + "/c.png", folder + "/c.png", true, "CCC"},
		{"no address", QString(), folder + "/d.png", false, {}},
		{"plain http elsewhere", "http://198.51.100.7/e.png", folder + "/e.png", false, {}},
		{"no path", base + "/a.png", QString(), false, {}},
	};
	std::list<vto::rsm::UrlAndHowSave> entries;
	for (const Case &c : cases)
		entries.push_back(batch_entry(c.url, c.path));
	QObject receiver;
	auto report = std::make_shared<BatchReport>();

	vto::rsm::getDownloader()->downloadBatch(entries, &receiver, vto_get_qobject_id(&receiver),
						 report_into(report));
	// The caller's list may go at once.
	entries.clear();

	ASSERT_TRUE(vto::test::waitUntil([&] { return report->calls.load() == 1; }, 10s));
	QMutexLocker lock(&report->mutex);
	// The loop below walks the results beside the cases, so the sizes must match first; a shorter
	// list would take the iterator past its end.
	ASSERT_EQ(report->results->size(), std::size(cases));
	auto result = report->results->begin();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The expected address goes through QUrl as well, so the entry without one compares as an
		// empty string.
		EXPECT_EQ(result->url, QUrl(c.url).toString());
		EXPECT_EQ(result->filePath, c.path);
		EXPECT_EQ(result->ok, c.ok) << result->error.toStdString();
		if (c.ok) {
			EXPECT_EQ(vto::test::readFile(c.path), c.content);
		} else if (!c.path.isEmpty()) {
			// A failed entry must leave no file behind. The entry without a path has no place to
			// look at.
			EXPECT_FALSE(QFileInfo::exists(c.path));
		}
		++result;
	}
	// The refused address was never asked: only the loopback server saw requests.
	EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(BatchDownloadTest, AReceiverGoneBeforeTheEndGetsNoReport)
{
	server.route("/slow.png", [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", "S"); });
	auto report = std::make_shared<BatchReport>();
	{
		// The receiver lives only for this block, so it is destroyed right after the batch is
		// started, while the function given to report on it is still pending.
		QObject receiver;
		vto::rsm::getDownloader()->downloadBatch(
			{batch_entry(server.baseUrl() + "/slow.png", folder + "/s.png")}, &receiver,
			vto_get_qobject_id(&receiver), report_into(report));
	}
	// The download itself still completes.
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(folder + "/s.png"); }, 10s));
	// Waits for something that must not happen, so a passing run spends the whole 300 ms here. The
	// wait starts once the file exists, when a report would be due.
	EXPECT_FALSE(vto::test::waitUntil([&] { return report->calls.load() > 0; }, 300ms));
}

TEST_F(BatchDownloadTest, AnEmptyBatchReportsAnEmptyList)
{
	QObject receiver;
	auto report = std::make_shared<BatchReport>();
	// With no download to wait for, the completion still has to come, once, so callers need no
	// special case for an empty list.
	vto::rsm::getDownloader()->downloadBatch({}, &receiver, vto_get_qobject_id(&receiver), report_into(report));
	ASSERT_TRUE(vto::test::waitUntil([&] { return report->calls.load() == 1; }, 5s));
	QMutexLocker lock(&report->mutex);
	EXPECT_TRUE(report->results->empty());
}

// One-entry downloads: the entry's done runs before the completion, and the
// result carries the entry, its state and the time-out flag.
struct SingleReport {
	QMutex mutex;
	QStringList order;
	std::optional<vto::rsm::DownloadResult> result;
	bool doneOk = false;
	QString donePath;
};

// Starts one download with both callbacks recording into the same report. The entry is taken by
// value because setDone changes it. The default receiver is the application object, which outlives
// the test body.
void download_one(vto::rsm::UrlAndHowSave entry, const std::shared_ptr<SingleReport> &report,
		  QObject *receiver = QCoreApplication::instance())
{
	entry.setDone(
		[report](const vto::rsm::UrlAndHowSave &, bool ok, const QString &path, vto::rsm::PathFrom, bool) {
			QMutexLocker lock(&report->mutex);
			report->order << QStringLiteral("done");
			report->doneOk = ok;
			report->donePath = path;
		});
	vto::rsm::getDownloader()->download(entry, receiver, vto_get_qobject_id(receiver),
					    [report](const vto::rsm::DownloadResult &result) {
						    QMutexLocker lock(&report->mutex);
						    report->order << QStringLiteral("completion");
						    // Stored last. Since the entry's done runs first, a report that has a
						    // result also has what done left in it.
						    report->result = result;
					    });
}

// Takes the lock because the result is not atomic and a callback may be writing it at that moment.
bool reported(const std::shared_ptr<SingleReport> &report)
{
	QMutexLocker lock(&report->mutex);
	return report->result.has_value();
}

TEST_F(BatchDownloadTest, OneEntryReportsItsStateAfterItsDone)
{
	server.route("/g.gif", [](const QHttpServerRequest &) { return QHttpServerResponse("image/gif", "GIF89a"); });
	struct Case {
		const char *what;
		QString path;
		int state;
	};
	const Case cases[] = {
		{"served", "/g.gif", vto::rsm::Ready},
		{"404", "/none.gif", vto::rsm::Failed},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		auto report = std::make_shared<SingleReport>();
		// Each case has its own folder. Both save under the same name, so in a shared one the file
		// from "served" would make the 404 case look as if it had written something.
		const QString dir = folder + "/" + QString::fromLatin1(c.what);
		download_one(vto::rsm::UrlAndHowSave()
				     .setUrl(QUrl(server.baseUrl() + c.path))
				     .setSaveDir(dir)
				     .setSaveName(QStringLiteral("abc_original"))
				     .setKeyPrefix(QStringLiteral("giphy-abc_original")),
			     report);
		ASSERT_TRUE(vto::test::waitUntil([&] { return reported(report); }, 10s));
		QMutexLocker lock(&report->mutex);
		EXPECT_EQ(report->order, QStringList({"done", "completion"}));
		EXPECT_EQ(report->result->state, c.state);
		EXPECT_EQ(report->doneOk, c.state == vto::rsm::Ready);
		EXPECT_FALSE(report->result->timeout);
		EXPECT_EQ(report->result->entry.url, QUrl(server.baseUrl() + c.path));
		// The save name is used as given: no ".gif" is added, although the address ends in it.
		EXPECT_EQ(report->result->entry.savedFilePath(), dir + "/abc_original");
		if (c.state == vto::rsm::Ready)
			EXPECT_EQ(vto::test::readFile(dir + "/abc_original"), QByteArray("GIF89a"));
		else
			EXPECT_FALSE(QFileInfo::exists(dir + "/abc_original"));
	}
}

TEST_F(BatchDownloadTest, OneEntryThatTimesOutSaysSo)
{
	// A peer that accepts and never answers.
	QTcpServer silent;
	// The system accepts the connection for a listening socket by itself. The client therefore
	// connects, sends its request and waits for an answer that nobody writes.
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	const QString ini = folder + "/service-settings.ini";
	// A limit of 300 ms ends the download long before the test's own wait of ten seconds does.
	ASSERT_TRUE(vto::test::writeFile(ini, "[backend]\ndownload_timeout_ms=300\n"));
	vto::settings::useFile(ini);
	// The settings apply to the whole process and this fixture has no TearDown, so the reset is
	// registered before the next ASSERT can leave the test.
	vto::test::atCaseEnd([] { vto::settings::useFile({}); });

	auto report = std::make_shared<SingleReport>();
	download_one(vto::rsm::UrlAndHowSave()
			     .setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/slow.gif").arg(silent.serverPort())))
			     .setSaveDir(folder)
			     .setSaveName(QStringLiteral("slow")),
		     report);
	ASSERT_TRUE(vto::test::waitUntil([&] { return reported(report); }, 10s));
	QMutexLocker lock(&report->mutex);
	EXPECT_TRUE(report->result->timeout);
	EXPECT_EQ(report->result->state, vto::rsm::Failed);
}

TEST_F(BatchDownloadTest, OneEntryReachesNoReceiverThatIsGone)
{
	server.route("/late.gif", [](const QHttpServerRequest &) { return QHttpServerResponse("image/gif", "L"); });
	auto report = std::make_shared<SingleReport>();
	{
		// A receiver of its own instead of the default application object, so that it can be gone
		// before the download ends.
		QObject receiver;
		download_one(vto::rsm::UrlAndHowSave()
				     .setUrl(QUrl(server.baseUrl() + "/late.gif"))
				     .setFilePath(folder + "/late.gif"),
			     report, &receiver);
	}
	// The download itself still completes.
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(folder + "/late.gif"); }, 10s));
	EXPECT_FALSE(vto::test::waitUntil(
		[&] {
			QMutexLocker lock(&report->mutex);
			// Both callbacks add to this list, so if it stays empty, neither the entry's done nor
			// the completion has run.
			return !report->order.isEmpty();
		},
		300ms));
}

// A copy at the target is asked for only when it changed; noCache fetches
// it whatever. The result says what the server answered and whether a file
// is there to use, a failed download keeping the copy it had.
TEST_F(BatchDownloadTest, ACopyIsAskedForOnlyWhenItChangedAndAFailureKeepsIt)
{
	// As a server that keeps its files' times: the copy is newer.
	server.route("/kept.png", [](const QHttpServerRequest &request) {
		// Answers 304 to any request that carries the header, so "NEW" can only come from a
		// request sent without it.
		if (!request.value("If-Modified-Since").isEmpty())
			return QHttpServerResponse(QHttpServerResponder::StatusCode::NotModified);
		return QHttpServerResponse("image/png", "NEW");
	});
	struct Case {
		const char *what;
		const char *path;
		QByteArray copy;
		bool noCache;
		bool asked; // the request carried If-Modified-Since
		int status;
		int state;
		bool fromCopy;
		QByteArray content; // empty: no file
	};
	// A copy of {} is a null array and no file is made, while "" makes a file of zero bytes, which
	// does not count as a copy. With "OLD" on disk the request carries the header, the answer is
	// 304, and the result is Ready with "OLD" kept. With a 404 the state is Failed, but "OLD"
	// stays and can still be used.
	const Case cases[] = {
		{"no copy", "/kept.png", {}, false, false, 200, vto::rsm::Ready, false, "NEW"},
		{"a copy", "/kept.png", "OLD", false, true, 304, vto::rsm::Ready, true, "OLD"},
		{"a copy, no cache", "/kept.png", "OLD", true, false, 200, vto::rsm::Ready, false, "NEW"},
		{"an empty copy", "/kept.png", "", false, false, 200, vto::rsm::Ready, false, "NEW"},
		{"404, a copy", "/gone.png", "OLD", false, true, 404, vto::rsm::Failed, false, "OLD"},
		{"404, none", "/gone.png", {}, false, false, 404, vto::rsm::Failed, false, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const QString path = folder + "/" + QString::fromLatin1(c.what) + "/file.png";
		// Tests for null rather than empty; isEmpty() would skip the zero-byte file that the "an
		// empty copy" case needs.
		if (!c.copy.isNull()) {
			ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
			ASSERT_TRUE(vto::test::writeFile(path, c.copy));
		}
		// The server is shared by the cases and its list keeps growing, so each case counts from
		// where it began.
		const qsizetype before = server.requests().size();
		auto report = std::make_shared<SingleReport>();
		download_one(vto::rsm::UrlAndHowSave()
				     .setUrl(QUrl(server.baseUrl() + c.path))
				     .setFilePath(path)
				     .setNoCache(c.noCache),
			     report);
		ASSERT_TRUE(vto::test::waitUntil([&] { return reported(report); }, 10s));
		QMutexLocker lock(&report->mutex);
		const vto::rsm::DownloadResult &result = *report->result;
		EXPECT_EQ(result.statusCode, c.status);
		EXPECT_EQ(result.state, c.state);
		EXPECT_EQ(result.ok, c.state == vto::rsm::Ready);
		EXPECT_EQ(result.fromCopy, c.fromCopy);
		EXPECT_EQ(result.filePath, path);
		// Independent of ok: "404, a copy" fails and still has a usable file.
		EXPECT_EQ(result.hasUsableFile, !c.content.isEmpty());
		EXPECT_EQ(QFileInfo::exists(path) ? vto::test::readFile(path) : QByteArray(), c.content);
		// Exactly one request for each case, so a 304 is not followed by a second fetch. It also
		// ensures that last() below has an element to return.
		ASSERT_EQ(server.requests().size(), before + 1);
		EXPECT_EQ(server.requests().last().headers.contains("if-modified-since"), c.asked);
	}
}

// The batch's entries the same: a signed one carries the gateway's
// signature, and a good one is Ready.
TEST_F(BatchDownloadTest, ABatchEntrySignedWithItsKeyCarriesTheSignature)
{
	server.route("/s.png", [](const QHttpServerRequest &) { return QHttpServerResponse("image/png", "S"); });
	// The entries share one route and differ in the key. The id in the query tells their requests
	// apart later, as the order in which they arrive is not fixed.
	std::list<vto::rsm::UrlAndHowSave> entries{
		vto::rsm::UrlAndHowSave()
			.setUrl(QUrl(server.baseUrl() + "/s.png?id=1"))
			.setFilePath(folder + "/signed.png")
			.setHmacKey("gateway key"),
		vto::rsm::UrlAndHowSave()
			.setUrl(QUrl(server.baseUrl() + "/s.png?id=2"))
			.setFilePath(folder + "/plain.png"),
	};
	QObject receiver;
	auto report = std::make_shared<BatchReport>();
	vto::rsm::getDownloader()->downloadBatch(entries, &receiver, vto_get_qobject_id(&receiver),
						 report_into(report));
	ASSERT_TRUE(vto::test::waitUntil([&] { return report->calls.load() == 1; }, 10s));
	QMutexLocker lock(&report->mutex);
	for (const vto::rsm::DownloadResult &result : *report->results) {
		EXPECT_EQ(result.state, vto::rsm::Ready) << result.error.toStdString();
		EXPECT_EQ(result.statusCode, 200);
		EXPECT_TRUE(result.hasUsableFile);
	}
	ASSERT_EQ(server.requests().size(), 2);
	for (const vto::test::RecordedRequest &request : server.requests()) {
		const QUrlQuery query(request.url);
		// Taken from the request itself, not from its position in the list.
		const bool signedOne = query.queryItemValue("id") == "1";
		SCOPED_TRACE(signedOne ? "signed" : "plain");
		// Both parameters must be there for the entry with a key and both absent for the plain
		// one, so a key does not leak into its neighbour in the batch.
		EXPECT_EQ(query.hasQueryItem("md"), signedOne);
		EXPECT_EQ(query.hasQueryItem("msgpad"), signedOne);
	}
}

} // namespace
