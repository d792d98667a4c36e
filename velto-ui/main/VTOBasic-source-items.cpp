/*
 * Creates sources under names that are free, deletes scene items with undo, and moves browser
 * interaction from one source to another. Both ways of creating take their name from
 * uniqueSourceName. CreateSource stops at the created source and leaves placing and announcing it
 * to its caller, while AddSelectRegionSource goes on to the scene item, the properties window and
 * the region. Which scene item holds the interaction is kept in interactionItem, shared by the
 * show, hide and release methods. The interaction window's size travels from the global config to
 * the browser plug-in's private data and back.
 */
#include "VTOBasic.h"
#include "app-access.hpp"

#include "VTOMainView.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "scene-collection/VTOSceneitemMapManager.h"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"

#include <libbasekit/basekit.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/vertical-canvas.h>

#include <vector>

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

namespace {

void add_visible_item(obs_scene_t *scene, obs_source_t *source)
{
	// The callback below has to be a plain function pointer, so its lambda can't capture; the
	// source reaches it through this struct.
	struct Add {
		obs_source_t *source;
	} add{source};
	// The graphics lock is taken before the scene's own locks, which obs_scene_atomic_update holds
	// while the callback runs. Adding and showing the item inside one update keeps a frame from
	// being drawn between the two.
	obs_enter_graphics();
	obs_scene_atomic_update(
		scene,
		[](void *data, obs_scene_t *target) {
			obs_sceneitem_t *item = obs_scene_add(target, static_cast<Add *>(data)->source);
			obs_sceneitem_set_visible(item, true);
		},
		&add);
	obs_leave_graphics();
}

} // namespace

// Monitor-only means the source is heard on the monitoring device but is left out of the output
// mix. Sources without the flag keep the type they have.
void VTOBasic::monitorIfDefault(obs_source_t *source)
{
	if (obs_source_get_output_flags(source) & OBS_SOURCE_MONITOR_BY_DEFAULT)
		obs_source_set_monitoring_type(source, OBS_MONITORING_TYPE_MONITOR_ONLY);
}

// Tries the bare display name first, then numbers from 2 up. With "Image" and "Image 2" in use the
// result is "Image 3"; with only "Image 2" in use it is "Image". A type without a display name
// uses its id as the base.
QString VTOBasic::uniqueSourceName(const char *id)
{
	const char *display = id ? obs_source_get_display_name(id) : nullptr;
	const QString base = QString::fromUtf8(display ? display : (id ? id : ""));
	// One walk over the sources for the names in use, not one look-up per
	// candidate: the 500th source of a type would try 500 names.
	struct Walk {
		QByteArray base;
		QSet<QByteArray> taken;
	} walk{base.toUtf8(), {}};
	auto collect = [](void *data, obs_source_t *source) {
		auto *w = static_cast<Walk *>(data);
		const char *name = obs_source_get_name(source);
		// Every candidate starts with the base, so other names can't collide and are left out. A
		// longer name such as "Imagery" for the base "Image" is kept too, which does no harm
		// because the later test is for the whole name.
		if (name && strncmp(name, w->base.constData(), size_t(w->base.size())) == 0)
			w->taken.insert(QByteArray(name));
		return true;
	};
	obs_enum_sources(collect, &walk);
	// Scenes are sources too, and share the name space.
	obs_enum_scenes(collect, &walk);
	// What the walks do not list (a transition, say) is still asked after by name.
	auto inUse = [&walk](const QByteArray &candidate) {
		if (walk.taken.contains(candidate))
			return true;
		OBSSourceAutoRelease existing = obs_get_source_by_name(candidate.constData());
		return existing != nullptr;
	};
	QByteArray name = walk.base;
	for (int i = 2; inUse(name); ++i)
		name = walk.base + ' ' + QByteArray::number(i);
	return QString::fromUtf8(name);
}

// On false newSource is left as it was. A null id or a failed creation returns without a message;
// just the name clash tells the user.
bool VTOBasic::CreateSource(const char *id, OBSSource &newSource, obs_data_t *settings)
{
	if (!id)
		return false;
	const QByteArray name = uniqueSourceName(id).toUtf8();
	OBSSourceAutoRelease taken = obs_get_source_by_name(name.constData());
	if (taken) {
		message_box_information(this, lookup_text("Alert.Title"), lookup_text("NameExists.Text"));
		return false;
	}
	OBSSourceAutoRelease made = obs_source_create(id, name.constData(), settings, nullptr);
	if (!made)
		return false;
	// The OBSSource takes a reference of its own, so the source outlives the one that made
	// releases on return.
	newSource = made.Get();
	return true;
}

