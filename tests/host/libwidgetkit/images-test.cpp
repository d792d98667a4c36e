// The picture helpers of the channel views: circle masks, centre squares
// and picture files drawn for the screen's pixel ratio.

#include <libwidgetkit/VTOImages.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Atomic because Qt calls a message handler on whichever thread logs the message.
std::atomic<int> g_pixmap_thread_warnings{0};

// While installed it replaces the previous handler, so messages other than the counted ones are
// dropped.
void count_pixmap_warnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
	// Part of the text Qt logs when a pixmap is used on a thread other than the GUI one.
	if (message.contains(QLatin1String("outside the GUI thread")))
		++g_pixmap_thread_warnings;
}

class WidgetKitImages : public testing::Test {
protected:
	void SetUp() override
	{
		// Each case runs in a process of its own under ctest: the first
		// application object of the process draws at twice the size.
		if (!QCoreApplication::instance()) {
			// Qt reads this variable while the application object is being made, so it has to be
			// set before app() is called.
			qputenv("QT_SCALE_FACTOR", "2");
			scaledHere() = true;
		}
		vto::test::app();
		folder = vto::test::makeTempDir("images");
	}

	// Google Test makes a new fixture object for each case, so a static keeps the answer for the
	// whole process. Once set it stays true, as the scale does.
	static bool &scaledHere()
	{
		static bool scaled = false;
		return scaled;
	}

	static qreal ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

	// Left quarter blue, middle half green, right quarter red (along the longer side).
	static QImage bands(int width, int height)
	{
		QImage image(width, height, QImage::Format_ARGB32);
		const bool wide = width >= height;
		const int length = wide ? width : height;
		for (int y = 0; y < height; ++y) {
			for (int x = 0; x < width; ++x) {
				const int along = wide ? x : y;
				// For a length of 40, pixels 0 to 9 are blue, 10 to 29 green and 30 to 39 red.
				const QColor colour = along < length / 4       ? Qt::blue
						      : along < length * 3 / 4 ? Qt::green
									       : Qt::red;
				image.setPixelColor(x, y, colour);
			}
		}
		return image;
	}

	static QImage solid(int width, int height, const QColor &colour)
	{
		QImage image(width, height, QImage::Format_ARGB32);
		image.fill(colour);
		return image;
	}

	// Returns the full path, or an empty string if the file could not be opened or written in
	// full.
	QString write(const QString &name, const QByteArray &bytes) const
	{
		const QString path = QDir(folder).filePath(name);
		QFile file(path);
		if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
			return {};
		return path;
	}

	QString folder;
};

// Pixels well inside the inscribed circle keep the picture, pixels well
// outside are transparent, and the edge has pixels in between.
void expectCircle(const QImage &masked, const QImage &original)
{
	// A failed ASSERT leaves only this function, and the calling case goes on. Here it also keeps
	// pixelColor() below within both pictures.
	ASSERT_EQ(masked.size(), original.size());
	const QImage image = masked.convertToFormat(QImage::Format_ARGB32);
	// For 40x20 the radius is 10 around 20,10, so the circle touches the long sides and leaves the
	// ends clear.
	const double radius = std::min(image.width(), image.height()) / 2.0;
	const double cx = image.width() / 2.0;
	const double cy = image.height() / 2.0;
	int partial = 0;
	for (int y = 0; y < image.height(); ++y) {
		for (int x = 0; x < image.width(); ++x) {
			// Measured from the middle of the pixel, hence the 0.5. In a 40x20 picture, pixel 0,10
			// is about 19.5 from the centre and must be transparent.
			const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
			const QColor pixel = image.pixelColor(x, y);
			// One pixel on either side of the radius is left out of the strict checks, because
			// smoothing may give those pixels any alpha; they are only counted when partly
			// transparent.
			if (distance < radius - 1) {
				ASSERT_EQ(pixel.alpha(), 255) << x << "," << y;
				ASSERT_EQ(pixel.rgb(), original.pixelColor(x, y).rgb()) << x << "," << y;
			} else if (distance > radius + 1) {
				ASSERT_EQ(pixel.alpha(), 0) << x << "," << y;
			} else if (pixel.alpha() > 0 && pixel.alpha() < 255) {
				++partial;
			}
		}
	}
	EXPECT_GT(partial, 0) << "the edge is not antialiased";
}

TEST_F(WidgetKitImages, CircleMaskKeepsTheInscribedCircleOnly)
{
	// Pictures made for a dense screen (ratio above 1) are masked over all
	// their pixels too, and keep their ratio.
	for (const qreal ratio : {1.0, 1.5, 2.0}) {
		// A square, a wide picture and a tall one with odd sides, whose centre falls in the middle
		// of a pixel.
		for (const QSize size : {QSize(40, 40), QSize(40, 20), QSize(15, 31)}) {
			SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " @" << ratio);
			QImage original = bands(size.width(), size.height());
			// At ratio 2 a 40x40 picture is 20x20 in logical units. expectCircle works in pixels,
			// so a mask drawn to the logical size would fail it.
			original.setDevicePixelRatio(ratio);
			const QImage masked = vto_shared_circle_mask_image(original);
			expectCircle(masked, original);
			EXPECT_EQ(masked.devicePixelRatio(), ratio);
			const QPixmap pixmap = vto_shared_circle_mask_image(QPixmap::fromImage(original));
			EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
			expectCircle(pixmap.toImage(), original);
		}
	}
	// A null picture comes back null in both forms.
	EXPECT_TRUE(vto_shared_circle_mask_image(QImage()).isNull());
	EXPECT_TRUE(vto_shared_circle_mask_image(QPixmap()).isNull());
}

