// The main window's filters window: one at a time.

#include "window-basic-main.hpp"

#include "source-tree.hpp"
#include "window-basic-filters.hpp"

#include <obs-compat/obs-compat.h>

#include <string>

void OBSBasic::CreateFiltersWindow(obs_source_t *source)
{
	if (!source)
		return;
	if (filtersWindow) {
		filtersWindow->close();
		if (filtersWindow && filtersWindow->isVisible())
			return;
	}
	auto *window = new OBSBasicFilters(this, OBSSource(source));
	window->setAttribute(Qt::WA_DeleteOnClose, true);
	filtersWindow = window;
	window->show();
}

void OBSBasic::CloseFiltersWindowFor(obs_source_t *source)
{
	auto *window = qobject_cast<OBSBasicFilters *>(filtersWindow.data());
	if (window && source && window->GetSource().Get() == source)
		window->close();
}

bool OBSBasic::HasCopiedFilter() const
{
	OBSSourceAutoRelease filter = obs_weak_source_get_source(copiedFilter);
	return filter.Get() != nullptr;
}

void OBSBasic::OpenFilters(OBSSource source)
{
	if (source) {
		CreateFiltersWindow(source);
		return;
	}
	SourceTree *tree = SourceList();
	if (!tree)
		return;
	for (const OBSSceneItem &item : tree->ItemList()) {
		if (tree->IsItemSelected(item)) {
			CreateFiltersWindow(obs_sceneitem_get_source(item));
			return;
		}
	}
}

void OBSBasic::OpenSceneFilters()
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (scene)
		CreateFiltersWindow(obs_scene_get_source(scene));
}
