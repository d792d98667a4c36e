// Structural edits of the collection: scenes added, duplicated and deleted,
// items removed and reordered. Each edit records one undo entry.

#include "engine-helpers.hpp"
#include "window-basic-main.hpp"

#include "common/VTONameDialog.h"
#include "draw-pen-control.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "scene-item-pairs.hpp"
#include "scene-list.hpp"
#include "scene-order.hpp"
#include "source-tree.hpp"
#include "window-projector.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/collection-io.h>
#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>
#include <obs-compat/obs-compat.h>

#include <QCoreApplication>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char *k_scene_module = "main/scene";

// Scenes and inputs share one set of names in libobs, so a scene cannot take an input's name
// either. The lookup returns a new reference, which is released on return.
bool source_name_taken(const std::string &name)
{
	OBSSourceAutoRelease existing = obs_get_source_by_name(name.c_str());
	return existing != nullptr;
}

QString app_locale()
{
	if (auto *app = App())
		return QString::fromUtf8(app->GetLocale());
	return vto_velto_get_locale();
}

// The untranslated key has no %1 to fill.
QString filled(const char *key, const QString &value)
{
	const QString text = lookup_text(key);
	return text.contains(QLatin1String("%1")) ? text.arg(value) : text;
}

QString filled(const char *key, const QString &first, const QString &second)
{
	// Both values are filled in one pass, so a source whose own name contains "%2" is not filled a
	// second time. A text with %1 alone gets the first value and drops the second.
	const QString text = lookup_text(key);
	return text.contains(QLatin1String("%2")) ? text.arg(first, second) : filled(key, first);
}

// ---- scene deletion ----

// Its place in the collection's scene order, tiles made or not; -1 when unlisted.
int index_of_scene(const QString &name)
{
	return static_cast<int>(SceneOrder::instance()->sceneNames().indexOf(name));
}

// What the two collecting callbacks share while a scene is being deleted. The pointers are
// borrowed from DeleteSelectedScene, which owns the arrays and must outlive the walk.
struct DeletedScene {
	obs_source_t *scene;
	obs_data_array_t *sources;
	obs_data_array_t *users;
	std::set<std::string> names;
};

bool collect_item_source(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	auto &deleted = *static_cast<DeletedScene *>(param);
	obs_source_t *source = obs_sceneitem_get_source(item);
	// A group's children are visited before the duplicate test below, and then the group itself is
	// saved like any other source.
	if (obs_sceneitem_is_group(item))
		vto_sceneitem_group_enum_items_all(item, collect_item_source, param);
	const char *name = obs_source_get_name(source);
	// A source shown by several items is saved once: items Cam, Cam, Logo give the entries Cam and
	// Logo. Returning true goes on to the next item.
	if (obs_obj_is_private(source) || !deleted.names.insert(name ? name : "").second)
		return true;
	OBSDataAutoRelease saved = vto_save_source_smart(source, false);
	obs_data_array_push_back(deleted.sources, saved);
	return true;
}

// Scenes and groups with an item showing the deleted scene lose that item.
bool collect_user(void *param, obs_source_t *source)
{
	auto &deleted = *static_cast<DeletedScene *>(param);
	// The deleted scene is saved among the sources, so it is not listed as a user of itself.
	if (source == deleted.scene || obs_source_removed(source))
		return true;
	if (std::string(obs_source_get_name(source)) == obs_source_get_name(deleted.scene))
		return true;
	obs_scene_t *scene = obs_group_or_scene_from_source(source);
	obs_sceneitem_t *item = scene ? obs_scene_find_source(scene, obs_source_get_name(deleted.scene)) : nullptr;
	if (!item)
		return true;
	// The whole scene or group is saved, not just the one item, because RestoreDeletedScene
	// rebuilds its complete item list to bring back order and placement.
	OBSDataAutoRelease saved = obs_save_source(obs_scene_get_source(obs_sceneitem_get_scene(item)));
	obs_data_array_push_back(deleted.users, saved);
	return true;
}

