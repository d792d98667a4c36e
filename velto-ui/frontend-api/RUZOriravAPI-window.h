#pragma once
// How the studio's table reaches its window, for the table's sources only.

#include "RUZOriravAPI.h"

#include "frontend-api/OBSFrontendCallbacks-window.h"

class OBSBasic;
class VTOBasic;

namespace vto::frontend_api {

// The studio's own window behind the table's window; null for a bare base
// window (tests) or none. Main thread only, where the window is destroyed.
VTOBasic *studio_window(OBSBasic *window);

} // namespace vto::frontend_api
