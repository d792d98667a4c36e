// The scene tile drawn by libobs on the X server, and the scene item around it.

#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/frontend-callbacks.hpp"
#include "scene/VTOSceneDisplay.h"
#include "scene/VTOSceneItemView.h"
#include "window-basic-main.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <QDrag>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <GL/gl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

using namespace std::chrono_literals;

namespace {

// The colour source used by most scenes here comes from this module, so the tests need it
// installed at this place.
const char *const k_image_source_module = "/usr/lib/x86_64-linux-gnu/obs-plugins/image-source.so";
const char *const k_image_source_data = "/usr/share/obs/obs-plugins/image-source";
// What the tile paints around the picture. It is more than 3 per channel away from the picture's
// fill below, so near() tells the two apart.
const QColor k_tile_background(0x22, 0x22, 0x22);
const QColor k_picture_fill(0x11, 0x11, 0x11);

// Packs the colour as libobs' colour settings expect it, with red in the lowest byte and alpha in
// the highest: (0x20, 0xa0, 0x60) with full alpha becomes 0xFF60A020. The casts come before the
// shifts, since alpha shifted by 24 would not fit a signed int.
uint32_t obs_rgba(const QColor &color)
{
	return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16 |
	       uint32_t(color.alpha()) << 24;
}

// Compares each channel by itself and ignores alpha. The default of 3 allows for rounding on the
// graphics card. A null image yields a colour of zeros, which is near none of the colours expected
// here, so a poll simply tries again.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
	return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
	       std::abs(a.blue() - b.blue()) <= tolerance;
}

// The tile's own drawing, read from its frame buffer by a draw callback
// that runs right after the tile's: windows of other tests on the shared X
// server cannot cover it.
struct FrameReadback {
	// Guards image, which the graphics thread writes and the test thread copies.
	std::mutex mutex;
	QImage image;
	// The handshake between the threads: the test sets it to ask for one frame, and read() clears
	// it once the image is stored.
	std::atomic<bool> wanted{false};

	// Runs for each frame of the display, but reads pixels back only when asked, because
	// glReadPixels makes the graphics thread wait.
	static void read(void *param, uint32_t cx, uint32_t cy)
	{
		auto *self = static_cast<FrameReadback *>(param);
		if (!self->wanted)
			return;
		// The format has the same byte order as GL_RGBA with unsigned bytes, so the pixels land in
		// the image without conversion.
		QImage image(int(cx), int(cy), QImage::Format_RGBA8888);
		// Rows are packed without padding, which fits the image: four bytes a pixel make its rows
		// cx * 4 bytes long.
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, GLsizei(cx), GLsizei(cy), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
		{
			std::lock_guard lock(self->mutex);
			// GL rows run bottom up.
			self->image = image.mirrored();
		}
		// Cleared after the image is stored. The other way round, the waiting test could wake up
		// and take the previous picture.
		self->wanted = false;
	}
};

// Keyed by the raw display pointer, so an entry has to go before its display does. Otherwise a new
// display at the same address would find the old entry and never get a callback of its own.
std::map<obs_display_t *, std::unique_ptr<FrameReadback>> readbacks;

// Asks for one fresh frame and waits for it. Gives a null image when the widget has no display yet
// or no frame comes within five seconds, so callers poll it inside waitUntil.
QImage screen_image(VTOSceneDisplay *widget)
{
	obs_display_t *display = widget->GetDisplay();
	if (!display)
		return {};
	auto &readback = readbacks[display];
	// Installed on the first request for a display and kept. Draw callbacks run in the order they
	// were added, so the tile's own must be in place already for its drawing to be in the picture.
	if (!readback) {
		readback = std::make_unique<FrameReadback>();
		obs_display_add_draw_callback(display, FrameReadback::read, readback.get());
	}
	readback->wanted = true;
	if (!vto::test::waitUntil([&] { return !readback->wanted; }, 5s))
		return {};
	std::lock_guard lock(readback->mutex);
	return readback->image;
}

// Takes the callbacks out before freeing their objects. Removal waits for callbacks that are
// running, so the graphics thread is done with a FrameReadback when clear() deletes it. The
// displays must still exist.
void forget_readbacks()
{
	for (auto &[display, readback] : readbacks)
		obs_display_remove_draw_callback(display, FrameReadback::read, readback.get());
	readbacks.clear();
}

// A source of our own in scRGB: a tile cannot capture such a scene as 8-bit.
struct ScrgbSource {
	static const char *name(void *) { return "scRGB test"; }
	// The source has no state, but libobs takes a null data pointer for a failed creation. Any
	// other value will do, and destroy() must not free it.
	static void *create(obs_data_t *, obs_source_t *) { return reinterpret_cast<void *>(1); }
	static void destroy(void *) {}
	static uint32_t width(void *) { return 1280; }
	static uint32_t height(void *) { return 720; }
	static void render(void *, gs_effect_t *)
	{
		// Possible because the source is flagged as custom draw, which leaves the choice of the
		// effect to it. The picture is one plain colour over the whole 1280 x 720.
		gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
		vec4 colour;
		vec4_set(&colour, 0.2f, 0.4f, 0.8f, 1.0f);
		gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &colour);
		while (gs_effect_loop(solid, "Solid"))
			gs_draw_sprite(nullptr, 0, 1280, 720);
	}
	// Reports scRGB whatever the caller prefers; the array of preferred spaces is ignored.
	static enum gs_color_space space(void *, size_t, const enum gs_color_space *) { return GS_CS_709_SCRGB; }

	// Needs a running engine. libobs copies the structure, so a local one is enough, while the id
	// and the functions are static.
	static void registerOnce()
	{
		obs_source_info info = {};
		info.id = "vto_test_scrgb_source";
		info.type = OBS_SOURCE_TYPE_INPUT;
		info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW | OBS_SOURCE_SRGB;
		info.get_name = name;
		info.create = create;
		info.destroy = destroy;
		info.get_width = width;
		info.get_height = height;
		info.video_render = render;
		info.video_get_color_space = space;
		obs_register_source(&info);
	}
};

