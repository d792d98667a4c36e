/*
 * Renames and removes scene collections, each a JSON file with an optional .bak copy beside it.
 * Both slots ignore an empty name or path and ask the user before they change anything. A rename
 * moves the files before it touches the config and the views; a removal takes the entry out of the
 * views first, then deletes the files and, if need be, loads a successor. The collection in use is
 * known by two texts in the global config, its name and its file key, which the slots compare with
 * and read again afterwards. The list and collection events go out last.
 */
#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "scene-collection-file.hpp"
#include "scene-collection-paste.hpp"
#include "scene-collection-texts.hpp"
#include "scene-collection/VTOSceneCollectionManagement.h"
#include "scene-collection/scene-collection-files.hpp"
#include "scene-collection/scene-collection-view.hpp"
#include "scene-list.hpp"
#include "scene-order.hpp"
#include "ui_OBSBasic.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOMenuPushButton.h>

#include <util/platform.h>

#include <cstring>

namespace {

constexpr const char *k_collection_commands_module = "main/scene-collection";
constexpr const char *k_collection_menu_module = "main/main-menu";
constexpr const char *k_collection_dashes = "------------------------------------------------";

// Returns a copy, since the pointer from config_get_string is only good until that value is set
// again. A missing config or value gives an empty string.
std::string configured_collection_text(const char *key)
{
	config_t *global = global_config();
	const char *value = global ? config_get_string(global, "Basic", key) : nullptr;
	return value ? value : "";
}

} // namespace

void OBSBasic::on_actionRenameSceneCollection_triggered(const QString &name, const QString &path)
{
	if (path.isEmpty() || name.isEmpty())
		return;
	const std::string oldKey = ExtractFileName(path.toStdString());
	QWidget *parent = sceneCollectionView ? static_cast<QWidget *>(sceneCollectionView.get()) : this;
	std::string newName;
	std::string newKey;
	// False means that the user cancelled or no free file was found; nothing has been touched yet.
	if (!askSceneCollectionName(parent, newName, newKey, SceneCollectionNameKind::Rename, name))
		return;

	const QString folder = scene_collections_folder();
	// Joined without a separator, so the folder text has to end in one.
	const QString newPath = folder + QString::fromStdString(newKey) + QStringLiteral(".json");
	const QByteArray oldFile = path.toUtf8();
	const QByteArray newFile = newPath.toUtf8();
	// The file moves first: a failed move must leave nothing naming a file that is not there.
	if (os_rename(oldFile.constData(), newFile.constData()) != 0) {
		log_warn(false, k_collection_commands_module, __FILE__, __LINE__,
			 "RenameCollection: Failed to rename file %s to %s",
			 vto_get_path_file_name(path).toUtf8().constData(),
			 vto_get_path_file_name(newPath).toUtf8().constData());
		alert_warning(parent, lookup_text("Alert.Title"), lookup_text("Scene.Collection.Rename.Failed"));
		return;
	}
	// The backup moves with the file: of a damaged file it is the last good
	// copy, which the next load of the collection falls back to.
	const QByteArray oldBackup = oldFile + ".bak";
	if (os_file_exists(oldBackup.constData()))
		os_rename(oldBackup.constData(), (newFile + ".bak").constData());
	// The name is also stored inside the document, so moving the file alone would leave the old
	// one there. If the file cannot be parsed, data is null, the contents stay as they are and the
	// rename goes on. The save keeps the file's previous contents as its .bak.
	if (OBSDataAutoRelease data = collection_in_file(newFile.toStdString())) {
		obs_data_set_string(data, "name", newName.c_str());
		obs_data_save_json_safe(data, newFile.constData(), "tmp", "bak");
	}
	os_unlink(oldFile.constData());
	os_unlink(oldBackup.constData());

	if (config_t *global = global_config()) {
		// Key and name must both match, so renaming a collection that is not in use leaves the
		// config alone.
		if (oldKey == configured_collection_text("SceneCollectionFile") &&
		    name.toStdString() == configured_collection_text("SceneCollection")) {
			config_set_string(global, "Basic", "SceneCollection", newName.c_str());
			set_collection_file_setting(global, newKey.c_str());
		}
	}
	// The scene order is addressed by file key and not by the shown name, so it has to follow the
	// change of key.
	SceneOrder::instance()->renameCollection(QString::fromStdString(oldKey), QString::fromStdString(newKey));

	const QString shownName = QString::fromStdString(newName);
	// The views find the entry by its old name and path, so both pairs are passed.
	if (sceneCollectionManagement)
		sceneCollectionManagement->RenameSceneCollectionItem(name, path, shownName, newPath);
	if (sceneCollectionView)
		sceneCollectionView->RenameSceneCollectionItem(name, path, shownName, newPath);
	// Read back from the config instead of using newName: after renaming a collection that is not
	// in use, the title must go on showing the current one.
	if (sceneCollectionTitle)
		sceneCollectionTitle->setText(QString::fromStdString(configured_collection_text("SceneCollection")));

	log_info(false, k_collection_menu_module, __FILE__, __LINE__, "%s", k_collection_dashes);
	log_info(false, k_collection_menu_module, __FILE__, __LINE__, "Renamed scene collection to '%s' (%s.json)",
		 newName.c_str(), newKey.c_str());
	log_info(false, k_collection_menu_module, __FILE__, __LINE__, "%s", k_collection_dashes);

	UpdateTitleBar();
	disable_collection_paste(*ui);
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_LIST_CHANGED);
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
}

