// The region source's desktop capture through the graphics-capture library,
// with a stand-in of the library loaded before the source looks for it: the
// crop rectangle and monitor it asks for, and when it lets a capture go.

#include "fake-winrt.h"
#include "region-fixture.h"

#include <libobs-vto/vertical-canvas.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <obs.hpp>

#include <X11/Xlib.h>

#include <dlfcn.h>

using namespace vto::test::monitor_capture;

namespace {

class RegionWinrtTest : public RegionSourceTest {
protected:
	void SetUp() override
	{
		// Loaded by path first, it is what the source's load by name finds.
		const std::string path = vto::test::buildPath("tests/bin/fake-winrt/libobs-winrt.so").toStdString();
		fake_ = dlopen(path.c_str(), RTLD_NOW);
		ASSERT_NE(fake_, nullptr) << dlerror();
		read_ = reinterpret_cast<fake_winrt_read_t>(dlsym(fake_, "fake_winrt_read"));
		behave_ = reinterpret_cast<fake_winrt_behave_t>(dlsym(fake_, "fake_winrt_behave"));
		ASSERT_TRUE(read_ && behave_);
		RegionSourceTest::SetUp();
	}

	fake_winrt_state state() const
	{
		fake_winrt_state s;
		read_(&s);
		return s;
	}
	bool waitInits(int count) const
	{
		return vto::test::waitUntil([&] { return state().init_calls >= count; }, 5s);
	}

	void *fake_ = nullptr;
	fake_winrt_read_t read_ = nullptr;
	fake_winrt_behave_t behave_ = nullptr;
};

void *monitorAtom(const char *name)
{
	Display *display = XOpenDisplay(nullptr);
	const Atom atom = display ? XInternAtom(display, name, True) : 0;
	if (display)
		XCloseDisplay(display);
	return reinterpret_cast<void *>(uintptr_t(atom));
}

} // namespace

TEST_F(RegionWinrtTest, AsksForTheCropOfTheMonitorTheRegionLiesOn)
{
	splitScreen(); // VtoFirst 0..960 (primary), VtoSecond 960..1920
	struct Case {
		const char *what;
		int left, top, width, height;
		const char *monitor; // null: no monitor handle
		fake_winrt_crop crop;
	};
	const Case cases[] = {
		{"on the primary", 100, 50, 300, 200, "VtoFirst", {100, 50, 400, 250}},
		{"on the second, from its origin", 1000, 100, 300, 200, "VtoSecond", {40, 100, 340, 300}},
		{"spanning both, from the layout's origin", 800, 300, 400, 200, nullptr, {800, 300, 1200, 500}},
		{"starting before the origin", -50, -20, 200, 100, "VtoFirst", {0, 0, 150, 80}},
	};
	ModuleRecords records;
	int inits = 0;
	for (const Case &c : cases) {
		OBSSourceAutoRelease source = createRegion(c.left, c.top, c.width, c.height, true, c.what);
		ASSERT_TRUE(waitInits(++inits)) << c.what;
		const fake_winrt_state s = state();
		EXPECT_EQ(s.monitor, c.monitor ? monitorAtom(c.monitor) : nullptr) << c.what;
		if (c.monitor) {
			EXPECT_NE(monitorAtom(c.monitor), nullptr) << c.what << ": no such monitor";
		}
		EXPECT_EQ((std::vector<int32_t>{s.crop.left, s.crop.top, s.crop.right, s.crop.bottom}),
			  (std::vector<int32_t>{c.crop.left, c.crop.top, c.crop.right, c.crop.bottom}))
			<< c.what;
		EXPECT_TRUE(s.cursor) << c.what;
		EXPECT_EQ(s.flags, 0u) << c.what;
		const std::string logged = "winrt_capture_init_desktop: " + std::to_string(c.crop.left) + "," +
					   std::to_string(c.crop.top) + "  " + std::to_string(c.crop.right) + "x" +
					   std::to_string(c.crop.bottom);
		// The source logs the capture once the library's call has returned,
		// on the graphics thread, which the count above may see first.
		EXPECT_TRUE(vto::test::waitUntil([&] { return !records.containing(logged).empty(); }, 5s)) << logged;
		EXPECT_EQ(records.containing(logged).size(), 1u) << logged;
		// The library draws the frame; the screen copy stays idle.
		const int renders = s.render_calls;
		readBack(source, 10, 10);
		EXPECT_EQ(state().render_calls, renders + 1) << c.what;
	}
	EXPECT_TRUE(records.containing("load libobs-winrt failed").empty());
	ASSERT_TRUE(waitFrames(3));
	EXPECT_TRUE(vto::test::waitUntil([&] { return state().live == 0; }, 5s)) << "a capture outlived its source";
}

TEST_F(RegionWinrtTest, ACaptureIsFreedWhenItsSettingsChangeOrItStops)
{
	OBSSourceAutoRelease source = createRegion(100, 100, 300, 200, true);
	ASSERT_TRUE(waitInits(1));

	// The same settings again: nothing changes.
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	obs_source_update(source, settings);
	ASSERT_TRUE(waitFrames(4));
	EXPECT_EQ(state().free_calls, 0);
	EXPECT_EQ(state().init_calls, 1);

	// The cursor turned off: the capture goes, the next one has no cursor.
	obs_data_set_bool(settings, "capture_cursor", false);
	obs_source_update(source, settings);
	ASSERT_TRUE(waitInits(2));
	EXPECT_EQ(state().free_calls, 1);
	EXPECT_FALSE(state().cursor);

	// A capture that stopped delivering is let go at the next render.
	behave_(false, false);
	readBack(source, 10, 10);
	EXPECT_EQ(state().free_calls, 2);
	behave_(false, true);
	ASSERT_TRUE(waitInits(3));

	// A width clamped to the texture limit never equals the one read, so
	// every update of it counts as a change.
	const uint32_t limit = vto_texture_get_max_size();
	ASSERT_GT(limit, 0u);
	moveRegion(source, 0, 0, int(limit) + 100, 50);
	ASSERT_TRUE(waitInits(4));
	const int freed = state().free_calls;
	OBSDataAutoRelease clamped = obs_source_get_settings(source);
	obs_source_update(source, clamped);
	ASSERT_TRUE(waitInits(5));
	EXPECT_EQ(state().free_calls, freed + 1);
}

TEST_F(RegionWinrtTest, AFailedCaptureUsesTheScreenCopyUntilTheNextUpdate)
{
	PatternWindow pattern;
	ASSERT_TRUE(pattern.shown());
	behave_(true, true);
	OBSSourceAutoRelease source = createRegion(200, 100, 160, 120, false);
	ASSERT_TRUE(waitInits(1));
	std::string why;
	EXPECT_TRUE(showsScreen(source, 200, 100, 160, 120, why)) << why;
	ASSERT_TRUE(waitFrames(4));
	EXPECT_EQ(state().init_calls, 1) << "retried before an update";

	behave_(false, true);
	moveRegion(source, 300, 100, 160, 120);
	ASSERT_TRUE(waitInits(2));
	EXPECT_EQ(state().live, 1);
}
