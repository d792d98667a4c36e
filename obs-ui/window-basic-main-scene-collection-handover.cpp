/*
 * Opens a scene collection file that was handed over at launch or by a second instance of the
 * program. The file is tried in a fixed order: as a file of the scenes folder, as a collection
 * already linked to that path, as one with the same name and content, and last as an import. A
 * second instance's path arrives through shared memory and is stored in the application's
 * startupSceneCollectionFile, from where both ways continue alike. The origin decides whether a
 * collection is loaded directly or switched to, and whether a failed import falls back to the
 * default file.
 */
#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "scene-collection-texts.hpp"
#include "scene-collection/VTOSceneCollectionManagement.h"
#include "scene-collection/VTOVeltoShareMemory.h"
#include "scene-collection/scene-collection-files.hpp"
#include "scene-collection/scene-collection-handover.hpp"
#include "scene-collection/scene-collection-view.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOMenuPushButton.h>
#include <libwidgetkit/VTOViews.h>

#include <nlohmann/json.hpp>

#include <QCryptographicHash>

namespace {

constexpr const char *k_handover_frame_module = "main/main-frame";

std::string handover_configured(const char *key)
{
	config_t *global = global_config();
	const char *value = global ? config_get_string(global, "Basic", key) : nullptr;
	return value ? value : "";
}

// A name outside the folder that merely contains its text is not in it.
bool lies_in_scenes_folder(const QString &path)
{
	// canonicalPath resolves links and is empty for a folder that does not exist. Without the
	// check below, two missing folders would compare equal.
	const QString folder = QDir(scene_collections_folder()).canonicalPath();
	if (folder.isEmpty() || path.isEmpty())
		return false;
	// Compares the parent folder itself, so a file in a subfolder, or in "scenes-old" beside
	// "scenes", does not count.
	return QDir(QFileInfo(path).absolutePath()).canonicalPath() == folder;
}

} // namespace

// Gives the hash as hex text, or an empty string when the file cannot be opened or read. The
// device is hashed directly, without loading the whole file into one buffer.
QString fileContentMd5(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return {};
	QCryptographicHash hash(QCryptographicHash::Md5);
	if (!hash.addData(&file))
		return {};
	return QString::fromLatin1(hash.result().toHex());
}

// True means that the file lies in the folder, also when its conversion failed. The path is
// replaced only after a successful conversion, so the caller can load it either way.
bool OBSBasic::adoptScenesFolderFile(QString &path)
{
	if (!lies_in_scenes_folder(path))
		return false;
	// Only an export is turned into a collection file; a ".json" here is one already.
	if (path.endsWith(QStringLiteral(".psc"), Qt::CaseInsensitive)) {
		QString newName;
		QString newPath;
		if (convertSceneCollectionFileToJson(path, newName, newPath))
			path = newPath;
	}
	return true;
}

// Not found is a default record with an empty name, which is what the caller tests. The paths are
// compared as exact text.
VTOSceneCollectionData OBSBasic::findSceneCollectionByUserLocalPath(const QString &path) const
{
	if (!sceneCollectionView || path.isEmpty())
		return {};
	for (const VTOSceneCollectionData &record : sceneCollectionView->GetSceneCollectionList())
		if (record.userLocalPath == path)
			return record;
	return {};
}

// The first record of that name decides. The hashes cover the raw bytes, so a collection saved
// differently since its import no longer matches.
bool OBSBasic::isSameSceneCollectionContent(const QString &name, const QString &path) const
{
	if (!sceneCollectionView || path.isEmpty())
		return false;
	for (const VTOSceneCollectionData &record : sceneCollectionView->GetSceneCollectionList())
		if (record.name == name)
			return fileContentMd5(path) == fileContentMd5(record.path);
	return false;
}

// Links a collection to the user's own file, by which findSceneCollectionByUserLocalPath
// recognises it when the same path is opened again.
void OBSBasic::setSceneCollectionUserLocalPath(const QString &name, const QString &path)
{
	if (sceneCollectionView && !name.isEmpty() && !path.isEmpty())
		sceneCollectionView->SetUserLocalPath(name, path);
}

void OBSBasic::openLauncherCollection(const QString &name, const QString &path, SceneCollectionImportOrigin origin)
{
	if (origin != SceneCollectionImportOrigin::FromLaunch) {
		on_actionChangeSceneCollection_triggered(name, path, false);
		return;
	}
	// Nothing is loaded yet at launch: a switch would save an empty collection over the configured one.
	Load(path.toUtf8().constData(), false);
	// Read after the load, because LoadData writes the name found in the file into the settings;
	// the title shows that one rather than the argument.
	const QString current = QString::fromStdString(handover_configured("SceneCollection"));
	if (sceneCollectionTitle)
		sceneCollectionTitle->setText(current);
	if (sceneCollectionManagement)
		sceneCollectionManagement->SetCurrentSceneCollectionItem(current, path);
	if (sceneCollectionView)
		sceneCollectionView->SetCurrentSceneCollectionItem(current, path);
}

