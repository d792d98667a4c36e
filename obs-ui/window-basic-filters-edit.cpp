// Editing a source's filters in the filters window, and the undo records of
// those edits. Every operation acts on libobs; the lists follow its signals.

#include "app-access.hpp"
#include "window-basic-filters.hpp"

#include "common/VTONameDialog.h"
#include "focus-list.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include "main/VTOVstFilterView.h"
#include "properties-view.hpp"

#include <host-api/analog.h>
#include <libobs-vto/private-data.h>
#include <obs-compat/obs-compat.h>

#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char *k_module = "main/filters";
constexpr int k_name_limit = 100;

QString with_name(const char *key, const char *name)
{
	return lookup_text(key).arg(QString::fromUtf8(name ? name : ""));
}

// A null source gives an empty string, so the result can go straight into a record.
std::string uuid_of(obs_source_t *source)
{
	const char *uuid = source ? obs_source_get_uuid(source) : nullptr;
	return uuid ? uuid : "";
}

std::string current_scene_uuid(OBSBasic *main)
{
	if (!main)
		return {};
	OBSSceneAutoRelease scene = main->GetCurrentScene();
	return scene ? uuid_of(obs_scene_get_source(scene)) : std::string();
}

// The scene that was current when the edit was made comes back first.
void switch_to_scene(const std::string &sceneUuid)
{
	// Looked up again at undo time instead of being captured, because the record can outlive the
	// window that made it.
	OBSBasic *main = main_window();
	if (!main)
		return;
	OBSSourceAutoRelease scene = obs_get_source_by_uuid(sceneUuid.c_str());
	// OBSSource takes a reference of its own, so the one from the lookup is still released at the
	// end of the function.
	main->SetCurrentScene(OBSSource(scene.Get()), true);
}

// The base name when no filter of the source has it, else the first of
// "base 2", "base 3", … that none has.
std::string free_filter_name(obs_source_t *source, const std::string &base)
{
	auto taken = [source](const std::string &name) {
		// The lookup returns a new reference, which the holder releases as soon as the test is
		// done.
		OBSSourceAutoRelease found = obs_source_get_filter_by_name(source, name.c_str());
		return found.Get() != nullptr;
	};
	if (!taken(base))
		return base;
	// With "Gain" and "Gain 2" taken the result is "Gain 3". The number is added to the whole
	// base, so a base of "Gain 2" that is itself taken gives "Gain 2 2".
	for (int i = 2;; ++i) {
		const std::string name = QStringLiteral("%1 %2").arg(QString::fromStdString(base)).arg(i).toStdString();
		if (!taken(name))
			return name;
	}
}

std::string json_of(obs_data_t *data)
{
	// The text belongs to the data object, so it is copied into a string that can outlive it.
	const char *json = data ? obs_data_get_json(data) : nullptr;
	return json ? json : "";
}

// Works on the "fname" and "suuid" half of a record. The filter is found by its name within the
// source, and nothing happens when either one is gone.
void remove_named_filter(const std::string &json)
{
	OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
	OBSSourceAutoRelease source = obs_get_source_by_uuid(obs_data_get_string(data, "suuid"));
	if (!source)
		return;
	OBSSourceAutoRelease filter = obs_source_get_filter_by_name(source, obs_data_get_string(data, "fname"));
	if (filter)
		obs_source_filter_remove(source, filter);
}

// Works on the saved half of a record. The data is a complete saved filter that also carries the
// uuid of the source it has to return to; when that source is gone, no filter is created.
void add_saved_filter(const std::string &json)
{
	OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
	OBSSourceAutoRelease source = obs_get_source_by_uuid(obs_data_get_string(data, "undo_uuid"));
	if (!source)
		return;
	OBSSourceAutoRelease filter = obs_load_source(data);
	if (filter)
		obs_source_filter_add(source, filter);
}

