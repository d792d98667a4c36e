// Adding the user's files on the add thread: kinds, sizes and frame counts
// of files made by ffmpeg, the thumbnails written, and the rounds' signals.

#include "virtual-bg-fixture.hpp"
#include <harness/process.h>

#include "virtual-template/VTOMotionFileManager.h"
#include "virtual-template/VTOMotionItemView.h"
#include "virtual-template/VTOMotionProcessThreads.h"

#include <harness/test-env.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>

#include <atomic>
#include <memory>

using namespace virtual_bg_test;
using namespace std::chrono_literals;

namespace {

// ffmpeg writes the file; false when it could not.
bool ffmpeg(const QStringList &args)
{
	return vto::test::runProcess("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args,
				     std::chrono::seconds(60))
		       .exitCode == 0;
}

QString picture(const QString &dir, const QString &name, int width, int height)
{
	const QString path = dir + "/" + name;
	EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", QString("testsrc=size=%1x%2:rate=1").arg(width).arg(height),
			    "-frames:v", "1", "-f", "image2", path}))
		<< name.toStdString();
	return path;
}

QString animation(const QString &dir, const QString &name, int frames, const char *format)
{
	const QString path = dir + "/" + name;
	EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x36:rate=10", "-frames:v", QString::number(frames),
			    "-f", format, path}))
		<< name.toStdString();
	return path;
}

struct Added {
	QObject *view;
	MotionData md;
	bool isLast;
};

class AddThreadTest : public VirtualBgTest {
protected:
	void SetUp() override
	{
		VirtualBgTest::SetUp();
		manager = VTOMotionFileManager::instance();
		added = QObject::connect(manager, &VTOMotionFileManager::addResourceFinished, manager,
					 [this](QObject *view, const MotionData &md, bool isLast) {
						 files.push_back({view, md, isLast});
					 });
		rounds = QObject::connect(manager, &VTOMotionFileManager::addResourcesFinished, manager,
					  [this](QObject *view, int error) {
						  ends.push_back({view, error});
					  });
	}
	void TearDown() override
	{
		QObject::disconnect(added);
		QObject::disconnect(rounds);
		VirtualBgTest::TearDown();
	}
	// Waits until every view has had its round's end.
	bool waitForEnds(size_t count)
	{
		return vto::test::waitUntil([&] { return ends.size() >= count; }, 30s);
	}
	// That view's own end: a round an earlier case left on the shared add
	// thread may end first.
	bool waitForEndOf(QObject *view)
	{
		return vto::test::waitUntil([&] { return errorOf(view) != -1; }, 30s);
	}
	int errorOf(QObject *view) const
	{
		for (const auto &[v, error] : ends)
			if (v == view)
				return error;
		return -1;
	}
	const Added *addedOf(QObject *view) const
	{
		for (const Added &a : files)
			if (a.view == view)
				return &a;
		return nullptr;
	}

	VTOMotionFileManager *manager = nullptr;
	QMetaObject::Connection added, rounds;
	std::vector<Added> files;
	std::vector<std::pair<QObject *, int>> ends;
};

TEST_F(AddThreadTest, EachFileIsCheckedForItsKindSizeAndFrames)
{
	const QString dir = vto::test::makeTempDir("files");
	QDir().mkpath(dir + "/folder.png");
	makeFile(dir + "/notes.txt", "text");
	makeFile(dir + "/broken.jpg", "not a picture");
	makeFile(dir + "/empty.mp4", "");
	struct Row {
		const char *name;
		QString path;
		int error;
		int type; // of the item when added
		int thumbnailWidth;
	};
	const Row rows[] = {
		{"4K picture", picture(dir, "uhd.png", 3840, 2160), 1, 0, 0},
		// 3840 / 2159 is just below 600 / 337.
		{"one line short of 4K", picture(dir, "almost.png", 3840, 2159), 0, 2, 600},
		{"two-frame GIF", animation(dir, "two.GIF", 2, "gif"), 0, 2, 600},
		{"ten-frame GIF", animation(dir, "ten.GIF", 10, "gif"), 0, 1, 600},
		{"animated PNG", animation(dir, "moving.png", 5, "apng"), 0, 1, 600},
		{"wide picture", picture(dir, "wide.png", 2560, 1080), 0, 2, 337},
		{"full HD picture", picture(dir, "hd.jpg", 1920, 1080), 0, 2, 600},
		{"text file", dir + "/notes.txt", 8, 0, 0},
		{"folder", dir + "/folder.png", 16, 0, 0},
		{"missing file", dir + "/none.png", 16, 0, 0},
		{"a picture without a frame", dir + "/broken.jpg", 4, 0, 0},
		{"an empty video", dir + "/empty.mp4", 2, 0, 0},
	};
	// One view per file, all queued at once: one round, each view its own end.
	std::vector<std::unique_ptr<QObject>> views;
	for (const Row &row : rows) {
		views.push_back(std::make_unique<QObject>());
		manager->addMyResources(views.back().get(), {row.path});
	}
	ASSERT_TRUE(waitForEnds(std::size(rows))) << ends.size();
	for (size_t i = 0; i < std::size(rows); ++i) {
		const Row &row = rows[i];
		QObject *view = views[i].get();
		EXPECT_EQ(errorOf(view), row.error) << row.name;
		const Added *a = addedOf(view);
		ASSERT_EQ(a != nullptr, row.error == 0) << row.name;
		if (!a)
			continue;
		EXPECT_TRUE(a->isLast) << row.name;
		const MotionData &md = a->md;
		EXPECT_EQ(md.type, row.type) << row.name;
		EXPECT_EQ(md.itemId.size(), 32) << row.name;
		EXPECT_EQ(md.groupId, "MY");
		EXPECT_TRUE(md.canDelete);
		EXPECT_EQ(md.title, QFileInfo(row.path).fileName());
		EXPECT_EQ(md.resourcePath, row.path) << row.name;
		EXPECT_EQ(md.thumbnailPath, md.staticImgPath);
		EXPECT_EQ(QFileInfo(md.thumbnailPath).fileName(), md.itemId + "_thunmb.png");
		EXPECT_TRUE(isFileInDir(md.thumbnailPath, VTOMotionFileManager::thumbnailFolder()));
		EXPECT_EQ(QImage(md.thumbnailPath).width(), row.thumbnailWidth) << row.name;
		EXPECT_EQ(md.foregroundState, 4);
		EXPECT_TRUE(manager->hasThumbnailPixmap(md.itemId)) << row.name;
		EXPECT_TRUE(manager->isValidMotionData(md, false)) << row.name;
	}
}

