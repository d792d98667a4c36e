/*
 * Runs OBSQTDisplay against a live libobs with OpenGL on an X server and judges it by pixels read
 * back from the screen, by a draw counter and by its getters. The fixture starts the engine, sets
 * up video and loads the module that provides the colour source; the display tests then show a
 * display and wait for GetDisplay to become non-null before looking further. Drawing happens on
 * libobs's own graphics thread, so screen contents are polled with a time limit instead of being
 * read once. The last test needs no display and uses the engine just for a source and a scene to
 * stream.
 */
#include "frontend-resources.hpp"
#include "qt-display.hpp"
#include "qt-wrappers.hpp"

#include <obs-compat/obs-compat.h>

#include <harness/engine.h>
#include <harness/events.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QBuffer>
#include <QDataStream>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// Shared by the video reset, the colour sources and the projection in draw_main_texture. As all
// three agree, a colour source covers the whole canvas, and the centre pixel of a display shows
// its colour at any display size.
constexpr uint32_t k_base_width = 1280;
constexpr uint32_t k_base_height = 720;
const char *const k_image_source_module = "/usr/lib/x86_64-linux-gnu/obs-plugins/image-source.so";
const char *const k_image_source_data = "/usr/share/obs/obs-plugins/image-source";

// libobs colours pack red in the low byte.
uint32_t obs_rgba(const QColor &color)
{
	// The casts come before the shifts because an alpha of 255 shifted by 24 does not fit a signed
	// int. QColor(0x20, 0xA0, 0x60) is opaque, so it packs to 0xFF60A020.
	return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16 |
	       uint32_t(color.alpha()) << 24;
}

// Compares channel by channel and ignores alpha: with the default tolerance 0x20 matches 0x23 but
// not 0x24. An invalid QColor reads as 0, 0, 0 and so matches black, which is why the expected
// colours here are not black.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
	return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
	       std::abs(a.blue() - b.blue()) <= tolerance;
}

// Grabs a single pixel of the screen, not of the widget, so the result is what the X server shows
// at that place, including any window lying on top. A failed grab gives an invalid colour.
QColor screen_colour_at_centre(const QWidget &widget)
{
	const QPoint centre = widget.mapToGlobal(QPoint(widget.width() / 2, widget.height() / 2));
	QScreen *screen = QGuiApplication::primaryScreen();
	const QPixmap shot = screen->grabWindow(0, centre.x(), centre.y(), 1, 1);
	if (shot.isNull())
		return {};
	return shot.toImage().pixelColor(0, 0);
}

void draw_main_texture(void *, uint32_t, uint32_t)
{
	// The projection spans the base canvas, so the main texture fills the display. Nothing
	// corrects the aspect ratio; 320x180 and 1280x720 are both 16:9.
	gs_ortho(0.0f, float(k_base_width), 0.0f, float(k_base_height), -100.0f, 100.0f);
	obs_render_main_texture();
}

// libobs with video on the test's X server, and the colour source module.
class QtDisplay : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		vto_init_frontend_resources();
		ASSERT_TRUE(vto::test::selectX11EnginePlatform()) << "needs the X server";
		ASSERT_TRUE(obs_startup("en-US", nullptr, nullptr));
		// Set as soon as obs_startup succeeds. A failed assertion ends SetUp early but TearDown
		// still runs, so this tells it whether there is an engine to shut down, also when a later
		// step such as obs_reset_video failed.
		started = true;

		obs_video_info ovi = {};
		ovi.graphics_module = "libobs-opengl";
		ovi.fps_num = 30;
		ovi.fps_den = 1;
		ovi.base_width = ovi.output_width = k_base_width;
		ovi.base_height = ovi.output_height = k_base_height;
		ovi.output_format = VIDEO_FORMAT_NV12;
		ovi.colorspace = VIDEO_CS_709;
		ovi.range = VIDEO_RANGE_PARTIAL;
		ovi.adapter = 0;
		ovi.gpu_conversion = true;
		ovi.scale_type = OBS_SCALE_BICUBIC;
		ASSERT_EQ(obs_reset_video(&ovi), OBS_VIDEO_SUCCESS);

		obs_module_t *module = nullptr;
		// Opening loads the library; obs_init_module then runs its load function, which registers
		// the source types. Without the second step "color_source" would be an unknown id.
		ASSERT_EQ(obs_open_module(&module, k_image_source_module, k_image_source_data), MODULE_SUCCESS);
		ASSERT_TRUE(obs_init_module(module));
	}

	void TearDown() override
	{
		if (!started)
			return;
		// The output channel holds its own reference to the source, so it is emptied before the
		// engine goes down.
		obs_set_output_source(0, nullptr);
		vto::test::shutdownEngine();
	}

	// Gives the caller the one reference that obs_source_create returns; the wrapper releases it
	// at the end of the test's scope.
	static OBSSourceAutoRelease make_colour_source(const char *name, const QColor &color)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", obs_rgba(color));
		obs_data_set_int(settings, "width", k_base_width);
		obs_data_set_int(settings, "height", k_base_height);
		return obs_source_create("color_source", name, settings, nullptr);
	}

	// A top-level display at a known place on the X screen.
	static void place(OBSQTDisplay &display)
	{
		// Other tests rely on this size: the device pixel check and the text label geometry both
		// expect 320x180.
		display.setGeometry(60, 60, 320, 180);
		display.show();
	}

	bool started = false;
};