void OBSBasic::on_actionRemoveSceneCollection_triggered(const QString &name, const QString &path)
{
	if (path.isEmpty() || name.isEmpty())
		return;
	QWidget *parent = sceneCollectionView ? static_cast<QWidget *>(sceneCollectionView.get()) : this;
	// As the delete button: the last collection stays, or nothing could be loaded after it.
	if (GetSceneCollections().size() <= 1) {
		alert_warning(parent, lookup_text("Alert.Title"), lookup_text("Scene.Collection.Remove.Last"));
		return;
	}
	const std::string key = ExtractFileName(path.toStdString());

	const QString message = lookup_text("ConfirmRemove.Text.title");
	const QString quoted = QLatin1Char('\'') + name + QLatin1Char('\'');
	auto *app = App();
	const bool korean = app && std::strcmp(app->GetLocale(), "ko-KR") == 0;
	// The two texts swap places for Korean, where the name comes before the phrase. For "Game",
	// other locales show the phrase and then 'Game', Korean shows 'Game' and then the phrase. Any
	// answer but Ok, closing the box included, leaves everything in place.
	if (alert_question(parent, lookup_text("Confirm"), korean ? quoted : message, korean ? message : quoted,
			   QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
			   QDialogButtonBox::NoButton) != QDialogButtonBox::Ok)
		return;

	// Sent while the entry and its files still exist, and also when the removed collection is not
	// the current one.
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING);
	// The entry must leave the view before the successor is chosen below: that choice takes the
	// first of the view's list, which could otherwise be the collection being removed.
	if (sceneCollectionView)
		sceneCollectionView->RemoveSceneCollectionItem(name, path);
	if (sceneCollectionManagement)
		sceneCollectionManagement->RemoveSceneCollectionItem(name, path);
	const QByteArray file = path.toUtf8();
	os_unlink(file.constData());
	// A backup left behind would serve as the fallback of a later collection that gets the same
	// file name.
	os_unlink((file + ".bak").constData());

	// Worked out before Load, because the configured texts are expected to name the successor
	// afterwards. A match of either text is enough here, while the rename asks for both.
	const bool wasCurrent = key == configured_collection_text("SceneCollectionFile") ||
				name.toStdString() == configured_collection_text("SceneCollection");
	if (wasCurrent && sceneCollectionView) {
		const VTOSceneCollectionList left = sceneCollectionView->GetSceneCollectionList();
		if (!left.isEmpty()) {
			// The removed one is gone: nothing of it is saved on the way out.
			Load(left.first().path.toUtf8().constData(), false);
			// ClearSceneData stops the thumbnail timer and takes the preview's draw callback off;
			// both are started again once the successor is in.
			if (OBSSceneList *list = SceneList())
				list->StartRefreshThumbnailTimer();
			AddPreviewDrawCallback();
		}
	}

	// Read after the possible load, so these name the successor if the current collection was
	// removed and the unchanged current one if another was. The views then mark that entry.
	const QString current = QString::fromStdString(configured_collection_text("SceneCollection"));
	const std::string currentKey = configured_collection_text("SceneCollectionFile");
	const QString currentPath =
		scene_collections_folder() + QString::fromStdString(currentKey) + QStringLiteral(".json");
	if (sceneCollectionTitle)
		sceneCollectionTitle->setText(current);
	if (sceneCollectionManagement)
		sceneCollectionManagement->SetCurrentSceneCollectionItem(current, currentPath);
	if (sceneCollectionView)
		sceneCollectionView->SetCurrentSceneCollectionItem(current, currentPath);

	log_info(false, k_collection_menu_module, __FILE__, __LINE__,
		 "Removed scene collection '%s' (%s.json), switched to '%s' (%s.json)", name.toUtf8().constData(),
		 key.c_str(), current.toUtf8().constData(), currentKey.c_str());
	log_info(false, k_collection_menu_module, __FILE__, __LINE__, "%s", k_collection_dashes);

	UpdateTitleBar();
	disable_collection_paste(*ui);
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_LIST_CHANGED);
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
}
