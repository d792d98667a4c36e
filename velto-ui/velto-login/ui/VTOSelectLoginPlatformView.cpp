#include "VTOSelectLoginPlatformView.h"

VTOSelectLoginPlatformView::VTOSelectLoginPlatformView(QWidget *parent) : QWidget(parent)
{
	setObjectName(QStringLiteral("VTOSelectLoginPlatformView"));
	// TODO(VTOSelectLoginPlatformView): the platform buttons, the terms before an e-mail sign-up and the sign-in they start.
}

VTOSelectLoginPlatformView::~VTOSelectLoginPlatformView() = default;

void VTOSelectLoginPlatformView::setPageStack(QStackedWidget *stack)
{
	m_pageStack = stack;
}
