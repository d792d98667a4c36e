// The busy indicators: the eight-frame spinner with its text and the turning
// picture on its dark box.

#include "channels/ChannelsDataApi/LoadingFrame.h"
#include "channels/ChannelsDataApi/VTOAddingFrame.h"

#include <harness/test-env.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Eight frames, each one flat colour, so a shown frame is known by its pixel.
const QColor k_frame_colours[8] = {
	QColor(0xd0, 0x20, 0x20), QColor(0x20, 0xd0, 0x20), QColor(0x20, 0x20, 0xd0), QColor(0xd0, 0xd0, 0x20),
	QColor(0xd0, 0x20, 0xd0), QColor(0x20, 0xd0, 0xd0), QColor(0x80, 0x40, 0x10), QColor(0x10, 0x40, 0x80),
};

// Writes the pictures numbered 1 to 8 and returns their path with %1 left in place, the form in
// which setSourceIconPath takes it; the spinner fills in the frame number.
QString writeFrames()
{
	const QString dir = vto::test::makeTempDir("frames");
	for (int i = 0; i < 8; ++i) {
		const QString svg =
			QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
				       "<rect width=\"24\" height=\"24\" fill=\"%1\"/></svg>")
				.arg(k_frame_colours[i].name());
		EXPECT_TRUE(vto::test::writeFile(dir + QStringLiteral("/frame-%1.svg").arg(i + 1), svg.toUtf8()));
	}
	return dir + QStringLiteral("/frame-%1.svg");
}

// The frame number a label shows, 0 for none or an unknown picture.
int shownFrame(const QLabel *label)
{
	// A label without a picture gives a null image, which has to be sorted out before a pixel is
	// read.
	const QImage image = label->pixmap().toImage();
	if (image.isNull())
		return 0;
	// The middle pixel is enough, as a frame has one flat colour and scaling does not change it.
	// The comparison is exact.
	const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
	for (int i = 0; i < 8; ++i)
		if (c == k_frame_colours[i])
			return i + 1;
	return 0;
}

class IndicatorTest : public testing::Test {
protected:
	// Widgets need the application object, so it is asked for before a test builds its first one.
	void SetUp() override { vto::test::app(); }
};

TEST_F(IndicatorTest, SpinnerShowsFrameOneAtOnceAndAgainAtTheNinthFrame)
{
	const QString pattern = writeFrames();
	VTOAddingFrame frame;
	auto *pix = frame.findChild<QLabel *>("PixLabel");
	auto *timer = frame.findChild<QTimer *>("frameTimer");
	ASSERT_NE(pix, nullptr);
	ASSERT_NE(timer, nullptr);

	frame.setSourceIconPath(pattern);
	EXPECT_EQ(shownFrame(pix), 1);
	// The picture is 24 logical pixels, counted in device pixels here: 48 x 48 at a ratio of 2.
	EXPECT_EQ(pix->pixmap().size(), QSize(24, 24) * pix->devicePixelRatioF());

	// Connected after the frame's own slot: sees what each tick showed.
	std::vector<int> shown;
	QObject::connect(timer, &QTimer::timeout, &frame, [&] { shown.push_back(shownFrame(pix)); });
	frame.startTimer(5);
	EXPECT_TRUE(frame.isTimerActive());
	ASSERT_TRUE(vto::test::waitUntil([&] { return shown.size() >= 9; }, 5s));
	frame.stopTimer();
	EXPECT_FALSE(frame.isTimerActive());
	// More ticks than nine may have come in before the timer was stopped; the extra ones are cut
	// off.
	shown.resize(9);
	// Frame 1 was shown before the timer started, so the first tick gives 2, the seventh 8, the
	// eighth wraps to 1 and the ninth gives 2.
	EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 1, 2}));
}

