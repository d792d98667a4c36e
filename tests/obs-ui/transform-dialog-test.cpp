// The transform dialog on a main window's current scene: edits written into
// libobs as they are typed, the controls following the item and the
// selection, and the one undo step of a visit.

#include "edit-actions-fixture.hpp"

#include "window-basic-transform.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace obsui_edit_test {
namespace {

using namespace std::chrono_literals;

class TransformDialogTest : public EditActionsTest {
protected:
	// A dialog still open goes with the window, its undo step recorded
	// while the window is whole.
	void TearDown() override
	{
		EditActionsTest::TearDown();
		EXPECT_TRUE(dialog.isNull());
	}

	// An item at (x, y) of the 64 x 48 colour source, no bounding box.
	obs_sceneitem_t *plain(const char *name, float x, float y, obs_scene_t *into = nullptr)
	{
		OBSSourceAutoRelease source = colorSource(name);
		obs_sceneitem_t *item = obs_scene_add(into ? into : scene.Get(), source);
		vec2 pos;
		vec2_set(&pos, x, y);
		obs_sceneitem_set_pos(item, &pos);
		return item;
	}

	OBSBasicTransform *open(obs_sceneitem_t *item)
	{
		window().OpenEditTransform(OBSSceneItem(item));
		dialog = window().TransformWindow();
		return dialog.data();
	}

	template<typename T> T *control(const char *name)
	{
		T *found = dialog ? dialog->findChild<T *>(QString::fromLatin1(name)) : nullptr;
		EXPECT_TRUE(found) << name;
		return found;
	}
	QDoubleSpinBox *number(const char *name) { return control<QDoubleSpinBox>(name); }
	QComboBox *combo(const char *name) { return control<QComboBox>(name); }
	QWidget *container() { return control<QWidget>("container"); }

	// A few frames of the engine go by, the events they queue delivered.
	void letFramesPass(int frames = 3)
	{
		const uint64_t start = obs_get_video_frame_time();
		const uint64_t frame = 1000000000ULL / 30;
		vto::test::waitUntil([&] { return obs_get_video_frame_time() >= start + frame * frames; }, 5s);
		QCoreApplication::processEvents();
	}
	bool titled(const QString &text)
	{
		return vto::test::waitUntil([&] { return dialog && dialog->windowTitle() == text; }, 5s);
	}

	// Set once the scene is destroyed, on the engine's destroy thread.
	static void watchDestruction(obs_scene_t *watched, std::atomic<bool> &destroyed)
	{
		signal_handler_connect(
			obs_source_get_signal_handler(obs_scene_get_source(watched)), "destroy",
			[](void *flag, calldata_t *) { static_cast<std::atomic<bool> *>(flag)->store(true); },
			&destroyed);
	}

	// Holds the engine's destroy thread until released, from another thread
	// after a while.
	class DestroyThreadHold {
	public:
		bool take()
		{
			obs_queue_task(
				OBS_TASK_DESTROY,
				[](void *param) {
					auto *h = static_cast<DestroyThreadHold *>(param);
					std::unique_lock lock(h->mutex);
					h->held = true;
					h->changed.notify_all();
					h->changed.wait(lock, [h] { return h->released; });
				},
				this, false);
			std::unique_lock lock(mutex);
			return changed.wait_for(lock, 5s, [this] { return held; });
		}
		std::thread releaseAfter(std::chrono::milliseconds delay)
		{
			return std::thread([this, delay] {
				std::this_thread::sleep_for(delay);
				std::lock_guard lock(mutex);
				released = true;
				changed.notify_all();
			});
		}

	private:
		std::mutex mutex;
		std::condition_variable changed;
		bool held = false;
		bool released = false;
	};

