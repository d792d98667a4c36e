// Where the canvas sits in a preview widget, and the zoom steps.

#include "view-snapshot.hpp"
#include "window-basic-preview-layout.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

TEST(PreviewLayout, FitsTheCanvasInsideATenPixelEdge)
{
	struct Case {
		int widgetCx, widgetCy;
		double ratio;
		uint32_t baseCx, baseCy;
		int x, y, cx, cy;
		float scale;
	};
	// Expectations worked out by hand: target = widget x ratio - 20, fit by
	// width when target aspect <= canvas aspect, origin centred plus 10.
	const Case cases[] = {
		// 980x580 target, 980/580 <= 16:9: width fit, 980 x 551.
		{1000, 600, 1.0, 1920, 1080, 10, 25, 980, 551, 980.0f / 1920.0f},
		// A tall widget: 380x780 target, fit by width, 380 x 213.
		{400, 800, 1.0, 1920, 1080, 10, 294, 380, 213, 380.0f / 1920.0f},
		// A wide widget: 1580x280 target, fit by height, 497 x 280.
		{1600, 300, 1.0, 1920, 1080, 552, 10, 497, 280, 280.0f / 1080.0f},
		// A vertical canvas in a wide widget: 780x580, by height: 326 x 580.
		{800, 600, 1.0, 1080, 1920, 237, 10, 326, 580, 580.0f / 1920.0f},
		// Pixel ratio 2: 1980x1180 target, by width: 1980 x 1113.
		{1000, 600, 2.0, 1920, 1080, 10, 44, 1980, 1113, 1980.0f / 1920.0f},
		// Ratio 1.25 rounds halves away from zero: 1002 x 1.25 = 1252.5 -> 1253, target 1233 x 731.
		{1002, 601, 1.25, 1920, 1080, 10, 29, 1233, 693, 1233.0f / 1920.0f},
	};
	for (const Case &c : cases) {
		PreviewLayoutInput in;
		in.widgetCx = c.widgetCx;
		in.widgetCy = c.widgetCy;
		in.pixelRatio = c.ratio;
		in.baseCx = c.baseCx;
		in.baseCy = c.baseCy;
		const PreviewLayout out = preview_layout(in);
		SCOPED_TRACE(testing::Message() << c.widgetCx << "x" << c.widgetCy << " @" << c.ratio);
		EXPECT_EQ(out.x, c.x);
		EXPECT_EQ(out.y, c.y);
		EXPECT_EQ(out.cx, c.cx);
		EXPECT_EQ(out.cy, c.cy);
		EXPECT_NEAR(out.scale, c.scale, 1e-6);
		EXPECT_FALSE(out.widthTooSmall || out.heightTooSmall);
	}
	PreviewLayoutInput first;
	first.widgetCx = 1000;
	first.widgetCy = 600;
	first.baseCx = 1920;
	first.baseCy = 1080;
	EXPECT_NEAR(preview_layout(first).scale, 0.5104, 0.00005);
}

TEST(PreviewLayout, TooSmallWidgetIsTakenAsTwentyOnePixels)
{
	PreviewLayoutInput small;
	small.widgetCx = 15;
	small.widgetCy = 600;
	small.baseCx = 1920;
	small.baseCy = 1080;
	const PreviewLayout out = preview_layout(small);
	EXPECT_TRUE(out.widthTooSmall);
	EXPECT_FALSE(out.heightTooSmall);
	// 21 - 20 = 1 device pixel wide: the canvas is 1 x 0 at the edge.
	PreviewLayoutInput same = small;
	same.widgetCx = 21;
	const PreviewLayout reference = preview_layout(same);
	EXPECT_EQ(out.cx, 1);
	EXPECT_EQ(out.cx, reference.cx);
	EXPECT_EQ(out.cy, reference.cy);
	EXPECT_EQ(out.x, reference.x);
	EXPECT_FLOAT_EQ(out.scale, reference.scale);

	PreviewLayoutInput low = small;
	low.widgetCx = 1000;
	low.widgetCy = 19;
	EXPECT_TRUE(preview_layout(low).heightTooSmall);
	low.widgetCy = 20;
	EXPECT_FALSE(preview_layout(low).heightTooSmall);

	PreviewLayoutInput none;
	none.widgetCx = 1000;
	none.widgetCy = 600;
	const PreviewLayout empty = preview_layout(none);
	EXPECT_EQ(empty.cx, 0);
	EXPECT_EQ(empty.scale, 0.0f);
}

