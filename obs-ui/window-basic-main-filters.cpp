// The main window's filters window: one at a time.

#include "window-basic-main.hpp"

#include "source-tree.hpp"
#include "window-basic-filters.hpp"

#include <obs-compat/obs-compat.h>

#include <string>

// Opens filters for a source, a scene or the selected item, and restores filter lists for undo.
// The ways in meet in CreateFiltersWindow, which closes the window held in filtersWindow before
// opening another; if that one refuses to close and stays visible, no new one appears. Restoring
// looks sources up by UUID and refreshes the open window only when it shows the same source.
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
	// The weak reference yields nothing once the filter is destroyed, so a stale copy counts as
	// none.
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
	// Only the first selected item in list order gets a window.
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

void OBSBasic::CreateFilterPasteUndoRedoAction(const QString &text, obs_source_t *source, obs_data_array_t *undoArray,
					       obs_data_array_t *redoArray)
{
	// By uuid, so the entry outlives the source's pointer.
	auto record = [source](obs_data_array_t *array) {
		// Runs before this method returns, while the captured source pointer is still valid.
		OBSDataAutoRelease data = obs_data_create();
		obs_data_set_array(data, "array", array);
		obs_data_set_string(data, "uuid", obs_source_get_uuid(source));
		const char *json = obs_data_get_json(data);
		return std::string(json ? json : "");
	};
	auto restore = [this](const std::string &json) {
		OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
		OBSDataArrayAutoRelease array = obs_data_get_array(data, "array");
		OBSSourceAutoRelease target = obs_get_source_by_uuid(obs_data_get_string(data, "uuid"));
		if (!target)
			return;
		obs_source_restore_filters(target, array);
		auto *window = qobject_cast<OBSBasicFilters *>(filtersWindow.data());
		if (window && window->GetSource().Get() == target.Get())
			window->RebuildFilterLists();
	};
	// One function serves both directions; only the JSON differs, holding the filters before or
	// after the paste.
	undoStack.add_action(text, restore, restore, record(undoArray), record(redoArray), false);
}