TEST_F(IndicatorTest, SpinnerTextIsHiddenWhileEmpty)
{
	VTOAddingFrame frame;
	auto *text = frame.findChild<QLabel *>("TextLabel");
	ASSERT_NE(text, nullptr);
	// The text is emptied again after it was shown, so hiding is tested as a change and not just
	// as the starting state.
	const struct {
		QString content;
		bool visible;
	} steps[] = {{"", false}, {"Adding channels", true}, {"", false}, {"Going live", true}};
	for (const auto &step : steps) {
		SCOPED_TRACE(step.content.toStdString());
		frame.setContent(step.content);
		// The frame itself is never shown here, so visibility is asked relative to it; isVisible
		// would be false in all steps.
		EXPECT_EQ(text->isVisibleTo(&frame), step.visible);
		if (step.visible) {
			EXPECT_EQ(text->text().toStdString(), step.content.toStdString());
		}
	}
}

TEST_F(IndicatorTest, LanguageChangeKeepsTheSpinnersTextAndFrame)
{
	const QString pattern = writeFrames();
	VTOAddingFrame frame;
	auto *text = frame.findChild<QLabel *>("TextLabel");
	auto *pix = frame.findChild<QLabel *>("PixLabel");
	frame.setContent("Going live");
	frame.setSourceIconPath(pattern);
	QEvent change(QEvent::LanguageChange);
	QCoreApplication::sendEvent(&frame, &change);
	EXPECT_EQ(text->text().toStdString(), "Going live");
	EXPECT_EQ(shownFrame(pix), 1);
	EXPECT_EQ(frame.windowTitle().toStdString(), "Frame");

	LoadingFrame loading;
	auto *icon = loading.findChild<QLabel *>("LoadingIconLabel");
	auto *tip = loading.findChild<QLabel *>("TipLabel");
	loading.setImage(QStringLiteral(":/resource/images/loading/loading-1.svg"));
	// The picture is turned once before the event, so there is a drawn pixmap that the language
	// change could lose.
	loading.next();
	ASSERT_FALSE(icon->pixmap().isNull());
	QCoreApplication::sendEvent(&loading, &change);
	EXPECT_FALSE(icon->pixmap().isNull());
	EXPECT_EQ(tip->text().toStdString(), "Loading");
}

