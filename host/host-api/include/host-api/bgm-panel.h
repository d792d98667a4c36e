#pragma once
// Requests to show or hide the background-music panel, which the main
// window answers.

using vto_bgm_observer = void (*)(bool visible, void *param);

// Tells the observer; only logs while there is none.
void vto_set_bgm_visible(bool visible);
// Who answers a request (the main window); null for no one.
void vto_set_bgm_observer(vto_bgm_observer observer, void *param);
