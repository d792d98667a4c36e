// The GIF stickers the local back end serves in the shape of Giphy's
// sticker API, from the content the build made: its pages and searches read
// by the studio's own request thread, and every GIF they name fetched by the
// studio's downloader and opened as a see-through animation.

#include "giphy-test-support.hpp"
#include "giphy/GiphyDownloader.h"
#include "giphy/GiphyWebHandler.h"

#include "velto-backend/backend.h"

#include <harness/test-env.h>
#include <host-api/settings.h>
#include <libbasekit/network-state.h>

#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class LocalGiphyCatalogue : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		user = vto::test::useCaseUserFolder();
		backend.setContentRoot(vto::test::runDir() + "/data/velto-backend/content");
		ASSERT_GT(backend.start(), 0);
		const QString settings = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(backend.writeServiceSettings(settings));
		vto::settings::useFile(settings);

		handler = new GiphyWebHandler;
		QObject::connect(&thread, &QThread::finished, handler, &QObject::deleteLater);
		handler->moveToThread(&thread);
		thread.start();
		QObject::connect(handler, &GiphyWebHandler::FetchResult, &receiver,
				 [this](const ResponData &data) { replies.append(data); });
		QObject::connect(
			handler, &GiphyWebHandler::FetchError, &receiver,
			[this](const RequestTaskData &task, const RequestErrorInfo &) { failed.append(task.url); });
		downloader = GiphyDownloader::instance();
		if (!downloader->IsStarted())
			downloader->Start();
		QObject::connect(downloader, &GiphyDownloader::downloadResult, &receiver,
				 [this](const TaskResponData &r) { downloads.append(r); });
	}
	void TearDown() override
	{
		thread.quit();
		thread.wait();
		vto::settings::useFile({});
		// What a case left on the downloader's retry list goes now.
		vto::NetworkState::instance()->reportAvailability(false);
		vto::NetworkState::instance()->reportAvailability(true);
	}

	// A page as the picker asks for it, from the settings the back end wrote.
	std::optional<ResponData> page(const QString &words, int offset, int limit)
	{
		RequestTaskData task;
		task.keyword = words;
		task.url = GiphyWebHandler::BuildUrl(words, offset, limit);
		task.owner = &receiver;
		if (task.url.isEmpty())
			return std::nullopt;
		const qsizetype before = replies.size() + failed.size();
		handler->PostFetch(task);
		vto::test::waitUntil([&] { return replies.size() + failed.size() > before; }, 10s);
		if (replies.isEmpty() || replies.size() + failed.size() == before || failed.contains(task.url))
			return std::nullopt;
		return replies.last();
	}
	static QStringList ids(const ResponData &data)
	{
		QStringList out;
		for (const GiphyData &sticker : data.data)
			out.append(sticker.id);
		return out;
	}

	QString user;
	vto::backend::Backend backend;
	QThread thread;
	GiphyWebHandler *handler = nullptr;
	GiphyDownloader *downloader = nullptr;
	QObject receiver;
	QList<ResponData> replies;
	QStringList failed;
	QList<TaskResponData> downloads;
};

// A downloaded GIF: its frames, each see-through around an opaque motif,
// and not all alike.
::testing::AssertionResult is_animated_sticker(const QString &path, const QSize &size)
{
	QImageReader reader(path);
	if (reader.format() != "gif")
		return ::testing::AssertionFailure() << path.toStdString() << " is no GIF";
	if (reader.size() != size)
		return ::testing::AssertionFailure()
		       << path.toStdString() << " is " << reader.size().width() << "x" << reader.size().height();
	QList<QImage> frames;
	QImage frame;
	while (reader.read(&frame))
		frames.append(frame.convertToFormat(QImage::Format_ARGB32));
	if (frames.size() < 2)
		return ::testing::AssertionFailure() << path.toStdString() << " has " << frames.size() << " frames";
	bool moves = false;
	for (const QImage &image : frames) {
		int clear = 0, opaque = 0;
		for (int y = 0; y < image.height(); ++y)
			for (int x = 0; x < image.width(); ++x) {
				const int a = qAlpha(image.pixel(x, y));
				clear += a == 0;
				opaque += a == 255;
			}
		if (clear == 0 || opaque == 0 || qAlpha(image.pixel(0, 0)) != 0)
			return ::testing::AssertionFailure()
			       << path.toStdString() << ": " << clear << " see-through, " << opaque << " opaque pixels";
		moves = moves || image != frames.first();
	}
	if (!moves)
		return ::testing::AssertionFailure() << path.toStdString() << " does not move";
	return ::testing::AssertionSuccess();
}

