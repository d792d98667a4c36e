#pragma once
// Where the chat dock floats when it is first shown.

#include <QRect>
#include <QSize>

// The dock's outer rectangle (global coordinates) for a dock of the given
// outer size beside frame, the main window's outer rectangle, on a screen's
// available area: beside the frame's right edge and moved into the screen.
// Where that would lie over the frame, beside its left edge, else over its
// body left of sideBar and below title, shortened to end on the screen. An
// empty sideBar or title stands for the frame's right or top edge.
QRect vto_chat_dock_first_place(const QSize &dock, const QRect &frame, const QRect &sideBar, const QRect &title,
				const QRect &screen);
