// Animated PNG played through FFmpeg: frames, their delays and the looping.

#include <libwidgetkit/VTOApngLabel.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>

#include <chrono>
#include <map>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

using namespace std::chrono_literals;

namespace {

struct FixtureFrame {
	QRgb color;
	int delayCs; // hundredths of a second
};

// Writes an animated PNG of solid frames with FFmpeg's own encoder and
// muxer, so the label is checked against another writer than the one that
// made the shipped pictures. plays: 0 for ever.
bool write_apng(const QString &path, const QSize &size, const std::vector<FixtureFrame> &frames, int plays)
{
	// Each failing step returns false and leaves the clean-up to the guards, which run in reverse
	// order: packet, encoder, then the output with its file.
	AVFormatContext *out = nullptr;
	if (avformat_alloc_output_context2(&out, nullptr, "apng", path.toUtf8().constData()) < 0)
		return false;
	std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> outGuard(out, [](AVFormatContext *c) {
		// Freeing the format context does not close its file, so that is done first; pb is still
		// null if a step before avio_open failed.
		if (c->pb)
			avio_closep(&c->pb);
		avformat_free_context(c);
	});
	const AVCodec *codec = avcodec_find_encoder_by_name("apng");
	if (!codec)
		return false;
	AVCodecContext *enc = avcodec_alloc_context3(codec);
	std::unique_ptr<AVCodecContext, void (*)(AVCodecContext *)> encGuard(
		enc, [](AVCodecContext *c) { avcodec_free_context(&c); });
	enc->width = size.width();
	enc->height = size.height();
	// RGBA stored losslessly lets the cases compare pixels for equality.
	enc->pix_fmt = AV_PIX_FMT_RGBA;
	// One tick is a hundredth of a second, so delayCs serves as a duration and adds up to
	// timestamps without conversion.
	enc->time_base = AVRational{1, 100};
	if (avcodec_open2(enc, codec, nullptr) < 0)
		return false;
	AVStream *stream = avformat_new_stream(out, nullptr);
	if (!stream || avcodec_parameters_from_context(stream->codecpar, enc) < 0)
		return false;
	stream->time_base = enc->time_base;
	// The muxer gives the last frame the delay before it unless told.
	if (frames.empty() || av_opt_set_int(out->priv_data, "plays", plays, 0) < 0 ||
	    av_opt_set_q(out->priv_data, "final_delay", AVRational{frames.back().delayCs, 100}, 0) < 0)
		return false;
	if (avio_open(&out->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE) < 0 ||
	    avformat_write_header(out, nullptr) < 0)
		return false;

	AVPacket *packet = av_packet_alloc();
	std::unique_ptr<AVPacket, void (*)(AVPacket *)> packetGuard(packet, [](AVPacket *p) { av_packet_free(&p); });
	// The encoder holds a frame back to choose how the next one blends.
	std::map<int64_t, int> durations;
	// Writes each packet the encoder has ready. Any non-zero code ends the loop, be it a need for
	// more input or the end of the stream, so only a failed write gives false.
	auto drain = [&]() {
		while (avcodec_receive_packet(enc, packet) == 0) {
			packet->stream_index = stream->index;
			// A packet can come out after a later frame went in, so its duration is looked up by
			// timestamp and not taken from the current frame.
			packet->duration = durations[packet->pts];
			// Writing the header may have changed the stream's time base. This converts the
			// duration too, so it has to follow the line above.
			av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
			if (av_interleaved_write_frame(out, packet) < 0)
				return false;
		}
		return true;
	};
	int64_t pts = 0;
	for (const auto &f : frames) {
		// A new frame each round, as the encoder may still hold the buffer of the one before.
		AVFrame *frame = av_frame_alloc();
		std::unique_ptr<AVFrame, void (*)(AVFrame *)> frameGuard(frame, [](AVFrame *x) { av_frame_free(&x); });
		frame->width = size.width();
		frame->height = size.height();
		frame->format = AV_PIX_FMT_RGBA;
		if (av_frame_get_buffer(frame, 0) < 0)
			return false;
		for (int y = 0; y < size.height(); ++y)
			for (int x = 0; x < size.width(); ++x) {
				// Rows may be padded, so the row step is linesize and not width * 4.
				uint8_t *px = frame->data[0] + y * frame->linesize[0] + x * 4;
				px[0] = uint8_t(qRed(f.color));
				px[1] = uint8_t(qGreen(f.color));
				px[2] = uint8_t(qBlue(f.color));
				px[3] = uint8_t(qAlpha(f.color));
			}
		frame->pts = pts;
		durations[pts] = f.delayCs;
		// With delays 3, 6 and 9 the frames start at 0, 3 and 9, and durations holds 3, 6 and 9
		// under those keys.
		pts += f.delayCs;
		if (avcodec_send_frame(enc, frame) < 0 || !drain())
			return false;
	}
	// A null frame tells the encoder that the input has ended, and the drain after it fetches the
	// frame held back.
	if (avcodec_send_frame(enc, nullptr) < 0 || !drain())
		return false;
	return av_write_trailer(out) == 0;
}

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
	// One past the last frame answers 0.
	EXPECT_EQ(label.frameDelay(4), 0);
	EXPECT_EQ(label.currentFrameNumber(), 0);
	EXPECT_FALSE(label.isRunning());
	const QImage first = label.currentImage();
	ASSERT_EQ(first.size(), QSize(56, 28));
	// A quarter of 56 pixels is 14, so x = 3 lies in the white part of the first frame and x = 20
	// in the blue.
	EXPECT_EQ(first.pixel(3, 10), k_white);
	EXPECT_EQ(first.pixel(20, 10), k_blue);
	EXPECT_FALSE(label.pixmap().isNull());
}

