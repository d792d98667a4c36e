#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QDockWidget;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

// A dock's title bar: its title, plain buttons, an "advanced" button with a
// drop-down of actions and a close button.
class VTODockTitle : public QWidget {
	Q_OBJECT

public:
	explicit VTODockTitle(QDockWidget *dock);
	~VTODockTitle() override;

	void setButtonActions(const QList<QAction *> &actions);
	QList<QToolButton *> getButtons() const { return buttons; }
	void setAdvButtonActions(const QList<QAction *> &actions);
	QList<QAction *> GetAdvButtonActions() const { return advActions; }
	void setAdvButtonMenu(QMenu *menu);
	// Widgets of the caller's beside the buttons.
	void addTitleWidget(QWidget *widget);
	void setAdvButtonActionsEnabledByObjName(const QString &objectName, bool enabled);
	void setCloseButtonVisible(bool visible);
	bool isCloseButtonVisible() const;
	// An empty text takes the dock's window title.
	void updateTitle(const QString &text);

private:
	void rebuildAdvMenu();

	QPointer<QDockWidget> dock;
	QHBoxLayout *layout = nullptr;
	QLabel *label = nullptr;
	QToolButton *advButton = nullptr;
	QToolButton *closeButton = nullptr;
	QMenu *advMenu = nullptr;
	QPointer<QMenu> extraMenu;
	QList<QToolButton *> buttons;
	QList<QAction *> advActions;
};
