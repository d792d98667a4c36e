// The source context menu of the previews and the sources list, the small
// menus beside it, and the edit actions' enabled states. The menu arranges
// the form's actions; their handlers live with the transform, clipboard and
// scene-edit code.

#include "window-basic-main.hpp"

#include "common/ColorSelectNew.h"
#include "frontend-api/OBSFrontendCallbacks.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "scene-item-pairs.hpp"
#include "scene-order.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-preview.hpp"
#include "window-projector.hpp"

#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOViews.h>

#include <QAction>
#include <QCursor>
#include <QItemSelectionModel>
#include <QMenu>
#include <QWidgetAction>

#include <algorithm>

namespace {

constexpr const char *k_module = "main/source";
// Resizing the output to a source needs at least this many pixels each way.
constexpr uint32_t k_min_resize_size = 32;

// The parent decides the menu's lifetime: menus given the popup go with it, those given the
// popup's own parent stay until they are deleted by hand.
QMenu *new_menu(const char *key, QWidget *parent)
{
	auto *menu = new QMenu(lookup_text(key), parent);
	menu->setWindowFlag(Qt::NoDropShadowWindowHint);
	return menu;
}

// A submenu kept from the last build goes before the next one is made.
void delete_menu(QPointer<QMenu> &menu)
{
	// The pointer clears itself when the menu dies with its parent, and deleting null does
	// nothing, so a first build and a menu already gone both pass through here.
	delete menu.data();
	menu = nullptr;
}

// The receiver is also the connection's context, so the entry stops calling it once it is
// destroyed.
template<typename Receiver, typename Slot>
QAction *add_entry(QMenu *menu, const char *key, const Receiver *receiver, Slot slot)
{
	QAction *action = menu->addAction(lookup_text(key));
	QObject::connect(action, &QAction::triggered, receiver, slot);
	return action;
}

} // namespace

// Model indexes sort by row first, so after the sort the front one is the topmost: selected rows
// 5, 2 and 7 give 2. The selection itself comes in no promised order. With nothing selected the
// result is -1.
int OBSBasic::GetTopSelectedSourceRow() const
{
	QModelIndexList selected = GetSelectedSourceIndexes();
	if (selected.isEmpty())
		return -1;
	std::sort(selected.begin(), selected.end());
	return selected.front().row();
}

QModelIndexList OBSBasic::GetSelectedSourceIndexes() const
{
	SourceTree *tree = SourceList();
	if (!tree || !tree->selectionModel())
		return {};
	return tree->selectionModel()->selectedIndexes();
}

// The current item is the topmost selected one, whatever was clicked last; it is null with no list
// or no selection.
OBSSceneItem OBSBasic::GetCurrentSceneItem() const
{
	SourceTree *tree = SourceList();
	const int row = GetTopSelectedSourceRow();
	if (!tree || row < 0)
		return nullptr;
	return tree->GetStm()->ItemAt(row);
}

// obs_data_get_bool gives false for a key that was never set, so a source counts as shown in the
// mixer until the flag is stored.
bool OBSBasic::IsSourceMixerHidden(obs_source_t *source)
{
	OBSDataAutoRelease settings = obs_source_get_private_settings(source);
	return obs_data_get_bool(settings, "mixer_hidden");
}

// Marks the menu, its actions and, by recursion, its submenus with the canvas the menu is for.
// Many of these actions belong to the form and outlive the menu, so the mark stays on them until
// it is written again.
void OBSBasic::SetMenuVerticalPreview(QMenu *menu, bool vertical)
{
	if (!menu)
		return;
	menu->setProperty("isVerticalPreview", vertical);
	for (QAction *action : menu->actions()) {
		action->setProperty("isVerticalPreview", vertical);
		if (QMenu *sub = action->menu(); sub && sub != menu)
			SetMenuVerticalPreview(sub, vertical);
	}
}

