/*
 * Gives libobs properties extra kinds and attributes by keeping a side record for each property
 * address. Setters go through entry_for, which makes the record and hooks a ListRecord into the
 * list's param, so destroying the list runs drop_list and clears its records. Getters go through
 * find_entry, which first checks that the record still belongs to the property. One mutex in
 * Registry covers these paths; it is not recursive, so code that holds it must not call a public
 * function that locks it.
 */
#include "libobs-vto/property-kinds.h"

#include "group-data.h"

#include <obs.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Keep in step with the switch in vto_property_kind_name: vto_properties_add_kind refuses a kind
// the switch does not name.
const int vto_property_kinds[] = {
	VTO_PROPERTY_GUIDE_LABEL,
	VTO_PROPERTY_LINE,
	VTO_PROPERTY_TEXT_CONTENT,
	VTO_PROPERTY_BOOL_GROUP,
	VTO_PROPERTY_BUTTON_GROUP,
	VTO_PROPERTY_CUSTOM_GROUP,
	VTO_PROPERTY_BGM_LIST,
	VTO_PROPERTY_TIPS,
	VTO_PROPERTY_CHAT_TEMPLATE_LIST,
	VTO_PROPERTY_CHAT_FONT_SIZE,
	VTO_PROPERTY_TM_TAB,
	VTO_PROPERTY_TM_TEMPLATE_TAB,
	VTO_PROPERTY_TM_TEMPLATE_LIST,
	VTO_PROPERTY_NO_PROPERTIES_TIP,
	VTO_PROPERTY_TM_TEXT_CONTENT,
	VTO_PROPERTY_TM_TEXT,
	VTO_PROPERTY_TM_COLOR,
	VTO_PROPERTY_TM_MOTION,
	VTO_PROPERTY_REGION_SELECT,
	VTO_PROPERTY_IMAGE_GROUP,
	VTO_PROPERTY_VISUALIZER_CUSTOM_GROUP,
	VTO_PROPERTY_BOOL_LEFT,
	VTO_PROPERTY_CAMERA_VIRTUAL_BACKGROUND_STATE,
	VTO_PROPERTY_VIRTUAL_BACKGROUND_RESOURCE,
	VTO_PROPERTY_SWITCH,
	VTO_PROPERTY_MOBILE_HELP,
	VTO_PROPERTY_MOBILE_NAME,
	VTO_PROPERTY_MOBILE_STATE,
	VTO_PROPERTY_FONT_SIMPLE,
	VTO_PROPERTY_COLOR_CHECKBOX,
	VTO_PROPERTY_TEMPLATE_LIST,
	VTO_PROPERTY_COLOR_ALPHA_CHECKBOX,
	VTO_PROPERTY_CHAT_DISPLAY,
	VTO_PROPERTY_CHAT_LINE,
	VTO_PROPERTY_CHAT_MOTION,
	VTO_PROPERTY_CHAT_FONT,
	VTO_PROPERTY_CHAT_TEXT_COLOR,
	VTO_PROPERTY_CHAT_BACKGROUND_COLOR,
	VTO_PROPERTY_ZIBBO_SPONSOR,
};
const int vto_property_kind_count = int(sizeof(vto_property_kinds) / sizeof(vto_property_kinds[0]));