std::vector<OBSSceneItem> horizontal_items_with_removed_source(obs_scene_t *scene)
{
	std::vector<OBSSceneItem> found;
	// A lambda without captures cannot name itself, but it can use a static variable; that is how
	// the walk calls itself for nested groups.
	static bool (*visit)(obs_scene_t *, obs_sceneitem_t *, void *) = [](obs_scene_t *, obs_sceneitem_t *item,
									    void *param) {
		if (vto_is_vertical_sceneitem(item))
			return true;
		// A group whose own source was removed is taken whole, so its children are not searched.
		if (obs_source_removed(obs_sceneitem_get_source(item)))
			static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
		else if (obs_sceneitem_is_group(item))
			vto_sceneitem_group_enum_items_all(item, visit, param);
		return true;
	};
	vto_scene_enum_items_all(scene, visit, &found);
	return found;
}

// Items showing removed sources go from every scene, their twins first.
void prune_removed_items()
{
	// The scenes are gathered first and changed afterwards, so nothing is removed while libobs is
	// still enumerating. The held references keep them alive in between.
	std::vector<OBSSource> scenes;
	obs_enum_scenes(
		[](void *param, obs_source_t *source) {
			// Leaves out groups, whose id is "group"; their items are reached through the scenes
			// that contain them.
			if (std::string(obs_source_get_id(source)) == "scene")
				static_cast<std::vector<OBSSource> *>(param)->emplace_back(source);
			return true;
		},
		&scenes);
	SceneItemPairs *pairs = SceneItemPairs::instance();
	for (const OBSSource &source : scenes) {
		obs_scene_t *scene = obs_scene_from_source(source);
		for (const OBSSceneItem &item : horizontal_items_with_removed_source(scene))
			pairs->groupItemsWithDualOutput(item, false);
		obs_scene_prune_sources(scene);
	}
}

void remove_scene_and_prune(obs_source_t *source)
{
	// The order matters. References are dropped while the scene still exists, then the source is
	// marked as removed, and the pruning finds the items to drop by that mark.
	SceneItemPairs::instance()->removeReferencesOfScene(obs_scene_from_source(source));
	obs_source_remove(source);
	prune_removed_items();
}

// ---- item removal ----

struct RemovalWalk {
	std::vector<OBSSceneItem> items;
	bool dualOutput = false;
};

bool taken_for_removal(obs_sceneitem_t *item, bool dualOutput)
{
	// A selected item always goes. With dual output on, an item also goes when it is flagged as
	// selected along with its group, or when its vertical twin is the one selected.
	if (obs_sceneitem_selected(item))
		return true;
	if (!dualOutput)
		return false;
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	if (obs_data_get_bool(settings, "groupSelectedWithDualOutput"))
		return true;
	return SceneItemPairs::instance()->getSelectedMappedSceneItem(item) != nullptr;
}

// Twins are not offered themselves: a selected twin brings its item.
bool collect_items_to_remove(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	auto &walk = *static_cast<RemovalWalk *>(param);
	if (vto_is_vertical_sceneitem(item))
		return true;
	// A selected group is taken whole and not opened, so its children are not listed a second
	// time. An unselected group is opened, and its selected children are taken on their own.
	if (taken_for_removal(item, walk.dualOutput))
		walk.items.emplace_back(item);
	else if (obs_sceneitem_is_group(item))
		obs_sceneitem_group_enum_items(item, collect_items_to_remove, param);
	return true;
}

// Asks until the name is one no source has; false when the user cancels.
// `simplify` folds the spaces inside what is entered.
bool ask_for_scene_name(QWidget *parent, const std::string &proposal, bool simplify, std::string &name)
{
	for (;;) {
		std::string entered;
		if (!ask_for_name(parent, lookup_text("Basic.Main.AddSceneDlg.Title"),
				  lookup_text("Basic.Main.AddSceneDlg.Text"), entered, QString::fromStdString(proposal),
				  100))
			return false;
		// With `simplify`, "  My   scene " becomes "My scene", and an entry of spaces alone
		// becomes empty and is refused below. After a refusal the dialog opens again with the
		// original proposal.
		name = simplify ? QString::fromStdString(entered).simplified().toStdString() : entered;
		if (name.empty()) {
			message_box_warning(parent, lookup_text("Alert.Title"), lookup_text("NoNameEntered.Text"));
			continue;
		}
		if (source_name_taken(name)) {
			message_box_warning(parent, lookup_text("Alert.Title"), lookup_text("NameExists.Text"));
			continue;
		}
		return true;
	}
}

} // namespace

// ---- adding and duplicating scenes ----

