#pragma once
// The text-motion page's property kinds: thin wrappers over
// vto_properties_add_kind that also keep the range a row edits.

#include <obs-properties.h>

obs_property_t *vto_properties_tm_add_content(obs_properties_t *props, const char *name, const char *description);
obs_property_t *vto_properties_tm_add_tab(obs_properties_t *props, const char *name);
obs_property_t *vto_properties_tm_add_template_tab(obs_properties_t *props, const char *name);
obs_property_t *vto_properties_tm_add_template_list(obs_properties_t *props, const char *name);
obs_property_t *vto_properties_tm_add_text(obs_properties_t *props, const char *name, const char *description, int min,
					   int max, int step);
obs_property_t *vto_properties_tm_add_color(obs_properties_t *props, const char *name, const char *description, int min,
					    int max, int step);
obs_property_t *vto_properties_tm_add_motion(obs_properties_t *props, const char *name, const char *description,
					     int min, int max, int step);
obs_property_t *vto_properties_tm_add_template_default_text(obs_properties_t *props, const char *name,
							    const char *description);

// The range given to a text, colour or motion row; 0 when none was given.
int vto_property_tm_text_min(obs_property_t *p);
int vto_property_tm_text_max(obs_property_t *p);
int vto_property_tm_text_step(obs_property_t *p);
