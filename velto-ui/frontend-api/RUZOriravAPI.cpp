#include "RUZOriravAPI.h"

#include <algorithm>

RUZOriravAPI::RUZOriravAPI(OBSBasic *main) : main(main) {}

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
