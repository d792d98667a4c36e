#pragma once
// The front-end callback table of the main window: what the studio's
// plug-ins reach through the front-end API, and the host events.

#include <obs-host-api/host-callbacks.h>

#include <QVariantList>

#include <cstdint>
#include <mutex>
#include <vector>

class OBSBasic;

using vto_host_event_cb = void (*)(int event, const QVariantList &arguments, void *param);

class RUZOriravAPI : public obs_host_callbacks {
public:
	// `main` may be null: the table then answers empty and delivers every event.
	explicit RUZOriravAPI(OBSBasic *main);
	~RUZOriravAPI() override = default;

	OBSBasic *mainWindow() const { return main; }

	// Sends a front-end event to the plug-ins on the main window's thread.
	// While the window defers saving only the exit and the collection
	// clean-up get through: plug-ins must not react to a half-loaded state.
	void dispatchEvent(obs_frontend_event event);

	// The plug-ins' collection data ("modules"): saving lets every save
	// callback write its members; before a load's sources every preload
	// callback reads it, after them every save callback with saving false.
	void onSave(obs_data_t *modules);
	void onPreload(obs_data_t *modules);
	void onLoad(obs_data_t *modules);

	// A pair already registered is not added twice.
	void addHostEventCallback(vto_host_event_cb callback, void *param);
	void removeHostEventCallback(vto_host_event_cb callback, void *param);

	// Calls every callback registered when the dispatch began, in order,
	// except those removed meanwhile (a callback may remove itself or others).
	void dispatchHostEvent(int event, const QVariantList &arguments);

	void *obs_frontend_get_main_window() override;
	void *obs_frontend_get_main_window_handle() override;
	obs_source_t *obs_frontend_get_current_scene() override;
	int obs_frontend_get_transition_duration() override;
	void obs_frontend_save() override;
	void obs_frontend_defer_save_begin() override;
	void obs_frontend_defer_save_end() override;
	config_t *obs_frontend_get_global_config() override;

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
