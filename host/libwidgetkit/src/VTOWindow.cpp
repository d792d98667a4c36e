#include "libwidgetkit/VTOWindow.h"

VTOWindow::VTOWindow(QWidget *parent, Qt::WindowFlags flags) : VTOToplevelView<QWidget>(parent, flags | Qt::Window)
{
	disableWinSystemBorder();
}

VTOWindow::~VTOWindow() = default;

void VTOWindow::setWidthResizeEnabled(bool enabled)
{
	m_widthResizeEnabled = enabled;
	if (!enabled)
		setFixedWidth(width());
}