// The message has to be set before the handler is installed, since the handler reads it without a
// lock. The count is atomic because messages may come from the graphics thread.
struct LogCount {
	std::string message;
	std::atomic<int> count{0};
};

// Counts only exact matches from the module "main/scene". Module and message are checked for null
// first, as std::string cannot be made from a null pointer.
bool count_message(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *, int,
		   const char *message, void *param)
{
	auto *counter = static_cast<LogCount *>(param);
	if (module && std::string(module) == "main/scene" && message && counter->message == message)
		++counter->count;
	return true;
}

// Shared by the tests that need time to pass in frames. Each sets it to 0 before adding the
// callback, then waits until it reaches 10.
std::atomic<int> frames{0};
// The signature fits a display's draw callback as well as the main render callback, and both are
// used.
void count_frame(void *, uint32_t, uint32_t)
{
	++frames;
}

// Starts and stops the engine for each test, so the canvas size, loaded modules and sources of one
// test do not reach the next.
class SceneTile : public testing::Test {
protected:
	void SetUp() override
	{
		vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
		// A failed ASSERT in SetUp skips the test body, but TearDown still runs. That is why
		// success is noted in "started" and the engine is shut down only if it is set.
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		started = true;

		ASSERT_TRUE(resetVideo(1280, 720));

		obs_module_t *module = nullptr;
		ASSERT_EQ(obs_open_module(&module, k_image_source_module, k_image_source_data), MODULE_SUCCESS);
		ASSERT_TRUE(obs_init_module(module));
	}

	// Works from the outside in. The log handler goes first because its counter is a local of the
	// test body, then the tiles with their displays, then the window, and the engine last, since
	// the former release libobs objects.
	void TearDown() override
	{
		vto_reset_log_handler();
		resetHost();
		window.reset();
		// The store is one object for the whole process, so flags left on would show as badges in
		// later tests.
		VTOChannelDataAPI::instance()->setLiving(false);
		VTOChannelDataAPI::instance()->setRecording(false);
		VTOChannelDataAPI::instance()->setRehearsal(false);
		if (started)
			vto::test::shutdownEngine();
		ReleaseRetiredFrontendCallbacks();
		vto_set_app_dir_override(QString());
	}

	// A scene is as large as the canvas, and as HDR as the output.
	static bool resetVideo(uint32_t width, uint32_t height, video_colorspace space = VIDEO_CS_709)
	{
		obs_video_info ovi = {};
		ovi.graphics_module = "libobs-opengl";
		ovi.fps_num = 30;
		ovi.fps_den = 1;
		ovi.base_width = ovi.output_width = width;
		ovi.base_height = ovi.output_height = height;
		// The PQ colour space is HDR and needs ten bits per channel, which P010 has and NV12 has
		// not.
		ovi.output_format = space == VIDEO_CS_2100_PQ ? VIDEO_FORMAT_P010 : VIDEO_FORMAT_NV12;
		ovi.colorspace = space;
		ovi.range = VIDEO_RANGE_PARTIAL;
		ovi.gpu_conversion = true;
		ovi.scale_type = OBS_SCALE_BICUBIC;
		return obs_reset_video(&ovi) == OBS_VIDEO_SUCCESS;
	}

	// Creates the source first and gives it the scene's name; the thumbnail test finds it in the
	// scene by that name. The scene item keeps the source alive after its local reference ends.
	static OBSSceneAutoRelease colourScene(const char *name, uint32_t w, uint32_t h, const QColor &colour)
	{
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", obs_rgba(colour));
		obs_data_set_int(settings, "width", w);
		obs_data_set_int(settings, "height", h);
		OBSSourceAutoRelease source = obs_source_create("color_source", name, settings, nullptr);
		OBSSceneAutoRelease scene = obs_scene_create(name);
		obs_scene_add(scene, source);
		return scene;
	}

	// Its displays go with it, and with them the read-back callbacks.
	void resetHost()
	{
		// Before the host, because removing a callback needs the display it was added to, and the
		// displays are deleted with the host.
		forget_readbacks();
		host.reset();
	}

	// A shown item of the scenes panel's tile size, at a known place.
	VTOSceneItemView *showItem(const QString &name, obs_scene_t *scene, DisplayMethod method,
				   QPoint at = QPoint(0, 0))
	{
		// Only one host exists at a time, so an item from an earlier call is dangling after this
		// line.
		resetHost();
		host = std::make_unique<QWidget>();
		host->setGeometry(60, 60, 300, 240);
		// The host owns the item. Its display does not exist yet on return, which is why most
		// tests call waitForDisplay next.
		auto *item = new VTOSceneItemView(name, OBSScene(scene), method, host.get());
		item->setGeometry(QRect(at, QSize(112, 155)));
		item->SetRenderFlag(true);
		host->show();
		return item;
	}

	static bool waitForDisplay(VTOSceneItemView *item)
	{
		// waitUntil lets events run while it polls; the display is made only after the window has
		// been shown.
		return vto::test::waitUntil([&] { return item->Display()->GetDisplay() != nullptr; }, 10s);
	}

	// A window whose studio mode, current and program scenes the badge reads.
	OBSBasic &mainWindow()
	{
		// Made on first use, because most tests need no main window. It stays until TearDown,
		// which deletes it after the tiles.
		if (!window)
			window = std::make_unique<OBSBasic>();
		return *window;
	}

	bool started = false;
	std::unique_ptr<OBSBasic> window;
	std::unique_ptr<QWidget> host;
};

// The canvas size and the rectangle the picture should fill within the tile's square of 112 x 112.
struct FitCase {
	uint32_t width, height;
	QRect picture;
};

