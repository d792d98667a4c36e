#include "libwidgetkit/VTODock.h"

#include "libwidgetkit/VTODockTitle.h"

VTODock::VTODock(QWidget *parent) : VTOWidgetCloseHookQt<QDockWidget>(parent)
{
	setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
		    QDockWidget::DockWidgetFloatable);
}

VTODock::~VTODock() = default;

void VTODock::setWidget(QWidget *widget)
{
	// Style sheets address a dock's body by this name.
	if (widget && widget->objectName().isEmpty())
		widget->setObjectName(QStringLiteral("dockContent"));
	QDockWidget::setWidget(widget);
}

VTODockTitle *VTODock::titleWidget()
{
	if (auto *title = qobject_cast<VTODockTitle *>(titleBarWidget()))
		return title;
	auto *title = new VTODockTitle(this);
	setTitleBarWidget(title);
	return title;
}

void VTODock::closeEvent(QCloseEvent *event)
{
	VTOWidgetCloseHookQt<QDockWidget>::closeEvent(event);
}
