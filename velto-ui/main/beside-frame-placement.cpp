/*
 * Tries places for a window in a fixed order, right of the frame, left of it, then over its body,
 * and takes the first that fits. vto_place_beside_main_frame collects the rectangles from live
 * widgets and leaves the choice to vto_place_beside_frame, which works on plain numbers.
 * vto_make_room_beside_frame moves the frame instead.
 */
#include "beside-frame-placement.hpp"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect vto_place_beside_frame(const QSize &window, const QRect &frame, const QRect &sideBar, const QRect &title,
			     const QRect &screen, int gap)
{
	// QRect::right() is left + width - 1, hence the + 1: a frame at 0 with width 1000 ends at 999,
	// and with gap 5 the window starts at 1005.
	QRect beside(QPoint(frame.right() + 1 + gap, frame.top()), window);
	if (beside.right() > screen.right())
		beside.moveLeft(screen.right() + 1 - window.width());
	if (beside.left() < screen.left())
		beside.moveLeft(screen.left());
	if (!beside.intersects(frame))
		return beside;

	const QRect left(QPoint(frame.left() - gap - window.width(), frame.top()), window);
	if (left.left() >= screen.left())
		return left;

	// Fitted into the screen it would cover the side bar and the title,
	// whose buttons a new user needs.
	const int sideLeft = sideBar.isEmpty() ? frame.right() + 1 : sideBar.left();
	const int top = title.isEmpty() ? frame.top() : title.bottom() + 1;
	// The left limit is applied last, so a window too wide for the space starts at the screen's
	// left edge.
	const int x = std::max(screen.left(), std::min(sideLeft, screen.right() + 1) - window.width());
	QRect over(QPoint(x, top), window);
	if (over.bottom() > screen.bottom())
		over.setBottom(std::max(top, screen.bottom()));
	return over;
}

QRect vto_place_beside_main_frame(const QWidget *frame, const QSize &window, int gap)
{
	const QRect outer(frame->mapToGlobal(QPoint(0, 0)), frame->frameGeometry().size());
	QScreen *screen = frame->screen();
	if (!screen)
		return QRect(QPoint(outer.right() + 1 + gap, outer.top()), window);
	// A part that is not found gives an empty rectangle, which the placement replaces with the
	// frame's own edge.
	const auto onScreen = [frame](const char *name) {
		const QWidget *part = frame->findChild<QWidget *>(QLatin1String(name));
		return part ? QRect(part->mapToGlobal(QPoint(0, 0)), part->size()) : QRect();
	};
	return vto_place_beside_frame(window, outer, onScreen("rightArea"), onScreen("titleBar"),
				      screen->availableGeometry(), gap);
}

QRect vto_make_room_beside_frame(const QRect &frame, const QRect &screen, int room)
{
	if (screen.right() - frame.right() >= room || frame.left() - screen.left() >= room ||
	    frame.width() + room > screen.width())
		return frame;
	// On a screen from 0 to 1919, a frame at 300 with width 1200 and room 500 moves by -80 to 220;
	// it then ends at 1419 and leaves 500 pixels.
	return frame.translated(screen.right() + 1 - room - frame.width() - frame.left(), 0);
}
