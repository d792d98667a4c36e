/*
 * Keeps the scene collection window and the title's popup filled from the collection files, and
 * switches between collections. The widgets are made first; InitSceneCollections then fills the
 * view from the disk and the popup from the view, so the view's list is the one that lookups by
 * name and the popup follow. A user's switch passes through
 * on_actionChangeSceneCollection_triggered to switchSceneCollection, which saves what is open
 * before loading the next file. Turning dual output off takes the same inner path to load the
 * current collection again. One flag for each of these two entries stops it from being entered
 * twice.
 */
#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "frontend-api/OBSFrontendCallbacks.h"
#include "importers/importers.hpp"
#include "log/log-wrappers.hpp"
#include "scene-collection-paste.hpp"
#include "scene-collection-texts.hpp"
#include "scene-collection/VTOSceneCollectionManagement.h"
#include "scene-collection/scene-collection-files.hpp"
#include "scene-collection/scene-collection-view.hpp"
#include "scene-list.hpp"
#include "ui_OBSBasic.h"

#include <host-api/frontend-events.h>
#include <libwidgetkit/VTOMenuPushButton.h>

#include <QMenu>
#include <QWidgetAction>

#include <algorithm>

namespace {

constexpr const char *k_collection_module = "main/scene-collection";
constexpr const char *k_menu_module = "main/main-menu";

// A copy of the two settings that together identify the loaded collection. It does not follow
// later changes, so code that runs a load reads it again afterwards.
struct ConfiguredCollection {
	std::string name;
	std::string fileKey;
};

ConfiguredCollection configured_collection()
{
	ConfiguredCollection configured;
	if (config_t *global = global_config()) {
		const char *name = config_get_string(global, "Basic", "SceneCollection");
		const char *file = config_get_string(global, "Basic", "SceneCollectionFile");
		configured.name = name ? name : "";
		configured.fileKey = file ? file : "";
	}
	return configured;
}

VTOSceneCollectionList list_collections(const ConfiguredCollection &configured)
{
	VTOSceneCollectionList list;
	listSceneCollectionFiles(
		[&](const char *name, const char *path) {
			VTOSceneCollectionData record;
			record.name = QString::fromUtf8(name);
			record.path = QString::fromUtf8(path);
			// Name and file key must both match, so of two files with the same name at most the
			// configured one is marked as current.
			record.current =
				configured.name == name && configured.fileKey == OBSBasic::ExtractFileName(path);
			list.append(record);
			return true;
		},
		true);
	return list;
}

bool has_any_scene()
{
	bool any = false;
	obs_enum_scenes(
		[](void *param, obs_source_t *) {
			*static_cast<bool *>(param) = true;
			// One scene is enough to answer, so false ends the enumeration.
			return false;
		},
		&any);
	return any;
}

} // namespace

void OBSBasic::SceneCollectionViewDeleter::operator()(OBSSceneCollectionView *view) const
{
	// Deleted here, where the view's full type is included; deleting through an incomplete type
	// would not run its destructor.
	delete view;
}

VTOSceneCollectionManagement *OBSBasic::SceneCollectionManagement() const
{
	return sceneCollectionManagement;
}

VTOMenuPushButton *OBSBasic::SceneCollectionTitleButton() const
{
	return sceneCollectionTitle;
}

void disable_collection_paste(Ui::OBSBasic &ui)
{
	ui.actionPasteFilters->setEnabled(false);
	ui.actionPasteRef->setEnabled(false);
	ui.actionPasteDup->setEnabled(false);
}

// Gives the file key as kept in the SceneCollectionFile setting, such as "Live" for a path ending
// in "Live.json".
std::string OBSBasic::ExtractFileName(const std::string &path)
{
	return importer_files::BaseName(path);
}

// Makes just the widgets. The lists are filled later by InitSceneCollections, which calls the same
// maker again and finds them in place.
void OBSBasic::PrepareWhileEngineStarts()
{
	MakeSceneCollectionWidgets();
}

