// The virtual backgrounds the local back end serves from the built content
// folder, through the studio's own category: every item downloaded and
// unpacked, its still, loop and thumbnail opened at their sizes, the loop
// ten seconds long and joining its start; and items whose files come
// damaged or not at all.

#include "served-content.hpp"
#include "shipped-texts.hpp"
#include "virtual-bg-fixture.hpp"

#include "virtual-template/VTOImageListView.h"
#include "virtual-template/VTOMotionFileManager.h"
#include "virtual-template/VTOMotionImageListView.h"
#include "virtual-template/VTOVeltoListView.h"

#include <harness/ffprobe.h>
#include <harness/frames.h>
#include <harness/test-env.h>
#include <host-api/alert-sink.h>
#include <host-api/settings.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QUrl>

#include <cmath>

using namespace virtual_bg_test;
using namespace std::chrono_literals;

namespace {

// The largest channel difference between two pictures' cell means.
int farthestCell(const QImage &a, const QImage &b)
{
	const QList<QColor> one = vto::test::cellMeans(a, 16, 9), two = vto::test::cellMeans(b, 16, 9);
	int farthest = 0;
	for (qsizetype i = 0; i < one.size(); ++i)
		farthest =
			std::max({farthest, std::abs(one[i].red() - two[i].red()),
				  std::abs(one[i].green() - two[i].green()), std::abs(one[i].blue() - two[i].blue())});
	return farthest;
}

// The mean channel difference of two pictures, at a quarter of their size.
double meanDifference(const QImage &a, const QImage &b)
{
	const QSize size = a.size() / 4;
	const QImage one =
		a.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
	const QImage two =
		b.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
	double sum = 0;
	for (int y = 0; y < size.height(); ++y) {
		const uchar *p = one.constScanLine(y), *q = two.constScanLine(y);
		for (int x = 0; x < size.width() * 3; ++x)
			sum += std::abs(int(p[x]) - int(q[x]));
	}
	return sum / (double(size.width()) * size.height() * 3);
}

class VirtualBgContent : public VirtualBgTest {
protected:
	void SetUp() override
	{
		VirtualBgTest::SetUp();
		ASSERT_FALSE(texts.isEmpty());
		QCoreApplication::installTranslator(&texts);
		VTOMotionFileManager::instance();
		serve();
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			alerts.append(request.message);
			return int(QDialogButtonBox::Ok);
		});
	}
	void TearDown() override
	{
		vto::alerts::clearHandler();
		content.reset();
		QCoreApplication::removeTranslator(&texts);
		VirtualBgTest::TearDown();
	}
	void serve(const std::function<void(const QString &root)> &change = {})
	{
		content.reset();
		content = std::make_unique<vto::test::ServedContent>(change);
		ASSERT_TRUE(content->ok());
	}
	bool downloadAll()
	{
		QSignalSpy all(category, &CategoryVirtualTemplate::allDownloadFinished);
		vto::rsm::getResourceManager()->download(CategoryVirtualTemplate::id());
		return all.wait(60000);
	}
	QString server() const { return content->server(); }

	vto::test::ShippedTexts texts;
	std::unique_ptr<vto::test::ServedContent> content;
	QStringList alerts;
};

