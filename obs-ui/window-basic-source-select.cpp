/*
 * Lets the user add a source to the current scene, either newly created or picked from those that
 * already exist, and makes that add undoable. The dialog gathers a type id, a name and a
 * visibility choice, and the free functions below turn them into a record that a scene callback
 * applies in one atomic update. Undo and redo steps keep UUIDs and an item id instead of pointers,
 * and redo goes through the same add functions as the dialog. Those functions work on whichever
 * scene is current, so redo first switches to the recorded scene. Pasting copied sources shares
 * the same path.
 */
#include "window-basic-source-select.hpp"
#include "studio-window.hpp"

#include "scene-item-pairs.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "shortcut-filter.hpp"
#include "undo-stack.hpp"
#include "window-basic-main.hpp"
#include "window-basic-preview.hpp"

#include "scene-order.hpp"

#include <host-api/source-names.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTOStyle.h>
#include <obs-compat/obs-compat.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <util/dstr.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

QString form_text(const char *key)
{
	return QCoreApplication::translate("OBSBasicSourceSelect", key);
}

// A null on either side counts as no match, even when both are null, so callers can pass ids
// straight from libobs without checking them.
bool same_id(const char *a, const char *b)
{
	return a && b && std::strcmp(a, b) == 0;
}

// The lookup returns a counted reference. The auto-release wrapper drops it on return, so testing
// a name does not keep the source alive.
bool source_name_taken(const char *name)
{
	OBSSourceAutoRelease existing = obs_get_source_by_name(name);
	return existing != nullptr;
}

// The result is borrowed, either from libobs or from the caller's own argument, and must not be
// freed.
const char *versioned_id(const char *id)
{
	// Scenes and groups are no input types and have no versions.
	const char *latest = obs_get_latest_input_type_id(id);
	return latest ? latest : id;
}

// The callback runs before this returns, so the record may live on the caller's stack and its item
// can be read straight afterwards. Holding the graphics context around the update keeps a frame
// from being drawn with the item added but not yet placed.
void run_scene_update(obs_scene_t *scene, SourceAddRecord &record)
{
	obs_enter_graphics();
	obs_scene_atomic_update(scene, add_source_to_scene, &record);
	obs_leave_graphics();
}

// The size the canvas is drawn at in the main window's preview: letterboxed
// into the display, as the preview's draw callback does. Empty while hidden.
QSize preview_size(OBSBasic *main)
{
	auto *preview = main ? main->findChild<OBSBasicPreview *>(QStringLiteral("preview")) : nullptr;
	obs_video_info ovi = {};
	if (!preview || !preview->isVisible() || !obs_get_video_info(&ovi) || !ovi.base_width || !ovi.base_height)
		return {};
	const QSize display = preview->DevicePixelSize();
	// The smaller ratio wins so that the whole canvas fits. A 1920x1080 canvas in a 960x800
	// display gives min(0.5, 0.74) = 0.5, so the result is 960x540 and the rest of the display is
	// border.
	const double scale =
		std::min(double(display.width()) / ovi.base_width, double(display.height()) / ovi.base_height);
	return {int(ovi.base_width * scale), int(ovi.base_height * scale)};
}

// Does nothing when the window is gone or the scene no longer exists, so undo and redo must look
// the scene up again themselves before using it.
void make_scene_current(OBSBasic *main, const std::string &sceneUuid)
{
	OBSSourceAutoRelease scene = obs_get_source_by_uuid(sceneUuid.c_str());
	if (main && scene)
		main->SetCurrentScene(OBSSource(scene.Get()), true);
}

