#include "callback-list.h"

#include "obs-host-api/obs-host-api.h"

using vto::hostapi::CallbackList;

namespace {
// Function-local so that a plug-in registering from a static initialiser
// still finds the lists constructed.
CallbackList<obs_frontend_event_cb> &eventCallbacks()
{
	static CallbackList<obs_frontend_event_cb> list;
	return list;
}

CallbackList<obs_frontend_save_cb> &saveCallbacks()
{
	static CallbackList<obs_frontend_save_cb> list;
	return list;
}

CallbackList<obs_frontend_save_cb> &preloadCallbacks()
{
	static CallbackList<obs_frontend_save_cb> list;
	return list;
}
} // namespace

extern "C" {

void obs_frontend_add_event_callback(obs_frontend_event_cb callback, void *private_data)
{
	eventCallbacks().add(callback, private_data);
}

void obs_frontend_remove_event_callback(obs_frontend_event_cb callback, void *private_data)
{
	eventCallbacks().remove(callback, private_data);
}

void obs_frontend_add_save_callback(obs_frontend_save_cb callback, void *private_data)
{
	saveCallbacks().add(callback, private_data);
}

void obs_frontend_remove_save_callback(obs_frontend_save_cb callback, void *private_data)
{
	saveCallbacks().remove(callback, private_data);
}

void obs_frontend_add_preload_callback(obs_frontend_save_cb callback, void *private_data)
{
	preloadCallbacks().add(callback, private_data);
}

void obs_frontend_remove_preload_callback(obs_frontend_save_cb callback, void *private_data)
{
	preloadCallbacks().remove(callback, private_data);
}

void obs_host_dispatch_event(enum obs_frontend_event event)
{
	eventCallbacks().dispatch(event);
}

void obs_host_dispatch_save(obs_data_t *save_data, bool saving)
{
	saveCallbacks().dispatch(save_data, saving);
}

void obs_host_dispatch_preload(obs_data_t *save_data)
{
	// Preload runs before a collection loads, never while saving.
	preloadCallbacks().dispatch(save_data, false);
}
}
