#pragma once
// For files that hold the main window by pointer and need little of it:
// they include this rather than window-basic-main.hpp and are not compiled
// again when the window's declaration changes. Defined in
// window-basic-main.cpp. Null in, null or false out.

#include <util/config-file.h>

#include <QIcon>

#include <functional>

class OBSBasic;
class OBSFrontendCallbacks;
class OBSOutputHandlers;
class QObject;
class QWidget;
class undo_stack;

// The window as an object: a queued call's context, its thread.
QObject *main_window_object(OBSBasic *main);
QWidget *main_window_widget(OBSBasic *main);
bool main_window_save_deferred(const OBSBasic *main);
bool main_window_closing(const OBSBasic *main);
// fn runs, on the closing thread, when main announces its close; the
// connection ends with context.
void on_main_window_closing(OBSBasic *main, QObject *context, std::function<void()> fn);
QIcon main_window_source_icon(const OBSBasic *main, const char *id);
config_t *main_window_profile_config(const OBSBasic *main);
undo_stack *main_window_undo_stack(OBSBasic *main);
OBSFrontendCallbacks *main_window_api(const OBSBasic *main);
void main_window_save_project(OBSBasic *main);
// The output handlers of the main window that widget is; null for any other widget.
OBSOutputHandlers *main_window_output_handlers(QWidget *widget);
