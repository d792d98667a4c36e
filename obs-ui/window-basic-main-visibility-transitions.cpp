// The show and hide transition submenus of an item: choose a transition type,
// time it, configure it, copy it and paste it onto the selected rows. Choices
// and pastes are undo entries holding the item's saved transition state.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "scene-item-pairs.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOSpinBox.h>
#include <obs-compat/obs-compat.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QWidgetAction>

#include <algorithm>
#include <string>

namespace {

// Milliseconds. The spin box clamps to this range, so a stored 20 is shown as 50 and 60000 as
// 20000.
constexpr int k_visibility_duration_min = 50;
constexpr int k_visibility_duration_max = 20000;
constexpr int k_visibility_duration_step = 50;

// The same text is the submenu's title and the tail of the private transition source's name.
const char *visibility_title_key(bool show)
{
	return show ? "ShowTransition" : "HideTransition";
}

// The row the menu acts on; for a vertical display its twin.
OBSSceneItem visibility_menu_item(const OBSBasic *main, bool vertical)
{
	// Looked up again on every call, so a menu action works on the row current when it fires, not
	// when the menu was built. The result can be null and callers test it.
	OBSSceneItem item = main->GetCurrentSceneItem();
	if (item && vertical)
		item = SceneItemPairs::instance()->getMappedSceneItem(item);
	return item;
}

// Addressed by the scene's UUID and the item's id, so the entry survives the
// item's pointer and finds nothing once either is gone.
std::string visibility_transition_state(obs_sceneitem_t *item, bool show)
{
	obs_source_t *sceneSource = obs_scene_get_source(obs_sceneitem_get_scene(item));
	const char *uuid = obs_source_get_uuid(sceneSource);
	OBSDataAutoRelease data = obs_data_create();
	obs_data_set_string(data, "scene_uuid", uuid ? uuid : "");
	obs_data_set_int(data, "item_id", obs_sceneitem_get_id(item));
	obs_data_set_bool(data, "show", show);
	OBSDataAutoRelease state = obs_sceneitem_transition_save(item, show);
	obs_data_set_obj(data, "state", state);
	// The JSON text belongs to data. The returned string copies it before data is released at the
	// end of the scope.
	return obs_data_get_json(data);
}

// Serves as both undo and redo, since the JSON itself names the scene, the item, the direction and
// the state to put back.
void load_visibility_transition_state(const std::string &json)
{
	OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
	if (!data)
		return;
	// This reference keeps the scene alive for the whole function; scene and item below are
	// borrowed from it.
	OBSSourceAutoRelease sceneSource = obs_get_source_by_uuid(obs_data_get_string(data, "scene_uuid"));
	// An item inside a group has the group as its scene, and a lookup for plain scenes would miss
	// it.
	obs_scene_t *scene = obs_group_or_scene_from_source(sceneSource);
	obs_sceneitem_t *item =
		scene ? obs_scene_find_sceneitem_by_id(scene, obs_data_get_int(data, "item_id")) : nullptr;
	if (!item)
		return;
	OBSDataAutoRelease state = obs_data_get_obj(data, "state");
	obs_sceneitem_transition_load(item, state, obs_data_get_bool(data, "show"));
}

void record_visibility_transition_step(OBSBasic *main, obs_sceneitem_t *item, bool show, const std::string &before,
				       const std::string &after)
{
	// An unchanged state (None over none, the same type again) is no step.
	if (before == after)
		return;
	const char *name = obs_source_get_name(obs_sceneitem_get_source(item));
	const QString title = lookup_text(show ? "Undo.ShowTransition" : "Undo.HideTransition")
				      .arg(QString::fromUtf8(name ? name : ""));
	// Undo is handed the state before the change and redo the state after it.
	main->UndoStack().add_action(title, load_visibility_transition_state, load_visibility_transition_state, before,
				     after, false);
}

// An empty typeId is the None entry. The state is taken before and after the change, and the two
// together make the undo entry.
void choose_visibility_transition(OBSBasic *main, const QString &typeId, bool show, bool vertical)
{
	OBSSceneItem item = visibility_menu_item(main, vertical);
	if (!item)
		return;
	const std::string before = visibility_transition_state(item, show);

	if (typeId.isEmpty()) {
		obs_sceneitem_set_transition(item, show, nullptr);
		// Back to 0, which counts as no time of its own: the menu then shows the general duration,
		// and the next type chosen takes it over.
		obs_sceneitem_set_transition_duration(item, show, 0);
	} else {
		const std::string id = typeId.toStdString();
		obs_source_t *current = obs_sceneitem_get_transition(item, show);
		const char *currentId = current ? obs_source_get_id(current) : nullptr;
		// Choosing the type already set keeps the transition with its settings; just its
		// properties open again. Another type replaces it with a fresh instance on default
		// settings.
		if (!currentId || id != currentId) {
			const char *sourceName = obs_source_get_name(obs_sceneitem_get_source(item));
			const QString name =
				QStringLiteral("%1 %2").arg(QString::fromUtf8(sourceName ? sourceName : ""),
							    lookup_text(visibility_title_key(show)));
			OBSSourceAutoRelease made =
				obs_source_create_private(id.c_str(), name.toUtf8().constData(), nullptr);
			obs_sceneitem_set_transition(item, show, made);
			// A time already set outlives a change of type: 500 stays 500, while 0 takes the
			// general duration. The max keeps a negative value from wrapping to a huge unsigned
			// one.
			if (obs_sceneitem_get_transition_duration(item, show) < 1)
				obs_sceneitem_set_transition_duration(
					item, show, uint32_t(std::max(main->GetTransitionDuration(), 0)));
		}
		// Read again because the branch above may have replaced the transition that current
		// pointed to.
		obs_source_t *transition = obs_sceneitem_get_transition(item, show);
		if (transition && obs_source_configurable(transition))
			main->OpenSourceProperties(transition);
	}

	record_visibility_transition_step(main, item, show, before, visibility_transition_state(item, show));
}

// Takes the row's own item without a vertical choice, and does nothing when the item or its
// transition is missing.
void open_visibility_transition_properties(OBSBasic *main, bool show)
{
	OBSSceneItem item = main->GetCurrentSceneItem();
	if (obs_source_t *transition = item ? obs_sceneitem_get_transition(item, show) : nullptr)
		main->OpenSourceProperties(transition);
}

} // namespace