const char *vto_property_kind_name(int kind)
{
	switch (kind) {
// #k takes the argument's spelling before macro expansion, so the text is the constant's name even
// if the constant is itself a macro.
#define VTO_KIND_NAME(k)                                                                                               \
	case k:                                                                                                        \
		return #k;
		VTO_KIND_NAME(VTO_PROPERTY_GUIDE_LABEL)
		VTO_KIND_NAME(VTO_PROPERTY_LINE)
		VTO_KIND_NAME(VTO_PROPERTY_TEXT_CONTENT)
		VTO_KIND_NAME(VTO_PROPERTY_BOOL_GROUP)
		VTO_KIND_NAME(VTO_PROPERTY_BUTTON_GROUP)
		VTO_KIND_NAME(VTO_PROPERTY_CUSTOM_GROUP)
		VTO_KIND_NAME(VTO_PROPERTY_BGM_LIST)
		VTO_KIND_NAME(VTO_PROPERTY_TIPS)
		VTO_KIND_NAME(VTO_PROPERTY_CHAT_TEMPLATE_LIST)
		VTO_KIND_NAME(VTO_PROPERTY_CHAT_FONT_SIZE)
		VTO_KIND_NAME(VTO_PROPERTY_TM_TAB)
		VTO_KIND_NAME(VTO_PROPERTY_TM_TEMPLATE_TAB)
		VTO_KIND_NAME(VTO_PROPERTY_TM_TEMPLATE_LIST)
		VTO_KIND_NAME(VTO_PROPERTY_NO_PROPERTIES_TIP)
		VTO_KIND_NAME(VTO_PROPERTY_TM_TEXT_CONTENT)
		VTO_KIND_NAME(VTO_PROPERTY_TM_TEXT)
		VTO_KIND_NAME(VTO_PROPERTY_TM_COLOR)
		VTO_KIND_NAME(VTO_PROPERTY_TM_MOTION)
		VTO_KIND_NAME(VTO_PROPERTY_REGION_SELECT)
		VTO_KIND_NAME(VTO_PROPERTY_IMAGE_GROUP)
		VTO_KIND_NAME(VTO_PROPERTY_VISUALIZER_CUSTOM_GROUP)
		VTO_KIND_NAME(VTO_PROPERTY_BOOL_LEFT)
		VTO_KIND_NAME(VTO_PROPERTY_CAMERA_VIRTUAL_BACKGROUND_STATE)
		VTO_KIND_NAME(VTO_PROPERTY_VIRTUAL_BACKGROUND_RESOURCE)
		VTO_KIND_NAME(VTO_PROPERTY_SWITCH)
		VTO_KIND_NAME(VTO_PROPERTY_MOBILE_HELP)
		VTO_KIND_NAME(VTO_PROPERTY_MOBILE_NAME)
		VTO_KIND_NAME(VTO_PROPERTY_MOBILE_STATE)
		VTO_KIND_NAME(VTO_PROPERTY_FONT_SIMPLE)
		VTO_KIND_NAME(VTO_PROPERTY_COLOR_CHECKBOX)
		VTO_KIND_NAME(VTO_PROPERTY_TEMPLATE_LIST)
		VTO_KIND_NAME(VTO_PROPERTY_COLOR_ALPHA_CHECKBOX)
		VTO_KIND_NAME(VTO_PROPERTY_CHAT_DISPLAY)
		VTO_KIND_NAME(VTO_PROPERTY_CHAT_LINE)
		VTO_KIND_NAME(VTO_PROPERTY_CHAT_MOTION)
		VTO_KIND_NAME(VTO_PROPERTY_CHAT_FONT)
		VTO_KIND_NAME(VTO_PROPERTY_CHAT_TEXT_COLOR)
		VTO_KIND_NAME(VTO_PROPERTY_CHAT_BACKGROUND_COLOR)
		VTO_KIND_NAME(VTO_PROPERTY_ZIBBO_SPONSOR)
#undef VTO_KIND_NAME
	default:
		return nullptr;
	}
}

namespace {

// Hung on a property list as its param and deleted by drop_list. members may hold removed or
// repeated addresses, so they serve only as lookup keys and are not dereferenced.
struct ListRecord {
	obs_properties_t *props = nullptr;
	std::vector<obs_property_t *> members;
};

struct Entry {
	ListRecord *list = nullptr;
	std::string name;
	// 0 means no added kind: the record exists for flags or other attributes, and
	// vto_property_get_type falls back to libobs.
	int kind = 0;
	uint32_t flags = 0;
	bool hasPlaceholder = false;
	std::string placeholder;
	int limit = 0;
	std::string textContent;
	std::vector<std::pair<std::string, std::string>> bgmItems;
	bool hasIntRange = false;
	int intMin = 0, intMax = 0, intStep = 1;
	std::unique_ptr<vto_group_data> group;
};

struct Registry {
	std::mutex mutex;
	std::unordered_map<obs_property_t *, Entry> entries;
	std::unordered_map<obs_properties_t *, ListRecord *> lists;
	std::unordered_set<obs_properties_t *> refusedLogged;
};

Registry &registry()
{
	static Registry *r = new Registry; // outlives every list, even at exit
	return *r;
}

// libobs calls this when the list is destroyed or its param is replaced. It takes the registry
// lock, so neither may happen on a thread that already holds that lock.
void drop_list(void *param)
{
	auto *record = static_cast<ListRecord *>(param);
	Registry &r = registry();
	{
		std::lock_guard lock(r.mutex);
		for (obs_property_t *p : record->members) {
			auto it = r.entries.find(p);
			// An address can be reused by a property of another list, whose newer entry must
			// survive the end of this one.
			if (it != r.entries.end() && it->second.list == record)
				r.entries.erase(it);
		}
		auto it = r.lists.find(record->props);
		if (it != r.lists.end() && it->second == record)
			r.lists.erase(it);
	}
	delete record;
}

// The list's record, installed on the first use. Null when the list's param
// is its owner's: that param is compared with ours, never read.
ListRecord *list_record(Registry &r, obs_properties_t *props)
{
	void *param = obs_properties_get_param(props);
	auto it = r.lists.find(props);
	if (it != r.lists.end() && param == it->second)
		return it->second;
	if (param) {
		// Warned once per list address; a later success at that address clears the mark, so a new
		// refusal is logged again.
		if (r.refusedLogged.insert(props).second)
			blog(LOG_WARNING, "Property list %p has a parameter of its own: no property kinds or flags",
			     static_cast<void *>(props));
		return nullptr;
	}
	auto *record = new ListRecord;
	record->props = props;
	r.lists[props] = record;
	r.refusedLogged.erase(props);
	// param was null above, so libobs has no earlier param to destroy here; running drop_list at
	// this point would block on the lock already held.
	obs_properties_set_param(props, record, drop_list);
	return record;
}

// The entry of p, made when missing. Call under the lock.
Entry *entry_for(Registry &r, obs_properties_t *props, obs_property_t *p)
{
	if (!props || !p)
		return nullptr;
	const char *name = obs_property_name(p);
	// Refuses a property that props does not return under the property's own name, so a record is
	// not tied to the wrong list.
	if (!name || obs_properties_get(props, name) != p)
		return nullptr;
	ListRecord *list = list_record(r, props);
	if (!list)
		return nullptr;
	auto it = r.entries.find(p);
	// A record with another list or name belonged to an earlier property at this address; it is
	// replaced whole, so its flags and texts do not carry over.
	if (it != r.entries.end() && it->second.list == list && it->second.name == name)
		return &it->second;
	Entry fresh;
	fresh.list = list;
	fresh.name = name;
	list->members.push_back(p);
	Entry &entry = r.entries[p] = std::move(fresh);
	return &entry;
}

// The live entry of p: a property removed from its list leaves a record that
// a later property at the same address must not inherit.
const Entry *find_entry(Registry &r, obs_property_t *p)
{
	auto it = r.entries.find(p);
	if (it == r.entries.end())
		return nullptr;
	const Entry &entry = it->second;
	// Asks the list by the saved name and compares addresses, without reading p itself. entry.list
	// is still alive, because drop_list erases a list's entries before deleting its record.
	if (obs_properties_get(entry.list->props, entry.name.c_str()) != p) {
		r.entries.erase(it);
		return nullptr;
	}
	return &entry;
}

} // namespace

