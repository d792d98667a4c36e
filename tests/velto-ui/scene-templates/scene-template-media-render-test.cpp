// The preview renderer on the X server's OpenGL: frames fitted with bars,
// padded rows drawn straight, the program rebuilt on a format change only,
// and a clip played through Qt Multimedia.

#include "journal-records.hpp"
#include "scene-templates/VTOMediaRender.h"
#include "scene-templates/VTOSceneTemplateMediaManage.h"

#include <harness/engine.h>
#include <harness/frames.h>
#include <harness/test-env.h>
#include <libwebview/qt-gl-context.h>

#include <gtest/gtest.h>

#include <obs.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

using namespace std::chrono_literals;

namespace {

// An NV12 frame whose left half is black and right half white; the padding
// after each row is white too, so a reader that ignores it slants the edge.
QVideoFrame renderNv12(int width, int height, int *bytesPerLine = nullptr)
{
	QVideoFrame frame(QVideoFrameFormat(QSize(width, height), QVideoFrameFormat::Format_NV12));
	if (!frame.map(QVideoFrame::WriteOnly))
		return {};
	for (int y = 0; y < height; ++y) {
		uchar *row = frame.bits(0) + y * frame.bytesPerLine(0);
		std::memset(row, 235, size_t(frame.bytesPerLine(0)));
		std::memset(row, 16, size_t(width / 2));
	}
	for (int y = 0; y < height / 2; ++y)
		std::memset(frame.bits(1) + y * frame.bytesPerLine(1), 128, size_t(frame.bytesPerLine(1)));
	if (bytesPerLine)
		*bytesPerLine = frame.bytesPerLine(0);
	frame.unmap();
	return frame;
}

QVideoFrame renderBgra(int width, int height, QRgb colour)
{
	QVideoFrame frame(QVideoFrameFormat(QSize(width, height), QVideoFrameFormat::Format_BGRA8888));
	if (!frame.map(QVideoFrame::WriteOnly))
		return {};
	for (int y = 0; y < height; ++y) {
		auto *row = reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0));
		for (int x = 0; x < width; ++x)
			row[x] = colour;
	}
	frame.unmap();
	return frame;
}

// A renderer whose drawing a case can run by hand.
class MediaRenderProbe : public VTOMediaRender {
public:
	using VTOMediaRender::paintGL;
};

// How many records of the journal end with the text.
int renderRecordsEndingWith(const std::string &text)
{
	int count = 0;
	for (const vto::test::Record &record : vto::test::journalRecords()) {
		const std::string message = record.value("message", "");
		count += message.size() >= text.size() &&
			 message.compare(message.size() - text.size(), text.size(), text) == 0;
	}
	return count;
}

class MediaRenderTest : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	// What the renderer drew with the frame.
	QImage draw(VTOMediaRender &render, const QVideoFrame &frame)
	{
		render.onVideoFrame(frame);
		render.repaint();
		return render.grabFramebuffer();
	}
	static bool dark(QRgb pixel) { return qGray(pixel) < 40; }
	static bool bright(QRgb pixel) { return qGray(pixel) > 200; }
};

} // namespace

TEST_F(MediaRenderTest, AFrameFillsOneSideAndLeavesBarsOnTheOther)
{
	const struct {
		QSize widget;
		bool barsAboveAndBelow;
	} cases[] = {{QSize(400, 300), true}, {QSize(300, 400), false}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.barsAboveAndBelow ? "bars above and below" : "bars left and right");
		VTOMediaRender render;
		render.resize(c.widget);
		render.show();
		ASSERT_TRUE(QTest::qWaitForWindowExposed(&render));
		const QImage image = draw(render, renderBgra(1920, 1080, 0xffffffff));
		ASSERT_EQ(image.size(), c.widget * render.devicePixelRatio());
		if (c.barsAboveAndBelow) {
			// 1080/1920 of 400 is 225 of the 300 rows: 37.5 black above and below.
			EXPECT_TRUE(dark(image.pixel(200, 30)));
			EXPECT_TRUE(bright(image.pixel(200, 45)));
			EXPECT_TRUE(bright(image.pixel(200, 255)));
			EXPECT_TRUE(dark(image.pixel(200, 270)));
			EXPECT_TRUE(bright(image.pixel(2, 150))) << "the full width";
			EXPECT_TRUE(bright(image.pixel(397, 150)));
		} else {
			// 300 wide at 16:9 is 168.75 rows: the width is the bound.
			EXPECT_TRUE(dark(image.pixel(150, 100)));
			EXPECT_TRUE(bright(image.pixel(150, 200)));
			EXPECT_TRUE(bright(image.pixel(2, 200)));
		}
	}
}