// Builds the menu for one row, or for none with row -1, and hands it to the caller, who deletes
// it. The projector, scaling, blending, colour and deinterlacing submenus hang on parent instead
// and are kept in members, so each build begins by deleting those of the last one.
QMenu *OBSBasic::BuildSourceContextMenu(int row, bool preview, QWidget *parent, bool vertical)
{
	delete_menu(previewProjectorMenu);
	delete_menu(sourceProjectorMenu);
	delete_menu(scaleFilteringMenu);
	delete_menu(blendingMethodMenu);
	delete_menu(blendingModeMenu);
	delete_menu(colorMenu);
	// Children of the colour menu, so usually gone with it already.
	delete colorWidgetAction.data();
	delete colorSelectWidget.data();
	delete_menu(deinterlacingMenu);

	auto *popup = new QMenu(parent);
	popup->setWindowFlag(Qt::NoDropShadowWindowHint);
	const bool dualOutput = vto_is_dual_output_on();
	// Null when the menu is for the main canvas or the vertical display is gone; the checks below
	// then fall back to the main preview.
	OBSBasicPreview *verticalPreview = vertical ? verticalDisplay.data() : nullptr;

	if (preview) {
		QMenu *previewMenu = new_menu("Basic.Main.Preview", popup);
		popup->addMenu(previewMenu);

		QAction *enable =
			add_entry(previewMenu, "Basic.Main.PreviewConextMenu.Enable", this, &OBSBasic::TogglePreview);
		enable->setCheckable(true);
		// In dual output the tick follows the visibility of the preview; otherwise it follows the
		// display's enabled state, and in studio mode the entry is unticked and greyed.
		if (dualOutput) {
			enable->setChecked(verticalPreview ? verticalPreview->isVisible() : ui->preview->isVisible());
		} else {
			const bool studio = IsPreviewProgramMode();
			obs_display_t *display = ui->preview->GetDisplay();
			enable->setChecked(!studio && display && obs_display_enabled(display));
			enable->setEnabled(!studio);
		}

		// The lock action is the form's and serves both previews, so its tick is set here from the
		// preview this menu is for.
		ui->actionLockPreview->setChecked(verticalPreview ? verticalPreview->locked : ui->preview->locked);
		previewMenu->addAction(ui->actionLockPreview);

		QMenu *scaleMenu = new_menu("Basic.MainMenu.Edit.Scale", popup);
		connect(scaleMenu, &QMenu::aboutToShow, this, &OBSBasic::on_scalingMenu_aboutToShow);
		scaleMenu->addAction(ui->actionScaleWindow);
		scaleMenu->addAction(ui->actionScaleCanvas);
		scaleMenu->addAction(ui->actionScaleOutput);
		previewMenu->addMenu(scaleMenu);

		QMenu *projectorMenu = new_menu("Basic.MainMenu.PreviewProjector", popup);
		previewProjectorMenu = new_menu("Basic.MainMenu.PreviewProjector.Fullscreen", parent);
		AddProjectorMonitorActions(previewProjectorMenu.data(), this, &OBSBasic::OpenPreviewProjector);
		projectorMenu->addMenu(previewProjectorMenu);
		add_entry(projectorMenu, "Basic.MainMenu.PreviewProjector.Window", this, &OBSBasic::OpenPreviewWindow);
		previewMenu->addMenu(projectorMenu);

		connect(popup->addAction(lookup_text("Screenshot.Preview")), &QAction::triggered, this,
			[this, vertical] { Screenshot(nullptr, vertical); });
	}

	if (SourceTree *tree = SourceList())
		connect(popup->addAction(lookup_text("Add.Source")), &QAction::triggered, tree,
			[this] { on_actionAddSource_triggered(); });

	// Off until a source is found: without one, the branch that turns them back on is not reached.
	ui->actionCopyFilters->setEnabled(false);
	ui->actionCopySource->setEnabled(false);

	if (SourceTree *tree = SourceList()) {
		if (tree->OnlyTopLevelSourcesSelected()) {
			popup->addSeparator();
			connect(popup->addAction(lookup_text("Basic.Main.GroupItems")), &QAction::triggered, tree,
				&SourceTree::GroupSelectedItems);
		} else if (tree->OnlyGroupsSelected()) {
			popup->addSeparator();
			connect(popup->addAction(lookup_text("Basic.Main.Ungroup")), &QAction::triggered, tree,
				[this, tree] {
					vto_ui_step(false, k_module, "Ungroup Selected Items", "Click", __FILE__,
						    __LINE__);
					// The events go out after the ungrouping, so a listener that looks up the
					// scene finds the items already out of their groups.
					tree->UngroupSelectedGroups();
					if (api) {
						api->dispatchEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
						api->dispatchEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
					}
				});
		}
	}

	popup->addSeparator();
	popup->addAction(ui->actionCopySource);
	popup->addAction(ui->actionPasteRef);
	popup->addAction(ui->actionPasteDup);
	popup->addSeparator();

	QMenu *advanced = new_menu("Basic.MainMenu.Advance", parent);
	// Owned by the popup's parent as the other submenus are, but never kept.
	connect(popup, &QObject::destroyed, advanced, &QObject::deleteLater);
	advanced->addAction(ui->actionCopyFilters);
	advanced->addAction(ui->actionPasteFilters);

	OBSSceneItem item;
	if (row >= 0)
		if (SourceTree *tree = SourceList())
			item = tree->GetStm()->ItemAt(row);
	if (item && vertical)
		// A row without a twin has nothing to show on the vertical canvas.
		item = SceneItemPairs::instance()->getMappedSceneItem(item);
	// A null item yields a null source, so row -1 and, on the vertical canvas, a row with no twin
	// both end in the short menu below.
	obs_source_t *source = obs_sceneitem_get_source(item);

	if (!source) {
		popup->addMenu(advanced);
		ui->actionPasteFilters->setEnabled(false);
	} else {
		const char *id = obs_source_get_id(source);
		const bool isMobile = id && strcmp(id, "velto_mobile") == 0;
		if (id && strcmp(id, "velto_timer_source") == 0)
			AddTimerSourceMenu(popup, source);

		QMenu *order = new_menu("Basic.MainMenu.Edit.Order", popup);
		order->addAction(ui->actionMoveUp);
		order->addAction(ui->actionMoveDown);
		order->addSeparator();
		order->addAction(ui->actionMoveToTop);
		order->addAction(ui->actionMoveToBottom);
		popup->addMenu(order);

		// In dual output a group still gets these entries, but transform, blending, the advanced
		// menu, projector, screenshot and filters are greyed.
		const bool dualGroup = dualOutput && obs_sceneitem_is_group(item);
		advanced->setEnabled(!dualGroup);

		QMenu *transform = new_menu("Basic.MainMenu.Edit.Transform", popup);
		transform->setEnabled(!dualGroup);
		for (QAction *action : {ui->actionEditTransform, ui->actionCopyTransform, ui->actionPasteTransform,
					ui->actionResetTransform})
			transform->addAction(action);
		transform->addSeparator();
		for (QAction *action : {ui->actionRotate90CW, ui->actionRotate90CCW, ui->actionRotate180})
			transform->addAction(action);
		transform->addSeparator();
		transform->addAction(ui->actionFlipHorizontal);
		transform->addAction(ui->actionFlipVertical);
		transform->addSeparator();
		for (QAction *action : {ui->actionFitToScreen, ui->actionStretchToScreen, ui->actionCenterToScreen,
					ui->actionVerticalCenter, ui->actionHorizontalCenter})
			transform->addAction(action);
		popup->addMenu(transform);

		// Sets the enabled states of the form's actions that the order and transform menus have
		// just taken in. It reads the selection, not the row passed to this method.
		UpdateEditMenu();

		blendingModeMenu = new_menu("BlendingMode", parent);
		blendingModeMenu->setEnabled(!dualGroup);
		popup->addMenu(BuildBlendingModeMenu(blendingModeMenu, item));
		blendingMethodMenu = new_menu("BlendingMethod", parent);
		blendingMethodMenu->setEnabled(!dualGroup);
		popup->addMenu(BuildBlendingMethodMenu(blendingMethodMenu, item));

		popup->addSeparator();
		popup->addMenu(advanced);
		popup->addSeparator();

		const uint32_t flags = obs_source_get_output_flags(source);
		const bool video = (flags & OBS_SOURCE_VIDEO) != 0;
		if (flags & OBS_SOURCE_AUDIO) {
			QAction *hide = add_entry(advanced, "HideMixer", this, &OBSBasic::ToggleHideMixer);
			hide->setCheckable(true);
			hide->setChecked(IsSourceMixerHidden(source));
		}
		// Deinterlacing is offered for asynchronous video alone, and not for velto_mobile even
		// when its flags would allow it.
		if (video && (flags & OBS_SOURCE_ASYNC) && !isMobile) {
			deinterlacingMenu = new_menu("Deinterlacing", parent);
			advanced->addMenu(BuildDeinterlacingMenu(deinterlacingMenu, source));
		}
		advanced->addSeparator();
		if (video) {
			QAction *resize = add_entry(advanced, "ResizeOutputSizeOfSource", this,
						    &OBSBasic::ResizeOutputSizeOfSource);
			// Greyed while an output is using the video, and for sources that are too small: 32 by
			// 32 passes, 1920 by 31 does not. A source that has no picture yet reports 0 by 0 and
			// fails too.
			resize->setEnabled(!dualGroup && !obs_video_active() &&
					   obs_source_get_width(source) >= k_min_resize_size &&
					   obs_source_get_height(source) >= k_min_resize_size);
			scaleFilteringMenu = new_menu("ScaleFiltering", parent);
			advanced->addMenu(BuildScaleFilteringMenu(scaleFilteringMenu, item));
			advanced->addSeparator();

			QMenu *projector = new_menu("Basic.MainMenu.SourceProjector", popup);
			sourceProjectorMenu = new_menu("Basic.MainMenu.SourceProjector.Fullscreen", parent);
			AddProjectorMonitorActions(sourceProjectorMenu.data(), this, &OBSBasic::OpenSourceProjector);
			projector->addMenu(sourceProjectorMenu);
			add_entry(projector, "Basic.MainMenu.SourceProjector.Window", this,
				  &OBSBasic::OpenSourceWindow);
			projector->setEnabled(!vertical && !dualGroup);
			popup->addMenu(projector);

			QAction *shot =
				add_entry(popup, "Screenshot.Source", this, &OBSBasic::ScreenshotSelectedSource);
			shot->setEnabled(!dualGroup);
		}

		popup->addSeparator();
		for (bool show : {true, false}) {
			QMenu *transition = BuildVisibilityTransitionMenu(show, vertical);
			// setParent without flags would clear the popup window type and turn the menu into a
			// plain child widget. Passing its own flags keeps it a menu, and the new parent makes
			// it go with the popup.
			transition->setParent(popup, transition->windowFlags());
			popup->addMenu(transition);
		}
		popup->addSeparator();

		if (flags & OBS_SOURCE_INTERACTION)
			add_entry(popup, "Interact", this, &OBSBasic::on_actionInteract_triggered);
		QAction *filters = add_entry(popup, "Filters", this, [this] { OpenFilters(); });
		filters->setEnabled(!dualGroup);
		QAction *properties =
			add_entry(popup, "Properties", this, &OBSBasic::on_actionSourceProperties_triggered);
		properties->setEnabled(obs_source_configurable(source));

		popup->addSeparator();
		colorMenu = new_menu("ChangeBG", parent);
		colorMenu->setObjectName(QStringLiteral("colorMenu"));
		colorWidgetAction = new QWidgetAction(colorMenu);
		colorWidgetAction->setObjectName(QStringLiteral("colorSelect"));
		colorSelectWidget = new ColorSelectNew(colorMenu);
		colorSelectWidget->setObjectName(QStringLiteral("colorSelectWidget"));
		popup->addMenu(BuildColorMenu(colorMenu, colorWidgetAction, colorSelectWidget, item));

		add_entry(popup, "Rename", this, &OBSBasic::EditSceneItemName);
		// The form's action carries the removal (on_actionRemoveSource_triggered).
		add_entry(popup, "Delete", ui->actionRemoveSource, &QAction::trigger);

		ui->actionCopyFilters->setEnabled(true);
		ui->actionCopySource->setEnabled(true);
	}

	// Comes last, when the entries and submenus are in place; one added later would lack the mark.
	SetMenuVerticalPreview(popup, vertical);
	return popup;
}