void OBSBasic::on_actionAddScene_triggered()
{
	std::string proposal;
	for (int i = 2;; ++i) {
		proposal = filled("Basic.Main.DefaultSceneName.Text", QString::number(i)).toStdString();
		if (!source_name_taken(proposal))
			break;
	}
	std::string name;
	if (!ask_for_scene_name(this, proposal, true, name))
		return;

	// Undo and redo carry the scene's name, not a pointer, since the scene object is destroyed and
	// made anew between them.
	auto undo = [](const std::string &data) {
		OBSSourceAutoRelease source = obs_get_source_by_name(data.c_str());
		if (source)
			obs_source_remove(source);
	};
	auto redo = [this](const std::string &data) {
		OBSSceneAutoRelease scene = obs_scene_create(data.c_str());
		SetCurrentScene(obs_scene_get_source(scene), true);
	};
	undoStack.add_action(filled("Undo.Add", QString::fromStdString(name)), undo, redo, name, name);

	// Creating the scene raises "source_create", which on this thread adds the scene's row before
	// the call returns, so the scene can be selected at once.
	OBSSceneAutoRelease scene = obs_scene_create(name.c_str());
	SetCurrentScene(obs_scene_get_source(scene), false);
}

void OBSBasic::DuplicateSelectedScene()
{
	OBSSceneAutoRelease current = GetCurrentScene();
	if (!current)
		return;
	obs_source_t *currentSource = obs_scene_get_source(current);
	const std::string currentName = obs_source_get_name(currentSource);

	std::string proposal;
	// Counts up from 2 until the name is free: copying "Intro" when "Intro 2" exists proposes
	// "Intro 3", and copying "Intro 2" proposes "Intro 2 2".
	for (int i = 2;; ++i) {
		proposal = currentName + " " + std::to_string(i);
		if (!source_name_taken(proposal))
			break;
	}
	std::string name;
	if (!ask_for_scene_name(this, proposal, false, name))
		return;

	SceneItemPairs *pairs = SceneItemPairs::instance();
	// The copy gets items of its own, but they refer to the same sources, so changing a source's
	// settings shows in both scenes.
	OBSSceneAutoRelease copy = vto_scene_duplicate(current, name.c_str(), OBS_SCENE_DUP_REFS);
	pairs->clearReferenceSceneNames(copy);
	SetCurrentScene(obs_scene_get_source(copy), true);
	if (OBSDrawPenControl *pens = draw_pen_control())
		pens->signalRedraw();

	auto undo = [pairs](const std::string &data) {
		OBSSourceAutoRelease source = obs_get_source_by_name(data.c_str());
		if (obs_scene_t *scene = obs_scene_from_source(source)) {
			pairs->removeReferencesOfScene(scene);
			obs_source_remove(source);
		}
	};
	// Copies the original as it is at the time of the redo, and does nothing when no scene has its
	// name any more.
	auto redo = [this, pairs, name](const std::string &data) {
		OBSSourceAutoRelease source = obs_get_source_by_name(data.c_str());
		obs_scene_t *original = obs_scene_from_source(source);
		if (!original)
			return;
		OBSSceneAutoRelease again = vto_scene_duplicate(original, name.c_str(), OBS_SCENE_DUP_REFS);
		pairs->clearReferenceSceneNames(again);
		SetCurrentScene(obs_scene_get_source(again), true);
	};
	// Undo receives the copy's name and redo the original's; the name for the new copy comes from
	// the redo lambda's capture.
	undoStack.add_action(filled("Undo.Scene.Duplicate", QString::fromStdString(name)), undo, redo, name,
			     currentName);
}

// ---- deleting scenes ----

void OBSBasic::on_actionRemoveScene_triggered()
{
	RemoveSelectedScene();
}

void OBSBasic::RemoveSelectedScene()
{
	OBSSceneAutoRelease current = GetCurrentScene();
	if (current)
		DeleteSelectedScene(OBSScene(current.Get()));
}

