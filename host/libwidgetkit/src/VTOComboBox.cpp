#include "libwidgetkit/VTOComboBox.h"

#include <QWheelEvent>

VTOComboBoxListView::VTOComboBoxListView(QWidget *parent) : QListView(parent)
{
	setObjectName(QStringLiteral("VTOComboBoxListView"));
}

VTOComboBoxListView::~VTOComboBoxListView() = default;

VTOComboBox::VTOComboBox(QWidget *parent) : QComboBox(parent)
{
	setFocusPolicy(Qt::StrongFocus);
	// Made without a parent: the popup takes it, and a stay under the box
	// first would cost a parent change (and a restyle) more.
	setView(new VTOComboBoxListView);
}

VTOComboBox::~VTOComboBox() = default;

void VTOComboBox::wheelEvent(QWheelEvent *event)
{
	if (!hasFocus()) {
		event->ignore();
		return;
	}
	QComboBox::wheelEvent(event);
}

void VTOComboBox::showPopup()
{
	QComboBox::showPopup();
	emit popupShown(true);
}

void VTOComboBox::hidePopup()
{
	QComboBox::hidePopup();
	emit popupShown(false);
}