// Puts the item's recorded id back when no other item of the scene holds it
// (libobs gives every new item the next id); otherwise the new id is kept.
int64_t restore_item_id(obs_scene_t *scene, obs_sceneitem_t *item, int64_t recorded)
{
	// With no item there is nothing to renumber, and the recorded id is kept for a later attempt.
	if (!item)
		return recorded;
	if (obs_sceneitem_get_id(item) == recorded)
		return recorded;
	// Ids must stay unique within a scene. If 7 was recorded and the new item got 9, the item
	// becomes 7 only while no other item is 7; otherwise 9 is returned and the caller must store
	// it.
	if (obs_scene_find_sceneitem_by_id(scene, recorded))
		return obs_sceneitem_get_id(item);
	obs_sceneitem_set_id(item, recorded);
	return recorded;
}

// What undo and redo of one add address. Redo makes a new item (and, for a
// created source, a new source), so it updates this for the later undo.
struct AddedItem {
	std::string sceneUuid;
	std::string sourceUuid;
	int64_t itemId = 0;
};

} // namespace

OBSBasicSourceSelect::OBSBasicSourceSelect(OBSBasic *parent, const char *id_, undo_stack &undoStack_)
	: VTODialogView(parent), main(parent), id(id_), undoStack(undoStack_)
{
	// The order matters from here on. The widgets must exist and carry their object names before
	// connectSlotsByName can bind the on_buttonBox slots, and connectChoices must run before
	// fillList, which checks a radio button and relies on the handlers.
	buildForm();
	QMetaObject::connectSlotsByName(this);
	vto_add_css(this, {QStringLiteral("VTOBasicSourceSelect")});
	initSize(410, 413);

	sourceList->setEnabled(false);
	sourceList->setAttribute(Qt::WA_MacShowFocusRect, false);
	buttonBox->setCenterButtons(true);
	if (auto *layout = qobject_cast<QBoxLayout *>(buttonBox->layout()))
		layout->setSpacing(10);

	connectChoices();
	proposeName();
	installEventFilter(CreateShortcutFilter(this));
	fillList();
}

OBSBasicSourceSelect::~OBSBasicSourceSelect() = default;

// Runs the dialog modally and returns 1 when something was accepted, or 0 on cancel or when an
// argument is missing.
int OBSBasicSourceSelect::Run(OBSBasic *main, const char *id, OBSSource *created)
{
	if (!main || !id || !*id)
		return 0;
	OBSBasicSourceSelect dialog(main, id, main->UndoStack());
	const int result = dialog.exec();
	// Copied out before the dialog is destroyed. It holds a source only when a new one was
	// created; picking an existing source leaves it empty.
	if (created)
		*created = dialog.newSource;
	return result;
}

void OBSBasicSourceSelect::buildForm()
{
	QWidget *form = content();
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("OBSBasicSourceSelect"));
	form->setWindowModality(Qt::WindowModal);
	form->resize(443, 477);
	setWindowTitle(form_text("Basic.SourceSelect"));

	auto *verticalLayout = new QVBoxLayout(form);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(20, 20, 20, 30);

	auto *verticalLayout_2 = new QVBoxLayout();
	verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
	verticalLayout_2->setSpacing(0);
	verticalLayout_2->setContentsMargins(0, 0, 0, 30);

	createNew = new VTORadioButton(form_text("Basic.SourceSelect.CreateNew"), form);
	createNew->setObjectName(QStringLiteral("createNew"));
	createNew->setChecked(true);
	verticalLayout_2->addWidget(createNew);
	verticalLayout_2->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Fixed));

	sourceName = new QLineEdit(form);
	sourceName->setObjectName(QStringLiteral("sourceName"));
	verticalLayout_2->addWidget(sourceName);
	verticalLayout_2->addItem(new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Fixed));

	selectExisting = new VTORadioButton(form_text("Basic.SourceSelect.AddExisting"), form);
	selectExisting->setObjectName(QStringLiteral("selectExisting"));
	verticalLayout_2->addWidget(selectExisting);
	verticalLayout_2->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));

	sourceList = new QListWidget(form);
	sourceList->setObjectName(QStringLiteral("sourceList"));
	sourceList->setEnabled(false);
	sourceList->setFrameShape(QFrame::NoFrame);
	// Entries are placed by the list itself, so fillList and SourceAdded can append in whatever
	// order they meet the sources.
	sourceList->setSortingEnabled(true);
	verticalLayout_2->addWidget(sourceList);
	verticalLayout_2->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));

	sourceVisible = new VTOCheckBox(form_text("Basic.SourceSelect.AddVisible"), form);
	sourceVisible->setObjectName(QStringLiteral("sourceVisible"));
	sourceVisible->setChecked(true);
	verticalLayout_2->addWidget(sourceVisible);

	verticalLayout->addLayout(verticalLayout_2);

	buttonBox = new QDialogButtonBox(form);
	buttonBox->setObjectName(QStringLiteral("buttonBox"));
	buttonBox->setOrientation(Qt::Horizontal);
	buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
	verticalLayout->addWidget(buttonBox);

	// Each radio button enables its own input, so only the field belonging to the chosen mode can
	// be edited.
	connect(createNew, &QAbstractButton::toggled, sourceName, &QWidget::setEnabled);
	connect(selectExisting, &QAbstractButton::toggled, sourceList, &QWidget::setEnabled);
}

