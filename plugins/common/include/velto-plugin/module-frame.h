#pragma once
// The frame of entry points shared by the studio's libobs modules. A module
// file uses one of the declarations below once, at file scope, then defines
// obs_module_load (and obs_module_unload where it has one).
//
//   VTO_PLUGIN_MODULE("Velto monitor capture", "Velto monitor capture")
//   VTO_PLUGIN_MODULE_WITH_LOCALE(...)   the same, with the locale entry points
//
// The module text of a key is obs_module_text(key): the key itself when it
// has no translation in the user's locale or in "en-US".

#include <obs-module.h>

// The studio's loader asks for it to tell our modules from the engine's.
#define VTO_PLUGIN_INTERNAL_MODULE()                                                                                   \
	MODULE_EXPORT bool obs_is_internal_module(void);                                                               \
	bool obs_is_internal_module(void)                                                                              \
	{                                                                                                              \
		return true;                                                                                           \
	}

#define VTO_PLUGIN_NAMES(name, description)                                                                            \
	MODULE_EXPORT const char *obs_module_name(void);                                                               \
	const char *obs_module_name(void)                                                                              \
	{                                                                                                              \
		return name;                                                                                           \
	}                                                                                                              \
	MODULE_EXPORT const char *obs_module_description(void);                                                        \
	const char *obs_module_description(void)                                                                       \
	{                                                                                                              \
		return description;                                                                                    \
	}

// Module pointer and version (libobs' own declaration: the version is the
// API this module was built against), the internal mark and the names.
#define VTO_PLUGIN_MODULE(name, description)                                                                           \
	OBS_DECLARE_MODULE()                                                                                           \
	VTO_PLUGIN_INTERNAL_MODULE()                                                                                   \
	VTO_PLUGIN_NAMES(name, description)

// The above plus the locale entry points, "en-US" standing behind every
// missing translation; a new locale destroys the old lookup first.
// obs_module_text is exported too, so that every module's texts can be asked
// the same way from outside (tests), whatever its symbol visibility.
#define VTO_PLUGIN_MODULE_WITH_LOCALE(name, description)                                                               \
	VTO_PLUGIN_MODULE(name, description)                                                                           \
	MODULE_EXPORT const char *obs_module_text(const char *val);                                                    \
	OBS_MODULE_USE_DEFAULT_LOCALE(name, "en-US")
