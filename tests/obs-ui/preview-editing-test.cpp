// Editing in the preview of a main window on the X server: click and box
// selection, moving with snapping, nudging, the undo of transforms, the
// vertical canvas's preview, and the hover list against a removed item.

#include "preview-fixture.hpp"

#include "scene-collection/VTOSceneitemMapManager.h"
#include "window-basic-preview.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace obsui_test {
namespace {

TEST_F(EditingTest, ClickPicksBelowTheSelectedItemAndCtrlToggles)
{
	obs_sceneitem_t *a = add("A", 100, 100);
	obs_sceneitem_t *b = add("B", 100, 100);
	obs_sceneitem_t *c = add("C", 100, 100);
	obs_sceneitem_t *apart = add("Apart", 700, 100);

	struct Case {
		obs_sceneitem_t *selected;
		obs_sceneitem_t *expected;
	};
	// A bottom, B, C top: a click picks the item below the selected one,
	// or the top one when the selected item is the lowest.
	for (const Case &k : {Case{b, a}, Case{a, c}, Case{c, b}, Case{nullptr, c}}) {
		for (obs_sceneitem_t *item : {a, b, c, apart})
			obs_sceneitem_select(item, item == k.selected);
		click(200, 200);
		for (obs_sceneitem_t *item : {a, b, c, apart})
			EXPECT_EQ(obs_sceneitem_selected(item), item == k.expected)
				<< obs_source_get_name(obs_sceneitem_get_source(item));
	}

	// Ctrl toggles the item under the cursor and keeps the rest (C, from the last case).
	click(800, 200, Qt::ControlModifier);
	EXPECT_TRUE(obs_sceneitem_selected(c));
	EXPECT_TRUE(obs_sceneitem_selected(apart));
	click(800, 200, Qt::ControlModifier);
	EXPECT_FALSE(obs_sceneitem_selected(apart));
	// Ctrl on empty canvas changes nothing; a plain click there clears all.
	click(500, 600, Qt::ControlModifier);
	EXPECT_TRUE(obs_sceneitem_selected(c));
	click(500, 600);
	for (obs_sceneitem_t *item : {a, b, c, apart})
		EXPECT_FALSE(obs_sceneitem_selected(item));

	// A locked item is never picked.
	obs_sceneitem_set_locked(c, true);
	click(200, 200);
	EXPECT_FALSE(obs_sceneitem_selected(c));
	EXPECT_TRUE(obs_sceneitem_selected(b));
}

TEST_F(EditingTest, BoxSelectsWhatItsSidesCrossAndNeverALockedItem)
{
	obs_sceneitem_t *big = add("Big", 100, 100, 400, 400);
	obs_sceneitem_t *other = add("Other", 700, 100, 100, 100);
	obs_sceneitem_t *locked = add("Locked", 100, 560, 400, 60);
	obs_sceneitem_set_locked(locked, true);
	// A thin box across the big item: no corner, no centre and not the
	// moving corner inside it; only its edges cross the box.
	drag(preview, v(50, 200), v(550, 210));
	EXPECT_TRUE(obs_sceneitem_selected(big));
	EXPECT_FALSE(obs_sceneitem_selected(other));

	drag(preview, v(50, 540), v(550, 640));
	EXPECT_FALSE(obs_sceneitem_selected(locked));
	EXPECT_FALSE(obs_sceneitem_selected(big)) << "a new box starts a new selection";
}

TEST_F(EditingTest, MovingSnapsToTheEdgesAndToOverlappingSourcesUnlessCtrl)
{
	// At a preview scale of 0.5 a snap distance of 10 reaches 20 canvas units.
	preview->fixedScaling = true;
	preview->SetScalingLevel(0);
	preview->scalingAmount = 0.5f;
	emit preview->DisplayResized();
	ASSERT_FLOAT_EQ(window().GetPreviewGeometry(false).scale, 0.5f);
	vec3 tl, br;
	vec3_set(&tl, 19.0f, 300.0f, 0.0f);
	vec3_set(&br, 119.0f, 400.0f, 0.0f);
	EXPECT_FLOAT_EQ(preview->GetSnapOffset(tl, br).x, -19.0f);
	vec3_set(&tl, 21.0f, 300.0f, 0.0f);
	vec3_set(&br, 121.0f, 400.0f, 0.0f);
	EXPECT_FLOAT_EQ(preview->GetSnapOffset(tl, br).x, 0.0f);
	// Right edge within reach of the canvas's right side (1280).
	vec3_set(&tl, 1100.0f, 300.0f, 0.0f);
	vec3_set(&br, 1265.0f, 400.0f, 0.0f);
	EXPECT_FLOAT_EQ(preview->GetSnapOffset(tl, br).x, 15.0f);

	obs_sceneitem_t *item = add("Moved", 100, 300, 100, 100);
	obs_sceneitem_select(item, true);
	// Even canvas units: at scale 0.5 a widget pixel is two of them.
	drag(preview, v(150, 350), v(66, 350));
	EXPECT_FLOAT_EQ(posOf(item).x, 0.0f) << "16 from the left side snaps to it";
	place(item, 100, 300, 100, 100);
	drag(preview, v(150, 350), v(66, 350), Qt::ControlModifier);
	EXPECT_FLOAT_EQ(posOf(item).x, 16.0f) << "Ctrl moves without snapping";

	// Source snapping: the right edge (300 + 100) to another item's left
	// edge 16 away, only when they overlap vertically.
	obs_sceneitem_t *neighbour = add("Neighbour", 516, 300, 100, 100);
	place(item, 400, 300, 100, 100);
	obs_sceneitem_select(item, true);
	place(item, 300, 300, 100, 100);
	drag(preview, v(350, 350), v(450, 350));
	EXPECT_FLOAT_EQ(posOf(item).x, 416.0f) << "snapped to the neighbour's left edge";
	place(neighbour, 516, 600, 100, 100);
	place(item, 300, 300, 100, 100);
	drag(preview, v(350, 350), v(450, 350));
	EXPECT_FLOAT_EQ(posOf(item).x, 400.0f) << "no overlap, no attraction";
}

TEST_F(EditingTest, OneUndoEntryPerChangedDragRestoringItsScene)
{
	// One canvas unit a widget pixel: the drag's pointer lands on whole
	// units whatever room the window's docks leave the preview.
	zoom(1.0f);
	obs_sceneitem_t *item = add("Item", 100, 100);
	obs_sceneitem_select(item, true);
	window().UndoStack().clear();
	click(200, 200);
	EXPECT_FALSE(canUndo()) << "a click changes no transform";
	drag(preview, v(200, 200), v(200, 200));
	EXPECT_FALSE(canUndo()) << "a drag back to its start changes nothing";

	drag(preview, v(200, 200), v(300, 250));
	const vec2 moved = posOf(item);
	EXPECT_FLOAT_EQ(moved.x, 200.0f);
	EXPECT_FLOAT_EQ(moved.y, 150.0f);
	ASSERT_TRUE(canUndo());

	// Undo and redo make the edited scene current again.
	OBSSceneAutoRelease other = obs_scene_create("Other");
	window().SetCurrentScene(obs_scene_get_source(other), true);
	window().UndoStack().undo();
	EXPECT_FLOAT_EQ(posOf(item).x, 100.0f);
	EXPECT_FLOAT_EQ(posOf(item).y, 100.0f);
	{
		OBSSceneAutoRelease current = window().GetCurrentScene();
		EXPECT_EQ(current.Get(), scene.Get());
	}
	EXPECT_FALSE(canUndo()) << "one entry for the drag";
	window().SetCurrentScene(obs_scene_get_source(other), true);
	window().UndoStack().redo();
	EXPECT_FLOAT_EQ(posOf(item).x, 200.0f);
	OBSSceneAutoRelease current = window().GetCurrentScene();
	EXPECT_EQ(current.Get(), scene.Get());
}

TEST_F(EditingTest, ABurstOfArrowKeysIsOneUndoEntry)
{
	obs_sceneitem_t *item = add("Item", 100, 100);
	obs_sceneitem_t *still = add("Still", 400, 100);
	obs_sceneitem_set_locked(still, true);
	obs_sceneitem_select(item, true);
	obs_sceneitem_select(still, true);
	window().UndoStack().clear();
	window().SetNudgeBurstInterval(300);
	// Keys a third of the burst apart for three times its length.
	for (int i = 0; i < 9; ++i) {
		window().NudgeSelection(1, 3, preview);
		QTest::qWait(100);
		EXPECT_FALSE(canUndo()) << "the burst is still open after key " << i;
	}
	window().NudgeSelection(10, 1, preview);
	EXPECT_FLOAT_EQ(posOf(item).x, 109.0f);
	EXPECT_FLOAT_EQ(posOf(item).y, 110.0f);
	EXPECT_FLOAT_EQ(posOf(still).x, 400.0f) << "a locked item stays";
	ASSERT_TRUE(vto::test::waitUntil([&] { return canUndo(); }, 5s));
	window().UndoStack().undo();
	EXPECT_FLOAT_EQ(posOf(item).x, 100.0f);
	EXPECT_FLOAT_EQ(posOf(item).y, 100.0f);
	EXPECT_FALSE(canUndo());

	// A locked preview moves nothing.
	preview->locked = true;
	window().NudgeSelection(1, 3, preview);
	EXPECT_FLOAT_EQ(posOf(item).x, 100.0f);
}

// The preview's arrow-key actions in their order, as "<keys> <context>".
std::vector<std::string> nudgeActionsOf(const QWidget *on)
{
	std::vector<std::string> found;
	for (QAction *action : on->actions()) {
		const QKeySequence keys = action->shortcut();
		const int key = keys.isEmpty() ? 0 : keys[0].key();
		if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
			found.push_back(keys.toString().toStdString() + " " +
					std::to_string(int(action->shortcutContext())));
	}
	return found;
}

TEST_F(EditingTest, ArrowKeysNudgeTheFocusedPreviewsSelectionByOneOrTenPixels)
{
	const std::string widget = std::to_string(int(Qt::WidgetShortcut));
	const std::vector<std::string> table = {
		"Up " + widget,       "Down " + widget,       "Left " + widget,       "Right " + widget,
		"Shift+Up " + widget, "Shift+Down " + widget, "Shift+Left " + widget, "Shift+Right " + widget,
	};
	EXPECT_EQ(nudgeActionsOf(preview), table);

	obs_sceneitem_t *item = add("Item", 100, 100);
	obs_sceneitem_select(item, true);
	// Another program on the shared display may take the focus meanwhile:
	// the window asks again, with the server's time of now.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			if (!preview->hasFocus()) {
				vto::test::freshenXTime();
				window().activateWindow();
				preview->setFocus();
			}
			return preview->hasFocus();
		},
		5s))
		<< "the preview never got the focus";
	QTest::keyClick(preview, Qt::Key_Left);
	EXPECT_FLOAT_EQ(posOf(item).x, 99.0f);
	QTest::keyClick(preview, Qt::Key_Left, Qt::ShiftModifier);
	EXPECT_FLOAT_EQ(posOf(item).x, 89.0f);
	QTest::keyClick(preview, Qt::Key_Down, Qt::ShiftModifier);
	EXPECT_FLOAT_EQ(posOf(item).y, 110.0f);

	// Keys meant for another widget leave the preview's items where they are.
	auto *sources = window().findChild<QWidget *>(QStringLiteral("sources"));
	ASSERT_TRUE(sources);
	sources->setFocus();
	ASSERT_TRUE(vto::test::waitUntil([&] { return sources->hasFocus(); }, 5s));
	QTest::keyClick(sources, Qt::Key_Left);
	QTest::keyClick(sources, Qt::Key_Right, Qt::ShiftModifier);
	EXPECT_FLOAT_EQ(posOf(item).x, 89.0f);

	// The vertical preview gets the same keys when dual output makes it.
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	window().CreateVerticalDisplay();
	ASSERT_TRUE(window().VerticalDisplay());
	EXPECT_EQ(nudgeActionsOf(window().VerticalDisplay()), table);

	// A null preview gets nothing, asked by name as plug-ins do.
	EXPECT_TRUE(QMetaObject::invokeMethod(&window(), "addNudgeFunc", Q_ARG(OBSBasicPreview *, nullptr)));
}