// fn runs under the registry lock, so it must not call functions here that take the lock. With
// create false, a missing record or a missing group returns false without running fn, and props is
// not used.
bool vto_with_group_data(obs_properties_t *props, obs_property_t *p, bool create,
			 const std::function<void(vto_group_data &)> &fn)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	Entry *entry = create ? entry_for(r, props, p) : const_cast<Entry *>(p ? find_entry(r, p) : nullptr);
	if (!entry)
		return false;
	if (!entry->group) {
		if (!create)
			return false;
		entry->group = std::make_unique<vto_group_data>();
	}
	fn(*entry->group);
	return true;
}

namespace {

vto_edit_session_observer_t g_observer = nullptr;
void *g_observer_param = nullptr;

} // namespace

// The property enters libobs as OBS_TEXT_INFO, so code that asks libobs directly sees a text
// property; the added kind shows only through vto_property_get_type. A name already in the list
// gives null.
obs_property_t *vto_properties_add_kind(obs_properties_t *props, const char *name, const char *description, int kind)
{
	if (!props || !vto_property_kind_name(kind))
		return nullptr;
	obs_property_t *p = obs_properties_add_text(props, name, description, OBS_TEXT_INFO);
	if (!p)
		return nullptr;
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	Entry *entry = entry_for(r, props, p);
	if (!entry) {
		// Without a record the kind cannot be kept, as when the list's param is its owner's, so
		// the text property is taken out again.
		obs_properties_remove_by_name(props, name);
		return nullptr;
	}
	entry->kind = kind;
	return p;
}

obs_property_t *vto_properties_add_region_select(obs_properties_t *props, const char *name, const char *description)
{
	return vto_properties_add_kind(props, name, description, VTO_PROPERTY_REGION_SELECT);
}

// Replaces the whole flag set rather than adding to it: setting 1 and then 2 leaves 2. False means
// no record could be made.
bool vto_property_set_flags(obs_properties_t *props, obs_property_t *p, uint32_t flags)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	Entry *entry = entry_for(r, props, p);
	if (entry)
		entry->flags = flags;
	return entry != nullptr;
}

bool vto_property_set_placeholder(obs_properties_t *props, obs_property_t *p, const char *placeholder)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	Entry *entry = entry_for(r, props, p);
	if (entry) {
		entry->hasPlaceholder = placeholder != nullptr;
		entry->placeholder = placeholder ? placeholder : "";
	}
	return entry != nullptr;
}

bool vto_property_set_length_limit(obs_properties_t *props, obs_property_t *p, int limit)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	Entry *entry = entry_for(r, props, p);
	// Negative limits are stored as 0, which is also what a property without a record reports: -5
	// reads back as 0.
	if (entry)
		entry->limit = limit > 0 ? limit : 0;
	return entry != nullptr;
}

