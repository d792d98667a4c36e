// The editing overlay read back from the preview on the X server: frames,
// handles, hover and crop edges, the selection rectangle, and what draws
// nothing.

#include "frame-app.hpp"
#include "preview-fixture.hpp"

#include "window-basic-preview.hpp"

#include <harness/test-env.h>
#include <libbasekit/basekit.h>
#include <util/config-file.h>

#include <gtest/gtest.h>

#include <functional>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

constexpr uint32_t kGrey = 0xFF202020; // ABGR
const QColor kSelection(239, 252, 53);
const QColor kHover(0, 127, 255);
const QColor kCrop(0, 255, 0);
const QColor kBackground(0x20, 0x20, 0x20);

bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
	return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
	       std::abs(a.blue() - b.blue()) <= tolerance;
}

class OverlayTest : public EditingTest {
protected:
	void SetUp() override
	{
		// The hatch image is found beside the program, in the run folder.
		vto_set_app_dir_override(vto::test::runDir() + "/bin/64bit");
		EditingTest::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		zoom(1.0f);
		// A backdrop so that what the overlay leaves is one known colour.
		OBSSourceAutoRelease back = colorSource("Back", kGrey);
		obs_sceneitem_t *backdrop = obs_scene_add(scene, back);
		place(backdrop, 0, 0, 1280, 720);
		obs_sceneitem_set_locked(backdrop, true);
		obs_video_info ovi;
		ASSERT_TRUE(obs_get_video_info(&ovi));
		ox = float(ovi.base_width / 2 - 200);
		oy = float(ovi.base_height / 2 - 150);
		item = add("Item", ox, oy, 400, 300);
		// The same colour as the backdrop: only the overlay differs.
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_int(settings, "color", kGrey);
		obs_source_update(obs_sceneitem_get_source(item), settings);
		preview->PublishDrawMarks();
		// The preview shows the program; this window has no controller to put
		// the scene there.
		obs_set_output_source(0, obs_scene_get_source(scene));
	}
	void TearDown() override
	{
		obs_set_output_source(0, nullptr);
		EditingTest::TearDown();
		vto_set_app_dir_override(QString());
	}

	// Another program's window on the shared screen may lie over the
	// preview, which a grab would read: each try raises it first.
	QImage grab()
	{
		preview->window()->raise();
		return QGuiApplication::primaryScreen()->grabWindow(preview->winId()).toImage();
	}
	// Canvas points are given as if the item's top-left corner were at
	// (200, 150); the item sits at the canvas centre, which the widget shows.
	QColor pixel(const QImage &image, float x, float y)
	{
		return image.pixelColor(at(preview, x - 200.0f + ox, y - 150.0f + oy));
	}

	struct Probe {
		const char *what;
		float x, y;
		QColor expected;
	};
	// Waits for the probes to match (the preview redraws at the video rate).
	// A hover the probes look for is set again before each try: the shared
	// pointer leaving the preview (other programs move it) ends a hover. One
	// they do not look for is ended: the pointer may rest where the preview
	// came up. `again` runs before each try too.
	void expectProbes(std::initializer_list<Probe> probes, obs_sceneitem_t *hovered = nullptr,
			  const std::function<void()> &again = {})
	{
		auto all = [&] {
			if (again)
				again();
			if (hovered && preview->HoveredItems().empty())
				preview->SetHoveredItems({OBSSceneItem(hovered)});
			else if (!hovered && !preview->HoveredItems().empty())
				preview->SetHoveredItems({});
			const QImage image = grab();
			for (const Probe &p : probes)
				if (!near(pixel(image, p.x, p.y), p.expected))
					return false;
			return true;
		};
		vto::test::waitUntil(all, 5s);
		if (again)
			again();
		const QImage image = grab();
		for (const Probe &p : probes)
			EXPECT_TRUE(near(pixel(image, p.x, p.y), p.expected))
				<< p.what << " at " << p.x << "," << p.y << ": "
				<< pixel(image, p.x, p.y).name().toStdString() << " not "
				<< p.expected.name().toStdString();
	}

	obs_sceneitem_t *item = nullptr;
	float ox = 0, oy = 0;
};

