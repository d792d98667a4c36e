// The data manager's image downloads against the fake service: a URL whose
// file is on disk is never fetched again, a deleted file is, and batches
// fetch only what is missing.

#include "torvushopping-data-fixture.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace torvushopping_test {
namespace {

using DownloadsTest = TorvuShoppingDataTest;

// The result of one download callback; the path is looked at only when ok is true.
struct DownloadAnswer {
	bool ok = false;
	QString path;
};

// Downloads one URL through the manager; the answer when it came in time.
std::optional<DownloadAnswer> fetch(TorvuShoppingDataTest *test, VTOTorvuShoppingLIVEDataManager *data,
				    VTOPlatformTorvuShoppingLIVE *platform, const QObject *receiver, const QString &url,
				    bool *answeredAtOnce = nullptr, int *hooks = nullptr)
{
	// Shared with the callback, which may still run after the wait below has given up.
	auto answer = std::make_shared<std::optional<DownloadAnswer>>();
	data->downloadImage(
		platform, url, [hooks] { hooks ? ++*hooks : 0; },
		[answer](bool ok, const QString &path) {
			*answer = DownloadAnswer{ok, path};
		},
		receiver, {}, 5000);
	// Read before any waiting, so it is true only if the callback ran inside downloadImage itself.
	if (answeredAtOnce)
		*answeredAtOnce = answer->has_value();
	vto::test::waitUntil([answer] { return answer->has_value(); }, std::chrono::seconds(10));
	return *answer;
}

TEST_F(DownloadsTest, AFileOnDiskAnswersAtOnceAndADeletedOneIsFetchedAgain)
{
	const QString image = fake.setImage("/images/p1.png", "png-bytes-1");
	VTOTorvuShoppingLIVEDataManager *data = open();
	int hooks = 0;
	// Starts as true, so the check for false below proves that fetch wrote to it.
	bool atOnce = true;
	const std::optional<DownloadAnswer> first =
		fetch(this, data, platform.get(), &receiver, image, &atOnce, &hooks);
	ASSERT_TRUE(first && first->ok);
	EXPECT_FALSE(atOnce);
	EXPECT_EQ(hooks, 1) << "the hook runs before a request";
	const QFileInfo saved(first->path);
	EXPECT_TRUE(saved.fileName().startsWith("TorvuShoppingLIVE-")) << first->path.toStdString();
	EXPECT_EQ(saved.absolutePath(), QFileInfo(torvuShoppingDataPath("Cache")).absoluteFilePath());
	EXPECT_EQ(fake.requests("GET", "/images/p1.png").size(), 1);

	// A later run answers from the recorded file, without a request or the hook.
	data = open();
	// The counter and the list of requests go on from the first download, so an unchanged 1 in
	// both shows that nothing was sent.
	const std::optional<DownloadAnswer> again =
		fetch(this, data, platform.get(), &receiver, image, &atOnce, &hooks);
	ASSERT_TRUE(again && again->ok);
	EXPECT_TRUE(atOnce);
	EXPECT_EQ(again->path, first->path);
	EXPECT_EQ(hooks, 1);
	EXPECT_EQ(fake.requests("GET", "/images/p1.png").size(), 1);

	// Only the file goes; the manager is not told. The lookup must notice that the recorded path
	// leads nowhere, or the download would answer with a file that is gone.
	ASSERT_TRUE(QFile::remove(first->path));
	EXPECT_FALSE(data->getCachedImagePath(image).first);
	const std::optional<DownloadAnswer> refetched =
		fetch(this, data, platform.get(), &receiver, image, &atOnce, &hooks);
	ASSERT_TRUE(refetched && refetched->ok);
	EXPECT_FALSE(atOnce);
	EXPECT_EQ(fake.requests("GET", "/images/p1.png").size(), 2);
	EXPECT_TRUE(QFileInfo(refetched->path).isFile());
	// The new path has to replace the old one both in the manager and in the JSON file on disk,
	// from which a later run answers.
	EXPECT_EQ(data->findDownloadImageCache(image), (std::pair<bool, QString>{true, refetched->path}));
	EXPECT_TRUE(readData("download_image_cache.json").contains(refetched->path.toUtf8()));
}

TEST_F(DownloadsTest, AFailedDownloadIsReportedAndRecordsNothing)
{
	// No image was set for this address, so the fake cannot serve it.
	const QString missing = url("/images/none.png");
	VTOTorvuShoppingLIVEDataManager *data = open();
	const std::optional<DownloadAnswer> answer = fetch(this, data, platform.get(), &receiver, missing);
	ASSERT_TRUE(answer.has_value());
	EXPECT_FALSE(answer->ok);
	// With no record of the failure, a later call for this address is not answered from the cache.
	EXPECT_FALSE(data->findDownloadImageCache(missing).first);
}

TEST_F(DownloadsTest, BatchesFetchOnlyTheMissingUrlsAndLeaveOutTheFailedOne)
{
	const QString a = fake.setImage("/images/a.png", "a-bytes");
	const QString b = fake.setImage("/images/b.png", "b-bytes");
	const QString c = fake.setImage("/images/c.png", "c-bytes");
	const QString broken = url("/images/broken.png");
	VTOTorvuShoppingLIVEDataManager *data = open();
	// Runs one batch and tells through atOnce whether it was answered inside the call.
	auto run = [&](const QList<QString> &urls, bool *atOnce) {
		auto map = std::make_shared<std::optional<QMap<QString, QString>>>();
		data->downloadImages(
			platform.get(), urls, [map](const QMap<QString, QString> &paths) { *map = paths; }, &receiver,
			{}, 5000);
		*atOnce = map->has_value();
		waitFor([map] { return map->has_value(); });
		// A batch without an answer gets a key that no expected map has, so a timeout cannot pass
		// for an empty result.
		return map->value_or(QMap<QString, QString>{{"no answer", ""}});
	};

	bool atOnce = true;
	const QMap<QString, QString> firstRound = run({a, b}, &atOnce);
	EXPECT_FALSE(atOnce);
	// QMap hands out its keys sorted, so the order in which the downloads ended does not matter.
	EXPECT_EQ(firstRound.keys(), (QStringList{a, b}));

	const QMap<QString, QString> cached = run({a, b}, &atOnce);
	EXPECT_TRUE(atOnce) << "every URL cached: no request";
	EXPECT_EQ(cached, firstRound);
	EXPECT_EQ(fake.requests("GET", "/images/a.png").size(), 1);

	// One URL of each kind: a is on disk, broken fails and c is new. The failure costs only its
	// own entry, and the batch still answers with the other two.
	const QMap<QString, QString> mixed = run({a, broken, c}, &atOnce);
	EXPECT_FALSE(atOnce);
	EXPECT_EQ(mixed.keys(), (QStringList{a, c}));
	EXPECT_EQ(mixed.value(a), firstRound.value(a));
	EXPECT_EQ(vto::test::readFile(mixed.value(c)), "c-bytes");
	// One request for each image over all three rounds: a was asked for three times but fetched
	// once.
	EXPECT_EQ(fake.requests("GET", "/images/a.png").size(), 1);
	EXPECT_EQ(fake.requests("GET", "/images/b.png").size(), 1);
	EXPECT_EQ(fake.requests("GET", "/images/c.png").size(), 1);
	EXPECT_TRUE(data->getCachedImagePath(c).first);
	EXPECT_FALSE(data->findDownloadImageCache(broken).first);
}

} // namespace
} // namespace torvushopping_test
