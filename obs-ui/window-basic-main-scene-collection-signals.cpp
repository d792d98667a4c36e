/*
 * Connects the main window to libobs signals and turns them into changes of the scene list, the
 * source tree, the background-music list and the saved project. The static handlers run on
 * whatever thread raised the signal, so they take references to the signalled objects and hand the
 * work to the window's thread, mostly as queued calls. The member functions further down do that
 * work, and several of them compare against GetCurrentScene first, because the source tree shows
 * one scene at a time. Scene creation is split in two: AddSceneEntry may run on the creating
 * thread, FinishAddScene runs on the window's thread.
 */
#include "studio-window.hpp"
#include "window-basic-main.hpp"

#include "mixer-mute-control.hpp"

#include "music/VTOBgmItemList.h"
#include "scene-collection-texts.hpp"
#include "scene-item-pairs.hpp"
#include "scene-list.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <util/profiler.hpp>

#include <QPointer>
#include <QThread>

#include <cstring>

namespace {

// The window the scene hotkeys switch; libobs unregisters a scene's hotkey
// with the scene, so the source in the hotkey's data is valid when it fires.
QPointer<OBSBasic> g_hotkeyWindow;

obs_source_t *calldata_source(calldata_t *params, const char *name = "source")
{
	return static_cast<obs_source_t *>(calldata_ptr(params, name));
}

// A null source, or one without an id, matches nothing, so callers need no check of their own.
bool is_id(obs_source_t *source, const char *id)
{
	const char *own = source ? obs_source_get_id(source) : nullptr;
	return own && std::strcmp(own, id) == 0;
}

bool on_main_thread(QObject *object)
{
	return QThread::currentThread() == object->thread();
}

// Runs on the thread libobs dispatches hotkeys from, so the switch itself is queued to the window.
// A key release is ignored; without that test one keystroke would switch twice.
void select_scene_hotkey(void *data, obs_hotkey_id, obs_hotkey_t *, bool pressed)
{
	QPointer<OBSBasic> window = g_hotkeyWindow;
	if (!pressed || !window)
		return;
	// Yields null when the source's last reference is already gone, and the hotkey then does
	// nothing.
	OBSSourceAutoRelease source = obs_source_get_ref(static_cast<obs_source_t *>(data));
	if (!source)
		return;
	// A second reference, owned by the lambda: the one above is released when this function
	// returns, before the queued call runs.
	OBSSource held = source.Get();
	QMetaObject::invokeMethod(
		window, [window, held] { window->SetCurrentScene(held, false); }, Qt::QueuedConnection);
}

} // namespace

void OBSBasic::InitOBSCallbacks()
{
	ProfileScope("OBSBasic::InitOBSCallbacks");
	g_hotkeyWindow = this;
	// Made before any collection loads, so it sees every source created.
	mixer_mute_control();
	signal_handler_t *handler = obs_get_signal_handler();
	// Room for the seven connections below and two more, so the vector need not move live
	// connections while they are added.
	signalHandlers.reserve(signalHandlers.size() + 9);
	// An OBSSignal disconnects when it is destroyed, so these callbacks can reach the window for
	// as long as signalHandlers keeps its entries.
	signalHandlers.emplace_back(handler, "source_create", OBSBasic::SourceCreated, this);
	signalHandlers.emplace_back(handler, "source_remove", OBSBasic::SourceRemoved, this);
	signalHandlers.emplace_back(handler, "source_activate", OBSBasic::SourceActivated, this);
	signalHandlers.emplace_back(handler, "source_deactivate", OBSBasic::SourceDeactivated, this);
	signalHandlers.emplace_back(handler, "source_audio_activate", OBSBasic::SourceAudioActivated, this);
	signalHandlers.emplace_back(handler, "source_audio_deactivate", OBSBasic::SourceAudioDeactivated, this);
	signalHandlers.emplace_back(handler, "source_rename", OBSBasic::SourceRenamed, this);
	// The studio's own sources report through these; an engine without them connects nothing.
	ConnectStudioSourceSignals(handler);
	// libobs 29 raises "source_filter_add"/"source_filter_remove" on each
	// source's own handler only, never on the global one.
}