void OBSBasic::loadLauncherSceneCollection(const QString &defaultPath, SceneCollectionImportOrigin origin)
{
	auto *app = App();
	const QString launcher = app ? app->startupSceneCollectionFile : QString();
	const bool running = origin == SceneCollectionImportOrigin::FromSecondInstance;
	// Without a file from the launcher the default one is simply loaded.
	if (launcher.isEmpty()) {
		Load(defaultPath.toUtf8().constData(), false);
		return;
	}

	QString adopted = launcher;
	if (adoptScenesFolderFile(adopted)) {
		// What is open now is kept before another file takes its place.
		if (running)
			SaveProjectImmediately();
		Load(adopted.toUtf8().constData(), false);
		return;
	}

	const VTOSceneCollectionData known = findSceneCollectionByUserLocalPath(launcher);
	// A known path opens the existing collection instead of importing a second one.
	if (!known.name.isEmpty()) {
		openLauncherCollection(known.name, known.path, origin);
		return;
	}

	QFile file(launcher);
	if (file.open(QIODevice::ReadOnly)) {
		// Parsing runs with exceptions off: malformed text gives a value that is not an object,
		// the name stays empty and the file goes on to the import.
		const nlohmann::json doc = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
		file.close();
		const QString name = doc.is_object() && doc.contains("name") && doc["name"].is_string()
					     ? QString::fromStdString(doc["name"].get<std::string>())
					     : QString();
		// Same name and same bytes as a listed collection: the path is linked to it and no copy is
		// imported.
		if (!name.isEmpty() && isSameSceneCollectionContent(name, launcher)) {
			setSceneCollectionUserLocalPath(name, launcher);
			openLauncherCollection(name, GetSceneCollectionPathByName(name), origin);
			return;
		}
	}

	const QString imported = importSceneCollectionFile(this, launcher, origin, !running);
	// At launch something has to be open, so the default is loaded. In a running window the open
	// collection stays.
	if (imported.isEmpty()) {
		if (!running)
			Load(defaultPath.toUtf8().constData(), false);
		return;
	}
	if (!running && sceneCollectionView) {
		// The import returned a path, so the record is looked up by path. The loop ends right
		// after opening, since that also changes the view's current item.
		for (const VTOSceneCollectionData &record : sceneCollectionView->GetSceneCollectionList())
			if (record.path == imported) {
				openLauncherCollection(record.name, imported, origin);
				break;
			}
	}
}

void OBSBasic::openHandedOverSceneCollection()
{
	// Leaves before the shared memory is read or emptied.
	if (vto_has_modal_view()) {
		log_info(false, k_handover_frame_module, __FILE__, __LINE__, "There was a modal view in main window");
		return;
	}
	QString path = VTOVeltoShareMemory::instance()->tryGetMemory();
	if (path.isEmpty()) {
		log_info(false, k_handover_frame_module, __FILE__, __LINE__, "VELTO wakeup with none psc path");
		return;
	}
	log_info(false, k_handover_frame_module, __FILE__, __LINE__, "VELTO wakeup with psc name:%s",
		 vto_get_path_file_name(path).toUtf8().constData());
	// Brings the path to Qt's form with forward slashes before it is stored and compared.
	path.replace(QLatin1Char('\\'), QLatin1Char('/'));
	if (auto *app = App())
		app->startupSceneCollectionFile = path;
	// Empties the shared memory, so that a later wakeup without a file ends in the branch above
	// rather than opening this one again.
	VTOVeltoShareMemory::sendFilePathToSharedMemeory(QString());

	const bool inFolder = lies_in_scenes_folder(path);
	const QString folder = scene_collections_folder();
	// Built before the load, as the settings may name another collection afterwards.
	const QString configuredFile =
		folder + QString::fromStdString(handover_configured("SceneCollectionFile")) + QStringLiteral(".json");
	loadHandedOverCollection(configuredFile);

	// For a file of the folder loadLauncherSceneCollection calls Load directly and leaves the
	// lists alone, so they are updated here.
	if (inFolder) {
		// The settings are read again because the load has written the name and key of the
		// collection now open.
		const QString name = QString::fromStdString(handover_configured("SceneCollection"));
		const QString current = folder + QString::fromStdString(handover_configured("SceneCollectionFile")) +
					QStringLiteral(".json");
		// A file dropped into the folder by hand is new to the lists.
		if (sceneCollectionView && sceneCollectionView->GetSceneCollectionIndex(name, current) < 0) {
			sceneCollectionView->AddSceneCollectionItem(name, current, QString());
			if (sceneCollectionManagement)
				sceneCollectionManagement->AddSceneCollectionItem(name, current);
		}
		if (sceneCollectionView)
			sceneCollectionView->SetCurrentSceneCollectionItem(name, current);
		if (sceneCollectionManagement)
			sceneCollectionManagement->SetCurrentSceneCollectionItem(name, current);
		if (sceneCollectionTitle)
			sceneCollectionTitle->setText(name);
	}
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_LIST_CHANGED);
}

// Loads with dual output data in use, since dualOutputOff is false.
void OBSBasic::loadProfile(const char *defaultFile, const char *, int)
{
	Load(defaultFile, false);
}

void OBSBasic::loadHandedOverCollection(const QString &file)
{
	loadLauncherSceneCollection(file, SceneCollectionImportOrigin::FromSecondInstance);
}