void OBSBasicSourceSelect::connectChoices()
{
	connect(createNew, &QAbstractButton::toggled, this, [this](bool on) {
		if (!on)
			return;
		// The choice is remembered before the list is cleared, so that switching back to the
		// existing sources can restore it.
		lastSourceIndex = sourceList->currentIndex();
		sourceList->setCurrentIndex(QModelIndex());
		sourceList->setEnabled(false);
		sourceName->setFocus(Qt::OtherFocusReason);
	});
	connect(selectExisting, &QAbstractButton::toggled, this, [this](bool on) {
		if (!on)
			return;
		sourceList->setCurrentIndex(lastSourceIndex);
		sourceList->setFocus(Qt::OtherFocusReason);
		sourceList->setEnabled(true);
	});
	connect(createNew, &QAbstractButton::pressed, this,
		[this] { buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true); });
	// The press arrives before the toggle, while the list is still cleared from the other mode, so
	// Ok goes off here. If the toggle then restores an earlier choice, the selection change turns
	// Ok on again.
	connect(selectExisting, &QAbstractButton::pressed, this, [this] {
		buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!sourceList->selectedItems().isEmpty());
	});
	connect(sourceList, &QListWidget::itemSelectionChanged, this,
		[this] { buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true); });
}

// Builds the first free name by counting up from 2. If "Image" and "Image 2" are both taken, the
// result is "Image 3". Scenes and groups take their label from the translations because they are
// not input types.
QString source_select_default_name(const char *id)
{
	QString display;
	if (same_id(id, "scene"))
		display = lookup_text("Basic.Scene");
	else if (same_id(id, "group"))
		display = lookup_text("Group");
	else
		display = vto_source_get_display_name(versioned_id(id));

	QString name = display;
	for (int n = 2; source_name_taken(name.toUtf8().constData()); ++n)
		name = QStringLiteral("%1 %2").arg(display).arg(n);
	return name;
}

void OBSBasicSourceSelect::proposeName()
{
	sourceName->setText(source_select_default_name(id));
	sourceName->setFocus(Qt::OtherFocusReason);
	sourceName->selectAll();
}