// The scene is scaled to the longer side and centred. For 1920 x 1080 the height is 112 * 1080 /
// 1920 = 63, which leaves 49 rows; the picture starts at row 25 and ends at row 87. The upright
// canvas gives the same numbers with the axes swapped.
TEST_F(SceneTile, DrawsTheSceneFittedIntoTheSquare)
{
	const FitCase cases[] = {
		{1920, 1080, QRect(0, 25, 112, 63)},
		{1080, 1920, QRect(25, 0, 63, 112)},
	};
	const QColor colour(0x20, 0xa0, 0x60);
	for (const FitCase &fit : cases) {
		SCOPED_TRACE(testing::Message() << fit.width << "x" << fit.height);
		// The canvas changes too, not just the source, because a scene is as large as the canvas.
		ASSERT_TRUE(resetVideo(fit.width, fit.height));
		OBSSceneAutoRelease scene = colourScene("fit", fit.width, fit.height, colour);
		VTOSceneItemView *item = showItem(QStringLiteral("fit"), scene, DisplayMethodRealTime);
		ASSERT_TRUE(waitForDisplay(item));
		VTOSceneDisplay *display = item->Display();
		const QRect p = fit.picture;
		const QPoint centre = p.center();
		// Early frames may not have the scene yet, so the centre is polled before any edge is
		// looked at.
		ASSERT_TRUE(vto::test::waitUntil([&] { return near(screen_image(display).pixelColor(centre), colour); },
						 10s));

		const QImage shot = screen_image(display);
		// The picture's own edges carry the colour, the pixels beyond them
		// the tile's background.
		for (const QPoint inside : {p.topLeft() + QPoint(6, 0), p.bottomRight() - QPoint(6, 0),
					    QPoint(p.left(), centre.y()), QPoint(p.right(), centre.y())})
			EXPECT_TRUE(near(shot.pixelColor(inside), colour))
				<< inside.x() << "," << inside.y() << " " << qPrintable(shot.pixelColor(inside).name());
		// QRect's bottom() and right() are the last pixels inside, so one more is the first
		// outside: row 24 and row 88 for the wide picture.
		for (const QPoint outside : {QPoint(centre.x(), p.top() - 1), QPoint(centre.x(), p.bottom() + 1),
					     QPoint(p.left() - 1, centre.y()), QPoint(p.right() + 1, centre.y())}) {
			// The picture touches two sides of the tile, and there the pixel beyond lies outside
			// the image, for example x = -1 or x = 112.
			if (!shot.rect().contains(outside))
				continue;
			EXPECT_TRUE(near(shot.pixelColor(outside), k_tile_background, 1))
				<< outside.x() << "," << outside.y() << " "
				<< qPrintable(shot.pixelColor(outside).name());
		}
		// The display must be gone before the next case resets the video and before this scene is
		// released.
		resetHost();
	}
}

TEST_F(SceneTile, WithRenderingOffOnlyThePlaceholderShows)
{
	const QColor colour(0xd0, 0x30, 0x30);
	OBSSceneAutoRelease scene = colourScene("off", 1280, 720, colour);
	VTOSceneItemView *item = showItem(QStringLiteral("off"), scene, DisplayMethodRealTime);
	// Overrides the flag that showItem has set.
	item->SetRenderFlag(false);
	ASSERT_TRUE(waitForDisplay(item));

	const QImage placeholder(vto::test::runDir() + "/data/velto-studio/images/img-scene-default.png");
	ASSERT_FALSE(placeholder.isNull());
	// The size fixes the offset used below: (112 - 64) / 2 = 24 rows above the image, and no
	// scaling across its width.
	ASSERT_EQ(placeholder.size(), QSize(112, 64));
	// The placeholder's opaque pixels land 24 rows down, 1:1.
	QPoint opaque(-1, -1);
	// Looks for the first fully opaque pixel, as a partly transparent one would be blended with
	// the fill and not keep its own colour. The outer loop ends as soon as one is found.
	for (int y = 0; y < placeholder.height() && opaque.x() < 0; ++y)
		for (int x = 0; x < placeholder.width(); ++x)
			if (placeholder.pixelColor(x, y).alpha() == 255) {
				opaque = QPoint(x, y);
				break;
			}
	ASSERT_GE(opaque.x(), 0);
	const QColor expected = placeholder.pixelColor(opaque);
	VTOSceneDisplay *display = item->Display();
	ASSERT_TRUE(vto::test::waitUntil(
		[&] { return near(screen_image(display).pixelColor(opaque + QPoint(0, 24)), expected, 2); }, 10s))
		<< qPrintable(screen_image(display).pixelColor(opaque + QPoint(0, 24)).name());

	const QImage shot = screen_image(display);
	// Goes over the whole tile, with a wide tolerance of 40, so that even a blended or scaled
	// trace of the scene's red would be noticed.
	for (int y = 0; y < shot.height(); ++y)
		for (int x = 0; x < shot.width(); ++x)
			ASSERT_FALSE(near(shot.pixelColor(x, y), colour, 40)) << "the scene shows at " << x << "," << y;
	// A transparent part of the placeholder shows the picture's fill.
	EXPECT_TRUE(near(shot.pixelColor(2, 24 + 32), k_picture_fill, 2))
		<< qPrintable(shot.pixelColor(2, 24 + 32).name());
}

// Showing a source is counted by libobs, and so are the callbacks on a display. Doing either twice
// would survive a single removal, which is how this test notices it.
TEST_F(SceneTile, TheCallbackIsInstalledOnceAndTheSceneShownOnce)
{
	const QColor colour(0x30, 0x60, 0xd0);
	OBSSceneAutoRelease scene = colourScene("once", 1280, 720, colour);
	obs_source_t *source = obs_scene_get_source(scene);
	VTOSceneItemView *item = showItem(QStringLiteral("once"), scene, DisplayMethodRealTime);
	ASSERT_TRUE(waitForDisplay(item));
	VTOSceneDisplay *display = item->Display();
	ASSERT_TRUE(vto::test::waitUntil([&] { return near(screen_image(display).pixelColor(56, 56), colour); }, 10s));
	EXPECT_TRUE(obs_source_showing(source));

	// Two more requests to install what showItem's tile already has. They must change nothing.
	item->RefreshSceneThumbnail();
	display->AddDrawCallback();
	display->RemoveDrawCallback();
	// One removal undoes it all: nothing draws the scene, nothing shows it.
	EXPECT_FALSE(obs_source_showing(source));
	// Without a callback the tile's square shows its bare background.
	EXPECT_TRUE(vto::test::waitUntil(
		[&] { return near(screen_image(display).pixelColor(56, 56), k_tile_background, 1); }, 10s))
		<< qPrintable(screen_image(display).pixelColor(56, 56).name());

	// A text row draws no picture, so a refresh must not mark the scene as shown.
	item->SetSceneDisplayMethod(DisplayMethodText);
	item->RefreshSceneThumbnail();
	EXPECT_FALSE(obs_source_showing(source));
}

