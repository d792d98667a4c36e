/*
 * Brings scene collections into the collections folder and writes them out of it, and asks for the
 * names and paths this takes. An import turns the chosen file into one JSON document, finds a free
 * name and file for it, writes it, lists it in the views and, unless told not to, switches to it.
 * An export saves the project, reads the collection's file back from disk, sorts its sources and
 * writes the result to the chosen path. Paths that end in .overlay branch off to the package
 * functions. Both dialogs start in a folder that the import remembers.
 */
#include "window-basic-main.hpp"

#include "common/VTONameDialog.h"
#include "config-paths.hpp"
#include "importers/importers.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "qt-wrappers.hpp"
#include "scene-collection/VTOImporter.h"
#include "scene-collection/VTOSceneCollectionManagement.h"
#include "scene-collection/scene-collection-files.hpp"
#include "scene-collection/scene-collection-view.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/vto-obs.h>

#include <nlohmann/json.hpp>

#include <util/base.h>
#include <util/dstr.h>
#include <util/platform.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fstream>
#include <utility>

namespace {

constexpr const char *k_frame_module = "main/main-frame";
constexpr const char *k_menu_module = "main/main-menu";

// A local static is built on first use, so the function can be set at any time without depending
// on the order in which globals are built. While it is empty, the normal dialogs are used.
OBSBasic::SceneCollectionFileAsk &file_ask()
{
	static OBSBasic::SceneCollectionFileAsk ask;
	return ask;
}

// An empty result means that nothing was chosen, and both callers then return. A function that is
// set replaces the open and the save dialog alike; save tells it which one is wanted.
QString ask_for_file(QWidget *parent, const QString &title, const QString &start, const QString &filter, bool save)
{
	if (const auto &ask = file_ask())
		return ask(parent, title, start, filter, save);
	return save ? save_file_dialog(parent, title, start, filter) : open_file_dialog(parent, title, start, filter);
}

const char *name_dialog_title(OBSBasic::SceneCollectionNameKind kind)
{
	switch (kind) {
	case OBSBasic::SceneCollectionNameKind::Copy:
		return "Basic.Main.CopySceneCollection.Title";
	case OBSBasic::SceneCollectionNameKind::Rename:
		return "Basic.Main.RenameSceneCollection.Title";
	// Add leaves the switch for the return below, which also gives a value outside the enum a
	// title.
	case OBSBasic::SceneCollectionNameKind::Add:
		break;
	}
	return "Basic.Main.AddSceneCollection.Title";
}

// A collection document: one JSON object with its "sources" list. Null when
// the file holds anything else.
nlohmann::json read_collection_document(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return nullptr;
	// With exceptions turned off, malformed text gives a discarded value. That is not an object,
	// so the next test catches it, and contains() and the index are reached only for real objects.
	nlohmann::json doc = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
	if (!doc.is_object() || !doc.contains("sources") || !doc["sources"].is_array())
		return nullptr;
	return doc;
}

// Sources in the order of their names, case ignored, as people look them up.
void sort_sources_by_name(nlohmann::json &doc)
{
	nlohmann::json &sources = doc["sources"];
	// Stable, so sources whose names differ only in case keep their order in the file: "cam",
	// "Audio", "audio" becomes "Audio", "audio", "cam". An entry without a text name counts as
	// empty and sorts to the front.
	std::stable_sort(sources.begin(), sources.end(), [](const nlohmann::json &a, const nlohmann::json &b) {
		const auto name = [](const nlohmann::json &source) {
			return source.is_object() && source.contains("name") && source["name"].is_string()
				       ? source["name"].get<std::string>()
				       : std::string();
		};
		// The temporary strings live until the end of the full expression, so both c_str()
		// pointers hold during the comparison.
		return astrcmpi(name(a).c_str(), name(b).c_str()) < 0;
	});
}

} // namespace

void OBSBasic::SetSceneCollectionFileAsk(SceneCollectionFileAsk ask)
{
	file_ask() = std::move(ask);
}

// Cancelling returns false with name and file untouched. If no free file is found the result is
// also false, but name has been set by then, so callers may use the two only after true.
bool OBSBasic::askSceneCollectionName(QWidget *parent, std::string &name, std::string &file,
				      SceneCollectionNameKind kind, const QString &initialText)
{
	const QString title = lookup_text(name_dialog_title(kind));
	const QString label = lookup_text("Basic.Main.AddSceneCollection.Text");
	// An empty or taken name gives a warning and another round, which starts again from
	// initialText.
	for (;;) {
		std::string entered;
		if (!ask_for_name(parent, title, label, entered, initialText, 100))
			return false;
		// Cleaned before the tests: "  My   Show " becomes "My Show", so input of blanks alone
		// counts as empty and extra spaces do not get a duplicate past the name check.
		const std::string simplified = QString::fromStdString(entered).simplified().toStdString();
		if (simplified.empty()) {
			message_box_warning(parent, lookup_text("Alert.Title"), lookup_text("NoNameEntered.Text"));
			continue;
		}
		if (sceneCollectionNameExists(simplified.c_str())) {
			message_box_warning(parent, lookup_text("Alert.Title"), lookup_text("NameExists.Text"));
			continue;
		}
		name = simplified;
		return get_free_scene_collection_file(name.c_str(), file);
	}
}

