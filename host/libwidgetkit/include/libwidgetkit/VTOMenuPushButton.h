#pragma once
// A push button that opens its own popup menu. The owner sizes and places
// the menu: the button asks for that before every popup.

#include <QPushButton>

class QMenu;

class VTOMenuPushButton : public QPushButton {
	Q_OBJECT

public:
	// With `buttonFlag` a click opens the menu; without it the owner opens it.
	explicit VTOMenuPushButton(QWidget *parent = nullptr, bool buttonFlag = true);

	QMenu *popupMenu() const { return popup; }

signals:
	// The menu is about to be shown: size and place it now.
	void ResizeMenu();
	void PopupClicked();

private:
	QMenu *popup;
	bool buttonFlag;
};