void ignoreFrame(void *, video_data *) {}

TEST_F(EditingTest, ResizingTheOutputToASourceAsksNothingWhileVideoIsInUse)
{
	obs_sceneitem_t *item = add("Item", 100, 100);
	obs_sceneitem_select(item, true);
	int asked = 0;
	vto::alerts::setHandler([&](const vto::alerts::AlertRequest &) {
		++asked;
		return int(QDialogButtonBox::No);
	});
	// A frame callback makes libobs' video active, as a running output would.
	obs_add_raw_video_callback(nullptr, ignoreFrame, nullptr);
	window().ResizeOutputSizeOfSource();
	obs_remove_raw_video_callback(ignoreFrame, nullptr);
	EXPECT_EQ(asked, 0);
	window().ResizeOutputSizeOfSource();
	EXPECT_EQ(asked, 1) << "with the video idle it asks first";
	vto::alerts::clearHandler();
}

// A source type whose destruction the test sees.
std::atomic<int> g_probesDestroyed{0};

obs_source_info probeInfo()
{
	obs_source_info info = {};
	info.id = "preview_test_probe";
	info.type = OBS_SOURCE_TYPE_INPUT;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = [](void *) { return "probe"; };
	info.create = [](obs_data_t *, obs_source_t *) -> void * { return bzalloc(1); };
	info.destroy = [](void *data) {
		bfree(data);
		++g_probesDestroyed;
	};
	info.get_width = [](void *) -> uint32_t { return 100; };
	info.get_height = [](void *) -> uint32_t { return 100; };
	info.video_render = [](void *, gs_effect_t *) {};
	return info;
}

