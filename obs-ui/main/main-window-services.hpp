#pragma once
// Small services of the main-window layer that start-up and the reports
// need before, or without, a main window.

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <string>

class QStackedWidget;
class QWidget;

// "Linux " and the kernel version's four numbers joined by ".".
QString get_windows_version_string();
// "Velto Cast/<version> (Linux <kernel major> Build 0 Architecture x64
// Language <Windows language id of the user's locale>)".
QString get_user_agent_text();
// The Windows language id of a locale tag: 1042 for "ko-KR", else 1033.
int windows_language_id(const QString &locale);

// True until the launch duration was logged (once per run).
inline std::atomic<bool> launch_duration_pending{true};

// The graphics adapter the main window selected ([Video] AdapterIdx).
std::string current_adapter_name();
void set_current_adapter_name(const std::string &name);

// Closes the main frame once; later calls only report that it is closing.
bool close_main_view(QWidget *view);
bool main_window_closing();

// Whole-text e-mail address test; ASCII classes, no blanks anywhere; any
// final label of two letters or more (".photography" is a real one).
bool is_valid_email(const QString &text);
// At least 8 characters with a digit, an ASCII letter and a symbol.
bool is_valid_password(const QString &text);
// Ends the nearest dialog above the widget with 1 when ok holds.
void accept_parent_dialog(QWidget *widget, bool ok);
// Makes the stack's descendant of that object name current; returns it.
QWidget *set_current_stacked_page(QStackedWidget *stack, const QString &objectName);
// Re-evaluates the style sheet rules after a dynamic property changed.
void repolish_widget(QWidget *widget);
// The first descendant widget of that object name, at any depth.
QWidget *find_child_widget(QObject *parent, const QString &objectName);