void OBSBasicSourceSelect::fillList()
{
	OBSSceneAutoRelease current = main ? main->GetCurrentScene() : OBSSceneAutoRelease();

	if (same_id(id, "scene")) {
		// Scenes can only be picked here, not created, so the dialog is forced into the existing
		// mode. The toggle handler moves the focus to the list and enables it.
		selectExisting->setChecked(true);
		createNew->setChecked(false);
		createNew->setEnabled(false);
		sourceName->setEnabled(false);
		sourceName->deselect();
		// Nothing is selected yet. The list's selection handler enables Ok once the user picks a
		// scene.
		buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);

		for (const OBSScene &scene : SceneOrder::instance()->shownScenes()) {
			// The current scene is left out because a scene cannot contain itself.
			if (!scene || scene.Get() == current.Get())
				continue;
			sourceList->addItem(QString::fromUtf8(obs_source_get_name(obs_scene_get_source(scene))));
		}
		return;
	}

	// The enumeration takes a plain C callback that cannot capture, so its state travels through
	// the data pointer. The walk finishes before this method returns, which keeps the local struct
	// valid throughout.
	struct Walk {
		OBSBasicSourceSelect *dialog;
		obs_scene_t *current;
		bool group;
	} walk{this, current.Get(), same_id(id, "group")};

	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			auto *w = static_cast<Walk *>(data);
			// Compares unversioned ids, so sources made with an older version of the same type are
			// listed too. Returning true means carry on with the next source, not that this one
			// matched.
			if (!same_id(obs_source_get_unversioned_id(source), w->dialog->id))
				return true;
			const char *name = obs_source_get_name(source);
			if (w->group) {
				// A group that the current scene already holds is skipped, while groups from other
				// scenes are still offered.
				if (w->current && obs_scene_get_group(w->current, name))
					return true;
			} else if (obs_source_is_hidden(source)) {
				return true;
			}
			w->dialog->sourceList->addItem(QString::fromUtf8(name));
			return true;
		},
		&walk);
}

void OBSBasicSourceSelect::SourceAdded(OBSSource source)
{
	if (source && same_id(obs_source_get_unversioned_id(source), id))
		sourceList->addItem(QString::fromUtf8(obs_source_get_name(source)));
}

void OBSBasicSourceSelect::SourceRemoved(OBSSource source)
{
	if (!source || !same_id(obs_source_get_unversioned_id(source), id))
		return;
	const QString name = QString::fromUtf8(obs_source_get_name(source));
	const QList<QListWidgetItem *> found = sourceList->findItems(name, Qt::MatchFixedString);
	// Deleting a list item also takes it out of its list widget.
	if (!found.isEmpty())
		delete found.first();
}

void OBSBasicSourceSelect::on_buttonBox_accepted()
{
	const bool visible = sourceVisible->isChecked();

	if (selectExisting->isChecked()) {
		QListWidgetItem *item = sourceList->currentItem();
		// Returning without done() leaves the dialog open.
		if (!item)
			return;
		const QString name = item->text();
		obs_sceneitem_t *added = nullptr;
		add_existing_source_by_name(main, name.toUtf8().constData(), visible, false, nullptr, nullptr, nullptr,
					    nullptr, &added);
		// Must follow the add, since it reads the id of the item just made. If the name no longer
		// resolved to a source, the item is null and no undo step is recorded.
		recordAddExisting(name, visible, added);
		done(1);
		return;
	}

	// Refuses a name made only of white space, such as three blanks. The simplified text serves
	// just for this test; the source gets the name as typed.
	if (sourceName->text().simplified().isEmpty()) {
		message_box_warning(this, lookup_text("Alert.Title"), lookup_text("NoNameEntered.Text"), false);
		return;
	}
	// On failure, for example when the name is taken, the dialog stays open so that the user can
	// try another name.
	if (!add_new_source(main, this, id, sourceName->text().toUtf8().constData(), visible, newSource))
		return;
	recordAddNew(visible);
	done(1);
}

void OBSBasicSourceSelect::on_buttonBox_rejected()
{
	done(0);
}

