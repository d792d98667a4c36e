// The Edit menu's transform actions on the engine, dual output on where the
// canvases differ: rotation and flips keep the box's top-left, fit and
// stretch size to the item's own canvas, groups are left out with one line
// each, centring keeps the items' places to one another, and every action is
// one undo entry that brings its scene back.

#include "edit-actions-fixture.hpp"

#include "scene-collection/VTOSceneitemMapManager.h"
#include "window-basic-transform.hpp"

#include <QPushButton>

namespace obsui_edit_test::transform {
namespace {

using Slot = void (OBSBasic::*)();

// Runs the menu slots directly on the window with dual output on: a 1280 x 720 horizontal canvas
// and a 1080 x 1920 vertical one. A test that needs it off switches it off itself.
class TransformActionsTest : public EditActionsTest {
protected:
	void SetUp() override
	{
		EditActionsTest::SetUp();
		// An ASSERT that fails in the base SetUp doesn't leave this one, so it is checked before
		// dual output is switched on.
		ASSERT_FALSE(HasFatalFailure());
		ASSERT_TRUE(vto_set_dual_output_on(true, 1080, 1920));
	}
	// Calls the slot as a plain member function, so it has no sender. A test where the triggering
	// action matters has to connect a QAction instead.
	void run(Slot slot) { (window().*slot)(); }
};

TEST_F(TransformActionsTest, RotationStaysWithinATurnAndKeepsTheTopLeft)
{
	struct Case {
		float start;
		Slot action;
		float expected;
	};
	// A full turn is taken off while the sign stays: 300 + 90 = 390 gives 30, -300 - 90 = -390
	// gives -30, and 270 + 90 = 360 gives 0 and not 360. 10 + 180 = 190 is within a turn and
	// stays.
	const Case cases[] = {
		{300.0f, &OBSBasic::on_actionRotate90CW_triggered, 30.0f},
		{-300.0f, &OBSBasic::on_actionRotate90CCW_triggered, -30.0f},
		{270.0f, &OBSBasic::on_actionRotate90CW_triggered, 0.0f},
		{10.0f, &OBSBasic::on_actionRotate180_triggered, 190.0f},
	};
	for (const Case &k : cases) {
		obs_sceneitem_t *item = add("Turned", 300, 200, 200, 100);
		obs_sceneitem_set_rot(item, k.start);
		obs_sceneitem_select(item, true);
		// Taken after the starting rotation is set, so the comparison is between the turned boxes
		// before and after the action, not with the upright rectangle.
		const Box before = boxOf(item);
		run(k.action);
		EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(item), k.expected) << "from " << k.start;
		const Box after = boxOf(item);
		EXPECT_NEAR(after.left, before.left, 0.01f) << "from " << k.start;
		EXPECT_NEAR(after.top, before.top, 0.01f) << "from " << k.start;
		// Removed so that the next case has only its own item selected.
		obs_sceneitem_remove(item);
	}
}

TEST_F(TransformActionsTest, FlipsMirrorInPlaceAndLeaveLockedAndUnselectedItems)
{
	obs_sceneitem_t *item = add("Flipped", 300, 200, 200, 100);
	obs_sceneitem_t *locked = add("Locked", 600, 200);
	obs_sceneitem_t *other = add("Other", 900, 200);
	obs_sceneitem_select(item, true);
	obs_sceneitem_select(locked, true);
	// Selected as well as locked, so it is the lock that must keep it unchanged; the third item is
	// unlocked but not selected.
	obs_sceneitem_set_locked(locked, true);
	const Box before = boxOf(item);

	run(&OBSBasic::on_actionFlipHorizontal_triggered);
	vec2 scale;
	obs_sceneitem_get_scale(item, &scale);
	// A flip shows as a negative scale on one axis. The box must still run from 300 to 500 across,
	// so mirroring may not push the item to the other side of its position.
	EXPECT_FLOAT_EQ(scale.x, -1.0f);
	EXPECT_FLOAT_EQ(scale.y, 1.0f);
	// Runs on top of the horizontal flip, so the box compared below has been through both.
	run(&OBSBasic::on_actionFlipVertical_triggered);
	obs_sceneitem_get_scale(item, &scale);
	EXPECT_FLOAT_EQ(scale.y, -1.0f);
	const Box after = boxOf(item);
	EXPECT_NEAR(after.left, before.left, 0.01f);
	EXPECT_NEAR(after.top, before.top, 0.01f);
	EXPECT_NEAR(after.right, before.right, 0.01f);

	for (obs_sceneitem_t *still : {locked, other}) {
		obs_sceneitem_get_scale(still, &scale);
		EXPECT_FLOAT_EQ(scale.x, 1.0f);
		EXPECT_FLOAT_EQ(scale.y, 1.0f);
	}
}

TEST_F(TransformActionsTest, FitAndStretchSizeToTheCanvasTheItemIsOn)
{
	obs_sceneitem_t *horizontal = add("Horizontal", 300, 200, 64, 48);
	OBSSourceAutoRelease source = colorSource("Vertical");
	// The vertical item lives in the same scene as the horizontal one but belongs to the other
	// canvas, so one action has to size the two differently.
	obs_sceneitem_t *vertical = vto_vertical_scene_add(scene, source);
	ASSERT_TRUE(vertical);
	place(vertical, 50, 70, 64, 48);
	// A rotation to lose: both actions must bring it back to 0, or the item would not line up with
	// its canvas.
	obs_sceneitem_set_rot(vertical, 45.0f);
	obs_sceneitem_select(horizontal, true);
	obs_sceneitem_select(vertical, true);

	struct Case {
		Slot action;
		obs_bounds_type type;
	};
	// The second case starts from the first one's result, so the bounds type is what has to change
	// there, from inner scaling to stretching.
	for (const Case &k : {Case{&OBSBasic::on_actionFitToScreen_triggered, OBS_BOUNDS_SCALE_INNER},
			      Case{&OBSBasic::on_actionStretchToScreen_triggered, OBS_BOUNDS_STRETCH}}) {
		run(k.action);
		struct Expect {
			obs_sceneitem_t *item;
			float cx, cy;
		};
		for (const Expect &e : {Expect{horizontal, 1280, 720}, Expect{vertical, 1080, 1920}}) {
			obs_transform_info info = {};
			obs_sceneitem_get_info2(e.item, &info);
			EXPECT_EQ(info.bounds_type, k.type);
			EXPECT_FLOAT_EQ(info.bounds.x, e.cx);
			EXPECT_FLOAT_EQ(info.bounds.y, e.cy);
			EXPECT_FLOAT_EQ(info.pos.x, 0.0f);
			EXPECT_FLOAT_EQ(info.pos.y, 0.0f);
			EXPECT_FLOAT_EQ(info.rot, 0.0f);
			// With the top-left alignment, position (0,0) and bounds of the canvas size cover the
			// canvas exactly. The bounds alignment centres whatever the inner scaling leaves free.
			EXPECT_EQ(info.alignment, uint32_t(OBS_ALIGN_LEFT | OBS_ALIGN_TOP));
			EXPECT_EQ(info.bounds_alignment, uint32_t(OBS_ALIGN_CENTER));
		}
	}
}

TEST_F(TransformActionsTest, FitAndResetLeaveGroupsOutWithOneLineEachWhileDualOutputIsOn)
{
	obs_sceneitem_t *first = obs_scene_add_group(scene, "First");
	obs_sceneitem_t *second = obs_scene_add_group(scene, "Second");
	obs_sceneitem_t *child = add("Child", 10, 10, 64, 48);
	obs_sceneitem_group_add_item(first, child);
	obs_sceneitem_t *outside = add("Outside", 500, 500, 64, 48);
	obs_sceneitem_group_add_item(second, outside);
	// Read after the item has joined its group, since joining may change its position relative to
	// its parent.
	const vec2 outsideAt = posOf(outside);
	for (obs_sceneitem_t *group : {first, second}) {
		obs_sceneitem_set_rot(group, 30.0f);
		obs_sceneitem_select(group, true);
	}
	// Selected inside a selected group: the group is to be skipped, its selected child is not.
	obs_sceneitem_select(child, true);

	struct Case {
		Slot action;
		const char *line;
	};
	// The texts are matched against the log as they stand, spelling included, so they have to
	// change together with the messages. Fit and stretch share one.
	const Case cases[] = {
		{&OBSBasic::on_actionFitToScreen_triggered,
		 "Ingore group source to center align action when dual output on."},
		{&OBSBasic::on_actionStretchToScreen_triggered,
		 "Ingore group source to center align action when dual output on."},
		{&OBSBasic::on_actionResetTransform_triggered,
		 "Ingore group source to reset transform action when dual output on."},
	};
	for (const Case &k : cases) {
		// Turned again for each case, because the case before has set it back to 0.
		obs_sceneitem_set_rot(child, 45.0f);
		// A new log for each case. Fit and stretch write the same text, so a shared one would
		// count 4 at the second case instead of 2, one for each selected group.
		FrameMessages log;
		run(k.action);
		EXPECT_EQ(log.count(k.line), 2) << k.line;
		EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(child), 0.0f) << "a selected child is changed";
		EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(first), 30.0f) << "the group itself is not";
		EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(second), 30.0f);
	}
	EXPECT_FLOAT_EQ(posOf(outside).x, outsideAt.x) << "an unselected child stays";

	// With dual output off a selected group is fitted like any item.
	vto_set_dual_output_on(false);
	// Both groups are still selected and at 30 degrees, so the only difference from the loop's
	// last case is the dual output setting.
	FrameMessages log;
	run(&OBSBasic::on_actionResetTransform_triggered);
	EXPECT_EQ(log.count("Ingore group source to reset transform action when dual output on."), 0);
	EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(first), 0.0f);
}

