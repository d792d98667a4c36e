#include "libwidgetkit/VTOComboBox.h"

#include <QEvent>
#include <QStyledItemDelegate>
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
	// Qt's own combo delegates draw rows as menu entries and ignore the
	// sheets' item rules (height, padding): the studio's lists need these.
	setItemDelegate(new QStyledItemDelegate(this));
}

VTOComboBox::~VTOComboBox() = default;

void VTOComboBox::changeEvent(QEvent *event)
{
	QComboBox::changeEvent(event);
	// The list is a window of its own, which a sheet's font on the box does
	// not reach: it showed the application's smaller text.
	if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
		view()->setFont(font());
}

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
