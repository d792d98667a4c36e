// The side bar's buttons on the controller's side: each feature's window or
// action, the windows reopened at start, and the draw-pen toolbar.

#include "VTOBasic.h"
#include "app-access.hpp"

#include "VTODrawPen/VTODrawPenMgr.h"
#include "VTODrawPen/VTODrawPenView.h"
#include "VTOMainView.h"
#include "VTOPlatformApi/zrb2b/VTOZRB2bBrowserSettings.h"
#include "VTOPreviewTitle.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "giphy/VTOGiphyStickerView.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "music/VTOBackgroundMusicView.h"
#include "obs-app.hpp"
#include "scene-templates/VTOSceneTemplateContainer.h"
#include "sticker/VTOVeltoSticker.h"
#include "ui_OBSBasic.h"
#include "window-basic-preview.hpp"

#include <host-api/window-config.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>

#include <QCoreApplication>
#include <QLayout>

namespace {

// Routes a side bar click, by its feature id, to the window or action behind it. Feature windows
// are made on first need and then kept, so later clicks only show or hide them; at start, the ones
// whose saved showMode is set are opened again. The draw pen differs: its toolbar sits in the main
// window, and turning it on locks the previews, while turning it off puts their saved locks back.
// Scene changes and unlocking the preview also reach the toolbar from here.
constexpr const char *k_module = "main/main-frame";

void side_bar_step(const char *control)
{
	vto_ui_step(false, k_module, control, "Click", __FILE__, __LINE__);
}

// The feature's key names the config section that holds its saved showMode. Without a config or a
// key the answer is false, so the window stays closed at start.
bool show_mode(int featureId)
{
	config_t *global = global_config();
	const QByteArray section = vto_feature_id_key(featureId).toUtf8();
	return global && !section.isEmpty() && config_get_bool(global, section.constData(), "showMode");
}

// Shown when hidden and hidden when shown; raised when it has just shown.
void toggle_window(QWidget *window)
{
	window->setVisible(!window->isVisible());
	if (window->isVisible())
		window->raise();
}

} // namespace

void VTOBasic::OnSideBarButtonClicked(int id)
{
	// An id without a feature key is dropped before anything is logged or opened.
	if (vto_feature_id_key(id).isEmpty())
		return;
	VTOMainView *frame = getMainView();
	switch (id) {
	case WindowConfigEnum::BeautyConfig:
		side_bar_step("VTOMainView SideBar Beauty Button");
		break;
	case WindowConfigEnum::GiphyStickersConfig:
		side_bar_step("VTOMainView SideBar Stickers Button");
		OnStickerClicked();
		break;
	case WindowConfigEnum::BgmConfig:
		side_bar_step("VTOMainView SideBar Music Playlist Button");
		OnBgmClicked();
		break;
	case WindowConfigEnum::AlertMessageConfig:
		if (frame)
			frame->on_alert_clicked();
		break;
	case WindowConfigEnum::ChatConfig:
		if (frame)
			frame->on_chat_clicked();
		break;
	case WindowConfigEnum::VirtualbackgroundConfig:
		side_bar_step("VTOMainView sidebar virtualbackground button");
		break;
	case WindowConfigEnum::VeltoStickersConfig:
		side_bar_step("VTOMainView sidebar velto sticker button");
		OnVeltoStickerClicked();
		break;
	case WindowConfigEnum::VirtualCameraConfig:
		side_bar_step("VTOMainView SideBar VirtualCamera Button");
		VirtualCamActionTriggered();
		break;
	case WindowConfigEnum::DrawPenConfig:
		vto_logex(false, VTO_LOG_INFO, "main/drawpen", __FILE__, __LINE__, {{"X-DP-USE-COUNT", "DrawPenUse"}},
			  0, "Draw Pen Side Bar Clicked");
		side_bar_step("VTOMainView sidebar Drawpen button");
		OnDrawPenClicked();
		break;
	case WindowConfigEnum::RemoteControlConfig:
		side_bar_step("VTOMainView sidebar remote control button");
		if (frame)
			frame->toggleRemoteControlView();
		break;
	case WindowConfigEnum::CameraAppConfig:
		OnCamDeckClicked({QStringLiteral("--display_control=top")}, this);
		break;
	case WindowConfigEnum::SceneTemplateConfig:
		// OnSceneTemplateClicked() takes 0 as show and 1 as hide; 2 falls to its last branch,
		// which toggles.
		OnSceneTemplateClicked(2);
		break;
	case WindowConfigEnum::Zrb2bBrowserSettingsConfig:
		onBrowserSettingsClicked();
		break;
	case WindowConfigEnum::DualOutputConfig:
		onDualOutputClicked();
		break;
	default:
		break;
	}
}

