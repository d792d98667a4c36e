/*
 * Finds the scene list and source tree, works out the path of the current collection's file, and
 * saves to it. SaveProject and SaveProjectImmediately move to the main thread, mark the project
 * dirty and end in SaveProjectDeferred, which calls SaveProjectNow. While saving is deferred,
 * requests are dropped without setting the mark.
 */
#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "config-paths.hpp"
#include "log/log-wrappers.hpp"
#include "scene-collection-texts.hpp"
#include "scene-list.hpp"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"

#include <cstdio>

namespace {

constexpr const char *k_module = "main/main-frame";

} // namespace

OBSSceneList *OBSBasic::SceneList() const
{
	return ui ? qobject_cast<OBSSceneList *>(ui->scenesFrame) : nullptr;
}

SourceTree *OBSBasic::SourceList() const
{
	return ui ? ui->sources : nullptr;
}

std::string OBSBasic::CollectionFilePath() const
{
	config_t *global = global_config();
	const char *name = global ? config_get_string(global, "Basic", "SceneCollectionFile") : nullptr;
	if (!name || !*name)
		return collectionFile;

	char relative[1024];
	const int length = std::snprintf(relative, sizeof(relative), "VeltoCast/basic/scenes/%s.json", name);
	// snprintf returns the length it wanted, so a value of 1024 or more means the path was cut
	// short. An empty result makes SaveProjectNow skip the write instead of using a truncated
	// name.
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
	// Cleared before writing: further calls still queued from the same burst find nothing to do.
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