// {"fname", "suuid"} and the saved filter with "undo_uuid": the two halves
// of the add and delete records.
std::pair<std::string, std::string> filter_records(obs_source_t *source, obs_source_t *filter)
{
	// The first half is what removing needs and the second what adding needs. AddNewFilter uses
	// them as undo and redo, delete_filter the other way round.
	OBSDataAutoRelease named = obs_data_create();
	obs_data_set_string(named, "fname", obs_source_get_name(filter));
	obs_data_set_string(named, "suuid", uuid_of(source).c_str());
	OBSDataAutoRelease saved = obs_save_source(filter);
	obs_data_set_string(saved, "undo_uuid", uuid_of(source).c_str());
	return {json_of(named), json_of(saved)};
}

void apply_settings_record(const std::string &json)
{
	OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
	OBSSourceAutoRelease filter = obs_get_source_by_uuid(obs_data_get_string(data, "uuid"));
	if (!filter)
		return;
	// The settings are a JSON text inside the JSON record, so they are parsed a second time here.
	OBSDataAutoRelease settings = obs_data_create_from_json(obs_data_get_string(data, "settings"));
	OBSDataAutoRelease current = obs_source_get_settings(filter);
	// An update merges into the filter's live settings. Without the clear, a key missing from the
	// record would stay: going back from a=1, b=2 to a record with only a=1 would keep b=2.
	obs_data_clear(current);
	obs_source_update(filter, settings);
	// Tells open property views to show the restored values.
	obs_source_update_properties(filter);
}

void rename_by_uuid(const std::string &uuid, const std::string &name)
{
	OBSSourceAutoRelease filter = obs_get_source_by_uuid(uuid.c_str());
	if (filter)
		obs_source_set_name(filter, name.c_str());
}

// Asks, from the proposal, until the user gives a name no filter of the
// source has; false when the dialog is cancelled.
bool ask_free_filter_name(QWidget *parent, obs_source_t *source, const std::string &proposal, std::string &name)
{
	for (;;) {
		if (!ask_for_name(parent, lookup_text("Basic.Filters.AddFilter.Title"),
				  lookup_text("Basic.Filters.AddFilter.Text"), name, QString::fromStdString(proposal),
				  k_name_limit))
			return false;
		if (name.empty()) {
			message_box_warning(parent, lookup_text("Alert.Title"), lookup_text("NoNameEntered.Text"),
					    false);
			continue;
		}
		// The proposal was free, but the user may have typed something else, so the answer is
		// checked again.
		OBSSourceAutoRelease existing = obs_source_get_filter_by_name(source, name.c_str());
		if (existing) {
			message_box_warning(parent, lookup_text("Alert.Title"), lookup_text("NameExists.Text"), false);
			continue;
		}
		return true;
	}
}

} // namespace

// Decides whether a filter type belongs in one of the two lists. With async false, the list takes
// types that are neither audio nor async. With async true, an audio-only source gets audio types
// only, an async video source without sound gets async video types only, and a source with plain
// video alone gets none.
bool IsFilterTypeOffered(bool async, uint32_t sourceFlags, uint32_t typeFlags)
{
	const bool typeVideo = typeFlags & OBS_SOURCE_VIDEO;
	const bool typeAudio = typeFlags & OBS_SOURCE_AUDIO;
	const bool typeAsync = typeFlags & OBS_SOURCE_ASYNC;
	const bool sourceVideo = sourceFlags & OBS_SOURCE_VIDEO;
	const bool sourceAudio = sourceFlags & OBS_SOURCE_AUDIO;
	const bool sourceAsync = sourceFlags & OBS_SOURCE_ASYNC;
	if (!async)
		return !typeAudio && !typeAsync;
	if (typeVideo && !sourceVideo)
		return false;
	// A source with neither sound nor async frames has nothing for this list to work on.
	if (!sourceAudio && !sourceAsync)
		return false;
	if (typeAudio && !sourceAudio)
		return false;
	// Async video types need async frames, so a source with sound but plain video is left with the
	// audio types.
	if (!sourceAsync && !typeAudio)
		return false;
	// A plain video type can get this far on an async source; it belongs to the other list.
	return typeAudio || typeAsync;
}

