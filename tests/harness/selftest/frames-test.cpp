/*
 * Makes a small clip whose colours are known at each frame, decodes it with decodeFrames() and
 * compares the images with a list of areas and colours. The clip cases rely on makeClip() and
 * scene() agreeing on the 64x48 size, the place of the box and the change from grey to red at
 * frame 5. The other cases paint images in memory, where the share of wrong pixels can be counted
 * exactly, to pin down the limits and messages of mismatch() and differingShare().
 */
#include <harness/frames.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QPainter>

#include <chrono>

using namespace std::chrono_literals;
using namespace vto::test;

namespace {

const QColor k_red(0xFF, 0x00, 0x00);
const QColor k_blue(0x20, 0x60, 0xC0);
const QColor k_grey(0xD1, 0xD1, 0xD1);
// Where ffmpeg draws the box of the clip below.
const QRect k_box(16, 16, 32, 16);

// Five grey frames, then five red ones, each with the blue box, at 10 per
// second, as H.264 in 4:2:0 like the studio's own files.
QString makeClip()
{
	const QString path = makeTempDir() + "/frames.mkv";
	const ProcessResult made = runProcess("ffmpeg",
					      {"-hide_banner",
					       "-loglevel",
					       "error",
					       "-f",
					       "lavfi",
					       "-i",
					       "color=c=0xD1D1D1:s=64x48:r=10:d=0.5",
					       "-f",
					       "lavfi",
					       "-i",
					       "color=c=0xFF0000:s=64x48:r=10:d=0.5",
					       "-filter_complex",
					       "[0][1]concat=n=2:v=1,drawbox=x=16:y=16:w=32:h=16:color=0x2060C0:t=fill",
					       "-c:v",
					       "libx264",
					       "-preset",
					       "ultrafast",
					       "-pix_fmt",
					       "yuv420p",
					       path},
					      30s);
	EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
	return path;
}

QList<Expected> scene(const QColor &background)
{
	// The areas keep two pixels clear of the box edges, since 4:2:0 shares one colour sample among
	// 2x2 pixels and the encoder blurs borders. The box covers rows 16 to 31, so the strips are
	// rows 0 to 13 and 34 to 47, and the box itself shrinks to 28x12 at (18,18).
	return {{QRect(0, 0, 64, 14), background},
		{QRect(0, 34, 64, 14), background},
		{k_box.adjusted(2, 2, -2, -2), k_blue}};
}

TEST(HarnessFrames, DecodesEveryFrameAndPicksFromAFirstFrameAndEveryNth)
{
	const QString clip = makeClip();
	const QList<QImage> all = decodeFrames(clip);
	ASSERT_EQ(all.size(), 10);
	EXPECT_EQ(all.front().size(), QSize(64, 48));
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(mismatch(all[i], scene(i < 5 ? k_grey : k_red)), "") << "frame " << i;

	// The arguments are the step, the greatest number of frames (0 for no limit) and the first
	// frame, so this takes frames 5, 6 and 7, all of them red.
	const QList<QImage> tail = decodeFrames(clip, 1, 3, 5);
	ASSERT_EQ(tail.size(), 3);
	for (const QImage &frame : tail)
		EXPECT_EQ(mismatch(frame, scene(k_red)), "");

	// Frames 1, 3, 5, 7 and 9.
	const QList<QImage> odd = decodeFrames(clip, 2, 0, 1);
	ASSERT_EQ(odd.size(), 5);
	// Index 1 is frame 3, the last grey one picked, and index 2 is frame 5, the first red one.
	EXPECT_EQ(mismatch(odd[1], scene(k_grey)), "");
	EXPECT_EQ(mismatch(odd[2], scene(k_red)), "");

	// rfind() with position 0 can match at the very start and nowhere else, so this tests the
	// prefix and leaves the rest of the message open.
	EXPECT_EQ(firstMismatch(all, scene(k_grey)).rfind("frame 5 of 10: ", 0), 0u)
		<< firstMismatch(all, scene(k_grey));
	EXPECT_TRUE(decodeFrames(makeTempDir() + "/missing.mkv").isEmpty());
	EXPECT_EQ(firstMismatch({}, scene(k_grey)), "no frames");
}

TEST(HarnessFrames, AMismatchNamesTheAreaItsColourAndTheShareOff)
{
	QImage frame(100, 100, QImage::Format_RGB888);
	frame.fill(k_grey);
	EXPECT_EQ(mismatch(frame, {{QRect(0, 0, 100, 100), k_grey}}), "");
	EXPECT_EQ(mismatch(frame, {{QRect(10, 10, 20, 20), k_blue}}),
		  "(10,10 20x20) should be #2060c0, is #d1d1d1 on average with 100.0% off; ");
	EXPECT_EQ(mismatch(frame, {{QRect(200, 200, 5, 5), k_grey}}), "area outside the frame; ");
	EXPECT_EQ(mismatch(QImage(), {{QRect(0, 0, 1, 1), k_grey}}), "no frame");

	// A small wrong patch passes under the share of strays, a larger one not.
	QPainter(&frame).fillRect(QRect(0, 0, 10, 10), Qt::black);
	// The patch is 100 of 10000 pixels, 1% against the 2% allowed, and black pulls the mean down
	// by 209 x 0.01, about 2, where 8 is allowed.
	EXPECT_EQ(mismatch(frame, {{QRect(0, 0, 100, 100), k_grey}}, 16, 0.02), "")
		<< "1% off, and the mean within half the tolerance";
	// Now 400 pixels, or 4%, are off, which is over the 2% allowed, and the mean drops by about
	// 8.4, past 8 as well.
	QPainter(&frame).fillRect(QRect(0, 0, 20, 20), Qt::black);
	EXPECT_NE(mismatch(frame, {{QRect(0, 0, 100, 100), k_grey}}, 16, 0.02), "");
	// Within the tolerance is no stray.
	QImage near(10, 10, QImage::Format_RGB888);
	// Red is 225 and green 193, each 16 from the 209 expected. At tolerance 16 no pixel is a
	// stray, but the mean may be off by 8 at most; at 32 it may be off by 16, so a difference
	// equal to the limit passes.
	near.fill(QColor(0xD1 + 16, 0xD1 - 16, 0xD1));
	EXPECT_NE(mismatch(near, {{QRect(0, 0, 10, 10), k_grey}}, 16), "") << "the mean is further than half";
	EXPECT_EQ(mismatch(near, {{QRect(0, 0, 10, 10), k_grey}}, 32), "");
}

TEST(HarnessFrames, TheDifferingShareCountsPixelsApartAndSizesThatDiffer)
{
	QImage a(10, 10, QImage::Format_RGB888);
	a.fill(k_grey);
	QImage b = a.copy();
	EXPECT_DOUBLE_EQ(differingShare(a, b), 0.0);
	QPainter(&b).fillRect(QRect(0, 0, 10, 5), k_blue);
	EXPECT_DOUBLE_EQ(differingShare(a, b), 0.5);
	// Images of different sizes, an empty one included, count as wholly different even where the
	// colour is the same.
	EXPECT_DOUBLE_EQ(differingShare(a, a.scaled(5, 5)), 1.0);
	EXPECT_DOUBLE_EQ(differingShare(a, QImage()), 1.0);
}

} // namespace