void OBSBasicSourceSelect::recordAddExisting(const QString &name, bool visible, obs_sceneitem_t *item)
{
	OBSSceneAutoRelease scene = main ? main->GetCurrentScene() : OBSSceneAutoRelease();
	if (!scene || !item)
		return;

	// Both lambdas hold the same record, so an id changed by redo is the one the next undo looks
	// for. The data strings are fixed when the action is registered and could not carry that
	// change.
	auto added = std::make_shared<AddedItem>();
	added->sceneUuid = obs_source_get_uuid(obs_scene_get_source(scene));
	added->sourceUuid = obs_source_get_uuid(obs_sceneitem_get_source(item));
	added->itemId = obs_sceneitem_get_id(item);

	const std::string undoData =
		nlohmann::json{{"scene_uuid", added->sceneUuid}, {"item_id", added->itemId}}.dump();
	const std::string redoData = nlohmann::json{
		{"scene_uuid", added->sceneUuid},
		{"source_uuid", added->sourceUuid},
		{"visible", visible}}.dump();
	// A QPointer turns null when the window is destroyed, and the functions called with it accept
	// null, so an action that outlives the window adds nothing.
	QPointer<OBSBasic> window = main;

	auto undo = [window, added](const std::string &) {
		make_scene_current(window, added->sceneUuid);
		OBSSourceAutoRelease sceneSource = obs_get_source_by_uuid(added->sceneUuid.c_str());
		obs_scene_t *target = obs_scene_from_source(sceneSource);
		if (!target)
			return;
		obs_sceneitem_t *item = obs_scene_find_sceneitem_by_id(target, added->itemId);
		if (!item)
			return;
		// Has to come before the removal, because the item pointer is borrowed from the scene and
		// may be invalid afterwards.
		SceneItemPairs::instance()->groupItemsWithDualOutput(item, false);
		obs_sceneitem_remove(item);
	};
	auto redo = [window, added](const std::string &data) {
		// The add below targets the current scene, so the recorded scene must be made current
		// first.
		make_scene_current(window, added->sceneUuid);
		OBSSourceAutoRelease sceneSource = obs_get_source_by_uuid(added->sceneUuid.c_str());
		OBSSourceAutoRelease source = obs_get_source_by_uuid(added->sourceUuid.c_str());
		obs_scene_t *target = obs_scene_from_source(sceneSource);
		if (!target || !source)
			return;
		const bool visible = nlohmann::json::parse(data, nullptr, false).value("visible", true);
		obs_sceneitem_t *item = nullptr;
		add_existing_source(window, source, visible, false, nullptr, nullptr, nullptr, nullptr, &item);
		// The fresh item has a new id. Putting the old one back keeps other recorded steps that
		// name this item by id working.
		added->itemId = restore_item_id(target, item, added->itemId);
		SceneItemPairs::instance()->refreshCurrentSceneMapping();
	};

	undoStack.add_action(lookup_text("Undo.Add").arg(name), undo, redo, undoData, redoData, false);
}

