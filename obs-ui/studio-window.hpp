#pragma once
// The studio's main window, for code that is not the window itself: the
// studio registers it at start. Null when there is none (before it was made,
// after it went, or for a window of the base alone).

#include <obs.h>

#include <QString>

#include <functional>

class OBSBasic;
class QWidget;

using studio_window_getter = std::function<OBSBasic *()>;
// Runs its argument with the window while a lock keeps it from going.
using studio_window_runner = std::function<void(const std::function<void(OBSBasic &)> &)>;

void set_studio_window_access(studio_window_getter getter, studio_window_runner runner);

OBSBasic *studio_window();
// Any thread: fn runs only while the window lives, and it stays until fn returns.
void with_studio_window(const std::function<void(OBSBasic &)> &fn);

// The studio's own dialogs, whichever window opens them; registered at start.
struct StudioDialogs {
	// The properties dialog of a source, owned by main.
	std::function<QWidget *(OBSBasic *main, obs_source_t *source, unsigned int flag)> properties;
	// The type id the user picked to add, empty when none.
	std::function<QString(QWidget *parent)> chooseSourceType;
	// A scene template's canvas and frame rate, as the base canvas.
	std::function<void(int width, int height, int fps)> templateResolution;
};

void set_studio_dialogs(StudioDialogs dialogs);
const StudioDialogs &studio_dialogs();
