#include "libwidgetkit/VTOMenuPushButton.h"

#include <QMenu>

VTOMenuPushButton::VTOMenuPushButton(QWidget *parent) : VTOMenuPushButton(QString(), parent) {}

VTOMenuPushButton::VTOMenuPushButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
	connect(this, &QPushButton::clicked, this, &VTOMenuPushButton::showPopupMenu);
}

VTOMenuPushButton::~VTOMenuPushButton() = default;

void VTOMenuPushButton::setPopupMenu(QMenu *menu)
{
	m_menu = menu;
}

void VTOMenuPushButton::showPopupMenu()
{
	if (!m_menu || m_shown)
		return;
	m_shown = true;
	setProperty("menuShown", true);
	emit menuAboutToShow();
	QPointer<VTOMenuPushButton> guard(this);
	// Runs its own loop; the button may be gone when it returns.
	m_menu->exec(mapToGlobal(QPoint(0, height())));
	if (!guard)
		return;
	m_shown = false;
	setProperty("menuShown", false);
	emit menuHidden();
}