void OBSBasic::on_actionImportSceneCollection_triggered_with_parent(QWidget *parent)
{
	if (lastSceneCollectionFolder.isEmpty())
		lastSceneCollectionFolder = QDir::homePath();
	QString filter = QStringLiteral("JSON Files (");
	// Gives "JSON Files (*.json *.psc *.bpres *.xml *.xconfig )"; Qt splits the patterns at the
	// blanks, so the last one does no harm.
	for (const char *extension : {".json", ".psc", ".bpres", ".xml", ".xconfig"})
		filter += QLatin1Char('*') + QLatin1String(extension) + QLatin1Char(' ');
	if (vto_get_design_mode())
		filter += QStringLiteral("*.overlay ");
	filter += QLatin1Char(')');
	const QString chosen = ask_for_file(parent, lookup_text("Basic.MainMenu.SceneCollection.Import"),
					    lastSceneCollectionFolder, filter, false);
	if (chosen.isEmpty())
		return;
	// Qt's file paths use forward slashes on each platform: "D:/shows/a.json" leaves "D:/shows" as
	// the next start folder.
	lastSceneCollectionFolder = chosen.left(chosen.lastIndexOf(QLatin1Char('/')));
	if (chosen.endsWith(QStringLiteral(".overlay"))) {
		importOverlayPackage(chosen);
		return;
	}
	importSceneCollectionFile(parent, chosen, SceneCollectionImportOrigin::FromFileDialog, false);
}

void OBSBasic::on_actionImportFromOtherSceneCollection_triggered()
{
	QWidget *parent = sceneCollectionView ? static_cast<QWidget *>(sceneCollectionView.get()) : this;
	VTOImporter importer(parent);
	if (importer.exec() != QDialog::Accepted)
		return;
	// The records are only added to the two lists; the current collection stays loaded.
	for (const VTOSceneCollectionData &record : importer.importedCollections()) {
		if (sceneCollectionView)
			sceneCollectionView->AddSceneCollectionItem(record.name, record.path, QString());
		if (VTOSceneCollectionManagement *popup = SceneCollectionManagement())
			popup->AddSceneCollectionItem(record.name, record.path);
	}
	importer.clearImportedCollections();
}

// Hands the kept message over once: the exchange leaves an empty string behind, so a second call
// returns nothing to show.
QString OBSBasic::TakeLaunchImportError()
{
	launchImportErrorKept = false;
	return std::exchange(launchImportError, QString());
}

// name goes in as the wanted one and comes out as the free one; path is set only when the result
// is true.
bool OBSBasic::makeImportedSceneCollectionFile(const QString &folder, QString &name, QString &path)
{
	const QString given = name;
	// The number is added to the given name and not to the last try. With "Show" and "Show (2)"
	// taken, the result is "Show (3)" and not "Show (2) (3)".
	for (int counter = 2; sceneCollectionNameExists(name.toUtf8().constData()); ++counter)
		name = given + QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')');

	std::string safe;
	if (!make_file_safe_name(name.toUtf8().constData(), safe)) {
		log_warn(false, k_menu_module, __FILE__, __LINE__, "Failed to create safe file name for '%s'",
			 vto_get_path_file_name(name).toUtf8().constData());
		return false;
	}
	// A free name does not ensure a free file, since different names may give the same file-safe
	// text; the file is therefore checked on its own.
	std::string free = (folder + QString::fromStdString(safe)).toStdString();
	get_closest_free_file_name(free, "json");
	path = QString::fromStdString(free);
	return true;
}

