#include "engine-x11-connection.hpp"

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>

EngineX11Connection::~EngineX11Connection()
{
	if (engineDisplay)
		XCloseDisplay(static_cast<Display *>(engineDisplay));
}

void *EngineX11Connection::open(void *qtDisplay)
{
	if (!engineDisplay && qtDisplay)
		engineDisplay = XOpenDisplay(DisplayString(static_cast<Display *>(qtDisplay)));
	return engineDisplay;
}

void sync_qt_x11_connection(xcb_connection_t *connection)
{
	if (connection)
		std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
