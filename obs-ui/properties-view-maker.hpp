#pragma once
// The properties views the base's windows make: a source's dialog, a
// filter's page, an encoder's settings. The studio registers its own view
// (its kinds of rows, its pages' rules) when its library loads; without it
// they are the plain OBSPropertiesView.

#include "properties-view.hpp"

#include <functional>

class QObject;

struct PropertiesViewOptions {
	int labelMinWidth = 0;
	bool showFiltersButton = false;
	// The colour filter's "original" button starts pressed.
	bool originalPressed = false;
	bool refreshNow = true;
	// False: the rows wait for LoadRows().
	bool loadNow = true;
	bool showKeyframeHint = false;
	bool compactBottom = false;
};

struct PropertiesViewMakers {
	// The view of a libobs object (a source, a filter).
	std::function<OBSPropertiesView *(obs_data_t *settings, obs_object_t *object, PropertiesReloadCallback reload,
					  PropertiesUpdateCallback update, PropertiesApplyCallback apply,
					  const PropertiesViewOptions &options)>
		forObject;
	// The view of a type's defaults (an encoder's); receiver hears its sizes.
	std::function<OBSPropertiesView *(QObject *receiver, obs_data_t *settings, const char *typeId,
					  PropertiesTypeReloadCallback reload, const PropertiesViewOptions &options)>
		forType;
};

// Registered once at load; an empty maker keeps the plain view.
void set_properties_view_makers(PropertiesViewMakers makers);

OBSPropertiesView *make_properties_view(obs_data_t *settings, obs_object_t *object, PropertiesReloadCallback reload,
					PropertiesUpdateCallback update, PropertiesApplyCallback apply,
					const PropertiesViewOptions &options);
OBSPropertiesView *make_properties_view(QObject *receiver, obs_data_t *settings, const char *typeId,
					PropertiesTypeReloadCallback reload, const PropertiesViewOptions &options);
