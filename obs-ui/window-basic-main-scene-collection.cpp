#include "window-basic-main.hpp"

#include "config-paths.hpp"
#include "log/log-wrappers.hpp"
#include "scene-collection-texts.hpp"
#include "scene-list-view.hpp"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"

#include <cstdio>

namespace {

constexpr const char *k_module = "main/main-frame";

} // namespace

VTOSceneListView *OBSBasic::SceneList() const
{
	return ui ? ui->scenesFrame : nullptr;
}

SourceTree *OBSBasic::SourceList() const
{
	return ui ? ui->sources : nullptr;
}

std::string OBSBasic::CollectionFilePath() const
{
	config_t *global = collection_global_config();
	const char *name = global ? config_get_string(global, "Basic", "SceneCollectionFile") : nullptr;
	if (!name || !*name)
		return collectionFile;

	char relative[1024];
	const int length = std::snprintf(relative, sizeof(relative), "VeltoCast/basic/scenes/%s.json", name);
	if (length <= 0 || static_cast<size_t>(length) >= sizeof(relative))
		return {};
	char path[1024];
	const int full = get_config_path(path, sizeof(path), relative);
	if (full <= 0 || static_cast<size_t>(full) >= sizeof(path))
		return {};
	return path;
}

void OBSBasic::SaveProject()
{
	if (queuedToMainThread(&OBSBasic::SaveProject))
		return;
	if (IsSaveDeferred())
		return;
	projectDirty = true;
	// Queued: a burst of requests in one turn of the loop writes once.
	QMetaObject::invokeMethod(this, &OBSBasic::SaveProjectDeferred, Qt::QueuedConnection);
}

void OBSBasic::SaveProjectImmediately()
{
	if (queuedToMainThread(&OBSBasic::SaveProjectImmediately))
		return;
	if (IsSaveDeferred())
		return;
	projectDirty = true;
	SaveProjectDeferred();
}

void OBSBasic::SaveProjectDeferred()
{
	// A deferral begun after the request was queued wins over it.
	if (!projectDirty || IsSaveDeferred())
		return;
	projectDirty = false;
	SaveProjectNow();
}

void OBSBasic::SaveProjectNow()
{
	++projectSaves;
	const std::string path = CollectionFilePath();
	if (path.empty()) {
		log_debug(false, k_module, __FILE__, __LINE__, "no scene collection file to save to");
		return;
	}
	Save(path.c_str());
}

void OBSBasic::InitDefaultTransitions()
{
	VTOSceneListView *list = SceneList();
	if (list)
		list->clearTransitions();
	fadeTransition = nullptr;
	cutTransition = nullptr;

	// Only the types whose module is loaded: a transition of an unknown
	// type would never draw.
	auto make = [&](const char *id, const char *key) -> OBSSource {
		if (!obs_source_get_display_name(id))
			return nullptr;
		const std::string name = collection_text(key);
		OBSSourceAutoRelease transition = obs_source_create_private(id, name.c_str(), nullptr);
		// libobs hands back a shell when the type's create failed (no
		// graphics, say); such a transition cannot take a scene.
		if (transition && !obs_obj_get_data(transition))
			return nullptr;
		return transition.Get();
	};
	fadeTransition = make("fade_transition", "FadeTransition");
	cutTransition = make("cut_transition", "CutTransition");
	if (list) {
		list->AddTransition(fadeTransition);
		list->AddTransition(cutTransition);
		list->SetTransition(fadeTransition ? fadeTransition : cutTransition);
	}
}

void OBSBasic::SetCurrentSceneSource(obs_source_t *source, bool force)
{
	obs_scene_t *scene = obs_scene_from_source(source);
	if (!scene)
		return;
	OBSSceneAutoRelease previous = GetCurrentScene();
	if (previous.Get() == scene && !force)
		return;

	SetCurrentScene(scene);
	if (VTOSceneListView *list = SceneList())
		list->SetCurrentItem(QString::fromUtf8(obs_source_get_name(source)));
	if (SourceTree *tree = SourceList())
		tree->SetScene(scene);

	obs_source_t *transition = SceneList() ? SceneList()->currentTransition() : nullptr;
	if (transition) {
		if (force)
			obs_transition_set(transition, source);
		else
			obs_transition_start(transition, OBS_TRANSITION_MODE_AUTO, SceneList()->transitionDuration(),
					     source);
		OBSSourceAutoRelease output = obs_get_output_source(0);
		if (output.Get() != transition)
			obs_set_output_source(0, transition);
	} else {
		obs_set_output_source(0, source);
	}

	OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(source);
	lastScene = std::move(programScene);
	programScene = weak.Get();

	if (!loadingScene) {
		OnEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
		SaveProject();
	}
}