	QPointer<OBSBasicTransform> dialog;
};

TEST_F(TransformDialogTest, TypingMovesTheItemAndOnlyOutsideMovesRefillTheControls)
{
	obs_sceneitem_t *item = plain("Typed", 10.0f, 20.0f);
	ASSERT_TRUE(open(item));
	EXPECT_DOUBLE_EQ(number("positionX")->value(), 10.0);
	EXPECT_DOUBLE_EQ(number("positionY")->value(), 20.0);
	EXPECT_DOUBLE_EQ(number("sizeX")->value(), 64.0);
	EXPECT_DOUBLE_EQ(number("sizeY")->value(), 48.0);

	// A crop box the item does not match: a refill would set it back to 0,
	// and the position edits below never write the crop.
	QSpinBox *cropTop = control<QSpinBox>("cropTop");
	{
		const QSignalBlocker quiet(cropTop);
		cropTop->setValue(55);
	}
	number("positionX")->setValue(123.5);
	EXPECT_FLOAT_EQ(posOf(item).x, 123.5f);
	number("sizeX")->setValue(128.0);
	number("sizeY")->setValue(24.0);
	vec2 scale;
	obs_sceneitem_get_scale(item, &scale);
	EXPECT_FLOAT_EQ(scale.x, 2.0f);
	EXPECT_FLOAT_EQ(scale.y, 0.5f);
	number("rotation")->setValue(-360.0);
	EXPECT_FLOAT_EQ(obs_sceneitem_get_rot(item), -360.0f);
	letFramesPass();
	EXPECT_EQ(cropTop->value(), 55) << "refilled by its own write";

	control<QSpinBox>("cropLeft")->setValue(7);
	obs_sceneitem_crop crop = {};
	obs_sceneitem_get_crop(item, &crop);
	EXPECT_EQ(crop.left, 7);
	EXPECT_EQ(crop.top, 55);
	{
		const QSignalBlocker quiet(cropTop);
		cropTop->setValue(3);
	}

	// A move on the preview (any write but the dialog's) refreshes all.
	vec2 pos;
	vec2_set(&pos, 300.0f, 40.0f);
	obs_sceneitem_set_pos(item, &pos);
	EXPECT_TRUE(vto::test::waitUntil([&] { return number("positionX")->value() == 300.0; }, 5s));
	EXPECT_DOUBLE_EQ(number("positionY")->value(), 40.0);
	EXPECT_DOUBLE_EQ(number("sizeX")->value(), 128.0);
	EXPECT_DOUBLE_EQ(number("rotation")->value(), -360.0);
	EXPECT_EQ(cropTop->value(), 55);
}

TEST_F(TransformDialogTest, BoundsTypesFillDisableAndKeepTheBox)
{
	obs_sceneitem_t *item = plain("Bounded", 0.0f, 0.0f);
	ASSERT_TRUE(open(item));
	QComboBox *type = combo("boundsType");
	QCheckBox *cropToBounds = control<QCheckBox>("cropToBounds");
	EXPECT_FALSE(number("boundsWidth")->isEnabled());
	EXPECT_FALSE(combo("boundsAlign")->isEnabled());
	EXPECT_TRUE(cropToBounds->isVisible());

	// None to stretch: the box starts at the source's pixel size.
	type->setCurrentIndex(OBS_BOUNDS_STRETCH);
	EXPECT_EQ(obs_sceneitem_get_bounds_type(item), OBS_BOUNDS_STRETCH);
	vec2 bounds;
	obs_sceneitem_get_bounds(item, &bounds);
	EXPECT_FLOAT_EQ(bounds.x, 64.0f);
	EXPECT_FLOAT_EQ(bounds.y, 48.0f);
	EXPECT_TRUE(number("boundsWidth")->isEnabled());
	EXPECT_TRUE(combo("boundsAlign")->isEnabled());
	EXPECT_FALSE(cropToBounds->isEnabled()) << "libobs 29 cannot crop to bounds";

	// Between two types with a box the entered size stays.
	number("boundsWidth")->setValue(500.0);
	type->setCurrentIndex(OBS_BOUNDS_SCALE_INNER);
	obs_sceneitem_get_bounds(item, &bounds);
	EXPECT_EQ(obs_sceneitem_get_bounds_type(item), OBS_BOUNDS_SCALE_INNER);
	EXPECT_FLOAT_EQ(bounds.x, 500.0f);
	EXPECT_FLOAT_EQ(bounds.y, 48.0f);
	combo("boundsAlign")->setCurrentIndex(8);
	EXPECT_EQ(obs_sceneitem_get_bounds_alignment(item), uint32_t(OBS_ALIGN_BOTTOM | OBS_ALIGN_RIGHT));

	type->setCurrentIndex(OBS_BOUNDS_NONE);
	EXPECT_EQ(obs_sceneitem_get_bounds_type(item), OBS_BOUNDS_NONE);
	EXPECT_FALSE(number("boundsWidth")->isEnabled());
	EXPECT_FALSE(number("boundsHeight")->isEnabled());
	EXPECT_FALSE(combo("boundsAlign")->isEnabled());
	EXPECT_FALSE(cropToBounds->isEnabled());
	EXPECT_GE(number("boundsWidth")->minimum(), 1.0) << "a box below 1 px";
}

TEST_F(TransformDialogTest, AlignmentsShowTheirRowAndUnknownOnesTopLeft)
{
	obs_sceneitem_t *item = plain("Aligned", 0.0f, 0.0f);
	ASSERT_TRUE(open(item));
	struct Case {
		uint32_t alignment;
		int row;
	};
	const Case cases[] = {
		{OBS_ALIGN_TOP | OBS_ALIGN_LEFT, 0},
		{OBS_ALIGN_TOP, 1},
		{OBS_ALIGN_CENTER, 4},
		{OBS_ALIGN_RIGHT, 5},
		{OBS_ALIGN_BOTTOM | OBS_ALIGN_RIGHT, 8},
		{OBS_ALIGN_LEFT | OBS_ALIGN_RIGHT, 0},
		{OBS_ALIGN_TOP | OBS_ALIGN_BOTTOM | OBS_ALIGN_LEFT, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.alignment);
		obs_sceneitem_set_alignment(item, c.alignment);
		EXPECT_TRUE(vto::test::waitUntil([&] { return combo("align")->currentIndex() == c.row; }, 5s))
			<< "row " << combo("align")->currentIndex();
	}
	// The row chosen by the user is written as its alignment bits.
	combo("align")->setCurrentIndex(6);
	EXPECT_EQ(obs_sceneitem_get_alignment(item), uint32_t(OBS_ALIGN_BOTTOM | OBS_ALIGN_LEFT));
}

TEST_F(TransformDialogTest, TheDialogFollowsTheSelectionIntoUnselectedGroups)
{
	obs_sceneitem_t *first = plain("First", 0.0f, 0.0f);
	obs_sceneitem_t *group = obs_scene_add_group(scene, "Group");
	obs_sceneitem_t *inner = plain("Inner", 5.0f, 6.0f);
	obs_sceneitem_group_add_item(group, inner);
	obs_sceneitem_t *last = plain("Last", 50.0f, 60.0f);
	obs_sceneitem_select(inner, true);
	obs_sceneitem_select(last, true);
	ASSERT_TRUE(open(last));

	// Selecting another item switches to it.
	obs_sceneitem_select(first, true);
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->Item().Get() == first; }, 5s));
	EXPECT_DOUBLE_EQ(number("positionX")->value(), 0.0);

	// Deselecting the shown one: the first selected in scene order, the
	// unselected group searched on the way, before the later item.
	obs_sceneitem_select(first, false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->Item().Get() == inner; }, 5s))
		<< "found the group's selected child";
	EXPECT_DOUBLE_EQ(number("positionX")->value(), posOf(inner).x);
	EXPECT_TRUE(container()->isEnabled());

	// Nothing selected any more: disabled, the title says so.
	obs_sceneitem_select(inner, false);
	obs_sceneitem_select(first, true);
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->Item().Get() == first; }, 5s));
	obs_sceneitem_select(last, false);
	obs_sceneitem_select(first, false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->Item().Get() == nullptr; }, 5s));
	EXPECT_TRUE(titled(lookup_text("Basic.TransformWindow.NoSelectedSource")));
	EXPECT_FALSE(container()->isEnabled());
	EXPECT_FALSE(dialog->ResetButton()->isEnabled());
	EXPECT_TRUE(dialog->CloseButton()->isEnabled());
}

