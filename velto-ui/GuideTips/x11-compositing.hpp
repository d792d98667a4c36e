#pragma once

// Whether the desktop draws see-through windows over what lies below: true
// away from X (Wayland always does) and on an X server whose screen has a
// compositing manager; false on a bare X server, which shows a window's
// clear pixels black.
bool vto_desktop_composites();
