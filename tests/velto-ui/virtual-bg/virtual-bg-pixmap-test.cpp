// The tiles' pixmaps: built four times the tile's size from the thumbnail,
// cached per item and style, answered at once from the cache, and never
// delivered to a tile that is gone. And the tile pool.

#include "virtual-bg-fixture.hpp"

#include "virtual-template/VTOMotionFileManager.h"
#include "virtual-template/VTOMotionItemView.h"

#include <harness/test-env.h>

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace virtual_bg_test;
using namespace std::chrono_literals;

namespace {

// Holds the delivered pixmaps by value. QPixmap copies share their data, so a cache key read from
// this copy still identifies the pixmap that was delivered.
struct Answer {
	QThread *thread = nullptr;
	QString itemId;
	QPixmap normal, selected;
};

// A receiver that records what it is given.
class Receiver : public QObject, public VTOResourcesThumbnailProcessFinished {
public:
	// Appends without a lock, so it has to be called on the thread that polls the vector in
	// waitFor.
	void thumbnailProcessFinished(QThread *thread, const QString &itemId, const QPixmap &normal,
				      const QPixmap &selected) override
	{
		answers.push_back({thread, itemId, normal, selected});
	}
	// In order of arrival and never cleared, so index 1 is the second answer this receiver got.
	std::vector<Answer> answers;
};

// Kept outside GoneReceiver because the object is destroyed before its answer could come; a
// counter inside it would be gone as well.
std::atomic<int> g_gone_answers{0};

class GoneReceiver : public QObject, public VTOResourcesThumbnailProcessFinished {
public:
	void thumbnailProcessFinished(QThread *, const QString &, const QPixmap &, const QPixmap &) override
	{
		++g_gone_answers;
	}
};

// Fills in only the id, path and state and leaves the other fields at their defaults. Callers pick
// a different id in each test, since the manager caches by id.
MotionData itemWithThumbnail(const QString &itemId, int width, int height)
{
	MotionData md;
	md.itemId = itemId;
	md.thumbnailPath = makePng(vto::test::makeTempDir("thumb") + "/" + itemId + ".png", width, height);
	md.thumbnailState = 1;
	return md;
}

class PixmapTest : public VirtualBgTest {
protected:
	// One instance serves the whole process and its cache outlives a test, which is why tests that
	// fill it remove their ids at the end.
	VTOMotionFileManager *manager = VTOMotionFileManager::instance();
	// The count is the total since the receiver was made, not the number still to come: after one
	// answer, waiting for the next means passing 2. Gives false after ten seconds.
	bool waitFor(const Receiver &receiver, size_t count)
	{
		return vto::test::waitUntil([&] { return receiver.answers.size() >= count; }, 10s);
	}
};

TEST_F(PixmapTest, BuildsCroppedPixmapsFourTimesTheTileAndAnswersRepeatsAtOnce)
{
	// At 16:9 the picture is wider than the 5:3 tile, so filling the height leaves surplus width
	// to cut off at both sides.
	const MotionData md = itemWithThumbnail("px1", 1920, 1080);
	Receiver receiver;
	manager->requestThumbnail(&receiver, md, QSize(100, 60), 4.0, false);
	ASSERT_TRUE(waitFor(receiver, 1));
	// A copy, not a reference: the second answer is appended to the same vector and may move its
	// elements.
	const Answer first = receiver.answers.front();
	// The thread passed along tells the two paths apart: a built answer names another thread, a
	// cached one names the manager's own.
	EXPECT_NE(first.thread, manager->thread());
	EXPECT_EQ(first.itemId, "px1");
	// Fatal on a mismatch because the pixel reads below rely on these dimensions.
	ASSERT_EQ(first.normal.size(), QSize(400, 240));
	ASSERT_EQ(first.selected.size(), QSize(400, 240));

	// Scaled to height 240 (width 426), then cut at x = (426 - 400) / 2.
	const QImage reference =
		QImage(md.thumbnailPath).scaledToHeight(240, Qt::FastTransformation).copy(13, 0, 400, 240);
	const QImage normal = first.normal.toImage();
	// Points well inside the picture, clear of the rounded corners. The tolerance of 3 per channel
	// allows small differences in how the two pictures are scaled.
	for (const QPoint p : {QPoint(200, 120), QPoint(40, 100), QPoint(380, 30)}) {
		EXPECT_NEAR(qRed(normal.pixel(p)), qRed(reference.pixel(p)), 3) << p.x() << "," << p.y();
		EXPECT_NEAR(qGreen(normal.pixel(p)), qGreen(reference.pixel(p)), 3) << p.x() << "," << p.y();
	}
	// Rounded corners are see-through; the selected look has a yellow frame.
	EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);
	// Two rows below the middle of the top edge must be pure yellow while the centre must not, so
	// the yellow is a frame and not a fill.
	const QImage selected = first.selected.toImage();
	EXPECT_EQ(selected.pixelColor(200, 2), QColor(Qt::yellow));
	EXPECT_NE(selected.pixelColor(200, 120), QColor(Qt::yellow));