TEST_F(AddThreadTest, ThreeFilesOfOneViewEndInOneRound)
{
	const QString dir = vto::test::makeTempDir("files");
	const QString a = picture(dir, "a.png", 320, 180);
	const QString b = picture(dir, "b.png", 320, 180);
	makeFile(dir + "/c.txt");
	QObject view, other;
	// A round lasts while files keep coming within a second: the tiles each
	// add makes ready on this thread are made first, so that on a busy
	// machine the three adds still come together.
	VTOMotionItemView::preallocate(16, true);
	// The other view's files interleave with the first one's.
	manager->addMyResources(&view, {a, b});
	manager->addMyResources(&other, {a});
	manager->addMyResources(&view, {dir + "/c.txt", b});
	ASSERT_TRUE(waitForEnds(2));
	std::vector<bool> lastFlags;
	for (const Added &added : files)
		if (added.view == &view)
			lastFlags.push_back(added.isLast);
	EXPECT_EQ(lastFlags, (std::vector<bool>{false, false, true}));
	EXPECT_EQ(errorOf(&view), 8);
	EXPECT_EQ(errorOf(&other), 0);
	ASSERT_NE(addedOf(&other), nullptr);
	EXPECT_TRUE(addedOf(&other)->isLast);
	// Every end comes after every file of the round.
	EXPECT_EQ(files.size(), 4u);
	EXPECT_EQ(ends.size(), 2u);
}

TEST_F(AddThreadTest, ThumbnailThatCannotBeSavedIsAnError)
{
	// The thumbnail folder is a file: nothing can be written below it.
	const QString folder = QDir::cleanPath(VTOMotionFileManager::thumbnailFolder());
	QDir(folder).removeRecursively();
	QDir().mkpath(QFileInfo(folder).absolutePath());
	ASSERT_TRUE(vto::test::writeFile(folder, "in the way"));
	const QString dir = vto::test::makeTempDir("files");
	QObject view;
	manager->addMyResources(&view, {picture(dir, "a.png", 320, 180)});
	ASSERT_TRUE(waitForEndOf(&view));
	EXPECT_EQ(errorOf(&view), 32);
	EXPECT_EQ(addedOf(&view), nullptr);
	QFile::remove(folder);
}

TEST_F(AddThreadTest, DestroyingTheThreadFinishesOnlyTheFileInHand)
{
	const QString dir = vto::test::makeTempDir("files");
	const QString file = picture(dir, "a.png", 1280, 720);
	auto thread = std::make_unique<VTOAddMyResourcesThread>();
	std::atomic<int> done{0};
	std::atomic<int> ended{0};
	QObject::connect(
		thread->processor(), &VTOAddMyResourcesProcessor::addResourceFinished, thread->processor(),
		[&done](QObject *, const MotionData &, bool) { ++done; }, Qt::DirectConnection);
	QObject::connect(
		thread->processor(), &VTOAddMyResourcesProcessor::addResourcesFinished, thread->processor(),
		[&ended](QObject *, int) { ++ended; }, Qt::DirectConnection);
	thread->startProcess();
	QObject view;
	for (int i = 0; i < 40; ++i)
		thread->push({&view, file});
	ASSERT_TRUE(vto::test::waitUntil([&] { return done.load() >= 1; }, 30s));
	thread.reset();
	const int processed = done.load();
	EXPECT_LT(processed, 40);
	EXPECT_EQ(ended.load(), 0);
}

TEST_F(AddThreadTest, ARelativeNameThatReadsLikeAnAddressIsOpenedAsAFile)
{
	// "http://host/a.png" relative to the working folder names the file
	// http:/host/a.png; the probe must not go to the network for it.
	const QString dir = vto::test::makeTempDir("cwd");
	QDir().mkpath(dir + "/http:/host");
	picture(dir + "/http:/host", "a.png", 320, 180);
	const QString before = QDir::currentPath();
	ASSERT_TRUE(QDir::setCurrent(dir));
	QObject view;
	manager->addMyResources(&view, {"http://host/a.png"});
	const bool ended = waitForEndOf(&view);
	QDir::setCurrent(before);
	ASSERT_TRUE(ended);
	EXPECT_EQ(errorOf(&view), 0);
	ASSERT_NE(addedOf(&view), nullptr);
	EXPECT_EQ(QImage(addedOf(&view)->md.thumbnailPath).width(), 600);
}

} // namespace
