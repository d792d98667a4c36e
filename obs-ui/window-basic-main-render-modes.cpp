// The render-mode submenus of an item: blending mode and method, scale
// filter (the scene item's) and deinterlacing (its source's). Every entry
// carries its libobs value; the slots read it back from the sender.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "scene-item-pairs.hpp"

#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>

#include <QAction>
#include <QMenu>

#include <cstdio>

namespace {

// One row of a submenu: the text key given to lookup_text and the libobs enum value held as a
// plain int, so that one table type and one template can serve five different enums.
struct RenderModeEntry {
	const char *key;
	int value;
};

constexpr RenderModeEntry k_blending_methods[] = {
	{"BlendingMethod.Default", OBS_BLEND_METHOD_DEFAULT},
	{"BlendingMethod.SrgbOff", OBS_BLEND_METHOD_SRGB_OFF},
};

constexpr RenderModeEntry k_blending_modes[] = {
	{"BlendingMode.Normal", OBS_BLEND_NORMAL},     {"BlendingMode.Additive", OBS_BLEND_ADDITIVE},
	{"BlendingMode.Subtract", OBS_BLEND_SUBTRACT}, {"BlendingMode.Screen", OBS_BLEND_SCREEN},
	{"BlendingMode.Multiply", OBS_BLEND_MULTIPLY}, {"BlendingMode.Lighten", OBS_BLEND_LIGHTEN},
	{"BlendingMode.Darken", OBS_BLEND_DARKEN},
};

constexpr RenderModeEntry k_deinterlace_modes[] = {
	{"Disable", OBS_DEINTERLACE_MODE_DISABLE},
	{"Deinterlacing.Discard", OBS_DEINTERLACE_MODE_DISCARD},
	{"Deinterlacing.Retro", OBS_DEINTERLACE_MODE_RETRO},
	{"Deinterlacing.Blend", OBS_DEINTERLACE_MODE_BLEND},
	{"Deinterlacing.Blend2x", OBS_DEINTERLACE_MODE_BLEND_2X},
	{"Deinterlacing.Linear", OBS_DEINTERLACE_MODE_LINEAR},
	{"Deinterlacing.Linear2x", OBS_DEINTERLACE_MODE_LINEAR_2X},
	{"Deinterlacing.Yadif", OBS_DEINTERLACE_MODE_YADIF},
	{"Deinterlacing.Yadif2x", OBS_DEINTERLACE_MODE_YADIF_2X},
};

constexpr RenderModeEntry k_deinterlace_orders[] = {
	{"Deinterlacing.TopFieldFirst", OBS_DEINTERLACE_FIELD_ORDER_TOP},
	{"Deinterlacing.BottomFieldFirst", OBS_DEINTERLACE_FIELD_ORDER_BOTTOM},
};

// Bilinear before bicubic, as users know the list.
constexpr RenderModeEntry k_scale_filters[] = {
	{"Disable", OBS_SCALE_DISABLE},
	{"ScaleFiltering.Point", OBS_SCALE_POINT},
	{"ScaleFiltering.Bilinear", OBS_SCALE_BILINEAR},
	{"ScaleFiltering.Bicubic", OBS_SCALE_BICUBIC},
	{"ScaleFiltering.Lanczos", OBS_SCALE_LANCZOS},
	{"ScaleFiltering.Area", OBS_SCALE_AREA},
};

// N is deduced from the table, so a row added to a table shows up in its menu without a change
// here. The property name must be the one the connected slot reads back; with another name the
// slot finds no value and returns without a change. A current of -1 equals no table value and
// leaves each entry unchecked.
template<size_t N, typename Slot>
void add_render_mode_entries(QMenu *menu, const RenderModeEntry (&entries)[N], const char *property, int current,
			     OBSBasic *receiver, Slot slot)
{
	for (const RenderModeEntry &entry : entries) {
		QAction *action = menu->addAction(lookup_text(entry.key));
		action->setCheckable(true);
		action->setChecked(entry.value == current);
		action->setProperty(property, entry.value);
		// Inside the slot, sender() is this action, which is how the slot gets back to the value
		// stored on it.
		QObject::connect(action, &QAction::triggered, receiver, slot);
	}
}

// The menu names the item it shows: for a vertical display that is the twin.
void mark_render_mode_item(QMenu *menu, obs_sceneitem_t *item)
{
	// Without an item the property stays unset, so a reader gets an invalid QVariant instead of an
	// id that looks real.
	if (item)
		menu->setProperty("sceneItemId", qlonglong(obs_sceneitem_get_id(item)));
}

// The int alone cannot tell a missing property from a real value: both a failed read and
// OBS_BLEND_NORMAL or OBS_SCALE_DISABLE give 0. Callers must therefore test found before they use
// the result.
int sender_render_value(QObject *sender, const char *property, bool *found)
{
	// sender() is null when a slot is called directly and not through a signal; that ends as found
	// being false.
	const QVariant value = sender ? sender->property(property) : QVariant();
	*found = value.isValid();
	return value.toInt();
}

// The row's vertical twin when dual output is on and the twin is selected.
OBSSceneItem selected_render_twin(obs_sceneitem_t *item)
{
	if (!item || !vto_is_dual_output_on())
		return nullptr;
	return SceneItemPairs::instance()->getSelectedMappedSceneItem(item);
}

} // namespace

