#include "libwidgetkit/VTODialogView.h"

#include "libwidgetkit/VTOViews.h"

#include <QResizeEvent>

VTODialogView::VTODialogView(QWidget *parent, Qt::WindowFlags flags) : VTOToplevelView<QDialog>(parent, flags)
{
	connect(titleBar(), &VTOTitleBar::helpClicked, this, &VTODialogView::helpClicked);
}

VTODialogView::VTODialogView(const DialogInfo &info, QWidget *parent) : VTODialogView(parent)
{
	if (info.defaultWidth > 0 && info.defaultHeight > 0)
		initSize(info.defaultWidth, info.defaultHeight);
}

VTODialogView::~VTODialogView() = default;

int VTODialogView::exec()
{
	const vto::ModalLoopScope scope(this);
	return VTOToplevelView<QDialog>::exec();
}

void VTODialogView::showEvent(QShowEvent *event)
{
	// A dialog that may not be resized keeps the size it opens with.
	if (!isResizeEnabled())
		setFixedSize(size());
	QDialog::showEvent(event);
}

void VTODialogView::hideEvent(QHideEvent *event)
{
	QDialog::hideEvent(event);
}

void VTODialogView::closeEvent(QCloseEvent *event)
{
	VTOToplevelView<QDialog>::closeEvent(event);
}

void VTODialogView::resizeEvent(QResizeEvent *event)
{
	QDialog::resizeEvent(event);
	emit resizing(event->size());
}

bool VTODialogView::eventFilter(QObject *watched, QEvent *event)
{
	return QDialog::eventFilter(watched, event);
}