TEST_F(QtDisplay, ShowsTheProgramOutput)
{
	const QColor colour(0x20, 0xA0, 0x60);
	OBSSourceAutoRelease source = make_colour_source("green", colour);
	ASSERT_NE(source.Get(), nullptr);
	obs_set_output_source(0, source);

	OBSQTDisplay display;
	// The spy and the draw callback are connected before the display is shown, so a DisplayCreated
	// sent during the show is not missed.
	QSignalSpy created(&display, &OBSQTDisplay::DisplayCreated);
	QObject::connect(&display, &OBSQTDisplay::DisplayCreated, [](OBSQTDisplay *window) {
		obs_display_add_draw_callback(window->GetDisplay(), draw_main_texture, nullptr);
	});
	place(display);

	ASSERT_TRUE(vto::test::waitUntil([&] { return display.GetDisplay() != nullptr; }, 10s));
	EXPECT_EQ(created.count(), 1);
	EXPECT_EQ(created.first().first().value<OBSQTDisplay *>(), &display);
	EXPECT_TRUE(vto::test::waitUntil([&] { return near(screen_colour_at_centre(display), colour); }, 10s))
		<< qPrintable(screen_colour_at_centre(display).name());

	// libobs finds the entry by function and parameter together, so both must equal those passed
	// when it was added.
	obs_display_remove_draw_callback(display.GetDisplay(), draw_main_texture, nullptr);
}

TEST_F(QtDisplay, StyledDisplayClearsToItsSheetColourThenToANewOne)
{
	// No draw callback is added here, so the screen shows the display's clear colour alone.
	OBSQTDisplay display;
	place(display);
	ASSERT_TRUE(vto::test::waitUntil([&] { return display.GetDisplay() != nullptr; }, 10s));

	// The style sheet replaced the initial grey.
	EXPECT_EQ(display.BackgroundColor(), QColor(0x15, 0x15, 0x15));
	// 0x15 is 21, so a tolerance of 1 admits 20 to 22 and leaves room for rounding alone.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return near(screen_colour_at_centre(display), QColor(0x15, 0x15, 0x15), 1); }, 10s))
		<< qPrintable(screen_colour_at_centre(display).name());

	const QColor blue(0x10, 0x40, 0xE0);
	display.SetBackgroundColor(blue);
	EXPECT_EQ(display.BackgroundColor(), blue);
	EXPECT_EQ(display.property("displayBackgroundColor").value<QColor>(), blue);
	EXPECT_TRUE(vto::test::waitUntil([&] { return near(screen_colour_at_centre(display), blue, 1); }, 10s))
		<< qPrintable(screen_colour_at_centre(display).name());
}

TEST_F(QtDisplay, HiddenDisplayCreatesNothingUntilShown)
{
	OBSQTDisplay display;
	display.resize(320, 180);
	// Neither the resize nor a direct request may create a display while the widget has not been
	// shown.
	display.MakeDisplay();
	EXPECT_EQ(display.GetDisplay(), nullptr);

	place(display);
	EXPECT_TRUE(vto::test::waitUntil([&] { return display.GetDisplay() != nullptr; }, 10s));
	// The expected size is in device pixels: 320x180 at a ratio of 1, 640x360 at a ratio of 2.
	EXPECT_EQ(display.DevicePixelSize(), QSize(320, 180) * display.devicePixelRatioF());
}