// exec returns after the chosen entry's directly connected handlers have run, so the canvas mark
// is still there for them and is reset only then. The push and the pop bracket exec with the same
// popup, which has to exist until the pop is done.
void OBSBasic::ShowSourceContextMenu(int row, bool preview, QWidget *parent, bool vertical)
{
	QMenu *popup = BuildSourceContextMenu(row, preview, parent, vertical);
	vto_push_modal_view(popup);
	popup->exec(QCursor::pos());
	vto_pop_modal_view(popup);
	// The form's actions are shared with the main menu: a later trigger from
	// there must not act on the vertical canvas.
	SetMenuVerticalPreview(popup, false);
	delete popup;
}

// From a preview the row comes from the selection, not from the click position; -1 with nothing
// selected still opens the menu with its preview part.
void OBSBasic::on_preview_customContextMenuRequested()
{
	ShowSourceContextMenu(GetTopSelectedSourceRow(), true, this, false);
}

void OBSBasic::VerticalDisplayContextMenuRequested()
{
	ShowSourceContextMenu(GetTopSelectedSourceRow(), true, this, true);
}

// Here the row under the cursor counts; an empty area gives -1, which leaves out the entries that
// need a source. Without a scene no menu opens at all.
void OBSBasic::on_sources_customContextMenuRequested(const QPoint &pos)
{
	if (SceneOrder::instance()->getSceneCount() < 1)
		return;
	const QModelIndex index = ui->sources->indexAt(pos);
	ShowSourceContextMenu(index.isValid() ? index.row() : -1, false, ui->sourcesFrame, false);
}

