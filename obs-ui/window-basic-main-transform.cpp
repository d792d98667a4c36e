// One-click transform actions on the selected items of the current scene,
// each one undo entry, and the transform dialog.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "scene-item-pairs.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-transform.hpp"

#include <graphics/matrix4.h>
#include <libobs-vto/vertical-canvas.h>
#include <obs-compat/obs-compat.h>

#include <QAction>
#include <QItemSelectionModel>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <vector>

namespace {

const char *const k_module = "main/main-frame";

// Axis-aligned bounds of an item as drawn, after rotation, scale and flip: tl has the smallest x
// and y, br the largest.
struct Extent {
	vec3 tl;
	vec3 br;
};

// libobs recomputes a moved item's box on its next video tick; reading it
// before then would give the box of the last frame.
Extent item_extent(obs_sceneitem_t *item)
{
	obs_sceneitem_force_update_transform(item);
	matrix4 box;
	obs_sceneitem_get_box_transform(item, &box);
	Extent e;
	// The box starts inside out, so the first corner replaces both limits.
	vec3_set(&e.tl, FLT_MAX, FLT_MAX, 0.0f);
	vec3_set(&e.br, -FLT_MAX, -FLT_MAX, 0.0f);
	// The box matrix maps the unit square onto the drawn item. All four corners are needed because
	// rotation or a flip can make any of them the leftmost or topmost. A 200x100 item with its top
	// left at (300, 50), turned 90 degrees clockwise, covers x 200 to 300 and y 50 to 250, so tl
	// is (200, 50).
	const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
	for (const auto &corner : corners) {
		vec3 p;
		vec3_set(&p, corner[0], corner[1], 0.0f);
		vec3_transform(&p, &p, &box);
		vec3_min(&e.tl, &e.tl, &p);
		vec3_max(&e.br, &e.br, &p);
	}
	return e;
}

vec3 item_top_left(obs_sceneitem_t *item)
{
	return item_extent(item).tl;
}

void set_item_top_left(obs_sceneitem_t *item, const vec3 &target)
{
	// The stored position is the item's alignment point, which need not be the visible top left,
	// so it is moved by the difference. For the turned item with tl (200, 50) and target (300,
	// 50), a position x of 300 becomes 400.
	const vec3 current = item_top_left(item);
	vec2 pos;
	obs_sceneitem_get_pos(item, &pos);
	pos.x += target.x - current.x;
	pos.y += target.y - current.y;
	obs_sceneitem_set_pos(item, &pos);
}

bool editable(obs_sceneitem_t *item)
{
	return obs_sceneitem_selected(item) && !obs_sceneitem_locked(item);
}

// The canvas the item is drawn on.
obs_video_info canvas_of(obs_sceneitem_t *item)
{
	// Zero-filled, so the size reads as 0 if the query does not fill it in.
	obs_video_info ovi = {};
	if (vto_is_vertical_sceneitem(item))
		vto_get_vertical_video_info(&ovi);
	else
		obs_get_video_info(&ovi);
	return ovi;
}

// True tells the caller to leave the group alone. This happens only while dual output is on;
// otherwise groups are handled like other items.
bool group_skipped(obs_sceneitem_t *item, const char *what)
{
	if (!obs_sceneitem_is_group(item) || !vto_is_dual_output_on())
		return false;
	log_info(false, k_module, __FILE__, __LINE__, "Ingore group source to %s action when dual output on.", what);
	return true;
}

bool rotate_selected(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	const float angle = *static_cast<const float *>(param);
	// Children come before the test on the group itself, so a selected child is turned even when
	// its group is not selected or is locked. Each callback returns true so that the enumeration
	// goes on.
	if (obs_sceneitem_is_group(item))
		vto_sceneitem_group_enum_items_all(item, rotate_selected, param);
	if (!editable(item))
		return true;
	// Rotation turns the item about its alignment point, which would shift it on the canvas. The
	// visible corner is noted first and restored afterwards.
	const vec3 tl = item_top_left(item);
	float rot = obs_sceneitem_get_rot(item) + angle;
	// Keeps the angle between -360 and 360, both excluded: 300 + 90 gives 30, 270 + 90 gives 0,
	// and -300 - 90 gives -30.
	if (rot >= 360.0f)
		rot -= 360.0f;
	else if (rot <= -360.0f)
		rot += 360.0f;
	obs_sceneitem_set_rot(item, rot);
	obs_sceneitem_force_update_transform(item);
	set_item_top_left(item, tl);
	return true;
}

bool scale_selected(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	const vec2 &factors = *static_cast<const vec2 *>(param);
	if (obs_sceneitem_is_group(item))
		vto_sceneitem_group_enum_items_all(item, scale_selected, param);
	if (!editable(item))
		return true;
	// A negative factor mirrors the item across its alignment point. An item 200 wide at x 100,
	// aligned left, would then cover -100 to 100; restoring the corner moves its position to 300,
	// so it covers 100 to 300 again.
	const vec3 tl = item_top_left(item);
	vec2 scale;
	obs_sceneitem_get_scale(item, &scale);
	vec2_mul(&scale, &scale, &factors);
	obs_sceneitem_set_scale(item, &scale);
	obs_sceneitem_force_update_transform(item);
	set_item_top_left(item, tl);
	return true;
}

bool fit_selected(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	const auto bounds = *static_cast<const obs_bounds_type *>(param);
	if (obs_sceneitem_is_group(item)) {
		// The children are fitted even when the group itself is skipped below.
		vto_sceneitem_group_enum_items_all(item, fit_selected, param);
		if (group_skipped(item, "center align"))
			return true;
	}
	if (!editable(item))
		return true;
	const obs_video_info ovi = canvas_of(item);
	// The whole transform is replaced, not adjusted: earlier position, rotation and scale are
	// dropped. The item gets a bounding box as large as its own canvas at the origin, and the
	// bounds type decides how the picture fills it.
	obs_transform_info info = {};
	vec2_zero(&info.pos);
	info.rot = 0.0f;
	vec2_set(&info.scale, 1.0f, 1.0f);
	info.alignment = OBS_ALIGN_LEFT | OBS_ALIGN_TOP;
	info.bounds_type = bounds;
	info.bounds_alignment = OBS_ALIGN_CENTER;
	vec2_set(&info.bounds, float(ovi.base_width), float(ovi.base_height));
	obs_sceneitem_set_info2(item, &info);
	return true;
}

bool reset_selected(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	if (obs_sceneitem_is_group(item)) {
		// As with fitting, the children are reset before the group may be skipped.
		vto_sceneitem_group_enum_items_all(item, reset_selected, param);
		if (group_skipped(item, "reset transform"))
			return true;
	}
	if (!editable(item))
		return true;
	OBSSource source = obs_sceneitem_get_source(item);
	const char *id = obs_source_get_id(source);
	if (source && id)
		reset_item_transform(id, source, item, false);
	return true;
}

// Borrows the window's copied values for one enumeration; it owns nothing and must not outlive
// them.
struct CopiedTransform {
	const obs_transform_info *transform;
	const obs_sceneitem_crop *crop;
};

bool paste_transform_selected(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	if (!editable(item))
		return true;
	const auto &copied = *static_cast<const CopiedTransform *>(param);
	// Transform and crop are set inside one deferred update, so the item is not recomputed with
	// the new transform and the old crop.
	obs_sceneitem_defer_update_begin(item);
	obs_sceneitem_set_info2(item, copied.transform);
	obs_sceneitem_set_crop(item, copied.crop);
	obs_sceneitem_defer_update_end(item);
	return true;
}

bool normalize_group(obs_scene_t *, obs_sceneitem_t *item, void *)
{
	// Selection and lock are not looked at here: each group that is passed in is normalised.
	if (!obs_sceneitem_is_group(item))
		return true;
	// The sources list follows through the deselect signal.
	obs_sceneitem_select(item, false);
	OBSSource source = obs_sceneitem_get_source(item);
	const char *id = obs_source_get_id(source);
	if (source && id)
		reset_item_transform(id, source, item, true);
	return true;
}

// Moves the items as one block, so their distances to each other stay the same. All boxes are
// measured before the first item moves, because the shared middle has to come from the old
// positions.
void centre_on_canvas(const std::vector<OBSSceneItem> &items, const obs_video_info &ovi, OBSBasic::ItemCenterMode mode)
{
	if (items.empty())
		return;
	std::vector<vec3> tops;
	vec3 tl, br;
	vec3_set(&tl, FLT_MAX, FLT_MAX, 0.0f);
	vec3_set(&br, -FLT_MAX, -FLT_MAX, 0.0f);
	for (const OBSSceneItem &item : items) {
		const Extent e = item_extent(item);
		vec3_min(&tl, &tl, &e.tl);
		vec3_max(&br, &br, &e.br);
		tops.push_back(e.tl);
	}
	// Distance from the middle of the block to the middle of the canvas. On a 1920 wide canvas a
	// block from 100 to 500 has its middle at 300, so it moves by 660 and ends at 760 to 1160.
	const float offsetX = float(ovi.base_width) * 0.5f - (tl.x + br.x) * 0.5f;
	const float offsetY = float(ovi.base_height) * 0.5f - (tl.y + br.y) * 0.5f;
	for (size_t i = 0; i < items.size(); ++i) {
		vec3 target = tops[i];
		// Each test leaves out one axis: VerticalCenter changes y alone, HorizontalCenter x alone,
		// and ScreenCenter passes both.
		if (mode != OBSBasic::ItemCenterMode::VerticalCenter)
			target.x += offsetX;
		if (mode != OBSBasic::ItemCenterMode::HorizontalCenter)
			target.y += offsetY;
		set_item_top_left(items[i], target);
	}
}

} // namespace

