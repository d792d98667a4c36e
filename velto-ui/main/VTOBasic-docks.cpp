// The docks' title buttons: detach, and the extra buttons of each dock; the
// docks' visibility record and the chat dock's first place.

#include "VTOBasic.h"

#include "VTOMainView.h"
#include "locale.hpp"
#include "ui_OBSBasic.h"
#include "window-dock.hpp"

#include <libwidgetkit/VTODock.h>
#include <libwidgetkit/VTODockTitle.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <initializer_list>

namespace {

// A dock detached within this distance of where it sat is moved off it.
constexpr int k_detach_nudge = 20;

VTODockTitle *title_of(QDockWidget *dock)
{
	auto *vto = qobject_cast<VTODock *>(dock);
	return vto ? vto->titleWidget() : nullptr;
}

// Only a title already made: looking must not replace Qt's own title.
VTODockTitle *existing_title_of(QDockWidget *dock)
{
	return dock ? qobject_cast<VTODockTitle *>(dock->titleBarWidget()) : nullptr;
}

} // namespace

QAction *VTOBasic::makeDetachAction(QDockWidget *dock, QObject *parent)
{
	auto *action = new QAction(parent);
	action->setObjectName(QStringLiteral("detachBtn"));
	action->setEnabled(!ui->lockDocks->isChecked());
	setDetachActionText(action, dock->isFloating());
	QPointer<QDockWidget> guardedDock = dock;
	QPointer<QAction> guardedAction = action;
	connect(action, &QAction::triggered, this,
		[this, guardedDock, guardedAction] { toggleDockDetached(guardedDock, guardedAction); });
	connect(dock, &QDockWidget::topLevelChanged, this, [this, guardedDock, guardedAction](bool floating) {
		setDetachActionText(guardedAction, floating);
		if (guardedDock && guardedDock->objectName() == QLatin1String("chatDock"))
			if (VTODockTitle *title = existing_title_of(guardedDock))
				title->setCloseButtonVisible(true);
	});
	return action;
}

void VTOBasic::setupDockTitleButtons()
{
	if (!sceneDetachAction) {
		sceneDetachAction = makeDetachAction(ui->scenesDock, ui->scenesFrame);
		if (VTODockTitle *title = title_of(ui->scenesDock))
			title->setAdvButtonActions({sceneDetachAction.data()});
	}
	if (!sourceDetachAction) {
		sourceDetachAction = makeDetachAction(ui->sourcesDock, ui->sources);
		if (VTODockTitle *title = title_of(ui->sourcesDock))
			title->setAdvButtonActions({sourceDetachAction.data()});
	}
	if (!chatDetachAction) {
		chatDetachAction = makeDetachAction(ui->chatDock, ui->chatDock);
		if (VTODockTitle *title = title_of(ui->chatDock)) {
			title->setAdvButtonActions({chatDetachAction.data()});
			title->setCloseButtonVisible(true);
		}
	}
	// TODO(VTOBasic docks): the scenes dock's add, switch-effect and export actions, display-method menu and collection button; the sources dock's add button
}

void VTOBasic::setDetachActionText(QAction *action, bool floating)
{
	if (!action)
		return;
	action->setText(lookup_text(floating ? "main.mainframe.tooltip.reattach" : "main.mainframe.tooltip.detach"));
}

void VTOBasic::toggleDockDetached(QDockWidget *dock, QAction *action)
{
	if (!dock)
		return;
	const bool floating = dock->isFloating();
	setDetachActionText(action, !floating);
	if (VTODockTitle *title = existing_title_of(dock))
		title->setCloseButtonVisible(!floating);
	if (floating) {
		dock->setFloating(false);
	} else {
		const QPoint docked = dock->mapToGlobal(QPoint(0, 0));
		dock->setFloating(true);
		const QPoint now = dock->pos();
		if (std::abs(now.x() - docked.x()) < k_detach_nudge && std::abs(now.y() - docked.y()) < k_detach_nudge)
			dock->move(docked + QPoint(k_detach_nudge, k_detach_nudge));
	}
	if (dock->isHidden())
		dock->show();
}

void VTOBasic::setDockDetachButtonsEnabled(bool locked)
{
	const bool enabled = !locked;
	for (const QPointer<QAction> &action :
	     {sceneDetachAction, sourceDetachAction, chatDetachAction, mixerDetachAction})
		if (action)
			action->setEnabled(enabled);
	for (QDockWidget *dock :
	     {static_cast<QDockWidget *>(ui->scenesDock), static_cast<QDockWidget *>(ui->sourcesDock),
	      static_cast<QDockWidget *>(ui->mixerDock), static_cast<QDockWidget *>(ui->chatDock)})
		if (VTODockTitle *title = existing_title_of(dock))
			title->setAdvButtonActionsEnabledByObjName(QStringLiteral("detachBtn"), enabled);
	for (const QList<std::shared_ptr<QDockWidget>> *docks :
	     {&apiExtraDocks, &zrb2bBrowserDocks, &browserExtraDocks})
		for (qsizetype i = docks->size() - 1; i >= 0; --i)
			if (qobject_cast<OBSDock *>((*docks)[i].get()))
				if (VTODockTitle *title = existing_title_of((*docks)[i].get()))
					title->setAdvButtonActionsEnabledByObjName(QStringLiteral("detachBtn"),
										   enabled);
}

void VTOBasic::setDetachButtonsEnabled(bool enabled)
{
	setDockDetachButtonsEnabled(!enabled);
}

void VTOBasic::saveDocksVisibleState()
{
	for (QDockWidget *dock :
	     {static_cast<QDockWidget *>(ui->scenesDock), static_cast<QDockWidget *>(ui->sourcesDock),
	      static_cast<QDockWidget *>(ui->mixerDock), static_cast<QDockWidget *>(ui->chatDock)})
		dock->setProperty("vis", dock->isVisible());
}

void VTOBasic::InitChatDockGeometry()
{
	VTOMainView *frame = getMainView();
	if (!frame)
		return;
	const QPoint corner = frame->mapToGlobal(QPoint(frame->frameGeometry().width(), 0));
	QRect rect(corner.x() + 5, corner.y(), 300, 817);
	// Kept inside its screen from left to right.
	if (QScreen *screen = QGuiApplication::screenAt(corner) ? QGuiApplication::screenAt(corner)
								: QGuiApplication::primaryScreen()) {
		const QRect available = screen->availableGeometry();
		if (rect.right() > available.right())
			rect.moveRight(available.right());
		if (rect.left() < available.left())
			rect.moveLeft(available.left());
	}
	ui->chatDock->setGeometry(rect);
}

bool VTOBasic::IsDrawPenMode() const
{
	return drawPenView && drawPenView->isVisible();
}
