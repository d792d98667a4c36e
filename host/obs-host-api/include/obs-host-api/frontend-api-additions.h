#pragma once
// Front-end functions that plug-ins written for libobs 30 call and that
// Debian's libobs 29 header does not declare. Our library exports them with
// the signatures those plug-ins were built against.

#include <obs-config.h>
#include <obs-frontend-api.h>

#if LIBOBS_API_MAJOR_VER < 30

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*undo_redo_cb)(const char *data);

// False while no recording runs, while it is paused, or when its muxer
// cannot mark chapters.
EXPORT bool obs_frontend_recording_add_chapter(const char *name);

// The widget goes into a new dock with that object name; false, with a
// warning, when the name is taken.
EXPORT bool obs_frontend_add_dock_by_id(const char *id, const char *title, void *widget);
EXPORT void obs_frontend_remove_dock(const char *id);
// A dock the plug-in made itself; false, with a warning, when the name is taken.
EXPORT bool obs_frontend_add_custom_qdock(const char *id, void *dock);

EXPORT void obs_frontend_open_sceneitem_edit_transform(obs_sceneitem_t *item);

// Records an edit the plug-in already made; undo and redo get their data back.
EXPORT void obs_frontend_add_undo_redo_action(const char *name, const undo_redo_cb undo, const undo_redo_cb redo,
					      const char *undo_data, const char *redo_data, bool repeatable);

#ifdef __cplusplus
}
#endif

#endif
