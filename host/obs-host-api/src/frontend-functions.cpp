// The C front-end API as plug-ins see it, each call forwarded to the table.
#include "c-returns.h"
#include "callback-table.h"

#include <obs-frontend-api.h>

using vto::hostapi::appendSourceRefs;
using vto::hostapi::callTable;
using vto::hostapi::sourceRef;
using vto::hostapi::toBString;
using vto::hostapi::toBStringList;
using T = obs_host_callbacks;

extern "C" {

void *obs_frontend_get_main_window(void)
{
	return callTable(&T::obs_frontend_get_main_window);
}

void *obs_frontend_get_main_window_handle(void)
{
	return callTable(&T::obs_frontend_get_main_window_handle);
}

void *obs_frontend_get_system_tray(void)
{
	return callTable(&T::obs_frontend_get_system_tray);
}

char **obs_frontend_get_scene_names(void)
{
	QStringList names;
	for (obs_source_t *scene : callTable(&T::obs_frontend_get_scenes)) {
		// The same references a source list would take, so a scene being
		// destroyed is left out here as there.
		if (obs_source_t *ref = sourceRef(scene)) {
			names.append(QString::fromUtf8(obs_source_get_name(ref)));
			obs_source_release(ref);
		}
	}
	return toBStringList(names);
}

void obs_frontend_get_scenes(struct obs_frontend_source_list *sources)
{
	if (sources)
		appendSourceRefs(sources, callTable(&T::obs_frontend_get_scenes));
}

// Sources and outputs below come from the table as the caller's references.
obs_source_t *obs_frontend_get_current_scene(void)
{
	return callTable(&T::obs_frontend_get_current_scene);
}

void obs_frontend_set_current_scene(obs_source_t *scene)
{
	callTable(&T::obs_frontend_set_current_scene, scene);
}

void obs_frontend_get_transitions(struct obs_frontend_source_list *sources)
{
	if (sources)
		appendSourceRefs(sources, callTable(&T::obs_frontend_get_transitions));
}

obs_source_t *obs_frontend_get_current_transition(void)
{
	return callTable(&T::obs_frontend_get_current_transition);
}

void obs_frontend_set_current_transition(obs_source_t *transition)
{
	callTable(&T::obs_frontend_set_current_transition, transition);
}

int obs_frontend_get_transition_duration(void)
{
	return callTable(&T::obs_frontend_get_transition_duration);
}

void obs_frontend_set_transition_duration(int duration)
{
	callTable(&T::obs_frontend_set_transition_duration, duration);
}

void obs_frontend_release_tbar(void)
{
	callTable(&T::obs_frontend_release_tbar);
}

void obs_frontend_set_tbar_position(int position)
{
	callTable(&T::obs_frontend_set_tbar_position, position);
}

int obs_frontend_get_tbar_position(void)
{
	return callTable(&T::obs_frontend_get_tbar_position);
}

char **obs_frontend_get_scene_collections(void)
{
	return toBStringList(callTable(&T::obs_frontend_get_scene_collections));
}

char *obs_frontend_get_current_scene_collection(void)
{
	return toBString(callTable(&T::obs_frontend_get_current_scene_collection));
}

void obs_frontend_set_current_scene_collection(const char *collection)
{
	callTable(&T::obs_frontend_set_current_scene_collection, collection);
}

bool obs_frontend_add_scene_collection(const char *name)
{
	return callTable(&T::obs_frontend_add_scene_collection, name);
}

char **obs_frontend_get_profiles(void)
{
	return toBStringList(callTable(&T::obs_frontend_get_profiles));
}

char *obs_frontend_get_current_profile(void)
{
	return toBString(callTable(&T::obs_frontend_get_current_profile));
}

char *obs_frontend_get_current_profile_path(void)
{
	return toBString(callTable(&T::obs_frontend_get_current_profile_path));
}

void obs_frontend_set_current_profile(const char *profile)
{
	callTable(&T::obs_frontend_set_current_profile, profile);
}

void obs_frontend_create_profile(const char *name)
{
	callTable(&T::obs_frontend_create_profile, name);
}

void obs_frontend_duplicate_profile(const char *name)
{
	callTable(&T::obs_frontend_duplicate_profile, name);
}

void obs_frontend_delete_profile(const char *profile)
{
	callTable(&T::obs_frontend_delete_profile, profile);
}

void *obs_frontend_add_tools_menu_qaction(const char *name)
{
	return callTable(&T::obs_frontend_add_tools_menu_qaction, name);
}

void obs_frontend_add_tools_menu_item(const char *name, obs_frontend_cb callback, void *private_data)
{
	callTable(&T::obs_frontend_add_tools_menu_item, name, callback, private_data);
}

void *obs_frontend_add_dock(void *dock)
{
	return callTable(&T::obs_frontend_add_dock, dock);
}

bool obs_frontend_add_dock_by_id(const char *id, const char *title, void *widget)
{
	return callTable(&T::obs_frontend_add_dock_by_id, id, title, widget);
}

void obs_frontend_remove_dock(const char *id)
{
	callTable(&T::obs_frontend_remove_dock, id);
}

bool obs_frontend_add_custom_qdock(const char *id, void *dock)
{
	return callTable(&T::obs_frontend_add_custom_qdock, id, dock);
}

void obs_frontend_push_ui_translation(obs_frontend_translate_ui_cb translate)
{
	callTable(&T::obs_frontend_push_ui_translation, translate);
}

void obs_frontend_pop_ui_translation(void)
{
	callTable(&T::obs_frontend_pop_ui_translation);
}

void obs_frontend_streaming_start(void)
{
	callTable(&T::obs_frontend_streaming_start);
}

void obs_frontend_streaming_stop(void)
{
	callTable(&T::obs_frontend_streaming_stop);
}

bool obs_frontend_streaming_active(void)
{
	return callTable(&T::obs_frontend_streaming_active);
}

void obs_frontend_recording_start(void)
{
	callTable(&T::obs_frontend_recording_start);
}

void obs_frontend_recording_stop(void)
{
	callTable(&T::obs_frontend_recording_stop);
}

bool obs_frontend_recording_active(void)
{
	return callTable(&T::obs_frontend_recording_active);
}

void obs_frontend_recording_pause(bool pause)
{
	callTable(&T::obs_frontend_recording_pause, pause);
}

bool obs_frontend_recording_paused(void)
{
	return callTable(&T::obs_frontend_recording_paused);
}

bool obs_frontend_recording_split_file(void)
{
	return callTable(&T::obs_frontend_recording_split_file);
}

bool obs_frontend_recording_add_chapter(const char *name)
{
	return callTable(&T::obs_frontend_recording_add_chapter, name);
}

void obs_frontend_replay_buffer_start(void)
{
	callTable(&T::obs_frontend_replay_buffer_start);
}

void obs_frontend_replay_buffer_save(void)
{
	callTable(&T::obs_frontend_replay_buffer_save);
}

void obs_frontend_replay_buffer_stop(void)
{
	callTable(&T::obs_frontend_replay_buffer_stop);
}

bool obs_frontend_replay_buffer_active(void)
{
	return callTable(&T::obs_frontend_replay_buffer_active);
}

void obs_frontend_open_projector(const char *type, int monitor, const char *geometry, const char *name)
{
	callTable(&T::obs_frontend_open_projector, type, monitor, geometry, name);
}

void obs_frontend_save(void)
{
	callTable(&T::obs_frontend_save);
}

void obs_frontend_defer_save_begin(void)
{
	callTable(&T::obs_frontend_defer_save_begin);
}

void obs_frontend_defer_save_end(void)
{
	callTable(&T::obs_frontend_defer_save_end);
}

obs_output_t *obs_frontend_get_streaming_output(void)
{
	return callTable(&T::obs_frontend_get_streaming_output);
}

obs_output_t *obs_frontend_get_recording_output(void)
{
	return callTable(&T::obs_frontend_get_recording_output);
}

obs_output_t *obs_frontend_get_replay_buffer_output(void)
{
	return callTable(&T::obs_frontend_get_replay_buffer_output);
}

config_t *obs_frontend_get_profile_config(void)
{
	return callTable(&T::obs_frontend_get_profile_config);
}

config_t *obs_frontend_get_global_config(void)
{
	return callTable(&T::obs_frontend_get_global_config);
}

void obs_frontend_set_streaming_service(obs_service_t *service)
{
	callTable(&T::obs_frontend_set_streaming_service, service);
}

obs_service_t *obs_frontend_get_streaming_service(void)
{
	// Borrowed, unlike the outputs: plug-ins written against the header never release it.
	return callTable(&T::obs_frontend_get_streaming_service);
}

void obs_frontend_save_streaming_service(void)
{
	callTable(&T::obs_frontend_save_streaming_service);
}

bool obs_frontend_preview_program_mode_active(void)
{
	return callTable(&T::obs_frontend_preview_program_mode_active);
}

void obs_frontend_set_preview_program_mode(bool enable)
{
	callTable(&T::obs_frontend_set_preview_program_mode, enable);
}

void obs_frontend_preview_program_trigger_transition(void)
{
	callTable(&T::obs_frontend_preview_program_trigger_transition);
}

void obs_frontend_set_preview_enabled(bool enable)
{
	callTable(&T::obs_frontend_set_preview_enabled, enable);
}

bool obs_frontend_preview_enabled(void)
{
	return callTable(&T::obs_frontend_preview_enabled);
}

obs_source_t *obs_frontend_get_current_preview_scene(void)
{
	return callTable(&T::obs_frontend_get_current_preview_scene);
}

void obs_frontend_set_current_preview_scene(obs_source_t *scene)
{
	callTable(&T::obs_frontend_set_current_preview_scene, scene);
}

void obs_frontend_take_screenshot(void)
{
	callTable(&T::obs_frontend_take_screenshot);
}

void obs_frontend_take_source_screenshot(obs_source_t *source)
{
	callTable(&T::obs_frontend_take_source_screenshot, source);
}

obs_output_t *obs_frontend_get_virtualcam_output(void)
{
	return callTable(&T::obs_frontend_get_virtualcam_output);
}

void obs_frontend_start_virtualcam(void)
{
	callTable(&T::obs_frontend_start_virtualcam);
}

void obs_frontend_stop_virtualcam(void)
{
	callTable(&T::obs_frontend_stop_virtualcam);
}

bool obs_frontend_virtualcam_active(void)
{
	return callTable(&T::obs_frontend_virtualcam_active);
}

void obs_frontend_reset_video(void)
{
	callTable(&T::obs_frontend_reset_video);
}

void obs_frontend_open_source_properties(obs_source_t *source)
{
	callTable(&T::obs_frontend_open_source_properties, source);
}

void obs_frontend_open_source_filters(obs_source_t *source)
{
	callTable(&T::obs_frontend_open_source_filters, source);
}

void obs_frontend_open_source_interaction(obs_source_t *source)
{
	callTable(&T::obs_frontend_open_source_interaction, source);
}

void obs_frontend_open_sceneitem_edit_transform(obs_sceneitem_t *item)
{
	callTable(&T::obs_frontend_open_sceneitem_edit_transform, item);
}

char *obs_frontend_get_current_record_output_path(void)
{
	return toBString(callTable(&T::obs_frontend_get_current_record_output_path));
}

const char *obs_frontend_get_locale_string(const char *string)
{
	return callTable(&T::obs_frontend_get_locale_string, string);
}

bool obs_frontend_is_theme_dark(void)
{
	return callTable(&T::obs_frontend_is_theme_dark);
}

char *obs_frontend_get_last_recording(void)
{
	return toBString(callTable(&T::obs_frontend_get_last_recording));
}

char *obs_frontend_get_last_screenshot(void)
{
	return toBString(callTable(&T::obs_frontend_get_last_screenshot));
}

char *obs_frontend_get_last_replay(void)
{
	return toBString(callTable(&T::obs_frontend_get_last_replay));
}

void obs_frontend_add_undo_redo_action(const char *name, const undo_redo_cb undo, const undo_redo_cb redo,
				       const char *undo_data, const char *redo_data, bool repeatable)
{
	callTable(&T::obs_frontend_add_undo_redo_action, name, undo, redo, undo_data, redo_data, repeatable);
}
}