TEST_F(TransformDialogTest, RemovingTheShownItemShowsAnotherSelectedOne)
{
	obs_sceneitem_t *kept = plain("Kept", 0.0f, 0.0f);
	obs_sceneitem_t *gone = plain("Gone", 0.0f, 0.0f);
	obs_sceneitem_select(kept, true);
	obs_sceneitem_select(gone, true);
	ASSERT_TRUE(open(gone));
	obs_sceneitem_remove(gone);
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->Item().Get() == kept; }, 5s))
		<< "the removed item itself is never shown again";
	EXPECT_TRUE(container()->isEnabled());
}

TEST_F(TransformDialogTest, AChannelChangeAfterTheShownItemsSceneIsGoneBindsTheNewScene)
{
	// The dialog is bound to a scene that is then destroyed (its signal
	// handler with it); the next channel change must not reach back into it.
	obs_scene_t *gone = obs_scene_create_private("Gone scene");
	ASSERT_TRUE(open(plain("On the gone scene", 0.0f, 0.0f, gone)));
	std::atomic<bool> destroyed{false};
	watchDestruction(gone, destroyed);
	obs_scene_release(gone);
	ASSERT_TRUE(vto::test::waitUntil([&] { return destroyed.load(); }, 5s));
	letFramesPass(2);

	obs_sceneitem_t *next = plain("Next", 0.0f, 0.0f);
	obs_sceneitem_select(next, true);
	OBSSourceAutoRelease before = obs_get_output_source(0);
	obs_set_output_source(0, obs_scene_get_source(scene));
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog && dialog->Item().Get() == next; }, 5s))
		<< "the dialog follows the scene now on the output";
	obs_set_output_source(0, before);
}