TEST_F(WidgetKitImages, CubeIsTheCentredSquareOfTheShorterSide)
{
	struct Case {
		QSize size;
		QSize expected;
	};
	// For 40x20 the centred square covers x 10 to 29, exactly the green band. A cut one pixel off
	// would bring in blue or red.
	for (const Case &c : {Case{{40, 20}, {20, 20}}, Case{{20, 40}, {20, 20}}, Case{{24, 24}, {24, 24}}}) {
		SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
		const QImage original = bands(c.size.width(), c.size.height());
		const QImage cube = vto_shared_get_cube_pix(original);
		const QImage cube_of_pixmap = vto_shared_get_cube_pix(QPixmap::fromImage(original)).toImage();
		ASSERT_EQ(cube.size(), c.expected);
		ASSERT_EQ(cube_of_pixmap.size(), c.expected);
		if (c.size.width() == c.size.height()) {
			// A square picture holds all three bands, so the green check does not apply; it must
			// come back unchanged.
			EXPECT_EQ(cube, original);
			continue;
		}
		// The middle half of the longer side is all green.
		for (int y = 0; y < cube.height(); ++y)
			for (int x = 0; x < cube.width(); ++x) {
				ASSERT_EQ(cube.pixelColor(x, y), QColor(Qt::green)) << x << "," << y;
				ASSERT_EQ(cube_of_pixmap.pixelColor(x, y), QColor(Qt::green)) << x << "," << y;
			}
	}
}

TEST_F(WidgetKitImages, ImageFormsRunOnWorkerThreadsWithoutPixmaps)
{
	const QImage original = bands(40, 20);
	// Worked out on this thread first, as the reference the workers compare with.
	const QImage expected_mask = vto_shared_circle_mask_image(original);
	const QImage expected_cube = vto_shared_get_cube_pix(original);
	// Reset before the handler goes in, so only messages from the workers' run are counted.
	g_pixmap_thread_warnings = 0;
	const QtMessageHandler previous = qInstallMessageHandler(count_pixmap_warnings);
	std::atomic<int> mismatches{0};
	std::vector<std::thread> workers;
	for (int t = 0; t < 4; ++t) {
		// The lambda takes everything by reference. The workers only read the pictures, and they
		// are joined before those locals go away.
		workers.emplace_back([&] {
			for (int i = 0; i < 25; ++i) {
				if (vto_shared_circle_mask_image(original) != expected_mask ||
				    vto_shared_get_cube_pix(original) != expected_cube)
					++mismatches;
			}
		});
	}
	for (std::thread &worker : workers)
		worker.join();
	// Put back only after the joins, so that no worker can log past the counting handler.
	qInstallMessageHandler(previous);
	EXPECT_EQ(mismatches.load(), 0);
	EXPECT_EQ(g_pixmap_thread_warnings.load(), 0);
}

TEST_F(WidgetKitImages, PictureFilesAreDrawnForTheScreensPixelRatio)
{
	// The ratio is certain only if this process set the scale itself; otherwise the case works
	// with whatever the screen reports.
	if (scaledHere()) {
		EXPECT_EQ(ratio(), 2.0);
	}
	const qreal r = ratio();
	const QString svg =
		write("ring.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' "
				  "viewBox='0 0 10 10'><rect width='10' height='10' fill='#ff0000'/></svg>");
	// Twice as wide as high, while the size asked for is square: the pixmap must still be the full
	// 24x24.
	QImage png_source = solid(10, 5, QColor(0, 0, 255));
	const QString png = QDir(folder).filePath("avatar.png");
	ASSERT_TRUE(png_source.save(png));

	struct Case {
		const char *name;
		QString path;
		QColor colour;
	};
	for (const Case &c : {Case{"svg", svg, QColor(255, 0, 0)}, Case{"png", png, QColor(0, 0, 255)}}) {
		const QPixmap pixmap = vto_load_pixmap(c.path, QSize(24, 24));
		ASSERT_FALSE(pixmap.isNull()) << c.name;
		// At ratio 2 the pixmap has 48x48 pixels and still measures 24x24 in logical units, which
		// is the size the caller asked for.
		EXPECT_EQ(pixmap.size(), QSize(qRound(24 * r), qRound(24 * r))) << c.name;
		EXPECT_EQ(pixmap.devicePixelRatio(), r) << c.name;
		EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(24, 24)) << c.name;
		const QImage image = pixmap.toImage();
		// The centre pixel shows that the picture was really drawn, not just that a pixmap of the
		// right size was made.
		EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), c.colour) << c.name;
	}
}

TEST_F(WidgetKitImages, UnreadablePictureFilesGiveNullPixmaps)
{
	// Both kinds of file are tried in two ways: present but unreadable, and not there at all. Each
	// must give a null pixmap and not a blank one of the asked size.
	const QString broken_svg = write("broken.svg", "<svg not closed");
	const QString broken_png = write("broken.png", "not a picture");
	for (const QString &path :
	     {broken_svg, broken_png, QDir(folder).filePath("missing.svg"), QDir(folder).filePath("missing.png")})
		EXPECT_TRUE(vto_load_pixmap(path, QSize(24, 24)).isNull()) << path.toStdString();
}

} // namespace
