#pragma once
// The windows the studio keeps track of: the main frame and the stack of open
// modal views, so that a new alert or dialog finds the right owner.

#include <QList>
#include <QPointer>
#include <QWidget>

// The main frame calls this once it exists; null until then (and after it
// is destroyed).
void vto_set_main_view(QWidget *view);
QWidget *vto_get_main_view();

// Set once the main frame started closing, so nothing asks it to close twice.
void vto_set_main_window_closing(bool closing);
bool vto_is_main_window_closing();

// Bracket a modal dialog. Views destroyed without a pop drop out by themselves;
// popping a view that is not the top removes it where it is.
void vto_push_modal_view(QWidget *view);
void vto_pop_modal_view(QWidget *view);
// The most recently pushed live modal view, null when none.
QWidget *vto_top_modal_view();
QList<QWidget *> vto_modal_views();

// The window to own a new dialog: the top modal view, else the window of
// `view`, else `fallback`.
QWidget *vto_get_toplevel_view(QWidget *view, QWidget *fallback = nullptr);

// Moves `widget` so it is centred over `target` (over the target's screen
// area when target is null: the primary screen).
void vto_aligin_to_widget_center(QWidget *widget, QWidget *target);
