#pragma once
// The step both profile switches begin with.

#include <util/util.hpp>

#include <string>

class OBSBasic;

// Opens the basic.ini the switch goes to and announces the switch; when the
// file cannot be opened the profile menu is read again and false answered.
bool begin_profile_switch(OBSBasic *window, ConfigFile &config, const std::string &ini);
