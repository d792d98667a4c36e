#include "engine-x11-connection.hpp"

#include <X11/Xlib.h>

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