	// The same again: from the cache, on the manager's thread, at once.
	manager->requestThumbnail(&receiver, md, QSize(100, 60), 4.0, false);
	// Nothing waits here: the answer must have arrived before requestThumbnail returned.
	ASSERT_EQ(receiver.answers.size(), 2u);
	EXPECT_EQ(receiver.answers[1].thread, manager->thread());
	// Equal cache keys mean the very same pixmap data was handed out, not a second one built to
	// look alike.
	EXPECT_EQ(receiver.answers[1].normal.cacheKey(), first.normal.cacheKey());
	manager->removeThumbnailPixmap("px1");
}

TEST_F(PixmapTest, StylesShareTheSourceAndKeepTheirOwnPixmaps)
{
	const MotionData md = itemWithThumbnail("px2", 640, 360);
	Receiver receiver;
	manager->requestThumbnail(&receiver, md, QSize(100, 60), 4.0, false);
	ASSERT_TRUE(waitFor(receiver, 1));
	// The file goes: the second style is built from the cached source.
	ASSERT_TRUE(QFile::remove(md.thumbnailPath));
	// With the file gone, a pixmap of the right size can only come from memory: 157 x 88 times 4
	// gives 628 x 352.
	manager->requestThumbnail(&receiver, md, QSize(157, 88), 4.0, true);
	ASSERT_TRUE(waitFor(receiver, 2));
	EXPECT_EQ(receiver.answers[1].normal.size(), QSize(628, 352));
	// The lookup takes the finished pixel size, 400 x 240, not the tile's 100 x 60. The third
	// pixmap it fills in is the uncropped source.
	QPixmap normalClear, selectedClear, sourceClear, normalSet, selectedSet, sourceSet;
	EXPECT_TRUE(
		manager->findThumbnailPixmaps(normalClear, selectedClear, sourceClear, "px2", QSize(400, 240), false));
	EXPECT_TRUE(manager->findThumbnailPixmaps(normalSet, selectedSet, sourceSet, "px2", QSize(628, 352), true));
	// One source key and two normal keys: the styles share what was loaded but not what was built
	// from it.
	EXPECT_EQ(sourceClear.cacheKey(), sourceSet.cacheKey());
	EXPECT_NE(normalClear.cacheKey(), normalSet.cacheKey());
	manager->removeThumbnailPixmap("px2");
}

