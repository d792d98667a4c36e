#pragma once
// The table through which the C front-end API reaches the main window, in
// the order of the front-end interface. Every method has a default that
// answers "nothing here", so a table (or a test fake) overrides only what it
// serves.
//
// Returned strings are plain QStrings: the library turns them into the
// bmalloc'ed copies the C callers free. A null QString reaches C as NULL.
// Sources and outputs come as new references, which the library hands on:
// the window may drop its own on another thread meanwhile. Only the source
// lists are borrowed (the window's lists hold them while the library takes
// the caller's references). Event, save and preload callbacks never reach
// the table; the library keeps them itself (obs-host-api.h).

#include "obs-host-api/frontend-api-additions.h"

#include <obs-frontend-api.h>

#include <QString>
#include <QStringList>

#include <vector>

class obs_host_callbacks {
public:
	// Pure so that only a concrete table of the main window (or a fake) is made.
	virtual ~obs_host_callbacks() = 0;

	virtual void *obs_frontend_get_main_window() { return nullptr; }
	virtual void *obs_frontend_get_main_window_handle() { return nullptr; }
	virtual void *obs_frontend_get_system_tray() { return nullptr; }

	// In the scene list's order; the library builds the scene names on it.
	virtual std::vector<obs_source_t *> obs_frontend_get_scenes() { return {}; }
	virtual obs_source_t *obs_frontend_get_current_scene() { return nullptr; }
	virtual void obs_frontend_set_current_scene(obs_source_t *scene) {}

	virtual std::vector<obs_source_t *> obs_frontend_get_transitions() { return {}; }
	virtual obs_source_t *obs_frontend_get_current_transition() { return nullptr; }
	virtual void obs_frontend_set_current_transition(obs_source_t *transition) {}
	virtual int obs_frontend_get_transition_duration() { return 0; }
	virtual void obs_frontend_set_transition_duration(int duration) {}
	virtual void obs_frontend_release_tbar() {}
	virtual int obs_frontend_get_tbar_position() { return 0; }
	virtual void obs_frontend_set_tbar_position(int position) {}

	virtual QStringList obs_frontend_get_scene_collections() { return {}; }
	virtual QString obs_frontend_get_current_scene_collection() { return {}; }
	virtual void obs_frontend_set_current_scene_collection(const char *collection) {}
	virtual bool obs_frontend_add_scene_collection(const char *name) { return false; }

	virtual QStringList obs_frontend_get_profiles() { return {}; }
	virtual QString obs_frontend_get_current_profile() { return {}; }
	virtual QString obs_frontend_get_current_profile_path() { return {}; }
	virtual void obs_frontend_set_current_profile(const char *profile) {}
	virtual void obs_frontend_create_profile(const char *name) {}
	virtual void obs_frontend_duplicate_profile(const char *name) {}
	virtual void obs_frontend_delete_profile(const char *profile) {}

	virtual void obs_frontend_streaming_start() {}
	virtual void obs_frontend_streaming_stop() {}
	virtual bool obs_frontend_streaming_active() { return false; }

	virtual void obs_frontend_recording_start() {}
	virtual void obs_frontend_recording_stop() {}
	virtual bool obs_frontend_recording_active() { return false; }
	virtual void obs_frontend_recording_pause(bool pause) {}
	virtual bool obs_frontend_recording_paused() { return false; }
	virtual bool obs_frontend_recording_split_file() { return false; }
	virtual bool obs_frontend_recording_add_chapter(const char *name) { return false; }

	virtual void obs_frontend_replay_buffer_start() {}
	virtual void obs_frontend_replay_buffer_save() {}
	virtual void obs_frontend_replay_buffer_stop() {}
	virtual bool obs_frontend_replay_buffer_active() { return false; }

	virtual void *obs_frontend_add_tools_menu_qaction(const char *name) { return nullptr; }
	virtual void obs_frontend_add_tools_menu_item(const char *name, obs_frontend_cb callback, void *private_data) {}
	virtual void *obs_frontend_add_dock(void *dock) { return nullptr; }
	virtual bool obs_frontend_add_dock_by_id(const char *id, const char *title, void *widget) { return false; }
	virtual void obs_frontend_remove_dock(const char *id) {}
	virtual bool obs_frontend_add_custom_qdock(const char *id, void *dock) { return false; }

	// Adding and removing event callbacks: kept by the library.

	virtual obs_output_t *obs_frontend_get_streaming_output() { return nullptr; }
	virtual obs_output_t *obs_frontend_get_recording_output() { return nullptr; }
	virtual obs_output_t *obs_frontend_get_replay_buffer_output() { return nullptr; }

	virtual config_t *obs_frontend_get_profile_config() { return nullptr; }
	virtual config_t *obs_frontend_get_global_config() { return nullptr; }

	virtual void obs_frontend_open_projector(const char *type, int monitor, const char *geometry, const char *name)
	{
	}
	virtual void obs_frontend_save() {}
	virtual void obs_frontend_defer_save_begin() {}
	virtual void obs_frontend_defer_save_end() {}

	// Adding and removing save and preload callbacks: kept by the library.

	virtual void obs_frontend_push_ui_translation(obs_frontend_translate_ui_cb translate) {}
	virtual void obs_frontend_pop_ui_translation() {}

	// Borrowed: plug-ins written against the header never release it.
	virtual obs_service_t *obs_frontend_get_streaming_service() { return nullptr; }
	virtual void obs_frontend_set_streaming_service(obs_service_t *service) {}
	virtual void obs_frontend_save_streaming_service() {}

	virtual bool obs_frontend_preview_program_mode_active() { return false; }
	virtual void obs_frontend_set_preview_program_mode(bool enable) {}
	virtual void obs_frontend_preview_program_trigger_transition() {}

	virtual bool obs_frontend_preview_enabled() { return false; }
	virtual void obs_frontend_set_preview_enabled(bool enable) {}

	virtual obs_source_t *obs_frontend_get_current_preview_scene() { return nullptr; }
	virtual void obs_frontend_set_current_preview_scene(obs_source_t *scene) {}

	// Load, preload, save and event delivery: the library's (obs-host-api.h).

	virtual void obs_frontend_take_screenshot() {}
	virtual void obs_frontend_take_source_screenshot(obs_source_t *source) {}

	virtual obs_output_t *obs_frontend_get_virtualcam_output() { return nullptr; }
	virtual void obs_frontend_start_virtualcam() {}
	virtual void obs_frontend_stop_virtualcam() {}
	virtual bool obs_frontend_virtualcam_active() { return false; }

	virtual void obs_frontend_reset_video() {}

	virtual void obs_frontend_open_source_properties(obs_source_t *source) {}
	virtual void obs_frontend_open_source_filters(obs_source_t *source) {}
	virtual void obs_frontend_open_source_interaction(obs_source_t *source) {}
	virtual void obs_frontend_open_sceneitem_edit_transform(obs_sceneitem_t *item) {}

	virtual QString obs_frontend_get_current_record_output_path() { return {}; }
	// The text must outlive the call: C callers keep the pointer and never free it.
	virtual const char *obs_frontend_get_locale_string(const char *string) { return nullptr; }

	virtual bool obs_frontend_is_theme_dark() { return false; }

	virtual QString obs_frontend_get_last_recording() { return {}; }
	virtual QString obs_frontend_get_last_screenshot() { return {}; }
	virtual QString obs_frontend_get_last_replay() { return {}; }

	virtual void obs_frontend_add_undo_redo_action(const char *name, const undo_redo_cb undo,
						       const undo_redo_cb redo, const char *undo_data,
						       const char *redo_data, bool repeatable)
	{
	}
};
