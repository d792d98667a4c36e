#pragma once
// Whether a key is held down now, for the checks that Windows answers with
// its asynchronous key state. An application event filter follows the key
// presses and releases the application receives.

#include <Qt>

// Installs the filter on the application once; keys pressed before are not known.
void vto_track_key_state();
// True between the key's press and its release (Qt::Key_Alt also while an
// event carries the Alt modifier); false for keys not followed.
bool vto_is_key_down(Qt::Key key);
// Forgets every held key, as when the application loses the keyboard.
void vto_reset_key_state();