TEST_F(PixmapTest, RequestsThatCannotBeBuiltGetNullsAtOnce)
{
	const MotionData md = itemWithThumbnail("px3", 640, 360);
	struct Row {
		const char *name;
		QSize size;
		double scale;
	};
	// The first row would still give a size of 25 x 15, so it is the scale itself that gets it
	// refused, not an empty result.
	const Row rows[] = {
		{"scale 0.25", QSize(100, 60), 0.25},
		{"empty size", QSize(0, 60), 4.0},
		{"negative size", QSize(100, -1), 4.0},
	};
	for (const Row &row : rows) {
		// A new receiver for each row, so that a size of 1 counts this row's answer alone.
		Receiver receiver;
		manager->requestThumbnail(&receiver, md, row.size, row.scale, false);
		ASSERT_EQ(receiver.answers.size(), 1u) << row.name;
		// Naming the manager's thread shows that the request was turned down before any worker
		// took it.
		EXPECT_EQ(receiver.answers[0].thread, manager->thread()) << row.name;
		EXPECT_TRUE(receiver.answers[0].normal.isNull()) << row.name;
		EXPECT_TRUE(receiver.answers[0].selected.isNull()) << row.name;
	}
	// A missing thumbnail file: nulls from the worker, nothing cached.
	MotionData missing = md;
	// An id of its own keeps the cache check below apart from px3. The copied thumbnailState stays
	// 1, so the record claims a thumbnail that only loading can find missing.
	missing.itemId = "px3-missing";
	missing.thumbnailPath = "/nowhere/thumb.png";
	Receiver receiver;
	manager->requestThumbnail(&receiver, missing, QSize(100, 60), 4.0, false);
	ASSERT_TRUE(waitFor(receiver, 1));
	EXPECT_TRUE(receiver.answers[0].normal.isNull());
	EXPECT_FALSE(manager->hasThumbnailPixmap("px3-missing"));
}

TEST_F(PixmapTest, SettingAThumbnailBuildsEveryStyleAlreadyAskedFor)
{
	// px4 is only there to teach the manager the sizes; the checks are made on px5, which no
	// receiver ever requests.
	const MotionData md = itemWithThumbnail("px4", 1920, 1080);
	Receiver receiver;
	// Both styles have asked once (any item), so their sizes are known.
	manager->requestThumbnail(&receiver, md, QSize(100, 60), 4.0, false);
	manager->requestThumbnail(&receiver, md, QSize(100, 60), 4.0, true);
	ASSERT_TRUE(waitFor(receiver, 2));
	// The pixmaps are looked up straight after this call, so both styles must be built before it
	// returns.
	manager->setThumbnailPixmap("px5", QPixmap(md.thumbnailPath));
	QPixmap normal, selected;
	EXPECT_TRUE(manager->findThumbnailPixmaps(normal, selected, "px5", QSize(400, 240), false));
	EXPECT_TRUE(manager->findThumbnailPixmaps(normal, selected, "px5", QSize(400, 240), true));
	// A null pixmap acts as a removal: the entry goes and so do the pixmaps built for it.
	manager->setThumbnailPixmap("px5", QPixmap());
	EXPECT_FALSE(manager->hasThumbnailPixmap("px5"));
	EXPECT_FALSE(manager->findThumbnailPixmaps(normal, selected, "px5", QSize(400, 240), false));
	manager->removeThumbnailPixmap("px4");
	manager->removeThumbnailPixmap("px5");
}

TEST_F(PixmapTest, AReceiverGoneBeforeItsAnswerGetsNone)
{
	// The counter is global, so it is set back before use.
	g_gone_answers = 0;
	const MotionData slow = itemWithThumbnail("px6", 1920, 1080);
	{
		// The inner block destroys the receiver right after its request, while the large picture
		// still has to be loaded and scaled.
		GoneReceiver gone;
		manager->requestThumbnail(&gone, slow, QSize(100, 60), 4.0, true);
	}
	// Answers keep their order: once a later request is answered, the
	// earlier one has been dealt with.
	Receiver later;
	manager->requestThumbnail(&later, itemWithThumbnail("px7", 64, 36), QSize(100, 60), 4.0, true);
	ASSERT_TRUE(waitFor(later, 1));
	EXPECT_EQ(g_gone_answers.load(), 0);
	manager->removeThumbnailPixmap("px6");
	manager->removeThumbnailPixmap("px7");
}

using TilePoolTest = PixmapTest;