void VTOBasic::restoreSideBarWindowsVisible()
{
	InitGiphyStickerViewVisible();
	InitVeltoStickerViewVisible();
	initZrb2bBrowserSettingsVisible();
	OnSetBgmViewVisible(show_mode(WindowConfigEnum::BgmConfig));
	// The frame's own views are skipped when there is no main view; the windows of this controller
	// are restored either way.
	if (VTOMainView *frame = getMainView()) {
		frame->setAlertListVisible(show_mode(WindowConfigEnum::AlertMessageConfig));
		frame->showChatView(false, true);
		frame->setRemoteControlViewVisible(show_mode(WindowConfigEnum::RemoteControlConfig));
	}
	checkCamDeckRunning();
	InitDualOutputEnabled();
}

// ---- Feature windows ----

void VTOBasic::OnStickerClicked()
{
	// The first click has nothing to toggle and falls through to create and show the view.
	if (giphyStickerView) {
		toggle_window(giphyStickerView);
		return;
	}
	CreateGiphyStickerView();
	giphyStickerView->show();
	giphyStickerView->raise();
}

void VTOBasic::OnVeltoStickerClicked()
{
	if (veltoStickerView) {
		toggle_window(veltoStickerView);
		return;
	}
	CreateVeltoStickerView();
	veltoStickerView->show();
	veltoStickerView->raise();
}

void VTOBasic::CreateGiphyStickerView()
{
	// Click, start-up and the source picker all call this, so the guard keeps a second call from
	// replacing the view and connecting another set of signals.
	if (giphyStickerView)
		return;
	auto *view = new VTOGiphyStickerView(DialogInfo{298, 817, 5, WindowConfigEnum::GiphyStickersConfig});
	giphyStickerView = view;
	// The signal's third argument is not needed by OnStickerApply() and is dropped here.
	connect(view, &VTOGiphyStickerView::StickerApply, this,
		[this](const QString &file, const GiphyData &data, const QVariant &) { OnStickerApply(file, data); });
	// The picker's recent stickers and searched words are saved as the window closes.
	connect(this, &OBSBasic::mainClosing, view, &VTOGiphyStickerView::OnAppExit, Qt::UniqueConnection);
}

void VTOBasic::CreateVeltoStickerView()
{
	if (veltoStickerView)
		return;
	auto *view = new VTOVeltoSticker();
	veltoStickerView = view;
	connect(view, &VTOVeltoSticker::StickerApplied, this, &VTOBasic::OnVELTOStickerApplied);
}

void VTOBasic::InitGiphyStickerViewVisible()
{
	if (!show_mode(WindowConfigEnum::GiphyStickersConfig))
		return;
	CreateGiphyStickerView();
	giphyStickerView->show();
}

void VTOBasic::InitVeltoStickerViewVisible()
{
	if (!show_mode(WindowConfigEnum::VeltoStickersConfig))
		return;
	CreateVeltoStickerView();
	veltoStickerView->show();
	veltoStickerView->raise();
}

