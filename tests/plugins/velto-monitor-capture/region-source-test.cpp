// The region capture source on the test's X server, read back from the GPU:
// a window of known pixels under the region, regions on and off the
// monitors, the texture limit, the cursor and the one-time load warning.

#include "capture-helpers.h"

#include <screen-capture.h>

#include <libobs-vto/property-kinds.h>
#include <libobs-vto/vertical-canvas.h>

#include <harness/engine.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

using namespace std::chrono_literals;
using vto::test::monitor_capture::ModuleRecords;

namespace {

constexpr int kScreenCx = 1920;
constexpr int kScreenCy = 1080;

// The colour the pattern window shows at a screen pixel, 0xRRGGBB.
uint32_t patternAt(int x, int y)
{
	const uint32_t r = uint32_t(x * 5 + y * 3) & 0xFF;
	const uint32_t g = uint32_t(x ^ (y * 7)) & 0xFF;
	const uint32_t b = uint32_t((x >> 3) + (y >> 2)) & 0xFF;
	return (r << 16) | (g << 8) | b;
}

// A window over the whole screen showing the pattern; its background
// pixmap repaints it whatever covers it for a while.
class PatternWindow {
public:
	PatternWindow() : display_(XOpenDisplay(nullptr))
	{
		if (!display_)
			return;
		const int screen = DefaultScreen(display_);
		const Window root = RootWindow(display_, screen);
		auto *data = static_cast<char *>(malloc(size_t(kScreenCx) * kScreenCy * 4));
		XImage *image = XCreateImage(display_, DefaultVisual(display_, screen), 24, ZPixmap, 0, data, kScreenCx,
					     kScreenCy, 32, 0);
		for (int y = 0; y < kScreenCy; ++y)
			for (int x = 0; x < kScreenCx; ++x)
				XPutPixel(image, x, y, patternAt(x, y));
		pixmap_ = XCreatePixmap(display_, root, kScreenCx, kScreenCy, 24);
		GC gc = XCreateGC(display_, pixmap_, 0, nullptr);
		XPutImage(display_, pixmap_, gc, image, 0, 0, 0, 0, kScreenCx, kScreenCy);
		XFreeGC(display_, gc);
		XDestroyImage(image);
		XSetWindowAttributes attributes = {};
		attributes.override_redirect = True;
		attributes.background_pixmap = pixmap_;
		window_ =
			XCreateWindow(display_, root, 0, 0, kScreenCx, kScreenCy, 0, 24, InputOutput,
				      DefaultVisual(display_, screen), CWOverrideRedirect | CWBackPixmap, &attributes);
		XMapRaised(display_, window_);
		XSync(display_, False);
	}
	~PatternWindow()
	{
		if (!display_)
			return;
		XDestroyWindow(display_, window_);
		XFreePixmap(display_, pixmap_);
		XCloseDisplay(display_);
	}
	PatternWindow(const PatternWindow &) = delete;
	PatternWindow &operator=(const PatternWindow &) = delete;