// Returns the path of the new file, or an empty string if no file was made. The origin decides how
// a failure is told and how the view is treated; noSwitch leaves the current collection loaded.
QString OBSBasic::importSceneCollectionFile(QWidget *parent, const QString &path, SceneCollectionImportOrigin origin,
					    bool noSwitch)
{
	const QString folder = scene_collections_folder();
	if (folder.isEmpty()) {
		log_warn(false, k_frame_module, __FILE__, __LINE__, "Failed to get scene collection config path");
		return {};
	}
	if (path.isEmpty()) {
		log_warn(false, k_frame_module, __FILE__, __LINE__, "Failed to get scene collection import file");
		return {};
	}

	const std::string source = QFileInfo(path).absoluteFilePath().toStdString();
	const std::string program = DetectImporterProgram(source);
	std::string collectionName = ReadCollectionName(source, program);
	// This text stands for a missing name, so it is emptied and not passed to the import as a real
	// one.
	if (collectionName == "Null")
		collectionName.clear();
	nlohmann::json doc;
	const ImportResult result = ImportCollection(source, collectionName, doc);
	// Success alone is not enough, because the name is written into doc below and that needs an
	// object.
	if (result != ImportResult::Success || !doc.is_object()) {
		const QString message =
			lookup_text(result == ImportResult::FileNotFound ? "Scene.Collection.Import.NotFound"
									 : "Scene.Collection.Import.Error");
		// At launch the message is kept for TakeLaunchImportError instead of being shown at once.
		// The export and template origins show nothing, so their callers have only the empty
		// result to go by.
		switch (origin) {
		case SceneCollectionImportOrigin::FromSecondInstance:
		case SceneCollectionImportOrigin::FromFileDialog:
			alert_warning(parent ? parent : this, lookup_text("Alert.title"), message);
			break;
		case SceneCollectionImportOrigin::FromLaunch:
			launchImportErrorKept = true;
			launchImportError = message;
			break;
		case SceneCollectionImportOrigin::FromExport:
		case SceneCollectionImportOrigin::FromSceneTemplate:
			break;
		}
		return {};
	}

	QString name = doc.contains("name") && doc["name"].is_string()
			       ? QString::fromStdString(doc["name"].get<std::string>())
			       : QString();
	QString target;
	if (!makeImportedSceneCollectionFile(folder, name, target))
		return {};

	// The name may have gained a number, so it goes back into the document to keep the file and
	// the lists in step.
	doc["name"] = name.toStdString();
	const std::string text = doc.dump();
	// The last argument leaves out the byte order mark. A failed write returns before the lists
	// are touched, so no entry names a file that was never written.
	if (!os_quick_write_utf8_file(target.toUtf8().constData(), text.data(), text.size(), false))
		return {};

	const bool outside = origin == SceneCollectionImportOrigin::FromLaunch ||
			     origin == SceneCollectionImportOrigin::FromSecondInstance;
	if (sceneCollectionView) {
		// The original path is handed on only when the file came from a launch or a second
		// instance.
		sceneCollectionView->AddSceneCollectionItem(name, target, outside ? path : QString());
		if (origin == SceneCollectionImportOrigin::FromSceneTemplate)
			sceneCollectionView->close();
	}
	if (sceneCollectionManagement)
		sceneCollectionManagement->AddSceneCollectionItem(name, target);
	if (!noSwitch)
		on_actionChangeSceneCollection_triggered(name, target, false);
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_LIST_CHANGED);
	return target;
}

void OBSBasic::exportSceneCollection(const QString &fileKey, QWidget *parent, bool reimport,
				     const std::function<void()> &done)
{
	// The export copies the file on disk and not the scenes in memory, so unsaved edits of the
	// current collection would be missing without this.
	SaveProjectImmediately();
	const QString folder = scene_collections_folder();
	if (folder.isEmpty()) {
		log_warn(false, k_menu_module, __FILE__, __LINE__, "Failed to get scene collection config path");
		return;
	}
	if (lastSceneCollectionFolder.isEmpty())
		lastSceneCollectionFolder = QDir::homePath();

	QString filter = QStringLiteral("VELTO Scene Collection (*.psc);;JSON Files (*.json)");
	if (vto_get_design_mode())
		filter += QStringLiteral(";;Overlay Files (*.overlay)");
	const QString target = ask_for_file(parent, lookup_text("Scene.Collection.Export"),
					    lastSceneCollectionFolder + QLatin1Char('/') + fileKey, filter, true);
	if (target.isEmpty())
		return;
	if (target.endsWith(QStringLiteral(".overlay"))) {
		// The package branch ends here: done is not called and nothing is imported again.
		exportOverlayPackage(target);
		return;
	}
	writeExportedSceneCollection(target, folder, fileKey, done, reimport);
}

void OBSBasic::writeExportedSceneCollection(const QString &path, const QString &folder, const QString &fileKey,
					    const std::function<void()> &done, bool reimport)
{
	// The exit may have begun while the file dialog was open; then nothing is written and done is
	// not called.
	if (vto_get_app_exiting())
		return;
	nlohmann::json doc = read_collection_document(folder + fileKey + QStringLiteral(".json"));
	if (doc.is_null()) {
		blog(LOG_WARNING, "No sources in exported scene collection");
		return;
	}
	sort_sources_by_name(doc);
	const std::string text = doc.dump(4);
	// Written through a temporary file that replaces the target when complete, with an earlier
	// target kept as .bak, so a failed write does not cost the user the older export.
	if (!os_quick_write_utf8_file_safe(path.toUtf8().constData(), text.data(), text.size(), false, "tmp", "bak")) {
		log_warn(false, k_menu_module, __FILE__, __LINE__, "Failed to export scene collection to %s",
			 vto_get_path_file_name(path).toUtf8().constData());
		alert_warning(this, lookup_text("Alert.Title"), lookup_text("Scene.Collection.Export.Failed"));
		return;
	}

	// Lists the export as a further collection under a free name, without switching to it. The
	// result is not checked, so done runs even if this import fails.
	if (reimport)
		importSceneCollectionFile(this, path, SceneCollectionImportOrigin::FromExport, true);
	// Calling an empty std::function throws, and callers may pass none.
	if (done)
		done();
}