TEST_F(TransformActionsTest, CentringMovesTheSelectionAsOneKeepingOnlyTheOtherAxisPerMode)
{
	obs_sceneitem_t *a = add("A", 100, 100);
	obs_sceneitem_t *b = add("B", 400, 300);
	obs_sceneitem_t *apart = add("Apart", 1000, 50);
	selectRows({a, b});
	// Together they span (100,100)-(600,500), centred at (350,300); the
	// canvas centre is (640,360).
	struct Case {
		Slot action;
		float dx, dy;
	};
	// The shift is the canvas centre less the selection's centre: 640 - 350 = 290 across and 360 -
	// 300 = 60 down. The one-axis actions apply just one of the two.
	const Case cases[] = {
		{&OBSBasic::on_actionCenterToScreen_triggered, 290.0f, 60.0f},
		{&OBSBasic::on_actionVerticalCenter_triggered, 0.0f, 60.0f},
		{&OBSBasic::on_actionHorizontalCenter_triggered, 290.0f, 0.0f},
	};
	for (const Case &k : cases) {
		// Both go back to their starting places, as each case's shift is worked out from there.
		place(a, 100, 100);
		place(b, 400, 300);
		run(k.action);
		EXPECT_FLOAT_EQ(posOf(a).x, 100.0f + k.dx);
		EXPECT_FLOAT_EQ(posOf(a).y, 100.0f + k.dy);
		EXPECT_FLOAT_EQ(posOf(b).x, 400.0f + k.dx);
		EXPECT_FLOAT_EQ(posOf(b).y, 300.0f + k.dy);
		EXPECT_FLOAT_EQ(posOf(apart).x, 1000.0f);
	}

	// Wholly above and left of the origin: its own box lands on the centre.
	place(a, -500, -400, 100, 80);
	// Only this item is selected now, so half its own size counts: 640 - 50 = 590 and 360 - 40 =
	// 320.
	selectRows({a});
	run(&OBSBasic::on_actionCenterToScreen_triggered);
	EXPECT_FLOAT_EQ(posOf(a).x, 590.0f);
	EXPECT_FLOAT_EQ(posOf(a).y, 320.0f);
}

