// Animated PNG played through FFmpeg: frames, their delays and the looping.

#include <libwidgetkit/VTOApngLabel.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Four frames, 56 x 28: a white quarter steps right over blue, shown for
// 100, 150, 200 and 250 ms.
QString fixture()
{
	return vto::test::sourceDir() + "/velto-ui/main/resources/images/add-source-view/timer.png";
}

const QRgb k_white = qRgba(255, 255, 255, 255);
const QRgb k_blue = qRgba(0x25, 0x8e, 0xdd, 255);

class ApngLabel : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
};

TEST_F(ApngLabel, DecodesEveryFrameWithItsDelay)
{
	VTOApngLabel label;
	ASSERT_TRUE(label.setFileName(fixture()));
	ASSERT_EQ(label.frameCount(), 4);
	EXPECT_EQ(
		(std::vector<int>{label.frameDelay(0), label.frameDelay(1), label.frameDelay(2), label.frameDelay(3)}),
		(std::vector<int>{100, 150, 200, 250}));
	EXPECT_EQ(label.frameDelay(4), 0);
	EXPECT_EQ(label.currentFrameNumber(), 0);
	EXPECT_FALSE(label.isRunning());
	const QImage first = label.currentImage();
	ASSERT_EQ(first.size(), QSize(56, 28));
	EXPECT_EQ(first.pixel(3, 10), k_white);
	EXPECT_EQ(first.pixel(20, 10), k_blue);
	EXPECT_FALSE(label.pixmap().isNull());
}

TEST_F(ApngLabel, PlaysInOrderWithTheFilesDelaysAndLoops)
{
	VTOApngLabel label;
	ASSERT_TRUE(label.setFileName(fixture()));
	QSignalSpy frames(&label, &VTOApngLabel::frameChanged);
	QElapsedTimer clock;
	clock.start();
	label.start();
	// 0 at once, then 1, 2, 3 and round to 0 again.
	ASSERT_TRUE(vto::test::waitUntil([&] { return frames.size() >= 5; }, 5s));
	const qint64 elapsed = clock.elapsed();
	QList<int> order;
	for (const auto &args : frames)
		order.append(args[0].toInt());
	EXPECT_EQ(order.mid(0, 5), (QList<int>{0, 1, 2, 3, 0}));
	EXPECT_GE(elapsed, 700 - 20); // every frame was held for its delay
	EXPECT_EQ(label.currentImage().pixel(3, 10), k_white);

	label.stop();
	EXPECT_FALSE(label.isRunning());
}

TEST_F(ApngLabel, UnreadableDataLeavesNoFrames)
{
	QFile file(fixture());
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const QByteArray bytes = file.readAll();
	const struct {
		const char *name;
		QByteArray data;
	} cases[] = {
		{"empty", QByteArray()},
		{"not a picture", QByteArray("hello, this is text and no PNG at all")},
		{"signature only", bytes.left(8)},
	};
	for (const auto &c : cases) {
		VTOApngLabel label;
		ASSERT_TRUE(label.setFileName(fixture()));
		EXPECT_FALSE(label.setData(c.data)) << c.name;
		EXPECT_EQ(label.frameCount(), 0) << c.name;
		EXPECT_TRUE(label.currentImage().isNull()) << c.name;
		label.start(); // nothing to play
		EXPECT_FALSE(label.isRunning()) << c.name;
	}
	VTOApngLabel missing;
	EXPECT_FALSE(missing.setFileName(vto::test::tempHome() + "/no-such.png"));
}

TEST_F(ApngLabel, StillPngIsOneFrameThatDoesNotTick)
{
	QImage still(8, 4, QImage::Format_RGBA8888);
	still.fill(QColor(10, 20, 30));
	QByteArray png;
	QBuffer buffer(&png);
	buffer.open(QIODevice::WriteOnly);
	ASSERT_TRUE(still.save(&buffer, "PNG"));

	VTOApngLabel label;
	ASSERT_TRUE(label.setData(png));
	ASSERT_EQ(label.frameCount(), 1);
	EXPECT_EQ(label.currentImage().pixel(0, 0), qRgba(10, 20, 30, 255));
	QSignalSpy frames(&label, &VTOApngLabel::frameChanged);
	label.start();
	EXPECT_EQ(frames.size(), 1);
}

} // namespace
