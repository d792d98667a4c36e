#pragma once
// The background-music panel belongs to the host; here it only logs.

using vto_bgm_observer = void (*)(bool visible, void *param);

// Logs the request and tells the observer.
void vto_set_bgm_visible(bool visible);
// For tests: who hears of a request; null for no one.
void vto_set_bgm_observer(vto_bgm_observer observer, void *param);
