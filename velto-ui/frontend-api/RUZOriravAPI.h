#pragma once
// The front-end callback table of the main window: what the studio's
// plug-ins reach through the front-end API, and the host events.

#include <host-api/frontend-callbacks.h>
#include <host-api/frontend-events.h>

#include <QVariantList>

#include <atomic>
#include <chrono>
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

	// The C front-end API's operations (bodies in RUZOriravAPI-obs.cpp).
	// Called off the window's thread, those that act on widgets and answer
	// nothing are queued to it and return at once; those that read widgets
	// wait for it, for a bounded time, and answer empty when it does not come.
	void *obs_frontend_get_main_window() override;
	void *obs_frontend_get_main_window_handle() override;
	void *obs_frontend_get_system_tray() override;
	std::vector<obs_source_t *> obs_frontend_get_scenes() override;
	obs_source_t *obs_frontend_get_current_scene() override;
	void obs_frontend_set_current_scene(obs_source_t *scene) override;
	std::vector<obs_source_t *> obs_frontend_get_transitions() override;
	obs_source_t *obs_frontend_get_current_transition() override;
	void obs_frontend_set_current_transition(obs_source_t *transition) override;
	int obs_frontend_get_transition_duration() override;
	void obs_frontend_set_transition_duration(int duration) override;
	void obs_frontend_release_tbar() override;
	int obs_frontend_get_tbar_position() override;
	void obs_frontend_set_tbar_position(int position) override;
	QStringList obs_frontend_get_scene_collections() override;
	QString obs_frontend_get_current_scene_collection() override;
	void obs_frontend_set_current_scene_collection(const char *collection) override;
	bool obs_frontend_add_scene_collection(const char *name) override;
	QStringList obs_frontend_get_profiles() override;
	QString obs_frontend_get_current_profile() override;
	QString obs_frontend_get_current_profile_path() override;
	void obs_frontend_set_current_profile(const char *profile) override;
	void obs_frontend_create_profile(const char *name) override;
	void obs_frontend_duplicate_profile(const char *name) override;
	void obs_frontend_delete_profile(const char *profile) override;
	void obs_frontend_streaming_start() override;
	void obs_frontend_streaming_stop() override;
	bool obs_frontend_streaming_active() override;
	void obs_frontend_recording_start() override;
	void obs_frontend_recording_stop() override;
	bool obs_frontend_recording_active() override;
	void obs_frontend_recording_pause(bool pause) override;
	bool obs_frontend_recording_paused() override;
	bool obs_frontend_recording_split_file() override;
	bool obs_frontend_recording_add_chapter(const char *name) override;
	void obs_frontend_replay_buffer_start() override;
	void obs_frontend_replay_buffer_save() override;
	void obs_frontend_replay_buffer_stop() override;
	bool obs_frontend_replay_buffer_active() override;
	void *obs_frontend_add_tools_menu_qaction(const char *name) override;
	void obs_frontend_add_tools_menu_item(const char *name, obs_frontend_cb callback, void *private_data) override;
	void *obs_frontend_add_dock(void *dock) override;
	bool obs_frontend_add_dock_by_id(const char *id, const char *title, void *widget) override;
	void obs_frontend_remove_dock(const char *id) override;
	bool obs_frontend_add_custom_qdock(const char *id, void *dock) override;
	obs_output_t *obs_frontend_get_streaming_output() override;
	obs_output_t *obs_frontend_get_recording_output() override;
	obs_output_t *obs_frontend_get_replay_buffer_output() override;
	config_t *obs_frontend_get_profile_config() override;
	config_t *obs_frontend_get_global_config() override;
	void obs_frontend_open_projector(const char *type, int monitor, const char *geometry,
					 const char *name) override;
	void obs_frontend_save() override;
	void obs_frontend_defer_save_begin() override;
	void obs_frontend_defer_save_end() override;
	void obs_frontend_push_ui_translation(obs_frontend_translate_ui_cb translate) override;
	void obs_frontend_pop_ui_translation() override;
	obs_service_t *obs_frontend_get_streaming_service() override;
	void obs_frontend_set_streaming_service(obs_service_t *service) override;
	void obs_frontend_save_streaming_service() override;
	bool obs_frontend_preview_program_mode_active() override;
	void obs_frontend_set_preview_program_mode(bool enable) override;
	void obs_frontend_preview_program_trigger_transition() override;
	bool obs_frontend_preview_enabled() override;
	void obs_frontend_set_preview_enabled(bool enable) override;
	obs_source_t *obs_frontend_get_current_preview_scene() override;
	void obs_frontend_set_current_preview_scene(obs_source_t *scene) override;
	void obs_frontend_take_screenshot() override;
	void obs_frontend_take_source_screenshot(obs_source_t *source) override;
	obs_output_t *obs_frontend_get_virtualcam_output() override;
	void obs_frontend_start_virtualcam() override;
	void obs_frontend_stop_virtualcam() override;
	bool obs_frontend_virtualcam_active() override;
	void obs_frontend_reset_video() override;
	void obs_frontend_open_source_properties(obs_source_t *source) override;
	void obs_frontend_open_source_filters(obs_source_t *source) override;
	void obs_frontend_open_source_interaction(obs_source_t *source) override;
	void obs_frontend_open_sceneitem_edit_transform(obs_sceneitem_t *item) override;
	QString obs_frontend_get_current_record_output_path() override;
	const char *obs_frontend_get_locale_string(const char *string) override;
	bool obs_frontend_is_theme_dark() override;
	QString obs_frontend_get_last_recording() override;
	QString obs_frontend_get_last_screenshot() override;
	QString obs_frontend_get_last_replay() override;
	void obs_frontend_add_undo_redo_action(const char *name, const undo_redo_cb undo, const undo_redo_cb redo,
					       const char *undo_data, const char *redo_data, bool repeatable) override;

	// How long a caller on another thread waits for an answer read on the
	// window's thread.
	static constexpr std::chrono::milliseconds kWindowReadTimeout{2000};

	// ---- Host operations (slots 95 on; bodies in RUZOriravAPI-host.cpp) ----

	// ---- Live, output and channel queries (bodies in RUZOriravAPI-queries.cpp) ----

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
	// The same, bounded: after kWindowReadTimeout a caller on another thread
	// gets R(), and `what` is logged the first time that happens.
	template<typename R, typename Call> R readOnWindowThread(const char *what, Call call);
	// `call` with the window at once on the window's thread, else queued to
	// it without waiting; dropped once the window is gone.
	template<typename Call> void postToWindow(Call call);

	std::atomic<OBSBasic *> main;
	QThread *const windowThread;
	// Shared by calls from other threads while they use the window; taken
	// alone by its destruction.
	std::shared_mutex windowMutex;
	mutable std::mutex mutex;
	std::vector<HostEventCallback> hostEventCallbacks;
	uint64_t nextId = 1;
};