TEST_F(TransformActionsTest, CentringMovesSelectedTwinsOnTheVerticalCanvas)
{
	obs_sceneitem_t *a = add("A", 100, 100);
	ASSERT_TRUE(listed({a}));
	// The new item's twin can only be looked up once the mapping has been refreshed.
	VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
	OBSSceneItem twin = VTOSceneitemMapManager::instance()->getMappedSceneItem(a);
	ASSERT_TRUE(twin);
	place(twin, 0, 0, 100, 100);
	selectRows({a});
	// Selected after selectRows(), which is given only the horizontal item.
	obs_sceneitem_select(twin, true);
	run(&OBSBasic::on_actionCenterToScreen_triggered);
	// Each item is centred on its own canvas. The 200 x 200 one goes to 640 - 100 = 540 and 360 -
	// 100 = 260, the 100 x 100 twin to 540 - 50 = 490 and 960 - 50 = 910.
	EXPECT_FLOAT_EQ(posOf(a).x, 540.0f);
	EXPECT_FLOAT_EQ(posOf(a).y, 260.0f);
	EXPECT_FLOAT_EQ(posOf(twin).x, 490.0f);
	EXPECT_FLOAT_EQ(posOf(twin).y, 910.0f);
}

TEST_F(TransformActionsTest, EveryActionIsOneUndoEntryEvenWithNothingSelected)
{
	obs_sceneitem_t *item = add("Item", 100, 100);
	ASSERT_TRUE(listed({item}));
	const Slot actions[] = {
		&OBSBasic::on_actionRotate90CW_triggered,       &OBSBasic::on_actionRotate90CCW_triggered,
		&OBSBasic::on_actionRotate180_triggered,        &OBSBasic::on_actionFlipHorizontal_triggered,
		&OBSBasic::on_actionFlipVertical_triggered,     &OBSBasic::on_actionFitToScreen_triggered,
		&OBSBasic::on_actionStretchToScreen_triggered,  &OBSBasic::on_actionVerticalCenter_triggered,
		&OBSBasic::on_actionHorizontalCenter_triggered, &OBSBasic::on_actionResetTransform_triggered,
		&OBSBasic::on_actionPasteTransform_triggered,
	};
	for (Slot action : actions) {
		// Starting from an empty stack, one undo has to empty it again; anything left means the
		// action pushed more than one entry.
		window().UndoStack().clear();
		run(action);
		// An action that changes nothing still has to leave an entry, otherwise the undo below
		// would have nothing to take back.
		ASSERT_TRUE(canUndo());
		window().UndoStack().undo();
		EXPECT_FALSE(canUndo()) << "more than one entry";
	}
	EXPECT_FLOAT_EQ(posOf(item).x, 100.0f);
}