// Makes one undo entry out of whatever change does, by saving the transforms of the current scene
// before and after it. With no current scene, change is not called at all.
void OBSBasic::RecordTransformAction(const char *key, const std::function<void(obs_scene_t *)> &change)
{
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (!scene)
		return;
	OBSDataAutoRelease undo = vto_scene_save_transform_states_all(scene, false);
	// Runs at once, before this method returns, which is why callers may capture their locals by
	// reference. Undo and redo work from the saved states and do not call it again.
	change(scene);
	OBSDataAutoRelease redo = vto_scene_save_transform_states_all(scene, false);
	// The change has already been made by now; without both states it merely gets no undo entry.
	if (!undo || !redo)
		return;
	// The undo entry may outlive the window, so the callback checks a guarded pointer first.
	QPointer<OBSBasic> window = this;
	auto restore = [window](const std::string &data) {
		if (window)
			window->RestoreSceneTransforms(data);
	};
	const QString name = QString::fromUtf8(obs_source_get_name(obs_scene_get_source(scene)));
	// Undo and redo share one callback and differ only in the saved state handed to it.
	undoStack.add_action(lookup_text(key).arg(name), restore, restore, obs_data_get_json(undo),
			     obs_data_get_json(redo), false);
}

void OBSBasic::on_actionRotate90CW_triggered()
{
	float angle = 90.0f;
	RecordTransformAction("Undo.Transform.Rotate",
			      [&](obs_scene_t *scene) { vto_scene_enum_items_all(scene, rotate_selected, &angle); });
}

