#pragma once
// Developer tool items of the Tools menu, for builds that turn them on.

class QMenu;

// The main window's Tools menu, null when there is none.
QMenu *main_window_tools_menu();
void add_tools_menu_separator();
// Adds the tool items when the product setting "TestTools" is true.
void add_developer_tools_menu();