TEST_F(LocalGiphyCatalogue, TrendingPagesAndSearchesParseAndEveryGifDownloadsAndOpens)
{
	EXPECT_EQ(vto::settings::giphyApiHost(), backend.baseUrl());
	EXPECT_FALSE(vto::settings::giphyApiKey().isEmpty());

	// The trending list, page by page as the picker asks for it.
	QList<GiphyData> all;
	for (int offset = 0;; offset += 24) {
		const std::optional<ResponData> got = page({}, offset, 24);
		ASSERT_TRUE(got.has_value()) << "offset " << offset;
		EXPECT_EQ(got->status, 200);
		EXPECT_EQ(got->offset, offset);
		EXPECT_EQ(got->count, got->data.size());
		ASSERT_GE(got->totalCount, 24);
		all += got->data;
		if (got->data.size() < 24)
			break;
	}
	ASSERT_EQ(all.size(), replies.first().totalCount);
	QSet<QString> unique;
	for (const GiphyData &sticker : all) {
		EXPECT_FALSE(unique.contains(sticker.id)) << sticker.id.toStdString();
		unique.insert(sticker.id);
		EXPECT_FALSE(sticker.title.isEmpty());
		EXPECT_LE(std::max(sticker.originalSize.width(), sticker.originalSize.height()), 480);
		EXPECT_EQ(sticker.previewSize.width(), 200);
	}

	// Every preview and original, through the picker's downloader.
	for (const GiphyData &sticker : all) {
		for (int type : {0, 1}) {
			DownloadTaskData task;
			task.uniqueId = sticker.id;
			task.imageType = type;
			task.url = type == 0 ? sticker.previewUrl : sticker.originalUrl;
			task.imageSize = type == 0 ? sticker.previewSize : sticker.originalSize;
			task.owner = &receiver;
			downloader->PostExcuteTask(task);
		}
	}
	ASSERT_TRUE(vto::test::waitUntil([&] { return downloads.size() >= 2 * all.size(); }, 60s));
	for (const TaskResponData &done : downloads) {
		SCOPED_TRACE(done.taskData.url.toStdString());
		ASSERT_EQ(done.resultCode, 0) << done.errorMsg.toStdString();
		EXPECT_TRUE(is_animated_sticker(done.filePath, done.taskData.imageSize));
	}

	// Searches over titles and tags, in the catalogue's order.
	const struct {
		const char *words;
		QStringList expected;
	} searches[] = {
		{"fire", {"velto-fire"}},
		{"Good night", {"velto-moon"}},
		{"winner", {"velto-crown", "velto-trophy"}},
		{"hello", {"velto-hi", "velto-welcome"}},
		{"nothing like this", {}},
	};
	for (const auto &search : searches) {
		SCOPED_TRACE(search.words);
		const std::optional<ResponData> got = page(QString::fromLatin1(search.words), 0, 24);
		ASSERT_TRUE(got.has_value());
		EXPECT_EQ(ids(*got), search.expected);
		EXPECT_EQ(got->totalCount, search.expected.size());
	}
	// The picker's own first search, the stickers' user: all of them, paged.
	const std::optional<ResponData> mine = page("@VeltoCast", 20, 24);
	ASSERT_TRUE(mine.has_value());
	EXPECT_EQ(mine->totalCount, all.size());
	EXPECT_EQ(mine->data.size(), all.size() - 20);
	EXPECT_EQ(ids(*mine).first(), all.at(20).id);
}

TEST_F(LocalGiphyCatalogue, ASearchWithoutWordsIsRefusedAsGiphyDoes)
{
	// The picker never sends one; a client that does gets Giphy's answer.
	RequestTaskData task;
	task.url = backend.baseUrl() + "/v1/stickers/search?api_key=local&limit=5&offset=0";
	task.owner = &receiver;
	handler->PostFetch(task);
	ASSERT_TRUE(vto::test::waitUntil([&] { return !failed.isEmpty() || !replies.isEmpty(); }, 10s));
	EXPECT_EQ(failed, QStringList{task.url});
}

} // namespace
