/*
 * Attaches a list of items, a grid shape and a click handler to a property and reads them back. An
 * add function makes the property and its data first; items and the handler follow, and readers
 * then take an item by its index. Each access to the data goes through vto_with_group_data, whose
 * lock is held while the lambda runs, so the click handler is copied out and called afterwards.
 * The kinds share one item struct and fill only some of its fields, which lets one kind's reader
 * serve another. The mobile rows have their data made when their record is set.
 */
#include "libobs-vto/group-kinds.h"

#include "group-data.h"
#include "libobs-vto/property-kinds.h"

namespace {

// The property exists before its data does, so when the data cannot be attached the property is
// taken out again: callers get a complete group or null, never a row without data.
obs_property_t *add_group(obs_properties_t *props, const char *name, const char *description, int kind, int rows = 0,
			  int columns = 0, int type = 0)
{
	obs_property_t *p = vto_properties_add_kind(props, name, description, kind);
	if (p && !vto_with_group_data(props, p, true, [&](vto_group_data &g) {
		    g.rows = rows;
		    g.columns = columns;
		    g.type = type;
	    })) {
		obs_properties_remove_by_name(props, name);
		return nullptr;
	}
	return p;
}

// With create false, an item goes only to a property that already has group data; otherwise
// nothing is stored and the result is false. Items are appended without a check for duplicates, so
// the order of adding gives the index.
bool add_item(obs_properties_t *props, obs_property_t *p, const vto_group_item &item)
{
	return vto_with_group_data(props, p, false, [&](vto_group_data &g) { g.items.push_back(item); });
}

// Reads one item; false when p has no group or index is out of range.
template<typename Fn> bool read_item(obs_property_t *p, size_t index, Fn &&fn)
{
	// Kept apart from vto_with_group_data's own result, which only tells that the group exists,
	// not that the index was in range. With 3 items, index 2 is read, while index 3 leaves this
	// false and fn does not run.
	bool found = false;
	vto_with_group_data(nullptr, p, false, [&](vto_group_data &g) {
		if (index < g.items.size()) {
			found = true;
			fn(g.items[index]);
		}
	});
	return found;
}

// 0 stands both for an empty group and for a property without group data.
size_t item_count(obs_property_t *p)
{
	size_t count = 0;
	vto_with_group_data(nullptr, p, false, [&](vto_group_data &g) { count = g.items.size(); });
	return count;
}

// Takes the string by reference because the returned pointer leads into the stored item; a copy
// would be gone on return. The flag is needed since null and empty text are both stored as an
// empty string.
const char *text_or_null(const std::string &text, bool present)
{
	return present ? text.c_str() : nullptr;
}

// The handler and its parameter are copied under one lock, so they always belong together. The
// index is passed on without a check against the items, and false also means that no handler is
// set.
bool call_clicked(obs_property_t *p, obs_source *source, int index)
{
	vto_group_clicked_t clicked = nullptr;
	void *param = nullptr;
	vto_with_group_data(nullptr, p, false, [&](vto_group_data &g) {
		clicked = g.clicked;
		param = g.clickedParam;
	});
	// Called outside the lock: the source may rebuild its lists.
	return clicked && clicked(p, source, index, param);
}

} // namespace

obs_property_t *vto_properties_add_bool_group(obs_properties_t *props, const char *name, const char *description)
{
	return add_group(props, name, description, VTO_PROPERTY_BOOL_GROUP);
}

obs_property_t *vto_properties_add_button_group(obs_properties_t *props, const char *name, const char *description)
{
	return add_group(props, name, description, VTO_PROPERTY_BUTTON_GROUP);
}

obs_property_t *vto_properties_add_custom_group(obs_properties_t *props, const char *name, const char *description)
{
	return add_group(props, name, description, VTO_PROPERTY_CUSTOM_GROUP);
}

