#pragma once
// The front-end callback table of the main window: what the studio's
// plug-ins reach through the front-end API. So far it carries host events.

#include <QVariantList>

#include <cstdint>
#include <mutex>
#include <vector>

class OBSBasic;

using vto_host_event_cb = void (*)(int event, const QVariantList &arguments, void *param);

class RUZOriravAPI {
public:
	explicit RUZOriravAPI(OBSBasic *main);

	OBSBasic *mainWindow() const { return main; }

	// A pair already registered is not added twice.
	void addHostEventCallback(vto_host_event_cb callback, void *param);
	void removeHostEventCallback(vto_host_event_cb callback, void *param);

	// Calls every callback registered when the dispatch began, in order,
	// except those removed meanwhile (a callback may remove itself or others).
	void dispatchHostEvent(int event, const QVariantList &arguments);

private:
	struct HostEventCallback {
		uint64_t id;
		vto_host_event_cb callback;
		void *param;
	};

	bool isRegistered(uint64_t id) const;

	OBSBasic *main;
	mutable std::mutex mutex;
	std::vector<HostEventCallback> hostEventCallbacks;
	uint64_t nextId = 1;
};