TEST_F(VirtualBgContent, EveryBackgroundDownloadsAndOpensAndEachLoopJoinsItsStart)
{
	ASSERT_TRUE(downloadAll());
	const QList<MotionData> moving = category->getVeltoList(), still = category->getFreeList();
	EXPECT_GE(moving.size(), 3);
	EXPECT_GE(still.size(), 4);
	for (const MotionData &md : moving + still) {
		SCOPED_TRACE(md.itemId.toStdString());
		ASSERT_TRUE(md.isComplete());
		EXPECT_FALSE(md.title.isEmpty());
		EXPECT_EQ(QImage(md.staticImgPath).size(), QSize(1920, 1080));
		EXPECT_EQ(QImage(md.thumbnailPath).size(), QSize(320, 180));
		// The thumbnail is a small picture of the background itself.
		EXPECT_LE(farthestCell(QImage(md.thumbnailPath), QImage(md.staticImgPath)), 24);
	}
	for (const MotionData &md : moving) {
		SCOPED_TRACE(md.itemId.toStdString());
		EXPECT_EQ(md.type, 1);
		const auto probed = vto::test::ffprobe(md.resourcePath);
		ASSERT_TRUE(probed.has_value());
		const vto::test::ProbedStream *video = probed->firstOf("video");
		ASSERT_NE(video, nullptr);
		EXPECT_EQ(video->codec, "h264");
		EXPECT_EQ(QSize(video->width, video->height), QSize(1920, 1080));
		EXPECT_NEAR(probed->duration, 10.0, 0.2);
		// Its still is its first picture, and its end comes back to it:
		// the loop shows no seam, while its middle has moved away.
		// The step from its last picture back to its first is one like any
		// other, far smaller than the way it moves in a quarter of the loop.
		const QList<QImage> start = vto::test::decodeFrames(md.resourcePath, 1, 2);
		const QList<QImage> quarter = vto::test::decodeFrames(md.resourcePath, 37, 2);
		const QList<QImage> end = vto::test::decodeFrames(md.resourcePath, 149, 2);
		ASSERT_EQ(start.size(), 2);
		ASSERT_EQ(quarter.size(), 2);
		ASSERT_EQ(end.size(), 2);
		EXPECT_LE(meanDifference(start[0], QImage(md.staticImgPath)), 1.5) << "its still is its first picture";
		const double step = meanDifference(start[1], start[0]);
		EXPECT_LE(meanDifference(end[1], start[0]), 3 * step + 0.5) << "its end joins its start";
		EXPECT_GT(meanDifference(quarter[1], start[0]), 3 * step + 1.5) << "it moves";
	}
	for (const MotionData &md : still)
		EXPECT_EQ(md.type, 2) << md.itemId.toStdString();
}

// A background whose archive comes damaged, or whose files the server does
// not have, is told with its cause; what the user had of it stays, and so
// do the user's own backgrounds.
TEST_F(VirtualBgContent, ADamagedOrMissingBackgroundIsToldByItsCauseAndKeepsWhatWasThere)
{
	ASSERT_TRUE(downloadAll());
	const QList<MotionData> still = category->getFreeList();
	ASSERT_GE(still.size(), 4);
	const MotionData damaged = still[0], missing = still[1];
	// The user has the first; the second was never on this computer.
	const QByteArray picture = vto::test::readFile(damaged.staticImgPath);
	QDir(QFileInfo(missing.staticImgPath).absolutePath()).removeRecursively();
	const QString own = makePng(vto::test::tempHome() + "/Pictures/own.png", 64, 36);
	MotionData mine;
	mine.itemId = "own-1";
	mine.title = "own.png";
	mine.type = 2;
	mine.groupId = "MY";
	mine.canDelete = true;
	mine.resourcePath = mine.staticImgPath = mine.thumbnailPath = own;
	mine.resourceState = mine.staticImgState = mine.thumbnailState = 1;
	mine.foregroundState = mine.foregroundStaticImgState = 4;
	VTOMotionFileManager::instance()->insertMotionData(mine, "myFileList");

	// A new catalogue: every background of a new version, the first's
	// archive damaged, the second's not there.
	serve([&](const QString &root) {
		const QString files = root + "/files/virtual-backgrounds/";
		vto::test::writeFile(files + damaged.itemId + ".zip", "PK\x03\x04 not an archive");
		QFile::remove(files + missing.itemId + ".zip");
	});
	// As the picker asks for it again when a chosen background lacks its files.
	VTOMotionImageListView picker(nullptr, 1);
	QSignalSpy all(category, &CategoryVirtualTemplate::allDownloadFinished);
	picker.downloadAllBackgrounds();
	ASSERT_TRUE(all.wait(60000));
	EXPECT_FALSE(all.at(0).at(0).toBool());

	const vto::rsm::Item broken = category->getMotionData(damaged.itemId).item;
	const vto::rsm::Item gone = category->getMotionData(missing.itemId).item;
	EXPECT_EQ(broken.state(), vto::rsm::Failed);
	EXPECT_EQ(broken.lastFailure().failure, vto::rsm::Failure::Damaged);
	EXPECT_EQ(gone.state(), vto::rsm::Failed);
	EXPECT_EQ(gone.lastFailure().failure, vto::rsm::Failure::NotServed);
	EXPECT_EQ(gone.lastFailure().statusCode, 404);
	EXPECT_EQ(vto::test::readFile(damaged.staticImgPath), picture) << "its background is as it was";
	EXPECT_FALSE(QFileInfo::exists(missing.staticImgPath));
	ASSERT_EQ(category->getMyList().size(), 1);
	EXPECT_EQ(category->getMyList().first().resourcePath, own);
	for (const MotionData &md : category->getVeltoList())
		EXPECT_TRUE(md.isComplete()) << md.itemId.toStdString();

	// The picker tells the failed download it asked for by its cause: the
	// first failed background of its groups; never the network, since the
	// server answered.
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 10s));
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_TRUE(alerts[0].startsWith("Some backgrounds could not be downloaded. ")) << alerts[0].toStdString();
	EXPECT_TRUE(alerts[0].contains(server())) << alerts[0].toStdString();
	EXPECT_TRUE(alerts[0].contains("damaged") || alerts[0].contains("(error 404)")) << alerts[0].toStdString();
	EXPECT_FALSE(alerts[0].contains("network")) << alerts[0].toStdString();
}

