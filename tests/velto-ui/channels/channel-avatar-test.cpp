// The channel avatar: composed on the store's worker from a snapshot, handed
// back to the GUI thread, and safe to destroy while compositions queue.

#include "channels/ChannelsDataApi/ComplexHeaderIcon.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <harness/test-env.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

const QColor k_red(200, 40, 40);
const QColor k_green(40, 180, 60);
const QColor k_blue(40, 60, 200);
const QColor k_yellow(230, 200, 20);

class AvatarTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		dir = vto::test::makeTempDir("avatars");
	}

	QString picture(const QString &name, const QColor &colour, QSize size = QSize(64, 64))
	{
		QImage image(size, QImage::Format_ARGB32);
		image.fill(colour);
		const QString path = dir + "/" + name + ".png";
		EXPECT_TRUE(image.save(path));
		return path;
	}

	// Everything queued to the worker so far has run and its hand-back has
	// reached the GUI thread.
	static bool drain()
	{
		auto done = std::make_shared<std::atomic<bool>>(false);
		VTOChannelDataAPI::instance()->runOnWorkerThread([done] {
			QMetaObject::invokeMethod(
				QCoreApplication::instance(), [done] { *done = true; }, Qt::QueuedConnection);
		});
		return vto::test::waitUntil([&] { return done->load(); }, 5s);
	}

	// The first composition has been painted into the label.
	static bool composed(QSignalSpy &spy)
	{
		return vto::test::waitUntil([&] { return spy.count() >= 1; }, 5s) && drain();
	}

	// What the label paints, over transparency.
	static QImage painted(ComplexHeaderIcon &label)
	{
		QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
		image.fill(Qt::transparent);
		label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
		return image;
	}

	static void expectColour(const QImage &image, QPoint at, const QColor &want, int tolerance = 3)
	{
		const QColor got = image.pixelColor(at);
		SCOPED_TRACE(testing::Message()
			     << "at " << at.x() << "," << at.y() << " got " << got.name(QColor::HexArgb).toStdString()
			     << " want " << want.name(QColor::HexArgb).toStdString());
		EXPECT_NEAR(got.alpha(), want.alpha(), tolerance);
		if (want.alpha() == 0)
			return;
		EXPECT_NEAR(got.red(), want.red(), tolerance);
		EXPECT_NEAR(got.green(), want.green(), tolerance);
		EXPECT_NEAR(got.blue(), want.blue(), tolerance);
	}

	// colour under the translucent dark circle of a disabled label
	static QColor dimmed(const QColor &c)
	{
		const double a = 50.0 / 255.0;
		auto mix = [a](int v) { return qRound(v * (1 - a) + 10 * a); };
		return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
	}

	QString dir;
};

// A 42 x 42 label with the default padding 6 puts the avatar at (6, 6, 30, 30)
// and a 16 x 16 badge at (25, 19).
const QPoint k_centre(21, 21);
const QPoint k_badge_spot(38, 27);
const QPoint k_ring_spot(21, 3);

TEST_F(AvatarTest, SettingsWithinTheDelayGiveOneCompositionOfTheLast)
{
	const QString red = picture("red", k_red);
	const QString green = picture("green", k_green);
	const QString blue = picture("blue", k_blue);
	ComplexHeaderIcon label;
	label.resize(42, 42);
	QSignalSpy spy(&label, &ComplexHeaderIcon::paintingFinished);

	// Three settings 40 ms apart: each restarts the 100 ms delay.
	QElapsedTimer sinceLast;
	label.setPixmap(red);
	QTimer::singleShot(40, &label, [&] { label.setPixmap(green); });
	QTimer::singleShot(80, &label, [&] {
		label.setPixmap(blue);
		sinceLast.start();
	});
	ASSERT_TRUE(vto::test::waitUntil([&] { return spy.count() >= 1; }, 5s));
	const qint64 waited = sinceLast.elapsed();
	ASSERT_TRUE(drain());
	EXPECT_EQ(spy.count(), 1);
	EXPECT_GE(waited, 90);
	expectColour(painted(label), k_centre, k_blue);
	EXPECT_EQ(label.pendingCompositions(), 0);
}