void OBSBasic::DeleteSelectedScene(OBSScene scene)
{
	obs_source_t *source = obs_scene_get_source(scene);
	// Also false for the collection's last scene, which QueryRemoveSource has then emptied
	// instead, with an undo entry of its own.
	if (!source || !QueryRemoveSource(source, this))
		return;

	// Everything undo needs is saved from here on, before the removal below takes the items out of
	// this scene and out of the scenes that show it.
	const QString name = source_name(source);
	OBSDataArrayAutoRelease sources = obs_data_array_create();
	OBSDataArrayAutoRelease users = obs_data_array_create();
	DeletedScene deleted{source, sources, users, {}};
	vto_scene_enum_items_all(scene, collect_item_source, &deleted);
	OBSDataAutoRelease own = vto_save_source_smart(source, false);
	// Added after all the item sources, because RestoreDeletedScene takes the last loaded source
	// for the scene to select.
	obs_data_array_push_back(sources, own);
	vto_enum_all_scenes(collect_user, &deleted);

	OBSDataAutoRelease undoData = obs_data_create();
	obs_data_set_array(undoData, "sources_in_deleted_scene", sources);
	obs_data_set_array(undoData, "scene_used_in_other_scenes", users);
	// Taken while the scene is still listed; after the removal its place could not be found.
	obs_data_set_int(undoData, "index", index_of_scene(name));
	// The restored scene keeps its UUID, so redo finds it even renamed.
	const std::string uuid = obs_source_get_uuid(source);

	// Goes through the same removal as the first deletion. When the uuid finds no scene, it does
	// nothing.
	auto redo = [](const std::string &sceneUuid) {
		OBSSourceAutoRelease again = obs_get_source_by_uuid(sceneUuid.c_str());
		if (obs_scene_from_source(again))
			remove_scene_and_prune(again);
	};
	undoStack.add_action(
		filled("Undo.Delete", name), [this](const std::string &json) { RestoreDeletedScene(json); }, redo,
		obs_data_get_json(undoData), uuid, false);

	remove_scene_and_prune(source);
	OnEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
}

void OBSBasic::RestoreDeletedScene(const std::string &json)
{
	OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
	OBSDataArrayAutoRelease saved = obs_data_get_array(data, "sources_in_deleted_scene");
	// The deleted scene's destruction releases its items' sources on the
	// engine's queue; one caught half-way keeps its name and uuid, and the
	// restored scene's items could find it instead of the new copy.
	vto_drain_destroy_queue();
	// A source still being destroyed would come back twice: the entry
	// waits on the stack for a later undo.
	for (size_t i = 0; i < obs_data_array_count(saved); ++i) {
		// This first pass only looks. Returning from it leaves the collection untouched, whereas
		// stopping in the loading loop would leave half of the scene restored.
		OBSDataAutoRelease entry = obs_data_array_item(saved, i);
		OBSSourceAutoRelease existing = obs_get_source_by_name(obs_data_get_string(entry, "name"));
		if (existing && obs_source_removed(existing)) {
			undoStack.set_ignore_undo(true);
			log_warn(false, "main/main-frame", __FILE__, __LINE__,
				 "The destroy of this source : %p has not been completed yet, ignore this undo",
				 static_cast<void *>(existing.Get()));
			return;
		}
	}
	std::vector<OBSSource> loaded;
	for (size_t i = 0; i < obs_data_array_count(saved); ++i) {
		OBSDataAutoRelease entry = obs_data_array_item(saved, i);
		// A source that still exists, say one also shown in another scene, is kept and the
		// restored scene shares it. If Cam survives and Logo does not, Logo and the scene are
		// loaded and Cam is reused.
		OBSSourceAutoRelease existing = obs_get_source_by_name(obs_data_get_string(entry, "name"));
		if (existing)
			continue;
		OBSSourceAutoRelease made = obs_load_source(entry);
		if (made)
			loaded.emplace_back(made.Get());
	}
	// A second pass, once all the sources exist: a scene finds its items' sources by lookup while
	// it loads, so loading it earlier could miss some.
	for (const OBSSource &made : loaded)
		obs_source_load2(made);

	OBSDataArrayAutoRelease usedIn = obs_data_get_array(data, "scene_used_in_other_scenes");
	for (size_t i = 0; i < obs_data_array_count(usedIn); ++i) {
		OBSDataAutoRelease entry = obs_data_array_item(usedIn, i);
		OBSSourceAutoRelease user = obs_get_source_by_name(obs_data_get_string(entry, "name"));
		obs_scene_t *userScene = obs_group_or_scene_from_source(user);
		if (!userScene)
			continue;
		// The user's present items are all removed and the saved list is added in their place,
		// which puts the lost item back at its old position rather than on top.
		const std::vector<OBSSceneItem> items = scene_items(userScene);
		// Their sources must outlive the removal of their items.
		std::vector<OBSSource> keep;
		for (const OBSSceneItem &item : items) {
			keep.emplace_back(obs_sceneitem_get_source(item));
			obs_sceneitem_remove(item);
		}
		OBSDataAutoRelease settings = obs_data_get_obj(entry, "settings");
		OBSDataArrayAutoRelease savedItems = obs_data_get_array(settings, "items");
		obs_sceneitems_add(userScene, savedItems);
	}

	// Nothing was loaded, so there is no restored scene to select or move.
	if (loaded.empty())
		return;
	SetCurrentSceneFromScene(OBSScene(obs_scene_from_source(loaded.back())), true);
	const int index = static_cast<int>(obs_data_get_int(data, "index"));
	SceneOrder *manager = SceneOrder::instance();
	// The restored scene is appended, then moved back. With four scenes again and a saved index of
	// 1, it goes from place 3 to place 1; an index of -1, saved for an unlisted scene, leaves it
	// last.
	if (index >= 0 && index < manager->getSceneCount())
		manager->moveLastTo(index);
	if (OBSSceneList *scenes = SceneList())
		scenes->ensureCurrentItemVisible(true);
}