	// The screen shows the pattern (the server painted it, nothing covers it).
	bool shown()
	{
		return display_ &&
		       vto::test::waitUntil(
			       [&] {
				       XRaiseWindow(display_, window_);
				       XSync(display_, False);
				       for (auto [x, y] : {std::pair{0, 0}, {1919, 1079}, {960, 540}, {1500, 20}})
					       if (screenPixel(x, y) != patternAt(x, y))
						       return false;
				       return true;
			       },
			       5s);
	}
	uint32_t screenPixel(int x, int y)
	{
		XImage *one = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
		const uint32_t pixel = one ? uint32_t(XGetPixel(one, 0, 0)) & 0xFFFFFF : 0xFFFFFFFF;
		if (one)
			XDestroyImage(one);
		return pixel;
	}
	Display *display() const { return display_; }

private:
	Display *display_;
	Pixmap pixmap_ = 0;
	Window window_ = 0;
};

struct Picture {
	uint32_t width = 0, height = 0, line = 0;
	std::vector<uint8_t> bytes;
	uint32_t rgb(uint32_t x, uint32_t y) const
	{
		const uint8_t *p = &bytes[size_t(y) * line + size_t(x) * 4];
		return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
	}
	uint8_t alpha(uint32_t x, uint32_t y) const { return bytes[size_t(y) * line + size_t(x) * 4 + 3]; }
};

// What draw() draws into a cleared target of the given size.
Picture readBack(const std::function<void()> &draw, uint32_t cx, uint32_t cy)
{
	Picture picture;
	obs_enter_graphics();
	gs_texrender_t *texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_stagesurf_t *stage = gs_stagesurface_create(cx, cy, GS_RGBA);
	if (gs_texrender_begin(texrender, cx, cy)) {
		vec4 clear;
		vec4_zero(&clear);
		gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
		gs_ortho(0.0f, float(cx), 0.0f, float(cy), -100.0f, 100.0f);
		draw();
		gs_texrender_end(texrender);
		gs_stage_texture(stage, gs_texrender_get_texture(texrender));
		uint8_t *data = nullptr;
		uint32_t line = 0;
		if (gs_stagesurface_map(stage, &data, &line)) {
			picture = {cx, cy, line, std::vector<uint8_t>(data, data + size_t(line) * cy)};
			gs_stagesurface_unmap(stage);
		}
	}
	gs_stagesurface_destroy(stage);
	gs_texrender_destroy(texrender);
	obs_leave_graphics();
	return picture;
}

Picture readBack(obs_source_t *source, uint32_t cx, uint32_t cy)
{
	return readBack([source] { obs_source_video_render(source); }, cx, cy);
}

// Pixels of the picture that do not show the screen at (left, top); columns
// left of x 0 must be opaque black.
int mismatches(const Picture &picture, int left, int top, std::string *first = nullptr)
{
	int wrong = 0;
	for (uint32_t y = 0; y < picture.height; ++y)
		for (uint32_t x = 0; x < picture.width; ++x) {
			const int sx = left + int(x), sy = top + int(y);
			const bool onScreen = sx >= 0 && sy >= 0 && sx < kScreenCx && sy < kScreenCy;
			const uint32_t expected = onScreen ? patternAt(sx, sy) : 0;
			if (picture.rgb(x, y) != expected || picture.alpha(x, y) != 255) {
				if (!wrong++ && first)
					*first = "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
						 std::to_string(picture.rgb(x, y)) + " alpha " +
						 std::to_string(picture.alpha(x, y)) + ", expected " +
						 std::to_string(expected);
			}
		}
	return wrong;
}

bool allTransparent(const Picture &picture)
{
	for (uint32_t y = 0; y < picture.height; ++y)
		for (uint32_t x = 0; x < picture.width; ++x)
			if (picture.alpha(x, y) != 0 || picture.rgb(x, y) != 0)
				return false;
	return !picture.bytes.empty();
}

OBSSourceAutoRelease createRegion(int left, int top, int width, int height, bool cursor, const char *name = "region")
{
	OBSDataAutoRelease settings = obs_data_create();
	OBSDataAutoRelease region = obs_data_create();
	obs_data_set_int(region, "left", left);
	obs_data_set_int(region, "top", top);
	obs_data_set_int(region, "width", width);
	obs_data_set_int(region, "height", height);
	obs_data_set_obj(settings, "region_select", region);
	obs_data_set_bool(settings, "capture_cursor", cursor);
	return obs_source_create_private("velto_region_source", name, settings);
}

void moveRegion(obs_source_t *source, int left, int top, int width, int height)
{
	OBSDataAutoRelease settings = obs_data_create();
	OBSDataAutoRelease region = obs_data_create();
	obs_data_set_int(region, "left", left);
	obs_data_set_int(region, "top", top);
	obs_data_set_int(region, "width", width);
	obs_data_set_int(region, "height", height);
	obs_data_set_obj(settings, "region_select", region);
	obs_source_update(source, settings);
}

// Frames rendered since the call: the source's tick ran in each.
bool waitFrames(uint32_t count)
{
	const uint32_t start = obs_get_total_frames();
	return vto::test::waitUntil([&] { return obs_get_total_frames() - start >= count; }, 5s);
}

// Waits for a picture of the source in which every pixel shows the screen.
bool showsScreen(obs_source_t *source, int left, int top, int cx, int cy, std::string &why)
{
	int wrong = -1;
	const bool ok = vto::test::waitUntil(
		[&] {
			wrong = mismatches(readBack(source, uint32_t(cx), uint32_t(cy)), left, top, &why);
			return wrong == 0;
		},
		5s);
	why = std::to_string(wrong) + " pixels wrong, first " + why;
	return ok;
}

void runXrandr(const QStringList &args)
{
	const auto result = vto::test::runProcess("xrandr", args, 10s);
	EXPECT_EQ(result.exitCode, 0) << args.join(' ').toStdString() << ": " << result.err.toStdString();
}

// Two monitors side by side on the shared screen, put back at the case's end.
void splitScreen()
{
	runXrandr({"--setmonitor", "*VtoFirst", "960/254x1080/286+0+0", "screen"});
	runXrandr({"--setmonitor", "VtoSecond", "960/254x1080/286+960+0", "none"});
	vto::test::atCaseEnd([] {
		runXrandr({"--delmonitor", "VtoFirst"});
		runXrandr({"--delmonitor", "VtoSecond"});
	});
}

class RegionSourceTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		ASSERT_TRUE(vto::test::resetVideo(1280, 720));
		ASSERT_TRUE(vto::test::monitor_capture::loadModule());
	}
};

} // namespace