bool VTOBasic::CreateSource(const char *id, OBSSource &newSource)
{
	return CreateSource(id, newSource, nullptr);
}

// AddSelectRegionSource calls this before its item is in the scene, so the mapping refresh can
// include that item only if it runs after the caller has gone on.
void VTOBasic::OnSourceCreated(const char *id)
{
	if (!id)
		return;
	vto_async_call(this, [this] {
		VTOSceneitemMapManager::instance()->refreshCurrentSceneMapping();
		refreshDualOutputVisIcons();
	});
	logUserAddSource(id);
}

void VTOBasic::refreshDualOutputVisIcons()
{
	ui->sources->updateVisIconVisibleWhenDualoutput();
}

// Does nothing without a current scene, without an id or for a rectangle less than one pixel wide
// or high, which QRect counts as invalid.
void VTOBasic::AddSelectRegionSource(const char *id, QRect rectSelected)
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (!scene || !id || !rectSelected.isValid())
		return;
	const QByteArray name = uniqueSourceName(id).toUtf8();
	OBSSourceAutoRelease source = obs_source_create(id, name.constData(), nullptr, nullptr);
	if (!source)
		return;
	OnSourceCreated(id);
	add_visible_item(scene, source);
	monitorIfDefault(source);
	CreatePropertiesWindow(source);
	// Focus is asked for from the event loop, once the current call has unwound. The window is
	// fetched again there, since it may have been closed by then.
	QTimer::singleShot(0, this, [this] {
		if (QWidget *properties = getPropertiesWindow()) {
			properties->activateWindow();
			properties->setFocus(Qt::OtherFocusReason);
		}
	});
	const QString rect = QStringLiteral("QRect(%1,%2 %3x%4)")
				     .arg(rectSelected.x())
				     .arg(rectSelected.y())
				     .arg(rectSelected.width())
				     .arg(rectSelected.height());
	log_info(false, "main/source", __FILE__, __LINE__, "user selected a new region=%s", rect.toUtf8().constData());
	// These are the source's own settings with a reference added, so values set earlier stay
	// beside the new region. obs_source_update is still needed for the source to act on the
	// change.
	OBSDataAutoRelease settings = obs_source_get_settings(source);
	OBSDataAutoRelease region = obs_data_create();
	obs_data_set_int(region, "left", rectSelected.left());
	obs_data_set_int(region, "top", rectSelected.top());
	obs_data_set_int(region, "width", rectSelected.width());
	obs_data_set_int(region, "height", rectSelected.height());
	obs_data_set_obj(settings, "region_select", region);
	obs_source_update(source, settings);
}

// The two backups bracket every change to the scene: the first comes before the dual-output
// grouping is touched, the second after the removal. Undo would otherwise bring back a scene
// already altered in part. If the user declines the query, nothing is changed.
void VTOBasic::DeleteSceneItem(obs_sceneitem_t *item)
{
	if (!item || !obs_sceneitem_get_source(item) || !QueryRemoveSource({OBSSceneItem(item)}))
		return;
	obs_scene_t *scene = obs_sceneitem_get_scene(item);
	OBSDataAutoRelease before = BackupScene(scene);
	// Read before the removal, which drops the scene's reference to the item.
	const QString name = QString::fromUtf8(obs_source_get_name(obs_sceneitem_get_source(item)));
	VTOSceneitemMapManager::instance()->groupItemsWithDualOutput(item, false);
	obs_sceneitem_remove(item);
	OBSDataAutoRelease after = BackupScene(scene);
	CreateSceneUndoRedoAction(lookup_text("Undo.Delete").arg(name), before, after);
}

void VTOBasic::ClosePropertiesForSource(obs_source_t *source)
{
	ClosePropertiesWindowFor(source);
}

void VTOBasic::CloseFiltersForSource(obs_source_t *source)
{
	CloseFiltersWindowFor(source);
}

void VTOBasic::logUserAddSource(const char *id)
{
	if (!id)
		return;
	log_ex(false, VTO_LOG_INFO, "main/main-frame", __FILE__, __LINE__, {{"addSource", id}}, "User add source: %s",
	       id);
}

