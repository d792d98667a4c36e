#pragma once
// The program's side of the front-end API that plug-ins call: the main window
// installs its callback table here and announces events and saves through it.

#include <obs-frontend-api.h>

class obs_host_callbacks;

extern "C" {

// The table must outlive every call made through it; null unregisters, after
// which every front-end function answers empty.
EXPORT void obs_host_set_callbacks(obs_host_callbacks *callbacks);
EXPORT obs_host_callbacks *obs_host_get_callbacks(void);

// Each calls every registered callback, the latest registered first, on the
// calling thread.
EXPORT void obs_host_dispatch_event(enum obs_frontend_event event);
EXPORT void obs_host_dispatch_save(obs_data_t *save_data, bool saving);
EXPORT void obs_host_dispatch_preload(obs_data_t *save_data);
}