TEST_F(TransformActionsTest, UndoAndRedoShowTheSnapshotsSceneFirst)
{
	obs_sceneitem_t *item = add("Item", 100, 100);
	obs_sceneitem_select(item, true);
	run(&OBSBasic::on_actionRotate90CW_triggered);
	run(&OBSBasic::on_actionFlipHorizontal_triggered);
	OBSSceneAutoRelease other = obs_scene_create("Other");

	auto current = [&] {
		// The reference ends with the lambda, so the pointer returned is good for comparing and
		// nothing else.
		OBSSceneAutoRelease now = window().GetCurrentScene();
		return now.Get();
	};
	// Another scene is put in front, so the undo has to switch back to the snapshot's scene as
	// well as restore the item.
	window().SetCurrentScene(obs_scene_get_source(other), true);
	window().UndoStack().undo();
	EXPECT_EQ(current(), scene.Get());
	vec2 scale;
	obs_sceneitem_get_scale(item, &scale);
	// Only the flip is undone so far: the scale is 1 again while the rotation stays at 90. The
	// second undo takes back the rotation.
	EXPECT_FLOAT_EQ(scale.x, 1.0f);
	EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(item), 90.0f);
	window().UndoStack().undo();
	EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(item), 0.0f);
	EXPECT_FLOAT_EQ(posOf(item).x, 100.0f);

	window().SetCurrentScene(obs_scene_get_source(other), true);
	// One redo brings back the rotation alone, and the box must have its top-left at (100,100) as
	// after the first run.
	window().UndoStack().redo();
	EXPECT_EQ(current(), scene.Get());
	EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(item), 90.0f);
	const Box box = boxOf(item);
	EXPECT_NEAR(box.left, 100.0f, 0.01f);
	EXPECT_NEAR(box.top, 100.0f, 0.01f);
}

