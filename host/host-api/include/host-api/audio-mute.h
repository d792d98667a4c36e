#pragma once
// Silencing every audio source for a while (the end-of-live outro) without
// losing what the user had muted.

// true: mutes every audio input that is not muted yet, and remembers which
// ones it muted. false: un-mutes only those (the ones still alive and still
// muted); a source the user had muted before stays muted. A second true
// before a false keeps the first record. UI thread.
void vto_set_all_mute(bool mute);
