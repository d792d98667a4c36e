// The Giphy downloader against the Giphy fake: cache names that stay in the
// cache, one result per download to every receiver, the same URL asked
// twice, a network loss and return, and a time-out.

#include "giphy-test-support.hpp"
#include "giphy/GiphyDownloader.h"
#include "services/fake-giphy.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/network-state.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using vto::services::FakeGiphy;
using vto::services::GiphyFault;
using vto::services::GiphySticker;
namespace route = vto::services::giphy_route;

// A QObject so that it can be the context of the connection made in SetUp: the connection ends
// when the collector goes with its fixture, and a result emitted from another thread is delivered
// in the test's thread, so the list needs no lock.
class ResultCollector : public QObject {
public:
	QList<TaskResponData> results;
	// Matches owners by address and keeps the order of arrival. Asking for nullptr gives the
	// results whose task was no longer known when they ended.
	QList<TaskResponData> of(void *owner) const
	{
		QList<TaskResponData> out;
		for (const TaskResponData &r : results)
			if (r.taskData.owner == owner)
				out.append(r);
		return out;
	}
};

// The fake, the user folder and the collector are new for a case, but the downloader is one
// instance for the whole process. Its running and retry lists carry over, which is why TearDown
// has to empty them.
class DownloaderTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		user = vto::test::useCaseUserFolder();
		ASSERT_TRUE(fake.start());
		fake.setStickers({{"abc", "a"}, {"def", "d"}, {"ghi", "g"}});
		downloader = GiphyDownloader::instance();
		// The instance may already be running from an earlier case, so it is started just once.
		if (!downloader->IsStarted())
			downloader->Start();
		QObject::connect(downloader, &GiphyDownloader::downloadResult, &collector,
				 [this](const TaskResponData &r) { collector.results.append(r); });
	}

	void TearDown() override
	{
		// What a case left on the retry list is taken again, so that the
		// next case starts with nothing running.
		vto::NetworkState *network = vto::NetworkState::instance();
		// The order matters: the loss moves running tasks that want a retry to the retry list, and
		// the return starts them again. The wait below needs both lists empty, because a task
		// passes from one to the other.
		network->reportAvailability(false);
		network->reportAvailability(true);
		EXPECT_TRUE(vto::test::waitUntil(
			[&] { return downloader->RunningUrls().isEmpty() && downloader->RetryTasks().isEmpty(); },
			10s));
	}

	// Without a URL the type picks the fake's rendition, 1 the original and anything else the
	// preview. Giving one separates the id from the file fetched, as the case with the id "../x"
	// does with the file of "def".
	DownloadTaskData task(const QString &id, int type, void *owner, const QString &url = {})
	{
		DownloadTaskData t;
		t.uniqueId = id;
		t.imageType = type;
		t.url = url.isEmpty() ? (type == 1 ? fake.originalUrl(id) : fake.previewUrl(id)) : url;
		t.owner = owner;
		return t;
	}

	// Counts from the start of the case, not from the last wait: a case that has waited for 2
	// waits for 3 to see one more.
	bool waitResults(int n, std::chrono::milliseconds bound = 10s)
	{
		return vto::test::waitUntil([&] { return collector.results.size() >= n; }, bound);
	}

	QString cache() const { return user + "/VeltoCast/sticker/cache"; }

	QString user;
	FakeGiphy fake{"key"};
	GiphyDownloader *downloader = nullptr;
	ResultCollector collector;
	// Just three distinct addresses to tell receivers apart; the values are not read.
	int ownerA = 0, ownerB = 0, ownerC = 0;
};