TEST_F(TransformActionsTest, CopiedTransformGoesToTheSelectedTopLevelItemsOnly)
{
	obs_sceneitem_t *from = add("From", 123, 45, 300, 150);
	obs_sceneitem_set_rot(from, 15.0f);
	// The order is left, top, right, bottom, so the checks for left 1 and bottom 4 cover both
	// ends.
	obs_sceneitem_crop crop = {1, 2, 3, 4};
	obs_sceneitem_set_crop(from, &crop);
	obs_sceneitem_t *to = add("To", 700, 500);
	obs_sceneitem_t *group = obs_scene_add_group(scene, "Group");
	obs_sceneitem_t *inner = add("Inner", 10, 10);
	obs_sceneitem_group_add_item(group, inner);
	const vec2 innerAt = posOf(inner);
	selectRows({from});

	QAction *paste = window().findChild<QAction *>(QStringLiteral("actionPasteTransform"));
	ASSERT_TRUE(paste);
	window().on_actionCopyTransform_triggered();
	EXPECT_TRUE(window().HasCopiedTransform());
	EXPECT_TRUE(paste->isEnabled());

	// The source of the copy is deselected and two others selected, one at the top level and one
	// inside a group; only the first may take the transform.
	obs_sceneitem_select(from, false);
	obs_sceneitem_select(to, true);
	obs_sceneitem_select(inner, true);
	run(&OBSBasic::on_actionPasteTransform_triggered);
	EXPECT_FLOAT_EQ(posOf(to).x, 123.0f);
	EXPECT_FLOAT_EQ(posOf(to).y, 45.0f);
	EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(to), 15.0f);
	obs_sceneitem_crop got = {};
	obs_sceneitem_get_crop(to, &got);
	EXPECT_EQ(got.left, 1);
	EXPECT_EQ(got.bottom, 4);
	EXPECT_FLOAT_EQ(posOf(inner).x, innerAt.x) << "items inside groups keep theirs";
	EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(inner), 0.0f);
}

TEST_F(TransformActionsTest, CopyFromTheVerticalPreviewTakesTheTwinsTransform)
{
	obs_sceneitem_t *a = add("A", 100, 100);
	ASSERT_TRUE(listed({a}));
	VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
	OBSSceneItem twin = VTOSceneitemMapManager::instance()->getMappedSceneItem(a);
	ASSERT_TRUE(twin);
	// Place and size both differ from the horizontal item's, so a paste shows which of the two was
	// copied.
	place(twin, 77, 88, 50, 60);
	selectRows({a});

	// The vertical preview's menu entries carry the mark.
	QAction fromVertical;
	fromVertical.setProperty("isVerticalPreview", true);
	// Triggered through a connection so that the slot has a sender; called directly, it could not
	// tell which action, and which mark, it came from.
	QObject::connect(&fromVertical, &QAction::triggered, &window(), &OBSBasic::on_actionCopyTransform_triggered);
	fromVertical.trigger();

	obs_sceneitem_t *b = add("B", 500, 500);
	// Only the new item may be selected at the paste, or the horizontal item would be changed too.
	obs_sceneitem_select(a, false);
	obs_sceneitem_select(b, true);
	run(&OBSBasic::on_actionPasteTransform_triggered);
	EXPECT_FLOAT_EQ(posOf(b).x, 77.0f);
	EXPECT_FLOAT_EQ(posOf(b).y, 88.0f);
	obs_transform_info info = {};
	obs_sceneitem_get_info2(b, &info);
	// The twin's size was set through its bounds, so 50 x 60 has to arrive there and not in the
	// scale.
	EXPECT_FLOAT_EQ(info.bounds.x, 50.0f);
	EXPECT_FLOAT_EQ(info.bounds.y, 60.0f);
}