// min equal to max is accepted. A range of 5 to 4, or a step of 0, is refused before the record is
// touched, so an earlier range stays.
bool vto_property_set_int_range(obs_properties_t *props, obs_property_t *p, int min, int max, int step)
{
	if (max < min || step <= 0)
		return false;
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	Entry *entry = entry_for(r, props, p);
	if (entry) {
		entry->hasIntRange = true;
		entry->intMin = min;
		entry->intMax = max;
		entry->intStep = step;
	}
	return entry != nullptr;
}

bool vto_property_get_int_range(obs_property_t *p, int *min, int *max, int *step)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	const Entry *entry = p ? find_entry(r, p) : nullptr;
	if (!entry || !entry->hasIntRange)
		return false;
	*min = entry->intMin;
	*max = entry->intMax;
	*step = entry->intStep;
	return true;
}

int vto_property_get_type(obs_property_t *p)
{
	if (!p)
		return OBS_PROPERTY_INVALID;
	{
		Registry &r = registry();
		std::lock_guard lock(r.mutex);
		const Entry *entry = find_entry(r, p);
		if (entry && entry->kind != 0)
			return entry->kind;
	}
	// Asked with the lock already released; reached for properties without a record and for
	// records that hold attributes only.
	return obs_property_get_type(p);
}

uint32_t vto_property_get_flags(obs_property_t *p)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	const Entry *entry = p ? find_entry(r, p) : nullptr;
	return entry ? entry->flags : 0;
}

// The text belongs to the record: setting the placeholder again or destroying the list ends it.
// Null means none was set, while an empty string means an empty one was.
const char *vto_property_get_placeholder(obs_property_t *p)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	const Entry *entry = p ? find_entry(r, p) : nullptr;
	return entry && entry->hasPlaceholder ? entry->placeholder.c_str() : nullptr;
}

int vto_property_get_length_limit(obs_property_t *p)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	const Entry *entry = p ? find_entry(r, p) : nullptr;
	return entry ? entry->limit : 0;
}

bool vto_property_set_text_content(obs_properties_t *props, obs_property_t *p, const char *text)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	Entry *entry = entry_for(r, props, p);
	if (entry)
		entry->textContent = text ? text : "";
	return entry != nullptr;
}

const char *vto_property_get_text_content(obs_property_t *p)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	const Entry *entry = p ? find_entry(r, p) : nullptr;
	return entry ? entry->textContent.c_str() : "";
}

// Items are appended, duplicates included. Growth can move the stored strings, so name and
// producer pointers fetched earlier must be fetched again after an add.
bool vto_property_bgm_list_add_item(obs_properties_t *props, obs_property_t *p, const char *name, const char *producer)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	Entry *entry = entry_for(r, props, p);
	if (entry)
		entry->bgmItems.emplace_back(name ? name : "", producer ? producer : "");
	return entry != nullptr;
}

size_t vto_property_bgm_list_item_count(obs_property_t *p)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	const Entry *entry = p ? find_entry(r, p) : nullptr;
	return entry ? entry->bgmItems.size() : 0;
}

const char *vto_property_bgm_list_item_name(obs_property_t *p, size_t index)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	const Entry *entry = p ? find_entry(r, p) : nullptr;
	return entry && index < entry->bgmItems.size() ? entry->bgmItems[index].first.c_str() : "";
}

const char *vto_property_bgm_list_item_producer(obs_property_t *p, size_t index)
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	const Entry *entry = p ? find_entry(r, p) : nullptr;
	return entry && index < entry->bgmItems.size() ? entry->bgmItems[index].second.c_str() : "";
}

// Includes records of removed properties until a lookup, a replacement or the end of their list
// clears them.
int vto_property_record_count()
{
	Registry &r = registry();
	std::lock_guard lock(r.mutex);
	return int(r.entries.size());
}

void vto_source_properties_edit_start(obs_source_t *source)
{
	if (g_observer)
		g_observer(source, -1, g_observer_param);
}

void vto_source_properties_edit_end(obs_source_t *source, bool committed)
{
	if (g_observer)
		g_observer(source, committed ? 1 : 0, g_observer_param);
}

// One observer at a time: a new one replaces the last, and null turns the reports off. It receives
// -1 when an edit starts, 1 for a committed end and 0 for an uncommitted one.
void vto_set_edit_session_observer(vto_edit_session_observer_t observer, void *param)
{
	g_observer = observer;
	g_observer_param = param;
}

// The text belongs to data, and the next obs_data_get_json on the same object replaces it.
const char *vto_data_get_json(obs_data_t *data)
{
	return data ? obs_data_get_json(data) : "";
}
