#pragma once
// Loads one more libobs module after start-up, as the laboratory's plug-ins
// are: opened and initialised at once. A module whose name is loaded already
// counts as loaded and is not opened a second time (its types would register
// twice).

// The paths are UTF-8; data is the module's data folder. True once the
// module is initialised, or was already.
bool vto_load_plugin(const char *bin_path, const char *data_path);
