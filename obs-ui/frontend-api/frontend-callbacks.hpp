#pragma once
// The one front-end callback table of the process, set by the main window
// while it lives, both for the studio's own code and for the host library
// through which plug-ins call the front-end API.

class OBSBasic;
class OBSFrontendCallbacks;

// What makes a window's table: the studio's layer registers its own when its
// library loads; without one a window gets the base table.
using FrontendCallbacksFactory = OBSFrontendCallbacks *(*)(OBSBasic *main);
// Answers the factory it replaces.
FrontendCallbacksFactory SetFrontendCallbacksFactory(FrontendCallbacksFactory factory);

// Makes the table of `main` and registers it in both places.
OBSFrontendCallbacks *CreateFrontendCallbacks(OBSBasic *main);
// For the window's destructor: detaches the window from `api` (waiting for
// calls inside it), unregisters `api` where it is still the registered one
// and keeps it: a plug-in thread may still be inside.
void RetireFrontendCallbacks(OBSFrontendCallbacks *api);
// Deletes the retired tables; only once the engine has shut down, when no
// plug-in thread can call in any more.
void ReleaseRetiredFrontendCallbacks();

void frontend_set_callbacks(OBSFrontendCallbacks *api);
// Clears the table only when it is still `api`.
void frontend_clear_callbacks(OBSFrontendCallbacks *api);
// Null before the main window exists and after it is gone.
OBSFrontendCallbacks *frontend_callbacks();