void OBSBasicSourceSelect::recordAddNew(bool visible)
{
	OBSSceneAutoRelease scene = main ? main->GetCurrentScene() : OBSSceneAutoRelease();
	if (!scene || !newSource)
		return;

	auto added = std::make_shared<AddedItem>();
	added->sceneUuid = obs_source_get_uuid(obs_scene_get_source(scene));
	added->sourceUuid = obs_source_get_uuid(newSource);
	{
		// This lookup returns a counted item, unlike the borrowed pointers elsewhere, so it is
		// released at the end of the block.
		OBSSceneItemAutoRelease item = obs_scene_sceneitem_from_source(scene, newSource);
		added->itemId = item ? obs_sceneitem_get_id(item) : 0;
	}

	const std::string undoData = nlohmann::json{{"scene_uuid", added->sceneUuid},
						    {"source_uuid", added->sourceUuid},
						    {"name", obs_source_get_name(newSource)}}
					     .dump();
	const std::string redoData = nlohmann::json{
		{"id", id},
		{"item_id", added->itemId},
		{"name", sourceName->text().toStdString()},
		{"visible", visible}}.dump();
	QPointer<OBSBasic> window = main;

	auto undo = [window, added](const std::string &) {
		OBSSourceAutoRelease source = obs_get_source_by_uuid(added->sourceUuid.c_str());
		// Removes the source itself and not just one scene item, so it disappears from every scene
		// that uses it.
		if (source)
			obs_source_remove(source);
		make_scene_current(window, added->sceneUuid);
	};
	auto redo = [window, added](const std::string &data) {
		make_scene_current(window, added->sceneUuid);
		const nlohmann::json args = nlohmann::json::parse(data, nullptr, false);
		// Parsing is set not to throw. Malformed text yields a discarded value, which is not an
		// object and ends the redo here.
		if (!args.is_object())
			return;
		const std::string typeId = args.value("id", std::string());
		const std::string name = args.value("name", std::string());
		OBSSource created;
		if (!add_new_source(window, nullptr, typeId.c_str(), name.c_str(), args.value("visible", true),
				    created))
			return;
		// Redo creates a different source with its own UUID. Without this update the next undo
		// would look for the source that was already removed.
		added->sourceUuid = obs_source_get_uuid(created);
		OBSSourceAutoRelease sceneSource = obs_get_source_by_uuid(added->sceneUuid.c_str());
		obs_scene_t *target = obs_scene_from_source(sceneSource);
		if (target) {
			OBSSceneItemAutoRelease item = obs_scene_sceneitem_from_source(target, created);
			added->itemId = restore_item_id(target, item, added->itemId);
		}
		SceneItemPairs::instance()->refreshCurrentSceneMapping();
	};

	undoStack.add_action(lookup_text("Undo.Add").arg(sourceName->text()), undo, redo, undoData, redoData, false);
}

// Creates the source, places it in the current scene and hands a counted reference back through
// newSource. It returns false, leaving newSource untouched, when there is no scene, the name is
// refused or creation fails.
bool add_new_source(OBSBasic *main, QWidget *parent, const char *id, const char *name, bool visible,
		    OBSSource &newSource)
{
	OBSSceneAutoRelease scene = main ? main->GetCurrentScene() : OBSSceneAutoRelease();
	if (!scene || !id || !name)
		return false;

	// The check and its message apply only when there is a dialog to show them over. Redo passes a
	// null parent and goes straight to creation.
	if (parent && source_name_taken(name)) {
		message_box_information(parent, lookup_text("Alert.Title"), lookup_text("NameExists.Text"));
		return false;
	}

	OBSSourceAutoRelease source = obs_source_create(versioned_id(id), name, nullptr, nullptr);
	if (!source)
		return false;
	if (same_id(id, "velto_zibbo_sponsor")) {
		if (OBSBasic *studio = studio_window())
			studio->setZibboSponsorSourceSetting(source);
	}

	SourceAddRecord record;
	record.source = source;
	record.visible = visible;
	// Placement is worked out before the scene update, because the callback only applies what the
	// record already contains. Measuring the preview reads widgets, so this belongs on the UI
	// thread.
	set_default_placement(record, id, preview_size(main));
	run_scene_update(scene, record);

	// The assignment takes a reference of its own, so the source outlives the local wrapper that
	// releases the creation reference.
	newSource = source.Get();
	// Monitor only means the user hears the source while its audio stays out of the stream and
	// recording.
	if (obs_source_get_output_flags(source) & OBS_SOURCE_MONITOR_BY_DEFAULT)
		obs_source_set_monitoring_type(source, OBS_MONITORING_TYPE_MONITOR_ONLY);
	return true;
}