// The caller deletes the popup, which takes the projector submenu along and so clears the member.
// The delete_menu call matters when the last popup is still alive.
QMenu *OBSBasic::BuildPreviewDisabledMenu()
{
	auto *popup = new QMenu(this);
	popup->setWindowFlag(Qt::NoDropShadowWindowHint);
	delete_menu(disabledPreviewProjectorMenu);

	QAction *enable = add_entry(popup, "Basic.Main.PreviewConextMenu.Enable", this, &OBSBasic::TogglePreview);
	enable->setCheckable(true);
	obs_display_t *display = ui->preview->GetDisplay();
	enable->setChecked(display && obs_display_enabled(display));

	// Goes with the popup: kept without a parent, the last one outlived the window.
	disabledPreviewProjectorMenu = new_menu("PreviewProjector", popup);
	AddProjectorMonitorActions(disabledPreviewProjectorMenu.data(), this, &OBSBasic::OpenPreviewProjector);
	popup->addMenu(disabledPreviewProjectorMenu);
	add_entry(popup, "PreviewWindow", this, &OBSBasic::OpenPreviewWindow);
	return popup;
}

void OBSBasic::on_previewDisabledWidget_customContextMenuRequested()
{
	QMenu *popup = BuildPreviewDisabledMenu();
	popup->exec(QCursor::pos());
	delete popup;
}