// A thumbnail is a picture taken once. Changing the scene's colour must not reach the tile until
// RefreshSceneThumbnail is called again.
TEST_F(SceneTile, AThumbnailKeepsItsPictureUntilRefreshed)
{
	const QColor first(0x20, 0xa0, 0x60);
	const QColor second(0xc0, 0x40, 0x20);
	OBSSceneAutoRelease scene = colourScene("thumb", 1280, 720, first);
	VTOSceneItemView *item = showItem(QStringLiteral("thumb"), scene, DisplayMethodThumbnail);
	ASSERT_TRUE(waitForDisplay(item));
	item->RefreshSceneThumbnail();
	VTOSceneDisplay *display = item->Display();
	ASSERT_TRUE(vto::test::waitUntil([&] { return near(screen_image(display).pixelColor(56, 56), first); }, 10s))
		<< qPrintable(screen_image(display).pixelColor(56, 56).name());

	// The scene and its source share the name "thumb". The OBSSceneItem holds a reference, so the
	// item stays valid while its source is updated.
	OBSSceneItem sceneItem = obs_scene_find_source(scene, "thumb");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "color", obs_rgba(second));
	obs_source_update(obs_sceneitem_get_source(sceneItem), settings);
	// Ten more frames of this display give a live tile ample time to show the new colour. Checking
	// at once would prove nothing.
	frames = 0;
	obs_display_add_draw_callback(display->GetDisplay(), count_frame, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([] { return frames >= 10; }, 10s));
	EXPECT_TRUE(near(screen_image(display).pixelColor(56, 56), first)) << "a cached picture is not redrawn";

	item->RefreshSceneThumbnail();
	EXPECT_TRUE(vto::test::waitUntil([&] { return near(screen_image(display).pixelColor(56, 56), second); }, 10s))
		<< qPrintable(screen_image(display).pixelColor(56, 56).name());
	obs_display_remove_draw_callback(display->GetDisplay(), count_frame, nullptr);
}

// Runs the drag the item starts, keeps its mime data and cancels it.
struct DragWatch {
	// A drag runs an event loop of its own, so the code that starts it does not return before the
	// drag ends. A timer still fires inside that loop and can look at the drag and stop it.
	explicit DragWatch(QWidget *parent)
	{
		QObject::connect(&timer, &QTimer::timeout, [this, parent]() {
			// The drag is found as a child of the host's widgets, and only the first one is
			// recorded; "started" makes later ticks return early.
			auto *drag = parent->findChild<QDrag *>();
			if (!drag || started)
				return;
			started = true;
			sceneItem = drag->mimeData()->data(QStringLiteral("sceneItem"));
			gridMode = drag->mimeData()->data(QStringLiteral("gridMode"));
			pixmapSize = drag->pixmap().size();
			// Ends the drag's loop, which lets the blocked call return. Without it the test would
			// hang, as no button is ever released.
			QDrag::cancel();
		});
		timer.start(10);
	}
	QTimer timer;
	bool started = false;
	QByteArray sceneItem;
	QByteArray gridMode;
	QSize pixmapSize;
};

// Moves 5 pixels further than the platform's drag distance, so the move always counts as a drag.
// The event is built by hand to carry the left button as still held down.
void press_and_move(QWidget *item, QPoint press)
{
	QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, press);
	const QPoint to = press + QPoint(QApplication::startDragDistance() + 5, 0);
	QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(item->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
			 Qt::NoModifier);
	QApplication::sendEvent(item, &move);
}

TEST_F(SceneTile, ADragCarriesTheItemSizeAndThePressPoint)
{
	// The item lies at (10, 5), so a press at (65, 15) inside it is (75, 20) in the parent. With
	// the tile's 112 x 155 this gives "112:155:75:20".
	OBSSceneAutoRelease scene = colourScene("drag", 1280, 720, QColor(0x20, 0xa0, 0x60));
	VTOSceneItemView *item = showItem(QStringLiteral("drag"), scene, DisplayMethodRealTime, QPoint(10, 5));
	ASSERT_TRUE(waitForDisplay(item));
	DragWatch watch(host.get());
	// (75, 20) in the parent.
	press_and_move(item, QPoint(65, 15));
	ASSERT_TRUE(vto::test::waitUntil([&] { return watch.started; }, 10s)) << "the drag waits for one frame";
	EXPECT_EQ(watch.sceneItem, QByteArray("112:155:75:20"));
	EXPECT_EQ(watch.gridMode, QByteArray("0"));
	// The picture carried along is the square part of the tile, without the name below it.
	EXPECT_EQ(watch.pixmapSize, QSize(112, 112));
}

