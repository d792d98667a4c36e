#pragma once
// A main window with a current scene on the engine, for the transform and
// clipboard actions: items placed on the canvas, rows of the sources list
// selected as a user would, and the undo stack's state.

#include "collection-fixture.hpp"

#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include <graphics/matrix4.h>
#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>
#include <obs-compat/obs-compat.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace obsui_edit_test {

using obsui_test::CollectionTest;

// The main window's "main/main-frame" records while it exists.
class FrameMessages {
public:
	FrameMessages() { vto_set_log_handler(&FrameMessages::handle, this); }
	~FrameMessages() { vto_reset_log_handler(); }
	int count(const std::string &text) const
	{
		std::lock_guard lock(mutex);
		int n = 0;
		for (const std::string &m : messages)
			n += m == text;
		return n;
	}

private:
	static bool handle(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *param)
	{
		auto *self = static_cast<FrameMessages *>(param);
		if (module && std::string(module) == "main/main-frame") {
			std::lock_guard lock(self->mutex);
			self->messages.emplace_back(message ? message : "");
		}
		return true;
	}
	mutable std::mutex mutex;
	std::vector<std::string> messages;
};

struct Box {
	float left, top, right, bottom;
};

// The item's box on its canvas, from libobs' own box transform.
inline Box boxOf(obs_sceneitem_t *item)
{
	obs_sceneitem_force_update_transform(item);
	matrix4 m;
	obs_sceneitem_get_box_transform(item, &m);
	Box b{1e30f, 1e30f, -1e30f, -1e30f};
	for (float x : {0.0f, 1.0f}) {
		for (float y : {0.0f, 1.0f}) {
			vec3 p;
			vec3_set(&p, x, y, 0.0f);
			vec3_transform(&p, &p, &m);
			b.left = std::min(b.left, p.x);
			b.top = std::min(b.top, p.y);
			b.right = std::max(b.right, p.x);
			b.bottom = std::max(b.bottom, p.y);
		}
	}
	return b;
}

inline vec2 posOf(obs_sceneitem_t *item)
{
	vec2 pos;
	obs_sceneitem_get_pos(item, &pos);
	return pos;
}

inline void place(obs_sceneitem_t *item, float x, float y, float cx = 200.0f, float cy = 200.0f)
{
	vec2 pos, bounds;
	vec2_set(&pos, x, y);
	vec2_set(&bounds, cx, cy);
	obs_sceneitem_set_pos(item, &pos);
	obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_STRETCH);
	obs_sceneitem_set_bounds(item, &bounds);
}

class EditActionsTest : public CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		scene = obs_scene_create("Main");
		window().SetCurrentScene(obs_scene_get_source(scene), true);
		window().UndoStack().clear();
	}
	void TearDown() override
	{
		scene = nullptr;
		if (started)
			vto_set_dual_output_on(false);
		CollectionTest::TearDown();
	}

	obs_sceneitem_t *add(const char *name, float x, float y, float cx = 200.0f, float cy = 200.0f,
			     obs_scene_t *into = nullptr)
	{
		OBSSourceAutoRelease source = colorSource(name);
		obs_sceneitem_t *item = obs_scene_add(into ? into : scene.Get(), source);
		place(item, x, y, cx, cy);
		return item;
	}

	SourceTree *tree() { return window().SourceList(); }
	int rowOf(obs_sceneitem_t *item) { return tree()->GetStm()->Items().indexOf(OBSSceneItem(item)); }
	// Waits for the list to show the current scene's items (added through the relay).
	bool listed(std::initializer_list<obs_sceneitem_t *> items)
	{
		return vto::test::waitUntil(
			[&] {
				for (obs_sceneitem_t *item : items)
					if (rowOf(item) < 0)
						return false;
				return true;
			},
			std::chrono::seconds(5));
	}
	// Selects the rows in this order, as clicks with Ctrl would; the list
	// selects the items in libobs.
	void selectRows(std::initializer_list<obs_sceneitem_t *> items)
	{
		ASSERT_TRUE(listed(items));
		QItemSelectionModel *model = tree()->selectionModel();
		model->clearSelection();
		for (obs_sceneitem_t *item : items)
			model->select(tree()->GetStm()->index(rowOf(item), 0), QItemSelectionModel::Select);
		for (obs_sceneitem_t *item : items)
			ASSERT_TRUE(obs_sceneitem_selected(item));
	}

	QAction *undoAction() { return window().findChild<QAction *>(QStringLiteral("actionMainUndo")); }
	bool canUndo() { return undoAction() && undoAction()->isEnabled(); }
	QString undoText() { return undoAction() ? undoAction()->text() : QString(); }

	OBSSceneAutoRelease scene;
};

} // namespace obsui_edit_test