// libobs calls this with its "source_create" signal locked. A creation on
// another thread does not wait for the UI thread here: the UI thread may be
// creating a source itself and would then wait for that same lock. The
// scene's row is made on the creating thread instead, under the list's own
// lock, so the row exists before that thread goes on.
void OBSBasic::SourceCreated(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasic *>(data);
	obs_source_t *source = calldata_source(params);
	if (!source)
		return;
	// Applied while the source is being created; a monitoring type set afterwards replaces this
	// one.
	if (is_id(source, VTOBgmItemList::sourceId))
		obs_source_set_monitoring_type(source, OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT);

	if (is_id(source, "velto_sticker_source")) {
		// The lambda's reference keeps the sticker source alive until the download is requested.
		// The studio window is looked up when the lambda runs, not now, because a queued call may
		// find it gone.
		OBSSource held = source;
		auto fetch = [held] {
			if (OBSBasic *studio = studio_window())
				studio->CreateStickerDownloader(held);
		};
		if (on_main_thread(window))
			fetch();
		else
			QMetaObject::invokeMethod(window, fetch, Qt::QueuedConnection);
	}

	// Null for inputs and also for groups, whose id differs from a scene's, so neither gets a row
	// in the scene list.
	if (obs_scene_from_source(source)) {
		OBSSource held = source;
		// On the window's thread both halves run before the creating call returns. Code that
		// creates a scene there can select it on its next line, as on_actionAddScene_triggered
		// does.
		if (on_main_thread(window)) {
			window->AddScene(held);
		} else {
			window->AddSceneEntry(source);
			QMetaObject::invokeMethod(
				window, [window, held] { window->FinishAddScene(held); }, Qt::QueuedConnection);
		}
	}

	// The address travels as an integer and no reference goes with it. By the time the signal is
	// raised the source may be gone, so a listener can compare the value with one it knows but
	// must not follow it as a pointer.
	const auto address = reinterpret_cast<long long>(source);
	vto_async_call(window, [address] {
		// Zeroed calldata is a valid empty one; setting the first parameter allocates its buffer,
		// which calldata_free returns.
		calldata_t cd = {};
		calldata_set_int(&cd, "source_address", address);
		signal_handler_signal(obs_get_signal_handler(), "source_create_finished", &cd);
		calldata_free(&cd);
	});
}

void OBSBasic::SourceRemoved(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasic *>(data);
	obs_source_t *source = calldata_source(params);
	if (!obs_scene_from_source(source))
		return;
	// Keeps the scene readable until RemoveScene has run, which still asks for its name and its
	// obs_scene_t.
	OBSSource held = source;
	// Run directly on the window's thread, so the row is gone when obs_source_remove returns
	// there. Deleting a scene relies on the same signal for its list update.
	if (on_main_thread(window))
		window->RemoveScene(held);
	else
		QMetaObject::invokeMethod(
			window, [window, held] { window->RemoveScene(held); }, Qt::QueuedConnection);
}

void OBSBasic::SourceRenamed(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasic *>(data);
	obs_source_t *source = calldata_source(params);
	const char *newName = calldata_string(params, "new_name");
	const char *prevName = calldata_string(params, "prev_name");
	OBSSource held = source;
	// Copied now, since the strings belong to the calldata and are not valid once the signal
	// returns.
	const QString next = QString::fromUtf8(newName);
	const QString previous = QString::fromUtf8(prevName);
	QMetaObject::invokeMethod(
		window, [window, held, next, previous] { window->RenameSources(held, next, previous); },
		Qt::QueuedConnection);
	blog(LOG_INFO, "Source '%s' renamed to '%s'", prevName, newName);
}

