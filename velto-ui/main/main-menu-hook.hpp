#pragma once
// The main menu's mouse watch: a press anywhere but on the frame's menu
// button means the menu popup is closed. One per application object, on the
// GUI thread.

// Installs the watch unless the application object has it already.
void install_main_menu_mouse_hook();
// Presses the watch has seen.
int main_menu_mouse_hook_presses();
// Whether a press on the menu button closed the popup since the last call;
// the record is cleared.
bool take_main_menu_button_press();
