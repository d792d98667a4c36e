#pragma once
// The parts of engine start and main-window creation that others call.

#include <obs.h>

#include <functional>

class QWidget;
class OBSBasic;

// The studio's frame; a plain widget when the studio registered none.
QWidget *create_main_view(QWidget *parent);
// The main window, made in the frame's content area while the frame lives.
OBSBasic *create_main_window(QWidget *frame);

// The engine's UI-task handler: runs the task on the application's thread;
// with wait true the caller returns only after it ran.
void ui_task_handler(obs_task_t task, void *param, bool wait);

// What create_main_window makes; an empty factory restores the studio's own
// main window. Lets a test put a window of its own in the frame; parent is
// the frame's content area.
using main_window_factory = std::function<OBSBasic *(QWidget *parent)>;
void set_main_window_factory(main_window_factory factory);

// The studio's own frame and main window, registered at start; without them
// the frame is a plain widget and the window the base's.
using main_frame_factory = std::function<QWidget *(QWidget *parent)>;
void set_studio_window_makers(main_frame_factory frame, main_window_factory window);