TEST_F(AvatarTest, MissingPicturesShowTheDefaultAvatarAndNoBadge)
{
	// The built-in default is flat at its head's centre, (50, 38) of 100.
	QSvgRenderer svg(QStringLiteral(":/channels/resource/images/header-default.svg"));
	ASSERT_TRUE(svg.isValid());
	QImage reference(100, 100, QImage::Format_ARGB32_Premultiplied);
	reference.fill(Qt::transparent);
	{
		QPainter p(&reference);
		svg.render(&p);
	}
	const QColor head = reference.pixelColor(50, 38);
	ASSERT_EQ(head.alpha(), 255);
	const QPoint headSpot(6 + 15, 6 + 11);

	const QString missing = dir + "/nobody.png";
	const QString green = picture("green", k_green);
	const QString yellow = picture("yellow", k_yellow);
	const struct {
		const char *name;
		QString avatar;
		std::optional<QString> defaultPath; // none: the built-in default
		QString badge;
		QPoint spot;
		QColor avatarColour;
		QColor badgeColour;
	} cases[] = {
		{"built-in default", missing, std::nullopt, missing, headSpot, head, Qt::transparent},
		{"built-in default for no path", {}, std::nullopt, {}, headSpot, head, Qt::transparent},
		{"default of the caller", missing, green, yellow, k_centre, k_green, k_yellow},
		{"no default", missing, QString(), yellow, k_centre, Qt::transparent, k_yellow},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ComplexHeaderIcon label;
		label.resize(42, 42);
		QSignalSpy spy(&label, &ComplexHeaderIcon::paintingFinished);
		if (c.defaultPath)
			label.setDefaultAvatarPath(*c.defaultPath);
		label.setPixmap(c.avatar);
		label.setPlatformPixmap(c.badge);
		ASSERT_TRUE(composed(spy));
		const QImage image = painted(label);
		expectColour(image, c.spot, c.avatarColour);
		expectColour(image, k_badge_spot, c.badgeColour);
	}
}

TEST_F(AvatarTest, DisabledLabelDimsItsPicturesButNotTheLiveRing)
{
	const QString red = picture("red", k_red);
	const QString yellow = picture("yellow", k_yellow);
	QImage shown[2];
	for (bool enabled : {true, false}) {
		SCOPED_TRACE(enabled ? "enabled" : "disabled");
		ComplexHeaderIcon label;
		label.resize(42, 42);
		label.setActive(true);
		EXPECT_TRUE(label.property("Active").toBool());
		label.setEnabled(enabled);
		QSignalSpy spy(&label, &ComplexHeaderIcon::paintingFinished);
		label.setPixmap(red);
		label.setPlatformPixmap(yellow);
		ASSERT_TRUE(composed(spy));
		shown[enabled ? 0 : 1] = painted(label);
	}
	expectColour(shown[0], k_centre, k_red);
	expectColour(shown[0], k_badge_spot, k_yellow);
	expectColour(shown[1], k_centre, dimmed(k_red));
	expectColour(shown[1], k_badge_spot, dimmed(k_yellow));

	const QColor ring = shown[0].pixelColor(k_ring_spot);
	EXPECT_GT(ring.alpha(), 200);
	EXPECT_EQ(shown[1].pixelColor(k_ring_spot), ring);
}

