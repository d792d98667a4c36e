#include "window-basic-main.hpp"

#include "music/VTOBgmItemList.h"
#include "outro/VTOWatermark.h"
#include "scene-collection-texts.hpp"
#include "scene-item-pairs.hpp"
#include "scene-list.hpp"
#include "source-tree.hpp"

#include <libobs-vto/collection-io.h>
#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <set>
#include <string>

namespace {

std::vector<OBSSource> listed_sources()
{
	std::vector<OBSSource> sources;
	auto add = [](void *param, obs_source_t *source) {
		static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
		return true;
	};
	obs_enum_scenes(add, &sources);
	obs_enum_sources(add, &sources);
	return sources;
}

bool anything_listed()
{
	bool found = false;
	auto stop = [](void *param, obs_source_t *) {
		*static_cast<bool *>(param) = true;
		return false;
	};
	obs_enum_scenes(stop, &found);
	if (!found)
		obs_enum_sources(stop, &found);
	return found;
}

void deliver_posted_events()
{
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	QCoreApplication::sendPostedEvents();
}

} // namespace

void OBSBasic::ClearSceneData()
{
	SaveDeferral deferral(this);
	// Nothing held and nothing listed (a first start): no destruction is
	// pending, and waiting on libobs' threads would only cost their ticks.
	bool released = defaultFadeTransition || defaultCutTransition || programScene || lastScene || swapScene ||
			anything_listed();
	for (int channel = 0; channel < 64 && !released; ++channel) {
		OBSSourceAutoRelease held = obs_get_output_source(channel);
		released = held;
	}
	// Nothing to tear down is over before a cursor could show: setting one
	// on every native window of the frame, and loading its shape the first
	// time, would be all the clear costs.
	const bool waitCursor = released;
	if (waitCursor)
		QApplication::setOverrideCursor(Qt::WaitCursor);
	// The collection being torn down is not drawn; its successor adds it back.
	RemovePreviewDrawCallback();
	// Left to libobs, each item's hotkeys go with the item at a cost that
	// grows with every hotkey and item still there. Before the lists below
	// let go of the scenes: a scene nothing else holds goes at once.
	{
		const std::vector<OBSSource> listed = listed_sources();
		std::vector<obs_source_t *> all(listed.begin(), listed.end());
		vto_unregister_hotkeys_of(all.data(), all.size());
	}

	SceneItemPairs::instance()->clear();
	VTOBgmItemList::instance().clearBgmItems();
	ClearVolumeControls();
	if (OBSSceneList *list = SceneList()) {
		list->StopRefreshThumbnailTimer();
		list->clear();
		list->clearTransitions();
	}
	if (SourceTree *tree = SourceList())
		tree->Clear();
	ClearProjectors();
	// In the close, each part done tells its watchdog (unarmed, it only notes).
	exitWatchdog.proceed("the lists cleared");

	// The live's watermark stays on its channel until the stream stops.
	const int watermarkChannel = watermark ? int(watermark->getConfig()->outputChannel) : -1;
	for (int channel = 0; channel < 64; ++channel)
		if (channel != watermarkChannel)
			obs_set_output_source(channel, nullptr);
	if (vcamEnabled)
		virtualCamConfig.type = VCamOutputKind::ProgramView;
	exitWatchdog.proceed("the output channels cleared");

	collectionModuleData = nullptr;
	ClearSourceClipboard();
	filterCopySource = nullptr;
	lastScene = nullptr;
	swapScene = nullptr;
	programScene = nullptr;
	defaultFadeTransition = nullptr;
	defaultCutTransition = nullptr;
	fadeToBlackReturnScene = nullptr;
	transitionOverrideActive = false;
	SetScene(nullptr);
	exitWatchdog.proceed("the scene unset");

	for (const OBSSource &scene : listed_sources()) {
		released = true;
		if (obs_source_is_scene(scene) || obs_source_is_group(scene))
			obs_source_remove(scene);
	}
	for (const OBSSource &source : listed_sources())
		obs_source_remove(source);
	exitWatchdog.proceed("the sources removed");

	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
	undoStack.clear();

	// Destruction runs on libobs' thread and may post back to us; both ways
	// are drained, a bounded number of rounds. libobs 29's own wait for its
	// destroy queue returns at once, so the queue is drained by our layer.
	deliver_posted_events();
	for (int round = 0; released && round < 16; ++round) {
		if (!vto_drain_destroy_queue())
			break;
		exitWatchdog.proceed("a destroy round");
		const size_t before = listed_sources().size();
		deliver_posted_events();
		if (listed_sources().size() == before)
			break;
	}
	deliver_posted_events();
	if (waitCursor)
		QApplication::restoreOverrideCursor();

	std::string names;
	for (const OBSSource &source : listed_sources()) {
		if (obs_source_removed(source))
			continue;
		names += "\n- ";
		names += obs_source_get_name(source);
	}
	if (names.empty()) {
		deferral.end();
		blog(LOG_INFO, "All scene data cleared");
		blog(LOG_INFO, "------------------------------------------------");
		return;
	}
	if (!clearingFailed)
		blog(LOG_ERROR, "Not all sources were cleared when clearing scene data:\n%s\n", names.c_str());
	// Half a collection is left: nothing may be written over the file now.
	clearingFailed = true;
	deferral.keep();
}