obs_property_t *vto_properties_add_image_group(obs_properties_t *props, const char *name, const char *description,
					       int rows, int columns, int type)
{
	return add_group(props, name, description, VTO_PROPERTY_IMAGE_GROUP, rows, columns, type);
}

obs_property_t *vto_properties_add_visualizer_custom_group(obs_properties_t *props, const char *name,
							   const char *description, int rows, int columns)
{
	// The type is left at 0: this kind has a grid but no type of its own, and its reader does not
	// ask for one.
	return add_group(props, name, description, VTO_PROPERTY_VISUALIZER_CUSTOM_GROUP, rows, columns);
}

bool vto_property_group_set_clicked(obs_properties_t *props, obs_property_t *p, vto_group_clicked_t clicked,
				    void *param)
{
	// Looking the name up must lead back to this very property. A property from another list is
	// refused even when this list has one of the same name.
	if (!props || obs_properties_get(props, obs_property_name(p)) != p)
		return false;
	return vto_with_group_data(props, p, false, [&](vto_group_data &g) {
		g.clicked = clicked;
		g.clickedParam = param;
	});
}

bool vto_property_bool_group_add_item(obs_properties_t *props, obs_property_t *p, const char *desc, bool enabled,
				      const char *tooltip)
{
	vto_group_item item;
	item.desc = desc ? desc : "";
	item.enabled = enabled;
	// Remembers whether a tooltip was given at all, so that the reader can answer null for none
	// and empty text for an empty one.
	item.hasTooltip = tooltip != nullptr;
	item.tooltip = tooltip ? tooltip : "";
	return add_item(props, p, item);
}

size_t vto_property_bool_group_item_count(obs_property_t *p)
{
	return item_count(p);
}

// Null means no such item, while an item added without a description gives empty text. The pointer
// leads into the stored item, so use or copy it before the group's items change.
const char *vto_property_bool_group_item_desc(obs_property_t *p, size_t index)
{
	const char *text = nullptr;
	read_item(p, index, [&](const vto_group_item &i) { text = i.desc.c_str(); });
	return text;
}

// A missing item reads as disabled; compare the index with the item count to tell the two apart.
bool vto_property_bool_group_item_enabled(obs_property_t *p, size_t index)
{
	bool enabled = false;
	read_item(p, index, [&](const vto_group_item &i) { enabled = i.enabled; });
	return enabled;
}

const char *vto_property_bool_group_item_tooltip(obs_property_t *p, size_t index)
{
	const char *text = nullptr;
	read_item(p, index, [&](const vto_group_item &i) { text = text_or_null(i.tooltip, i.hasTooltip); });
	return text;
}

bool vto_property_bool_group_clicked(obs_property_t *p, obs_source *source, size_t index)
{
	return call_clicked(p, source, int(index));
}

bool vto_property_button_group_add_item(obs_properties_t *props, obs_property_t *p, const char *desc, bool enabled,
					bool highlight)
{
	vto_group_item item;
	item.desc = desc ? desc : "";
	item.enabled = enabled;
	item.highlight = highlight;
	return add_item(props, p, item);
}

size_t vto_property_button_group_item_count(obs_property_t *p)
{
	return item_count(p);
}

const char *vto_property_button_group_item_desc(obs_property_t *p, size_t index)
{
	// Button items keep their text in the same field as bool items, and the reader does not look
	// at the property's kind. A change to the bool reader therefore changes this one too.
	return vto_property_bool_group_item_desc(p, index);
}

bool vto_property_button_group_item_enabled(obs_property_t *p, size_t index)
{
	return vto_property_bool_group_item_enabled(p, index);
}

bool vto_property_button_group_item_highlight(obs_property_t *p, size_t index)
{
	bool highlight = false;
	read_item(p, index, [&](const vto_group_item &i) { highlight = i.highlight; });
	return highlight;
}

bool vto_property_button_group_clicked(obs_property_t *p, obs_source *source, size_t index)
{
	return call_clicked(p, source, int(index));
}

