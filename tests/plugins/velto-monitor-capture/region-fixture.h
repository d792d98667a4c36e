#pragma once
// The region source's test set-up: a window of known pixels over the shared
// screen, read-backs of what a source draws, and two monitors made of the
// screen.

#include "capture-helpers.h"

#include <harness/engine.h>
#include <harness/process.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vto::test::monitor_capture {

using namespace std::chrono_literals;
inline constexpr int kScreenCx = 1920;
inline constexpr int kScreenCy = 1080;

// The colour the pattern window shows at a screen pixel, 0xRRGGBB.
inline uint32_t patternAt(int x, int y)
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
inline Picture readBack(const std::function<void()> &draw, uint32_t cx, uint32_t cy)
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

inline Picture readBack(obs_source_t *source, uint32_t cx, uint32_t cy)
{
	return readBack([source] { obs_source_video_render(source); }, cx, cy);
}

// Pixels of the picture that do not show the screen at (left, top); columns
// left of x 0 must be opaque black.
inline int mismatches(const Picture &picture, int left, int top, std::string *first = nullptr)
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

inline bool allTransparent(const Picture &picture)
{
	for (uint32_t y = 0; y < picture.height; ++y)
		for (uint32_t x = 0; x < picture.width; ++x)
			if (picture.alpha(x, y) != 0 || picture.rgb(x, y) != 0)
				return false;
	return !picture.bytes.empty();
}

inline OBSSourceAutoRelease createRegion(int left, int top, int width, int height, bool cursor,
					 const char *name = "region")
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

inline void moveRegion(obs_source_t *source, int left, int top, int width, int height)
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
inline bool waitFrames(uint32_t count)
{
	const uint32_t start = obs_get_total_frames();
	return vto::test::waitUntil([&] { return obs_get_total_frames() - start >= count; }, 5s);
}

// Waits for a picture of the source in which every pixel shows the screen.
inline bool showsScreen(obs_source_t *source, int left, int top, int cx, int cy, std::string &why)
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

inline void runXrandr(const QStringList &args)
{
	const auto result = vto::test::runProcess("xrandr", args, 10s);
	EXPECT_EQ(result.exitCode, 0) << args.join(' ').toStdString() << ": " << result.err.toStdString();
}

// Two monitors side by side on the shared screen, put back at the case's end.
inline void splitScreen()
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
	// A process of its own ends right after: an engine still drawing then
	// logs into what the exit has already destroyed.
	void TearDown() override { vto::test::shutdownEngine(); }
};

} // namespace vto::test::monitor_capture