QMenu *OBSBasic::BuildProgramViewMenu()
{
	auto *popup = new QMenu(this);
	popup->setWindowFlag(Qt::NoDropShadowWindowHint);
	QMenu *projector = new_menu("StudioProgramProjector", popup);
	AddProjectorMonitorActions(projector, this, &OBSBasic::OpenStudioProgramProjector);
	popup->addMenu(projector);
	add_entry(popup, "StudioProgramWindow", this, &OBSBasic::OpenStudioProgramWindow);
	add_entry(popup, "Screenshot.StudioProgram", this, &OBSBasic::ScreenshotProgram);
	return popup;
}

void OBSBasic::ProgramViewContextMenuRequested()
{
	QMenu *popup = BuildProgramViewMenu();
	popup->exec(QCursor::pos());
	delete popup;
}

// Recomputes the form's edit actions from the selection, the source clipboard and the locks. It
// also drops clipboard entries whose source is gone, so a call can shorten sourceClipboard.
void OBSBasic::UpdateEditMenu()
{
	const QModelIndexList indexes = GetSelectedSourceIndexes();
	const int total = indexes.size();
	SourceTree *tree = SourceList();

	size_t filterCount = 0;
	// The count is taken with exactly one row selected and stays 0 otherwise, so a selection of
	// several rows greys the copying of filters.
	if (total == 1 && tree) {
		OBSSceneItem top = tree->GetStm()->ItemAt(GetTopSelectedSourceRow());
		filterCount = obs_source_filter_count(obs_sceneitem_get_source(top));
	}

	bool allowPasteDuplicate = !sourceClipboard.empty();
	// Runs from the last entry, so an erase shifts only entries already seen. The condition tests
	// the old value of the unsigned index, so an empty list ends the loop without entering the
	// body.
	for (size_t i = sourceClipboard.size(); i-- > 0;) {
		CopiedSourceRecord &entry = sourceClipboard[i];
		OBSSourceAutoRelease source = obs_weak_source_get_source(entry.weakSource);
		if (!source) {
			// The source is gone, but the record's two weak references still count. They are
			// released by hand before the erase, as nothing could reach them afterwards.
			obs_weak_source_release(entry.weakSource);
			obs_weak_source_release(entry.verticalWeakSource);
			sourceClipboard.erase(sourceClipboard.begin() + ptrdiff_t(i));
			continue;
		}
		// One source that refuses duplication turns paste-duplicate off for the whole clipboard.
		if (obs_source_get_output_flags(source) & OBS_SOURCE_DO_NOT_DUPLICATE)
			allowPasteDuplicate = false;
	}

	// A lock on one item does not hold back the others. With a locked video, an unlocked video and
	// an audio source selected, videoCount is 2 and canTransformMultiple is true, so rotate and
	// flip are on, while canTransformSingle is false and editing or copying a transform is greyed.
	int videoCount = 0;
	bool canTransformMultiple = false;
	for (const QModelIndex &index : indexes) {
		OBSSceneItem item = tree ? tree->GetStm()->ItemAt(index.row()) : nullptr;
		if (!item || !(obs_source_get_output_flags(obs_sceneitem_get_source(item)) & OBS_SOURCE_VIDEO))
			continue;
		++videoCount;
		if (!obs_sceneitem_locked(item))
			canTransformMultiple = true;
	}
	// One video beside an audio item gives videoCount 1 but total 2, so both have to be tested.
	const bool canTransformSingle = videoCount == 1 && total == 1;

	OBSSceneItem current = GetCurrentSceneItem();
	bool locked = current && obs_sceneitem_locked(current);
	// In dual output the twin's lock replaces that of the current item; no twin means not locked.
	if (vto_is_dual_output_on()) {
		OBSSceneItem twin = SceneItemPairs::instance()->getSelectedMappedSceneItem(current);
		locked = twin && obs_sceneitem_locked(twin);
	}

	ui->actionCopySource->setEnabled(total > 0);
	ui->actionEditTransform->setEnabled(canTransformSingle && !locked);
	ui->actionCopyTransform->setEnabled(canTransformSingle);
	ui->actionPasteTransform->setEnabled(canTransformMultiple && hasCopiedTransform && videoCount > 0);
	ui->actionCopyFilters->setEnabled(filterCount > 0);
	ui->actionPasteFilters->setEnabled(HasFilterCopySource() && total > 0);
	ui->actionPasteRef->setEnabled(!sourceClipboard.empty());
	ui->actionPasteDup->setEnabled(allowPasteDuplicate);
	for (QAction *action : {ui->actionMoveUp, ui->actionMoveDown, ui->actionMoveToTop, ui->actionMoveToBottom})
		action->setEnabled(total > 0);
	for (QAction *action :
	     {ui->actionResetTransform, ui->actionRotate90CW, ui->actionRotate90CCW, ui->actionRotate180,
	      ui->actionFlipHorizontal, ui->actionFlipVertical, ui->actionFitToScreen, ui->actionStretchToScreen,
	      ui->actionCenterToScreen, ui->actionVerticalCenter, ui->actionHorizontalCenter})
		action->setEnabled(canTransformMultiple);
	// A sub-menu of greyed entries only is greyed itself.
	bool transformable = false;
	// Reads the states set above, so it has to stay after them; a separator counts for nothing.
	for (const QAction *action : ui->transformMenu->actions())
		transformable = transformable || (!action->isSeparator() && action->isEnabled());
	ui->transformMenu->menuAction()->setEnabled(transformable);
}

void OBSBasic::OpenInteraction(OBSSource source)
{
	showSourceInteraction(source);
}

void OBSBasic::on_actionInteract_triggered()
{
	OpenInteraction(nullptr);
}

void OBSBasic::on_actionSourceProperties_triggered()
{
	OBSSceneItem item = GetCurrentSceneItem();
	if (obs_source_t *source = obs_sceneitem_get_source(item))
		CreatePropertiesWindow(source, 0);
}