bool vto_property_custom_group_add_int_item(obs_properties_t *props, obs_property_t *p, const char *key,
					    const char *subLabel, int min, int max, int step)
{
	vto_group_item item;
	// Marks an int item. The type reader answers 0 when there is no item, so 1 also tells a caller
	// that the item exists.
	item.type = 1;
	item.key = key ? key : "";
	item.label = subLabel ? subLabel : "";
	item.min = min;
	item.max = max;
	item.step = step;
	return add_item(props, p, item);
}

size_t vto_property_custom_group_item_count(obs_property_t *p)
{
	return item_count(p);
}

int vto_property_custom_group_item_type(obs_property_t *p, size_t index)
{
	int type = 0;
	read_item(p, index, [&](const vto_group_item &i) { type = i.type; });
	return type;
}

// Null outputs are skipped. On false none of them is written, so callers must set their own
// defaults first. The item's type is not checked: one that was given no range yields the struct's
// 0, 0 and step 1.
bool vto_property_custom_group_item_int_params(obs_property_t *p, size_t index, int *min, int *max, int *step, void *,
					       void *)
{
	return read_item(p, index, [&](const vto_group_item &i) {
		if (min)
			*min = i.min;
		if (max)
			*max = i.max;
		if (step)
			*step = i.step;
	});
}

// The two pointers lead into the stored item and hold only until the items change; on false they
// are left as they were.
bool vto_property_custom_group_item_params(obs_property_t *p, size_t index, const char **key, const char **subLabel,
					   void *, void *, void *)
{
	return read_item(p, index, [&](const vto_group_item &i) {
		if (key)
			*key = i.key.c_str();
		if (subLabel)
			*subLabel = i.label.c_str();
	});
}

bool vto_property_image_group_add_item(obs_properties_t *props, obs_property_t *p, const char *url, const char *name)
{
	vto_group_item item;
	item.url = url ? url : "";
	item.name = name ? name : "";
	return add_item(props, p, item);
}

size_t vto_property_image_group_item_count(obs_property_t *p)
{
	return item_count(p);
}

// Reads the group itself, not an item, so it succeeds for a group that has no items yet.
bool vto_property_image_group_params(obs_property_t *p, int *rows, int *columns, int *type)
{
	return vto_with_group_data(nullptr, p, false, [&](vto_group_data &g) {
		if (rows)
			*rows = g.rows;
		if (columns)
			*columns = g.columns;
		if (type)
			*type = g.type;
	});
}

const char *vto_property_image_group_item_url(obs_property_t *p, size_t index)
{
	const char *text = nullptr;
	read_item(p, index, [&](const vto_group_item &i) { text = i.url.c_str(); });
	return text;
}

const char *vto_property_image_group_item_name(obs_property_t *p, size_t index)
{
	const char *text = nullptr;
	read_item(p, index, [&](const vto_group_item &i) { text = i.name.c_str(); });
	return text;
}

// The id reaches the handler unchanged as its index argument; it is not matched against the items
// here.
bool vto_property_image_group_clicked(obs_property_t *p, obs_source *source, int id)
{
	return call_clicked(p, source, id);
}

bool vto_property_visualizer_custom_group_add_item(obs_properties_t *props, obs_property_t *p, int type,
						   const char *key, const char *label, int min, int max, int step,
						   const char *suffix)
{
	vto_group_item item;
	// Stored as the caller gives it, so unlike the custom group's int items it can be 0, which the
	// type reader also answers for a missing item.
	item.type = type;
	item.key = key ? key : "";
	item.label = label ? label : "";
	item.min = min;
	item.max = max;
	item.step = step;
	item.hasSuffix = suffix != nullptr;
	item.suffix = suffix ? suffix : "";
	return add_item(props, p, item);
}

bool vto_property_visualizer_custom_group_params(obs_property_t *p, int *rows, int *columns)
{
	return vto_property_image_group_params(p, rows, columns, nullptr);
}

