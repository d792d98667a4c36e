#pragma once

// Registers the front end's compiled-in resources (style sheets under
// ":/resource"). The front end is a static library, so nothing keeps them
// unless this is called; calling it again does nothing.
void vto_init_frontend_resources();
