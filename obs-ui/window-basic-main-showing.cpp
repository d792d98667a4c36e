// The main window going out of sight and coming back with the dialogs that
// were open over it.

#include "window-basic-main.hpp"

#include "config-paths.hpp"
#include "folder-opener.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"
#include "obs-app.hpp"
#include "platform-helpers.hpp"
#include "qt-display.hpp"
#include "studio-app.hpp"
#include "ui_OBSBasic.h"
#include "window-main-frame.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOToplevelView.h>
#include <libwidgetkit/VTOViews.h>

#include <QAction>
#include <QApplication>
#include <QMoveEvent>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

constexpr const char *k_module = "main/main-frame";
// The hide and the show are done again once the window manager has settled.
constexpr int k_settle_ms = 250;

} // namespace

// Closes nothing: it records which dialogs, alerts and launch wizard are visible now, replacing
// the earlier lists. SetShowing later hides and restores the dialogs and the wizard from this
// record, so it knows only what was open at the last call.
void OBSBasic::CloseDialogs()
{
	visibleDialogs.clear();
	modalDialogs.clear();
	alertViews.clear();
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (!widget->isVisible())
			continue;
		// An alert goes only into its own list, so SetShowing neither hides it nor brings it back.
		if (qobject_cast<VTOAlertView *>(widget)) {
			alertViews.append(widget);
			continue;
		}
		auto *dialog = qobject_cast<QDialog *>(widget);
		if (!dialog)
			continue;
		visibleDialogs.append(dialog);
		// A modal dialog is in both lists.
		if (dialog->windowModality() != Qt::NonModal)
			modalDialogs.append(dialog);
	}
	launchWizard = studio_visible_launch_wizard();
}

// False as well while there is no app or global config, so early callers get ordinary minimising.
bool IsMinimizeToTrayEnabled()
{
	config_t *config = App() ? App()->GlobalConfig() : nullptr;
	return config && config_get_bool(config, "BasicWindow", "SysTrayMinimizeToTray");
}

