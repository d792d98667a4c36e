#include "VTODrawPenView.h"

#include "VTOBasic.h"
#include "VTODrawPenMgr.h"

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

void VTODrawPenView::refreshForScene(OBSScene scene, bool loading)
{
	VTODrawPenMgr *pens = VTODrawPenMgr::instance();
	if (loading)
		pens->resetTools();
	pens->setScene(scene);
}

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