// A group of which nothing came shows why on its empty page, and a retry
// that brings nothing again says why: not the network for a server that
// answers.
// With no list from the back end there are no backgrounds, none of another
// product's: the picker's own tab says the back end has none. A first run's
// state: no list was ever loaded in the process.
TEST_F(VirtualBgContent, WithNoListFromTheBackEndThePickerSaysItHasNone)
{
	serve([](const QString &root) { QFile::remove(root + "/lists/virtual_bg.json"); });
	QSignalSpy ended(category, &CategoryVirtualTemplate::groupListFinishedSignal);
	vto::rsm::getResourceManager()->download(CategoryVirtualTemplate::id());
	ASSERT_TRUE(ended.wait(20000));
	ASSERT_EQ(vto::rsm::getResourceManager()->getJsonState(CategoryVirtualTemplate::id()), vto::rsm::Failed);
	EXPECT_TRUE(category->getGroups().isEmpty()) << "a list came from elsewhere";

	VTOMotionImageListView picker(nullptr, 0);
	QStringList tabs;
	for (int id = 0; id < picker.tabCount(); ++id)
		tabs.append(picker.tabGroup()->button(id)->objectName());
	EXPECT_EQ(tabs, (QStringList{"btn_recent", "btn_velto", "btn_my"}));
	VTOVeltoListView *own = picker.categoryList(1);
	ASSERT_NE(own, nullptr);
	picker.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return own->emptyWidget()->isVisible(); }, 10s));
	EXPECT_EQ(own->imageListView()->itemCount(), 0);
	EXPECT_EQ(own->tipLabel()->text(), "The backgrounds could not be loaded.\nThe resource server " + server() +
						   " has none to offer (it answered with error 404).");
}

TEST_F(VirtualBgContent, AGroupOfWhichNothingCameSaysWhyOnItsPageAndAfterARetry)
{
	// A catalogue whose still backgrounds the server does not have, and no
	// picture of them shown before.
	QStringList removed;
	serve([&](const QString &root) {
		QDirIterator it(root + "/files/virtual-backgrounds", {"VIRTUAL_BG_92*.zip"}, QDir::Files);
		while (it.hasNext()) {
			const QString path = it.next();
			removed << QFileInfo(path).completeBaseName();
			QFile::remove(path);
		}
	});
	ASSERT_GE(removed.size(), 4);
	for (const QString &itemId : removed)
		VTOMotionFileManager::instance()->removeThumbnailPixmap(itemId);
	ASSERT_TRUE(downloadAll());

	VTOVeltoListView page("FREE");
	page.resize(600, 400);
	page.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return page.emptyWidget()->isVisibleTo(&page); }, 10s));
	EXPECT_EQ(page.imageListView()->itemCount(), 0);
	const QString tip = page.tipLabel()->text();
	EXPECT_TRUE(tip.startsWith("The backgrounds could not be loaded.")) << tip.toStdString();
	EXPECT_TRUE(tip.contains(server() + " does not serve them (error 404).")) << tip.toStdString();

	QSignalSpy ended(category, &CategoryVirtualTemplate::groupListFinishedSignal);
	page.retry();
	ASSERT_TRUE(vto::test::waitUntil([&] { return !alerts.isEmpty(); }, 30s));
	ASSERT_EQ(alerts.size(), 1);
	EXPECT_EQ(alerts[0], "The backgrounds could not be loaded. " + server() + " does not serve them (error 404).");
	EXPECT_FALSE(alerts[0].contains("network"));
}

} // namespace