// A row has no picture to capture, so its drag starts within the mouse event. Grid mode is "2" for
// rows and "0" for real-time tiles.
TEST_F(SceneTile, AShortMoveStartsNoDragAndTextRowsDragAtOnce)
{
	OBSSceneAutoRelease scene = colourScene("row", 1280, 720, QColor(0x20, 0xa0, 0x60));
	VTOSceneItemView *item = showItem(QStringLiteral("row"), scene, DisplayMethodText, QPoint(10, 5));
	item->resize(200, 40);
	DragWatch watch(host.get());

	QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
	// One pixel to the right, less than the drag distance.
	QMouseEvent nudge(QEvent::MouseMove, QPointF(31, 10), QPointF(item->mapToGlobal(QPoint(31, 10))), Qt::NoButton,
			  Qt::LeftButton, Qt::NoModifier);
	QApplication::sendEvent(item, &nudge);
	EXPECT_FALSE(watch.started);

	QMouseEvent move(QEvent::MouseMove, QPointF(60, 10), QPointF(item->mapToGlobal(QPoint(60, 10))), Qt::NoButton,
			 Qt::LeftButton, Qt::NoModifier);
	// sendEvent returns only when the event is handled, including the drag's own loop, so
	// "started" can be checked straight away.
	QApplication::sendEvent(item, &move);
	EXPECT_TRUE(watch.started) << "a row drags without waiting for a frame";
	// A row is as wide as it is laid out and never lower than its minimum.
	EXPECT_EQ(watch.sceneItem, QStringLiteral("200:%1:40:15").arg(item->height()).toUtf8());
	EXPECT_EQ(watch.gridMode, QByteArray("2"));
}

// The capture for the drag picture fails on such a scene. The drag has to start all the same, and
// the warning must not come again with each frame.
TEST_F(SceneTile, AnScrgbSceneWarnsOnceAndStillDrags)
{
	// A scene takes the output's colour space: an HDR output makes the
	// scene of this scRGB source one that 8-bit capture cannot read.
	ASSERT_TRUE(resetVideo(1280, 720, VIDEO_CS_2100_PQ));
	ScrgbSource::registerOnce();
	OBSSourceAutoRelease source = obs_source_create("vto_test_scrgb_source", "hdr", nullptr, nullptr);
	ASSERT_NE(source.Get(), nullptr);
	OBSSceneAutoRelease scene = obs_scene_create("hdr scene");
	obs_scene_add(scene, source);

	LogCount warnings;
	// Filled in before the handler is installed, as the handler compares against it from then on.
	warnings.message = "Cannot get GS_RGBA color format";
	vto_set_log_handler(count_message, &warnings);

	VTOSceneItemView *item = showItem(QStringLiteral("hdr"), scene, DisplayMethodRealTime, QPoint(10, 5));
	ASSERT_TRUE(waitForDisplay(item));
	DragWatch watch(host.get());
	press_and_move(item, QPoint(65, 15));
	EXPECT_TRUE(vto::test::waitUntil([&] { return watch.started; }, 10s));

	// Waits ten frames more, so that a warning repeated per frame would raise the count above one.
	frames = 0;
	obs_display_add_draw_callback(item->Display()->GetDisplay(), count_frame, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([] { return frames >= 10; }, 10s));
	obs_display_remove_draw_callback(item->Display()->GetDisplay(), count_frame, nullptr);
	EXPECT_EQ(warnings.count.load(), 1);
	EXPECT_EQ(watch.sceneItem, QByteArray("112:155:75:20"));
	// The picture keeps its full size although the scene could not be captured.
	EXPECT_EQ(watch.pixmapSize, QSize(112, 112));
}

// The pictures are shared by the tiles and counted by a static function. The last tile to go must
// free them, even while the graphics thread is drawing.
TEST_F(SceneTile, TheLastTileTakesTheSharedPicturesWithIt)
{
	OBSSceneAutoRelease scene = colourScene("shared", 1280, 720, QColor(0x20, 0xa0, 0x60));
	VTOSceneItemView *item = showItem(QStringLiteral("shared"), scene, DisplayMethodRealTime);
	ASSERT_TRUE(waitForDisplay(item));
	ASSERT_TRUE(vto::test::waitUntil([] { return VTOSceneDisplay::LoadedSharedTextures() > 0; }, 10s));

	// Tiles come and go while frames are drawn; once none is left no
	// picture may remain, nor come back.
	for (int round = 0; round < 30; ++round) {
		// The count is checked right after the host is gone, without waiting, so freeing must be
		// complete when the tile's destructor returns.
		resetHost();
		EXPECT_EQ(VTOSceneDisplay::LoadedSharedTextures(), 0) << "round " << round;
		item = showItem(QStringLiteral("shared"), scene, DisplayMethodRealTime);
		ASSERT_TRUE(waitForDisplay(item));
		ASSERT_TRUE(vto::test::waitUntil([] { return VTOSceneDisplay::LoadedSharedTextures() > 0; }, 10s));
	}
	resetHost();
	frames = 0;
	// With no display left, the frames are counted on the main render loop. Ten of them pass to
	// show that nothing loads the pictures again.
	obs_add_main_render_callback(count_frame, nullptr);
	ASSERT_TRUE(vto::test::waitUntil([] { return frames >= 10; }, 10s));
	obs_remove_main_render_callback(count_frame, nullptr);
	EXPECT_EQ(VTOSceneDisplay::LoadedSharedTextures(), 0);
}