// Can be called repeatedly: a widget that exists is kept, and its signals are not connected a
// second time. Without the view, neither the title nor the popup is made.
void OBSBasic::MakeSceneCollectionWidgets()
{
	createSceneCollectionView();
	if (!sceneCollectionView)
		return;

	if (!sceneCollectionTitle) {
		sceneCollectionTitle = new VTOMenuPushButton(ui->scenesDock, true);
		sceneCollectionTitle->setObjectName(QStringLiteral("sceneCollectionManageTitle"));
		connect(sceneCollectionTitle, &VTOMenuPushButton::ResizeMenu, this,
			&OBSBasic::PlaceSceneCollectionPopup);
		// Queued, so the popup is placed once control is back in the event loop and not in the
		// middle of the click's handling.
		connect(sceneCollectionTitle, &VTOMenuPushButton::PopupClicked, this,
			&OBSBasic::PlaceSceneCollectionPopup, Qt::QueuedConnection);
	}
	if (!sceneCollectionManagement) {
		QMenu *menu = sceneCollectionTitle->popupMenu();
		auto *action = new QWidgetAction(menu);
		sceneCollectionManagement = new VTOSceneCollectionManagement(menu);
		// The action takes ownership of the widget and itself belongs to the menu, so both go with
		// it.
		action->setDefaultWidget(sceneCollectionManagement);
		menu->addAction(action);
		connect(sceneCollectionManagement, &VTOSceneCollectionManagement::ShowSceneCollectionView, this,
			[this, menu] {
				// The popup is closed first, as an open one would keep the input from the window
				// shown next.
				menu->hide();
				ShowSceneCollectionView();
			});
	}
}

void OBSBasic::InitSceneCollections()
{
	const ConfiguredCollection configured = configured_collection();
	MakeSceneCollectionWidgets();
	if (!sceneCollectionView)
		return;

	RegisterImporters();

	VTOSceneCollectionList list = list_collections(configured);
	// Before a first start's load nothing is in memory yet: the load makes
	// the default collection, saves it and lists it.
	if (list.isEmpty() && has_any_scene()) {
		// A first start has no file yet: the collection in memory becomes one.
		const int deferred = saveDeferCount;
		// Saving may be deferred at this point, but the file has to exist before the folder is
		// listed again. The count is put back afterwards so that deferrals still open end in
		// balance.
		saveDeferCount = 0;
		SaveProjectImmediately();
		saveDeferCount = deferred;
		// Reads the folder again to pick up the file just written.
		list = list_collections(configured);
	}

	sceneCollectionView->SetSceneCollectionList(list);
	// The popup shows the user's order too, not the disk's.
	sceneCollectionManagement->SetSceneCollectionList(sceneCollectionView->GetSceneCollectionList());
	sceneCollectionTitle->setText(QString::fromStdString(configured.name));

	disable_collection_paste(*ui);
}

void OBSBasic::PlaceSceneCollectionPopup()
{
	if (!sceneCollectionTitle || !sceneCollectionManagement)
		return;
	// One row more than there are collections, at most five: two collections give 3 rows and a
	// height of 123, nine give 5 rows and 203.
	const int rows = std::min(int(GetSceneCollections().size()) + 1, 5);
	sceneCollectionManagement->ResizeToRows(rows);
	QMenu *menu = sceneCollectionTitle->popupMenu();
	menu->setFixedSize(200, rows * 40 + 3);
	// The offset is taken from the dock's corner in screen coordinates, which a popup menu needs.
	menu->move(ui->scenesDock->mapToGlobal(QPoint(0, 0)) + QPoint(20, 45));
}

void OBSBasic::on_actionChangeSceneCollection_triggered(const QString &name, const QString &path, bool textMode)
{
	// A load processes events while it runs, so a second request can arrive during the first; it
	// is dropped. The flag must be cleared on the way out, or no later switch would run.
	if (switchingSceneCollection)
		return;
	switchingSceneCollection = true;
	const QByteArray utf8Name = name.toUtf8();
	log_info(false, k_collection_module, __FILE__, __LINE__, "Start to switch scene collection : %s",
		 utf8Name.constData());

	// Title, popup and view change before the load, which can take long.
	if (sceneCollectionTitle)
		sceneCollectionTitle->setText(name);
	if (sceneCollectionManagement)
		sceneCollectionManagement->SetCurrentSceneCollectionItem(name, path);
	if (sceneCollectionView)
		sceneCollectionView->SetCurrentSceneCollectionItem(name, path);

	switchSceneCollection(name, path, false);

	if (textMode && sceneCollectionTitle)
		sceneCollectionTitle->popupMenu()->hide();
	// Written after the switch on purpose: switchSceneCollection compares the target with these
	// settings, and writing them earlier would make each target look like the collection already
	// open. It also puts the requested name over the one LoadData took from the file.
	if (config_t *global = global_config()) {
		config_set_string(global, "Basic", "SceneCollection", utf8Name.constData());
		set_collection_file_setting(global, ExtractFileName(path.toStdString()).c_str());
	}
	if (ui && ui->scenesFrame)
		SetTransitionControlsEnabled(true);
	switchingSceneCollection = false;
}

