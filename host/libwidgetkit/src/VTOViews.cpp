#include "libwidgetkit/VTOViews.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace {

QPointer<QWidget> g_main_view;
std::atomic_bool g_main_window_closing{false};
std::atomic_bool g_main_window_destroyed{false};
// UI thread only, like the windows themselves.
QList<QPointer<QWidget>> g_modal_views;
int g_modal_loop_depth = 0;

struct AfterModalLoops {
	QPointer<QObject> context;
	std::function<void()> fn;
};
std::vector<AfterModalLoops> g_after_modal_loops;

void end_view(QWidget *view)
{
	if (auto *dialog = qobject_cast<QDialog *>(view))
		dialog->done(QDialog::Rejected);
	else
		view->close();
}

void prune_modal_views()
{
	g_modal_views.removeIf([](const QPointer<QWidget> &view) { return view.isNull(); });
}

} // namespace

void vto_set_main_view(QWidget *view)
{
	g_main_view = view;
}

QWidget *vto_get_main_view()
{
	return g_main_view.data();
}

void vto_set_main_window_closing(bool closing)
{
	g_main_window_closing = closing;
}

bool vto_is_main_window_closing()
{
	return g_main_window_closing;
}

void vto_set_main_window_destroyed(bool destroyed)
{
	g_main_window_destroyed = destroyed;
}

bool vto_is_main_window_destroyed()
{
	return g_main_window_destroyed;
}

void vto_push_modal_view(QWidget *view)
{
	if (!view)
		return;
	prune_modal_views();
	g_modal_views.append(view);
}

void vto_pop_modal_view(QWidget *view)
{
	prune_modal_views();
	for (qsizetype i = g_modal_views.size() - 1; i >= 0; --i) {
		if (g_modal_views[i] == view) {
			g_modal_views.removeAt(i);
			return;
		}
	}
}

QWidget *vto_top_modal_view()
{
	prune_modal_views();
	return g_modal_views.isEmpty() ? nullptr : g_modal_views.last().data();
}

bool vto_has_modal_view()
{
	return vto_top_modal_view() || QApplication::activeModalWidget();
}

QList<QWidget *> vto_modal_views()
{
	prune_modal_views();
	QList<QWidget *> views;
	for (const auto &view : g_modal_views)
		views.append(view.data());
	return views;
}

namespace vto {

ModalLoopScope::ModalLoopScope(QWidget *dialog) : dialog(dialog)
{
	++g_modal_loop_depth;
	vto_push_modal_view(dialog);
}

ModalLoopScope::~ModalLoopScope()
{
	if (dialog)
		vto_pop_modal_view(dialog);
	if (--g_modal_loop_depth > 0)
		return;
	// Taken first: a callback may open a modal loop of its own.
	for (AfterModalLoops &entry : std::exchange(g_after_modal_loops, {})) {
		if (entry.context)
			entry.fn();
	}
}

} // namespace vto

int vto_modal_loop_depth()
{
	return g_modal_loop_depth;
}

void vto_end_modal_views()
{
	QList<QPointer<QWidget>> views;
	for (QWidget *view : vto_modal_views())
		views.append(view);
	// Qt's own dialogs (file dialogs) are not on the stack.
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (qobject_cast<QDialog *>(widget) && widget->isVisible() && widget->isModal() &&
		    !views.contains(widget))
			views.prepend(widget);
	}
	// Ending one may destroy others.
	for (auto it = views.crbegin(); it != views.crend(); ++it) {
		if (*it)
			end_view(*it);
	}
}

void vto_notify_close_modal_views_with_parent(QWidget *parent)
{
	if (!parent)
		return;
	QList<QPointer<QWidget>> views;
	for (QWidget *view : vto_modal_views()) {
		if (view->parentWidget() == parent)
			views.append(view);
	}
	// Alerts and Qt's own dialogs may run without the stack.
	for (QWidget *widget : QApplication::topLevelWidgets()) {
		if (widget->parentWidget() == parent && widget->isVisible() && widget->isModal() &&
		    !views.contains(widget))
			views.prepend(widget);
	}
	for (auto it = views.crbegin(); it != views.crend(); ++it) {
		if (*it)
			end_view(*it);
	}
}

void vto_after_modal_loops(QObject *context, std::function<void()> fn)
{
	if (!context || !fn)
		return;
	if (g_modal_loop_depth == 0) {
		fn();
		return;
	}
	g_after_modal_loops.push_back({context, std::move(fn)});
}

QWidget *vto_get_toplevel_view(QWidget *view, QWidget *fallback)
{
	if (QWidget *modal = vto_top_modal_view())
		return modal;
	if (view)
		return view->window();
	return fallback;
}

void vto_window_left_right_margin_fit(QWidget *window)
{
	if (!window)
		return;
	const QRect frame = window->frameGeometry();
	QScreen *screen = QGuiApplication::screenAt(frame.center());
	if (!screen)
		screen = window->screen();
	if (!screen)
		return;
	const QRect available = screen->availableGeometry();
	int left = frame.left();
	if (frame.right() > available.right())
		left -= frame.right() - available.right();
	left = std::max(left, available.left());
	if (left != frame.left())
		window->move(window->x() + left - frame.left(), window->y());
}

void vto_aligin_to_widget_center(QWidget *widget, QWidget *target)
{
	if (!widget)
		return;
	QRect area;
	if (target) {
		const QWidget *window = target->window();
		area = window == target ? target->geometry() : QRect(target->mapToGlobal(QPoint(0, 0)), target->size());
	} else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
		area = screen->availableGeometry();
	}
	if (area.isNull())
		return;
	// Client areas, not frames: a window not shown yet has no frame to measure.
	QRect placed(QPoint(0, 0), widget->size());
	placed.moveCenter(area.center());
	if (widget->isWindow()) {
		// Centred over a window near the screen's edge it would reach past it.
		if (const QScreen *screen = QGuiApplication::screenAt(area.center())) {
			const QRect room = screen->availableGeometry();
			placed.moveLeft(
				std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
			placed.moveTop(
				std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
		}
		widget->setGeometry(placed);
	} else if (widget->parentWidget()) {
		widget->move(widget->parentWidget()->mapFromGlobal(placed.topLeft()));
	}
}
