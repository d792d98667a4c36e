#pragma once
// The studio's own property kinds, row flags, placeholders and length limits.
// libobs 29 has a closed set of property types, so a kind rides on a
// placeholder text property (information text) and is recorded here, keyed
// by the property's address. A list's records go when the list is destroyed.

#include <obs-properties.h>

#include <cstddef>
#include <cstdint>

enum vto_property_kind : int {
	VTO_PROPERTY_GUIDE_LABEL = 0x6AF80001,
	VTO_PROPERTY_LINE = 0x6AF80002,
	VTO_PROPERTY_TEXT_CONTENT = 0x6AF80003,
	VTO_PROPERTY_BOOL_GROUP = 0x6AF80004,
	VTO_PROPERTY_BUTTON_GROUP = 0x6AF80005,
	VTO_PROPERTY_CUSTOM_GROUP = 0x6AF80006,
	VTO_PROPERTY_BGM_LIST = 0x6AF80007,
	VTO_PROPERTY_TIPS = 0x6AF80008,
	VTO_PROPERTY_CHAT_TEMPLATE_LIST = 0x6AF80009,
	VTO_PROPERTY_CHAT_FONT_SIZE = 0x6AF8000A,
	VTO_PROPERTY_TM_TAB = 0x6AF8000B,
	VTO_PROPERTY_TM_TEMPLATE_TAB = 0x6AF8000C,
	VTO_PROPERTY_TM_TEMPLATE_LIST = 0x6AF8000D,
	VTO_PROPERTY_NO_PROPERTIES_TIP = 0x6AF8000E,
	VTO_PROPERTY_TM_TEXT_CONTENT = 0x6AF8000F,
	VTO_PROPERTY_TM_TEXT = 0x6AF80010,
	VTO_PROPERTY_TM_COLOR = 0x6AF80011,
	VTO_PROPERTY_TM_MOTION = 0x6AF80012,
	VTO_PROPERTY_REGION_SELECT = 0x6AF80013,
	VTO_PROPERTY_IMAGE_GROUP = 0x6AF80014,
	VTO_PROPERTY_VISUALIZER_CUSTOM_GROUP = 0x6AF80015,
	VTO_PROPERTY_BOOL_LEFT = 0x6AF80016,
	VTO_PROPERTY_CAMERA_VIRTUAL_BACKGROUND_STATE = 0x6AF80017,
	VTO_PROPERTY_VIRTUAL_BACKGROUND_RESOURCE = 0x6AF80018,
	VTO_PROPERTY_SWITCH = 0x6AF80019,
	VTO_PROPERTY_MOBILE_HELP = 0x6AF8001A,
	VTO_PROPERTY_MOBILE_NAME = 0x6AF8001B,
	VTO_PROPERTY_MOBILE_STATE = 0x6AF8001C,
	VTO_PROPERTY_FONT_SIMPLE = 0x6AF8001D,
	VTO_PROPERTY_COLOR_CHECKBOX = 0x6AF8001E,
	VTO_PROPERTY_TEMPLATE_LIST = 0x6AF80020,
	VTO_PROPERTY_COLOR_ALPHA_CHECKBOX = 0x6AF80021,
	VTO_PROPERTY_CHAT_DISPLAY = 0x6AF80022,
	VTO_PROPERTY_CHAT_LINE = 0x6AF80023,
	VTO_PROPERTY_CHAT_MOTION = 0x6AF80024,
	VTO_PROPERTY_CHAT_FONT = 0x6AF80025,
	VTO_PROPERTY_CHAT_TEXT_COLOR = 0x6AF80026,
	VTO_PROPERTY_CHAT_BACKGROUND_COLOR = 0x6AF80027,
	VTO_PROPERTY_ZIBBO_SPONSOR = 0x6AF80028,
};

// Every kind above, in order; for tables.
extern const int vto_property_kinds[];
extern const int vto_property_kind_count;
// "VTO_PROPERTY_LINE" and so on; null for a value that is no kind.
const char *vto_property_kind_name(int kind);

// Row flags.
constexpr uint32_t VTO_PROPERTY_FLAG_NO_LABEL = 0x02;  // the row spans both columns
constexpr uint32_t VTO_PROPERTY_FLAG_SUB_LABEL = 0x04; // the label is a sub-label
constexpr uint32_t VTO_PROPERTY_FLAG_LISTEN = 0x40;    // a list row with a listen button

// Adds a property of a kind: an information text in libobs' eyes. Null when
// the list refuses it (name taken) or the kind cannot be recorded.
obs_property_t *vto_properties_add_kind(obs_properties_t *props, const char *name, const char *description, int kind);

// The region-select row: the editor lets the user draw a rectangle of the
// desktop, kept in the setting as {"left", "top", "width", "height"}.
obs_property_t *vto_properties_add_region_select(obs_properties_t *props, const char *name, const char *description);

// Records on a property of props. False when the list's param belongs to
// its owner (logged once per list) or p is not in props.
bool vto_property_set_flags(obs_properties_t *props, obs_property_t *p, uint32_t flags);
bool vto_property_set_placeholder(obs_properties_t *props, obs_property_t *p, const char *placeholder);
bool vto_property_set_length_limit(obs_properties_t *props, obs_property_t *p, int limit);
// The range of a kind that edits a number (the chat font size); false for a
// range without values or a step of 0 or less.
bool vto_property_set_int_range(obs_properties_t *props, obs_property_t *p, int min, int max, int step);
// False when no range was set.
bool vto_property_get_int_range(obs_property_t *p, int *min, int *max, int *step);

// The kind recorded for p, else obs_property_get_type(p).
int vto_property_get_type(obs_property_t *p);
uint32_t vto_property_get_flags(obs_property_t *p);
// Null when none was set; valid while p's list lives.
const char *vto_property_get_placeholder(obs_property_t *p);
// 0 when none was set (no limit).
int vto_property_get_length_limit(obs_property_t *p);

// The read-only text of a text-content row, and the play list of a music
// list row (name and producer an item). Texts are valid while p's list lives;
// "" when none was set.
bool vto_property_set_text_content(obs_properties_t *props, obs_property_t *p, const char *text);
const char *vto_property_get_text_content(obs_property_t *p);
bool vto_property_bgm_list_add_item(obs_properties_t *props, obs_property_t *p, const char *name, const char *producer);
size_t vto_property_bgm_list_item_count(obs_property_t *p);
const char *vto_property_bgm_list_item_name(obs_property_t *p, size_t index);
const char *vto_property_bgm_list_item_producer(obs_property_t *p, size_t index);

// How many properties have records now (tests see the destroy hook work).
int vto_property_record_count();

// A source's edit session in the properties dialog. The engine does nothing
// with it yet; an observer sees the calls.
struct obs_source;
void vto_source_properties_edit_start(struct obs_source *source);
void vto_source_properties_edit_end(struct obs_source *source, bool committed);
// -1 for a start, 0 or 1 for an end with committed false or true.
using vto_edit_session_observer_t = void (*)(struct obs_source *source, int event, void *param);
void vto_set_edit_session_observer(vto_edit_session_observer_t observer, void *param);

// The JSON text of data, as the lens sources compare it.
const char *vto_data_get_json(struct obs_data *data);
