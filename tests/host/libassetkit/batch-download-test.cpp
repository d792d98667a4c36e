// Batch downloads: one result per entry in the entries' order, the files of
// the good ones written, the others failing alone, and no report to a
// receiver that is gone.

#include <libassetkit/downloader.h>

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>

#include <QFileInfo>
#include <QHttpServerResponse>
#include <QMutex>
#include <QObject>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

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
	return [report](const std::list<vto::rsm::DownloadResult> &results) {
		QMutexLocker lock(&report->mutex);
		report->results = results;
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
	ASSERT_EQ(report->results->size(), std::size(cases));
	auto result = report->results->begin();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(result->url, QUrl(c.url).toString());
		EXPECT_EQ(result->filePath, c.path);
		EXPECT_EQ(result->ok, c.ok) << result->error.toStdString();
		if (c.ok) {
			EXPECT_EQ(vto::test::readFile(c.path), c.content);
		} else if (!c.path.isEmpty()) {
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
		QObject receiver;
		vto::rsm::getDownloader()->downloadBatch(
			{batch_entry(server.baseUrl() + "/slow.png", folder + "/s.png")}, &receiver,
			vto_get_qobject_id(&receiver), report_into(report));
	}
	// The download itself still completes.
	ASSERT_TRUE(vto::test::waitUntil([&] { return QFileInfo::exists(folder + "/s.png"); }, 10s));
	EXPECT_FALSE(vto::test::waitUntil([&] { return report->calls.load() > 0; }, 300ms));
}

TEST_F(BatchDownloadTest, AnEmptyBatchReportsAnEmptyList)
{
	QObject receiver;
	auto report = std::make_shared<BatchReport>();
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

void download_one(vto::rsm::UrlAndHowSave entry, const std::shared_ptr<SingleReport> &report)
{
	entry.setDone(
		[report](const vto::rsm::UrlAndHowSave &, bool ok, const QString &path, vto::rsm::PathFrom, bool) {
			QMutexLocker lock(&report->mutex);
			report->order << QStringLiteral("done");
			report->doneOk = ok;
			report->donePath = path;
		});
	vto::rsm::getDownloader()->download(entry, [report](const vto::rsm::DownloadResult &result) {
		QMutexLocker lock(&report->mutex);
		report->order << QStringLiteral("completion");
		report->result = result;
	});
}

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
	ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
	const QString ini = folder + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(ini, "[backend]\ndownload_timeout_ms=300\n"));
	vto::settings::useFile(ini);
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

} // namespace
