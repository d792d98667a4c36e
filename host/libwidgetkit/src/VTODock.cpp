/*
 * A dock widget that starts closable, movable and floatable, makes its own title bar on first
 * request and can write its geometry to the log.
 */
#include "libwidgetkit/VTODock.h"

#include "libwidgetkit/VTODockTitle.h"

#include <QMainWindow>

#include <util/base.h>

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
	// A title bar widget of another type counts as none and is replaced, so this getter can change
	// the dock.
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

void VTODock::printChatGeometryLog(const QString &why) const
{
	// Relative to the parent while docked, but in screen coordinates while floating.
	const QRect frame = frameGeometry();
	const QWidget *main = parentWidget();
	const auto *window = qobject_cast<const QMainWindow *>(main);
	// Area 0 means that the parent is not a main window or does not hold this dock. The cast only
	// satisfies a non-const parameter.
	const int area = window ? int(window->dockWidgetArea(const_cast<VTODock *>(this))) : 0;
	// The temporary byte arrays live until the call ends, so their pointers stay valid for it.
	blog(LOG_INFO, "%s: dock %s %s, area %d, visible %d, geometry %d,%d %dx%d", why.toUtf8().constData(),
	     objectName().toUtf8().constData(), isFloating() ? "floating" : "docked", area, int(isVisible()), frame.x(),
	     frame.y(), frame.width(), frame.height());
}
