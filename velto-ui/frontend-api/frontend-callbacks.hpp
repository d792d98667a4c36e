#pragma once
// The one front-end callback table of the process, set by the main window
// while it lives.

class RUZOriravAPI;

void frontend_set_callbacks(RUZOriravAPI *api);
// Clears the table only when it is still `api`.
void frontend_clear_callbacks(RUZOriravAPI *api);
// Null before the main window exists and after it is gone.
RUZOriravAPI *frontend_callbacks();
