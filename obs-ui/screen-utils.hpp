#pragma once
// Where saved window geometry may be restored.

class QRect;

// True when the rectangle overlaps the available area of any screen.
bool is_rect_on_any_screen(const QRect &rect);
