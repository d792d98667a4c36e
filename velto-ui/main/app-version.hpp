#pragma once
// The running program's version, as installers and the back end compare it.

inline constexpr const char *k_app_version = "4.4.2.618";
