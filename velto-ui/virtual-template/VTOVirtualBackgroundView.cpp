/*
 * Keeps at most one picker window in g_view, which showView fills when it is empty and existing()
 * returns as it is, null included.
 */
#include "VTOVirtualBackgroundView.h"

#include "VTOMotionImageListView.h"

#include <libwidgetkit/VTOViews.h>

#include <QCoreApplication>
#include <QPointer>

namespace {

// Turns null by itself when the window is deleted after closing, which lets showView make a new
// one.
QPointer<VTOVirtualBackgroundView> g_view;

} // namespace

VTOVirtualBackgroundView::VTOVirtualBackgroundView(QWidget *parent) : VTODialogView(parent)
{
	setObjectName(QStringLiteral("VTOVirtualBackgroundView"));
	setAttribute(Qt::WA_DeleteOnClose);
	setWindowTitle(QCoreApplication::translate("VTOPropertiesView",
						   "CameraProperties.VirtualBackgroundState.State.Button"));
	m_picker = new VTOMotionImageListView(nullptr, 0);
	setWidget(m_picker);
	initSize(640, 460);
}

VTOVirtualBackgroundView *VTOVirtualBackgroundView::showView()
{
	if (!g_view)
		g_view = new VTOVirtualBackgroundView(vto_get_main_view());
	g_view->show();
	g_view->raise();
	g_view->activateWindow();
	return g_view;
}

VTOVirtualBackgroundView *VTOVirtualBackgroundView::existing()
{
	return g_view;
}
