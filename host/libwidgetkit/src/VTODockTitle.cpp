/*
 * Builds a dock's title bar as one row: a stretching label, action buttons, a menu button and a
 * close button. The menu button's place in the row is the anchor before which buttons and extra
 * widgets are inserted. Its menu is rebuilt from the stored actions and the optional submenu
 * whenever either is set.
 */
#include "libwidgetkit/VTODockTitle.h"

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

VTODockTitle::VTODockTitle(QDockWidget *dock_) : QWidget(dock_), dock(dock_)
{
	layout = new QHBoxLayout(this);
	layout->setContentsMargins(8, 2, 4, 2);
	layout->setSpacing(4);

	label = new QLabel(this);
	label->setObjectName(QStringLiteral("titleLabel"));
	layout->addWidget(label, 1);

	advMenu = new QMenu(this);
	advButton = new QToolButton(this);
	advButton->setObjectName(QStringLiteral("advButton"));
	advButton->setPopupMode(QToolButton::InstantPopup);
	advButton->setMenu(advMenu);
	advButton->hide();
	layout->addWidget(advButton);

	closeButton = new QToolButton(this);
	closeButton->setObjectName(QStringLiteral("closeButton"));
	closeButton->hide();
	layout->addWidget(closeButton);
	if (dock) {
		connect(closeButton, &QToolButton::clicked, dock, &QDockWidget::close);
		// A new window title on the dock also replaces a text given to updateTitle earlier.
		connect(dock, &QWidget::windowTitleChanged, this, [this] { updateTitle(QString()); });
	}
	updateTitle(QString());
}

VTODockTitle::~VTODockTitle() = default;

void VTODockTitle::setButtonActions(const QList<QAction *> &actions)
{
	// Deletes only the tool buttons made below; a default action is not owned by its button and
	// survives.
	qDeleteAll(buttons);
	buttons.clear();
	// Before the advanced button, in the order given.
	int index = layout->indexOf(advButton);
	for (QAction *action : actions) {
		auto *button = new QToolButton(this);
		button->setObjectName(action->objectName());
		button->setDefaultAction(action);
		layout->insertWidget(index++, button);
		buttons.append(button);
	}
}

void VTODockTitle::setAdvButtonActions(const QList<QAction *> &actions)
{
	advActions = actions;
	rebuildAdvMenu();
}

void VTODockTitle::setAdvButtonMenu(QMenu *menu)
{
	extraMenu = menu;
	rebuildAdvMenu();
}

void VTODockTitle::addTitleWidget(QWidget *widget)
{
	// Lands after the buttons present now; buttons set by a later setButtonActions come after this
	// widget.
	if (widget)
		layout->insertWidget(layout->indexOf(advButton), widget);
}

void VTODockTitle::rebuildAdvMenu()
{
	// Deletes only actions the menu itself owns, so the entries of advActions can be added again.
	advMenu->clear();
	for (QAction *action : advActions)
		advMenu->addAction(action);
	if (extraMenu)
		advMenu->addMenu(extraMenu);
	// Stays hidden while there is nothing to open; a submenu counts even if it is empty.
	advButton->setVisible(!advActions.isEmpty() || extraMenu);
}

void VTODockTitle::setAdvButtonActionsEnabledByObjName(const QString &objectName, bool enabled)
{
	// Changes every action with this name and skips null entries.
	for (QAction *action : advActions)
		if (action && action->objectName() == objectName)
			action->setEnabled(enabled);
}

void VTODockTitle::setCloseButtonVisible(bool visible)
{
	closeButton->setVisible(visible);
}

bool VTODockTitle::isCloseButtonVisible() const
{
	// Asks for the button's own setting, since isVisible would be false whenever the dock is not
	// on screen.
	return !closeButton->isHidden();
}

void VTODockTitle::updateTitle(const QString &text)
{
	// An empty text stands for the dock's window title.
	label->setText(text.isEmpty() && dock ? dock->windowTitle() : text);
}