TEST_F(OverlayTest, ASelectedItemHasItsFrameInsideItsBoxWithEightHandlesAndTheRotationHandle)
{
	obs_sceneitem_select(item, true);
	expectProbes({
		{"left frame", 200.0f, 300.0f, kSelection},
		{"right frame", 599.0f, 300.0f, kSelection},
		{"inside the frame", 202.0f, 250.0f, kBackground},
		{"outside the box", 196.0f, 250.0f, kBackground},
		{"top-left handle", 198.0f, 148.0f, kSelection},
		{"bottom-right handle", 601.0f, 451.0f, kSelection},
		{"top-middle handle", 400.0f, 147.0f, kSelection},
		{"left-middle handle", 197.0f, 300.0f, kSelection},
		{"rotation handle", 400.0f, 124.0f, kSelection},
		{"beside the rotation handle", 420.0f, 124.0f, kBackground},
	});
}

TEST_F(OverlayTest, AHoveredItemIsFramedInTheHoverColourWithoutHandles)
{
	preview->SetHoveredItems({OBSSceneItem(item)});
	expectProbes(
		{
			{"left frame", 200.0f, 300.0f, kHover},
			{"no handle", 198.0f, 148.0f, kBackground},
			{"no rotation handle", 400.0f, 124.0f, kBackground},
		},
		item);
}

TEST_F(OverlayTest, ACroppedSideIsStripedInTheCropColour)
{
	obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_NONE);
	vec2 scale = v(5, 5);
	obs_sceneitem_set_scale(item, &scale);
	obs_sceneitem_crop crop = {10, 0, 0, 0};
	obs_sceneitem_set_crop(item, &crop);
	obs_sceneitem_select(item, true);
	// 64 x 48 cropped by 10 on the left, five times: a box of 270 x 240.
	// The dashes are 7.5 pixels long every 15, from the top.
	expectProbes({
		{"left side, a dash", 200.0f, 181.0f, kCrop},
		{"left side, a gap", 200.0f, 191.0f, kBackground},
		{"right side, not cropped", 469.0f, 300.0f, kSelection},
	});
}

TEST_F(OverlayTest, LockedItemsALockedPreviewAndAZeroScaleDrawNothing)
{
	const Probe nothing[] = {{"frame", 200.0f, 300.0f, kBackground}, {"handle", 198.0f, 148.0f, kBackground}};
	obs_sceneitem_select(item, true);
	expectProbes({{"frame", 200.0f, 300.0f, kSelection}});

	obs_sceneitem_set_locked(item, true);
	expectProbes({nothing[0], nothing[1]});
	obs_sceneitem_set_locked(item, false);

	preview->locked = true;
	expectProbes({nothing[0], nothing[1]});
	preview->locked = false;

	obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_NONE);
	vec2 flat = v(0, 0);
	obs_sceneitem_set_scale(item, &flat);
	expectProbes({nothing[0], nothing[1]});
}

TEST_F(OverlayTest, TheSelectionRectangleIsAGreyFillWithAWhiteBorder)
{
	// Over the item, locked so that the press starts a rectangle.
	obs_sceneitem_set_locked(item, true);
	const QPointF from = atF(preview, ox + 40, oy + 40), to = atF(preview, ox + 240, oy + 200);
	QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, from.toPoint());
	// The shared pointer passing over the preview moves the rectangle's corner:
	// the drag is put back where it was before each look.
	const auto drag = [&] {
		QMouseEvent move(QEvent::MouseMove, to, preview->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
				 Qt::NoModifier);
		QCoreApplication::sendEvent(preview, &move);
	};
	drag();
	// Half-transparent 0.7 grey over the backdrop.
	const QColor fill(int(0.5 * 0.7 * 255 + 0.5 * 0x20), int(0.5 * 0.7 * 255 + 0.5 * 0x20),
			  int(0.5 * 0.7 * 255 + 0.5 * 0x20));
	expectProbes(
		{
			{"fill", 340.0f, 270.0f, fill},
			{"border", 240.0f, 270.0f, QColor(255, 255, 255)},
			{"outside", 230.0f, 270.0f, kBackground},
		},
		nullptr, drag);
	QTest::mouseRelease(preview, Qt::LeftButton, Qt::NoModifier, to.toPoint());
}

