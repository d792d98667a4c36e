// The main window going out of sight and coming back with the dialogs that
// were open over it.

#include "window-basic-main.hpp"

#include "VTOMainView.h"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "widzardView/VTOLaunchWizardView.h"

#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOToplevelView.h>

#include <QApplication>

namespace {

constexpr const char *k_module = "main/main-frame";

} // namespace

void OBSBasic::CloseDialogs()
{
	visibleDialogs.clear();
	modalDialogs.clear();
	alertViews.clear();
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (!widget->isVisible())
			continue;
		if (qobject_cast<VTOAlertView *>(widget)) {
			alertViews.append(widget);
			continue;
		}
		auto *dialog = qobject_cast<QDialog *>(widget);
		if (!dialog)
			continue;
		visibleDialogs.append(dialog);
		if (dialog->windowModality() != Qt::NonModal)
			modalDialogs.append(dialog);
	}
	launchWizard = nullptr;
	if (VTOLaunchWizardView *wizard = VTOLaunchWizardView::existing(); wizard && wizard->isVisible())
		launchWizard = wizard;
}

void OBSBasic::SetShowing(bool showing, bool isChangePreviewState)
{
	VTOMainView *frame = mainFrame.data();
	if (!frame)
		return;
	if (!showing) {
		if (!frame->isVisible())
			return;
		log_info(false, k_module, __FILE__, __LINE__, "hide main window");
		config_t *config = App() ? App()->GlobalConfig() : nullptr;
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
		// TODO(OBSBasic tray): the tray's show/hide entry reads "Basic.SystemTray.Show"
		if (previewEnabled && isChangePreviewState)
			EnablePreviewDisplay(false);
		frame->setVisible(false);
		return;
	}

	if (frame->isVisible()) {
		log_info(false, k_module, __FILE__, __LINE__, "activate main window");
		frame->raise();
		frame->activateWindow();
	} else {
		log_info(false, k_module, __FILE__, __LINE__, "show and activate main window");
		// TODO(OBSBasic tray): the tray's show/hide entry reads "Basic.SystemTray.Hide"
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
	}
	if (frame->isMinimized())
		frame->setWindowState((frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
}