TEST_F(IndicatorTest, TurningPictureWithoutALoadableImageDoesNotTurn)
{
	const QString dir = vto::test::makeTempDir("turning");
	const QString good = dir + "/good.png";
	QImage picture(16, 16, QImage::Format_ARGB32);
	picture.fill(QColor(200, 100, 50));
	ASSERT_TRUE(picture.save(good));
	// This path is handed out but no file is written to it, unlike broken.png, which exists and
	// cannot be decoded.
	const QString bad = dir + "/missing.png";
	ASSERT_TRUE(vto::test::writeFile(dir + "/broken.png", "not a picture"));

	const struct {
		const char *name;
		QString before;
		QString file;
		bool turns;
	} cases[] = {
		{"missing file", {}, bad, false},
		{"unreadable file", {}, dir + "/broken.png", false},
		{"missing file after a good one keeps the good one", good, bad, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		LoadingFrame frame;
		auto *icon = frame.findChild<QLabel *>("LoadingIconLabel");
		auto *timer = frame.findChild<QTimer *>("turnTimer");
		ASSERT_NE(icon, nullptr);
		ASSERT_NE(timer, nullptr);
		// The first two cases begin without any picture; the third loads a good one that the
		// failed load afterwards must not throw away.
		if (!c.before.isEmpty())
			frame.setImage(c.before);
		// Connected after the frame's own slot: the angle each tick left.
		std::vector<int> angles;
		QObject::connect(timer, &QTimer::timeout, &frame, [&] { angles.push_back(frame.angle()); });
		frame.startLoading(c.file, 5);
		// The timer runs even when nothing could be loaded, so the failing cases still tick and
		// can show that the angle stays at 0.
		EXPECT_TRUE(frame.isRunning());
		ASSERT_TRUE(vto::test::waitUntil([&] { return angles.size() >= 5; }, 5s));
		angles.resize(5);
		// startLoading turns once at once, each tick once more.
		const std::vector<int> want =
			c.turns ? std::vector<int>{120, 180, 240, 300, 0} : std::vector<int>(5, 0);
		EXPECT_EQ(angles, want);
		EXPECT_EQ(icon->pixmap().isNull(), !c.turns);
	}
}

TEST_F(IndicatorTest, SixTurnsBringThePictureBack)
{
	// A 21 x 21 picture, transparent but for a 5 x 5 block centred at (10, 3).
	QImage picture(21, 21, QImage::Format_ARGB32);
	picture.fill(Qt::transparent);
	const QPointF block(10, 3);
	for (int y = 1; y <= 5; ++y)
		for (int x = 8; x <= 12; ++x)
			picture.setPixelColor(x, y, QColor(220, 30, 30));
	const QString file = vto::test::makeTempDir("turning") + "/marker.png";
	ASSERT_TRUE(picture.save(file));

	LoadingFrame frame;
	auto *icon = frame.findChild<QLabel *>("LoadingIconLabel");
	ASSERT_NE(icon, nullptr);
	frame.setImage(file);
	frame.next();
	ASSERT_EQ(frame.angle(), 60);
	const QImage first = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
	// The turned picture keeps the size of the original, which the pixel positions worked out
	// below depend on.
	ASSERT_EQ(first.size(), picture.size());

	// Turned clockwise (y points down) by 60 degrees about the centre (10, 10),
	// the picture set one pixel up and left.
	const double a = 60.0 * M_PI / 180.0;
	// The offset from the centre is (10 - 10 - 1, 3 - 10 - 1) = (-1, -8). Turned by 60 degrees it
	// lands at about (16.4, 5.1), so pixel (16, 5) is read.
	const QPointF d = block - QPointF(10, 10) - QPointF(1, 1);
	const QPointF moved(10 + d.x() * std::cos(a) - d.y() * std::sin(a),
			    10 + d.x() * std::sin(a) + d.y() * std::cos(a));
	EXPECT_GT(first.pixelColor(moved.toPoint()).alpha(), 200) << moved.x() << "," << moved.y();
	EXPECT_EQ(first.pixelColor(moved.toPoint()).red(), 220);
	// The place where the block was must be nearly empty now, so a copy of the picture drawn
	// without turning is noticed.
	EXPECT_LT(first.pixelColor(block.toPoint()).alpha(), 50);

	// From 60 degrees the six turns go through 120, 180, 240, 300 and 0 back to 60. The images can
	// match exactly because each turn starts from the loaded picture; turning the last result
	// again would blur it.
	for (int i = 1; i <= 6; ++i) {
		frame.next();
		const QImage now = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
		if (i < 6)
			EXPECT_NE(now, first) << "after " << i << " more turns";
		else
			EXPECT_EQ(now, first);
	}
	EXPECT_EQ(frame.angle(), 60);
}

TEST_F(IndicatorTest, TurningPictureSitsOnATranslucentDarkBox)
{
	LoadingFrame frame;
	frame.resize(102, 44);
	QImage box(frame.size(), QImage::Format_ARGB32_Premultiplied);
	box.fill(Qt::transparent);
	// The empty flags leave out the window background and the child widgets, so the image holds
	// only what the frame paints itself.
	frame.render(&box, QPoint(), QRegion(), QWidget::RenderFlags());
	const QColor inside = box.pixelColor(51, 22);
	EXPECT_NEAR(inside.alpha(), 150, 1);
	// Premultiplied storage rounds the colour: 10 x 150 / 255 is kept as 6 and reads back as about
	// 10, and one step more or less moves it by nearly 2.
	EXPECT_NEAR(inside.red(), 10, 2);
	EXPECT_NEAR(inside.green(), 10, 2);
	EXPECT_NEAR(inside.blue(), 10, 2);
	EXPECT_TRUE(frame.testAttribute(Qt::WA_TranslucentBackground));
}

} // namespace