// Returns null when no type fits, so that no empty menu pops up. A returned menu is a child of the
// window, but RunAddFilterMenu deletes it after use.
QMenu *OBSBasicFilters::BuildAddFilterMenu(bool async)
{
	const uint32_t sourceFlags = obs_source_get_output_flags(source);
	struct FilterType {
		std::string id;
		std::string name;
		uint32_t flags;
	};
	std::vector<FilterType> types;
	const char *id = nullptr;
	for (size_t i = 0; obs_enum_filter_types(i, &id); ++i) {
		const uint32_t flags = obs_get_source_output_flags(id);
		// Types that are deprecated or disabled are not offered for new filters.
		if (flags & (OBS_SOURCE_DEPRECATED | OBS_SOURCE_CAP_DISABLED))
			continue;
		const char *name = obs_source_get_display_name(id);
		types.push_back({id, name ? name : "", flags});
	}
	// std::string compares bytes as unsigned, as UTF-8 wants.
	std::sort(types.begin(), types.end(), [](const FilterType &a, const FilterType &b) { return a.name < b.name; });

	auto *menu = new QMenu(lookup_text("Add"), this);
	for (const FilterType &type : types) {
		if (!IsFilterTypeOffered(async, sourceFlags, type.flags))
			continue;
		QAction *action = menu->addAction(QString::fromStdString(type.name));
		action->setData(QByteArray::fromStdString(type.id));
		// The id is captured as a copy, because the list of types is gone by the time the user
		// picks an entry.
		connect(action, &QAction::triggered, this, [this, id = type.id] { AddNewFilter(id.c_str()); });
	}
	if (menu->actions().isEmpty()) {
		delete menu;
		return nullptr;
	}
	return menu;
}

void OBSBasicFilters::RunAddFilterMenu(bool async)
{
	ListOf(async)->setFocus();
	// exec() returns only when the menu has closed, so the menu can be deleted at the end of this
	// function without waiting for the window to go.
	const std::unique_ptr<QMenu> menu(BuildAddFilterMenu(async));
	if (menu)
		menu->exec(QCursor::pos());
}

void OBSBasicFilters::AddNewFilter(const char *id)
{
	if (!id || !*id || !source)
		return;

	const char *display = obs_source_get_display_name(id);
	std::string name;
	// Cancelling the name dialog leaves the source as it was, since nothing has been created yet.
	if (!ask_free_filter_name(this, source, free_filter_name(source, display ? display : ""), name))
		return;

	OBSSourceAutoRelease filter = obs_source_create(id, name.c_str(), nullptr, nullptr);
	if (!filter) {
		log_warn(false, k_module, __FILE__, __LINE__, "Creating filter '%s' failed!", id);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "User added filter '%s' (%s) to source '%s'", name.c_str(), id,
		 obs_source_get_name(source));
	// The source takes its own reference to the filter, and the local one is released on return.
	obs_source_filter_add(source, filter);
	vto_send_analog(ANALOG_FILTER, {{QStringLiteral("filterType"), vto_get_analog_filter_id(id)}});

	OBSBasic *main = mainWindow.data();
	if (!main)
		return;
	// The scene is noted now, because another one may be current when the user undoes this.
	const std::string sceneUuid = current_scene_uuid(main);
	const auto [named, saved] = filter_records(source, filter);
	// Undo removes the filter by name, redo loads the saved copy. That copy holds the settings of
	// this moment; changes made later have records of their own, which are redone after this one.
	main->UndoStack().add_action(
		with_name("Undo.Add", name.c_str()),
		[sceneUuid](const std::string &data) {
			switch_to_scene(sceneUuid);
			remove_named_filter(data);
		},
		[sceneUuid](const std::string &data) {
			switch_to_scene(sceneUuid);
			add_saved_filter(data);
		},
		named, saved, false);
}

void OBSBasicFilters::DuplicateFilter(QListWidgetItem *item)
{
	OBSSource filter = item ? item->data(Qt::UserRole).value<OBSSource>() : OBSSource();
	if (!filter || !source)
		return;

	std::string name;
	if (!ask_free_filter_name(this, source, free_filter_name(source, obs_source_get_name(filter)), name))
		return;
	const bool enabled = obs_source_enabled(filter);
	OBSSourceAutoRelease duplicate = obs_source_duplicate(filter, name.c_str(), false);
	if (duplicate) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "User duplicated filter '%s' (%s) from '%s' to source '%s'", name.c_str(),
			 obs_source_get_id(duplicate), obs_source_get_name(filter), obs_source_get_name(source));
		// The state is set before the filter is added, so the copy of a switched-off filter is off
		// from the moment it joins the source.
		obs_source_set_enabled(duplicate, enabled);
		obs_source_filter_add(source, duplicate);
	}
}