// The Accessibility colours of the application's global settings, which the
// main window hands to its previews.
class AccessibilityOverlayTest : public OverlayTest {
protected:
	void SetUp() override
	{
		// Before the window: it reads them from this application object.
		frame_test::frameApp();
		ASSERT_TRUE(frame_test::freshGlobalConfig());
		config_t *global = frame_test::frameApp().GlobalConfig();
		config_set_bool(global, "Accessibility", "OverrideColors", true);
		// ABGR, as the settings dialog stores them.
		config_set_int(global, "Accessibility", "SelectRed", 0xFFFF00FF);
		config_set_int(global, "Accessibility", "SelectGreen", 0xFFFFFF00);
		config_set_int(global, "Accessibility", "SelectBlue", 0xFF0080FF);
		OverlayTest::SetUp();
	}
};

TEST_F(AccessibilityOverlayTest, OverrideColoursReachTheFrameTheHoverAndTheCropEdgesUntilTurnedOff)
{
	const QColor selection(255, 0, 255), crop(0, 255, 255), hover(255, 128, 0);
	obs_sceneitem_select(item, true);
	expectProbes({{"left frame", 200.0f, 300.0f, selection}, {"top-left handle", 198.0f, 148.0f, selection}});

	obs_sceneitem_select(item, false);
	preview->SetHoveredItems({OBSSceneItem(item)});
	expectProbes({{"hovered frame", 200.0f, 300.0f, hover}}, item);
	preview->SetHoveredItems({});

	// As in the crop case: a box of 270 x 240, dashes from the top.
	obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_NONE);
	vec2 scale = v(5, 5);
	obs_sceneitem_set_scale(item, &scale);
	obs_sceneitem_crop cropped = {10, 0, 0, 0};
	obs_sceneitem_set_crop(item, &cropped);
	obs_sceneitem_select(item, true);
	expectProbes({{"cropped side", 200.0f, 181.0f, crop}, {"right side", 469.0f, 300.0f, selection}});

	// Turned off, the built-in colours are back on the next walk.
	config_set_bool(frame_test::frameApp().GlobalConfig(), "Accessibility", "OverrideColors", false);
	preview->PublishDrawMarks();
	expectProbes({{"cropped side", 200.0f, 181.0f, kCrop}, {"right side", 469.0f, 300.0f, kSelection}});
}

struct OverflowCase {
	const char *what;
	bool selected, visible;
	bool hidden, selectionHidden, alwaysVisible;
	bool hatch;
};

TEST_F(OverlayTest, TheHatchShowsOnlyOutsideTheCanvasAsTheOverflowSettingsSay)
{
	zoom(0.25f);
	// Half outside the canvas's left edge.
	place(item, -300, 300, 600, 300);
	preview->PublishDrawMarks();
	// Pixels around a canvas point (a square of 16 widget pixels) that differ
	// from the plain background.
	auto differing = [&](const QImage &image, float x, float y, const QColor &background) {
		const QPoint centre = at(preview, x, y);
		int count = 0;
		for (int dy = -8; dy < 8; ++dy)
			for (int dx = -8; dx < 8; ++dx)
				count += !near(image.pixelColor(centre + QPoint(dx, dy)), background, 6);
		return count;
	};
	const OverflowCase cases[] = {
		{"selected", true, true, false, false, false, true},
		{"not selected", false, true, false, false, false, false},
		{"not selected, always visible", false, true, false, false, true, true},
		{"overflow hidden", true, true, true, false, true, false},
		{"a hidden item", true, false, false, false, false, false},
		{"a hidden item, selection hidden", true, false, false, true, false, true},
	};
	for (const OverflowCase &c : cases) {
		obs_sceneitem_select(item, c.selected);
		obs_sceneitem_set_visible(item, c.visible);
		preview->overflowHidden = c.hidden;
		preview->overflowSelectionHidden = c.selectionHidden;
		preview->overflowAlwaysVisible = c.alwaysVisible;
		int outside = 0, inside = 0;
		auto seen = [&] {
			const QImage image = grab();
			// Outside the canvas where no item reaches: the plain background.
			const QColor background = image.pixelColor(at(preview, -150, 1000));
			outside = differing(image, -150, 450, background);
			inside = differing(image, 150, 450, kBackground);
			return (outside > 20) == c.hatch && inside == 0;
		};
		vto::test::waitUntil(seen, 3s);
		EXPECT_EQ(outside > 20, c.hatch) << c.what << ": " << outside << " hatched pixels outside";
		EXPECT_EQ(inside, 0) << c.what << ": the canvas covers the hatch";
	}
	obs_sceneitem_set_visible(item, true);
	preview->overflowHidden = preview->overflowSelectionHidden = preview->overflowAlwaysVisible = false;
}