TEST_F(ApngLabel, PlaysInOrderWithTheFilesDelaysAndLoops)
{
	VTOApngLabel label;
	ASSERT_TRUE(label.setFileName(fixture()));
	// Attached before start, which reports frame 0 at once.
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
	// Further frames may arrive before the check, so only the first five are compared.
	EXPECT_EQ(order.mid(0, 5), (QList<int>{0, 1, 2, 3, 0}));
	// From the first signal to the fifth, the four delays add up to 100 + 150 + 200 + 250 = 700
	// ms; 20 ms are allowed for timers that fire early.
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
		// A good picture goes in first, so the failed load has to drop its four frames and not
		// merely leave an empty label empty.
		ASSERT_TRUE(label.setFileName(fixture()));
		EXPECT_FALSE(label.setData(c.data)) << c.name;
		EXPECT_EQ(label.frameCount(), 0) << c.name;
		EXPECT_TRUE(label.currentImage().isNull()) << c.name;
		label.start(); // nothing to play
		EXPECT_FALSE(label.isRunning()) << c.name;
	}
	VTOApngLabel missing;
	// Fails at opening the file, before there is any data to decode.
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
	// Read without running the event loop, so the one signal came from within start.
	EXPECT_EQ(frames.size(), 1);
}

// Three different delays, 30, 60 and 90 ms, so a delay given to the wrong frame is noticed. One
// round takes 180 ms.
const std::vector<FixtureFrame> k_three = {
	{qRgba(200, 30, 40, 255), 3},
	{qRgba(20, 180, 60, 255), 6},
	{qRgba(10, 40, 220, 255), 9},
};

QList<int> frame_order(const QSignalSpy &spy)
{
	QList<int> order;
	for (const auto &args : spy)
		order.append(args[0].toInt());
	return order;
}

TEST_F(ApngLabel, GeneratedFixtureGivesItsFramesDelaysAndPlays)
{
	const struct {
		int plays;
		// Endless is 0 in the file but -1 in the label; other counts are the same in both.
		int loopCount;
	} cases[] = {{0, -1}, {1, 1}, {3, 3}};
	for (const auto &c : cases) {
		const QString path = vto::test::makeTempDir() + "/three.png";
		ASSERT_TRUE(write_apng(path, QSize(16, 8), k_three, c.plays)) << c.plays;
		VTOApngLabel label;
		ASSERT_TRUE(label.setFileName(path)) << c.plays;
		ASSERT_EQ(label.frameCount(), 3) << c.plays;
		EXPECT_EQ(label.fileLoopCount(), c.loopCount) << c.plays;
		// No count was set on the label, so the file's own applies.
		EXPECT_EQ(label.loopCount(), c.loopCount) << c.plays;
		// Hundredths of a second become milliseconds: 3 gives 30.
		for (int i = 0; i < 3; ++i)
			EXPECT_EQ(label.frameDelay(i), k_three[size_t(i)].delayCs * 10) << c.plays << " frame " << i;
		EXPECT_EQ(label.currentImage().size(), QSize(16, 8));
		EXPECT_EQ(label.currentImage().pixel(5, 5), k_three[0].color) << c.plays;
	}
}