// A stand-in of the chat-template source: 400 x 300, drawing nothing.
OBSSourceAutoRelease chatTemplate(const char *name)
{
	// Built once and kept for the life of the process.
	static obs_source_info info = [] {
		obs_source_info i = {};
		i.id = "velto_chatv2_source";
		i.type = OBS_SOURCE_TYPE_INPUT;
		i.output_flags = OBS_SOURCE_VIDEO;
		i.get_name = [](void *) { return "chat"; };
		// A null result from create counts as a failure in libobs, so one byte is allocated as the
		// source's data; destroy frees it with the matching bfree.
		i.create = [](obs_data_t *, obs_source_t *) -> void * { return bzalloc(1); };
		i.destroy = [](void *data) { bfree(data); };
		i.get_width = [](void *) -> uint32_t { return 400; };
		i.get_height = [](void *) -> uint32_t { return 300; };
		i.video_render = [](void *, gs_effect_t *) {};
		return i;
	}();
	// An id without a display name is not registered yet. The check keeps repeated calls from
	// registering the kind twice.
	if (!obs_source_get_display_name(info.id))
		obs_register_source(&info);
	return obs_source_create(info.id, name, nullptr, nullptr);
}

TEST_F(TransformActionsTest, ResetPutsItemsAtTheOriginAndAChatTemplateAtTheCentre)
{
	obs_sceneitem_t *plain = add("Plain", 300, 200, 100, 100);
	OBSSourceAutoRelease chat = chatTemplate("Chat");
	obs_sceneitem_t *template_ = obs_scene_add(scene, chat);
	struct Case {
		obs_sceneitem_t *item;
		float x, y;
	};
	// The template's box centred on the 1280 x 720 canvas. The kind may be an
	// earlier case's stand-in (a process registers a kind once), of its own
	// size: 400 x 300 when it is this file's.
	const float width = float(obs_source_get_width(chat)), height = float(obs_source_get_height(chat));
	ASSERT_GT(width, 0.0f);
	ASSERT_GT(height, 0.0f);
	// At 400 x 300 the template belongs at (1280 - 400) / 2 = 440 and (720 - 300) / 2 = 210,
	// whereas the plain item goes to (0,0).
	for (const Case &k : {Case{plain, 0.0f, 0.0f}, Case{template_, (1280.0f - width) / 2, (720.0f - height) / 2}}) {
		// Scale, position, rotation, alignment and crop are moved off their defaults first, so
		// that each check below shows the reset at work.
		vec2 scale, pos;
		vec2_set(&scale, 2.0f, 2.0f);
		vec2_set(&pos, 33.0f, 44.0f);
		obs_sceneitem_set_scale(k.item, &scale);
		obs_sceneitem_set_pos(k.item, &pos);
		obs_sceneitem_set_rot(k.item, 45.0f);
		obs_sceneitem_set_alignment(k.item, OBS_ALIGN_CENTER);
		obs_sceneitem_crop crop = {3, 3, 3, 3};
		obs_sceneitem_set_crop(k.item, &crop);
		obs_sceneitem_select(k.item, true);
		run(&OBSBasic::on_actionResetTransform_triggered);
		// Deselected so that the next case's reset works on its own item only.
		obs_sceneitem_select(k.item, false);

		obs_transform_info info = {};
		obs_sceneitem_get_info2(k.item, &info);
		EXPECT_FLOAT_EQ(info.pos.x, k.x);
		EXPECT_FLOAT_EQ(info.pos.y, k.y);
		EXPECT_FLOAT_EQ(info.scale.x, 1.0f);
		EXPECT_FLOAT_EQ(info.rot, 0.0f);
		EXPECT_EQ(info.alignment, uint32_t(OBS_ALIGN_LEFT | OBS_ALIGN_TOP));
		EXPECT_EQ(info.bounds_type, OBS_BOUNDS_NONE);
		obs_sceneitem_crop got = {};
		obs_sceneitem_get_crop(k.item, &got);
		EXPECT_EQ(got.left + got.top + got.right + got.bottom, 0);
	}
}