// Adds the given source, or a copy of it, to the current scene. Null transform, crop or blend
// pointers leave those settings at their defaults. The item written to newItem is borrowed from
// the scene, and newItem is not written on an early return, so callers should start it at null.
void add_existing_source(OBSBasic *main, obs_source_t *source, bool visible, bool duplicate,
			 const obs_transform_info *transform, const obs_sceneitem_crop *crop,
			 const obs_blending_method *blendMethod, const obs_blending_type *blendMode,
			 obs_sceneitem_t **newItem)
{
	OBSSceneAutoRelease scene = main ? main->GetCurrentScene() : OBSSceneAutoRelease();
	if (!scene || !source)
		return;

	// Declared outside the block so that the copy's reference lasts until the scene item holds its
	// own. Inside the block it would be released before the source is used.
	OBSSourceAutoRelease copy;
	if (duplicate) {
		char *name = unique_duplicate_name(obs_source_get_name(source), "%s %d");
		copy = obs_source_duplicate(source, name, false);
		bfree(name);
		if (!copy)
			return;
		source = copy;
	}

	SourceAddRecord record;
	record.source = source;
	record.visible = visible;
	record.transform = transform;
	record.crop = crop;
	record.blendMethod = blendMethod;
	record.blendMode = blendMode;
	set_default_placement(record, obs_source_get_id(source), preview_size(main));
	run_scene_update(scene, record);
	if (newItem)
		*newItem = record.item;
}

void add_existing_source_by_name(OBSBasic *main, const char *name, bool visible, bool duplicate,
				 const obs_transform_info *transform, const obs_sceneitem_crop *crop,
				 const obs_blending_method *blendMethod, const obs_blending_type *blendMode,
				 obs_sceneitem_t **newItem)
{
	OBSSourceAutoRelease source = obs_get_source_by_name(name);
	if (source)
		add_existing_source(main, source, visible, duplicate, transform, crop, blendMethod, blendMode, newItem);
}

// Takes over both weak references in the record and releases them on every path, even when the
// source is already gone. The caller must not release or reuse them afterwards.
void paste_copied_source(OBSBasic *main, CopiedSourceRecord record, bool duplicate)
{
	OBSSourceAutoRelease source = obs_weak_source_get_source(record.weakSource);
	if (source) {
		obs_sceneitem_t *item = nullptr;
		add_existing_source(main, source, record.visible, duplicate, &record.transform, &record.crop,
				    &record.blendMethod, &record.blendMode, &item);
		if (item && vto_is_dual_output_on()) {
			// The pairing is refreshed first so that the lookup below can find the partner of the
			// item just added.
			SceneItemPairs::instance()->refreshCurrentSceneMapping();
			OBSSceneItem twin = SceneItemPairs::instance()->getMappedSceneItem(item);
			if (twin && record.verticalWeakSource) {
				// Deferring makes the transform and the crop take effect as one update, with no
				// state in between where only one of them applies.
				obs_sceneitem_defer_update_begin(twin);
				obs_sceneitem_set_info2(twin, &record.verticalTransform);
				obs_sceneitem_set_crop(twin, &record.verticalCrop);
				obs_sceneitem_defer_update_end(twin);
				obs_sceneitem_set_blending_method(twin, record.verticalBlendMethod);
				obs_sceneitem_set_blending_mode(twin, record.verticalBlendMode);
				vto_sceneitem_set_visible(twin, record.verticalVisible);
			}
		}
	}
	obs_weak_source_release(record.weakSource);
	obs_weak_source_release(record.verticalWeakSource);
}

// Returns a string the caller must release with bfree, whether or not the name had to change. The
// format must take a string and then an integer: with "%s %d", "Cam" becomes "Cam 2", or "Cam 3"
// if that is taken too.
char *unique_duplicate_name(const char *name, const char *format)
{
	if (!source_name_taken(name))
		return bstrdup(name);
	for (int n = 2;; ++n) {
		struct dstr candidate = {};
		dstr_printf(&candidate, format, name, n);
		if (!source_name_taken(candidate.array))
			return candidate.array;
		dstr_free(&candidate);
	}
}