TEST_F(RegionSourceTest, ReadsTheRegionBackExactly)
{
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	OBSSourceAutoRelease source = createRegion(100, 50, 320, 240, false);
	ASSERT_NE(source.Get(), nullptr);
	EXPECT_EQ(obs_source_get_width(source), 320u);
	EXPECT_EQ(obs_source_get_height(source), 240u);
	std::string why;
	EXPECT_TRUE(showsScreen(source, 100, 50, 320, 240, why)) << why;

	// A move takes the new place, at the new size.
	moveRegion(source, 1500, 800, 400, 280);
	// libobs hands a video source its new settings at its next tick.
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(source) == 400u; }, 5s));
	EXPECT_TRUE(showsScreen(source, 1500, 800, 400, 280, why)) << why;
}

TEST_F(RegionSourceTest, RegionsOnTwoMonitorsReadBackFromTheirPlace)
{
	splitScreen();
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	struct Case {
		const char *what;
		int left, top, width, height;
	};
	const Case cases[] = {
		{"on the second monitor", 1000, 100, 300, 200},
		{"spanning both", 800, 300, 400, 200},
		{"right edge on the second monitor's left edge", 660, 0, 300, 100},
		{"bottom right corner of the second monitor", 1700, 880, 220, 200},
	};
	for (const Case &c : cases) {
		OBSSourceAutoRelease source = createRegion(c.left, c.top, c.width, c.height, false, c.what);
		std::string why;
		EXPECT_TRUE(showsScreen(source, c.left, c.top, c.width, c.height, why)) << c.what << ": " << why;
	}
}

TEST_F(RegionSourceTest, TouchingAMonitorIsActiveOffEveryMonitorDrawsNothing)
{
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	struct Case {
		const char *what;
		int left, top;
		bool active;
	};
	// 100 x 60 regions around the one 1920 x 1080 monitor.
	const Case cases[] = {
		{"right edge on the monitor's left edge", -100, 10, true},
		{"half left of the screen", -50, 10, true},
		{"one pixel left of touching", -101, 10, false},
		{"bottom edge on the monitor's top edge", 10, -60, true},
		{"left edge on the monitor's right edge", 1920, 10, true},
		{"far off", 5000, 5000, false},
	};
	for (const Case &c : cases) {
		OBSSourceAutoRelease source = createRegion(c.left, c.top, 100, 60, false, c.what);
		ASSERT_TRUE(waitFrames(4));
		if (c.active) {
			std::string why;
			EXPECT_TRUE(showsScreen(source, c.left, c.top, 100, 60, why)) << c.what << ": " << why;
		} else {
			EXPECT_TRUE(allTransparent(readBack(source, 100, 60))) << c.what;
			EXPECT_EQ(obs_source_get_width(source), 100u) << "an inactive region keeps its size";
		}
	}

	// An inactive region moved onto the screen draws again.
	OBSSourceAutoRelease source = createRegion(5000, 5000, 100, 60, false);
	ASSERT_TRUE(waitFrames(4));
	EXPECT_TRUE(allTransparent(readBack(source, 100, 60)));
	moveRegion(source, 200, 200, 100, 60);
	std::string why;
	EXPECT_TRUE(showsScreen(source, 200, 200, 100, 60, why)) << why;
}

