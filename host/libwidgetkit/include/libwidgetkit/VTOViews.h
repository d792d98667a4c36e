#pragma once
// The windows the studio keeps track of: the main frame and the stack of open
// modal views, so that a new alert or dialog finds the right owner.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

// The main frame calls this once it exists; null until then (and after it
// is destroyed).
void vto_set_main_view(QWidget *view);
QWidget *vto_get_main_view();

// Set once the main frame started closing, so nothing asks it to close twice.
void vto_set_main_window_closing(bool closing);
bool vto_is_main_window_closing();
// Set once the main frame's destruction began; never cleared.
void vto_set_main_window_destroyed(bool destroyed);
bool vto_is_main_window_destroyed();

// Bracket a modal dialog. Views destroyed without a pop drop out by themselves;
// popping a view that is not the top removes it where it is.
void vto_push_modal_view(QWidget *view);
void vto_pop_modal_view(QWidget *view);
// The most recently pushed live modal view, null when none.
QWidget *vto_top_modal_view();
QList<QWidget *> vto_modal_views();
// A modal view of ours or any application-modal widget is open.
bool vto_has_modal_view();

namespace vto {

// Marks a modal event loop (a dialog's exec) for as long as it lives; the
// dialog, when given, is on the modal stack meanwhile. UI thread only.
class ModalLoopScope {
public:
	explicit ModalLoopScope(QWidget *dialog = nullptr);
	~ModalLoopScope();
	ModalLoopScope(const ModalLoopScope &) = delete;
	ModalLoopScope &operator=(const ModalLoopScope &) = delete;

private:
	QPointer<QWidget> dialog;
};

} // namespace vto

// Modal loops running now, nested ones included.
int vto_modal_loop_depth();
// Ends every open modal dialog, newest first, so that each exec() returns
// once control is back in its loop.
void vto_end_modal_views();
// Ends every open modal view whose parent is `parent`, newest first; other
// modal views stay.
void vto_notify_close_modal_views_with_parent(QWidget *parent);
// Runs `fn` once no modal loop runs: at once when none does, else right after
// the outermost one has returned. Dropped when `context` goes first.
void vto_after_modal_loops(QObject *context, std::function<void()> fn);

// The window to own a new dialog: the top modal view, else the window of
// `view`, else `fallback`.
QWidget *vto_get_toplevel_view(QWidget *view, QWidget *fallback = nullptr);

// Moves a window sideways, as little as it takes, so that it lies inside
// the available area of its screen horizontally (its left edge wins when
// it is wider than the area).
void vto_window_left_right_margin_fit(QWidget *window);

// Moves `widget` so it is centred over `target` (over the target's screen
// area when target is null: the primary screen).
void vto_aligin_to_widget_center(QWidget *widget, QWidget *target);
