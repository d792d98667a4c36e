// The product image pipeline: the four pictures read back by pixel, answers
// at once from the cache, rebuilds from the kept picture, failures, and the
// worker held on an item to show that each request keeps its own size, that
// a receiver gone or recycled is never answered, and that quitting drops
// what is queued.

#include "torvushopping-data-fixture.hpp"

#include <harness/test-env.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace torvushopping_test {
namespace {

using Manager = VTOTorvuShoppingLIVEDataManager;

struct ImageAnswer {
	bool ok = false;
	QThread *thread = nullptr;
	QString url;
	QImage image, imageSelected, badgeImage, badgeImageSelected;
};

class ImageReceiver : public VTOTorvuShoppingLIVEImageProcessFinished {
public:
	void processFinished(bool ok, QThread *thread, const QString &url, const QPixmap &image,
			     const QPixmap &imageSelected, const QPixmap &badgeImage,
			     const QPixmap &badgeImageSelected) override
	{
		answers.push_back({ok, thread, url, image.toImage(), imageSelected.toImage(), badgeImage.toImage(),
				   badgeImageSelected.toImage()});
		callingThreads.push_back(QThread::currentThread());
	}
	std::vector<ImageAnswer> answers;
	std::vector<QThread *> callingThreads;
};

// (x, y) of the source is (2x, 2y, 100) up to 127, so every pixel tells where it came from.
QImage imagePattern(const QSize &size)
{
	QImage image(size, QImage::Format_RGB32);
	for (int y = 0; y < size.height(); ++y)
		for (int x = 0; x < size.width(); ++x)
			image.setPixel(x, y, qRgb((2 * x) % 256, (2 * y) % 256, 100));
	return image;
}

// Holds the worker on the item of one URL until released; never leaves it held.
class WorkerHold {
public:
	WorkerHold(Manager *manager, const QString &url) : manager(manager)
	{
		manager->imageLoadThread()->setItemTakenForTesting(
			[this, url](const VTOTorvuShoppingLIVEImageRequest &item) {
				if (item.url != url)
					return;
				reached.release();
				gate.acquire();
			});
	}
	~WorkerHold() { release(); }
	bool waitUntilHeld() { return reached.tryAcquire(1, 10000); }
	void release()
	{
		if (!released) {
			released = true;
			gate.release();
		}
	}

private:
	Manager *manager;
	QSemaphore reached, gate;
	bool released = false;
};

class ImagesTest : public TorvuShoppingDataTest {
protected:
	void SetUp() override
	{
		TorvuShoppingDataTest::SetUp();
		folder = vto::test::makeTempDir("images");
		picture = folder + "/p.png";
		ASSERT_TRUE(imagePattern(QSize(100, 100)).save(picture));
		badgeSvg = folder + "/badge.svg";
		// A plain red badge over its whole box.
		ASSERT_TRUE(vto::test::writeFile(badgeSvg,
						 R"(<svg xmlns="http://www.w3.org/2000/svg" width="27" height="17">
<rect width="27" height="17" fill="#ff0000"/></svg>)"));
		data = open();
		data->setBadgeSvgForTesting(badgeSvg);
	}

	bool waitAnswers(const ImageReceiver &receiver, size_t count)
	{
		return waitFor([&receiver, count] { return receiver.answers.size() >= count; });
	}

	QString folder, picture, badgeSvg;
	Manager *data = nullptr;
};

TEST_F(ImagesTest, FourPicturesWithFrameAndBadgeThenAnsweredAtOnce)
{
	ImageReceiver receiver;
	data->loadImage(&receiver, "https://img.example/p.png", picture, QSize(100, 100));
	EXPECT_TRUE(receiver.answers.empty()) << "queued for the worker";
	ASSERT_TRUE(waitAnswers(receiver, 1));
	const ImageAnswer &a = receiver.answers.front();
	ASSERT_TRUE(a.ok);
	EXPECT_EQ(a.url, "https://img.example/p.png");
	EXPECT_EQ(receiver.callingThreads.front(), QCoreApplication::instance()->thread());
	for (const QImage *image : {&a.image, &a.imageSelected, &a.badgeImage, &a.badgeImageSelected})
		EXPECT_EQ(image->size(), QSize(100, 100));

	const QImage source = imagePattern(QSize(100, 100));
	const QRgb yellow = qRgb(255, 255, 0);
	// The frame: two yellow pixels on each side, then the picture's own.
	for (const QPoint p : {QPoint(50, 0), QPoint(50, 1), QPoint(0, 50), QPoint(1, 50), QPoint(98, 50),
			       QPoint(99, 50), QPoint(50, 99)})
		EXPECT_EQ(a.imageSelected.pixel(p), yellow) << p.x() << "," << p.y();
	for (const QPoint p : {QPoint(50, 2), QPoint(2, 50), QPoint(50, 50), QPoint(97, 60), QPoint(20, 97)})
		EXPECT_EQ(a.imageSelected.pixel(p), source.pixel(p)) << p.x() << "," << p.y();
	EXPECT_LT(qAlpha(a.imageSelected.pixel(0, 0)), 64) << "rounded corner";
	EXPECT_LT(qAlpha(a.image.pixel(0, 0)), 255);
	EXPECT_EQ(a.image.pixel(50, 50), source.pixel(50, 50));

	// The badge: red in its 27 x 17 box at the top left, the picture elsewhere.
	EXPECT_EQ(a.badgeImage.pixel(10, 8), qRgb(255, 0, 0));
	EXPECT_EQ(a.badgeImage.pixel(26, 16), qRgb(255, 0, 0));
	EXPECT_EQ(a.badgeImage.pixel(28, 8), source.pixel(28, 8));
	EXPECT_EQ(a.badgeImage.pixel(10, 18), source.pixel(10, 18));
	EXPECT_EQ(a.badgeImageSelected.pixel(50, 0), yellow);
	EXPECT_EQ(a.badgeImageSelected.pixel(10, 8), qRgb(255, 0, 0));
	EXPECT_EQ(a.badgeImageSelected.pixel(60, 60), source.pixel(60, 60));

	// The same URL and size again: at once, on the GUI thread.
	data->loadImage(&receiver, "https://img.example/p.png", picture, QSize(100, 100));
	ASSERT_EQ(receiver.answers.size(), 2u);
	EXPECT_TRUE(receiver.answers.back().ok);
	EXPECT_EQ(receiver.answers.back().thread, QCoreApplication::instance()->thread());
	EXPECT_EQ(receiver.answers.back().imageSelected.convertToFormat(QImage::Format_ARGB32),
		  receiver.answers.front().imageSelected.convertToFormat(QImage::Format_ARGB32));
}

TEST_F(ImagesTest, ANewSizeIsRebuiltFromTheKeptPictureWithTheFileGone)
{
	ImageReceiver receiver;
	data->loadImage(&receiver, "https://img.example/p.png", picture, QSize(100, 100));
	ASSERT_TRUE(waitAnswers(receiver, 1));
	ASSERT_TRUE(QFile::remove(picture));

	data->loadImage(&receiver, "https://img.example/p.png", picture, QSize(50, 50));
	EXPECT_EQ(receiver.answers.size(), 1u) << "another size is queued";
	ASSERT_TRUE(waitAnswers(receiver, 2));
	const ImageAnswer &small = receiver.answers.back();
	ASSERT_TRUE(small.ok);
	EXPECT_EQ(small.image.size(), QSize(50, 50));
	// Scaled by half: (50, 50) of the source shows at (25, 25).
	EXPECT_EQ(small.image.pixel(25, 25), imagePattern(QSize(100, 100)).pixel(50, 50));
	QPixmap image, selected, badge, badgeSelected;
	EXPECT_TRUE(data->findCachedImages("https://img.example/p.png", QSize(50, 50), image, selected, badge,
					   badgeSelected));
	EXPECT_FALSE(data->findCachedImages("https://img.example/p.png", QSize(100, 100), image, selected, badge,
					    badgeSelected))
		<< "one size kept per URL";
}

TEST_F(ImagesTest, RequestsThatCannotBeDrawnAnswerFalseAndCacheNothing)
{
	const QString text = folder + "/not-an-image.png";
	ASSERT_TRUE(vto::test::writeFile(text, "this is no picture"));
	ImageReceiver receiver;
	const struct {
		const char *label;
		QString url;
		QString path;
		QSize size;
		bool atOnce;
	} cases[] = {
		{"no url", "", picture, QSize(100, 100), true},
		{"no path", "https://img.example/a", "", QSize(100, 100), true},
		{"no size", "https://img.example/a", picture, QSize(0, 100), true},
		{"one pixel wide", "https://img.example/a", picture, QSize(1, 100), false},
		{"not an image", "https://img.example/t", text, QSize(100, 100), false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.label);
		receiver.answers.clear();
		data->loadImage(&receiver, c.url, c.path, c.size);
		EXPECT_EQ(receiver.answers.size(), c.atOnce ? 1u : 0u);
		ASSERT_TRUE(waitAnswers(receiver, 1));
		EXPECT_FALSE(receiver.answers.front().ok);
		EXPECT_TRUE(receiver.answers.front().image.isNull());
	}
	// The file is read again next time: now it is a picture.
	ASSERT_TRUE(QFile::remove(text));
	ASSERT_TRUE(QFile::copy(picture, text));
	receiver.answers.clear();
	data->loadImage(&receiver, "https://img.example/t", text, QSize(100, 100));
	ASSERT_TRUE(waitAnswers(receiver, 1));
	EXPECT_TRUE(receiver.answers.front().ok);
	data->loadImage(nullptr, "https://img.example/t", text, QSize(100, 100)); // no receiver: nothing
}

TEST_F(ImagesTest, RequestsQueuedBackToBackKeepTheirOwnSizes)
{
	ImageReceiver first, second, third;
	WorkerHold hold(data, "https://img.example/first");
	data->loadImage(&first, "https://img.example/first", picture, QSize(100, 100));
	ASSERT_TRUE(hold.waitUntilHeld());
	data->loadImage(&second, "https://img.example/second", picture, QSize(60, 40));
	data->loadImage(&third, "https://img.example/third", picture, QSize(30, 30));
	hold.release();
	ASSERT_TRUE(waitAnswers(first, 1) && waitAnswers(second, 1) && waitAnswers(third, 1));
	EXPECT_EQ(first.answers.front().imageSelected.size(), QSize(100, 100));
	EXPECT_EQ(second.answers.front().imageSelected.size(), QSize(60, 40));
	EXPECT_EQ(second.answers.front().badgeImage.size(), QSize(60, 40));
	EXPECT_EQ(third.answers.front().image.size(), QSize(30, 30));
	EXPECT_EQ(second.answers.front().imageSelected.pixel(30, 0), qRgb(255, 255, 0));
}

TEST_F(ImagesTest, AReceiverDestroyedOrRecycledIsNeverAnswered)
{
	ImageReceiver probe, recycled;
	auto destroyed = std::make_unique<ImageReceiver>();
	auto destroyedInFlight = std::make_unique<ImageReceiver>();
	{
		// Held on the item of a receiver that goes while it is drawn.
		WorkerHold hold(data, "https://img.example/in-flight");
		data->loadImage(destroyedInFlight.get(), "https://img.example/in-flight", picture, QSize(80, 80));
		ASSERT_TRUE(hold.waitUntilHeld());
		data->loadImage(destroyed.get(), "https://img.example/queued", picture, QSize(80, 80));
		data->loadImage(&recycled, "https://img.example/old-product", picture, QSize(80, 80));
		destroyedInFlight.reset();
		destroyed.reset();
		// The pooled row is reused for the next product.
		data->removeImageReceiver(&recycled);
		data->loadImage(&recycled, "https://img.example/new-product", picture, QSize(80, 80));
		data->loadImage(&probe, "https://img.example/probe", picture, QSize(80, 80));
	}
	ASSERT_TRUE(waitAnswers(probe, 1));
	ASSERT_TRUE(waitAnswers(recycled, 1));
	ASSERT_TRUE(drainMainThread());
	ASSERT_EQ(recycled.answers.size(), 1u);
	EXPECT_EQ(recycled.answers.front().url, "https://img.example/new-product");
	// What was drawn for a receiver that went is still kept for the next one.
	ImageReceiver later;
	data->loadImage(&later, "https://img.example/in-flight", picture, QSize(80, 80));
	EXPECT_EQ(later.answers.size(), 1u);
}

TEST_F(ImagesTest, QuittingWithItemsQueuedEndsTheWorkerWithoutAnswers)
{
	ImageReceiver held, queued;
	{
		WorkerHold hold(data, "https://img.example/held");
		data->loadImage(&held, "https://img.example/held", picture, QSize(100, 100));
		ASSERT_TRUE(hold.waitUntilHeld());
		data->loadImage(&queued, "https://img.example/queued", picture, QSize(100, 100));
		data->loadImage(&queued, "https://img.example/queued-2", picture, QSize(100, 100));
		data->imageLoadThread()->requestStop();
	}
	data->shutdownImagePipeline();
	EXPECT_EQ(data->imageLoadThread(), nullptr);
	ASSERT_TRUE(drainMainThread());
	EXPECT_TRUE(held.answers.empty());
	EXPECT_TRUE(queued.answers.empty());
	// After the end nothing is queued, and nothing breaks.
	data->loadImage(&queued, "https://img.example/after", picture, QSize(100, 100));
	ASSERT_TRUE(drainMainThread());
	EXPECT_TRUE(queued.answers.empty());
}

} // namespace
} // namespace torvushopping_test