TEST_F(TransformDialogTest, ClosedWhileItsScenesDestructionWaitsTheDialogOutlivesThatDestruction)
{
	// The engine destroys a released scene later, on its destroy thread, and
	// removing the scene's items signals the dialog from there.
	obs_scene_t *gone = obs_scene_create_private("Going scene");
	ASSERT_TRUE(open(plain("On the going scene", 0.0f, 0.0f, gone)));
	std::atomic<bool> destroyed{false};
	watchDestruction(gone, destroyed);

	// The destroy thread held, the scene's last reference goes.
	DestroyThreadHold hold;
	ASSERT_TRUE(hold.take());
	obs_scene_release(gone);
	std::thread releaser = hold.releaseAfter(200ms);
	delete dialog.data();
	const bool destroyedFirst = destroyed.load();
	releaser.join();
	EXPECT_TRUE(destroyedFirst) << "the dialog went before its scene's items stopped signalling it";
	EXPECT_TRUE(vto::test::waitUntil([&] { return destroyed.load(); }, 5s));
}

TEST_F(TransformDialogTest, AChannelChangeWhileItsReleasedScenesDestructionWaitsRebindsWithoutWaitingForIt)
{
	// The engine signals a channel change with its channel lock held, and
	// the destroy thread may need that lock before it gets to the released
	// scene's destruction.
	obs_scene_t *gone = obs_scene_create_private("Released scene");
	ASSERT_TRUE(open(plain("On the released scene", 0.0f, 0.0f, gone)));
	std::atomic<bool> destroyed{false};
	watchDestruction(gone, destroyed);
	DestroyThreadHold hold;
	ASSERT_TRUE(hold.take());
	obs_scene_release(gone);
	std::atomic<bool> read{false};
	obs_queue_task(
		OBS_TASK_DESTROY,
		[](void *flag) {
			OBSSourceAutoRelease shown = obs_get_output_source(0);
			static_cast<std::atomic<bool> *>(flag)->store(true);
		},
		&read, false);
	obs_sceneitem_t *next = plain("Next", 0.0f, 0.0f);
	obs_sceneitem_select(next, true);
	OBSSourceAutoRelease before = obs_get_output_source(0);
	std::thread releaser = hold.releaseAfter(200ms);
	obs_set_output_source(0, obs_scene_get_source(scene));
	releaser.join();
	EXPECT_TRUE(vto::test::waitUntil([&] { return read.load() && destroyed.load(); }, 5s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog && dialog->Item().Get() == next; }, 5s))
		<< "the dialog follows the scene now on the output";
	obs_set_output_source(0, before);
}