bool VTOBasic::showStickerPickerForSourceId(const char *id)
{
	// A null or unknown id returns false without creating a window, and the match is exact.
	if (!id)
		return false;
	QWidget *view = nullptr;
	if (strcmp(id, "velto_sticker_source") == 0) {
		CreateGiphyStickerView();
		view = giphyStickerView;
	} else if (strcmp(id, "velto_sticker_reaction") == 0) {
		CreateVeltoStickerView();
		view = veltoStickerView;
	} else {
		return false;
	}
	// Hidden first, so a window already open comes to the front.
	view->hide();
	view->show();
	view->raise();
	return true;
}

void VTOBasic::OnSceneTemplateClicked(int showType)
{
	// Keeps a late click from building the window while the app is shutting down.
	if (vto_get_app_exiting())
		return;
	if (!sceneTemplateView)
		sceneTemplateView =
			new VTOSceneTemplateContainer(DialogInfo{1145, 762, 5, WindowConfigEnum::SceneTemplateConfig});
	if (showType == 0)
		sceneTemplateView->show();
	else if (showType == 1)
		sceneTemplateView->hide();
	else
		sceneTemplateView->setVisible(!sceneTemplateView->isVisible());
	// Tested after the switch above, because the same call may just have hidden the window.
	if (sceneTemplateView->isVisible())
		sceneTemplateView->activateWindow();
}

void VTOBasic::createZrb2bBrowserSettings()
{
	if (browserSettingsView)
		return;
	browserSettingsView = new VTOZRB2bBrowserSettings(
		DialogInfo{300, 800, 5, WindowConfigEnum::Zrb2bBrowserSettingsConfig}, nullptr);
	// Created hidden, so each caller decides whether it shows.
	browserSettingsView->hide();
}

void VTOBasic::initZrb2bBrowserSettingsVisible()
{
	const QString service = VTOLoginUserInfo::instance()->getZORPServiceName();
	// An empty service name leaves both the button and the window out, even if showMode was saved
	// as on.
	if (service.isEmpty())
		return;
	if (VTOMainView *frame = getMainView()) {
		frame->setSideBarButtonVisible(WindowConfigEnum::Zrb2bBrowserSettingsConfig, true);
		frame->setSideBarButtonToolTip(WindowConfigEnum::Zrb2bBrowserSettingsConfig,
					       lookup_text("Zorpb2b.Browser.Settings.Tooltip").arg(service));
	}
	// Made even when it stays closed. The first click then finds a hidden window and toggles it to
	// visible.
	createZrb2bBrowserSettings();
	if (!show_mode(WindowConfigEnum::Zrb2bBrowserSettingsConfig))
		return;
	browserSettingsView->show();
	browserSettingsView->raise();
}

void VTOBasic::onBrowserSettingsClicked()
{
	if (browserSettingsView) {
		browserSettingsView->setVisible(!browserSettingsView->isVisible());
		if (browserSettingsView->isVisible())
			browserSettingsView->raise();
		return;
	}
	createZrb2bBrowserSettings();
	browserSettingsView->show();
	browserSettingsView->raise();
}

void VTOBasic::onDualOutputClicked()
{
	// A click asks for the opposite of the present state.
	setDualOutputEnabled(!vto_is_dual_output_on());
}

// ---- Draw pen ----

void VTOBasic::createDrawPenView()
{
	// A second toolbar would be added to the same layout, so an existing one is kept.
	if (drawPenView)
		return;
	// Made in its final parent: moving the built toolbar there restyles all of it.
	QLayout *layout = ui->centralwidget->layout();
	auto *view = new VTODrawPenView(layout ? ui->centralwidget : static_cast<QWidget *>(this));
	drawPenView = view;
	if (layout)
		layout->addWidget(view);
	// A layout shows a child added to a visible parent unless that child was hidden explicitly.
	// This call keeps the toolbar out of sight, and OnDrawPenClicked() relies on isHidden() being
	// true to read the first click as switching on.
	view->hide();
}

