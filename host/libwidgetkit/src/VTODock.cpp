#include "libwidgetkit/VTODock.h"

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

void VTODock::closeEvent(QCloseEvent *event)
{
	VTOWidgetCloseHookQt<QDockWidget>::closeEvent(event);
}