size_t vto_property_visualizer_custom_group_item_count(obs_property_t *p)
{
	return item_count(p);
}

bool vto_property_visualizer_custom_group_item_params(obs_property_t *p, size_t index, const char **key,
						      const char **label)
{
	return vto_property_custom_group_item_params(p, index, key, label, nullptr, nullptr, nullptr);
}

int vto_property_visualizer_custom_group_item_type(obs_property_t *p, size_t index)
{
	return vto_property_custom_group_item_type(p, index);
}

bool vto_property_visualizer_custom_group_item_int_params(obs_property_t *p, int *min, int *max, int *step,
							  size_t index)
{
	// The index comes last in this function but second in the one called, so keep the order in
	// mind when changing either: both are integers or pointers passed by position.
	return vto_property_custom_group_item_int_params(p, index, min, max, step, nullptr, nullptr);
}

// Null covers both an item without a suffix and a missing item; a suffix given as empty text comes
// back as empty text.
const char *vto_property_visualizer_custom_group_item_int_suffix(obs_property_t *p, size_t index)
{
	const char *text = nullptr;
	read_item(p, index, [&](const vto_group_item &i) { text = text_or_null(i.suffix, i.hasSuffix); });
	return text;
}

namespace {

// The mobile rows keep their one record as the group's first item.
bool set_mobile_item(obs_properties_t *props, obs_property_t *p, const vto_group_item &item)
{
	// With create true the first call makes the data, which requires props to hold p.
	return vto_with_group_data(props, p, true, [&](vto_group_data &g) {
		// Setting a row again replaces its record, so index 0 is always the latest one. Only the
		// items are cleared: a click handler set earlier stays.
		g.items.clear();
		g.items.push_back(item);
	});
}

// The member pointer picks the field, so one reader serves both mobile rows. Text starts as empty
// rather than null, so a row that was never set still gives a usable string.
const char *mobile_text(obs_property_t *p, const std::string vto_group_item::*field)
{
	const char *text = "";
	read_item(p, 0, [&](const vto_group_item &item) { text = (item.*field).c_str(); });
	return text;
}

} // namespace

bool vto_property_set_mobile_name(obs_properties_t *props, obs_property_t *p, const char *value, const char *buttonDesc,
				  bool buttonEnabled)
{
	vto_group_item item;
	item.name = value ? value : "";
	item.desc = buttonDesc ? buttonDesc : "";
	item.enabled = buttonEnabled;
	return set_mobile_item(props, p, item);
}

const char *vto_property_mobile_name_value(obs_property_t *p)
{
	return mobile_text(p, &vto_group_item::name);
}

const char *vto_property_mobile_name_button_desc(obs_property_t *p)
{
	return mobile_text(p, &vto_group_item::desc);
}

bool vto_property_mobile_name_button_enabled(obs_property_t *p)
{
	// A row that was never set reads as disabled, although a new item's own default is enabled.
	bool enabled = false;
	read_item(p, 0, [&](const vto_group_item &item) { enabled = item.enabled; });
	return enabled;
}

bool vto_property_mobile_name_button_clicked(obs_property_t *p, obs_source *source)
{
	// The row has a single record, so the handler always receives index 0.
	return call_clicked(p, source, 0);
}

bool vto_property_set_mobile_state(obs_properties_t *props, obs_property_t *p, const char *value, const char *imageUrl)
{
	vto_group_item item;
	// The value lies in desc here, but in name for the mobile name row, where desc holds the
	// button's text. Each getter must read the field its own setter filled.
	item.desc = value ? value : "";
	item.url = imageUrl ? imageUrl : "";
	return set_mobile_item(props, p, item);
}

const char *vto_property_mobile_state_value(obs_property_t *p)
{
	return mobile_text(p, &vto_group_item::desc);
}

const char *vto_property_mobile_state_image_url(obs_property_t *p)
{
	return mobile_text(p, &vto_group_item::url);
}
