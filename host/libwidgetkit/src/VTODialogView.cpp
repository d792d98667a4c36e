/*
 * Builds a dialog on VTOToplevelView's title bar and content area: it passes on the title bar's
 * help click, hosts a caller's widget in the content and decides what Escape does. Showing and
 * resizing emit signals after Qt's own handling has run.
 */
#include "libwidgetkit/VTODialogView.h"

#include "libwidgetkit/VTOViews.h"

#include <QKeyEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

VTODialogView::VTODialogView(QWidget *parent, Qt::WindowFlags flags) : VTOToplevelView<QDialog>(parent, flags)
{
	connect(titleBar(), &VTOTitleBar::helpClicked, this, &VTODialogView::helpClicked);
}

VTODialogView::VTODialogView(const DialogInfo &info, QWidget *parent) : VTODialogView(parent)
{
	// Both numbers must be positive; a single one is not applied.
	if (info.defaultWidth > 0 && info.defaultHeight > 0)
		initSize(info.defaultWidth, info.defaultHeight);
}

VTODialogView::~VTODialogView() = default;

QLabel *VTODialogView::titleLabel() const
{
	return titleBar() ? titleBar()->titleLabel() : nullptr;
}

void VTODialogView::setTitleCustomWidth(int width)
{
	if (titleBar())
		titleBar()->setTitleWidth(width);
}

int VTODialogView::exec()
{
	// Lives until the nested event loop below has returned.
	const vto::ModalLoopScope scope(this);
	return VTOToplevelView<QDialog>::exec();
}

void VTODialogView::showEvent(QShowEvent *event)
{
	// A dialog that may not be resized keeps the size it opens with.
	if (!isResizeEnabled())
		setFixedSize(size());
	// Goes straight to QDialog, so an override in VTOToplevelView would not run from here;
	// closeEvent does go through that class.
	QDialog::showEvent(event);
	emit shown();
}

void VTODialogView::setWidget(QWidget *widget)
{
	QWidget *area = content() ? content() : this;
	QLayout *layout = area->layout();
	if (!layout) {
		layout = new QVBoxLayout(area);
		layout->setContentsMargins(0, 0, 0, 0);
		layout->setSpacing(0);
	}
	// A null widget still leaves the area with a margin-free layout.
	if (!widget)
		return;
	widget->setParent(area);
	// Adds and does not replace: a widget from an earlier call stays in the layout.
	layout->addWidget(widget);
	widget->show();
}

void VTODialogView::setEscapeCloseEnabled(bool enabled)
{
	// Once this has been called, the state is Close or Ignore and no longer Default.
	m_escapeClose = enabled ? EscapeClose::Close : EscapeClose::Ignore;
}

void VTODialogView::keyPressEvent(QKeyEvent *event)
{
	// Takes only a bare Escape. In the Default state it goes on to QDialog, which rejects the
	// dialog; Close uses close() instead, so closeEvent gets its say.
	if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
	    m_escapeClose != EscapeClose::Default) {
		if (m_escapeClose == EscapeClose::Close)
			close();
		event->accept();
		return;
	}
	QDialog::keyPressEvent(event);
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