void OBSBasic::CreateDefaultScene(bool withAudioDevices)
{
	SaveDeferral deferral(this);
	ClearSceneData();
	collectionKeptKeys = nullptr;
	recentSourceColors = obs_data_create();
	CreateDefaultTransitions();
	if (OBSSceneList *list = SceneList()) {
		list->setTransitionDuration(300);
		list->SetTransition(defaultCutTransition);
	}

	const std::string name = collection_text("Basic.Scene.first");
	OBSSceneAutoRelease scene = obs_scene_create(name.c_str());
	if (withAudioDevices)
		CreateDefaultAudioDevices();

	loadingScene = true;
	SetCurrentScene(obs_scene_get_source(scene), true);
	loadingScene = false;
	// As a load without a program scene does: the new scene goes out too.
	if (IsPreviewProgramMode())
		TransitionToScene(OBSSource(obs_scene_get_source(scene)), true);
	AddPreviewDrawCallback();
}

obs_data_t *OBSBasic::BackupScene(obs_scene_t *scene, const std::vector<obs_source_t *> *sources)
{
	OBSDataArrayAutoRelease array = obs_data_array_create();
	struct Walk {
		obs_data_array_t *array;
		std::set<std::string> names;
	} walk{array, {}};

	auto append = [](Walk &w, obs_source_t *source) {
		const char *name = obs_source_get_name(source);
		if (!w.names.insert(name ? name : "").second)
			return;
		OBSDataAutoRelease saved = vto_save_source_smart(source, false);
		obs_data_array_push_back(w.array, saved);
	};

	if (sources) {
		for (obs_source_t *source : *sources)
			append(walk, source);
	} else {
		static bool (*visit)(obs_scene_t *, obs_sceneitem_t *,
				     void *) = [](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			auto &w = *static_cast<Walk *>(param);
			obs_source_t *source = obs_sceneitem_get_source(item);
			if (obs_obj_is_private(source) && !obs_source_removed(source))
				return true;
			if (obs_sceneitem_is_group(item))
				vto_sceneitem_group_enum_items_all(item, visit, param);
			const char *name = obs_source_get_name(source);
			if (w.names.insert(name ? name : "").second) {
				OBSDataAutoRelease saved = vto_save_source_smart(source, false);
				obs_data_array_push_back(w.array, saved);
			}
			return true;
		};
		vto_scene_enum_items_all(scene, visit, &walk);
	}
	append(walk, obs_scene_get_source(scene));

	OBSDataAutoRelease data = obs_data_create();
	obs_data_set_array(data, "array", array);
	// A saved scene's "settings" is the scene's own settings object, which
	// its next save rewrites: the snapshot is a copy, not a view of it.
	return obs_data_create_from_json(obs_data_get_json(data));
}
