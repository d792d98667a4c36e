/*
 * Adds the property rows of the tm family and reads back their number ranges. Each adder passes a
 * fixed kind to vto_properties_add_kind, and the text, colour and motion rows also get a range
 * through add_ranged. The getters go the other way, through tm_range_of.
 */
#include "libobs-vto/text-motion-kinds.h"

#include "libobs-vto/property-kinds.h"

namespace {

// Returns null only when the row itself could not be added. A refused range is not reported, so a
// caller that depends on its limits has to read them back.
obs_property_t *add_ranged(obs_properties_t *props, const char *name, const char *description, int kind, int min,
			   int max, int step)
{
	obs_property_t *p = vto_properties_add_kind(props, name, description, kind);
	// A range that cannot be kept leaves the row at its own limits.
	if (p)
		vto_property_set_int_range(props, p, min, max, step);
	return p;
}

struct TmRange {
	int min = 0, max = 0, step = 0;
};

// Gives either the whole range or all zeros, so values half filled in by a failed read never get
// out.
TmRange tm_range_of(obs_property_t *p)
{
	TmRange range;
	if (!vto_property_get_int_range(p, &range.min, &range.max, &range.step))
		return {};
	return range;
}

} // namespace

obs_property_t *vto_properties_tm_add_content(obs_properties_t *props, const char *name, const char *description)
{
	return vto_properties_add_kind(props, name, description, VTO_PROPERTY_TM_TEXT_CONTENT);
}

obs_property_t *vto_properties_tm_add_tab(obs_properties_t *props, const char *name)
{
	return vto_properties_add_kind(props, name, "", VTO_PROPERTY_TM_TAB);
}

obs_property_t *vto_properties_tm_add_template_tab(obs_properties_t *props, const char *name)
{
	return vto_properties_add_kind(props, name, "", VTO_PROPERTY_TM_TEMPLATE_TAB);
}

obs_property_t *vto_properties_tm_add_template_list(obs_properties_t *props, const char *name)
{
	return vto_properties_add_kind(props, name, "", VTO_PROPERTY_TM_TEMPLATE_LIST);
}

obs_property_t *vto_properties_tm_add_text(obs_properties_t *props, const char *name, const char *description, int min,
					   int max, int step)
{
	return add_ranged(props, name, description, VTO_PROPERTY_TM_TEXT, min, max, step);
}

obs_property_t *vto_properties_tm_add_color(obs_properties_t *props, const char *name, const char *description, int min,
					    int max, int step)
{
	return add_ranged(props, name, description, VTO_PROPERTY_TM_COLOR, min, max, step);
}

obs_property_t *vto_properties_tm_add_motion(obs_properties_t *props, const char *name, const char *description,
					     int min, int max, int step)
{
	return add_ranged(props, name, description, VTO_PROPERTY_TM_MOTION, min, max, step);
}

// The row has the general text-content kind, not a TM one, so code that looks for TM kinds will
// not match it. description serves twice, as the row's description and as the text shown.
obs_property_t *vto_properties_tm_add_template_default_text(obs_properties_t *props, const char *name,
							    const char *description)
{
	// A read-only note on the page: the plain text-content kind showing it.
	obs_property_t *p = vto_properties_add_kind(props, name, description, VTO_PROPERTY_TEXT_CONTENT);
	if (p)
		vto_property_set_text_content(props, p, description);
	return p;
}

// 0 when the property has no readable range, which looks the same as a real minimum of 0. The same
// goes for the two getters below.
int vto_property_tm_text_min(obs_property_t *p)
{
	return tm_range_of(p).min;
}

int vto_property_tm_text_max(obs_property_t *p)
{
	return tm_range_of(p).max;
}

int vto_property_tm_text_step(obs_property_t *p)
{
	return tm_range_of(p).step;
}