// The activation relays are with the mixer (window-basic-main-mixer.cpp).
void OBSBasic::SourceFilterChanged(void *data, calldata_t *)
{
	// Needs no queued call here: SaveProject passes itself on to the main thread when called from
	// another one.
	static_cast<OBSBasic *>(data)->SaveProject();
}

void OBSBasic::SceneItemAdded(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasic *>(data);
	auto *item = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	// The signal's item is alive while it is signalled, and the scene is
	// locked: asking vto_is_alive would take the engine's source list under
	// that lock, the reverse of the graphics thread's order, and deadlock.
	if (!item)
		return;
	OBSSceneItem held = item;
	// Queued even when raised on the window's thread, so that AddSceneItem runs after the scene's
	// lock has been released.
	QMetaObject::invokeMethod(
		window, [window, held] { window->AddSceneItem(held); }, Qt::QueuedConnection);
}

void OBSBasic::SceneItemRemoved(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasic *>(data);
	// The scene gives up its own reference on removal; this one keeps the item valid as a key for
	// the tree until the queued call has run.
	OBSSceneItem held = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	QMetaObject::invokeMethod(
		window, [window, held] { window->RemoveSceneItem(held); }, Qt::QueuedConnection);
}

void OBSBasic::SceneItemSelected(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasic *>(data);
	// Scene and item are both held, because either could be removed while the call waits in the
	// queue.
	OBSScene scene = static_cast<obs_scene_t *>(calldata_ptr(params, "scene"));
	OBSSceneItem item = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	QMetaObject::invokeMethod(
		window, [window, scene, item] { window->SelectSceneItem(scene, item, true); }, Qt::QueuedConnection);
}

void OBSBasic::SceneItemDeselected(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasic *>(data);
	OBSScene scene = static_cast<obs_scene_t *>(calldata_ptr(params, "scene"));
	OBSSceneItem item = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	QMetaObject::invokeMethod(
		window, [window, scene, item] { window->SelectSceneItem(scene, item, false); }, Qt::QueuedConnection);
}

void OBSBasic::SceneReordered(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasic *>(data);
	// The signal tells that the order changed, not how, so the tree reads the whole order again
	// from the scene.
	OBSScene scene = static_cast<obs_scene_t *>(calldata_ptr(params, "scene"));
	QMetaObject::invokeMethod(
		window, [window, scene] { window->ReorderSources(scene); }, Qt::QueuedConnection);
}

void OBSBasic::SceneRefreshed(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasic *>(data);
	OBSScene scene = static_cast<obs_scene_t *>(calldata_ptr(params, "scene"));
	QMetaObject::invokeMethod(
		window, [window, scene] { window->RefreshSources(scene); }, Qt::QueuedConnection);
}

// Called on the creating thread or, through AddScene, on the window's thread. Anything added here
// must bear both; work that needs the window's thread belongs in FinishAddScene.
void OBSBasic::AddSceneEntry(obs_source_t *source)
{
	obs_scene_t *scene = obs_scene_from_source(source);
	if (!scene)
		return;
	const char *name = obs_source_get_name(source);

	const std::string description = collection_text("Basic.Hotkeys.SelectScene");
	// The source is also the callback's data, and select_scene_hotkey turns it back into a counted
	// reference before using it.
	obs_hotkey_register_source(source, "OBSBasic.SelectScene", description.c_str(), select_scene_hotkey, source);

	signal_handler_t *handler = obs_source_get_signal_handler(source);
	// Collected locally, then moved into the list with the row, which ties their life to it. On
	// the early return, or with no list, the vector is destroyed here and the scene's signals are
	// disconnected again.
	std::vector<OBSSignal> connections;
	connections.reserve(6);
	connections.emplace_back(handler, "item_add", OBSBasic::SceneItemAdded, this);
	connections.emplace_back(handler, "item_remove", OBSBasic::SceneItemRemoved, this);
	connections.emplace_back(handler, "item_select", OBSBasic::SceneItemSelected, this);
	connections.emplace_back(handler, "item_deselect", OBSBasic::SceneItemDeselected, this);
	connections.emplace_back(handler, "reorder", OBSBasic::SceneReordered, this);
	connections.emplace_back(handler, "refresh", OBSBasic::SceneRefreshed, this);

	// Vertical-canvas scenes have no row; their connections end here.
	if (vto_is_vertical_scene(scene))
		return;
	if (OBSSceneList *list = SceneList())
		list->AddSceneView(QString::fromUtf8(name), scene, std::move(connections), loadingCollection);
}