// True tells the caller to go on with the removal. False means that the user cancelled, or that
// the last scene was dealt with here and must stay.
bool OBSBasic::QueryRemoveSource(obs_source_t *source, QWidget *parent)
{
	if (!source)
		return false;
	const bool scene = obs_source_get_type(source) == OBS_SOURCE_TYPE_SCENE;
	// Inputs, groups and scenes that are not the last one need just a confirmation.
	if (!scene || obs_source_is_group(source) || SceneOrder::instance()->getSceneCount() != 1) {
		const QString question = lookup_text("ConfirmRemove.Text.title");
		const QString name = source_name(source);
		// In Korean the name stands before the question, so the two texts change places.
		const bool nameFirst = app_locale() == QLatin1String("ko-KR");
		return alert_question(parent, lookup_text("Confirm"), nameFirst ? name : question,
				      nameFirst ? question : name, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
				      QDialogButtonBox::NoButton) == QDialogButtonBox::Ok;
	}

	// The only scene of the collection stays; its items go instead.
	SourceTree *tree = SourceList();
	if (!tree || tree->Count() < 1) {
		message_box_information(this, lookup_text("FinalScene.Title"), lookup_text("FinalScene.Text"));
		return false;
	}
	obs_scene_t *only = obs_scene_from_source(source);
	// A list of references, so the items outlive their removal and the undo text below can still
	// read a name from the first one.
	const QList<OBSSceneItem> items = tree->ItemList();
	// The two backups must enclose every change to the scene, since undo and redo each put one of
	// them back.
	OBSDataAutoRelease before = BackupScene(only);
	SceneItemPairs *pairs = SceneItemPairs::instance();
	for (const OBSSceneItem &item : items) {
		// Called while the item is still in the scene, so that its twin can be found from it.
		pairs->groupItemsWithDualOutput(item, false);
		obs_sceneitem_remove(item);
	}
	pairs->removeSceneEntry(source_name(source));
	OBSDataAutoRelease after = BackupScene(only);
	const QString text = items.size() == 1
				     ? filled("Undo.Delete", source_name(obs_sceneitem_get_source(items.front())))
				     : filled("Undo.Sources.Multi", QString::number(items.size()));
	CreateSceneUndoRedoAction(text, before, after);
	return false;
}

// ---- removing items ----

std::vector<OBSSceneItem> OBSBasic::CollectItemsToRemove(obs_scene_t *scene) const
{
	RemovalWalk walk;
	walk.dualOutput = vto_is_dual_output_on();
	obs_scene_enum_items(scene, collect_items_to_remove, &walk);
	// The list is a member of a local object, so a plain return would copy it; the move hands it
	// over.
	return std::move(walk.items);
}