TEST_F(AvatarTest, AvatarFillsTheWidgetOrTheContentsAreaAtTheOrigin)
{
	const QString red = picture("red", k_red);
	// A 60 x 60 label with 10 px margins: contents 40 x 40.
	const struct {
		const char *name;
		bool useContents;
		int padding;
		QPoint filled[2];
		QPoint empty[2];
	} cases[] = {
		{"widget, padding 6", false, 6, {{20, 20}, {50, 30}}, {{3, 20}, {20, 3}}},
		{"contents, padding 0", true, 0, {{20, 20}, {3, 20}}, {{50, 30}, {20, 50}}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ComplexHeaderIcon label;
		label.resize(60, 60);
		label.setContentsMargins(10, 10, 10, 10);
		label.setUseContentsRect(c.useContents);
		label.setPadding(c.padding);
		QSignalSpy spy(&label, &ComplexHeaderIcon::paintingFinished);
		label.setPixmap(red);
		ASSERT_TRUE(composed(spy));
		const QImage image = painted(label);
		for (const QPoint &p : c.filled)
			expectColour(image, p, k_red);
		for (const QPoint &p : c.empty)
			expectColour(image, p, Qt::transparent, 0);
	}
}

TEST_F(AvatarTest, DestroyingLabelsWithCompositionsQueuedReturnsAtOnceAndNoTaskTouchesThem)
{
	auto *store = VTOChannelDataAPI::instance();
	// Holds the worker so that every label's composition queues behind it.
	struct Gate {
		std::shared_ptr<QSemaphore> open = std::make_shared<QSemaphore>();
		~Gate() { open->release(); }
	} gate;
	auto held = std::make_shared<std::atomic<bool>>(false);
	store->runOnWorkerThread([open = gate.open, held] {
		*held = true;
		open->tryAcquire(1, 5000);
	});
	ASSERT_TRUE(vto::test::waitUntil([&] { return held->load(); }, 5s));

	constexpr int count = 200;
	std::vector<QString> paths;
	std::vector<ComplexHeaderIcon *> labels;
	for (int i = 0; i < count; ++i) {
		paths.push_back(picture(QString("avatar-%1").arg(i), k_red, QSize(8, 8)));
		auto *label = new ComplexHeaderIcon;
		label->resize(42, 42);
		label->setPixmap(paths.back());
		labels.push_back(label);
	}
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			return std::all_of(labels.begin(), labels.end(),
					   [](ComplexHeaderIcon *l) { return l->pendingCompositions() == 1; });
		},
		5s));

	QElapsedTimer clock;
	clock.start();
	for (ComplexHeaderIcon *label : labels)
		delete label;
	const qint64 took = clock.elapsed();
	EXPECT_LT(took, 1000) << "destroying " << count << " labels took " << took << " ms";

	gate.open->release();
	ASSERT_TRUE(drain());
	// A task that had composed would have asked the store's cache for its file.
	int composedForDead = 0;
	for (const QString &path : paths)
		composedForDead += store->hasCachedImage(path) ? 1 : 0;
	EXPECT_EQ(composedForDead, 0);
}

TEST_F(AvatarTest, LabelDestroyedWhileItsCompositionRunsReturnsAtOnceAndTheResultIsDropped)
{
	// The avatar is a named pipe: the worker's read of it blocks until the
	// test writes a picture into it, so the composition is caught running.
	const QString pipe = dir + "/slow.png";
	ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
	QByteArray png;
	{
		QImage image(64, 64, QImage::Format_ARGB32);
		image.fill(k_red);
		QBuffer buffer(&png);
		buffer.open(QIODevice::WriteOnly);
		ASSERT_TRUE(image.save(&buffer, "PNG"));
	}
	std::promise<void> deleted;
	std::shared_future<void> gone = deleted.get_future().share();
	int writer = -1;
	// Writes the picture once the label is gone, or after 3 s in any case so
	// that a destructor waiting for the composition cannot hang the test.
	std::thread feeder;
	auto feed = [&] {
		feeder = std::thread([writer, png, gone] {
			gone.wait_for(3s);
			(void)!::write(writer, png.constData(), static_cast<size_t>(png.size()));
			::close(writer);
		});
	};
	struct Join {
		std::thread &t;
		~Join()
		{
			if (t.joinable())
				t.join();
		}
	} join{feeder};

	auto *label = new ComplexHeaderIcon;
	label->resize(42, 42);
	label->setPixmap(pipe);
	// A writer can open the pipe only once the worker holds it open to read.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			writer = ::open(pipe.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
			return writer >= 0;
		},
		5s));
	feed();

	QElapsedTimer clock;
	clock.start();
	delete label;
	deleted.set_value();
	const qint64 took = clock.elapsed();
	EXPECT_LT(took, 1000) << "destroying the label took " << took << " ms";

	feeder.join();
	ASSERT_TRUE(drain());
	// The composition ran to its end; its result found no label to hand to.
	EXPECT_TRUE(VTOChannelDataAPI::instance()->hasCachedImage(pipe));
}

} // namespace
