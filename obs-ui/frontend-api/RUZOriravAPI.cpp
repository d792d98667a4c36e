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

void RUZOriravAPI::vto_frontend_add_event_callback(vto_host_event_cb callback, void *param)
{
	if (!callback)
		return;
	std::lock_guard lock(mutex);
	pendingHostAdditions.push_back({callback, param});
}

void RUZOriravAPI::vto_frontend_remove_event_callback(vto_host_event_cb callback, void *param)
{
	const HostEventCallback pair{callback, param};
	std::lock_guard lock(mutex);
	// An addition made before the removal never takes effect.
	std::erase(pendingHostAdditions, pair);
	if (std::find(pendingHostRemovals.begin(), pendingHostRemovals.end(), pair) == pendingHostRemovals.end())
		pendingHostRemovals.push_back(pair);
}

void RUZOriravAPI::vto_on_frontend_event(vto_frontend_event event, const QList<QVariant> &parameters)
{
	dispatchHostEvent(event, parameters);
}

void RUZOriravAPI::applyPendingHostEventChanges()
{
	for (const HostEventCallback &removed : pendingHostRemovals)
		std::erase_if(hostEventCallbacks,
			      [&](const ActiveHostEventCallback &entry) { return entry.pair == removed; });
	pendingHostRemovals.clear();
	for (const HostEventCallback &added : pendingHostAdditions)
		hostEventCallbacks.push_back({nextId++, added});
	pendingHostAdditions.clear();
}

void RUZOriravAPI::dispatchHostEvent(int event, const QVariantList &arguments)
{
	{
		std::lock_guard lock(mutex);
		applyPendingHostEventChanges();
	}
	// Callbacks run without the lock: they may add, remove and raise events.
	uint64_t last = 0;
	for (;;) {
		HostEventCallback next{};
		{
			std::lock_guard lock(mutex);
			auto it = std::upper_bound(
				hostEventCallbacks.begin(), hostEventCallbacks.end(), last,
				[](uint64_t id, const ActiveHostEventCallback &entry) { return id < entry.id; });
			while (it != hostEventCallbacks.end() &&
			       std::find(pendingHostRemovals.begin(), pendingHostRemovals.end(), it->pair) !=
				       pendingHostRemovals.end())
				++it;
			if (it == hostEventCallbacks.end())
				break;
			last = it->id;
			next = it->pair;
		}
		next.callback(event, arguments, next.param);
	}
	std::lock_guard lock(mutex);
	applyPendingHostEventChanges();
}