TEST_F(TilePoolTest, PreallocateCreatesOnlyWhatIsAskedOnTheMainThread)
{
	VTOMotionFileManager::instance();
	// The pool is shared by the whole process, so the counts below are compared with this starting
	// value and not with fixed numbers.
	const int idle = VTOMotionItemView::idleCount();
	for (const int count : {0, -1}) {
		VTOMotionItemView::preallocate(count, false);
		EXPECT_EQ(VTOMotionItemView::idleCount(), idle) << count;
	}
	// Widgets may only be made on the GUI thread, so a call from a worker has to leave the pool as
	// it was.
	std::unique_ptr<QThread> worker(QThread::create([] { VTOMotionItemView::preallocate(5, false); }));
	worker->start();
	ASSERT_TRUE(worker->wait(10000));
	EXPECT_EQ(VTOMotionItemView::idleCount(), idle);
	// The shortfall: enough idle tiles make nothing, fewer make the rest.
	VTOMotionItemView::preallocate(idle, true);
	EXPECT_EQ(VTOMotionItemView::idleCount(), idle);
	// With true the count is a target for the idle tiles, with false it is added on top. Starting
	// from 2 idle tiles, a target of 5 makes three, and the plain 2 below brings the total to 7.
	VTOMotionItemView::preallocate(idle + 3, true);
	EXPECT_EQ(VTOMotionItemView::idleCount(), idle + 3);
	VTOMotionItemView::preallocate(2, false);
	EXPECT_EQ(VTOMotionItemView::idleCount(), idle + 5);
}

TEST_F(TilePoolTest, AcquireOnAnEmptyPoolMakesATileAndReleaseKeepsIt)
{
	VTOMotionFileManager::instance();
	std::vector<VTOMotionItemView *> taken;
	MotionData md;
	md.itemId = "t1";
	md.canDelete = true;
	// Empties the pool first, so that the next acquire has no idle tile to hand out and must make
	// one.
	while (VTOMotionItemView::idleCount() > 0)
		taken.push_back(VTOMotionItemView::acquire(md, false));
	VTOMotionItemView *extra = VTOMotionItemView::acquire(md, true);
	ASSERT_NE(extra, nullptr);
	EXPECT_TRUE(extra->isInUse());
	// A tile made on demand measures 1 x 1 until it is given an image size.
	EXPECT_EQ(extra->size(), QSize(1, 1));
	EXPECT_EQ(extra->motionData().itemId, "t1");
	// Hidden although the item is deletable, since only hovering brings the button out.
	EXPECT_TRUE(extra->closeButton()->isHidden());
	taken.push_back(extra);
	const int count = int(taken.size());
	for (VTOMotionItemView *view : taken)
		VTOMotionItemView::release(view);
	// The tile made on demand joins the pool on release, so the pool ends one larger than it was
	// when draining began.
	EXPECT_EQ(VTOMotionItemView::idleCount(), count);
	EXPECT_FALSE(extra->isInUse());
}

TEST_F(TilePoolTest, AnswersForAnotherItemOrAReleasedTileChangeNothing)
{
	const MotionData a = itemWithThumbnail("ta", 640, 360);
	const MotionData b = itemWithThumbnail("tb", 640, 360);
	VTOMotionItemView *tile = VTOMotionItemView::acquire(a, false);
	tile->setImageSize(QSize(100, 60));
	ASSERT_TRUE(vto::test::waitUntil([&] { return !tile->normalPixmap().isNull(); }, 10s));
	const qint64 shown = tile->normalPixmap().cacheKey();
	// The tile now shows b; a late answer for a goes nowhere.
	tile->setItemData(b, false);
	// Called directly to stand in for a late answer. No picture of this tile is 8 x 8, so that
	// size would give a wrong delivery away.
	tile->thumbnailProcessFinished(tile->thread(), "ta", QPixmap(8, 8), QPixmap(8, 8));
	EXPECT_NE(tile->normalPixmap().size(), QSize(8, 8));
	// Dropping the stray answer must not stop the real one: b's own pictures still replace a's.
	ASSERT_TRUE(vto::test::waitUntil([&] { return tile->normalPixmap().cacheKey() != shown; }, 10s));
	VTOMotionItemView::release(tile);
	const qint64 released = tile->normalPixmap().cacheKey();
	// The id is the one the tile last showed, so a matching id alone is not enough once the tile
	// is released.
	tile->thumbnailProcessFinished(tile->thread(), "tb", QPixmap(8, 8), QPixmap(8, 8));
	EXPECT_EQ(tile->normalPixmap().cacheKey(), released);
	// Its close button shows on hover only for a deletable item.
	QEvent enter(QEvent::Enter);
	QCoreApplication::sendEvent(tile, &enter);
	EXPECT_TRUE(tile->closeButton()->isHidden());
	manager->removeThumbnailPixmap("ta");
	manager->removeThumbnailPixmap("tb");
}

} // namespace

