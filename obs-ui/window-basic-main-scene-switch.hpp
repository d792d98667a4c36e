#pragma once
// The scene being edited, the program and the switch between them, for the
// views that show and switch scenes beside the window (projectors, the
// multiview): they include this rather than window-basic-main.hpp and are
// not compiled again when the window's declaration changes. Defined in
// window-basic-main-transitions.cpp. A null window answers empty.

#include <obs.hpp>

class OBSBasic;

OBSSceneAutoRelease main_window_current_scene(OBSBasic *main);
void main_window_set_current_scene(OBSBasic *main, OBSSource scene, bool force);
// Studio mode's program scene, null outside studio mode.
OBSSource main_window_program_source(OBSBasic *main);
bool main_window_studio_mode(const OBSBasic *main);
void main_window_transition_to(OBSBasic *main, OBSSource scene);
