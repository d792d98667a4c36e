#include "VTODrawPenView.h"

#include "VTOBasic.h"

VTODrawPenView::VTODrawPenView(QWidget *parent) : QFrame(parent)
{
	setObjectName(QStringLiteral("drawPenView"));
	setFixedHeight(40);
}

bool VTODrawPenView::isDrawPenActive() const
{
	// No tool exists to be chosen yet.
	return false;
}

void VTODrawPenView::refreshForScene(OBSScene, bool) {}

void VTODrawPenView::showEvent(QShowEvent *event)
{
	QFrame::showEvent(event);
	if (VTOBasic *studio = VTOBasic::instance())
		studio->checkDrawPenVisibleState();
}

void VTODrawPenView::hideEvent(QHideEvent *event)
{
	QFrame::hideEvent(event);
	if (VTOBasic *studio = VTOBasic::instance())
		studio->checkDrawPenVisibleState();
}