// The item only reports the new name through FinishingEditName and keeps its old one. Both looks
// are run, since each has its own editor and label.
TEST_F(SceneTile, ReturnRenamesOnceAndEscapeRestoresTheLabel)
{
	OBSSceneAutoRelease scene = colourScene("rename", 1280, 720, Qt::gray);
	for (DisplayMethod method : {DisplayMethodRealTime, DisplayMethodText}) {
		SCOPED_TRACE(int(method));
		VTOSceneItemView *item = showItem(QStringLiteral("Scene 1"), scene, method);
		if (method == DisplayMethodText)
			item->resize(200, 40);
		QSignalSpy finished(item, &VTOSceneItemView::FinishingEditName);
		// The two rows use different object names for the same parts, so lookups depend on the
		// method.
		const char *editorName = method == DisplayMethodText ? "lineEdit" : "nameLineEdit";
		const char *labelName = method == DisplayMethodText ? "label" : "nameLabel";
		auto *label = item->findChild<QLabel *>(QLatin1String(labelName));
		ASSERT_NE(label, nullptr);

		item->OnRenameOperation();
		// The editor comes with the first rename.
		auto *editor = item->findChild<QLineEdit *>(QLatin1String(editorName));
		ASSERT_NE(editor, nullptr);
		ASSERT_TRUE(editor->isVisible());
		EXPECT_FALSE(label->isVisible());
		EXPECT_EQ(editor->text(), QStringLiteral("Scene 1"));
		// The blanks are deliberate: the signal has to carry the text exactly as typed.
		editor->setText(QStringLiteral("  Renamed "));
		item->OnRenameOperation();
		EXPECT_EQ(editor->text(), QStringLiteral("  Renamed ")) << "a second start changes nothing";
		QTest::keyClick(editor, Qt::Key_Return);
		// Return ends the editing and the loss of focus could end it a second time. The count of
		// one below shows that only the first is reported.
		editor->clearFocus();
		QCoreApplication::processEvents();
		ASSERT_EQ(finished.count(), 1);
		EXPECT_EQ(finished.first().at(0).toString(), QStringLiteral("  Renamed "));
		EXPECT_EQ(finished.first().at(1).value<VTOSceneItemView *>(), item);
		EXPECT_FALSE(editor->isVisible());
		EXPECT_EQ(item->getName(), QStringLiteral("Scene 1")) << "the list renames, not the item";

		// The second round ends with Escape. The count stays at one, so the typed text is dropped,
		// and the label returns with the old name.
		item->OnRenameOperation();
		editor->setText(QStringLiteral("Dropped"));
		QTest::keyClick(editor, Qt::Key_Escape);
		QCoreApplication::processEvents();
		EXPECT_EQ(finished.count(), 1);
		EXPECT_FALSE(editor->isVisible());
		EXPECT_TRUE(label->isVisible());
		EXPECT_EQ(label->text(), QStringLiteral("Scene 1"));
		resetHost();
	}
}

// Checks the elided text in three ways: it ends in an ellipsis, the rest is the beginning of the
// name, and its measured width fits the label.
TEST_F(SceneTile, LongNamesAreElidedWithTheWholeNameInTheTooltip)
{
	OBSSceneAutoRelease scene = colourScene("names", 1280, 720, Qt::gray);
	VTOSceneItemView *item = showItem(QStringLiteral("Short"), scene, DisplayMethodRealTime);
	auto *nameLabel = item->findChild<QLabel *>(QStringLiteral("nameLabel"));
	ASSERT_TRUE(vto::test::waitUntil([&] { return nameLabel->isVisible(); }, 5s));
	EXPECT_EQ(nameLabel->text(), QStringLiteral("Short"));

	const QString longName = QStringLiteral("A scene with a name far too long for a tile of its size");
	item->SetName(longName);
	EXPECT_EQ(nameLabel->toolTip(), longName);
	const QString shown = nameLabel->text();
	EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << qPrintable(shown);
	// chopped(1) cuts the ellipsis off, which is a single character, so what remains must be a
	// prefix of the name.
	EXPECT_TRUE(longName.startsWith(shown.chopped(1))) << qPrintable(shown);
	EXPECT_LE(QFontMetrics(nameLabel->font()).horizontalAdvance(shown), nameLabel->width());

	// The text row, made by the switch, takes the name as it is then.
	item->SetSceneDisplayMethod(DisplayMethodText);
	item->resize(200, 40);
	auto *label = item->findChild<QLabel *>(QStringLiteral("label"));
	ASSERT_NE(label, nullptr);
	EXPECT_EQ(label->toolTip(), longName);
	// Polled because the text can be cut to fit only when the row has its final width after the
	// layout.
	ASSERT_TRUE(
		vto::test::waitUntil([&] { return label->isVisible() && label->text().endsWith(QChar(0x2026)); }, 5s))
		<< qPrintable(label->text());
	EXPECT_TRUE(longName.startsWith(label->text().chopped(1))) << qPrintable(label->text());
	EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
}

// Each method has a row of its own, made when first needed. The names in the table are those of
// the row expected at once and of the one expected after the switch.
TEST_F(SceneTile, OnlyTheRowOfTheMethodInUseIsMadeAndASwitchMakesTheOther)
{
	OBSSceneAutoRelease scene = colourScene("rows", 1280, 720, Qt::gray);
	struct Case {
		DisplayMethod first;
		DisplayMethod second;
		const char *made;
		const char *later;
	};
	for (const Case &c : {Case{DisplayMethodThumbnail, DisplayMethodText, "editWidget", "listFrame"},
			      Case{DisplayMethodRealTime, DisplayMethodText, "editWidget", "listFrame"},
			      Case{DisplayMethodText, DisplayMethodThumbnail, "listFrame", "editWidget"}}) {
		SCOPED_TRACE(c.made);
		VTOSceneItemView *item = showItem(QStringLiteral("Rows"), scene, c.first);
		// Looks the row up on each call, since the second one does not exist until the switch; a
		// stored pointer would stay null.
		auto row = [&](const char *name) { return item->findChild<QFrame *>(QLatin1String(name)); };
		ASSERT_NE(row(c.made), nullptr);
		EXPECT_EQ(row(c.later), nullptr);
		// Set before the second row exists, so that row has to pick up the state when it is made.
		item->SetCurrentFlag(true);

		item->SetSceneDisplayMethod(c.second);
		ASSERT_NE(row(c.later), nullptr);
		ASSERT_TRUE(vto::test::waitUntil([&] { return row(c.later)->isVisible(); }, 5s));
		EXPECT_FALSE(row(c.made)->isVisible());
		// The current scene's look, without waiting for another change.
		if (c.second == DisplayMethodText) {
			auto *label = item->findChild<QLabel *>(QStringLiteral("label"));
			EXPECT_TRUE(label->property("clicked").toBool());
			EXPECT_EQ(label->toolTip(), QStringLiteral("Rows"));
			EXPECT_EQ(label->text(), QStringLiteral("Rows"));
		} else {
			auto *nameLabel = item->findChild<QLabel *>(QStringLiteral("nameLabel"));
			EXPECT_TRUE(nameLabel->property("enter").toBool());
			EXPECT_TRUE(row(c.later)->property("enter").toBool());
			EXPECT_EQ(nameLabel->text(), QStringLiteral("Rows"));
		}

		// Switching back brings up the first row again and hides the other.
		item->SetSceneDisplayMethod(c.first);
		EXPECT_TRUE(vto::test::waitUntil([&] { return row(c.made)->isVisible(); }, 5s));
		EXPECT_FALSE(row(c.later)->isVisible());
	}
}