TEST_F(RegionSourceTest, SizesAreClampedToTheTextureLimitAndZero)
{
	const uint32_t limit = vto_texture_get_max_size();
	ASSERT_GT(limit, 0u) << "the OpenGL device told no texture limit";
	ModuleRecords records;
	struct Case {
		int width, height;
		uint32_t cx, cy;
	};
	const Case cases[] = {
		{int(limit) + 1000, 50, limit, 50},
		{50, int(limit) + 1, 50, limit},
		{-20, 50, 0, 50},
		{300, 0, 300, 0},
	};
	for (const Case &c : cases) {
		records.clear();
		OBSSourceAutoRelease source = createRegion(0, 0, c.width, c.height, false);
		EXPECT_EQ(obs_source_get_width(source), c.cx) << c.width;
		EXPECT_EQ(obs_source_get_height(source), c.cy) << c.height;
		const std::string logged = "region updated. offset:0,0  size:" + std::to_string(c.cx) + "x" +
					   std::to_string(c.cy) + "  cursor:0";
		EXPECT_EQ(records.containing(logged).size(), 1u) << logged;
	}

	// An empty region draws nothing, even on the screen.
	OBSSourceAutoRelease empty = createRegion(0, 0, 300, 0, false);
	ASSERT_TRUE(waitFrames(4));
	EXPECT_TRUE(allTransparent(readBack(empty, 300, 10)));
}

TEST_F(RegionSourceTest, TheCursorIsDrawnOnlyWhenAsked)
{
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	Display *display = pattern.display();
	const int left = 400, top = 300, cx = 200, cy = 200;
	XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, left + 100, top + 100);
	XSync(display, False);
	XFixesCursorImage *cursor = XFixesGetCursorImage(display);
	ASSERT_NE(cursor, nullptr);
	ASSERT_EQ(cursor->x, left + 100) << "the pointer did not move";

	OBSSourceAutoRelease without = createRegion(left, top, cx, cy, false, "without cursor");
	std::string why;
	EXPECT_TRUE(showsScreen(without, left, top, cx, cy, why)) << why;

	// Where the cursor image is opaque the capture shows it; elsewhere the
	// screen.
	OBSSourceAutoRelease with = createRegion(left, top, cx, cy, true, "with cursor");
	const int cursorLeft = cursor->x - cursor->xhot - left, cursorTop = cursor->y - cursor->yhot - top;
	int opaque = 0, shown = 0, screenElsewhere = 0, elsewhere = 0;
	vto::test::waitUntil(
		[&] {
			const Picture picture = readBack(with, cx, cy);
			opaque = shown = screenElsewhere = elsewhere = 0;
			for (int y = 0; y < cy; ++y)
				for (int x = 0; x < cx; ++x) {
					const int col = x - cursorLeft, row = y - cursorTop;
					const bool inside =
						col >= 0 && row >= 0 && col < cursor->width && row < cursor->height;
					const uint32_t argb =
						inside ? uint32_t(cursor->pixels[row * cursor->width + col]) : 0;
					if (argb >> 24 == 0xFF) {
						++opaque;
						shown += picture.rgb(x, y) == (argb & 0xFFFFFF);
					} else if (argb >> 24 == 0) {
						++elsewhere;
						screenElsewhere += picture.rgb(x, y) == patternAt(left + x, top + y);
					}
				}
			return opaque > 0 && shown == opaque && screenElsewhere == elsewhere;
		},
		5s);
	XFree(cursor);
	EXPECT_GT(opaque, 0) << "the X cursor has no opaque pixel";
	EXPECT_EQ(shown, opaque);
	EXPECT_EQ(screenElsewhere, elsewhere);
}