// Fills the menu it is handed and returns the same pointer. A null item still gets the full list,
// with nothing checked and no item id on the menu.
QMenu *OBSBasic::BuildBlendingMethodMenu(QMenu *menu, obs_sceneitem_t *item)
{
	const int current = item ? int(obs_sceneitem_get_blending_method(item)) : -1;
	add_render_mode_entries(menu, k_blending_methods, "method", current, this, &OBSBasic::SetBlendingMethod);
	mark_render_mode_item(menu, item);
	return menu;
}

QMenu *OBSBasic::BuildBlendingModeMenu(QMenu *menu, obs_sceneitem_t *item)
{
	const int current = item ? int(obs_sceneitem_get_blending_mode(item)) : -1;
	add_render_mode_entries(menu, k_blending_modes, "mode", current, this, &OBSBasic::SetBlendingMode);
	mark_render_mode_item(menu, item);
	return menu;
}

// Two groups share this menu, so their actions carry different properties: a mode entry has only
// "mode" and an order entry only "order". Each slot thus reads values of its own enum, and one
// entry of each group can be checked at the same time.
QMenu *OBSBasic::BuildDeinterlacingMenu(QMenu *menu, obs_source_t *source)
{
	const int mode = source ? int(obs_source_get_deinterlace_mode(source)) : -1;
	const int order = source ? int(obs_source_get_deinterlace_field_order(source)) : -1;
	add_render_mode_entries(menu, k_deinterlace_modes, "mode", mode, this, &OBSBasic::SetDeinterlacingMode);
	menu->addSeparator();
	add_render_mode_entries(menu, k_deinterlace_orders, "order", order, this, &OBSBasic::SetDeinterlacingOrder);
	return menu;
}

QMenu *OBSBasic::BuildScaleFilteringMenu(QMenu *menu, obs_sceneitem_t *item)
{
	const int current = item ? int(obs_sceneitem_get_scale_filter(item)) : -1;
	add_render_mode_entries(menu, k_scale_filters, "mode", current, this, &OBSBasic::SetScaleFilter);
	mark_render_mode_item(menu, item);
	return menu;
}

// The item and its twin are tested for selection separately. With the SRGB-off entry, for example,
// the action's "method" property holds 1, the read gives value 1 with found true, and the cast
// turns it back into OBS_BLEND_METHOD_SRGB_OFF for whichever of the two is selected.
void OBSBasic::SetBlendingMethod()
{
	bool found = false;
	const int value = sender_render_value(sender(), "method", &found);
	// OBSSceneItem holds a reference, so the item cannot be freed before the slot returns.
	OBSSceneItem item = GetCurrentSceneItem();
	if (!found || !item)
		return;
	const auto method = obs_blending_method(value);
	// An unselected item does not end the slot: a twin that is selected on its own is still
	// changed below.
	if (obs_sceneitem_selected(item))
		obs_sceneitem_set_blending_method(item, method);
	if (OBSSceneItem twin = selected_render_twin(item))
		obs_sceneitem_set_blending_method(twin, method);
}

void OBSBasic::SetBlendingMode()
{
	bool found = false;
	// The blending, deinterlacing and scale filter menus all use "mode" as the property name. They
	// cannot mix, because the property sits on the single action and each action is connected to
	// the slot of its own enum.
	const int value = sender_render_value(sender(), "mode", &found);
	OBSSceneItem item = GetCurrentSceneItem();
	if (!found || !item)
		return;
	const auto mode = obs_blending_type(value);
	if (obs_sceneitem_selected(item))
		obs_sceneitem_set_blending_mode(item, mode);
	if (OBSSceneItem twin = selected_render_twin(item))
		obs_sceneitem_set_blending_mode(twin, mode);
}

// The twin shares the source, so the deinterlacing slots need no twin.
void OBSBasic::SetDeinterlacingMode()
{
	bool found = false;
	const int value = sender_render_value(sender(), "mode", &found);
	// libobs returns a null source for a null item, so the one test of source below covers both
	// cases. The pointer is borrowed and must not be released here.
	obs_source_t *source = obs_sceneitem_get_source(GetCurrentSceneItem());
	if (found && source)
		obs_source_set_deinterlace_mode(source, obs_deinterlace_mode(value));
}

void OBSBasic::SetDeinterlacingOrder()
{
	bool found = false;
	const int value = sender_render_value(sender(), "order", &found);
	obs_source_t *source = obs_sceneitem_get_source(GetCurrentSceneItem());
	if (found && source)
		obs_source_set_deinterlace_field_order(source, obs_deinterlace_field_order(value));
}

void OBSBasic::SetScaleFilter()
{
	bool found = false;
	const int value = sender_render_value(sender(), "mode", &found);
	OBSSceneItem item = GetCurrentSceneItem();
	if (!found || !item)
		return;
	// The current item is set whether or not it is selected; only the twin has to pass the
	// selection test.
	obs_sceneitem_set_scale_filter(item, obs_scale_type(value));
	if (OBSSceneItem twin = selected_render_twin(item))
		obs_sceneitem_set_scale_filter(twin, obs_scale_type(value));

	char step[128];
	// The fixed text takes about 55 characters, which leaves room in the 128 bytes for a pointer
	// and an int. A longer text would be cut by snprintf, not written past the end.
	snprintf(step, sizeof(step), "Current top selected sceneitem (%p) scale filter mode : %d ",
		 static_cast<void *>(item.Get()), value);
	vto_ui_step(false, "main/source", step, "Click", __FILE__, __LINE__);
}