struct BadgeCase {
	const char *what;
	bool studio, living, recording, rehearsal;
	// Expected badge numbers, which index the style names in the test: 0 is none, 1 edit, 2 live,
	// 3 record, 4 rehearsal and 5 normal.
	int current, program, other;
};

// The edited scene gets "edit", and the program scene's badge follows the outputs. Live comes
// before recording, but during a rehearsal recording comes first: living, recording and rehearsal
// together give 3, without recording 4.
TEST_F(SceneTile, BadgesFollowStudioModeAndTheOutputs)
{
	// current: the edited scene; program: the scene on air; other: neither.
	const BadgeCase cases[] = {
		{"studio mode off", false, true, true, false, 0, 0, 0},
		{"nothing runs", true, false, false, false, 1, 5, 0},
		{"live", true, true, false, false, 1, 2, 0},
		{"live and recording", true, true, true, false, 1, 2, 0},
		{"recording", true, false, true, false, 1, 3, 0},
		{"rehearsal", true, true, false, true, 1, 4, 0},
		{"rehearsal and recording", true, true, true, true, 1, 3, 0},
	};
	OBSSceneAutoRelease current = colourScene("current", 1280, 720, Qt::gray);
	OBSSceneAutoRelease program = colourScene("program", 1280, 720, Qt::gray);
	OBSSceneAutoRelease other = colourScene("other", 1280, 720, Qt::gray);
	OBSBasic &main = mainWindow();
	// Studio mode keeps the program scene apart from the edited one; the
	// program goes out through channel 0's transition.
	obs_module_t *transitions = nullptr;
	ASSERT_EQ(obs_open_module(&transitions, "/usr/lib/x86_64-linux-gnu/obs-plugins/obs-transitions.so",
				  "/usr/share/obs/obs-plugins/obs-transitions"),
		  MODULE_SUCCESS);
	ASSERT_TRUE(obs_init_module(transitions));
	main.CreateDefaultTransitions();
	ASSERT_TRUE(main.DefaultCutTransition());
	obs_set_output_source(0, main.DefaultCutTransition());
	// Studio mode has to be on before the two scenes are set. Then the program scene goes out
	// through the transition while SetScene changes just the edited one.
	main.SetStudioModeState(true);
	main.TransitionToScene(OBSSource(obs_scene_get_source(program)), true);
	main.SetScene(current);

	host = std::make_unique<QWidget>();
	// The scene on air is shown twice, as a row and as a tile, because both looks must reach the
	// same badge. The label's style is checked on the row.
	auto *textItem = new VTOSceneItemView("program", OBSScene(program.Get()), DisplayMethodText, host.get());
	auto *currentItem = new VTOSceneItemView("current", OBSScene(current.Get()), DisplayMethodText, host.get());
	auto *otherItem = new VTOSceneItemView("other", OBSScene(other.Get()), DisplayMethodRealTime, host.get());
	auto *gridProgram =
		new VTOSceneItemView("program", OBSScene(program.Get()), DisplayMethodThumbnail, host.get());
	host->show();
	auto *badgeLabel = textItem->findChild<QLabel *>(QStringLiteral("label_badge"));
	const char *styles[] = {"", "edit", "live", "record", "rehearsal", "normal"};

	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	for (const BadgeCase &c : cases) {
		SCOPED_TRACE(c.what);
		main.SetStudioModeState(c.studio);
		store->setLiving(c.living);
		store->setRecording(c.recording);
		store->setRehearsal(c.rehearsal);
		// Called directly, so the badges are up to date at once and need no waiting.
		for (VTOSceneItemView *item : {textItem, currentItem, otherItem, gridProgram})
			item->RefreshSceneBadge();
		EXPECT_EQ(currentItem->GetBadgeType(), c.current);
		EXPECT_EQ(textItem->GetBadgeType(), c.program);
		EXPECT_EQ(gridProgram->GetBadgeType(), c.program);
		EXPECT_EQ(otherItem->GetBadgeType(), c.other);
		EXPECT_EQ(badgeLabel->isVisible(), c.program != 0);
		// Without a badge the label is hidden and its style is of no interest.
		if (c.program) {
			EXPECT_EQ(badgeLabel->property("badge_type").toString(), QLatin1String(styles[c.program]));
		}
	}

	// The same scene on preview and program follows the outputs, never edit.
	main.SetScene(program);
	main.SetStudioModeState(true);
	store->setLiving(false);
	store->setRecording(false);
	store->setRehearsal(false);
	textItem->RefreshSceneBadge();
	EXPECT_EQ(textItem->GetBadgeType(), 5);
	store->setRecording(true);
	textItem->RefreshSceneBadge();
	EXPECT_EQ(textItem->GetBadgeType(), 3);
}

// The flag has three ways to change: the rehearsalBegin signal, the setter and the broadcast
// state. liveTypeChanged is sent only when the value really changes, so the whole sequence gives
// two signals.
TEST_F(SceneTile, TheRehearsalFlagFollowsTheStore)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QSignalSpy changed(store, &VTOChannelDataAPI::liveTypeChanged);
	emit store->rehearsalBegin();
	EXPECT_TRUE(store->isRehearsal());
	EXPECT_EQ(changed.count(), 1);
	store->setRehearsal(true);
	EXPECT_EQ(changed.count(), 1) << "no change, no signal";
	// State 4 leaves the rehearsal running, while state 0 below ends it and accounts for the
	// second signal.
	store->setBroadcastState(4);
	EXPECT_TRUE(store->isRehearsal());
	store->setBroadcastState(0);
	EXPECT_FALSE(store->isRehearsal()) << "a finished broadcast ends the rehearsal";
	EXPECT_EQ(changed.count(), 2);
}