// Works on the naming function alone, with no download. An unknown type such as 5 leaves the
// suffix empty but keeps the underscore; an empty id falls back to the last part of the URL. Ids
// with path parts or 65 characters become a digest, as does a URL whose last part is empty or
// decodes to "..".
TEST_F(DownloaderTest, CacheNamesFollowTheIdAndRenditionAndNeverLeaveTheCache)
{
	const QString media = "https://media.example/media/x/";
	struct Case {
		QString id;
		int type;
		QString url;
		QString name; // "<md5>" stands for a 32-digit digest
	};
	const Case cases[] = {
		{"abc", 0, media + "200w.gif", "abc_thumbnail"},
		{"abc", 1, media + "giphy.gif", "abc_original"},
		{"abc", 5, media + "giphy.gif", "abc_"},
		{"", 0, media + "200w.gif", "200w.gif"},
		{"../x", 1, media + "giphy.gif", "<md5>_original"},
		{"a/b", 0, media + "200w.gif", "<md5>_thumbnail"},
		{QString(65, 'a'), 1, media + "giphy.gif", "<md5>_original"},
		{"", 0, media + "%2E%2E", "<md5>"},
		{"", 0, "https://media.example/", "<md5>"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE((c.id + " " + c.url).toStdString());
		DownloadTaskData t;
		t.uniqueId = c.id;
		t.imageType = c.type;
		t.url = c.url;
		const QString name = GiphyDownloader::CacheFileName(t);
		// Cutting the five characters of the mark leaves the suffix: "<md5>_original" becomes the
		// pattern ^[0-9a-f]{32}_original$, and a bare mark must be matched by the digest alone.
		if (c.name.startsWith("<md5>")) {
			EXPECT_TRUE(
				QRegularExpression("^[0-9a-f]{32}" + QRegularExpression::escape(c.name.mid(5)) + "$")
					.match(name)
					.hasMatch())
				<< name.toStdString();
		} else {
			EXPECT_EQ(name, c.name);
		}
		// Compares the parent folder, so a name such as "../x_original" would show up as the
		// folder above the cache.
		EXPECT_EQ(QFileInfo(cache() + "/" + name).absolutePath(), cache());
	}
}

TEST_F(DownloaderTest, AFileLandsInTheCacheAndEveryReceiverSeesItsResult)
{
	// An id that would climb out of the folder is fetched into it all the same.
	downloader->PostExcuteTask(task("abc", 0, &ownerA));
	// Taken literally, this id with type 1 would give sticker/x_original, one level above the
	// cache; the check for that path further down rests on it.
	downloader->PostExcuteTask(task("../x", 1, &ownerB, fake.originalUrl("def")));
	ASSERT_TRUE(waitResults(2));
	for (void *owner : {static_cast<void *>(&ownerA), static_cast<void *>(&ownerB)}) {
		const QList<TaskResponData> mine = collector.of(owner);
		ASSERT_EQ(mine.size(), 1);
		EXPECT_EQ(mine[0].resultCode, 0) << mine[0].errorMsg.toStdString();
		EXPECT_EQ(mine[0].notTimedOut, 1);
		EXPECT_EQ(QFileInfo(mine[0].filePath).absolutePath(), cache());
		EXPECT_TRUE(vto::test::readFile(mine[0].filePath).startsWith("GIF89a"));
	}
	EXPECT_EQ(collector.of(&ownerA)[0].filePath, cache() + "/abc_thumbnail");
	// Lists files and not folders, so the cache folder itself does not count and an empty list
	// means nothing landed beside it.
	EXPECT_EQ(QDir(user + "/VeltoCast/sticker").entryList(QDir::Files), QStringList());
	EXPECT_FALSE(QFileInfo::exists(user + "/VeltoCast/sticker/x_original"));

	// A failed download: its text, and on the retry list.
	fake.fail(route::media, {.httpStatus = 404});
	downloader->PostExcuteTask(task("ghi", 1, &ownerC));
	ASSERT_TRUE(waitResults(3));
	const TaskResponData failed = collector.results.last();
	EXPECT_EQ(failed.resultCode, 1);
	EXPECT_EQ(failed.errorMsg, "Failed to download '" + fake.originalUrl("ghi") + "'.");
	EXPECT_EQ(failed.taskData.owner, &ownerC);
	ASSERT_EQ(downloader->RetryTasks().size(), 1);
	EXPECT_EQ(downloader->RetryTasks()[0].owner, &ownerC);
}

// Running tasks are kept by URL, so the second post replaces the first one's entry while both
// downloads go on. The first to end takes that entry and reports to ownerB; the other ends without
// an entry and reports with a null owner.
TEST_F(DownloaderTest, TheSameUrlTwiceGivesTheFirstResultTheSecondTask)
{
	// The delay keeps the first download running while the second is posted; without it the first
	// could end under its own owner.
	fake.fail(route::media, {.delayMs = 300});
	downloader->PostExcuteTask(task("abc", 1, &ownerA));
	downloader->PostExcuteTask(task("abc", 1, &ownerB));
	ASSERT_TRUE(waitResults(2));
	EXPECT_EQ(collector.of(&ownerA).size(), 0);
	ASSERT_EQ(collector.of(&ownerB).size(), 1);
	EXPECT_EQ(collector.of(&ownerB)[0].resultCode, 0);
	// The later one finds nobody waiting: nobody's result, never retried.
	EXPECT_EQ(collector.of(nullptr).size(), 1);
	EXPECT_TRUE(downloader->RetryTasks().isEmpty());
}

TEST_F(DownloaderTest, ANetworkLossRetriesTheRunningTasksInOrderWhenItReturns)
{
	fake.fail(route::media, {.delayMs = 400, .times = 2});
	DownloadTaskData noRetry = task("ghi", 1, &ownerC);
	noRetry.needRetry = false;
	// Posted as def before abc, so that the retry list's order, abc before def, can come from the
	// URLs and not from the order of posting.
	downloader->PostExcuteTask(task("def", 1, &ownerB));
	downloader->PostExcuteTask(task("abc", 1, &ownerA));
	downloader->PostExcuteTask(noRetry);
	ASSERT_TRUE(vto::test::waitUntil([&] { return downloader->RunningUrls().size() == 3; }, 5s));

	vto::NetworkState::instance()->reportAvailability(false);
	// Checked without a wait: the lists must already have changed when the report returns.
	EXPECT_TRUE(downloader->RunningUrls().isEmpty());
	QList<void *> retried;
	for (const DownloadTaskData &t : downloader->RetryTasks())
		retried << t.owner;
	// In URL order; the task that asked for none is not kept.
	EXPECT_EQ(retried, QList<void *>({&ownerA, &ownerB}));
	// The cut-off downloads still end: nobody's results.
	ASSERT_TRUE(waitResults(3));
	EXPECT_EQ(collector.of(nullptr).size(), 3);
	const int asked = fake.requests(route::media).size();

	vto::NetworkState::instance()->reportAvailability(true);
	// Three cut-off results plus two retried ones make five. The request count must likewise grow
	// by two, which shows that the task without retry was not asked for again.
	ASSERT_TRUE(waitResults(5));
	EXPECT_EQ(collector.of(&ownerA).size(), 1);
	EXPECT_EQ(collector.of(&ownerB).size(), 1);
	EXPECT_EQ(collector.of(&ownerC).size(), 0);
	const QList<vto::services::GiphySeenRequest> seen = fake.requests(route::media);
	ASSERT_EQ(seen.size(), asked + 2);
	EXPECT_EQ(seen[asked].path, "/media/abc/giphy.gif");
	EXPECT_EQ(seen[asked + 1].path, "/media/def/giphy.gif");
	EXPECT_TRUE(downloader->RetryTasks().isEmpty());
}

TEST_F(DownloaderTest, ATimeOutKeepsTheEntryAndALaterLossRetriesIt)
{
	const QString ini = vto::test::makeTempDir("settings") + "/service-settings.ini";
	ASSERT_TRUE(vto::test::writeFile(ini, "[backend]\ndownload_timeout_ms=300\n"));
	vto::settings::useFile(ini);
	// Registered at once, so that an ASSERT leaving the case early does not pass the 300 ms limit
	// on to the next one.
	vto::test::atCaseEnd([] { vto::settings::useFile({}); });
	fake.fail(route::media, {.delayMs = 1000});
	downloader->PostExcuteTask(task("abc", 1, &ownerA));
	ASSERT_TRUE(waitResults(1));
	const TaskResponData timedOut = collector.results.last();
	EXPECT_EQ(timedOut.resultCode, 1);
	EXPECT_EQ(timedOut.notTimedOut, 0);
	EXPECT_EQ(timedOut.errorMsg, "Request was timeout.");
	EXPECT_EQ(timedOut.taskData.owner, &ownerA);
	// The timed-out task stays among the running ones, so nothing retries it by itself; the
	// network loss below is what moves it to the retry list.
	EXPECT_EQ(downloader->RunningUrls(), QList<QUrl>({QUrl(fake.originalUrl("abc"))}));
	EXPECT_TRUE(downloader->RetryTasks().isEmpty());

	vto::NetworkState::instance()->reportAvailability(false);
	ASSERT_EQ(downloader->RetryTasks().size(), 1);
	// The short limit goes before the network returns, so that the retried download does not start
	// under 300 ms again.
	vto::settings::useFile({});
	vto::NetworkState::instance()->reportAvailability(true);
	ASSERT_TRUE(waitResults(2));
	EXPECT_EQ(collector.results.last().resultCode, 0);
	EXPECT_EQ(collector.results.last().taskData.owner, &ownerA);
}

} // namespace