// Scene update callback that applies the record to a new item. If the scene refuses the source,
// record->item is not set, which is how callers learn of the failure.
void add_source_to_scene(void *data, obs_scene_t *scene)
{
	auto *record = static_cast<SourceAddRecord *>(data);
	obs_sceneitem_t *item = obs_scene_add(scene, record->source);
	if (!item)
		return;
	// The default placement goes first so that a transform supplied by the caller, as when
	// pasting, overrides it.
	if (record->useOwnTransform)
		obs_sceneitem_set_info2(item, &record->ownTransform);
	if (record->transform)
		obs_sceneitem_set_info2(item, record->transform);
	if (record->crop)
		obs_sceneitem_set_crop(item, record->crop);
	if (record->blendMethod)
		obs_sceneitem_set_blending_method(item, *record->blendMethod);
	if (record->blendMode)
		obs_sceneitem_set_blending_mode(item, *record->blendMode);
	obs_sceneitem_set_visible(item, record->visible);
	if (record->atBottom)
		obs_sceneitem_set_order(item, OBS_ORDER_MOVE_BOTTOM);
	record->item = item;
}

// Fills in the starting position and scale for certain source types; other types keep what the
// record already has. The source must be set in the record first, since its size is read here.
void set_default_placement(SourceAddRecord &record, const char *id, QSize previewSize)
{
	if (!id || !record.source)
		return;

	// A virtual background stands behind what the scene shows.
	if (same_id(id, "velto_background_template_source")) {
		record.atBottom = true;
		return;
	}
	uint32_t alignment = 0;
	double targetWidth = 0.0;
	if (same_id(id, "velto_chatv2_source")) {
		alignment = OBS_ALIGN_LEFT | OBS_ALIGN_TOP;
	} else if (same_id(id, "velto_audio_visualizer_source")) {
		alignment = OBS_ALIGN_LEFT | OBS_ALIGN_TOP;
		// A width in preview pixels rather than canvas pixels, so the source looks equally wide on
		// screen whatever the canvas resolution.
		targetWidth = 210.0;
	} else if (same_id(id, "velto_mobile") || same_id(id, "velto_timer_source") ||
		   same_id(id, "velto_viewer_count_source") || same_id(id, "velto_text_motion_source") ||
		   same_id(id, "velto_zibbo_sponsor")) {
		alignment = OBS_ALIGN_CENTER;
	} else {
		return;
	}

	obs_video_info ovi = {};
	obs_get_video_info(&ovi);
	const double baseWidth = ovi.base_width;
	const double baseHeight = ovi.base_height;
	const double sw = obs_source_get_width(record.source);
	const double sh = obs_source_get_height(record.source);

	record.useOwnTransform = true;
	// With a 960 wide preview of a 1920 canvas, 210 becomes 210 / 960 * 1920 = 420 canvas units. A
	// hidden preview has width 0, and the source then keeps its own width.
	double w = targetWidth > 0.0 && previewSize.width() != 0 ? targetWidth / previewSize.width() * baseWidth : sw;
	double h = sh;
	// The height follows the width to keep the proportions: an 800x200 source at width 420 gets
	// 200 * 420 / 800 = 105. The check avoids dividing by a zero width.
	if (targetWidth > 0.0)
		h = sw > 1e-6 ? sh * w / sw : sh;

	obs_transform_info &info = record.ownTransform;
	info.alignment = alignment;
	// OBS_ALIGN_CENTER is 0, so this separates the two anchors. With top left, pos is the corner
	// and half the size is subtracted: 420x105 on 1920x1080 lands at 750, 487.5. With centre, pos
	// is simply the middle of the canvas.
	if (alignment != 0) {
		info.pos.x = float(baseWidth / 2.0 - w / 2.0);
		info.pos.y = float(baseHeight / 2.0 - h / 2.0);
	} else {
		info.pos.x = float(baseWidth / 2.0);
		info.pos.y = float(baseHeight / 2.0);
	}
	// A source may report no size yet. Its scale then stays as the record had it, instead of
	// becoming a division by zero.
	if (sw > 0.0 && sh > 0.0) {
		info.scale.x = float(w / sw);
		info.scale.y = float(h / sh);
	}
}