// An empty name or path returns before an event is sent. With dualOutputOff the check for the same
// collection is skipped, because loading that very collection again is the purpose.
void OBSBasic::switchSceneCollection(const QString &name, const QString &path, bool dualOutputOff)
{
	if (name.isEmpty() || path.isEmpty())
		return;
	if (api)
		api->dispatchHostEvent(VTO_FRONTEND_EVENT_SCENE_COLLECTION_ABOUT_TO_SWITCH, {});
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING);

	const std::string file = path.toStdString();
	if (!dualOutputOff) {
		const ConfiguredCollection configured = configured_collection();
		// A current scene is required too: the configured collection is still loaded when nothing
		// is shown yet.
		if (name.toStdString() == configured.name && ExtractFileName(file) == configured.fileKey &&
		    GetCurrentScene()) {
			log_info(false, k_collection_module, __FILE__, __LINE__,
				 "The scene set to be switched is the same and does not need to be switched.");
			// Listeners told "changing" are told it is over, or they wait for good.
			OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
			return;
		}
	}

	// The save must come first, since the load clears the sources it would write.
	SaveProjectImmediately();
	Load(file.c_str(), dualOutputOff);

	if (OBSSceneList *list = SceneList())
		list->StartRefreshThumbnailTimer();
	AddPreviewDrawCallback();

	// Read again, because the load may have stored the name given in the file.
	const ConfiguredCollection loaded = configured_collection();
	log_info(false, k_menu_module, __FILE__, __LINE__, "Switched to scene collection '%s' (%s.json)",
		 loaded.name.c_str(), loaded.fileKey.c_str());
	log_info(false, k_menu_module, __FILE__, __LINE__, "------------------------------------------------");

	UpdateTitleBar();
	disable_collection_paste(*ui);
	OnEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
}

void OBSBasic::SwitchSceneCollectionWhenDualoutputOff()
{
	if (switchingDualOutputOff)
		return;
	switchingDualOutputOff = true;
	const QString name = QString::fromStdString(configured_collection().name);
	// A collection missing from the list gives an empty path and nothing is loaded.
	const QString path = GetSceneCollectionPathByName(name);
	if (!path.isEmpty())
		switchSceneCollection(name, path, true);
	switchingDualOutputOff = false;
}

QStringList OBSBasic::GetSceneCollections() const
{
	QStringList names;
	if (sceneCollectionView) {
		for (const VTOSceneCollectionData &record : sceneCollectionView->GetSceneCollectionList())
			names.append(record.name);
	}
	return names;
}

// The first record of that name wins; an empty result stands for an unknown name or a missing
// view.
QString OBSBasic::GetSceneCollectionPathByName(const QString &name) const
{
	if (name.isEmpty() || !sceneCollectionView)
		return {};
	for (const VTOSceneCollectionData &record : sceneCollectionView->GetSceneCollectionList()) {
		if (record.name == name)
			return record.path;
	}
	return {};
}

// The comparison is exact, including upper and lower case, and null counts as not existing.
bool OBSBasic::sceneCollectionNameExists(const char *name) const
{
	return name && GetSceneCollections().contains(QString::fromUtf8(name));
}

// Hands the view's order to the popup, so that both show the same one.
void OBSBasic::ReorderSceneCollectionManageView()
{
	if (sceneCollectionView && sceneCollectionManagement)
		sceneCollectionManagement->SetSceneCollectionList(sceneCollectionView->GetSceneCollectionList());
}

// Makes the window if needed, then raises it, as show alone does not bring a visible window to the
// front.
void OBSBasic::ShowSceneCollectionView()
{
	createSceneCollectionView();
	if (!sceneCollectionView)
		return;
	sceneCollectionView->show();
	sceneCollectionView->raise();
}

void OBSBasic::on_actionSceneCollectionManagement_triggered()
{
	ShowSceneCollectionView();
}