TEST_F(EditingTest, AHoveredItemRemovedWhileBothPreviewsDrawLivesUntilTheListLetsItGo)
{
	static const obs_source_info info = probeInfo();
	static bool registered = false;
	if (!registered) {
		obs_register_source(&info);
		registered = true;
	}
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	window().CreateVerticalDisplay();
	OBSBasicPreview *vertical = window().VerticalDisplay();
	ASSERT_TRUE(vertical);
	vertical->resize(300, 500);
	vertical->show();
	// The hover list is the case's alone: the real pointer crossing either
	// preview on the shared X screen would pick anew and drop the removed item.
	struct SystemPointerBlock : QObject {
		bool eventFilter(QObject *, QEvent *event) override
		{
			switch (event->type()) {
			case QEvent::MouseMove:
			case QEvent::Enter:
			case QEvent::Leave:
				return event->spontaneous();
			default:
				return false;
			}
		}
	} pointerBlock;
	preview->installEventFilter(&pointerBlock);
	vertical->installEventFilter(&pointerBlock);

	const int destroyedBefore = g_probesDestroyed.load();
	obs_sceneitem_t *item = nullptr;
	{
		OBSSourceAutoRelease probe = obs_source_create("preview_test_probe", "Probe", nullptr, nullptr);
		ASSERT_TRUE(probe);
		item = obs_scene_add(scene, probe);
	}
	place(item, 100, 100, 100, 100);
	// The move goes straight to the preview: a pointer warped on the shared X
	// screen may land on the vertical preview's window or another test's.
	// libobs computes the item's box on its next video tick, so it is sent
	// until the preview finds the item there.
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			const QPoint point = at(preview, 150, 150);
			QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(preview->mapToGlobal(point)),
					 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
			QCoreApplication::sendEvent(preview, &move);
			return preview->HoveredItems().size() == 1u;
		},
		5s));
	vertical->SetHoveredItems(preview->HoveredItems());

	const uint64_t drawnBefore = preview->HoverBoxesDrawn();
	std::thread remover([item] { obs_sceneitem_remove(item); });
	remover.join();
	// Both previews keep drawing the hover box of the removed item.
	ASSERT_TRUE(vto::test::waitUntil([&] { return preview->HoverBoxesDrawn() > drawnBefore + 2; }, 10s));
	EXPECT_EQ(g_probesDestroyed.load(), destroyedBefore) << "destroyed while the hover list holds it";

	preview->SetHoveredItems({});
	vertical->SetHoveredItems({});
	EXPECT_TRUE(vto::test::waitUntil([&] { return g_probesDestroyed.load() > destroyedBefore; }, 10s));
}