namespace {

// Its own process: the clean-up frees the whole pool and stops the
// manager's threads for good.
TEST_F(TilePoolTest, TearDownFreesBlocksAndSingleTiles)
{
	VTOMotionFileManager::instance();
	// At least four idle tiles exist now, so the first one taken comes from the pool and only the
	// last is made on demand.
	VTOMotionItemView::preallocate(4, false);
	std::vector<VTOMotionItemView *> taken;
	MotionData md;
	md.itemId = "t9";
	while (VTOMotionItemView::idleCount() > 0)
		taken.push_back(VTOMotionItemView::acquire(md, false));
	// Made on demand, outside any block.
	taken.push_back(VTOMotionItemView::acquire(md, false));
	// A QPointer turns null when its object is destroyed, so both tiles can be checked after the
	// clean-up, where the raw pointers would dangle.
	QPointer<VTOMotionItemView> single(taken.back());
	QPointer<VTOMotionItemView> blocked(taken.front());
	for (VTOMotionItemView *view : taken)
		VTOMotionItemView::release(view);
	VTOMotionItemView::freeCache();
	EXPECT_EQ(VTOMotionItemView::idleCount(), 0);
	EXPECT_TRUE(single.isNull());
	EXPECT_TRUE(blocked.isNull());
}

} // namespace

namespace {

TEST_F(TilePoolTest, TileReportsClicksAndDeletionAndShowsItsLooks)
{
	MotionData md = itemWithThumbnail("tc", 640, 360);
	md.canDelete = true;
	VTOMotionItemView *tile = VTOMotionItemView::acquire(md, true);
	QSignalSpy clicked(tile, &VTOMotionItemView::clicked);
	QSignalSpy deleted(tile, &VTOMotionItemView::deleteFileButtonClicked);
	// The size differs from the 100 x 60 used for tiles elsewhere, so 160 x 96 can only be this
	// item's new picture and not one left from an earlier use.
	tile->setImageSize(QSize(40, 24));
	// A tile from the pool shows its last item's pictures until the new ones come.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return tile->normalPixmap().size() == QSize(160, 96) && !tile->selectedPixmap().isNull(); }, 10s))
		<< "pictures of " << tile->normalPixmap().width() << "x" << tile->normalPixmap().height();

	QEvent enter(QEvent::Enter);
	QCoreApplication::sendEvent(tile, &enter);
	// isHidden reads the button's own flag, so this works although the tile itself is never shown;
	// isVisible would also need a visible parent.
	EXPECT_FALSE(tile->closeButton()->isHidden());
	QEvent leave(QEvent::Leave);
	QCoreApplication::sendEvent(tile, &leave);
	EXPECT_TRUE(tile->closeButton()->isHidden());

	// Only a press is sent, with no release: the signal is expected on the press.
	QTest::mousePress(tile, Qt::LeftButton);
	ASSERT_EQ(clicked.size(), 1);
	EXPECT_EQ(clicked.first().at(0).value<VTOMotionItemView *>(), tile);
	tile->closeButton()->click();
	ASSERT_EQ(deleted.size(), 1);
	EXPECT_EQ(deleted.first().at(0).value<MotionData>().itemId, "tc");

	// Selected: the frame's yellow shows at the edge of the painted tile.
	tile->setSelected(true);
	// grab paints the widget without showing it. Bounds are used in place of pure yellow (255,
	// 255, 0) to leave room for blending at the edge.
	const QImage painted = tile->grab().toImage();
	const QColor edge = painted.pixelColor(painted.width() / 2, 0);
	EXPECT_GT(edge.red(), 200);
	EXPECT_GT(edge.green(), 200);
	EXPECT_LT(edge.blue(), 60);
	VTOMotionItemView::release(tile);
	manager->removeThumbnailPixmap("tc");
}

} // namespace