TEST_F(QtDisplay, NoDisplayComesBackOnceTheSurfaceIsGone)
{
	OBSQTDisplay display;
	place(display);
	ASSERT_TRUE(vto::test::waitUntil([&] { return display.GetDisplay() != nullptr; }, 10s));

	// Destroys the native surface while the widget lives on. The display is checked without a
	// wait, so it has to be released during this call.
	display.windowHandle()->destroy();
	EXPECT_EQ(display.GetDisplay(), nullptr);
	EXPECT_TRUE(display.IsSurfaceDestroyed());

	// Each of these calls is an occasion on which a display might be created again.
	display.MakeDisplay();
	display.resize(400, 200);
	display.hide();
	display.show();
	display.update();
	// A display would come back with the exposure or the paints after it.
	ASSERT_TRUE(vto::test::waitUntil([&] { return display.windowHandle() && display.windowHandle()->isExposed(); },
					 10s));
	// Being exposed does not mean the queued paints have run. Draining them first keeps the null
	// check below from passing too early.
	ASSERT_TRUE(vto::test::drainEvents());
	EXPECT_EQ(display.GetDisplay(), nullptr);
}

// A display drawn into a window that is not on screen is work nobody sees:
// one whose holder is hidden or minimised rests until shown again, and the
// owner's own switch holds through it.
TEST_F(QtDisplay, AHiddenOrMinimisedDisplayRestsUntilShownAndKeepsItsOwnersSwitch)
{
	// ownerOff means that SetDisplayEnabled(false) is called while the holder is out of sight.
	struct Case {
		const char *name;
		bool minimise;
		bool ownerOff;
	};
	const Case cases[] = {
		{"hidden", false, false},
		{"hidden, turned off meanwhile", false, true},
		{"minimised", true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		QWidget holder;
		holder.setGeometry(60, 60, 320, 180);
		auto *display = new OBSQTDisplay(&holder);
		display->setGeometry(0, 0, 320, 180);
		std::atomic<int> draws{0};
		// A lambda without captures converts to the C callback type, so the counter travels as the
		// parameter. It is atomic because the graphics thread increments it while the test reads
		// it.
		auto count = [](void *param, uint32_t, uint32_t) { ++*static_cast<std::atomic<int> *>(param); };
		holder.show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return display->GetDisplay() != nullptr; }, 10s));
		obs_display_t *handle = display->GetDisplay();
		obs_display_add_draw_callback(handle, count, &draws);
		ASSERT_TRUE(vto::test::waitUntil([&] { return draws > 3; }, 10s));

		// Frames go on being made; none is drawn into the window.
		auto framesPass = [](uint32_t frames) {
			// Waits on the engine's frame counter instead of sleeping, so a slow machine cannot
			// make the check pass with too few frames.
			const uint32_t start = obs_get_total_frames();
			return vto::test::waitUntil([&] { return obs_get_total_frames() >= start + frames; }, 10s);
		};
		if (c.minimise)
			holder.showMinimized();
		else
			holder.hide();
		EXPECT_FALSE(obs_display_enabled(handle));
		// Two frames let a draw already under way finish before the resting count is taken.
		ASSERT_TRUE(framesPass(2));
		const int restingAt = draws;
		ASSERT_TRUE(framesPass(10));
		EXPECT_EQ(draws, restingAt);

		if (c.ownerOff)
			display->SetDisplayEnabled(false);
		holder.showNormal();
		ASSERT_TRUE(vto::test::waitUntil([&] { return display->windowHandle()->isVisible(); }, 10s));
		if (c.ownerOff) {
			ASSERT_TRUE(framesPass(10));
			EXPECT_EQ(draws, restingAt);
			EXPECT_FALSE(obs_display_enabled(handle));
			display->SetDisplayEnabled(true);
		}
		EXPECT_TRUE(vto::test::waitUntil([&] { return draws > restingAt + 3; }, 10s));
		EXPECT_TRUE(obs_display_enabled(handle));
		// draws is declared after holder and so is destroyed before the display, which is holder's
		// child. The callback has to go first, or the graphics thread could count into a dead
		// object.
		obs_display_remove_draw_callback(handle, count, &draws);
	}
}