TEST_F(EditingTest, EachPreviewOutlinesItsCanvassSelectionWhileTheMainThreadRewritesItemSettings)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	window().CreateVerticalDisplay();
	OBSBasicPreview *vertical = window().VerticalDisplay();
	ASSERT_TRUE(vertical);
	vertical->resize(300, 500);
	vertical->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return vertical->GetDisplay() != nullptr; }, 10s));
	emit vertical->DisplayResized();

	obs_sceneitem_t *horizontal = add("Horizontal", 100, 100);
	OBSSourceAutoRelease green = colorSource("Green", 0xFF00FF00);
	obs_sceneitem_t *twin = vto_vertical_scene_add(scene, green);
	ASSERT_TRUE(twin);
	place(twin, 540, 960, 200, 200);

	// Which preview outlines a selected item: only the one of its canvas.
	struct Case {
		const char *what;
		obs_sceneitem_t *selected;
		OBSBasicPreview *draws;
		OBSBasicPreview *not_;
	};
	const Case cases[] = {{"horizontal", horizontal, preview, vertical}, {"vertical", twin, vertical, preview}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		obs_sceneitem_select(horizontal, c.selected == horizontal);
		obs_sceneitem_select(twin, c.selected == twin);
		ASSERT_TRUE(settle());
		const uint64_t drawsBefore = c.draws->SelectionBoxesDrawn();
		const uint64_t otherBefore = c.not_->SelectionBoxesDrawn();
		// The main thread rewrites the items' private settings while both
		// previews draw them: texts of changing length, so each write
		// frees the one before.
		const uint64_t frames = window().PreviewFramesDrawn();
		for (int i = 0; window().PreviewFramesDrawn() < frames + 30 || i < 2000; ++i) {
			for (obs_sceneitem_t *item : {horizontal, twin}) {
				OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
				obs_data_set_string(settings, "sceneName",
						    std::string(size_t(1 + i % 64), 'n').c_str());
				obs_data_set_string(settings, "referenceGroupName",
						    std::string(size_t(1 + (i * 7) % 64), 'g').c_str());
			}
			if (i % 50 == 0)
				QCoreApplication::processEvents();
			ASSERT_LT(i, 5000000) << "the preview stopped drawing";
		}
		ASSERT_TRUE(
			vto::test::waitUntil([&] { return c.draws->SelectionBoxesDrawn() > drawsBefore + 2; }, 10s));
		EXPECT_EQ(c.not_->SelectionBoxesDrawn(), otherBefore);
	}
}