namespace {

// Ignores null and other source types, so callers can pass whatever a walk hands them without
// filtering first.
void send_browser_interaction(obs_source_t *source, bool show)
{
	const char *id = source ? obs_source_get_id(source) : nullptr;
	if (!id || strcmp(id, "browser_source") != 0)
		return;
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", show ? "ShowInteract" : "HideInterct");
	vto_source_set_private_data(source, message);
}

// The sources of the scene's items, a group's items in place of the group.
void collect_item_sources(obs_scene_t *scene, std::vector<OBSSource> &sources)
{
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *data) {
			auto *out = static_cast<std::vector<OBSSource> *>(data);
			obs_source_t *source = obs_sceneitem_get_source(item);
			if (obs_sceneitem_is_group(item)) {
				// The group's own source is not added. A source used by two items is listed twice.
				collect_item_sources(obs_sceneitem_group_get_scene(item), *out);
				return true;
			}
			if (source)
				out->emplace_back(source);
			return true;
		},
		&sources);
}

} // namespace

// Returns false when a different item holds the interaction, and that one is left alone. With no
// holder it returns true and sends nothing.
bool VTOBasic::releaseInteractionItem(OBSSceneItem item)
{
	if (interactionItem && interactionItem != item)
		return false;
	if (interactionItem) {
		send_browser_interaction(obs_sceneitem_get_source(interactionItem), false);
		interactionItem = nullptr;
	}
	return true;
}

// A null source means that none is kept: the held item is forgotten and all browser sources are
// told to hide. The item is dropped before the test for a running libobs, so that its reference
// goes even after shutdown.
void VTOBasic::hideOtherInteractions(obs_source_t *source)
{
	if (!source)
		interactionItem = nullptr;
	if (!obs_initialized())
		return;
	struct Walk {
		obs_source_t *keep;
	} walk{source};
	obs_enum_sources(
		[](void *data, obs_source_t *each) {
			if (each != static_cast<Walk *>(data)->keep)
				send_browser_interaction(each, false);
			return true;
		},
		&walk);
}

// The parameter works both ways: when it comes in empty, it is filled with the source of the
// current scene item. It stays empty if there is no such item.
void VTOBasic::showSourceInteraction(OBSSource &source)
{
	if (source) {
		hideOtherInteractions(source);
		send_browser_interaction(source, true);
		// The caller named a source and not an item, so there is no item for
		// releaseInteractionItem to match later.
		interactionItem = nullptr;
	} else {
		OBSSceneItem item = GetCurrentSceneItem();
		source = item ? obs_sceneitem_get_source(item) : nullptr;
		if (!source)
			return;
		hideOtherInteractions(source);
		send_browser_interaction(source, true);
		interactionItem = item;
	}
	// Our browser source has no window of its own to interact in.
	if (obs_source_get_output_flags(source) & OBS_SOURCE_INTERACTION)
		ShowInteractionWindow(source);
}

// The sources are gathered first and the windows closed afterwards, so no window closes while the
// scene is locked for enumeration. The list holds references, which keeps each source alive until
// its turn. A null scene gives an empty list.
void VTOBasic::closeFiltersForScene(obs_scene_t *scene)
{
	std::vector<OBSSource> sources;
	if (scene)
		collect_item_sources(scene, sources);
	for (const OBSSource &source : sources)
		CloseFiltersForSource(source);
}

void VTOBasic::closePropertiesForScene(obs_scene_t *scene)
{
	std::vector<OBSSource> sources;
	if (scene)
		collect_item_sources(scene, sources);
	for (const OBSSource &source : sources)
		ClosePropertiesForSource(source);
}

// Without a global config the size is sent as 0 by 0. Asking for winId makes Qt create the native
// window if it does not exist yet.
void VTOBasic::sendInteractionWindowSettings()
{
	config_t *global = global_config();
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_int(settings, "interaction_cx", global ? config_get_int(global, "InteractionWindow", "cx") : 0);
	obs_data_set_int(settings, "interaction_cy", global ? config_get_int(global, "InteractionWindow", "cy") : 0);
	QWidget *top = getMainView() ? getMainView()->window() : window();
	obs_data_set_int(settings, "velto_hwnd", top ? static_cast<long long>(top->winId()) : 0);
	obs_data_set_string(settings, "font", font().family().toUtf8().constData());
	vto_plugin_set_private_data("browser_source", settings);
}

// Reads back the same two keys that sendInteractionWindowSettings hands out. The values are set in
// the config in memory; writing the file is not done here.
void VTOBasic::saveInteractionWindowSize()
{
	config_t *global = global_config();
	OBSDataAutoRelease data = vto_plugin_get_private_data("browser_source");
	if (!global || !data)
		return;
	config_set_int(global, "InteractionWindow", "cx", obs_data_get_int(data, "interaction_cx"));
	config_set_int(global, "InteractionWindow", "cy", obs_data_get_int(data, "interaction_cy"));
}