// Swaps the row's widget for a text editor on the item itself. FilterNameEdited has to follow: it
// puts the widget back and clears the flag that blocks a second rename until then.
void OBSBasicFilters::StartFilterRename(QListWidgetItem *item, bool async)
{
	if (renameInProgress || !item)
		return;
	QListWidget *list = ListOf(async);
	list->setContentsMargins(0, 0, 0, 0);
	list->setSpacing(0);
	const OBSSource filter = item->data(Qt::UserRole).value<OBSSource>();
	// The editor takes its starting text from the item, so the name is set before editing begins.
	item->setText(QString::fromUtf8(obs_source_get_name(filter)));
	const Qt::ItemFlags flags = item->flags();
	// The item is editable only while the editor is being opened. Restoring the flags right after
	// keeps other gestures on the list from starting an edit.
	item->setFlags(flags | Qt::ItemIsEditable);
	list->removeItemWidget(item);
	list->editItem(item);
	item->setFlags(flags);
	renameInProgress = true;
}

// Ends what StartFilterRename began, whether or not the name is accepted. A name that is empty or
// already used brings back the old one with a message; an unchanged name does so silently.
void OBSBasicFilters::FilterNameEdited(QWidget *editor, QListWidget *list)
{
	QListWidgetItem *item = list->currentItem();
	const OBSSource filter = item ? item->data(Qt::UserRole).value<OBSSource>() : OBSSource();
	auto *edit = qobject_cast<QLineEdit *>(editor);
	if (!filter || !edit) {
		// The flag is cleared on this way out too, or no filter could be renamed again.
		renameInProgress = false;
		return;
	}
	// Spaces at the ends are dropped before comparing, so "Gain " typed for "Gain" counts as
	// unchanged.
	const std::string name = edit->text().trimmed().toStdString();
	// Copied into a string, because the name held by libobs is replaced by the rename while the
	// undo record still needs the old one.
	const std::string previous = obs_source_get_name(filter);
	const bool changed = name != previous;
	// Looked up only for a changed name; otherwise the filter would find itself and be reported as
	// a duplicate.
	OBSSourceAutoRelease holder = changed ? obs_source_get_filter_by_name(source, name.c_str()) : nullptr;

	if (changed && !holder && !name.empty()) {
		log_info(false, k_module, __FILE__, __LINE__, "User renamed filter '%s' on source '%s' to '%s'",
			 previous.c_str(), obs_source_get_name(source), name.c_str());
		item->setText(QString::fromStdString(name));
		obs_source_set_name(filter, name.c_str());
		if (OBSBasic *main = mainWindow.data()) {
			const std::string sceneUuid = current_scene_uuid(main);
			const std::string uuid = uuid_of(filter);
			// Both directions use the same data, the filter's uuid, which a rename does not
			// change. The two names travel in the callbacks.
			main->UndoStack().add_action(
				with_name("Undo.Rename", name.c_str()),
				[sceneUuid, previous](const std::string &data) {
					switch_to_scene(sceneUuid);
					rename_by_uuid(data, previous);
				},
				[sceneUuid, name](const std::string &data) {
					switch_to_scene(sceneUuid);
					rename_by_uuid(data, name);
				},
				uuid, uuid, false);
		}
	} else {
		item->setText(QString::fromStdString(previous));
		if (holder)
			message_box_information(window(), lookup_text("NameExists.Title"),
						lookup_text("NameExists.Text"));
		else if (name.empty())
			message_box_information(window(), lookup_text("NoNameEntered.Title"),
						lookup_text("NoNameEntered.Text"));
	}

	// The row's widget takes over again, so the item's own text is emptied to keep it from being
	// drawn behind the widget.
	item->setText(QString());
	AttachRowView(list, item, filter);
	renameInProgress = false;
}