TEST_F(EditingTest, VerticalPreviewShowsAndPicksOnlyVerticalItems)
{
	ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	window().CreateVerticalDisplay();
	OBSBasicPreview *vertical = window().VerticalDisplay();
	ASSERT_TRUE(vertical);
	EXPECT_TRUE(vertical->isVerticalPreview);
	EXPECT_EQ(vertical->objectName(), "verticalDisplay");
	vertical->resize(300, 500);
	vertical->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return vertical->GetDisplay() != nullptr; }, 10s));
	emit vertical->DisplayResized();
	ASSERT_GT(window().GetPreviewGeometry(true).scale, 0.0f);

	obs_sceneitem_t *horizontal = add("Horizontal", 100, 100);
	OBSSourceAutoRelease green = colorSource("Green", 0xFF00FF00);
	obs_sceneitem_t *twin = vto_vertical_scene_add(scene, green);
	ASSERT_TRUE(twin);
	place(twin, 540, 960, 200, 200);
	vto_sceneitem_set_visible(twin, true);

	// The horizontal preview never hits the vertical item, and the other way round.
	EXPECT_FALSE(preview->GetItemAtPos(v(600, 1000), false));
	EXPECT_EQ(preview->GetItemAtPos(v(150, 150), false).Get(), horizontal);
	EXPECT_EQ(vertical->GetItemAtPos(v(600, 1000), false).Get(), twin);
	EXPECT_FALSE(vertical->GetItemAtPos(v(150, 150), false));
	QTest::mouseClick(vertical, Qt::LeftButton, Qt::NoModifier, at(vertical, 600, 1000));
	EXPECT_TRUE(obs_sceneitem_selected(twin));
	EXPECT_FALSE(obs_sceneitem_selected(horizontal));

	// The vertical preview draws, overlay included.
	vertical->SetHoveredItems({OBSSceneItem(twin)});
	uint32_t drawnCx = 0, drawnCy = 0;
	// The shared pointer leaving the preview (other programs move it) ends
	// the hover: it is set again until the frames have drawn it.
	const bool drew = vto::test::waitUntil(
		[&] {
			if (vertical->HoveredItems().empty())
				vertical->SetHoveredItems({OBSSceneItem(twin)});
			return vertical->HoverBoxesDrawn() > 2;
		},
		10s);
	if (vertical->GetDisplay())
		obs_display_size(vertical->GetDisplay(), &drawnCx, &drawnCy);
	ASSERT_TRUE(drew) << "the vertical preview never drew (display " << drawnCx << "x" << drawnCy << ", shown "
			  << vertical->isVisible() << ", scale " << window().GetPreviewGeometry(true).scale << ")";
	vertical->SetHoveredItems({});

	// The pixels: the vertical preview shows its own canvas's items only.
	obs_sceneitem_t *overlap = vto_vertical_scene_add(scene, green);
	place(overlap, 500, 400, 200, 200);
	vto_sceneitem_set_visible(overlap, true);
	obs_sceneitem_select(twin, false);
	// The vertical canvas shows what the program shows; this window has no
	// controller to put the scene there.
	obs_set_output_source(0, obs_scene_get_source(scene));
	struct Sample {
		OBSBasicPreview *on;
		vec2 at;
		bool red, green;
	};
	const Sample samples[] = {
		{vertical, v(640, 1060), false, true},
		{vertical, v(600, 500), false, true},
		// Where the horizontal item is on its own canvas.
		{vertical, v(200, 200), false, false},
	};
	auto colourAt = [&](const Sample &k) {
		// Another program's window on the shared screen may lie over it.
		k.on->window()->raise();
		const QImage image = QGuiApplication::primaryScreen()->grabWindow(k.on->winId()).toImage();
		return image.pixelColor(at(k.on, k.at.x, k.at.y));
	};
	auto matches = [&](const Sample &k) {
		const QColor c = colourAt(k);
		return (c.red() > 200) == k.red && (c.green() > 200) == k.green && c.blue() < 60;
	};
	EXPECT_TRUE(vto::test::waitUntil([&] { return std::all_of(std::begin(samples), std::end(samples), matches); },
					 10s));
	for (const Sample &k : samples)
		EXPECT_TRUE(matches(k)) << (k.on == vertical ? "vertical" : "horizontal") << " preview at " << k.at.x
					<< "," << k.at.y << ": " << colourAt(k).name().toStdString();
	obs_set_output_source(0, nullptr);
}

} // namespace
} // namespace obsui_test