TEST_F(MediaRenderTest, PaddedRowsDrawStraight)
{
	// 402 pixels a row, which Qt pads to 416 bytes.
	int bytesPerLine = 0;
	const QVideoFrame frame = renderNv12(402, 226, &bytesPerLine);
	ASSERT_GT(bytesPerLine, 402);
	VTOMediaRender render;
	render.resize(402, 226);
	render.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&render));
	const QImage image = draw(render, frame);
	const double scale = render.devicePixelRatio();
	for (int y : {10, 113, 215}) {
		SCOPED_TRACE(y);
		EXPECT_TRUE(dark(image.pixel(int(100 * scale), int(y * scale))));
		EXPECT_TRUE(bright(image.pixel(int(300 * scale), int(y * scale))));
	}
	EXPECT_EQ(render.programBuilds(), 1);

	// A format change builds the program once more; frames of one format
	// reuse it.
	draw(render, renderBgra(402, 226, 0xff2080ff));
	draw(render, renderBgra(200, 100, 0xff2080ff));
	EXPECT_EQ(render.programBuilds(), 2);

	// Frames it cannot draw leave black.
	const QImage thin = draw(render, renderBgra(400, 1, 0xffffffff));
	EXPECT_TRUE(dark(thin.pixel(200, 113)));
}

TEST_F(MediaRenderTest, AClipPlaysThroughTheMediaManager)
{
	QTemporaryDir dir;
	const QString clip = dir.path() + "/clip.mp4";
	QProcess ffmpeg;
	ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
				"color=c=white:size=320x180:rate=25", "-t", "1", "-pix_fmt", "yuv420p", clip});
	ASSERT_TRUE(ffmpeg.waitForFinished(60000));
	ASSERT_TRUE(QFileInfo::exists(clip));

	VTOMediaRender render;
	render.resize(320, 180);
	render.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&render));
	VTOSceneTemplateMediaManage &media = VTOSceneTemplateMediaManage::instance();
	media.playVideo(clip, &render);
	ASSERT_TRUE(render.mediaPlayer());
	EXPECT_TRUE(vto::test::waitUntil([&] { return bright(render.grabFramebuffer().pixel(160, 90)); }, 15s))
		<< "no frame of the clip was drawn";
	media.stopVideo(&render);
	EXPECT_FALSE(render.mediaPlayer());
	media.stopVideo(&render); // nothing plays: nothing to do
}

TEST_F(MediaRenderTest, WithoutAContextItWarnsOnceAndOnceMoreWhenItHasOne)
{
	ASSERT_TRUE(vto::test::startJournal(vto::test::makeTempDir("logs")));
	MediaRenderProbe render;
	render.resize(64, 36);
	render.onVideoFrame(renderBgra(64, 36, 0xffffffff));
	// Never shown: no OpenGL context.
	for (int i = 0; i < 3; ++i)
		render.paintGL();
	EXPECT_EQ(renderRecordsEndingWith("VTOMediaRender::renderFrame: OpenGL functions is not initialized"), 1);
	EXPECT_EQ(renderRecordsEndingWith("VTOMediaRender::renderFrame: OpenGL functions is initialized"), 0);

	render.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&render));
	render.repaint();
	render.repaint();
	EXPECT_EQ(renderRecordsEndingWith("VTOMediaRender::renderFrame: OpenGL functions is initialized"), 1);
	EXPECT_EQ(renderRecordsEndingWith("VTOMediaRender::renderFrame: OpenGL functions is not initialized"), 1);
}

// The renderer draws through a context of its own that it makes current for
// each frame, so the engine entering its graphics on the UI thread between
// frames changes nothing it shows; nor does the hand-back of Qt's context
// between events that a process showing pages has (libwebview/qt-gl-context.h),
// which must leave Qt's context alone while Qt draws.
TEST_F(MediaRenderTest, FramesStillShowAfterTheEngineDrewOnTheUiThreadInAProcessShowingPages)
{
	ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
	struct Engine {
		~Engine() { vto::test::shutdownEngine(); }
	} engine;
	ASSERT_TRUE(vto::test::resetVideo(320, 180));
	vto_release_qt_gl_context_between_events();
	QWidget window;
	window.setGeometry(40, 40, 320, 180);
	auto *render = new VTOMediaRender(&window);
	render->setGeometry(0, 0, 320, 180);
	window.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
	for (const QRgb colour : {0xffe03020u, 0xff20c040u, 0xff3030e0u}) {
		SCOPED_TRACE(colour);
		obs_enter_graphics();
		obs_leave_graphics();
		render->onVideoFrame(renderBgra(320, 180, colour));
		render->update();
		EXPECT_TRUE(vto::test::waitUntil(
			[&] {
				const QImage shown = vto::test::grabOnScreen(&window);
				const QColor seen = shown.isNull() ? QColor() : shown.pixelColor(160, 90);
				return qAbs(seen.red() - qRed(colour)) <= 8 &&
				       qAbs(seen.green() - qGreen(colour)) <= 8 &&
				       qAbs(seen.blue() - qBlue(colour)) <= 8;
			},
			10s));
	}
}
