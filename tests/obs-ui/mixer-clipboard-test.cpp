// Filters copied from a mixer strip or a scene and pasted onto a strip from
// its menu: the strip's own source receives them, undoably.

#include "mixer-fixture.hpp"

#include "volume-control.hpp"

#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QAction>

#include <set>
#include <string>

using namespace std::chrono_literals;

namespace mixer_clipboard_test {
namespace {

// A set, so the comparisons do not depend on the order in which the filters are enumerated.
std::set<std::string> filterNames(obs_source_t *source)
{
	std::set<std::string> names;
	obs_source_enum_filters(
		source,
		[](obs_source_t *, obs_source_t *filter, void *param) {
			static_cast<std::set<std::string> *>(param)->emplace(obs_source_get_name(filter));
		},
		&names);
	return names;
}

// A video filter that draws its source unchanged: it fits a scene and a
// media source alike.
obs_source_info passFilterInfo()
{
	obs_source_info info = {};
	info.id = "mixer_clipboard_pass_filter";
	info.type = OBS_SOURCE_TYPE_FILTER;
	info.output_flags = OBS_SOURCE_VIDEO;
	info.get_name = [](void *) { return "pass"; };
	// The filter's data is its own source pointer. video_render gets it back as data, and destroy
	// has nothing to free.
	info.create = [](obs_data_t *, obs_source_t *source) -> void * { return source; };
	info.destroy = [](void *) {};
	info.video_render = [](void *data, gs_effect_t *) {
		obs_source_skip_video_filter(static_cast<obs_source_t *>(data));
	};
	return info;
}

OBSSourceAutoRelease passFilter(const char *name)
{
	static const obs_source_info info = passFilterInfo();
	// libobs gives no display name for an id it does not know, so the type is registered on the
	// first call and not a second time.
	if (!obs_source_get_display_name(info.id))
		obs_register_source(&info);
	return obs_source_create_private(info.id, name, nullptr);
}

class MixerClipboardTest : public mixer_test::MixerFixture {
protected:
	// The strips appear some time after their sources start, so this polls for up to 15 seconds.
	// On a timeout the result is null, and the caller has to assert on it before use.
	VolControl *strip(const char *name)
	{
		VolControl *found = nullptr;
		vto::test::waitUntil(
			[&] {
				for (VolControl *s : window->VolumeControls())
					if (std::string(obs_source_get_name(s->GetSource())) == name)
						found = s;
				return found != nullptr;
			},
			15s);
		return found;
	}
	// A menu entry of that strip, as the strip's menu tags them.
	void trigger(VolControl *on, void (OBSBasic::*slot)())
	{
		// The slots take no arguments, so the strip travels as a property of the action that sends
		// the signal. The connection is direct on this thread: the slot has finished when
		// trigger() returns, and the action can live on the stack.
		QAction action;
		action.setProperty("volControl", QVariant::fromValue(on));
		QObject::connect(&action, &QAction::triggered, window, slot);
		action.trigger();
	}
	QAction *undoAction() { return window->findChild<QAction *>(QStringLiteral("actionMainUndo")); }
};

TEST_F(MixerClipboardTest, AStripsFiltersGoToAnotherStripAndASceneFiltersToo)
{
	OBSScene scene = makeScene("Scene");
	OBSSource first = makeTone("First");
	OBSSource second = makeTone("Second");
	obs_scene_add(scene, first);
	obs_scene_add(scene, second);
	window->SetCurrentScene(obs_scene_get_source(scene), true);
	obs_set_output_source(0, obs_scene_get_source(scene));
	ASSERT_TRUE(waitPlaying(first) && waitPlaying(second));
	VolControl *from = strip("First");
	VolControl *to = strip("Second");
	ASSERT_TRUE(from && to);

	OBSSourceAutoRelease gain = passFilter("Gain");
	ASSERT_TRUE(gain);
	obs_source_filter_add(first, gain);
	trigger(from, &OBSBasic::AudioMixerCopyFilters);
	EXPECT_TRUE(window->HasFilterCopySource());
	// Emptied after the copy, so that the undo entry checked below can come only from the paste.
	window->UndoStack().clear();
	trigger(to, &OBSBasic::AudioMixerPasteFilters);
	EXPECT_EQ(filterNames(second), std::set<std::string>{"Gain"});
	ASSERT_TRUE(undoAction()->isEnabled());
	window->UndoStack().undo();
	EXPECT_TRUE(filterNames(second).empty());
	EXPECT_EQ(filterNames(first), std::set<std::string>{"Gain"}) << "the copied strip keeps its own";

	// From the scene onto a strip: the strip's source is the destination.
	OBSSourceAutoRelease sceneGain = passFilter("SceneGain");
	// The undo has left Second without filters. Finding exactly SceneGain there afterwards shows
	// both that the scene's copy took the place of the strip's and that the paste went to the
	// strip, not to the current scene.
	obs_source_filter_add(obs_scene_get_source(scene), sceneGain);
	window->SceneCopyFilters();
	trigger(to, &OBSBasic::AudioMixerPasteFilters);
	EXPECT_EQ(filterNames(second), std::set<std::string>{"SceneGain"});
	ASSERT_TRUE(undoAction()->isEnabled());
	EXPECT_EQ(undoAction()->text().toStdString(), "Undo Copy filters from 'Scene' to 'Second'");
}

} // namespace
} // namespace mixer_clipboard_test
