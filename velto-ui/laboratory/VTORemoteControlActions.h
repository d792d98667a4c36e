#pragma once
// What the remote-control server's requests do in the studio: the paths of
// the status bar's go-live and record buttons, the scene list and the mixer.

void vto_register_remote_control_actions();