// The actions capture show, vertical and a type id but no scene item, so an item deleted while the
// menu is open leaves no stale pointer behind.
QMenu *OBSBasic::BuildVisibilityTransitionMenu(bool show, bool vertical)
{
	OBSSceneItem item = GetCurrentSceneItem();
	// Tested on the row's own item, before the twin takes its place below.
	const bool enabled = !(vto_is_dual_output_on() && obs_sceneitem_is_group(item));
	if (item && vertical)
		item = SceneItemPairs::instance()->getMappedSceneItem(item);

	auto *menu = new QMenu(lookup_text(visibility_title_key(show)));
	menu->setWindowFlag(Qt::NoDropShadowWindowHint);
	// Shown for the vertical canvas, never changed from there.
	menu->setEnabled(enabled && !vertical);
	if (item)
		menu->setProperty("sceneItemId", qlonglong(obs_sceneitem_get_id(item)));

	obs_source_t *current = item ? obs_sceneitem_get_transition(item, show) : nullptr;
	const char *currentIdText = current ? obs_source_get_id(current) : nullptr;
	const QString currentId = QString::fromUtf8(currentIdText ? currentIdText : "");
	int duration = item ? int(obs_sceneitem_get_transition_duration(item, show)) : 0;
	// For display alone: an item at 0 with a general duration of 300 shows 300 and stays at 0
	// until the user changes the box.
	if (duration < 1)
		duration = GetTransitionDuration();

	auto *durationBox = new VTOSpinBox;
	// The range comes before the value: a spin box starts at 0 to 99 and would cut 300 down to 99.
	// The value in turn is set before the connection, so filling the box writes nothing to the
	// item.
	durationBox->setRange(k_visibility_duration_min, k_visibility_duration_max);
	durationBox->setSingleStep(k_visibility_duration_step);
	durationBox->setSuffix(QStringLiteral(" ms"));
	durationBox->setValue(duration);
	// The time is a setting of the moment, not an undo entry.
	connect(durationBox, &QSpinBox::valueChanged, this, [this, show, vertical](int value) {
		if (OBSSceneItem target = visibility_menu_item(this, vertical))
			obs_sceneitem_set_transition_duration(target, show, uint32_t(value));
	});

	// Captures by reference because it is called just within this function; the inner handler
	// outlives it and copies what it needs.
	auto addChoice = [&](const QString &text, const QString &id) {
		QAction *action = menu->addAction(text);
		action->setProperty("transition_id", id);
		action->setCheckable(true);
		action->setChecked(id == currentId);
		connect(action, &QAction::triggered, this,
			[this, id, show, vertical] { choose_visibility_transition(this, id, show, vertical); });
	};
	// The empty id equals currentId when the item has no transition, so None is then the checked
	// entry.
	addChoice(lookup_text("None"), QString());
	const char *typeId = nullptr;
	for (size_t index = 0; obs_enum_transition_types(index, &typeId); ++index) {
		// A type without a display name is listed under its id.
		const char *name = obs_source_get_display_name(typeId);
		addChoice(QString::fromUtf8(name ? name : typeId), QString::fromUtf8(typeId));
	}

	menu->addSeparator();
	auto *durationAction = new QWidgetAction(menu);
	// The action takes ownership of the box and the menu owns the action, so all three go
	// together.
	durationAction->setDefaultWidget(durationBox);
	menu->addAction(durationAction);

	if (current && obs_is_source_configurable(obs_source_get_id(current))) {
		menu->addSeparator();
		QAction *properties = menu->addAction(lookup_text("Properties"));
		connect(properties, &QAction::triggered, this,
			show ? &OBSBasic::ShowTransitionProperties : &OBSBasic::HideTransitionProperties);
	}

	menu->addSeparator();
	QAction *copy = menu->addAction(lookup_text("Copy"));
	copy->setEnabled(current != nullptr);
	connect(copy, &QAction::triggered, this, [this, show] {
		// Always the row's own item: the twin's transition is not copied.
		OBSSceneItem source = GetCurrentSceneItem();
		obs_source_t *transition = source ? obs_sceneitem_get_transition(source, show) : nullptr;
		if (!transition)
			return;
		OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(transition);
		// Kept as a weak reference, so copying does not keep the transition alive. One copied
		// transition serves both menus: a show transition can be pasted as a hide transition.
		copiedItemTransition = weak.Get();
		copiedItemTransitionDuration = int(obs_sceneitem_get_transition_duration(source, show));
	});

	QAction *paste = menu->addAction(lookup_text("Paste"));
	{
		// The strong reference is for the test alone; the block drops it at once so that an open
		// menu does not hold the transition.
		OBSSourceAutoRelease copied = obs_weak_source_get_source(copiedItemTransition);
		paste->setEnabled(copied != nullptr);
	}
	connect(paste, &QAction::triggered, this, [this, show] {
		// Asked again at the click, since the transition may have gone while the menu was open.
		OBSSourceAutoRelease copied = obs_weak_source_get_source(copiedItemTransition);
		SourceTree *tree = SourceList();
		if (!copied || !tree)
			return;
		// Every selected row gets its own duplicate and its own undo entry.
		for (const QModelIndex &index : GetSelectedSourceIndexes())
			if (OBSSceneItem target = tree->GetStm()->ItemAt(index.row()))
				PasteShowHideTransition(target, show, copied, copiedItemTransitionDuration);
	});

	return menu;
}

void OBSBasic::PasteShowHideTransition(obs_sceneitem_t *item, bool show, obs_source_t *transition, int duration)
{
	if (!item || !transition)
		return;
	const std::string before = visibility_transition_state(item, show);
	// A private copy, so that editing the properties on one item leaves the copied transition and
	// the other items alone.
	OBSSourceAutoRelease duplicate = obs_source_duplicate(transition, obs_source_get_name(transition), true);
	obs_sceneitem_set_transition(item, show, duplicate);
	obs_sceneitem_set_transition_duration(item, show, uint32_t(std::max(duration, 0)));
	record_visibility_transition_step(this, item, show, before, visibility_transition_state(item, show));
}

void OBSBasic::ShowTransitionProperties()
{
	open_visibility_transition_properties(this, true);
}

void OBSBasic::HideTransitionProperties()
{
	open_visibility_transition_properties(this, false);
}
