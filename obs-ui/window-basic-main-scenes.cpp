// What the scene list asks of the main window: the scene's menu and its
// entries, and keeping the list's selection on the current scene.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "scene-list.hpp"
#include "ui_OBSBasic.h"
#include "window-projector.hpp"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {

// The default counts only while the scene has no stored choice, so a scene never switched by the
// user is shown. The private settings come with a reference, released on return.
bool show_in_multiview(obs_source_t *scene)
{
	OBSDataAutoRelease settings = obs_source_get_private_settings(scene);
	obs_data_set_default_bool(settings, "show_in_multiview", true);
	return obs_data_get_bool(settings, "show_in_multiview");
}

} // namespace

// The item only decides whether there are entries at all: the entries themselves act on the
// current scene. The caller owns the returned menu. The two submenus kept in members are parented
// to the list instead, so they outlive it until the next build.
QMenu *OBSBasic::BuildSceneContextMenu(QWidget *item)
{
	OBSSceneList *list = SceneList();
	auto *menu = new QMenu(list);
	menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
	// Replaced on every build, so at most one of each is alive.
	delete sceneProjectorMenu;
	delete transitionOverrideMenu;
	if (!item) {
		menu->addSeparator();
		return menu;
	}

	// Holds the scene while the menu is filled. There may be no current scene; the entries are
	// still added, with copying filters disabled and Hide checked.
	OBSSceneAutoRelease current = GetCurrentScene();
	obs_source_t *scene = obs_scene_get_source(current);

	connect(menu->addAction(lookup_text("Copy.Scene")), &QAction::triggered, this,
		&OBSBasic::DuplicateSelectedScene);
	connect(menu->addAction(lookup_text("Rename")), &QAction::triggered, this, &OBSBasic::EditSceneName);
	connect(menu->addAction(lookup_text("Delete")), &QAction::triggered, this, &OBSBasic::RemoveSelectedScene);
	menu->addSeparator();

	connect(menu->addAction(lookup_text("Filters")), &QAction::triggered, this, &OBSBasic::OpenSceneFilters);
	QAction *copyFilters = menu->addAction(lookup_text("Copy.Filters"));
	copyFilters->setEnabled(scene && obs_source_filter_count(scene) > 0);
	// By name: the filter clipboard's slots live with the copy and paste code.
	connect(copyFilters, SIGNAL(triggered()), this, SLOT(SceneCopyFilters()));
	QAction *pasteFilters = menu->addAction(lookup_text("Paste.Filters"));
	pasteFilters->setEnabled(HasFilterCopySource());
	connect(pasteFilters, SIGNAL(triggered()), this, SLOT(ScenePasteFilters()));
	menu->addSeparator();

	QMenu *projector = menu->addMenu(lookup_text("Projector"));
	projector->setWindowFlags(projector->windowFlags() | Qt::NoDropShadowWindowHint);
	sceneProjectorMenu = new QMenu(lookup_text("SceneProjector"), list);
	sceneProjectorMenu->setWindowFlags(sceneProjectorMenu->windowFlags() | Qt::NoDropShadowWindowHint);
	AddProjectorMonitorActions(sceneProjectorMenu.data(), this, &OBSBasic::OpenSceneProjector);
	// addMenu does not take ownership, so deleting the outer menu leaves this one for
	// SceneProjectorMenu to return.
	projector->addMenu(sceneProjectorMenu);
	connect(projector->addAction(lookup_text("SceneWindow")), &QAction::triggered, this,
		&OBSBasic::OpenSceneWindow);
	connect(menu->addAction(lookup_text("Screenshot.Scene")), &QAction::triggered, this,
		&OBSBasic::ScreenshotScene);
	menu->addSeparator();

	QMenu *multiview = menu->addMenu(lookup_text("ShowInMultiview"));
	multiview->setWindowFlags(multiview->windowFlags() | Qt::NoDropShadowWindowHint);
	const bool shown = scene && show_in_multiview(scene);
	QAction *show = multiview->addAction(lookup_text("Show"));
	show->setCheckable(true);
	show->setChecked(shown);
	multiview->addSeparator();
	QAction *hide = multiview->addAction(lookup_text("Hide"));
	hide->setCheckable(true);
	hide->setChecked(!shown);
	// Each entry sends a fixed value rather than its own check state: choosing the one already
	// checked would uncheck it and report the opposite. The marks need no update, as the menu is
	// built afresh each time.
	connect(show, &QAction::triggered, this, [this] { OnMultiviewShowTriggered(true); });
	connect(hide, &QAction::triggered, this, [this] { OnMultiviewHideTriggered(false); });

	transitionOverrideMenu = BuildSceneTransitionMenu();
	// QWidget::setParent with flags replaces the window flags, so the present ones are passed
	// along; without them the menu would stop being a popup.
	transitionOverrideMenu->setParent(list, transitionOverrideMenu->windowFlags() | Qt::NoDropShadowWindowHint);
	menu->addMenu(transitionOverrideMenu);
	menu->addSeparator();
	return menu;
}

QMenu *OBSBasic::SceneProjectorMenu() const
{
	return sceneProjectorMenu;
}

QMenu *OBSBasic::TransitionOverrideMenu() const
{
	return transitionOverrideMenu;
}

void OBSBasic::OnScenesCustomContextMenuRequested(QWidget *item)
{
	QMenu *menu = BuildSceneContextMenu(item);
	// Blocks until the menu closes, so it can be deleted right after.
	menu->exec(QCursor::pos());
	delete menu;
}

// Both multiview entries end here. A value equal to the present one returns early, which spares
// the multiviews a needless rebuild.
void OBSBasic::SetShowInMultiview(bool show)
{
	OBSSceneAutoRelease current = GetCurrentScene();
	obs_source_t *scene = obs_scene_get_source(current);
	if (!scene || show_in_multiview(scene) == show)
		return;
	// This is the scene's own settings object, not a copy, so the change needs no writing back.
	OBSDataAutoRelease settings = obs_source_get_private_settings(scene);
	obs_data_set_bool(settings, "show_in_multiview", show);
	OBSProjector::RefreshMultiviews();
}

void OBSBasic::OnMultiviewShowTriggered(bool checked)
{
	SetShowInMultiview(checked);
}

void OBSBasic::OnMultiviewHideTriggered(bool checked)
{
	SetShowInMultiview(checked);
}

void OBSBasic::on_actionSceneFilters_triggered()
{
	OBSSceneAutoRelease current = GetCurrentScene();
	if (current)
		OpenFilters(OBSSource(obs_scene_get_source(current)));
}

// Selects the scene in the list by name. The source must be a scene, and a call that arrives while
// the list is already being changed from here returns at once, which breaks the loop between list
// and preview.
void OBSBasic::SyncSceneListSelection(OBSSource scene)
{
	OBSSceneList *list = SceneList();
	if (!list || !obs_scene_from_source(scene) || syncingSceneList)
		return;
	const QString name = QString::fromUtf8(obs_source_get_name(scene));
	syncingSceneList = true;
	const bool listed = list->SetCurrentItem(name);
	syncingSceneList = false;
	if (!listed)
		return;
	const OBSSceneListItem *current = list->GetCurrentItem();
	// The match was by name alone, so the selected row can hold a different source from the one
	// asked for. The preview change event is then raised by hand.
	if (current && obs_scene_get_source(current->getScene()) != scene.Get())
		OnEvent(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
}