void OBSBasic::on_actionRemoveSource_triggered()
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (!scene)
		return;
	const std::vector<OBSSceneItem> items = CollectItemsToRemove(scene);
	if (items.empty())
		return;
	// One item is confirmed by its name, several by their number.
	if (items.size() == 1) {
		obs_source_t *source = obs_sceneitem_get_source(items.front());
		if (!source || !QueryRemoveSource(source, this))
			return;
	} else {
		const QString text = filled("ConfirmRemove.TextMultiple", QString::number(items.size()));
		if (alert_question_with_buttons(this, lookup_text("Confirm"), text,
						QDialogButtonBox::Yes | QDialogButtonBox::No,
						QDialogButtonBox::NoButton) != QDialogButtonBox::Yes)
			return;
	}

	OBSDataAutoRelease before = BackupScene(scene);
	SceneItemPairs *pairs = SceneItemPairs::instance();
	// The references in `items` keep the removed items readable for the undo text that follows.
	for (const OBSSceneItem &item : items) {
		pairs->groupItemsWithDualOutput(item, false);
		obs_sceneitem_remove(item);
	}
	OBSDataAutoRelease after = BackupScene(scene);
	const QString text = items.size() == 1
				     ? filled("Undo.Delete", source_name(obs_sceneitem_get_source(items.front())))
				     : filled("Undo.Sources.Multi", QString::number(items.size()));
	CreateSceneUndoRedoAction(text, before, after);
}

// ---- order ----

void OBSBasic::MoveCurrentItemOrder(obs_order_movement movement, const char *undoKey)
{
	// With no current item the source is null as well, and the function returns before recording
	// anything.
	OBSSceneItem item = GetCurrentSceneItem();
	obs_source_t *source = obs_sceneitem_get_source(item);
	OBSSceneAutoRelease current = GetCurrentScene();
	if (!source || !current)
		return;

	// An item in a group: its group is saved beside the scene, not every
	// other item's source.
	std::vector<obs_source_t *> listed;
	// For an item inside a group this is the group's own scene, so it differs from the current
	// one.
	obs_scene_t *parent = obs_sceneitem_get_scene(item);
	if (parent != current.Get())
		listed.push_back(obs_scene_get_source(parent));
	OBSDataAutoRelease before = BackupScene(current, &listed);

	// The movement applies within the item's own parent, so an item in a group moves among the
	// group's children.
	obs_sceneitem_set_order(item, movement);
	// The twin makes the same move, so the horizontal and vertical layouts keep matching orders.
	// Both moves lie between the two backups, and one undo reverts them together.
	if (OBSSceneItem twin = SceneItemPairs::instance()->getTwinSceneItem(item))
		obs_sceneitem_set_order(twin, movement);

	OBSDataAutoRelease after = BackupScene(current, &listed);
	CreateSceneUndoRedoAction(filled(undoKey, source_name(source), source_name(obs_scene_get_source(current))),
				  before, after);
}

void OBSBasic::on_actionMoveUp_triggered()
{
	MoveCurrentItemOrder(OBS_ORDER_MOVE_UP, "Undo.MoveUp");
}

void OBSBasic::on_actionMoveDown_triggered()
{
	MoveCurrentItemOrder(OBS_ORDER_MOVE_DOWN, "Undo.MoveDown");
}

// Same movement and undo text as on_actionMoveUp_triggered; the two actions differ only in where
// they are triggered from.
void OBSBasic::on_actionSourceUp_triggered()
{
	MoveCurrentItemOrder(OBS_ORDER_MOVE_UP, "Undo.MoveUp");
}

void OBSBasic::on_actionSourceDown_triggered()
{
	MoveCurrentItemOrder(OBS_ORDER_MOVE_DOWN, "Undo.MoveDown");
}

void OBSBasic::on_actionMoveToTop_triggered()
{
	MoveCurrentItemOrder(OBS_ORDER_MOVE_TOP, "Undo.MoveToTop");
}

void OBSBasic::on_actionMoveToBottom_triggered()
{
	MoveCurrentItemOrder(OBS_ORDER_MOVE_BOTTOM, "Undo.MoveToBottom");
}

void OBSBasic::on_actionSceneUp_triggered()
{
	if (OBSSceneList *list = SceneList())
		list->moveSceneUp();
	// Multiview projectors show the scenes in list order, so they are refreshed after the move,
	// not before it.
	OBSProjector::RefreshMultiviews();
}

void OBSBasic::on_actionSceneDown_triggered()
{
	if (OBSSceneList *list = SceneList())
		list->moveSceneDown();
	OBSProjector::RefreshMultiviews();
}