void OBSBasic::AddScene(OBSSource source)
{
	AddSceneEntry(source);
	FinishAddScene(source);
}

void OBSBasic::FinishAddScene(OBSSource source)
{
	obs_scene_t *scene = obs_scene_from_source(source);
	if (!scene)
		return;
	// Skipped while a collection loads, which would otherwise scroll the list once for every scene
	// loaded.
	if (!loadingCollection && SceneList() && !vto_is_vertical_scene(scene))
		SceneList()->ensureCurrentItemVisible();

	// Items the scene already holds go through the same AddSceneItem as later ones. A new empty
	// scene has none, and the callback is not called.
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<OBSBasic *>(param)->AddSceneItem(OBSSceneItem(item));
			return true;
		},
		this);

	SaveProject();
	// A count above zero means saving is being held back for a larger operation, so the change is
	// not logged as the user's.
	if (saveDeferCount == 0)
		blog(LOG_INFO, "User added scene '%s'", obs_source_get_name(source));
	checkSceneDisplayMethod();
	OnEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
	OnEvent(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
}

void OBSBasic::RemoveScene(OBSSource source)
{
	obs_scene_t *scene = obs_scene_from_source(source);
	// Matches AddSceneEntry: a vertical-canvas scene never got a row, so there is none to take
	// away.
	if (!scene || vto_is_vertical_scene(scene))
		return;
	if (OBSBasic *studio = studio_window()) {
		studio->closeFiltersForScene(scene);
		studio->closePropertiesForScene(scene);
	}
	// Read before anything is taken down, since both the item pairs and the scene list are keyed
	// by it.
	const QString name = QString::fromUtf8(obs_source_get_name(source));
	SceneItemPairs::instance()->removeSceneEntry(name);
	OBSSceneList *list = SceneList();
	if (list && list->HasScene(scene)) {
		// Empties the tree first when it shows this scene, so no row is left pointing at an item
		// of a scene that is going away.
		if (SourceList() && SourceList()->scene() == scene)
			SourceList()->Clear();
		list->RemoveSceneView(name);
	}
	SaveProject();
	if (OBSMixerMuteControl *control = mixer_mute_control())
		control->onSceneRemoved(source);
	if (saveDeferCount == 0)
		blog(LOG_INFO, "User Removed scene '%s'", obs_source_get_name(source));
	checkSceneDisplayMethod();
	OnEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
}

void OBSBasic::AddSceneItem(OBSSceneItem item)
{
	obs_scene_t *scene = obs_sceneitem_get_scene(item);
	OBSSceneAutoRelease current = GetCurrentScene();
	// An item added to a scene that is not on show gets no row now, but the project is still saved
	// for it.
	if (scene && scene == current.Get() && !vto_is_vertical_sceneitem(item)) {
		if (SourceTree *tree = SourceList()) {
			tree->ResetItemWidgets();
			tree->Add(item);
		}
		VTOBgmItemList::instance().AddBgmItem(item);
		AddBgmItem(item);
	}
	SaveProject();

	// While saving is deferred, as in a batch of changes, the item is neither logged nor selected.
	// Otherwise a batch of twenty items would move the selection twenty times.
	if (saveDeferCount != 0 || !scene)
		return;
	obs_source_t *source = obs_sceneitem_get_source(item);
	blog(LOG_INFO, "User added source '%s' (%s) to scene '%s'", obs_source_get_name(source),
	     obs_source_get_id(source), obs_source_get_name(obs_scene_get_source(scene)));
	if (SourceTree *tree = SourceList(); tree && scene == current.Get())
		tree->SelectItem(item, true);
}