TEST_F(ApngLabel, PlaysAsOftenAsTheFileSaysThenHoldsTheLastFrame)
{
	for (int plays : {1, 2}) {
		const QString path = vto::test::makeTempDir() + "/three.png";
		ASSERT_TRUE(write_apng(path, QSize(16, 8), k_three, plays));
		VTOApngLabel label;
		ASSERT_TRUE(label.setFileName(path));
		QSignalSpy frames(&label, &VTOApngLabel::frameChanged);
		QSignalSpy finished(&label, &VTOApngLabel::finished);
		label.start();
		ASSERT_TRUE(vto::test::waitUntil([&] { return finished.size() == 1; }, 5s)) << plays;
		QList<int> expected;
		// Two plays give 0, 1, 2, 0, 1, 2.
		for (int i = 0; i < plays; ++i)
			expected << 0 << 1 << 2;
		EXPECT_EQ(frame_order(frames), expected) << plays;
		EXPECT_FALSE(label.isRunning()) << plays;
		// The last frame stays up, with no jump back to frame 0.
		EXPECT_EQ(label.currentFrameNumber(), 2) << plays;
		EXPECT_EQ(label.currentImage().pixel(5, 5), k_three[2].color) << plays;

		// Started again, it plays its count again.
		frames.clear();
		label.start();
		ASSERT_TRUE(vto::test::waitUntil([&] { return finished.size() == 2; }, 5s)) << plays;
		EXPECT_EQ(frame_order(frames), expected) << plays;
	}
}

TEST_F(ApngLabel, EndlessFileLoopsUntilALoopCountIsSet)
{
	const QString path = vto::test::makeTempDir() + "/three.png";
	ASSERT_TRUE(write_apng(path, QSize(16, 8), k_three, 0));
	VTOApngLabel label;
	ASSERT_TRUE(label.setFileName(path));
	QSignalSpy frames(&label, &VTOApngLabel::frameChanged);
	QSignalSpy finished(&label, &VTOApngLabel::finished);
	label.start();
	// Eight frames are two full rounds and two more, which shows that the label goes on past the
	// first repeat.
	ASSERT_TRUE(vto::test::waitUntil([&] { return frames.size() >= 8; }, 5s));
	EXPECT_EQ(frame_order(frames).mid(0, 8), (QList<int>{0, 1, 2, 0, 1, 2, 0, 1}));
	EXPECT_TRUE(finished.isEmpty());
	EXPECT_TRUE(label.isRunning());

	// Set while the label still plays. The start below begins again at frame 0, so one round of 0,
	// 1, 2 is expected.
	label.setLoopCount(1);
	frames.clear();
	label.start();
	ASSERT_TRUE(vto::test::waitUntil([&] { return finished.size() == 1; }, 5s));
	EXPECT_EQ(frame_order(frames), (QList<int>{0, 1, 2}));

	// The override holds for the next picture; 0 gives the file its say again.
	const QString once = vto::test::makeTempDir() + "/once.png";
	ASSERT_TRUE(write_apng(once, QSize(16, 8), k_three, 1));
	label.setLoopCount(-1);
	ASSERT_TRUE(label.setFileName(once));
	EXPECT_EQ(label.loopCount(), -1);
	frames.clear();
	label.start();
	// The file asks for a single play of three frames, so a fifth frame shows that the override
	// won.
	ASSERT_TRUE(vto::test::waitUntil([&] { return frames.size() >= 5; }, 5s));
	// That one signal is from the run with a count of 1 above; the endless run has added none.
	EXPECT_EQ(finished.size(), 1);
	label.setLoopCount(0);
	EXPECT_EQ(label.loopCount(), 1);
}

} // namespace
