#pragma once
// A push button that opens a popup menu under itself when pressed.

#include <QMenu>
#include <QPointer>
#include <QPushButton>

class VTOMenuPushButton : public QPushButton {
	Q_OBJECT

public:
	explicit VTOMenuPushButton(QWidget *parent = nullptr);
	explicit VTOMenuPushButton(const QString &text, QWidget *parent = nullptr);
	~VTOMenuPushButton() override;

	// Not owned; the button only shows it. Null turns the button plain.
	void setPopupMenu(QMenu *menu);
	QMenu *popupMenu() const { return m_menu; }
	bool isMenuShown() const { return m_shown; }

signals:
	void menuAboutToShow();
	void menuHidden();

private:
	void showPopupMenu();

	QPointer<QMenu> m_menu;
	bool m_shown = false;
};