TEST_F(TransformDialogTest, ALockDisablesOnlyForTheShownItem)
{
	obs_sceneitem_t *shown = plain("Shown", 0.0f, 0.0f);
	obs_sceneitem_t *other = plain("Other", 0.0f, 0.0f);
	ASSERT_TRUE(open(shown));
	obs_sceneitem_set_locked(other, true);
	letFramesPass(1);
	EXPECT_TRUE(container()->isEnabled());
	EXPECT_TRUE(dialog->ResetButton()->isEnabled());

	obs_sceneitem_set_locked(shown, true);
	EXPECT_TRUE(vto::test::waitUntil([&] { return !container()->isEnabled(); }, 5s));
	EXPECT_FALSE(dialog->ResetButton()->isEnabled());
	EXPECT_TRUE(dialog->CloseButton()->isEnabled());
	obs_sceneitem_set_locked(shown, false);
	EXPECT_TRUE(vto::test::waitUntil([&] { return container()->isEnabled(); }, 5s));

	// A dialog opened on a locked item starts disabled.
	obs_sceneitem_set_locked(other, true);
	ASSERT_TRUE(open(other));
	EXPECT_FALSE(container()->isEnabled());
}

TEST_F(TransformDialogTest, ClosingRecordsOneUndoStepOnlyAfterChanges)
{
	obs_sceneitem_t *item = plain("Undone", 10.0f, 10.0f);
	obs_sceneitem_select(item, true);
	ASSERT_TRUE(open(item));
	dialog->close();
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog.isNull(); }, 5s));
	EXPECT_FALSE(canUndo()) << "nothing changed";

	ASSERT_TRUE(open(item));
	number("positionX")->setValue(200.0);
	number("positionY")->setValue(100.0);
	dialog->close();
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog.isNull(); }, 5s));
	ASSERT_TRUE(canUndo());

	// The undo brings back the scene it was made in.
	OBSSceneAutoRelease other = obs_scene_create("Elsewhere");
	window().SetCurrentScene(obs_scene_get_source(other), true);
	window().UndoStack().undo();
	EXPECT_FALSE(canUndo()) << "one step for the whole visit";
	OBSSceneAutoRelease current = window().GetCurrentScene();
	EXPECT_EQ(current.Get(), scene.Get());
	EXPECT_FLOAT_EQ(posOf(item).x, 10.0f);
	EXPECT_FLOAT_EQ(posOf(item).y, 10.0f);
	window().SetCurrentScene(obs_scene_get_source(other), true);
	window().UndoStack().redo();
	current = window().GetCurrentScene();
	EXPECT_EQ(current.Get(), scene.Get());
	EXPECT_FLOAT_EQ(posOf(item).x, 200.0f);
	EXPECT_FLOAT_EQ(posOf(item).y, 100.0f);
}

TEST_F(TransformDialogTest, AnotherSceneOnTheProgramRebindsTheDialog)
{
	obs_sceneitem_t *item = plain("Here", 0.0f, 0.0f);
	ASSERT_TRUE(open(item));
	OBSSceneAutoRelease other = obs_scene_create("There");
	obs_sceneitem_t *there = plain("Selected there", 0.0f, 0.0f, other);
	obs_sceneitem_select(there, true);
	obs_set_output_source(0, obs_scene_get_source(other));
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->Item().Get() == there; }, 5s));
	// Now bound to the new scene: its items' moves refresh the controls.
	vec2 pos;
	vec2_set(&pos, 77.0f, 0.0f);
	obs_sceneitem_set_pos(there, &pos);
	EXPECT_TRUE(vto::test::waitUntil([&] { return number("positionX")->value() == 77.0; }, 5s));

	// A source that is not a scene: nothing shown, controls off, still open.
	OBSSourceAutoRelease colour = colorSource("Not a scene");
	obs_set_output_source(0, colour);
	EXPECT_TRUE(vto::test::waitUntil([&] { return dialog->Item().Get() == nullptr; }, 5s));
	EXPECT_FALSE(container()->isEnabled());
	EXPECT_TRUE(dialog->isVisible());
	obs_set_output_source(0, obs_scene_get_source(scene));
}

} // namespace
} // namespace obsui_edit_test
