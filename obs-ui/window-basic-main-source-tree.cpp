// What the sources list asks of the main window.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "window-basic-preview.hpp"
#include "window-basic-source-select.hpp"

#include "VTOAddSourceView.h"
#include "VTOBasic.h"

#include <libbasekit/basekit.h>

#include <libobs-vto/vertical-canvas.h>

#include <QTimer>

void OBSBasic::UpdateContextBarDeferred(bool force)
{
	(void)force;
	if (contextBarUpdatePending)
		return;
	contextBarUpdatePending = true;
	QTimer::singleShot(0, this, [this] {
		contextBarUpdatePending = false;
		++contextBarUpdates;
		// TODO(OBSBasic context bar): the per-source toolbar of the selected source
	});
}

OBSBasicPreview *OBSBasic::VerticalDisplay() const
{
	return verticalDisplay.data();
}

void OBSBasic::RefreshEditMenu()
{
	UpdateEditMenu();
}

void OBSBasic::OpenSourceProperties(obs_source_t *source, bool fromContextBar)
{
	(void)fromContextBar;
	CreatePropertiesWindow(source, 0);
}

void OBSBasic::AddSource(const char *id)
{
	if (!id || !*id)
		return;
	VTOBasic *studio = VTOBasic::instance();
	if (studio && studio->showStickerPickerForSourceId(id))
		return;

	OBSSource created;
	if (OBSBasicSourceSelect::Run(this, id, &created) == QDialog::Accepted) {
		if (studio)
			studio->logUserAddSource(id);
		// TODO(vto_send_analog): type 4 with {"sourceType": source_icon_type_name(id), "item": "", "detail": ""}
	}

	// Whatever the dialog returned, a source it made is new and gets its properties.
	if (!created || strcmp(id, "group") == 0 || !obs_source_configurable(created))
		return;
	if (obs_source_get_output_flags(created) & OBS_SOURCE_CAP_DONT_SHOW_PROPERTIES)
		return;
	CreatePropertiesWindow(created, 1);
}

void OBSBasic::on_actionAddSource_triggered()
{
	const QString id = VTOAddSourceView::ChooseSourceType(this);
	if (vto_get_app_exiting() || id.isEmpty())
		return;
	AddSource(id.toUtf8().constData());
}

bool OBSBasic::QueryRemoveSource(const QList<OBSSceneItem> &items)
{
	if (items.isEmpty())
		return false;
	QString text;
	if (items.size() == 1)
		text = lookup_text("ConfirmRemove.Text")
			       .arg(QString::fromUtf8(obs_source_get_name(obs_sceneitem_get_source(items.front()))));
	else
		text = lookup_text("ConfirmRemove.TextMultiple").arg(items.size());
	return message_box_question(this, lookup_text("ConfirmRemove.Title"), text) == QMessageBox::Yes;
}

namespace {

struct SavedItem {
	std::string name;
	bool visible = true;
	bool locked = false;
	vec2 pos{};
};

// Puts the scene's items back as a BackupScene snapshot has them; sources
// gone since are loaded again from the snapshot.
void restore_scene_backup(const std::string &json)
{
	OBSDataAutoRelease data = obs_data_create_from_json(json.c_str());
	OBSDataArrayAutoRelease array = obs_data_get_array(data, "array");
	const size_t count = obs_data_array_count(array);
	if (count == 0)
		return;
	std::vector<OBSSource> loaded;
	for (size_t i = 0; i + 1 < count; ++i) {
		OBSDataAutoRelease entry = obs_data_array_item(array, i);
		OBSSourceAutoRelease existing = obs_get_source_by_name(obs_data_get_string(entry, "name"));
		if (!existing) {
			OBSSourceAutoRelease made = obs_load_source(entry);
			loaded.emplace_back(made.Get());
		}
	}
	OBSDataAutoRelease sceneEntry = obs_data_array_item(array, count - 1);
	OBSSourceAutoRelease sceneSource = obs_get_source_by_name(obs_data_get_string(sceneEntry, "name"));
	obs_scene_t *scene = obs_scene_from_source(sceneSource);
	if (!scene)
		return;

	OBSDataAutoRelease settings = obs_data_get_obj(sceneEntry, "settings");
	OBSDataArrayAutoRelease savedItems = obs_data_get_array(settings, "items");
	std::vector<SavedItem> wanted;
	for (size_t i = 0; i < obs_data_array_count(savedItems); ++i) {
		OBSDataAutoRelease item = obs_data_array_item(savedItems, i);
		SavedItem saved;
		saved.name = obs_data_get_string(item, "name");
		saved.visible = obs_data_get_bool(item, "visible");
		saved.locked = obs_data_get_bool(item, "locked");
		obs_data_get_vec2(item, "pos", &saved.pos);
		wanted.push_back(std::move(saved));
	}

	std::vector<OBSSceneItem> present;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
			return true;
		},
		&present);
	for (OBSSceneItem &item : present)
		obs_sceneitem_remove(item);
	for (const SavedItem &saved : wanted) {
		OBSSourceAutoRelease source = obs_get_source_by_name(saved.name.c_str());
		if (!source)
			continue;
		obs_sceneitem_t *item = obs_scene_add(scene, source);
		obs_sceneitem_set_visible(item, saved.visible);
		obs_sceneitem_set_locked(item, saved.locked);
		obs_sceneitem_set_pos(item, &saved.pos);
	}
}

} // namespace

void OBSBasic::CreateSceneUndoRedoAction(const QString &name, obs_data_t *undoData, obs_data_t *redoData)
{
	// TODO(OBSBasic undo): the full scene restore of the scene-collection loader (filters, transforms, groups)
	auto apply = [this](const std::string &json) {
		restore_scene_backup(json);
		QMetaObject::invokeMethod(
			this,
			[this] {
				if (SourceTree *tree = SourceList())
					tree->RefreshItems();
			},
			Qt::QueuedConnection);
	};
	undoStack.add_action(name, apply, apply, obs_data_get_json(undoData), obs_data_get_json(redoData), false);
}
