#include "GoLivePannel.h"

#include "VTOAddingFrame.h"

// TODO(GoLivePannel): the form, the requests to the store and the redraws from its states.
GoLivePannel::GoLivePannel(QWidget *parent) : QFrame(parent)
{
	m_loading = new VTOAddingFrame(this);
	m_loading->hide();
}

GoLivePannel::~GoLivePannel() = default;

void GoLivePannel::setLoadingVisible(bool visible)
{
	m_loading->setVisible(visible);
}
