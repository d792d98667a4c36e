#pragma once
// Portable mode keeps every per-user file beside the installation. The switch
// is set once on the main thread while the command line is read, before any
// configuration path is built.

bool is_portable_mode();
void set_portable_mode(bool portable);
