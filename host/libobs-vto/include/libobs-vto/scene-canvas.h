#pragma once
// A picture per scene drawn over the main canvas's output while the scene is
// shown (the drawing pen's strokes). The vertical canvas never shows it.

#include <obs.h>

#ifdef __cplusplus
extern "C" {
#endif

// Gives the scene a copy of the texture to show over its output; none hides
// the scene's picture. committed: the texture holds finished strokes only.
void vto_scene_update_canvas(obs_scene_t *scene, gs_texture_t *texture, bool committed);
// The scene's own picture (valid until its next update), none when it has
// none or it is hidden. Used inside the graphics context.
gs_texture_t *vto_scene_get_canvas(obs_scene_t *scene);
// Forgets every scene's picture and takes the overlay off the output.
void vto_scene_canvas_release(void);

#ifdef __cplusplus
}
#endif