void OBSBasic::on_actionRotate90CCW_triggered()
{
	float angle = -90.0f;
	RecordTransformAction("Undo.Transform.Rotate",
			      [&](obs_scene_t *scene) { vto_scene_enum_items_all(scene, rotate_selected, &angle); });
}

void OBSBasic::on_actionRotate180_triggered()
{
	float angle = 180.0f;
	RecordTransformAction("Undo.Transform.Rotate",
			      [&](obs_scene_t *scene) { vto_scene_enum_items_all(scene, rotate_selected, &angle); });
}

void OBSBasic::on_actionFlipHorizontal_triggered()
{
	vec2 factors;
	// Multiplying the x scale by -1 mirrors left and right, and a second flip brings the old scale
	// back.
	vec2_set(&factors, -1.0f, 1.0f);
	RecordTransformAction("Undo.Transform.HFlip",
			      [&](obs_scene_t *scene) { vto_scene_enum_items_all(scene, scale_selected, &factors); });
}

void OBSBasic::on_actionFlipVertical_triggered()
{
	vec2 factors;
	vec2_set(&factors, 1.0f, -1.0f);
	RecordTransformAction("Undo.Transform.VFlip",
			      [&](obs_scene_t *scene) { vto_scene_enum_items_all(scene, scale_selected, &factors); });
}