// SetCurrentFlag queues a badge refresh instead of running it. An item may be deleted before its
// turn comes, and the queued call must then do nothing.
TEST_F(SceneTile, QueuedBadgeRefreshesOfDeletedItemsAreDropped)
{
	OBSSceneAutoRelease scene = colourScene("queued", 1280, 720, Qt::gray);
	OBSBasic &main = mainWindow();
	main.SetScene(scene);
	main.SetStudioModeState(true);

	host = std::make_unique<QWidget>();
	auto *kept = new VTOSceneItemView("kept", OBSScene(scene.Get()), DisplayMethodText, host.get());
	// Each item queues a refresh and is deleted before events run. The refreshes would be handled
	// in the wait at the end, where a call on a deleted item would show as a crash.
	for (int i = 0; i < 20; ++i) {
		auto *gone = new VTOSceneItemView("gone", OBSScene(scene.Get()), DisplayMethodText, host.get());
		gone->SetCurrentFlag(true);
		delete gone;
	}
	QSignalSpy changed(kept, &VTOSceneItemView::CurrentItemChanged);
	// The flag is false already, so no signal is sent, yet a refresh is queued all the same.
	kept->SetCurrentFlag(false);
	EXPECT_EQ(changed.count(), 0) << "an unchanged flag emits nothing";
	EXPECT_EQ(kept->GetBadgeType(), 0) << "the refresh is queued, not run at once";
	// The badge turns to 1 because the scene is the edited one in studio mode.
	ASSERT_TRUE(vto::test::waitUntil([&] { return kept->GetBadgeType() == 1; }, 5s));
}

// A press on the picture either selects the tile or hits the delete button drawn into its corner,
// never both. The button is no widget, so the position decides.
TEST_F(SceneTile, ClicksAndTheDeleteButton)
{
	OBSSceneAutoRelease scene = colourScene("clicks", 1280, 720, Qt::gray);
	VTOSceneItemView *item = showItem(QStringLiteral("clicks"), scene, DisplayMethodRealTime);
	QSignalSpy clicked(item, &VTOSceneItemView::MouseButtonClicked);
	QSignalSpy deleted(item, &VTOSceneItemView::DeleteButtonClicked);
	VTOSceneDisplay *display = item->Display();

	QTest::mouseClick(display, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
	EXPECT_EQ(clicked.count(), 1);
	// The top-right 16 x 16 square is the delete button.
	QTest::mouseClick(display, Qt::LeftButton, Qt::NoModifier, QPoint(112 - 12, 12));
	EXPECT_EQ(clicked.count(), 1);
	EXPECT_EQ(deleted.count(), 1);
	EXPECT_EQ(display->DeleteButtonState(), 2);

	auto *editWidget = item->findChild<QWidget *>(QStringLiteral("editWidget"));
	// The name row below the picture belongs to the same item, but clicks on it are not reported
	// in the tile look.
	QTest::mouseClick(editWidget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
	EXPECT_EQ(clicked.count(), 1) << "a tile reports clicks on its picture only";

	item->SetSceneDisplayMethod(DisplayMethodText);
	item->resize(200, 40);
	// The row look has no picture to click, so the item itself reports the click, with the right
	// button as well.
	QTest::mouseClick(item, Qt::RightButton, Qt::NoModifier, QPoint(30, 10));
	EXPECT_EQ(clicked.count(), 2) << "a row reports any button";

	// Disabling the widget alone switches the button's state; no mouse event is needed.
	display->setEnabled(false);
	EXPECT_EQ(display->DeleteButtonState(), 4);
}

// The rename button appears on hover, goes away when the mouse leaves, and stays hidden while its
// editor is open. Both looks are checked, each with its own button and editor.
TEST_F(SceneTile, HoverShowsTheRenameButtonWhichStartsTheEditor)
{
	OBSSceneAutoRelease scene = colourScene("hover", 1280, 720, Qt::gray);
	struct Case {
		DisplayMethod method;
		const char *button;
		const char *editor;
	};
	for (const Case &c : {Case{DisplayMethodThumbnail, "modifyBtn", "nameLineEdit"},
			      Case{DisplayMethodText, "renameBtn", "lineEdit"}}) {
		SCOPED_TRACE(c.button);
		VTOSceneItemView *item = showItem(QStringLiteral("Hovered"), scene, c.method);
		if (c.method == DisplayMethodText)
			item->resize(200, 40);
		QSignalSpy modify(item, &VTOSceneItemView::ModifyButtonClicked);
		// Looked up anew each time because the button may not exist before the first hover.
		auto button = [&] { return item->findChild<QPushButton *>(QLatin1String(c.button)); };
		EXPECT_TRUE(!button() || !button()->isVisible()) << "no rename button before a hover";

		// Events are sent straight to the item, so the result does not depend on where the real
		// pointer is.
		QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), item->mapToGlobal(QPointF(10, 10)));
		QCoreApplication::sendEvent(item, &enter);
		ASSERT_NE(button(), nullptr);
		EXPECT_TRUE(button()->isVisible());
		QEvent leave(QEvent::Leave);
		QCoreApplication::sendEvent(item, &leave);
		EXPECT_FALSE(button()->isVisible());

		// The mouse has to enter again, since the leave event has hidden the button and a hidden
		// one cannot be clicked.
		QCoreApplication::sendEvent(item, &enter);
		QTest::mouseClick(button(), Qt::LeftButton);
		EXPECT_EQ(modify.count(), 1);
		auto *editor = item->findChild<QLineEdit *>(QLatin1String(c.editor));
		ASSERT_NE(editor, nullptr);
		EXPECT_TRUE(editor->isVisible());
		EXPECT_EQ(editor->text(), QStringLiteral("Hovered"));
		EXPECT_FALSE(button()->isVisible()) << "hidden while renaming";
		QTest::keyClick(editor, Qt::Key_Escape);
		EXPECT_FALSE(editor->isVisible());
		resetHost();
	}
}

} // namespace