TEST(PreviewLayout, FixedZoomCentresThenPansWithinItsLimit)
{
	PreviewLayoutInput in;
	in.widgetCx = 1000;
	in.widgetCy = 600;
	in.baseCx = 1920;
	in.baseCy = 1080;
	in.fixedScaling = true;
	in.scalingAmount = 1.0f;
	// Target 980x580: origin (980 - 1920) / 2 = -470, (580 - 1080) / 2 = -250, plus 10.
	PreviewLayout out = preview_layout(in);
	EXPECT_EQ(out.x, -460);
	EXPECT_EQ(out.y, -240);
	EXPECT_FLOAT_EQ(out.scale, 1.0f);
	// A larger canvas pans until its edge meets the widget's centre:
	// (1920 - 1000) / 2 + 1000 / 2 = 960 across, (1080 - 600) / 2 + 600 / 2 = 540 down.
	in.scrollX = 1000.0f;
	in.scrollY = -30.0f;
	out = preview_layout(in);
	EXPECT_FLOAT_EQ(out.scrollX, 960.0f);
	EXPECT_FLOAT_EQ(out.scrollY, -30.0f);
	EXPECT_EQ(out.x, -470 + 960 + 10);
	EXPECT_EQ(out.y, -250 - 30 + 10);
	// A smaller one (480x270) pans until its centre meets the widget's edge: 500 and 300.
	in.scalingAmount = 0.25f;
	in.scrollX = -2000.0f;
	in.scrollY = 250.0f;
	out = preview_layout(in);
	EXPECT_FLOAT_EQ(out.scrollX, -500.0f);
	EXPECT_FLOAT_EQ(out.scrollY, 250.0f);
	in.scrollY = 400.0f;
	EXPECT_FLOAT_EQ(preview_layout(in).scrollY, 300.0f);
}

// The limits of a 1920x1080 canvas at factor 1, in device pixels, and the
// widget's device size rounded as its side times the ratio.
TEST(PreviewLayout, ThePanLimitFollowsTheWidgetInDevicePixels)
{
	const struct {
		int widgetCx, widgetCy;
		double ratio;
		float limitX, limitY;
	} cases[] = {
		{960, 540, 1.0, 960.0f, 540.0f},
		{3840, 2160, 1.0, 1920.0f, 1080.0f},
		{480, 270, 2.0, 960.0f, 540.0f},
		// 3001 x 1.5 = 4501.5 rounds to 4502: a smaller canvas pans by half of it.
		{3001, 2000, 1.5, 2251.0f, 1500.0f},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.widgetCx << "x" << c.widgetCy << " at " << c.ratio);
		PreviewLayoutInput in;
		in.widgetCx = c.widgetCx;
		in.widgetCy = c.widgetCy;
		in.pixelRatio = c.ratio;
		in.baseCx = 1920;
		in.baseCy = 1080;
		in.fixedScaling = true;
		in.scalingAmount = 1.0f;
		in.scrollX = 100000.0f;
		in.scrollY = -100000.0f;
		const PreviewLayout out = preview_layout(in);
		EXPECT_FLOAT_EQ(out.scrollX, c.limitX);
		EXPECT_FLOAT_EQ(out.scrollY, -c.limitY);
		EXPECT_FLOAT_EQ(preview_clamp_scroll(-100000.0f, 1920, 1.0f, c.widgetCx * c.ratio), -c.limitX);
	}
}

TEST(PreviewLayout, ZoomStepsAndTheOutputLevel)
{
	struct Level {
		uint32_t output, base;
		int level;
	};
	// round(ln(out / base) / ln(1.12202)).
	for (const Level &c : {Level{1280, 1920, -4}, Level{1920, 1920, 0}, Level{3840, 1920, 6}, Level{100, 1920, -20},
			       Level{1920, 10, 20}, Level{960, 1920, -6}})
		EXPECT_EQ(preview_output_level(c.output, c.base), c.level) << c.output << "/" << c.base;

	EXPECT_FLOAT_EQ(preview_scaling_amount(0), 1.0f);
	EXPECT_NEAR(preview_scaling_amount(-4), std::pow(10.0, -0.2), 1e-6);
	EXPECT_NEAR(preview_scaling_amount(20), 10.0, 1e-5);
	EXPECT_NEAR(preview_scaling_amount(35), 10.0, 1e-5);
	EXPECT_NEAR(preview_scaling_amount(-35), 0.1, 1e-6);
}

