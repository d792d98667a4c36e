/*
 * Finds the main window's Tools menu by its object name; without application, window or menu the
 * answer is null.
 */
#include "developer-tools-menu.hpp"

#include "obs-app.hpp"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

QMenu *main_window_tools_menu()
{
	QWidget *window = App() ? App()->MainWindowWidget() : nullptr;
	return window ? window->findChild<QMenu *>(QStringLiteral("menuTools")) : nullptr;
}

void add_tools_menu_separator()
{
	if (QMenu *menu = main_window_tools_menu())
		menu->addSeparator();
}
