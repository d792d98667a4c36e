/*
 * Places the dock by the same steps as vto_place_beside_frame with its gap fixed at 5: right of
 * the frame, then left of it, then over its body.
 */
#include "chat-dock-placement.hpp"

#include <algorithm>

QRect vto_chat_dock_first_place(const QSize &dock, const QRect &frame, const QRect &sideBar, const QRect &title,
				const QRect &screen)
{
	QRect beside(QPoint(frame.right() + 1 + 5, frame.top()), dock);
	if (beside.right() > screen.right())
		beside.moveLeft(screen.right() + 1 - dock.width());
	// Checked after the right edge, so a dock wider than the screen keeps its left edge visible.
	if (beside.left() < screen.left())
		beside.moveLeft(screen.left());
	if (!beside.intersects(frame))
		return beside;

	const QRect left(QPoint(frame.left() - 5 - dock.width(), frame.top()), dock);
	if (left.left() >= screen.left())
		return left;

	// Fitted into the screen it would cover the side bar and the title,
	// whose buttons a new user needs.
	const int sideLeft = sideBar.isEmpty() ? frame.right() + 1 : sideBar.left();
	const int top = title.isEmpty() ? frame.top() : title.bottom() + 1;
	const int x = std::max(screen.left(), std::min(sideLeft, screen.right() + 1) - dock.width());
	QRect over(QPoint(x, top), dock);
	// Only the height shrinks; the bottom never rises above top, so the rectangle does not become
	// empty.
	if (over.bottom() > screen.bottom())
		over.setBottom(std::max(top, screen.bottom()));
	return over;
}
