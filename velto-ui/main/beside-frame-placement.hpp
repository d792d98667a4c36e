#pragma once
// Where a window that floats beside the main frame (the chat dock, the side
// bar's windows) first stands.

#include <QRect>
#include <QSize>

class QWidget;

// The window's outer rectangle (global coordinates) for a window of the
// given outer size beside frame, the main frame's outer rectangle, on a
// screen's available area: gap pixels right of the frame and moved into the
// screen. Where that would lie over the frame, gap pixels left of it, else
// over its body left of sideBar and below title, shortened to end on the
// screen. An empty sideBar or title stands for the frame's right or top edge.
QRect vto_place_beside_frame(const QSize &window, const QRect &frame, const QRect &sideBar, const QRect &title,
			     const QRect &screen, int gap = 5);

// The same beside the main frame itself, on its screen, with its side bar and
// title; the frame's right edge plus gap when it has no screen.
QRect vto_place_beside_main_frame(const QWidget *frame, const QSize &window, int gap);

// Where a frame (its outer rectangle) stands so that a window room pixels
// wide (its gap included) fits beside it on the screen's available area: moved
// right of centre to the screen's right part when neither side has room and
// the screen is wide enough for both, otherwise where it is.
QRect vto_make_room_beside_frame(const QRect &frame, const QRect &screen, int room);
