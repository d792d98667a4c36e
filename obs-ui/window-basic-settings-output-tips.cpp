// While anything outputs, the settings that would disturb it are locked and
// the pages they are on say why at the top of the alert area. The tip
// follows the main window's output state and the page shown.

#include "window-basic-settings.hpp"

#include "studio-window.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main.hpp"

#include <host-api/host-api.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// General, Output, Audio, Video and Advanced: the pages a running output locks.
bool tip_row(int row)
{
	return row == 0 || row == 2 || row == 3 || row == 4 || row == 7;
}

} // namespace

void OBSBasicSettings::setUpOutputTips()
{
	connect(ui->listWidget, &QListWidget::currentRowChanged, this, &OBSBasicSettings::checkOutputTipsVisible,
		Qt::QueuedConnection);
	if (OBSBasic *basic = studio_window()) {
		connect(basic, &OBSBasic::outputStateChanged, this, &OBSBasicSettings::checkOutputTipsVisible,
			Qt::QueuedConnection);
		connect(basic, &OBSBasic::outputStateChanged, this, &OBSBasicSettings::updateButtonsState,
			Qt::QueuedConnection);
	}
	updateOutPutRelatedUI();
}

void OBSBasicSettings::updateOutPutRelatedUI()
{
	const bool active = vto_is_output_actived();
	ui->accountView->setEnabled(!active);
	ui->waterMarkGroupBox->setEnabled(!active);
	// The General page also locks the language while video runs; only add to it.
	if (active)
		ui->language->setEnabled(false);
	updateButtonsState();
	// Through the application, so that a dialog gone by then is not reached.
	QPointer<OBSBasicSettings> guard(this);
	QMetaObject::invokeMethod(
		QCoreApplication::instance(),
		[guard] {
			if (guard)
				guard->checkOutputTipsVisible();
		},
		Qt::QueuedConnection);
}

void OBSBasicSettings::updateButtonsState()
{
	if (vto_is_output_actived()) {
		ui->resetButton->setEnabled(false);
		if (QPushButton *apply = applyButton())
			apply->setEnabled(false);
	} else {
		ui->resetButton->setEnabled(true);
	}
}

void OBSBasicSettings::checkOutputTipsVisible()
{
	if (tip_row(ui->listWidget->currentRow()))
		updateOutputTipsUI();
	else
		setVisibleOfOutputTips(false);
}

void OBSBasicSettings::updateOutputTipsUI()
{
	if (outputTip.checkNoOutputActive()) {
		setVisibleOfOutputTips(false);
		return;
	}
	outputTip.updateText();
	setVisibleOfOutputTips(true);
}

QObject *OBSBasicSettings::outputTipKey(QWidget *page)
{
	// Keyed apart: the Audio and Video pages put warnings keyed by the page
	// itself, which the tip would overwrite and, when it goes, erase.
	const QString name = QStringLiteral("outputTipAlert");
	QObject *key = page->findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
	if (!key) {
		key = new QObject(page);
		key->setObjectName(name);
	}
	return key;
}

void OBSBasicSettings::setVisibleOfOutputTips(bool visible)
{
	QWidget *page = ui->settingsPages->currentWidget();
	if (!page)
		return;
	const bool changed = visible != outputTipShown;
	outputTipShown = visible;
	if (visible)
		putAlert(1, outputTipKey(page), outputTip.text, 0);
	else
		clearAlert(1, outputTipKey(page), !changed);
	if (changed)
		onOutputTipsVisibilityChanged(visible);
}

void OBSBasicSettings::onOutputTipsVisibilityChanged(bool visible)
{
	// The tip stands in the alert area itself, at its top, so the area is
	// not hidden for it; putting it has counted the page already.
	if (!visible)
		refreshAlerts();
}