void OBSBasic::on_actionFitToScreen_triggered()
{
	// Keeps the aspect ratio: a 1000x500 source on a 1920x1080 canvas becomes 1920x960, with 60
	// free above and below.
	obs_bounds_type bounds = OBS_BOUNDS_SCALE_INNER;
	RecordTransformAction("Undo.Transform.FitToScreen",
			      [&](obs_scene_t *scene) { vto_scene_enum_items_all(scene, fit_selected, &bounds); });
}

void OBSBasic::on_actionStretchToScreen_triggered()
{
	// Fills both directions and gives up the aspect ratio: the same source would become 1920x1080.
	obs_bounds_type bounds = OBS_BOUNDS_STRETCH;
	RecordTransformAction("Undo.Transform.StretchToScreen",
			      [&](obs_scene_t *scene) { vto_scene_enum_items_all(scene, fit_selected, &bounds); });
}

void OBSBasic::on_actionResetTransform_triggered()
{
	RecordTransformAction("Undo.Transform.Reset",
			      [](obs_scene_t *scene) { vto_scene_enum_items_all(scene, reset_selected, nullptr); });
}

void OBSBasic::on_actionPasteTransform_triggered()
{
	// Points at the values on_actionCopyTransform_triggered stored, which stay in place for
	// further pastes.
	CopiedTransform copied{&copiedTransform, &copiedCrop};
	RecordTransformAction("Undo.Transform.Paste", [&](obs_scene_t *scene) {
		vto_scene_enum_items_all(scene, paste_transform_selected, &copied);
	});
}

void OBSBasic::on_actionCenterToScreen_triggered()
{
	OBSSceneItem item = GetCurrentSceneItem();
	if (!item || group_skipped(item, "center to screen"))
		return;
	// The scene argument is ignored because CenterSelectedItems works from the rows selected in
	// the sources list.
	RecordTransformAction("Undo.Transform.Center",
			      [this](obs_scene_t *) { CenterSelectedItems(ItemCenterMode::ScreenCenter); });
}

void OBSBasic::on_actionVerticalCenter_triggered()
{
	RecordTransformAction("Undo.Transform.VCenter",
			      [this](obs_scene_t *) { CenterSelectedItems(ItemCenterMode::VerticalCenter); });
}

void OBSBasic::on_actionHorizontalCenter_triggered()
{
	RecordTransformAction("Undo.Transform.HCenter",
			      [this](obs_scene_t *) { CenterSelectedItems(ItemCenterMode::HorizontalCenter); });
}