void VTOBasic::OnDrawPenClicked()
{
	// Made at its first use: hidden, its tool images were read at every
	// restyle of the main window.
	if (!drawPenView) {
		createDrawPenView();
		// A new toolbar has missed the scene changes so far, so it is given the current scene
		// once. obs_scene_get_source() returns a borrowed pointer; the OBSSource holds its own
		// reference during the call.
		refreshDrawPenForScene(OBSSource(obs_scene_get_source(GetCurrentScene())), false);
	}
	if (!drawPenView)
		return;
	ui->contextContainer->hide();
	// isHidden() tells whether the toolbar itself was hidden, whereas isVisible() would also be
	// false under a hidden parent.
	const bool drawing = drawPenView->isHidden();
	drawPenView->setVisible(drawing);
	if (VTOPreviewProgramTitle *title = previewProgramTitle())
		title->setDrawPenVisible(drawing, IsPreviewProgramMode());
	OBSBasicPreview *horizontal = ui->preview;
	OBSBasicPreview *vertical = VerticalDisplay();
	if (drawing) {
		// Only locked is changed; savedLocked keeps the earlier choice, which the other branch
		// restores.
		horizontal->locked = true;
		if (vertical)
			vertical->locked = true;
		ui->actionLockPreview->setChecked(true);
	} else {
		horizontal->locked = horizontal->savedLocked;
		// With a vertical preview, the menu's tick follows that one: if horizontal was saved as
		// locked and vertical as unlocked, the tick is cleared. Without it, the horizontal lock
		// decides.
		bool last = horizontal->locked;
		if (vertical) {
			vertical->locked = vertical->savedLocked;
			last = vertical->locked;
		}
		ui->actionLockPreview->setChecked(last);
	}
	vto_ui_step(false, "main/drawpen", drawing ? "Drawpen mode switched to on" : "Drawpen mode switched to off",
		    "Click", __FILE__, __LINE__);
}

void VTOBasic::checkDrawPenVisibleState()
{
	// With the context bar switched off, its container is left as it is.
	if (!ui->toggleContextBar->isChecked())
		return;
	// The draw pen toolbar takes precedence, so the context bar returns only once that is hidden
	// or was never made.
	if (drawPenView && !drawPenView->isHidden()) {
		ui->contextContainer->hide();
		return;
	}
	ui->contextContainer->show();
	UpdateContextBarDeferred(true);
}

void VTOBasic::onPreviewLockChanged(bool locked)
{
	// Drawing goes with a locked preview, so an unlock closes an open toolbar. A lock, or an
	// unlock with no toolbar showing, changes nothing.
	if (locked || !drawPenView || drawPenView->isHidden())
		return;
	drawPenView->hide();
	if (VTOPreviewProgramTitle *title = previewProgramTitle())
		title->setDrawPenVisible(false, IsPreviewProgramMode());
}

void VTOBasic::updateDrawPenCursor()
{
	// qobject_cast gives null for a null pointer, so a toolbar that was never made needs no test
	// of its own.
	auto *view = qobject_cast<VTODrawPenView *>(drawPenView.data());
	if (view && view->isDrawPenActive())
		VTODrawPenMgr::instance()->updateCursor();
}

void VTOBasic::refreshDrawPenForScene(OBSSource sceneSource, bool flag)
{
	VTOMainView *frame = getMainView();
	auto *view = qobject_cast<VTODrawPenView *>(drawPenView.data());
	// With the frame hidden or no toolbar made, the call is dropped and the scene is not
	// remembered. That is why OnDrawPenClicked() refreshes a toolbar it has just created.
	if (!frame || !frame->isVisible() || !view)
		return;
	// obs_scene_from_source() gives null for a source that is not a scene and adds no reference;
	// the OBSScene wrapper holds one while the view works.
	view->refreshForScene(OBSScene(obs_scene_from_source(sceneSource)), flag);
}
