#pragma once
// The items of the group kinds, kept on a property's record (internal).

#include <obs-properties.h>

#include <functional>
#include <string>
#include <vector>

struct obs_source;
using vto_group_clicked_t = bool (*)(obs_property_t *p, struct obs_source *source, int index, void *param);

struct vto_group_item {
	std::string desc, tooltip, key, label, suffix, url, name;
	bool enabled = true, highlight = false, hasTooltip = false, hasSuffix = false;
	int type = 0, min = 0, max = 0, step = 1;
};

struct vto_group_data {
	std::vector<vto_group_item> items;
	int rows = 0, columns = 0, type = 0;
	vto_group_clicked_t clicked = nullptr;
	void *clickedParam = nullptr;
};

// Runs fn on p's group data under the records' lock; with create, props
// must hold p and the data is made when missing. False when there is none.
bool vto_with_group_data(obs_properties_t *props, obs_property_t *p, bool create,
			 const std::function<void(vto_group_data &)> &fn);
