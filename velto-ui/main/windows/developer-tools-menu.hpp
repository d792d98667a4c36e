#pragma once
// The Tools menu of the main window.

class QMenu;

// The main window's Tools menu, null when there is none.
QMenu *main_window_tools_menu();
void add_tools_menu_separator();
