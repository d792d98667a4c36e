/*
 * A push button with its own menu, which a click opens at the button's lower left corner if
 * buttonFlag is set.
 */
#include "libwidgetkit/VTOMenuPushButton.h"

#include <QMenu>

VTOMenuPushButton::VTOMenuPushButton(QWidget *parent, bool buttonFlag_)
	: QPushButton(parent), popup(new QMenu(this)), buttonFlag(buttonFlag_)
{
	popup->setWindowFlag(Qt::NoDropShadowWindowHint);
	connect(popup, &QMenu::aboutToShow, this, &VTOMenuPushButton::ResizeMenu);
	connect(this, &QPushButton::clicked, this, [this] {
		// Comes before the menu opens, so a directly connected receiver can still fill it.
		emit PopupClicked();
		if (buttonFlag)
			popup->popup(mapToGlobal(QPoint(0, height())));
	});
}
