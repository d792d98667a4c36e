#pragma once
// The group kinds' items: a source publishes them when it builds its list,
// the properties view reads them back. Texts are valid while the list lives.

#include <obs-properties.h>

#include <cstddef>

struct obs_source;

// The answer of a click: true when the page must be rebuilt.
using vto_group_clicked_t = bool (*)(obs_property_t *p, struct obs_source *source, int index, void *param);

obs_property_t *vto_properties_add_bool_group(obs_properties_t *props, const char *name, const char *description);
obs_property_t *vto_properties_add_button_group(obs_properties_t *props, const char *name, const char *description);
obs_property_t *vto_properties_add_custom_group(obs_properties_t *props, const char *name, const char *description);
obs_property_t *vto_properties_add_image_group(obs_properties_t *props, const char *name, const char *description,
					       int rows, int columns, int type);
obs_property_t *vto_properties_add_visualizer_custom_group(obs_properties_t *props, const char *name,
							   const char *description, int rows, int columns);
// False when p is not a property of props.
bool vto_property_group_set_clicked(obs_properties_t *props, obs_property_t *p, vto_group_clicked_t clicked,
				    void *param);

bool vto_property_bool_group_add_item(obs_properties_t *props, obs_property_t *p, const char *desc, bool enabled,
				      const char *tooltip);
size_t vto_property_bool_group_item_count(obs_property_t *p);
const char *vto_property_bool_group_item_desc(obs_property_t *p, size_t index);
bool vto_property_bool_group_item_enabled(obs_property_t *p, size_t index);
// Null without a tool tip.
const char *vto_property_bool_group_item_tooltip(obs_property_t *p, size_t index);
bool vto_property_bool_group_clicked(obs_property_t *p, struct obs_source *source, size_t index);

bool vto_property_button_group_add_item(obs_properties_t *props, obs_property_t *p, const char *desc, bool enabled,
					bool highlight);
size_t vto_property_button_group_item_count(obs_property_t *p);
const char *vto_property_button_group_item_desc(obs_property_t *p, size_t index);
bool vto_property_button_group_item_enabled(obs_property_t *p, size_t index);
bool vto_property_button_group_item_highlight(obs_property_t *p, size_t index);
bool vto_property_button_group_clicked(obs_property_t *p, struct obs_source *source, size_t index);

bool vto_property_custom_group_add_int_item(obs_properties_t *props, obs_property_t *p, const char *key,
					    const char *subLabel, int min, int max, int step);
size_t vto_property_custom_group_item_count(obs_property_t *p);
int vto_property_custom_group_item_type(obs_property_t *p, size_t index);
// Out-arguments may be null.
bool vto_property_custom_group_item_int_params(obs_property_t *p, size_t index, int *min, int *max, int *step,
					       void *unused1, void *unused2);
bool vto_property_custom_group_item_params(obs_property_t *p, size_t index, const char **key, const char **subLabel,
					   void *unused1, void *unused2, void *unused3);

bool vto_property_image_group_add_item(obs_properties_t *props, obs_property_t *p, const char *url, const char *name);
size_t vto_property_image_group_item_count(obs_property_t *p);
bool vto_property_image_group_params(obs_property_t *p, int *rows, int *columns, int *type);
const char *vto_property_image_group_item_url(obs_property_t *p, size_t index);
const char *vto_property_image_group_item_name(obs_property_t *p, size_t index);
bool vto_property_image_group_clicked(obs_property_t *p, struct obs_source *source, int id);

// type 4 is a number field with its range and suffix (null: none); any
// other type is a label only.
bool vto_property_visualizer_custom_group_add_item(obs_properties_t *props, obs_property_t *p, int type,
						   const char *key, const char *label, int min, int max, int step,
						   const char *suffix);
bool vto_property_visualizer_custom_group_params(obs_property_t *p, int *rows, int *columns);
size_t vto_property_visualizer_custom_group_item_count(obs_property_t *p);
bool vto_property_visualizer_custom_group_item_params(obs_property_t *p, size_t index, const char **key,
						      const char **label);
int vto_property_visualizer_custom_group_item_type(obs_property_t *p, size_t index);
bool vto_property_visualizer_custom_group_item_int_params(obs_property_t *p, int *min, int *max, int *step,
							  size_t index);
const char *vto_property_visualizer_custom_group_item_int_suffix(obs_property_t *p, size_t index);

// The mobile camera's name row (also read by a guide label for its fallback
// text): the name shown, its button's text and whether it is enabled. The
// click callback set with vto_property_group_set_clicked gets index 0.
bool vto_property_set_mobile_name(obs_properties_t *props, obs_property_t *p, const char *value, const char *buttonDesc,
				  bool buttonEnabled);
// "" when none was set.
const char *vto_property_mobile_name_value(obs_property_t *p);
const char *vto_property_mobile_name_button_desc(obs_property_t *p);
bool vto_property_mobile_name_button_enabled(obs_property_t *p);
bool vto_property_mobile_name_button_clicked(obs_property_t *p, struct obs_source *source);

// The mobile camera's state line: its text and an SVG icon's path.
bool vto_property_set_mobile_state(obs_properties_t *props, obs_property_t *p, const char *value, const char *imageUrl);
// "" when none was set.
const char *vto_property_mobile_state_value(obs_property_t *p);
const char *vto_property_mobile_state_image_url(obs_property_t *p);
