#include "RUZOriravAPI.h"

#include "RUZOriravAPI-window.h"
#include "window-basic-main.hpp"

#include <obs-host-api/obs-host-api.h>

#include <QThread>

#include <algorithm>

namespace {

bool passes_while_deferred(obs_frontend_event event)
{
	return event == OBS_FRONTEND_EVENT_EXIT || event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP;
}

} // namespace

RUZOriravAPI::RUZOriravAPI(OBSBasic *main) : main(main), windowThread(main ? main->thread() : nullptr) {}

void RUZOriravAPI::detachWindow()
{
	std::unique_lock lock(windowMutex);
	main.store(nullptr);
}

void RUZOriravAPI::dispatchEvent(obs_frontend_event event)
{
	// The deferral counter lives on the window's thread; so do the listeners.
	if (QThread::currentThread() != windowThread) {
		const bool posted = withWindow<bool>([this, event](OBSBasic *window) {
			QMetaObject::invokeMethod(
				window, [this, event] { dispatchEvent(event); }, Qt::QueuedConnection);
			return true;
		});
		if (!posted)
			obs_host_dispatch_event(event);
		return;
	}
	OBSBasic *window = main.load();
	if (window && window->IsSaveDeferred() && !passes_while_deferred(event))
		return;
	obs_host_dispatch_event(event);
}

void RUZOriravAPI::onSave(obs_data_t *modules)
{
	obs_host_dispatch_save(modules, true);
}

void RUZOriravAPI::onPreload(obs_data_t *modules)
{
	obs_host_dispatch_preload(modules);
}

void RUZOriravAPI::onLoad(obs_data_t *modules)
{
	obs_host_dispatch_save(modules, false);
}

void RUZOriravAPI::addHostEventCallback(vto_host_event_cb callback, void *param)
{
	if (!callback)
		return;
	std::lock_guard lock(mutex);
	for (const HostEventCallback &entry : hostEventCallbacks) {
		if (entry.callback == callback && entry.param == param)
			return;
	}
	hostEventCallbacks.push_back({nextId++, callback, param});
}

void RUZOriravAPI::removeHostEventCallback(vto_host_event_cb callback, void *param)
{
	std::lock_guard lock(mutex);
	std::erase_if(hostEventCallbacks, [&](const HostEventCallback &entry) {
		return entry.callback == callback && entry.param == param;
	});
}

bool RUZOriravAPI::isRegistered(uint64_t id) const
{
	std::lock_guard lock(mutex);
	return std::any_of(hostEventCallbacks.begin(), hostEventCallbacks.end(),
			   [id](const HostEventCallback &entry) { return entry.id == id; });
}

void RUZOriravAPI::dispatchHostEvent(int event, const QVariantList &arguments)
{
	std::vector<HostEventCallback> snapshot;
	{
		std::lock_guard lock(mutex);
		snapshot = hostEventCallbacks;
	}
	// Called without the lock: a callback may register or remove callbacks.
	for (const HostEventCallback &entry : snapshot) {
		if (isRegistered(entry.id))
			entry.callback(event, arguments, entry.param);
	}
}