void OBSBasic::CenterSelectedItems(ItemCenterMode mode)
{
	SourceTree *tree = SourceList();
	if (!tree || !tree->selectionModel())
		return;
	const QModelIndexList rows = tree->selectionModel()->selectedIndexes();
	// Two groups, because the canvases differ in size and each block is centred on its own.
	std::vector<OBSSceneItem> horizontal;
	std::vector<OBSSceneItem> vertical;
	for (const QModelIndex &index : rows) {
		OBSSceneItem item = tree->GetStm()->ItemAt(index.row());
		if (!item)
			continue;
		obs_transform_info info = {};
		obs_sceneitem_get_info2(item, &info);
		obs_source_t *source = obs_sceneitem_get_source(item);
		const float width = float(obs_source_get_width(source)) * info.scale.x;
		const float height = float(obs_source_get_height(source)) * info.scale.y;
		// An item without any area would still stretch the common box and pull the middle towards
		// it.
		if (width == 0.0f || height == 0.0f)
			continue;
		// A selected row is not enough for the horizontal canvas: the item's own selection
		// decides. The twin is looked up separately, so a row can add to either group or to both.
		if (obs_sceneitem_selected(item))
			horizontal.push_back(item);
		if (vto_is_dual_output_on())
			if (OBSSceneItem twin = SceneItemPairs::instance()->getSelectedMappedSceneItem(item))
				vertical.push_back(twin);
	}
	obs_video_info ovi = {};
	obs_get_video_info(&ovi);
	centre_on_canvas(horizontal, ovi, mode);
	obs_video_info vovi = {};
	// Without a size for the vertical canvas the items would be centred around its origin, so they
	// are left where they are.
	if (!vertical.empty() && vto_get_vertical_video_info(&vovi))
		centre_on_canvas(vertical, vovi, mode);
}

void OBSBasic::on_actionCopyTransform_triggered()
{
	OBSSceneItem item = GetCurrentSceneItem();
	if (item && group_skipped(item, "copy transform"))
		return;
	// An action from the vertical preview means the item's twin there. If there is none, the item
	// itself is used.
	if (item && getIsVerticalPreviewFromAction())
		if (OBSSceneItem twin = SceneItemPairs::instance()->getMappedSceneItem(item))
			item = twin;
	if (item) {
		// Crop is not part of the transform info, so it is fetched separately; pasting sets both.
		obs_sceneitem_get_info2(item, &copiedTransform);
		obs_sceneitem_get_crop(item, &copiedCrop);
	}
	ui->actionPasteTransform->setEnabled(true);
	hasCopiedTransform = true;
}

void OBSBasic::on_actionEditTransform_triggered()
{
	OBSSceneItem item = GetCurrentSceneItem();
	if (!item)
		return;
	if (getIsVerticalPreviewFromAction())
		if (OBSSceneItem twin = SceneItemPairs::instance()->getMappedSceneItem(item))
			item = twin;
	OpenTransformWindow(item);
}

void OBSBasic::OpenEditTransform(OBSSceneItem item)
{
	// A null item stands for the current one.
	if (!item)
		item = GetCurrentSceneItem();
	if (!item || group_skipped(item, "edit transform"))
		return;
	OpenTransformWindow(item);
}

void OBSBasic::OpenTransformWindow(obs_sceneitem_t *item)
{
	// One dialog at a time. Closing the old one also destroys it, since each dialog gets
	// WA_DeleteOnClose below.
	if (transformWindow)
		transformWindow->close();
	auto *window = new OBSBasicTransform(item, this);
	transformWindow = window;
	window->show();
	window->setAttribute(Qt::WA_DeleteOnClose, true);
}

OBSBasicTransform *OBSBasic::TransformWindow() const
{
	return transformWindow.data();
}

void OBSBasic::NormalizeGroupItemForDualOutput(OBSSceneItem item)
{
	// Calls the enumeration callback directly for one item; an item that is not a group passes
	// through unchanged.
	if (item)
		normalize_group(obs_sceneitem_get_scene(item), item, nullptr);
}

void OBSBasic::NormalizeAllGroupsForDualOutput()
{
	// Collected first: libobs' source list is held while scenes are listed.
	std::vector<OBSScene> scenes;
	vto_enum_all_scenes(
		[](void *param, obs_source_t *source) {
			// Sources that are not scenes give null and are passed over. The vector holds a
			// reference to each scene, so they stay alive until the second loop.
			if (obs_scene_t *scene = obs_scene_from_source(source))
				static_cast<std::vector<OBSScene> *>(param)->emplace_back(scene);
			return true;
		},
		&scenes);
	for (const OBSScene &scene : scenes)
		vto_scene_enum_items_all(scene, normalize_group, nullptr);
}