void OBSBasic::RemoveSceneItem(OBSSceneItem item)
{
	if (OBSBasic *studio = studio_window())
		studio->releaseInteractionItem(item);
	// There is no test for the current scene here: the item has been detached by the time this
	// queued call runs, so it can no longer tell which scene it was in.
	if (SourceTree *tree = SourceList())
		tree->GetStm()->Remove(item);
	SaveProject();
}

void OBSBasic::SelectSceneItem(OBSScene scene, OBSSceneItem item, bool select)
{
	OBSSceneAutoRelease current = GetCurrentScene();
	if (scene != current.Get())
		return;
	// Vertical items are reflected in the tree only while dual output is on.
	if (vto_is_vertical_sceneitem(item) && !vto_is_dual_output_on())
		return;
	if (SourceTree *tree = SourceList()) {
		// The selection comes from the scene, so the tree must not announce it as if the user had
		// clicked. The earlier blocking state is put back instead of plain false, so a caller that
		// had already blocked the tree stays blocked.
		const bool blocked = tree->blockSignals(true);
		tree->SelectItem(item, select);
		tree->blockSignals(blocked);
	}
}

void OBSBasic::ReorderSources(OBSScene scene)
{
	OBSSceneAutoRelease current = GetCurrentScene();
	SourceTree *tree = SourceList();
	// While the tree applies a drop it is itself the origin of the new order, and rebuilding its
	// rows then would disturb the drop.
	if (scene != current.Get() || !tree || tree->applyingDropOrder)
		return;
	tree->ReorderItems();
	SaveProject();
}

void OBSBasic::RefreshSources(OBSScene scene)
{
	OBSSceneAutoRelease current = GetCurrentScene();
	SourceTree *tree = SourceList();
	if (scene != current.Get() || !tree || tree->applyingDropOrder)
		return;
	tree->RefreshItems();
	SaveProject();
}

void OBSBasic::RenameSources(OBSSource source, QString newName, QString prevName)
{
	if (OBSSceneList *list = SceneList())
		list->RenameScene(prevName, newName);

	const std::string previous = prevName.toStdString();
	// The virtual camera refers to its scene or source by name, so the setting must follow a
	// rename. With SceneOutput and scene "Main", renaming "Main" to "Intro" sets scene to "Intro"
	// and leaves the source field as it was.
	if (virtualCamConfig.type == VCamOutputKind::SourceOutput && virtualCamConfig.source == previous)
		virtualCamConfig.source = newName.toStdString();
	else if (virtualCamConfig.type == VCamOutputKind::SceneOutput && virtualCamConfig.scene == previous)
		virtualCamConfig.scene = newName.toStdString();

	SceneItemPairs::instance()->renameScene(source, prevName, newName);
	// Studio mode's titles name the edited and the live scene.
	if (IsPreviewProgramMode() && obs_source_is_scene(source))
		ApplyStudioPortraitLayout();
	SaveProject();
	// The list is asked under the old name, as it has not been told of the change yet. The lookup
	// after it uses the new name, which the source already carries.
	if (obs_sceneitem_t *item = VTOBgmItemList::instance().findBgmItemByName(prevName))
		VTOBgmItemList::instance().RenameBgmSourceName(item, newName, prevName);
	if (obs_sceneitem_t *item = FindBgmSceneItemByName(newName))
		RenameBgmSourceName(item, newName, prevName);
	// The rows' name labels follow their sources' renames themselves.
}
