/*
 * Adds, duplicates and exports scene collections, and passes menu actions on to the methods that
 * do the work. AddSceneCollection is the centre: it settles a display name and a file key, saves
 * what is open, makes a default scene or a copy, saves again and then updates the view, the popup
 * and the title. The settings pair SceneCollection and SceneCollectionFile says which collection
 * is loaded, so the order of saves and of changes to that pair matters. Listeners told that a
 * change begins are told that it is over on success and on a failed copy alike.
 */
#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "config-paths.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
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
#include <obs-compat/obs-compat.h>

#include <util/platform.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char *k_files_module = "main/scene-collection";

enum class CollectionCopy { Loaded, Copied, Failed };

// A missing configuration and a missing key both give an empty string, since a std::string must
// not be built from null.
std::string configured_key(const char *key)
{
	config_t *global = global_config();
	const char *value = global ? config_get_string(global, "Basic", key) : nullptr;
	return value ? value : "";
}

// Name and file key are written together because CopyCollection compares them as a pair.
void set_configured_collection(const std::string &name, const std::string &file)
{
	if (config_t *global = global_config()) {
		config_set_string(global, "Basic", "SceneCollection", name.c_str());
		set_collection_file_setting(global, file.c_str());
	}
}

// The argument is a file key without folder or extension: "Live" gives the folder followed by
// "Live.json". No separator is added here, so the folder text has to end in one.
std::string collection_path(const std::string &file)
{
	return (scene_collections_folder() + QString::fromStdString(file) + QStringLiteral(".json")).toStdString();
}

// The scene order moves with the copy; a duplicate of the loaded collection
// becomes the loaded one without a file copy (the caller's save writes it),
// any other is copied and renamed in its file. A failed copy leaves nothing
// behind: no file, the scene order where it was.
CollectionCopy CopyCollection(const std::string &name, const std::string &file, const std::string &dupName,
			      const std::string &dupFile)
{
	SceneOrder *scenes = SceneOrder::instance();
	// Done before any file work, which is why the failure path below has to call it again with the
	// arguments swapped.
	scenes->renameCollection(QString::fromStdString(dupFile), QString::fromStdString(file));

	// Both parts must match. A collection that shares just its name or just its key with the
	// loaded one goes through the file copy below.
	if (dupFile == configured_key("SceneCollectionFile") && dupName == configured_key("SceneCollection")) {
		set_configured_collection(name, file);
		return CollectionCopy::Loaded;
	}

	const std::string from = collection_path(dupFile);
	const std::string to = collection_path(file);
	bool copied = os_copyfile(from.c_str(), to.c_str()) == 0;
	if (copied) {
		// The copied file still carries the name of its origin, so it is read back and renamed. A
		// copy that cannot be parsed counts as failed, like one that cannot be written.
		OBSDataAutoRelease data = collection_in_file(to);
		copied = data != nullptr;
		if (copied) {
			obs_data_set_string(data, "name", name.c_str());
			copied = obs_data_save_json_safe(data, to.c_str(), "tmp", "bak");
		}
		// Sits inside the branch of a successful os_copyfile, so a target is deleted just when
		// this call has written it.
		if (!copied)
			os_unlink(to.c_str());
	}
	if (!copied) {
		log_warn(false, k_files_module, __FILE__, __LINE__, "CopyCollection: Failed to copy file %s to %s",
			 vto_get_path_file_name(QString::fromStdString(from)).toUtf8().constData(),
			 vto_get_path_file_name(QString::fromStdString(to)).toUtf8().constData());
		scenes->renameCollection(QString::fromStdString(file), QString::fromStdString(dupFile));
		return CollectionCopy::Failed;
	}
	return CollectionCopy::Copied;
}

} // namespace