// Acts on the frame around this window and does nothing without one. Hiding an already hidden
// frame returns at once; showing a visible one only raises it and, if minimised, restores it. The
// preview display follows only when isChangePreviewState is set and the preview is enabled.
void OBSBasic::SetShowing(bool showing, bool isChangePreviewState)
{
	QWidget *frame = mainFrame.data();
	if (!frame)
		return;
	if (!showing) {
		if (!frame->isVisible())
			return;
		log_info(false, k_module, __FILE__, __LINE__, "hide main window");
		config_t *config = App() ? App()->GlobalConfig() : nullptr;
		// A maximised or full screen frame keeps the geometry saved before, so that the next start
		// does not take the screen's size for the normal one.
		if (config && !frame->isMaximized() && !frame->isFullScreen()) {
			const QByteArray bytes = vto::ui::toplevelView_saveGeometry(frame).toBase64();
			config_set_string(config, "BasicWindow", "geometry", bytes.constData());
		}
		dialogPositions.clear();
		for (const QPointer<QDialog> &dialog : visibleDialogs) {
			if (!dialog)
				continue;
			dialogPositions.append(dialog->pos());
			dialog->hide();
		}
		if (launchWizard)
			launchWizard->hide();
		if (showHide)
			showHide->setText(lookup_text("Basic.SystemTray.Show"));
		// The window manager may bring a minimised frame back on its own:
		// hide it again once that has settled.
		QTimer::singleShot(k_settle_ms, frame, [frame] {
			log_info(false, k_module, __FILE__, __LINE__, "hide main view");
			frame->hide();
		});
		if (previewEnabled && isChangePreviewState)
			EnablePreviewDisplay(false);
		frame->setVisible(false);
		frame->showMinimized();
		return;
	}

	if (frame->isVisible()) {
		log_info(false, k_module, __FILE__, __LINE__, "activate main window");
		frame->raise();
		frame->activateWindow();
	} else {
		log_info(false, k_module, __FILE__, __LINE__, "show and activate main window");
		if (showHide)
			showHide->setText(lookup_text("Basic.SystemTray.Hide"));
		// Repeats the show that follows below, once the window manager has settled.
		QTimer::singleShot(k_settle_ms, frame, [frame] {
			log_info(false, k_module, __FILE__, __LINE__, "show main view");
			frame->show();
		});
		if (previewEnabled && isChangePreviewState)
			EnablePreviewDisplay(true);
		frame->setVisible(true);
		frame->raise();
		frame->activateWindow();
		for (qsizetype i = 0; i < visibleDialogs.size(); ++i) {
			QDialog *dialog = visibleDialogs[i].data();
			if (!dialog)
				continue;
			if (i < dialogPositions.size())
				dialog->move(dialogPositions[i]);
			dialog->show();
		}
		if (launchWizard)
			launchWizard->show();
		// Without minimising to the tray, a frame that came back unminimised needs nothing more.
		// Otherwise the minimised state is cleared as well, since the hide left the frame
		// minimised.
		if (!IsMinimizeToTrayEnabled() && !frame->isMinimized())
			return;
		// Only the minimised bit is removed: a frame that was maximised before it was minimised
		// comes back maximised.
		frame->setWindowState((frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
		bring_window_to_front(frame);
		return;
	}
	if (frame->isMinimized()) {
		frame->setWindowState((frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
		bring_window_to_front(frame);
	}
}

// Shared by this window's own state changes and the frame's. Minimising goes to the tray if that
// is enabled and the icon is visible; otherwise the preview is stopped, as nobody can see it. It
// starts again only on a real return from minimised, so going from normal to maximised leaves it
// alone.
void OBSBasic::FollowMinimizedState(bool minimized, bool wasMinimized, bool visible)
{
	if (minimized) {
		if (trayIcon && trayIcon->isVisible() && IsMinimizeToTrayEnabled()) {
			ToggleShowHide();
			return;
		}
		if (previewEnabled)
			EnablePreviewDisplay(false);
		return;
	}
	if (wasMinimized && visible && previewEnabled)
		EnablePreviewDisplay(true);
}

void OBSBasic::changeEvent(QEvent *event)
{
	if (event->type() != QEvent::WindowStateChange)
		return;
	const auto *change = static_cast<QWindowStateChangeEvent *>(event);
	FollowMinimizedState(isMinimized(), change->oldState() & Qt::WindowMinimized, isVisible());
}

// Events are ignored once the app is exiting, so closing down can't hide the window to the tray or
// restart the preview.
void OBSBasic::OnMainFrameChangeEvent(QEvent *event)
{
	if (!event || event->type() != QEvent::WindowStateChange || vto_get_app_exiting())
		return;
	QWidget *frame = mainFrame.data();
	if (!frame)
		return;
	// Inside the frame this window is never minimised itself: the frame's
	// own minimising and restoring stand for it.
	if (frame->isMinimized() && trayIcon && trayIcon->isVisible() && IsMinimizeToTrayEnabled()) {
		// SetShowing stops the preview itself, so the shared handling below is skipped.
		SetShowing(false, true);
		return;
	}
	const auto *change = static_cast<QWindowStateChangeEvent *>(event);
	FollowMinimizedState(frame->isMinimized(), change->oldState() & Qt::WindowMinimized, frame->isVisible());
}

void OBSBasic::UpdateDisplayColorSpaces()
{
	// Found by searching the child widgets at each call, so displays created later are included
	// without registering.
	for (OBSQTDisplay *display : findChildren<OBSQTDisplay *>())
		display->UpdateDisplayColorSpace();
}

void OBSBasic::moveEvent(QMoveEvent *event)
{
	OBSMainWindow::moveEvent(event);
	// Another place may be another screen, with other colours.
	UpdateDisplayColorSpaces();
}

void OBSBasic::ToggleAlwaysOnTop()
{
	// The frame is the real top-level window when there is one; the flag on a window embedded in
	// it would have no effect.
	QWidget *top = mainFrame ? mainFrame.data() : this;
	const bool onTop = !is_always_on_top(top);
	ui->actionAlwaysOnTop->setChecked(onTop);
	set_always_on_top(top, onTop);
	show();
}

void OBSBasic::on_actionAlwaysOnTop_triggered()
{
	// Queued: the toggled state replaces the check the action gave itself.
	QMetaObject::invokeMethod(this, "ToggleAlwaysOnTop", Qt::QueuedConnection);
}

void OBSBasic::on_actionFullscreenInterface_triggered()
{
	// Full screen applies to the frame too, for the same reason. The state is read from the
	// window, so the action stays right if full screen was left in another way.
	QWidget *top = mainFrame ? mainFrame.data() : this;
	if (top->isFullScreen())
		top->showNormal();
	else
		top->showFullScreen();
}

void OBSBasic::on_actionQuitApp_triggered()
{
	log_info(false, k_module, __FILE__, __LINE__, "Command+Q menu clicked");
	QWidget *frame = studio_main_view();
	// Quitting goes through closing the main view, so its close handling runs. Without a visible
	// view the request is only logged.
	if (frame && frame->isVisible()) {
		close_main_view(frame);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__,
		 "ignore Command+Q to quit velto, because the mainView is not already!");
}

void OBSBasic::on_actionShowSettingsFolder_triggered()
{
	char path[512];
	// A result of zero or less means no usable path was written, so no folder is opened.
	if (get_config_path(path, sizeof(path), "VeltoCast") <= 0)
		return;
	vto::showFolder(this, QString::fromUtf8(path));
}