TEST_F(RegionSourceTest, OffersTheRegionRowAndTheCursorSwitch)
{
	OBSSourceAutoRelease source = createRegion(0, 0, 10, 10, true);
	obs_properties_t *props = obs_source_properties(source);
	ASSERT_NE(props, nullptr);
	obs_property_t *region = obs_properties_get(props, "region_select");
	ASSERT_NE(region, nullptr);
	EXPECT_EQ(vto_property_get_type(region), VTO_PROPERTY_REGION_SELECT);
	EXPECT_STREQ(obs_property_description(region), "");
	obs_property_t *cursor = obs_properties_get(props, "capture_cursor");
	ASSERT_NE(cursor, nullptr);
	EXPECT_EQ(obs_property_get_type(cursor), OBS_PROPERTY_BOOL);
	EXPECT_STREQ(obs_property_description(cursor), "Capture Cursor");
	obs_properties_destroy(props);

	OBSDataAutoRelease defaults = obs_get_source_defaults("velto_region_source");
	EXPECT_TRUE(obs_data_get_bool(defaults, "noLabelHeader"));
	EXPECT_TRUE(obs_data_get_bool(defaults, "capture_cursor"));
	OBSDataAutoRelease rect = obs_data_get_obj(defaults, "region_select");
	ASSERT_NE(rect.Get(), nullptr);
	for (const char *key : {"left", "top", "width", "height"}) {
		EXPECT_TRUE(obs_data_has_default_value(rect, key)) << key;
		EXPECT_EQ(obs_data_get_int(rect, key), 0) << key;
	}
	EXPECT_EQ(obs_source_get_output_flags(source), 0x89u);
	EXPECT_EQ(obs_source_get_icon_type("velto_region_source"), obs_icon_type(0x38AF0005));
}

TEST_F(RegionSourceTest, WithoutTheWinrtModuleTwoSourcesWarnOnce)
{
	ModuleRecords records;
	OBSSourceAutoRelease first = createRegion(0, 0, 10, 10, false, "first");
	OBSSourceAutoRelease second = createRegion(0, 0, 10, 10, false, "second");
	const auto warnings = records.containing("load libobs-winrt failed");
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_NE(warnings[0].find("[monitor(region) 'first' "), std::string::npos) << warnings[0];
}

TEST_F(RegionSourceTest, TheScreenCopyWorksWithAndWithoutSharedMemory)
{
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	struct Case {
		bool sharedMemory;
		int left, top, width, height;
	};
	const Case cases[] = {
		{true, 30, 40, 250, 120},
		{false, 30, 40, 250, 120},
		{true, 1800, 1000, 200, 150}, // past the bottom right corner
		{false, -60, -20, 200, 150},  // before the top left corner
	};
	for (const Case &c : cases) {
		const std::string what = std::string(c.sharedMemory ? "shared memory " : "X connection ") +
					 std::to_string(c.left) + "," + std::to_string(c.top);
		auto capture = std::make_unique<screen_capture>(c.sharedMemory);
		obs_enter_graphics();
		ASSERT_TRUE(capture->prepare(c.width, c.height)) << what;
		capture->capture(c.left, c.top, false, c.left, c.top, 1.0f);
		obs_leave_graphics();
		EXPECT_EQ(capture->uses_shm(), c.sharedMemory) << what;
		gs_texture_t *texture = capture->texture();
		ASSERT_NE(texture, nullptr) << what;
		const Picture picture = readBack(
			[texture] {
				gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_OPAQUE);
				gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), texture);
				while (gs_effect_loop(effect, "Draw"))
					obs_source_draw(texture, 0, 0, 0, 0, false);
			},
			uint32_t(c.width), uint32_t(c.height));
		std::string why;
		EXPECT_EQ(mismatches(picture, c.left, c.top, &why), 0) << what << ": " << why;
		obs_enter_graphics();
		capture.reset();
		obs_leave_graphics();
	}
	obs_enter_graphics();
	EXPECT_FALSE(screen_capture().prepare(0, 10)) << "an empty size was prepared";
	obs_leave_graphics();
}