// Returns true once the collection is added, false when the name is taken, no file key is free,
// the dialog gives no name or the copy fails. A new collection with a name given skips the dialog.
// Otherwise the dialog asks, as Add for an empty name and as Copy for a duplicate, which passes
// the original's name.
bool OBSBasic::AddSceneCollection(bool create_new, QWidget *parent, const QString &name, const QString &dupName,
				  const QString &dupFile)
{
	std::string displayName;
	std::string file;
	if (create_new && !name.isEmpty()) {
		displayName = name.toStdString();
		if (sceneCollectionNameExists(displayName.c_str()))
			return false;
		if (!get_free_scene_collection_file(displayName.c_str(), file))
			return false;
	} else {
		const SceneCollectionNameKind kind =
			name.isEmpty() ? SceneCollectionNameKind::Add : SceneCollectionNameKind::Copy;
		if (!askSceneCollectionName(parent, displayName, file, kind, name))
			return false;
	}

	// Has to run while the settings and the engine still describe the collection that was open;
	// both can change further down.
	SaveProjectImmediately();
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING);

	// Tells whether the added collection is now the loaded one: true for a new one and for a
	// duplicate of the loaded one, false for a copy of another, which is listed without being
	// selected.
	bool current = true;
	if (create_new) {
		set_configured_collection(displayName, file);
		CreateDefaultScene(true);
		if (OBSSceneList *list = SceneList())
			list->StartRefreshThumbnailTimer();
		// The clearing took the preview's draw callback away; the helper adds
		// it back only where the display lacks it, so a frame is drawn once.
		AddPreviewDrawCallback();
	} else {
		const CollectionCopy copy =
			CopyCollection(displayName, file, dupName.toStdString(), dupFile.toStdString());
		if (copy == CollectionCopy::Failed) {
			// Listeners told of the change hear that it is over; nothing was added.
			OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
			alert_warning(parent ? parent : this, lookup_text("Alert.Title"),
				      lookup_text("Basic.Main.CopySceneCollection.Failed").arg(dupName));
			return false;
		}
		// Comes before the save below, so that a duplicate that became the loaded collection is
		// written with uuids of its own.
		RenewSourceUuids();
		current = copy == CollectionCopy::Loaded;
	}

	SaveProjectImmediately();

	const QString shownName = QString::fromStdString(displayName);
	const QString path = QString::fromStdString(collection_path(file));
	if (sceneCollectionView)
		sceneCollectionView->AddSceneCollectionItem(shownName, path, QString());
	if (sceneCollectionManagement)
		sceneCollectionManagement->AddSceneCollectionItem(shownName, path);
	if (current) {
		if (sceneCollectionManagement)
			sceneCollectionManagement->SetCurrentSceneCollectionItem(shownName, path);
		if (sceneCollectionView)
			sceneCollectionView->SetCurrentSceneCollectionItem(shownName, path);
		if (sceneCollectionTitle)
			sceneCollectionTitle->setText(shownName);
	}

	log_info(false, k_files_module, __FILE__, __LINE__, "Added scene collection '%s' (%s, %s.json)",
		 displayName.c_str(), create_new ? "clean" : "duplicate", file.c_str());
	log_info(false, k_files_module, __FILE__, __LINE__, "------------------------------------------------");

	UpdateTitleBar();
	disable_collection_paste(*ui);

	// The list event goes out first, then the event that closes the CHANGING sent above.
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_LIST_CHANGED);
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
	return true;
}

// Records the uuids, has libobs replace them, then pairs old and new by position: if sources[0]
// went from "a" to "x", the map holds "a" to "x".
void OBSBasic::RenewSourceUuids()
{
	// Strong references keep the sources alive, so index i means the same source before and after
	// the reset.
	std::vector<OBSSourceAutoRelease> sources;
	obs_enum_all_sources(
		[](void *param, obs_source_t *source) {
			// A source already being destroyed yields no reference and is left out of the map.
			if (obs_source_t *ref = obs_source_get_ref(source))
				static_cast<std::vector<OBSSourceAutoRelease> *>(param)->emplace_back(ref);
			return true;
		},
		&sources);
	// Copies of the text, because the reset replaces the strings the uuid pointers refer to.
	std::vector<std::string> before;
	before.reserve(sources.size());
	for (const OBSSourceAutoRelease &source : sources)
		before.emplace_back(obs_source_get_uuid(source));
	obs_reset_source_uuids();
	// The mixer's order is kept by uuid: it moves with them.
	std::map<std::string, std::string> renamed;
	for (size_t i = 0; i < sources.size(); ++i)
		renamed[before[i]] = obs_source_get_uuid(sources[i]);
	mixerOrder.renameUuids(renamed);
}

// Switches to the first listed collection of that name; an unknown name changes nothing.
void OBSBasic::SetCurrentSceneCollection(const QString &name)
{
	if (!sceneCollectionView)
		return;
	for (const VTOSceneCollectionData &record : sceneCollectionView->GetSceneCollectionList()) {
		if (record.name == name) {
			on_actionChangeSceneCollection_triggered(record.name, record.path, false);
			return;
		}
	}
}

// The stored path is cut down to the file key that CopyCollection expects, so a path ending in
// "Live.json" is passed as "Live".
void OBSBasic::on_actionDupSceneCollection_triggered(const QString &name, const QString &path)
{
	if (name.isEmpty() || path.isEmpty())
		return;
	// The name dialog belongs to the collection window where there is one, otherwise to the main
	// window.
	QWidget *parent = sceneCollectionView ? static_cast<QWidget *>(sceneCollectionView.get()) : this;
	AddSceneCollection(false, parent, name, name, QString::fromStdString(ExtractFileName(path.toStdString())));
}

void OBSBasic::on_actionNewSceneCollection_triggered()
{
	on_actionNewSceneCollection_triggered_with_parent(this);
}

void OBSBasic::on_actionNewSceneCollection_triggered_with_parent(QWidget *parent)
{
	AddSceneCollection(true, parent);
}

void OBSBasic::on_actionImportSceneCollection_triggered()
{
	on_actionImportSceneCollection_triggered_with_parent(this);
}

// Exports the loaded collection, as named by the settings.
void OBSBasic::on_actionExportSceneCollection_triggered()
{
	on_actionExportSceneCollection_triggered_with_path(
		QString::fromStdString(configured_key("SceneCollection")),
		QString::fromStdString(configured_key("SceneCollectionFile")), this);
}

// The file key alone picks the collection to export.
void OBSBasic::on_actionExportSceneCollection_triggered_with_path(const QString &, const QString &fileKey,
								  QWidget *parent)
{
	exportSceneCollection(fileKey, parent, true, {});
}