class SpacingTest : public OverlayTest {
protected:
	void SetUp() override
	{
		OverlayTest::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		if (obs_get_source_output_flags("text_ft2_source_v2") == 0) {
			obs_module_t *module = nullptr;
			ASSERT_EQ(obs_open_module(&module, "/usr/lib/x86_64-linux-gnu/obs-plugins/text-freetype2.so",
						  "/usr/share/obs/obs-plugins/text-freetype2"),
				  MODULE_SUCCESS);
			ASSERT_TRUE(obs_init_module(module));
		}
		obs_video_info ovi;
		ASSERT_TRUE(obs_get_video_info(&ovi));
		W = int(ovi.base_width);
		H = int(ovi.base_height);
	}
	// The four labels: top, bottom, left, right.
	QStringList labels() const
	{
		QStringList texts;
		for (int i = 0; i < 4; ++i)
			texts << preview->SpacingLabelText(i);
		return texts;
	}
	bool labelsBecome(const QStringList &expected)
	{
		return vto::test::waitUntil([&] { return labels() == expected; }, 5s);
	}
	static QString px(int n) { return QString::number(n) + "px"; }
	int W = 0, H = 0;
};

TEST_F(SpacingTest, ASelectedItemsDistancesToTheEdgesAreLabelledAndRewrittenOnlyOnChange)
{
	place(item, 100, 50, 400, 300);
	obs_sceneitem_select(item, true);
	ASSERT_TRUE(labelsBecome({px(50), px(H - 350), px(100), px(W - 500)})) << labels().join(",").toStdString();
	const uint64_t updates = preview->SpacingLabelUpdates();
	ASSERT_TRUE(settle());
	ASSERT_TRUE(settle());
	EXPECT_EQ(preview->SpacingLabelUpdates(), updates) << "the same numbers rewrite nothing";

	// Past the left edge: no left helper; the others follow.
	place(item, -50, 80, 400, 300);
	ASSERT_TRUE(labelsBecome({px(80), px(H - 380), px(100), px(W - 350)})) << labels().join(",").toStdString();
	EXPECT_EQ(preview->SpacingLabelUpdates(), updates + 3);

	// Turned 90 degrees about its top-left corner it covers x 200..500, y 100..500;
	// its left distance is measured from its visual left side.
	place(item, 500, 100, 400, 300);
	obs_sceneitem_set_rot(item, 90.0f);
	ASSERT_TRUE(labelsBecome({px(100), px(H - 500), px(200), px(W - 500)})) << labels().join(",").toStdString();
}

TEST_F(SpacingTest, AnItemInALockedGroupGetsNoHelpers)
{
	place(item, 100, 50, 400, 300);
	obs_sceneitem_t *group = obs_scene_insert_group(scene, "Group", &item, 1);
	ASSERT_TRUE(group);
	obs_sceneitem_set_locked(group, true);
	preview->PublishDrawMarks();
	obs_sceneitem_select(item, true);
	ASSERT_TRUE(settle());
	ASSERT_TRUE(settle());
	EXPECT_EQ(preview->SpacingLabelUpdates(), 0u);
	obs_sceneitem_set_locked(group, false);
	EXPECT_TRUE(labelsBecome({px(50), px(H - 350), px(100), px(W - 500)})) << labels().join(",").toStdString();
}

TEST_F(SpacingTest, TwoSelectedItemsGetNoHelpers)
{
	place(item, 100, 50, 400, 300);
	obs_sceneitem_t *second = add("Second", 700, 50, 100, 100);
	preview->PublishDrawMarks();
	obs_sceneitem_select(item, true);
	obs_sceneitem_select(second, true);
	ASSERT_TRUE(settle());
	ASSERT_TRUE(settle());
	EXPECT_EQ(preview->SpacingLabelUpdates(), 0u);
	EXPECT_EQ(labels(), QStringList({"", "", "", ""}));
}

} // namespace
} // namespace obsui_test