bool ConfirmFilterRemoval(QWidget *parent, obs_source_t *filter)
{
	const QString text = lookup_text("ConfirmRemove.Text.title");
	const QString name = QString::fromUtf8(obs_source_get_name(filter));
	auto *app = App();
	// Korean puts the name first.
	const bool korean = app && std::strcmp(app->GetLocale(), "ko-KR") == 0;
	const QDialogButtonBox::StandardButton pressed =
		alert_question(parent, lookup_text("ConfirmRemove.Title"), korean ? name : text, korean ? text : name,
			       QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::NoButton);
	// Closing the dialog in another way counts as a refusal.
	return pressed == QDialogButtonBox::Ok;
}

OBSSource OBSBasicFilters::CurrentFilter(bool async) const
{
	QListWidgetItem *item = ListOf(async)->currentItem();
	return item ? item->data(Qt::UserRole).value<OBSSource>() : OBSSource();
}

void OBSBasicFilters::RemoveCurrentFilter(bool async)
{
	// This reference keeps the filter alive while the dialog is open, even if its row goes away
	// meanwhile.
	const OBSSource filter = CurrentFilter(async);
	if (!filter || !ConfirmFilterRemoval(this, filter))
		return;
	// Goes through delete_filter, so that a removal from the list can be undone.
	delete_filter(filter);
	if (ListOf(async)->count() == 0)
		ListOf(!async)->setFocus();
}

void OBSBasicFilters::delete_filter(OBSSource filter)
{
	if (!filter || !source)
		return;
	if (OBSBasic *main = mainWindow.data()) {
		// The filter is saved before it is removed, while it still has the state that undo has to
		// bring back.
		const auto [named, saved] = filter_records(source, filter);
		const std::string sceneUuid = current_scene_uuid(main);
		// The mirror image of AddNewFilter: undo loads the saved copy, redo removes by name.
		main->UndoStack().add_action(
			with_name("Undo.Delete", obs_source_get_name(filter)),
			[sceneUuid](const std::string &data) {
				switch_to_scene(sceneUuid);
				add_saved_filter(data);
			},
			[sceneUuid](const std::string &data) {
				switch_to_scene(sceneUuid);
				remove_named_filter(data);
			},
			saved, named, false);
	}
	obs_source_filter_remove(source, filter);
}

void OBSBasicFilters::MoveCurrentFilter(bool async, obs_order_movement movement)
{
	const OBSSource filter = CurrentFilter(async);
	if (filter)
		obs_source_filter_set_order(source, filter, movement);
}

// The list has already moved its row, and libobs has to catch up. The moved filter takes the
// libobs index of the neighbour it passed last. Dragging A to the end of A, B, C gives B, C, A:
// the current row is 2, it came from 0, so the neighbour is row 1 and A takes C's index.
void OBSBasicFilters::FiltersMoved(const QModelIndex &, int srcIdxStart, int, const QModelIndex &, int)
{
	QListWidget *list = ListOf(asyncListActive);
	const int current = list->currentRow();
	if (current < 0 || srcIdxStart == current)
		return;
	const int neighbour = std::clamp(srcIdxStart < current ? current - 1 : current + 1, 0, list->count() - 1);
	const OBSSource moved = list->item(current)->data(Qt::UserRole).value<OBSSource>();
	const OBSSource beside = list->item(neighbour)->data(Qt::UserRole).value<OBSSource>();
	// The index is asked from libobs and not taken from the row, because the filters of both lists
	// share one order in the source.
	const int index = obs_source_filter_get_index(source, beside);
	if (moved && index >= 0)
		obs_source_filter_set_index(source, moved, size_t(index));
}

void OBSBasicFilters::CopyFilter()
{
	if (!mainWindow)
		return;
	const OBSSource filter = CurrentFilter(asyncListActive);
	// A weak reference does not keep a deleted filter alive. Copying with no row selected empties
	// what was copied before.
	mainWindow->copiedFilter = filter ? OBSGetWeakRef(filter) : OBSWeakSource();
	pasteAction->setEnabled(mainWindow->HasCopiedFilter());
}