TEST(PreviewSnapping, EdgesWithinReachAndTheCentreUnlessAsWideAsTheCanvas)
{
	// A 1280-unit side, a reach of 20 units (10 pixels at a scale of 0.5).
	struct Case {
		const char *what;
		float lo, hi;
		bool edges, centre;
		float offset;
	};
	const Case cases[] = {
		{"left edge within reach", 19, 119, true, false, -19},
		{"left edge out of reach", 21, 121, true, false, 0},
		{"right edge within reach", 1100, 1265, true, false, 15},
		{"edges off", 19, 119, false, false, 0},
		{"centre within reach", 585, 685, true, true, 5},
		{"centre overrides the left edge", 15, 1250, true, true, 7.5f},
		{"as wide as the canvas: no centre, the edge", -3, 1290, true, true, 3},
		{"centre off", 585, 685, true, false, 0},
	};
	for (const Case &k : cases)
		EXPECT_FLOAT_EQ(preview_snap_axis(k.lo, k.hi, 1280, 20, k.edges, k.centre), k.offset) << k.what;
}

} // namespace

namespace {

TEST(CenteredScale, FitsInsideTheAreaAndCentresTheOtherSide)
{
	struct Case {
		const char *what;
		uint32_t baseCx, baseCy;
		int areaCx, areaCy;
		int x, y;
		float scale;
	};
	// Worked by hand: the side that fits decides the scale; the other is
	// centred with both halves truncated.
	const Case cases[] = {
		// 980/480 is wider than 16:9: by height, 853 x 480, x = 490 - 426.
		{"program 1920x1080 in 1000x500", 1920, 1080, 980, 480, 64, 0, 480.0f / 1080.0f},
		// 380/780 is narrower than 9:16: by width, 380 x 675, y = 390 - 337.
		{"vertical 1080x1920 in 400x800", 1080, 1920, 380, 780, 0, 53, 380.0f / 1080.0f},
		// The same aspect: by width, nothing to centre.
		{"same aspect", 1280, 720, 640, 360, 0, 0, 0.5f},
		// A 21-pixel widget leaves 1 pixel: 1 x 0, centred at half the height.
		{"one pixel wide", 1920, 1080, 1, 280, 0, 140, 1.0f / 1920.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const CenteredScale out = compute_centered_scale(c.baseCx, c.baseCy, c.areaCx, c.areaCy);
		EXPECT_EQ(out.x, c.x);
		EXPECT_EQ(out.y, c.y);
		EXPECT_FLOAT_EQ(out.scale, c.scale);
	}

	// The vertical display's corner with its edge: (10, 63).
	PreviewLayoutInput vertical;
	vertical.widgetCx = 400;
	vertical.widgetCy = 800;
	vertical.baseCx = 1080;
	vertical.baseCy = 1920;
	const PreviewLayout out = preview_layout(vertical);
	EXPECT_EQ(out.x, 10);
	EXPECT_EQ(out.y, 63);
	EXPECT_EQ(out.cx, 380);
	EXPECT_EQ(out.cy, 675);
}

TEST(ScaleWarnings, TheFirstTenthAndEveryHundredthAfterAreLogged)
{
	ScaleWarningCounter counter;
	std::vector<int> logged;
	for (int i = 1; i <= 250; ++i)
		if (counter.note())
			logged.push_back(i);
	EXPECT_EQ(logged, (std::vector<int>{1, 10, 110, 210}));
}

TEST(ViewSnapshot, AReaderNeverSeesTheCornerOfOneLayoutWithTheScaleOfAnother)
{
	ViewSnapshot snapshot;
	std::atomic<bool> done{false};
	std::atomic<int> torn{0};
	// Each layout writes the same number in all three places.
	std::thread reader([&] {
		while (!done.load()) {
			const ViewSnapshot::View v = snapshot.load();
			if (v.x != v.y || float(v.x) != v.scale)
				++torn;
		}
	});
	for (int i = 0; i < 200000; ++i)
		snapshot.store({i, i, float(i)});
	done = true;
	reader.join();
	EXPECT_EQ(torn.load(), 0);
}

} // namespace