TEST_F(QtDisplay, DisplayTextShowsEvenWhenEmptyAndTakesTheSheet)
{
	OBSQTDisplay display;
	place(display);
	auto *label = display.findChild<QLabel *>(QStringLiteral("displayText"));
	ASSERT_NE(label, nullptr);
	// isVisibleTo reports the label's own hidden state, whether or not the display is on screen
	// yet, so no wait is needed.
	EXPECT_FALSE(label->isVisibleTo(&display));

	display.SetDisplayText(QString());
	EXPECT_TRUE(label->isVisibleTo(&display));
	display.SetDisplayText(QStringLiteral("No source selected"));
	EXPECT_EQ(label->text(), QStringLiteral("No source selected"));
	// A style sheet's palette is certain once the widget has been shown and polished, so the
	// colour is read after this wait.
	ASSERT_TRUE(vto::test::waitUntil([&] { return label->isVisible(); }, 5s));
	EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x66, 0x66, 0x66));
	EXPECT_TRUE(label->wordWrap());
	EXPECT_EQ(label->alignment(), Qt::AlignCenter);

	display.HideDisplayText();
	EXPECT_FALSE(label->isVisibleTo(&display));
}

// The text fills the display: for one whose text is made with it, and for
// one of those made by the hundred, whose text comes when first asked for.
TEST_F(QtDisplay, DisplayTextFillsTheDisplayWhenEverItIsMade)
{
	for (const OBSQTDisplay::NativeWindow native :
	     {OBSQTDisplay::NativeWindow::Now, OBSQTDisplay::NativeWindow::Later}) {
		SCOPED_TRACE(native == OBSQTDisplay::NativeWindow::Now ? "made with it" : "made when asked");
		OBSQTDisplay display(nullptr, Qt::WindowFlags(), native);
		place(display);
		display.SetDisplayText(QStringLiteral("No source selected"));
		// Looked up after SetDisplayText, since a display made with Later has no label before that
		// call.
		auto *label = display.findChild<QLabel *>(QStringLiteral("displayText"));
		ASSERT_NE(label, nullptr);
		EXPECT_TRUE(vto::test::waitUntil(
			[&] { return label->isVisible() && label->geometry() == QRect(0, 0, 320, 180); }, 5s))
			<< label->geometry().x() << "," << label->geometry().y() << " " << label->width() << "x"
			<< label->height();
	}
}

TEST_F(QtDisplay, ScenesAndSourcesStreamByUuid)
{
	OBSSourceAutoRelease source = make_colour_source("streamed", Qt::red);
	OBSSceneAutoRelease scene = obs_scene_create("Scene A");
	ASSERT_NE(source.Get(), nullptr);
	ASSERT_NE(scene.Get(), nullptr);

	QByteArray bytes;
	{
		QDataStream out(&bytes, QIODevice::WriteOnly);
		out << OBSSource(source.Get()) << OBSScene(scene.Get());
		// A source that is no scene, read as a scene.
		out << OBSSource(source.Get());
		out << QString::fromLatin1("00000000-0000-0000-0000-000000000000");
	}

	QDataStream in(bytes);
	OBSSource readSource;
	OBSScene readScene;
	// Both targets start out non-null, so a null afterwards proves that the stream operator
	// overwrote them.
	OBSScene notAScene = scene.Get();
	OBSSource unknown = source.Get();
	in >> readSource >> readScene >> notAScene >> unknown;
	// An id that resolves to nothing is no stream error; the read gives null and the values after
	// it can still be read.
	EXPECT_EQ(in.status(), QDataStream::Ok);

	EXPECT_EQ(readSource.Get(), source.Get());
	EXPECT_EQ(readScene.Get(), scene.Get());
	EXPECT_EQ(notAScene.Get(), nullptr);
	EXPECT_EQ(unknown.Get(), nullptr);

	// The written form is the UUID text.
	QDataStream again(bytes);
	QString uuid;
	again >> uuid;
	EXPECT_EQ(uuid, QString::fromUtf8(obs_source_get_uuid(source)));
}

} // namespace