void OBSBasicFilters::PasteFilter()
{
	if (!mainWindow || !source)
		return;
	// Gives null when the copied filter has been destroyed since, and then nothing is pasted.
	OBSSourceAutoRelease filter = obs_weak_source_get_source(mainWindow->copiedFilter);
	if (!filter)
		return;
	// The undo action works with the whole filter list before and after the paste, so both copies
	// are taken around the call.
	OBSDataArrayAutoRelease before = obs_source_backup_filters(source);
	obs_source_copy_single_filter(source, filter);
	OBSDataArrayAutoRelease after = obs_source_backup_filters(source);
	const QString text = lookup_text("Undo.Filters.Paste.Single")
				     .arg(QString::fromUtf8(obs_source_get_name(filter)),
					  QString::fromUtf8(obs_source_get_name(source)));
	mainWindow->CreateFilterPasteUndoRedoAction(text, source, before, after);
}

bool ConfirmFilterReset(QWidget *parent)
{
	const QMessageBox::StandardButton pressed =
		message_box_question(parent, lookup_text("ConfirmReset.Title"), lookup_text("ConfirmReset.Text"),
				     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
	// Closing the question without an answer counts as no.
	return pressed == QMessageBox::Yes;
}

void OBSBasicFilters::ResetFilters()
{
	const OBSSource filter = CurrentFilter(asyncListActive);
	if (!filter || !ConfirmFilterReset(this))
		return;
	if (std::strcmp(obs_source_get_id(filter), "sound_touch_filter") == 0) {
		OBSDataAutoRelease message = obs_data_create();
		obs_data_set_string(message, "method", "set_default");
		vto_source_set_private_data(filter, message);
	}
	// This is the filter's live settings object, not a copy, so clearing it below changes the
	// filter itself.
	OBSDataAutoRelease settings = obs_source_get_settings(filter);
	OBSDataAutoRelease empty = obs_data_create();
	// Has to run before the clear, because it writes the old values into the undo record. Its
	// update with an empty object removes nothing, as updates only merge.
	FilterChangeUndoRedo(filter.Get(), settings, empty);
	// Removes the user's values and leaves the defaults to show through.
	obs_data_clear(settings);
	if (auto *vst = qobject_cast<VTOVstFilterView *>(propertiesView.data())) {
		vst->resetSettings();
		return;
	}
	if (auto *view = qobject_cast<OBSPropertiesView *>(propertiesView.data())) {
		// Makes the filter read its cleared settings at once, unless the view defers updates. The
		// reload then shows the defaults.
		if (!view->DeferUpdate())
			obs_source_update(filter, nullptr);
		view->ReloadProperties();
	}
}

// Records a change and then applies it. Each record holds the complete settings as text along with
// the filter's uuid, so one callback serves undo and redo, and the filter is looked up again each
// time instead of being held by a pointer.
void FilterChangeUndoRedo(void *object, obs_data_t *oldSettings, obs_data_t *newSettings)
{
	auto *filter = static_cast<obs_source_t *>(object);
	if (!filter)
		return;
	const std::string uuid = uuid_of(filter);
	auto record = [&uuid](obs_data_t *settings) {
		OBSDataAutoRelease data = obs_data_create();
		obs_data_set_string(data, "uuid", uuid.c_str());
		obs_data_set_string(data, "settings", json_of(settings).c_str());
		return json_of(data);
	};
	// Recording is on already: an intermediate update turns it off only
	// for itself.
	if (OBSBasic *main = main_window())
		main->UndoStack().add_action(with_name("Undo.Filters", uuid.c_str()), apply_settings_record,
					     apply_settings_record, record(oldSettings), record(newSettings), false);
	// Runs after the record is made, since the old settings may be the live object that this
	// update changes. Without a main window the change is still applied, only not recorded.
	obs_source_update(filter, newSettings);
}

void FilterVisualUpdate(void *object, obs_data_t *settings)
{
	OBSBasic *main = main_window();
	// Off only around this update: left off until the completed change, it
	// would lose other editors' actions in between, and their undo.
	const bool recording = main && main->UndoStack().is_enabled();
	// Only a stack that was recording is switched off and on again. One that was already off stays
	// off afterwards, as whoever disabled it expects.
	if (recording)
		main->UndoStack().disable();
	obs_source_update(static_cast<obs_source_t *>(object), settings);
	if (recording)
		main->UndoStack().enable();
}
