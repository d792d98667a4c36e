#pragma once
// The front-end callback table of the main window: what the studio's
// plug-ins reach through the front-end API, and the host events.

#include <host-api/frontend-callbacks.h>
#include <host-api/frontend-events.h>

#include <QVariantList>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

class OBSBasic;
class QThread;

using vto_host_event_cb = vto_frontend_event_cb;

// Plug-in threads call in at any time, so the table outlives its window:
// once the window is gone every call answers empty.
class RUZOriravAPI : public vto_frontend_callbacks, public VTOFrontendEventTable {
public:
	// `main` may be null: the table then answers empty and delivers every event.
	explicit RUZOriravAPI(OBSBasic *main);
	~RUZOriravAPI() override = default;

	// Null once the window is gone.
	OBSBasic *mainWindow() const { return main.load(); }
	// For the window's destructor, on its thread: waits for the calls from
	// other threads that are inside the window, then lets none in.
	void detachWindow();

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
	void addHostEventCallback(vto_host_event_cb callback, void *param) override;
	void removeHostEventCallback(vto_host_event_cb callback, void *param) override;

	// Calls every callback registered when the dispatch began, in order,
	// except those removed meanwhile (a callback may remove itself or others).
	void dispatchHostEvent(int event, const QVariantList &arguments);

	void *obs_frontend_get_main_window() override;
	void *obs_frontend_get_main_window_handle() override;
	// In the scene list's order.
	std::vector<obs_source_t *> obs_frontend_get_scenes() override;
	obs_source_t *obs_frontend_get_current_scene() override;
	void obs_frontend_set_current_scene(obs_source_t *scene) override;
	void obs_frontend_open_source_filters(obs_source_t *source) override;
	std::vector<obs_source_t *> obs_frontend_get_transitions() override;
	obs_source_t *obs_frontend_get_current_transition() override;
	void obs_frontend_set_current_transition(obs_source_t *transition) override;
	int obs_frontend_get_transition_duration() override;
	void obs_frontend_set_transition_duration(int duration) override;
	void obs_frontend_save() override;
	void obs_frontend_defer_save_begin() override;
	void obs_frontend_defer_save_end() override;
	config_t *obs_frontend_get_global_config() override;

	// ---- Host operations (slots 95 on; bodies in RUZOriravAPI-host.cpp) ----

	// ---- Live, output and channel queries (bodies in RUZOriravAPI-queries.cpp) ----
	// Those that read the platform core, the main window or its outputs do so
	// on the main thread; a caller elsewhere waits a bounded time and gets the
	// empty answer when the main thread does not come to it.

	// The platform core's live status, or its recording flag.
	bool vto_is_living_or_recording() override;
	// Also outputs a plug-in made; false without a main window.
	bool vto_is_output_actived() override;
	// Only the store's live and recording and the virtual camera.
	bool vto_is_without_third_output_actived() override;
	// The channel store's signals; a stop is for both outputs.
	void vto_request_broadcast(bool start) override;
	void vto_request_broadcast_in_info_view(bool start) override;
	void vto_request_rehearsal(bool start) override;
	void vto_request_record(bool start) override;
	int vto_get_actived_chat_channel_count() override;
	// The back end's live numbers: horizontal, vertical.
	void vto_get_velto_live_seq(int &first, int &second) override;
	// Until the start-up loaded the first collection.
	bool vto_is_create_souce_in_loading() override;
	// Empty for a state without a name.
	QString vto_get_broadcast_state_name() override;
	QString vto_get_record_state_name() override;
	int vto_get_record_elapsed_seconds() override;
	qint64 vto_get_live_start_timestamp() override;
	// In display order.
	QList<QPair<QString, QString>> vto_get_active_channel_share_urls() override;
	bool vto_is_torvu_channel_going_live() override;
	bool vto_is_rehearsal() override;
	// False, with nothing filled, without a chat channel or a session cookie.
	bool vto_get_chat_session_info(QString &liveSeqText, int &first, int &second, QString &cookie,
				       bool &singleChatChannel) override;
	int vto_get_selected_channel_count() override;
	// False while the handlers the canvases need are missing.
	bool vto_get_output_stream_dealy_active() override;
	// A streaming-service channel live on that output.
	bool vto_is_zibbo_checked(bool horizontal) override;
	obs_output_t *vto_frontend_get_streaming_output_v() override;

private:
	struct HostEventCallback {
		uint64_t id;
		vto_host_event_cb callback;
		void *param;
	};

	bool isRegistered(uint64_t id) const;
	// `call` with the window, or R() once it is gone. A call that waits on the
	// window's thread must not run in here: the window's destruction would
	// wait for it in turn.
	template<typename R, typename Call> R withWindow(Call &&call);
	// `call` with the window on the window's thread; other threads wait for
	// it there, outside the table's lock. R() once the window is gone.
	template<typename R, typename Call> R onWindowThread(Call &&call);

	std::atomic<OBSBasic *> main;
	QThread *const windowThread;
	// Shared by calls from other threads while they use the window; taken
	// alone by its destruction.
	std::shared_mutex windowMutex;
	mutable std::mutex mutex;
	std::vector<HostEventCallback> hostEventCallbacks;
	uint64_t nextId = 1;
};
