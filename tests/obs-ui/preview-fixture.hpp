#pragma once
// A shown main window with a current scene, and the pointer on its editing
// previews: canvas points as widget points, clicks, drags and hovering.

#include "collection-fixture.hpp"

#include "window-basic-preview.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <chrono>
#include <cmath>

namespace obsui_test {

inline void place(obs_sceneitem_t *item, float x, float y, float cx = 200.0f, float cy = 200.0f)
{
	vec2 pos, bounds;
	vec2_set(&pos, x, y);
	vec2_set(&bounds, cx, cy);
	obs_sceneitem_set_pos(item, &pos);
	obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_STRETCH);
	obs_sceneitem_set_bounds(item, &bounds);
}

inline vec2 posOf(obs_sceneitem_t *item)
{
	vec2 pos;
	obs_sceneitem_get_pos(item, &pos);
	return pos;
}

inline vec2 v(float x, float y)
{
	vec2 p;
	vec2_set(&p, x, y);
	return p;
}

class EditingTest : public CollectionTest {
protected:
	void SetUp() override
	{
		CollectionTest::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		ASSERT_TRUE(showPreview()) << "the preview never drew";
		preview = window().findChild<OBSBasicPreview *>(QStringLiteral("preview"));
		ASSERT_TRUE(preview);
		scene = obs_scene_create("Main");
		window().SetCurrentScene(obs_scene_get_source(scene), true);
	}
	void TearDown() override
	{
		if (preview)
			preview->SetHoveredItems({});
		scene = nullptr;
		if (started)
			vto_set_dual_output_on(false);
		CollectionTest::TearDown();
	}

	obs_sceneitem_t *add(const char *name, float x, float y, float cx = 200.0f, float cy = 200.0f)
	{
		OBSSourceAutoRelease source = colorSource(name);
		obs_sceneitem_t *item = obs_scene_add(scene, source);
		place(item, x, y, cx, cy);
		return item;
	}

	// A canvas point as a widget point of the preview, unrounded.
	QPointF atF(OBSBasicPreview *on, float x, float y)
	{
		const OBSBasic::PreviewGeometry g = window().GetPreviewGeometry(on->isVerticalPreview);
		const float ratio = window().GetDevicePixelRatio();
		return QPointF((x * g.scale + g.x) / ratio, (y * g.scale + g.y) / ratio);
	}
	QPoint at(OBSBasicPreview *on, float x, float y)
	{
		const QPointF p = atF(on, x, y);
		return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
	}
	void click(float x, float y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
	{
		QTest::mouseClick(preview, Qt::LeftButton, modifiers, at(preview, x, y));
	}
	void drag(OBSBasicPreview *on, vec2 from, vec2 to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
	{
		QTest::mousePress(on, Qt::LeftButton, modifiers, at(on, from.x, from.y));
		const QPoint end = at(on, to.x, to.y);
		// A move that carries the modifiers, as a held key would.
		QTest::mouseEvent(QTest::MouseMove, on, Qt::NoButton, modifiers, end);
		QTest::mouseRelease(on, Qt::LeftButton, modifiers, end);
	}
	// The pointer over a widget point with no button down. Sent to the
	// preview itself: a pointer warped on the shared X screen may land on
	// another window.
	void hover(OBSBasicPreview *on, QPointF point)
	{
		QMouseEvent move(QEvent::MouseMove, point, on->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
				 Qt::NoModifier);
		QCoreApplication::sendEvent(on, &move);
	}
	// libobs computes an item's box on a video tick: placed items are where
	// they were put once the preview has drawn twice more.
	bool settle()
	{
		const uint64_t drawn = window().PreviewFramesDrawn();
		return vto::test::waitUntil([&] { return window().PreviewFramesDrawn() >= drawn + 2; },
					    std::chrono::seconds(5));
	}
	// Fixed zoom: one canvas unit is scale widget pixels.
	void zoom(float scale)
	{
		preview->fixedScaling = true;
		preview->SetScalingLevel(0);
		preview->scalingAmount = scale;
		emit preview->DisplayResized();
	}
	QAction *undoAction() { return window().findChild<QAction *>(QStringLiteral("actionMainUndo")); }
	bool canUndo() { return undoAction() && undoAction()->isEnabled(); }

	OBSBasicPreview *preview = nullptr;
	OBSSceneAutoRelease scene;
};

} // namespace obsui_test