TEST_F(TransformActionsTest, TheDialogHoldsItsItemAndItsResetResetsTheSelection)
{
	obs_sceneitem_t *item = add("Item", 100, 100);
	obs_sceneitem_set_rot(item, 20.0f);
	selectRows({item});
	// Called without an item, so the dialog has to take the selected one.
	window().OpenEditTransform();
	QPointer<OBSBasicTransform> first = window().TransformWindow();
	ASSERT_TRUE(first);
	EXPECT_EQ(first->Item().Get(), item);

	// Emptied first, so the entry found below can only come from the dialog's reset button.
	window().UndoStack().clear();
	first->ResetButton()->click();
	EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(item), 0.0f);
	EXPECT_FLOAT_EQ(posOf(item).x, 0.0f);
	EXPECT_TRUE(canUndo());

	// A second one replaces the first, which goes once closed.
	window().OpenEditTransform();
	EXPECT_NE(window().TransformWindow(), first.data());
	// The old dialog may be deleted later from the event loop, hence the wait for the QPointer to
	// turn null.
	EXPECT_TRUE(vto::test::waitUntil([&] { return first.isNull(); }, std::chrono::seconds(5)));

	// A group while dual output is on gets no dialog.
	obs_sceneitem_t *group = obs_scene_add_group(scene, "Group");
	// The open dialog is closed first, so that a null window at the end shows that the group was
	// given none.
	window().TransformWindow()->close();
	FrameMessages log;
	window().OpenEditTransform(OBSSceneItem(group));
	EXPECT_EQ(log.count("Ingore group source to edit transform action when dual output on."), 1);
	EXPECT_TRUE(
		vto::test::waitUntil([&] { return window().TransformWindow() == nullptr; }, std::chrono::seconds(5)));
}

TEST_F(TransformActionsTest, GroupsOfEveryCanvasAreNormalisedWhenPairingStarts)
{
	obs_sceneitem_t *group = obs_scene_add_group(scene, "Group");
	obs_sceneitem_group_add_item(group, add("Child", 10, 10));
	vec2 pos, scale, bounds;
	vec2_set(&pos, 40.0f, 50.0f);
	vec2_set(&scale, 2.0f, 3.0f);
	vec2_set(&bounds, 10.0f, 10.0f);
	obs_sceneitem_set_pos(group, &pos);
	obs_sceneitem_set_scale(group, &scale);
	obs_sceneitem_set_rot(group, 30.0f);
	obs_sceneitem_set_bounds_type(group, OBS_BOUNDS_STRETCH);
	obs_sceneitem_set_bounds(group, &bounds);
	obs_sceneitem_crop crop = {5, 5, 5, 5};
	obs_sceneitem_set_crop(group, &crop);
	obs_sceneitem_select(group, true);

	// Keeps the group's position and scale but clears rotation, bounds and crop, sets the
	// alignment to top-left and deselects the group. The values set above are all off their
	// defaults, so what is kept and what is cleared can be told apart.
	window().NormalizeAllGroupsForDualOutput();
	obs_transform_info info = {};
	obs_sceneitem_get_info2(group, &info);
	EXPECT_FALSE(obs_sceneitem_selected(group));
	EXPECT_FLOAT_EQ(info.pos.x, 40.0f);
	EXPECT_FLOAT_EQ(info.scale.y, 3.0f);
	EXPECT_FLOAT_EQ(info.rot, 0.0f);
	EXPECT_EQ(info.bounds_type, OBS_BOUNDS_NONE);
	EXPECT_EQ(info.alignment, uint32_t(OBS_ALIGN_LEFT | OBS_ALIGN_TOP));
	obs_sceneitem_crop got = {};
	obs_sceneitem_get_crop(group, &got);
	EXPECT_EQ(got.left, 0);
}

} // namespace
} // namespace obsui_edit_test::transform
