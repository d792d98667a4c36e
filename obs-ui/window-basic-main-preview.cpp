/*
 * Lays out and draws the main window's displays (the editing preview, its vertical counterpart and
 * studio mode's program view) and handles nudging, scaling and locking of the previews. A resize
 * computes a layout from the widget's size and stores it in the window; the draw callbacks, which
 * libobs runs on its graphics thread, load that layout instead of asking the widgets. A draw
 * callback can be added only once a display exists, so it is attached both on DisplayCreated and
 * directly, with the last display remembered to avoid adding it twice. Scaling changes emit
 * DisplayResized themselves to go through the same layout path.
 */
#include "window-basic-main.hpp"

#include "engine-helpers.hpp"
#include "frontend-api/OBSFrontendCallbacks.h"
#include "locale.hpp"
#include "message-boxes.hpp"
#include "scene-item-pairs.hpp"
#include "source-tree.hpp"
#include "studio-window.hpp"
#include "ui_OBSBasic.h"
#include "window-basic-preview-layout.hpp"
#include "window-basic-preview.hpp"

#include <graphics/graphics.h>
#include <graphics/matrix4.h>
#include <libobs-vto/private-data.h>
#include <libobs-vto/vertical-canvas.h>
#include <obs-compat/obs-compat.h>
#include <util/platform.h>

#include "log/log-wrappers.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include <QAction>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {

// The display can be made only once its native window is exposed, which no
// widget event reports on X11; the window's own expose event does.
class ExposeWatcher : public QObject {
public:
	// The watcher is a child of the display it watches for, so it is deleted together with it and
	// the plain pointer does not outlive its target.
	explicit ExposeWatcher(OBSQTDisplay *display) : QObject(display), display(display) {}

protected:
	// Creation is queued so it runs after the expose event has been handled. An exposed window
	// that already has its display is left alone, and the event itself goes on to the window
	// through the base class.
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::Expose && !display->GetDisplay())
			QMetaObject::invokeMethod(display, &OBSQTDisplay::MakeDisplay, Qt::QueuedConnection);
		return QObject::eventFilter(watched, event);
	}

private:
	OBSQTDisplay *display;
};

} // namespace

namespace {

// Relaxed order is enough because the numbers guard no other data. Each field is atomic by itself,
// not the five together; another field of PreviewLayout that drawing needs has to be added here
// and in load().
void store(OBSBasic::AtomicGeometry &to, const PreviewLayout &layout)
{
	to.x.store(layout.x, std::memory_order_relaxed);
	to.y.store(layout.y, std::memory_order_relaxed);
	to.cx.store(layout.cx, std::memory_order_relaxed);
	to.cy.store(layout.cy, std::memory_order_relaxed);
	to.scale.store(layout.scale, std::memory_order_relaxed);
}

OBSBasic::PreviewGeometry load(const OBSBasic::AtomicGeometry &from)
{
	OBSBasic::PreviewGeometry g;
	g.x = from.x.load(std::memory_order_relaxed);
	g.y = from.y.load(std::memory_order_relaxed);
	g.cx = from.cx.load(std::memory_order_relaxed);
	g.cy = from.cy.load(std::memory_order_relaxed);
	g.scale = from.scale.load(std::memory_order_relaxed);
	return g;
}

// Offsets are clamped first because they are read into the input just below. The widget's size is
// in logical pixels and the ratio goes along separately; the warnings print the product, so a
// width of 15 at ratio 1.5 is logged as 23.
PreviewLayout layout_for(OBSBasicPreview *preview, uint32_t baseCx, uint32_t baseCy)
{
	if (preview->fixedScaling)
		preview->ClampScrollingOffsets();
	PreviewLayoutInput in;
	in.widgetCx = preview->width();
	in.widgetCy = preview->height();
	in.pixelRatio = preview->devicePixelRatioF();
	in.baseCx = baseCx;
	in.baseCy = baseCy;
	in.fixedScaling = preview->fixedScaling;
	in.scalingAmount = preview->scalingAmount;
	in.scrollX = preview->scrollingOffset.x;
	in.scrollY = preview->scrollingOffset.y;
	const PreviewLayout layout = preview_layout(in);
	if (layout.widthTooSmall)
		log_warn(false, "main/preview", __FILE__, __LINE__,
			 "the preview target width:%d was too small, modify to the new value.",
			 int(std::lround(in.widgetCx * in.pixelRatio)));
	if (layout.heightTooSmall)
		log_warn(false, "main/preview", __FILE__, __LINE__,
			 "the preview target height:%d was too small, modify to the new value.",
			 int(std::lround(in.widgetCy * in.pixelRatio)));
	return layout;
}

// Called from the draw path, where a lasting error would repeat with every frame. One value out of
// 0 to 99 logs, about one call in a hundred. The generator is per thread, so it needs no lock.
void sampled_size_warning(int cx, int cy, float scale, uint32_t baseCx, uint32_t baseCy)
{
	static thread_local std::minstd_rand draw{std::random_device{}()};
	if (std::uniform_int_distribution<int>(0, 99)(draw) == 1)
		log_warn(false, "main/preview", __FILE__, __LINE__,
			 "opengl window preview size error. cx: %d, cy: %d, scale: %f, base_w:%d, base_h:%d", cx, cy,
			 scale, int(baseCx), int(baseCy));
}

// The matrix stretches the line buffers to cx by cy, so their vertices are fractions of the
// canvas: 0.5, 0.5 lands in its middle. A buffer that has not been made is skipped.
void draw_safe_areas(gs_vertbuffer_t *const buffers[6], int cx, int cy)
{
	gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
	gs_technique_t *tech = gs_effect_get_technique(solid, "Solid");
	vec4 colour;
	vec4_from_rgba(&colour, 0xffd0d0d0);
	gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &colour);
	gs_technique_begin(tech);
	gs_technique_begin_pass(tech, 0);
	gs_matrix_push();
	gs_matrix_scale3f(float(cx), float(cy), 1.0f);
	for (int i = 0; i < 6; ++i) {
		if (!buffers[i])
			continue;
		gs_load_vertexbuffer(buffers[i]);
		gs_draw(GS_LINESTRIP, 0, 0);
	}
	gs_matrix_pop();
	gs_technique_end_pass(tech);
	gs_technique_end(tech);
}

// Floats are compared exactly on purpose: a duplicate that nobody edited carries the same values.
// A false answer costs only a separate render, while a wrong true would show the wrong picture, so
// a new item property that changes the picture belongs in here.
bool same_item_picture(obs_sceneitem_t *a, obs_sceneitem_t *b)
{
	if (obs_sceneitem_get_source(a) != obs_sceneitem_get_source(b) ||
	    obs_sceneitem_visible(a) != obs_sceneitem_visible(b) ||
	    obs_sceneitem_get_blending_mode(a) != obs_sceneitem_get_blending_mode(b) ||
	    obs_sceneitem_get_blending_method(a) != obs_sceneitem_get_blending_method(b) ||
	    obs_sceneitem_get_scale_filter(a) != obs_sceneitem_get_scale_filter(b))
		return false;
	obs_transform_info ta{}, tb{};
	obs_sceneitem_get_info(a, &ta);
	obs_sceneitem_get_info(b, &tb);
	obs_sceneitem_crop ca{}, cb{};
	obs_sceneitem_get_crop(a, &ca);
	obs_sceneitem_get_crop(b, &cb);
	return ta.pos.x == tb.pos.x && ta.pos.y == tb.pos.y && ta.rot == tb.rot && ta.scale.x == tb.scale.x &&
	       ta.scale.y == tb.scale.y && ta.alignment == tb.alignment && ta.bounds_type == tb.bounds_type &&
	       ta.bounds_alignment == tb.bounds_alignment && ta.bounds.x == tb.bounds.x && ta.bounds.y == tb.bounds.y &&
	       ca.left == cb.left && ca.top == cb.top && ca.right == cb.right && ca.bottom == cb.bottom;
}

// A private duplicate put live (studio mode's default) draws as the edited
// scene until the first edit: the same sources, placed and shown alike. A
// group or a scene filter is not followed; those draw on their own.
bool same_scene_picture(obs_source_t *program, obs_source_t *edited)
{
	obs_scene_t *live = obs_scene_from_source(program);
	obs_scene_t *edit = obs_scene_from_source(edited);
	if (!live || !edit || obs_source_filter_count(program) || obs_source_filter_count(edited))
		return false;
	// Items are compared pairwise in stacking order, so the same items stacked differently do not
	// match. The vectors hold references, which keeps the items alive during the comparison.
	const std::vector<OBSSceneItem> a = scene_items(live), b = scene_items(edit);
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); ++i)
		if (obs_sceneitem_is_group(a[i]) || !same_item_picture(a[i], b[i]))
			return false;
	return true;
}

// The program shows this scene's picture whole, no transition under way and
// nothing on another channel: its texture, drawn already, is the same
// picture, and drawing it costs a fraction of rendering every source a
// second time.
bool program_shows_only(obs_source_t *scene)
{
	OBSSourceAutoRelease program = obs_get_output_source(0);
	if (!program || !scene)
		return false;
	OBSSourceAutoRelease shown;
	if (obs_source_get_type(program) == OBS_SOURCE_TYPE_TRANSITION) {
		// A transition's time runs from 0 to 1; below 1 two pictures may be mixed, and the
		// program's texture is not the scene's alone.
		if (obs_transition_get_time(program) < 1.0f)
			return false;
		shown = obs_transition_get_active_source(program);
	} else {
		// Takes a reference of its own, as the transition branch receives one too, so that the
		// automatic release of shown is balanced either way.
		shown = obs_source_get_ref(program);
	}
	if (shown.Get() != scene && !same_scene_picture(shown, scene))
		return false;
	// Channel 0 is the program looked at above. On the others only sources with video matter: an
	// audio device there does not change the picture.
	for (uint32_t channel = 1; channel < MAX_CHANNELS; ++channel) {
		OBSSourceAutoRelease other = obs_get_output_source(channel);
		if (other && (obs_source_get_output_flags(other) & OBS_SOURCE_VIDEO))
			return false;
	}
	return true;
}

// The display's size and the canvas' scaled size in it.
struct CanvasArea {
	uint32_t width = 0;
	uint32_t height = 0;
	int cx = 0;
	int cy = 0;
};

// What both displays draw first: the overflow marks at the canvas' scale,
// then the canvas' own coordinates in its area, with the viewport and
// projection pushed for draw_editing_overlay to pop. Nothing, and nothing
// pushed, when the scaled size is off.
std::optional<CanvasArea> begin_canvas(OBSBasicPreview *preview, const obs_video_info &ovi,
				       const OBSBasic::PreviewGeometry &g)
{
	CanvasArea area;
	// Canvas size in display pixels: a base width of 1920 at scale 0.5 gives 960. A negative scale
	// gives a negative size and stops here, before anything is pushed, so the caller can simply
	// return.
	area.cx = int(ovi.base_width * g.scale);
	area.cy = int(ovi.base_height * g.scale);
	if (area.cx < 0 || area.cy < 0) {
		sampled_size_warning(area.cx, area.cy, g.scale, ovi.base_width, ovi.base_height);
		return std::nullopt;
	}
	gs_viewport_push();
	gs_projection_push();
	if (obs_display_t *display = preview->GetDisplay())
		obs_display_size(display, &area.width, &area.height);
	// Shifting the range by the offset puts the canvas' corner at 0,0 while units stay display
	// pixels: with g.x 10 and a width of 800 it runs from -10 to 790. The overflow marks can
	// therefore be drawn outside the canvas.
	gs_ortho(float(-g.x), float(area.width) - g.x, float(-g.y), float(area.height) - g.y, -100.0f, 100.0f);
	gs_matrix_push();
	gs_matrix_scale3f(g.scale, g.scale, 1.0f);
	preview->DrawOverflow();
	gs_matrix_pop();
	gs_ortho(0.0f, float(ovi.base_width), 0.0f, float(ovi.base_height), -100.0f, 100.0f);
	// From here on drawing is in canvas units and lands in the canvas' area only. The caller must
	// finish with draw_editing_overlay, or the two pushes stay on their stacks.
	gs_set_viewport(g.x, g.y, area.cx, area.cy);
	return area;
}

// What both displays draw over their canvas, in the display's pixels: the
// safe areas (none without buffers), the editing handles at the canvas'
// scale and the spacing helpers; then the pushed viewport and projection go.
void draw_editing_overlay(OBSBasicPreview *preview, gs_vertbuffer_t *const safeAreas[6], bool spacingHelpers,
			  const OBSBasic::PreviewGeometry &g, uint32_t width, uint32_t height, int cx, int cy)
{
	gs_load_vertexbuffer(nullptr);
	// begin_canvas left the projection in canvas units and the viewport cut to the canvas. Both go
	// back to the whole display, otherwise handles outside the canvas would be clipped.
	gs_ortho(float(-g.x), float(width) - g.x, float(-g.y), float(height) - g.y, -100.0f, 100.0f);
	gs_reset_viewport();
	if (safeAreas)
		draw_safe_areas(safeAreas, cx, cy);
	gs_matrix_push();
	gs_matrix_scale3f(g.scale, g.scale, 1.0f);
	preview->DrawSceneEditing();
	gs_matrix_pop();
	if (spacingHelpers)
		preview->DrawSpacingHelpers();
	gs_projection_pop();
	gs_viewport_pop();
}

// The canvas's own area, so a scene that leaves parts empty still shows its edges.
void draw_backdrop(gs_vertbuffer_t *box, uint32_t cx, uint32_t cy)
{
	if (!box)
		return;
	gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
	gs_technique_t *tech = gs_effect_get_technique(solid, "Solid");
	vec4 colour;
	vec4_set(&colour, 0.0f, 0.0f, 0.0f, 1.0f);
	gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &colour);
	gs_technique_begin(tech);
	gs_technique_begin_pass(tech, 0);
	gs_matrix_push();
	// Starts from identity so that only the canvas size scales the box, whatever matrix was
	// current; the surrounding push and pop give that matrix back.
	gs_matrix_identity();
	gs_matrix_scale3f(float(cx), float(cy), 1.0f);
	gs_load_vertexbuffer(box);
	gs_draw(GS_TRISTRIP, 0, 0);
	gs_matrix_pop();
	gs_technique_end_pass(tech);
	gs_technique_end(tech);
	gs_load_vertexbuffer(nullptr);
}

} // namespace

OBSBasic::PreviewGeometry OBSBasic::GetPreviewGeometry(bool vertical) const
{
	return load(vertical ? verticalGeometry : previewGeometry);
}

// Runs when the widget or the canvas size changes, not per frame. The stored geometry is what
// RenderPreview picks up with its next frame; the last argument below tells the horizontal canvas
// from the vertical one.
void OBSBasic::UpdatePreviewLayout(uint32_t baseCx, uint32_t baseCy)
{
	if (!ui || !ui->preview)
		return;
	store(previewGeometry, layout_for(ui->preview, baseCx, baseCy));
	UpdateTextMotionCanvasSize(baseCx, baseCy, false);
}

void OBSBasic::UpdateVerticalPreviewLayout(uint32_t baseCx, uint32_t baseCy)
{
	if (!verticalDisplay)
		return;
	store(verticalGeometry, layout_for(verticalDisplay, baseCx, baseCy));
	UpdateTextMotionCanvasSize(baseCx, baseCy, true);
}

// Draw callback on the graphics thread. The size parameters go unused because begin_canvas asks
// the display itself. The early returns come before a push or after begin_canvas has pushed
// nothing, so the graphics stacks stay balanced.
void OBSBasic::RenderPreview(void *data, uint32_t, uint32_t)
{
	auto *window = static_cast<OBSBasic *>(data);
	obs_video_info ovi = {};
	if (!obs_get_video_info(&ovi))
		return;
	const PreviewGeometry g = window->GetPreviewGeometry(false);
	const std::optional<CanvasArea> area = begin_canvas(window->ui->preview, ovi, g);
	if (!area)
		return;
	// The names bind by position to CanvasArea's fields. Reordering the fields there would swap
	// values here without an error.
	const auto [width, height, cx, cy] = *area;
	if (window->IsPreviewProgramMode()) {
		// The program shows on its own display; the preview edits the current scene.
		OBSSceneAutoRelease scene = window->GetCurrentScene();
		// Reusing the program's texture is decided anew for each frame, since an edit, a
		// transition or a source on another channel can end the match at any time.
		const bool program = scene && program_shows_only(obs_scene_get_source(scene));
		window->previewDrawsProgram.store(program, std::memory_order_relaxed);
		// The program's texture replaces every pixel of the canvas: a
		// backdrop under it would never show.
		if (program) {
			window->DrawProgramPicture(0, ovi, cx, cy);
		} else {
			draw_backdrop(window->box, ovi.base_width, ovi.base_height);
			if (scene)
				obs_source_video_render(obs_scene_get_source(scene));
		}
	} else {
		// Outside studio mode the preview shows the program itself, so there is nothing to
		// compare.
		window->previewDrawsProgram.store(true, std::memory_order_relaxed);
		window->DrawProgramPicture(0, ovi, cx, cy);
	}
	gs_vertbuffer_t *const safeAreas[6] = {
		window->actionSafeMargin, window->graphicsSafeMargin, window->fourByThreeSafeMargin, window->leftLine,
		window->topLine,          window->rightLine};
	draw_editing_overlay(window->ui->preview, window->showSafeAreas ? safeAreas : nullptr,
			     window->spacingHelpersEnabled, g, width, height, cx, cy);

	// fetch_add returns the count before the addition, so only the first frame sees 0 and the time
	// is taken once.
	if (window->previewFramesDrawn.fetch_add(1) == 0)
		window->previewFirstFrameNs = os_gettime_ns();
}

void OBSBasic::RenderVerticalPreview(void *data, uint32_t, uint32_t)
{
	auto *window = static_cast<OBSBasic *>(data);
	obs_video_info ovi = {};
	OBSBasicPreview *preview = window->verticalDisplay;
	// The layer's view is what there is to draw; the window's handle may lag behind a switch.
	if (!vto_is_dual_output_on() || !preview || !vto_get_vertical_video_info(&ovi))
		return;
	const PreviewGeometry g = window->GetPreviewGeometry(true);
	// The same frame as RenderPreview, with the vertical canvas' size and geometry: canvas first,
	// handles over it. An empty area means nothing was pushed, so returning is enough.
	const std::optional<CanvasArea> area = begin_canvas(preview, ovi, g);
	if (!area)
		return;
	const auto [width, height, cx, cy] = *area;
	// The view draws only its sources: an empty canvas would not show at all.
	draw_backdrop(window->box, ovi.base_width, ovi.base_height);
	vto_render_vertical_main_texture_src_color_only();
	gs_vertbuffer_t *const safeAreas[6] = {window->actionSafeMarginV,
					       window->graphicsSafeMarginV,
					       window->fourByThreeSafeMarginV,
					       window->leftLineV,
					       window->topLineV,
					       window->rightLineV};
	draw_editing_overlay(preview, window->showSafeAreas ? safeAreas : nullptr, window->spacingHelpersEnabled, g,
			     width, height, cx, cy);
}

void OBSBasic::ConnectPreviewDisplay()
{
	// Moving the window into the main frame took the preview's native
	// surface, and a display widget never draws on a lost surface again:
	// a fresh one takes its place in the form.
	if (ui->preview->IsSurfaceDestroyed()) {
		OBSBasicPreview *lost = ui->preview;
		auto *fresh = new OBSBasicPreview(lost->parentWidget());
		fresh->setObjectName(lost->objectName());
		fresh->setSizePolicy(lost->sizePolicy());
		fresh->setMinimumSize(lost->minimumSize());
		fresh->setFocusPolicy(lost->focusPolicy());
		fresh->setContextMenuPolicy(lost->contextMenuPolicy());
		// The form bound the lost one's menu by name.
		connect(fresh, &QWidget::customContextMenuRequested, this,
			&OBSBasic::on_preview_customContextMenuRequested);
		// The actions are shared with the lost preview, not copied. Those that are its children,
		// as addNudgeFunc makes them, disappear with it on delete; ConnectPreviewWidget below
		// gives the fresh one its own set.
		fresh->addActions(lost->actions());
		fresh->overflowHidden = lost->overflowHidden;
		fresh->SetDisplayEnabled(lost->DisplayEnabled());
		fresh->overflowSelectionHidden = lost->overflowSelectionHidden;
		fresh->overflowAlwaysVisible = lost->overflowAlwaysVisible;
		ConnectPreviewWidget(fresh);
		// The fresh widget takes the lost one's index and pushes it one place on. The stretch is
		// read before the insertion, so it is still the lost widget's. Only then does the lost one
		// leave the layout.
		const int at = ui->perviewLayoutHrz->indexOf(lost);
		ui->perviewLayoutHrz->insertWidget(at, fresh, ui->perviewLayoutHrz->stretch(at));
		ui->perviewLayoutHrz->removeWidget(lost);
		delete lost;
		ui->preview = fresh;
		previewDrawDisplay = nullptr;
	}

	OBSBasicPreview *preview = ui->preview;
	// A display can be created again later, so the callback is attached with each creation rather
	// than once.
	connect(preview, &OBSQTDisplay::DisplayCreated, this, [this] {
		// A new display starts without callbacks, whatever the last one had.
		previewDrawDisplay = nullptr;
		AddPreviewDrawCallback();
	});
	if (QWindow *native = preview->windowHandle())
		native->installEventFilter(new ExposeWatcher(preview));
	// The display may already exist when the window was shown before.
	AddPreviewDrawCallback();
}

// Wires up either preview. The connection is direct, so the new layout is already stored when an
// emit of DisplayResized returns, which the scaling actions rely on. One preview's resize
// refreshes both layouts, because the two share the window's space.
void OBSBasic::ConnectPreviewWidget(OBSBasicPreview *preview)
{
	preview->SetMainWindow(this);
	connect(
		preview, &OBSQTDisplay::DisplayResized, this,
		[this] {
			// The layout follows the widget even before the controller exists.
			obs_video_info ovi = {};
			if (obs_initialized() && obs_get_video_info(&ovi))
				UpdatePreviewLayout(ovi.base_width, ovi.base_height);
			if (vto_get_vertical_video_info(&ovi))
				UpdateVerticalPreviewLayout(ovi.base_width, ovi.base_height);
			RefreshForDisplayChange();
		},
		Qt::DirectConnection);
	addNudgeFunc(preview);
}

// May be called repeatedly: the remembered display keeps a second call from adding the callback
// again, which would draw everything twice per frame. The layout is updated first so that the
// first frame already has a geometry.
void OBSBasic::AddPreviewDrawCallback()
{
	obs_display_t *display = ui && ui->preview ? ui->preview->GetDisplay() : nullptr;
	if (!display || display == previewDrawDisplay)
		return;
	obs_video_info ovi = {};
	if (obs_initialized() && obs_get_video_info(&ovi))
		UpdatePreviewLayout(ovi.base_width, ovi.base_height);
	obs_display_add_draw_callback(display, OBSBasic::RenderPreview, this);
	previewDrawDisplay = display;
}

void OBSBasic::RemovePreviewDrawCallback()
{
	// Only the live display: the one it was added to may be gone with its surface.
	obs_display_t *display = ui && ui->preview ? ui->preview->GetDisplay() : nullptr;
	if (display && display == previewDrawDisplay)
		obs_display_remove_draw_callback(display, OBSBasic::RenderPreview, this);
	previewDrawDisplay = nullptr;
}

// The callback goes first, because RenderPreview draws from the window's vertex buffers and must
// not run while the primitives are being destroyed.
void OBSBasic::ReleaseDrawing()
{
	RemovePreviewDrawCallback();
	DestroyPrimitives();
}

void OBSBasic::EnablePreviewDisplay(bool enable)
{
	ui->preview->SetDisplayEnabled(enable);
	ui->previewDisabledWidget->setVisible(!enable);
	ui->previewContainer->setVisible(enable);
}

// With dual output on, the action that sent the signal picks the preview, and previewEnabled is
// left untouched: the horizontal side flips what is visible now, the vertical side its own flag.
// Without a studio window nothing happens in that mode.
void OBSBasic::TogglePreview()
{
	if (vto_is_dual_output_on()) {
		if (OBSBasic *controller = studio_window()) {
			if (getIsVerticalPreviewFromAction()) {
				verticalPreviewEnabled = !verticalPreviewEnabled;
				controller->showVerticalDisplay(verticalPreviewEnabled);
			} else {
				controller->showHorizontalDisplay(!ui->preview->isVisible());
			}
		}
		return;
	}
	previewEnabled = !previewEnabled;
	EnablePreviewDisplay(previewEnabled);
}

// Ignored in studio mode, as is DisablePreview: both leave the flag and the display as they are
// while previewProgramMode is set.
void OBSBasic::EnablePreview()
{
	if (previewProgramMode)
		return;
	previewEnabled = true;
	EnablePreviewDisplay(true);
}

void OBSBasic::DisablePreview()
{
	if (previewProgramMode)
		return;
	previewEnabled = false;
	EnablePreviewDisplay(false);
}

void OBSBasic::ResetSourceTreeWidgets()
{
	if (SourceTree *tree = SourceList())
		tree->ResetItemWidgets();
}

// sender() is set only while a slot runs because of a signal. On a plain call it is null and the
// answer is false, the horizontal preview; an action without the property gives false too.
bool OBSBasic::getIsVerticalPreviewFromAction() const
{
	const QObject *from = sender();
	return from && from->property("isVerticalPreview").toBool();
}

void OBSBasic::ToggleVerticalPreview(bool visible)
{
	if (OBSBasic *controller = studio_window())
		controller->showVerticalDisplay(visible);
}

void OBSBasic::CreateVerticalDisplay()
{
	if (verticalDisplay || !ui || !ui->perviewLayoutHrz)
		return;
	auto *preview = new OBSBasicPreview(ui->preview->parentWidget());
	preview->setObjectName(QStringLiteral("verticalDisplay"));
	preview->isVerticalPreview = true;
	preview->setSizePolicy(ui->preview->sizePolicy());
	preview->setMinimumSize(ui->preview->minimumSize());
	preview->setFocusPolicy(ui->preview->focusPolicy());
	preview->setContextMenuPolicy(Qt::CustomContextMenu);
	connect(preview, &QWidget::customContextMenuRequested, this, &OBSBasic::VerticalDisplayContextMenuRequested);
	preview->locked = verticalPreviewLocked;
	preview->savedLocked = verticalPreviewLocked;
	verticalDisplay = preview;
	// The first made preview stays the main window's editing one.
	ConnectPreviewWidget(preview);
	ui->perviewLayoutHrz->addWidget(preview, 1);
	// The vertical counterpart of AddPreviewDrawCallback, with its own remembered display. The
	// connection below keeps a copy of it, so it must capture by value what belongs to this
	// function.
	auto attach = [this, preview] {
		obs_display_t *display = preview->GetDisplay();
		if (!display || display == verticalDrawDisplay)
			return;
		obs_video_info ovi = {};
		if (vto_get_vertical_video_info(&ovi))
			UpdateVerticalPreviewLayout(ovi.base_width, ovi.base_height);
		obs_display_add_draw_callback(display, OBSBasic::RenderVerticalPreview, this);
		verticalDrawDisplay = display;
	};
	connect(preview, &OBSQTDisplay::DisplayCreated, this, [this, attach] {
		// A new display may get the address of the old one. Without the reset the check in attach
		// would take it for the same display and leave it without a callback.
		verticalDrawDisplay = nullptr;
		attach();
	});
	if (QWindow *native = preview->windowHandle())
		native->installEventFilter(new ExposeWatcher(preview));
	attach();
}

void OBSBasic::RemoveVerticalDisplay()
{
	if (!verticalView)
		return;
	// The callback is removed only from a display that still exists and is the one it was added
	// to. The remembered pointer alone is not enough, since that display may be gone already.
	if (verticalDisplay && verticalDisplay->GetDisplay() && verticalDrawDisplay == verticalDisplay->GetDisplay())
		obs_display_remove_draw_callback(verticalDrawDisplay, OBSBasic::RenderVerticalPreview, this);
	verticalDrawDisplay = nullptr;
	RemoveVerticalView(api);
	verticalView = nullptr;
}

void OBSBasic::RemoveVerticalView(OBSFrontendCallbacks *host)
{
	// The host hears only of a view that was already gone.
	if (!vto_vertical_view_remove() && host)
		host->dispatchHostEvent(24, {});
}

// ---- the program display of studio mode ----

OBSQTDisplay *OBSBasic::ProgramDisplay() const
{
	return programDisplay.data();
}

// Makes the program display once; later calls return while it exists. The native window may not
// exist yet at this point, in which case no watcher is installed.
void OBSBasic::BuildProgramDisplay()
{
	if (programDisplay || !ui || !ui->previewContainer)
		return;
	auto *display = new OBSQTDisplay(ui->previewContainer);
	display->setObjectName(QStringLiteral("mainPreviewDisplay"));
	display->setContextMenuPolicy(Qt::CustomContextMenu);
	connect(display, &QWidget::customContextMenuRequested, this, &OBSBasic::ProgramViewContextMenuRequested);
	auto fit = [this] {
		obs_video_info ovi = {};
		if (obs_get_video_info(&ovi))
			FitProgramView(ovi.base_width, ovi.base_height);
	};
	connect(display, &OBSQTDisplay::DisplayResized, this, fit);
	// Every new display starts without callbacks and gets one here. The fit follows at once, so
	// that the view has a scale even if no resize comes.
	connect(display, &OBSQTDisplay::DisplayCreated, this, [this, display, fit] {
		if (obs_display_t *handle = display->GetDisplay())
			obs_display_add_draw_callback(handle, OBSBasic::DrawProgramView, this);
		fit();
	});
	display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	if (QWindow *native = display->windowHandle())
		native->installEventFilter(new ExposeWatcher(display));
	programDisplay = display;
}

void OBSBasic::FitProgramView(uint32_t baseCx, uint32_t baseCy)
{
	OBSQTDisplay *display = programDisplay.data();
	if (!display)
		return;
	const double ratio = display->devicePixelRatioF();
	int cx = int(std::lround(display->width() * ratio));
	int cy = int(std::lround(display->height() * ratio));
	if (cx < 20) {
		log_warn(false, "main/preview", __FILE__, __LINE__,
			 "the program target width:%d was too small, modify to the new value.", cx);
		cx = 21;
	}
	if (cy < 20) {
		log_warn(false, "main/preview", __FILE__, __LINE__,
			 "the program target height:%d was too small, modify to the new value.", cy);
		cy = 21;
	}
	// Leaves a margin of 10 pixels on each side: a display 800 pixels wide offers 780 to the
	// canvas, and the 10 is added back to the position below. Sizes are in physical pixels, after
	// the ratio.
	const CenteredScale fit = compute_centered_scale(baseCx, baseCy, cx - 20, cy - 20);
	CheckDisplayScale(fit.scale, display->width(), display->height(), ratio);
	// Position and scale are stored as one value and loaded as one in DrawProgramView, so they are
	// to be changed together here, not one by one.
	programView.store({fit.x + 10, fit.y + 10, fit.scale});
}

void OBSBasic::DrawProgramView(void *data, uint32_t, uint32_t)
{
	auto *window = static_cast<OBSBasic *>(data);
	obs_video_info ovi = {};
	if (!obs_get_video_info(&ovi))
		return;
	const ViewSnapshot::View view = window->programView.load();
	// The scaled size is worked out here from the current canvas size, not at the last fit. The
	// projection below maps the whole canvas onto that viewport, so the picture is drawn in canvas
	// units.
	const int cx = int(ovi.base_width * view.scale);
	const int cy = int(ovi.base_height * view.scale);
	window->programWidth.store(cx, std::memory_order_relaxed);
	window->programHeight.store(cy, std::memory_order_relaxed);
	gs_viewport_push();
	gs_projection_push();
	gs_ortho(0.0f, float(ovi.base_width), 0.0f, float(ovi.base_height), -100.0f, 100.0f);
	gs_set_viewport(view.x, view.y, cx, cy);
	window->DrawProgramPicture(1, ovi, cx, cy);
	gs_load_vertexbuffer(nullptr);
	gs_projection_pop();
	gs_viewport_pop();
	window->programFramesDrawn.fetch_add(1);
}

// Only reports: the caller goes on with the scale as it is. Zero passes, while a negative value or
// a NaN fails the comparison and is counted.
bool OBSBasic::CheckDisplayScale(float scale, int width, int height, double ratio)
{
	if (scale >= 0.0f)
		return true;
	static std::mutex mutex;
	static ScaleWarningCounter counter;
	bool logged;
	{
		// The counter is shared by all calls and decides which of them get logged. The lock covers
		// just the count, so collecting the call stack and logging do not hold up other callers.
		std::lock_guard lock(mutex);
		logged = counter.note();
	}
	if (logged) {
		char stack[2048] = {};
		vto_get_func_stacks(stack, sizeof(stack), 10);
		log_warn(false, "main/preview", __FILE__, __LINE__,
			 "Program invalid parameter previewScale: %f, w: %d, h: %d, ratio: %f\ncallstack:\n%s", scale,
			 width, height, ratio, stack);
	}
	return false;
}

// ---- nudging and transform undo ----

void OBSBasic::NudgeSelection(int distance, int direction, OBSBasicPreview *preview)
{
	if (!preview || preview->locked)
		return;
	vec2 offset = {};
	// Directions are those addNudgeFunc passes: 0 up, 1 down, 2 left, otherwise right. The y axis
	// points down, so up is negative.
	switch (direction) {
	case 0:
		offset.y = float(-distance);
		break;
	case 1:
		offset.y = float(distance);
		break;
	case 2:
		offset.x = float(-distance);
		break;
	default:
		offset.x = float(distance);
		break;
	}
	OBSSceneAutoRelease scene = GetCurrentScene();
	if (!scene)
		return;
	// The first nudge of a burst saves the transforms from before it; later ones only restart the
	// timer. Ten quick key presses thus become one undo step, recorded when the timer finally runs
	// out.
	if (!recentNudge) {
		recentNudge = true;
		OBSDataAutoRelease before = vto_scene_save_transform_states_all(scene, true);
		nudgeBefore = before ? obs_data_get_json(before) : "";
		// A weak reference does not keep the scene alive. If it is deleted during the burst,
		// RecordNudgeUndo gets no source back and records nothing.
		OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(obs_scene_get_source(scene));
		nudgeScene = weak.Get();
		auto *timer = new QTimer(this);
		timer->setSingleShot(true);
		connect(timer, &QTimer::timeout, this, [this, timer] {
			RecordNudgeUndo();
			timer->deleteLater();
		});
		nudgeTimer = timer;
	}
	if (nudgeTimer) {
		nudgeTimer->stop();
		nudgeTimer->start(nudgeBurstMs);
	} else {
		log_error(false, "main/preview", __FILE__, __LINE__, "No nudge timer!");
	}

	// A std::function because the lambda has to call itself for groups. It captures itself by
	// reference and so must not be kept beyond this call.
	std::function<void(obs_scene_t *, const vec2 &)> move = [&](obs_scene_t *s, const vec2 &by) {
		// Items are collected with references before anything moves, so that positions are set
		// outside the enumeration.
		std::vector<OBSSceneItem> items;
		vto_scene_enum_items_all(
			s,
			[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
				static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
				return true;
			},
			&items);
		for (const OBSSceneItem &item : items) {
			// A locked group is skipped with everything in it. A selected group moves as a whole
			// and its children are not visited, or they would move twice.
			if (obs_sceneitem_locked(item))
				continue;
			if (obs_sceneitem_selected(item)) {
				vec2 pos;
				obs_sceneitem_get_pos(item, &pos);
				vec2_add(&pos, &pos, &by);
				obs_sceneitem_set_pos(item, &pos);
			} else if (obs_sceneitem_is_group(item)) {
				// Children are placed in the group's own coordinates, so the step is turned back
				// through the group's transform. Its translation is cleared because a step has no
				// position. In a group scaled by 2, a step of 10 becomes 5 and still looks like 10
				// on the canvas.
				matrix4 draw;
				obs_sceneitem_get_draw_transform(item, &draw);
				vec4_set(&draw.t, 0.0f, 0.0f, 0.0f, 1.0f);
				matrix4 inverse;
				matrix4_inv(&inverse, &draw);
				vec3 v, inGroup;
				vec3_set(&v, by.x, by.y, 0.0f);
				vec3_transform(&inGroup, &v, &inverse);
				vec2 local;
				vec2_set(&local, inGroup.x, inGroup.y);
				move(obs_sceneitem_group_get_scene(item), local);
			}
		}
	};
	move(scene, offset);
}

void OBSBasic::RecordNudgeUndo()
{
	// Reset before the early returns, so the next nudge starts a new burst even if this one
	// records nothing.
	recentNudge = false;
	OBSSourceAutoRelease source = obs_weak_source_get_source(nudgeScene);
	nudgeScene = nullptr;
	obs_scene_t *scene = obs_scene_from_source(source);
	if (!scene || nudgeBefore.empty())
		return;
	OBSDataAutoRelease after = vto_scene_save_transform_states_all(scene, true);
	const std::string redo = after ? obs_data_get_json(after) : "";
	// One step up and one back down can give the same state as before; that adds no undo entry.
	if (redo.empty() || redo == nudgeBefore)
		return;
	// The undo stack keeps this function for later, so it checks that the window still exists.
	// Undo and redo share it and differ only in the state they pass.
	QPointer<OBSBasic> window = this;
	auto restore = [window](const std::string &data) {
		if (window)
			window->RestoreSceneTransforms(data);
	};
	undoStack.add_action(lookup_text("Undo.Transform").arg(obs_source_get_name(source)), restore, restore,
			     nudgeBefore, redo);
	nudgeBefore.clear();
}

// Takes a state saved by vto_scene_save_transform_states_all. The scene it names is made current
// first, so that the user sees the change; if no such source exists, the current scene stays and
// the state is still loaded.
void OBSBasic::RestoreSceneTransforms(const std::string &state)
{
	OBSDataAutoRelease data = obs_data_create_from_json(state.c_str());
	const char *uuid = obs_data_get_string(data, "scene_uuid");
	OBSSourceAutoRelease source = uuid && *uuid ? obs_get_source_by_uuid(uuid) : nullptr;
	if (source)
		SetCurrentScene(source.Get(), true);
	vto_scene_load_transform_states_all(state.c_str());
}

void OBSBasic::addNudgeFunc(OBSBasicPreview *preview)
{
	if (!preview)
		return;
	struct Key {
		int key;
		int direction;
	};
	// The plain keys first, then the Shift ones: the preview's actions in
	// the order users read them in its shortcut list.
	for (int distance : {1, 10}) {
		for (const Key &k :
		     {Key{Qt::Key_Up, 0}, Key{Qt::Key_Down, 1}, Key{Qt::Key_Left, 2}, Key{Qt::Key_Right, 3}}) {
			auto *action = new QAction(preview);
			action->setShortcut(distance == 10 ? QKeySequence(Qt::SHIFT | k.key) : QKeySequence(k.key));
			// The shortcut works only while this preview has the focus. Both previews can
			// therefore use the same keys without becoming ambiguous.
			action->setShortcutContext(Qt::WidgetShortcut);
			preview->addAction(action);
			// The connection belongs to the window, so the preview is held weakly; NudgeSelection
			// returns on a null one.
			QPointer<OBSBasicPreview> target = preview;
			connect(action, &QAction::triggered, this, [this, target, distance, direction = k.direction] {
				NudgeSelection(distance, direction, target);
			});
		}
	}
}

// ---- canvas scaling and lock ----

namespace {

// Nothing happens for a vertical sender without a vertical preview.
OBSBasicPreview *target_preview(OBSBasicPreview *horizontal, OBSBasicPreview *vertical, bool fromVertical)
{
	if (vto_is_dual_output_on() && fromVertical)
		return vertical;
	return horizontal;
}

} // namespace

void OBSBasic::on_actionScaleWindow_triggered()
{
	OBSBasicPreview *preview = target_preview(ui->preview, verticalDisplay, getIsVerticalPreviewFromAction());
	if (!preview)
		return;
	preview->fixedScaling = false;
	preview->ClearScrollingOffset();
	// Runs the layout handler from ConnectPreviewWidget. Without it the new scaling would not show
	// until the next real resize.
	emit preview->DisplayResized();
}

void OBSBasic::on_actionScaleCanvas_triggered()
{
	OBSBasicPreview *preview = target_preview(ui->preview, verticalDisplay, getIsVerticalPreviewFromAction());
	if (!preview)
		return;
	preview->fixedScaling = true;
	preview->SetScalingLevel(0);
	emit preview->DisplayResized();
}

void OBSBasic::on_actionScaleOutput_triggered()
{
	const bool vertical = getIsVerticalPreviewFromAction();
	OBSBasicPreview *preview = target_preview(ui->preview, verticalDisplay, vertical);
	if (!preview)
		return;
	obs_video_info ovi = {};
	const bool have = obs_initialized() &&
			  (preview->isVerticalPreview ? vto_get_vertical_video_info(&ovi) : obs_get_video_info(&ovi));
	preview->fixedScaling = true;
	// Without video info the level falls back to 0, the same one the canvas action sets.
	preview->SetScalingLevel(have ? preview_output_level(ovi.output_width, ovi.base_width) : 0);
	emit preview->DisplayResized();
}

void OBSBasic::on_scalingMenu_aboutToShow()
{
	const bool vertical = getIsVerticalPreviewFromAction();
	obs_video_info ovi = {};
	const bool have =
		obs_initialized() && (vertical ? vto_get_vertical_video_info(&ovi) : obs_get_video_info(&ovi));
	if (!have)
		return;
	ui->actionScaleCanvas->setText(
		QString(lookup_text("Basic.MainMenu.Edit.Scale.Canvas")).arg(ovi.base_width).arg(ovi.base_height));
	ui->actionScaleOutput->setText(
		QString(lookup_text("Basic.MainMenu.Edit.Scale.Output")).arg(ovi.output_width).arg(ovi.output_height));
	// With equal output and canvas sizes this entry would do the same as the canvas one, so it is
	// hidden.
	ui->actionScaleOutput->setVisible(ovi.output_width != ovi.base_width || ovi.output_height != ovi.base_height);
	// Falls back to the horizontal preview when no vertical one exists, so the pointer can be used
	// below without a check.
	OBSBasicPreview *preview =
		vertical && verticalDisplay ? verticalDisplay.data() : static_cast<OBSBasicPreview *>(ui->preview);
	ui->actionScaleWindow->setChecked(!preview->fixedScaling);
	ui->actionScaleCanvas->setChecked(preview->fixedScaling && preview->scalingAmount == 1.0f);
	ui->actionScaleOutput->setChecked(preview->fixedScaling &&
					  preview->scalingLevel ==
						  preview_output_level(ovi.output_width, ovi.base_width));
}

void OBSBasic::on_actionLockPreview_triggered()
{
	OBSBasicPreview *preview = target_preview(ui->preview, verticalDisplay, getIsVerticalPreviewFromAction());
	if (!preview)
		return;
	preview->locked = !preview->locked;
	if (OBSBasic *studio = studio_window())
		studio->onPreviewLockChanged(preview->locked);
	// Read again after the studio window was told, so the saved value and the check mark follow
	// whatever lock state holds by then.
	preview->savedLocked = preview->locked;
	ui->actionLockPreview->setChecked(preview->locked);
}

void OBSBasic::ApplyPreviewState()
{
	OBSBasicPreview *preview = ui ? static_cast<OBSBasicPreview *>(ui->preview) : nullptr;
	if (!preview)
		return;
	preview->savedLocked = previewLocked;
	// Drawing with the pen locks the preview for its duration only. savedLocked keeps the user's
	// own choice, and that is the one ReadPreviewState reads back.
	preview->locked = IsDrawPenMode() || previewLocked;
	ui->actionLockPreview->setChecked(preview->locked);
	preview->fixedScaling = previewScalingEnabled;
	preview->SetScalingLevel(previewScalingLevel);
	preview->scrollingOffset.x = static_cast<float>(previewScrollX);
	preview->scrollingOffset.y = static_cast<float>(previewScrollY);
	// The vertical preview is made early only when there is a lock to restore; otherwise it takes
	// the stored value whenever it is created.
	if (verticalPreviewLocked) {
		CreateVerticalDisplay();
		if (verticalDisplay) {
			// Set here as well because CreateVerticalDisplay returns at once for a preview that
			// already exists.
			verticalDisplay->locked = true;
			verticalDisplay->savedLocked = true;
		}
	}
	// Comes last, since the layout clamps the scroll offsets against the scaling restored above.
	emit preview->DisplayResized();
}

// The reverse of ApplyPreviewState. Without a vertical preview its stored lock is left as it was,
// not reset.
void OBSBasic::ReadPreviewState()
{
	OBSBasicPreview *preview = ui ? static_cast<OBSBasicPreview *>(ui->preview) : nullptr;
	if (!preview)
		return;
	previewLocked = preview->savedLocked;
	previewScalingEnabled = preview->fixedScaling;
	previewScalingLevel = preview->scalingLevel;
	previewScrollX = preview->scrollingOffset.x;
	previewScrollY = preview->scrollingOffset.y;
	if (verticalDisplay)
		verticalPreviewLocked = verticalDisplay->savedLocked;
}

void OBSBasic::ResizeOutputSizeOfSource()
{
	// libobs cannot reset video while an output is using it, so the action is refused before the
	// user is asked.
	if (!obs_initialized() || obs_video_active())
		return;
	const QDialogButtonBox::StandardButton answer = alert_question(
		this, lookup_text("ResizeOutputSizeOfSource"), lookup_text("ResizeOutputSizeOfSource.Text"),
		lookup_text("ResizeOutputSizeOfSource.Continue"), QDialogButtonBox::Yes | QDialogButtonBox::No,
		QDialogButtonBox::No);
	if (answer != QDialogButtonBox::Yes)
		return;
	// Looked up after the answer, so it is the item current at that moment. The item's reference
	// also keeps its source alive for the rest of the function.
	OBSSceneItem item = GetCurrentSceneItem();
	obs_source_t *source = obs_sceneitem_get_source(item);
	if (!source)
		return;
	const uint32_t cx = obs_source_get_width(source);
	const uint32_t cy = obs_source_get_height(source);
	// When no texture limit is reported, 16384 is assumed. A source smaller than 4 or larger than
	// the limit in either direction leaves the profile unchanged.
	uint32_t limit = vto_texture_get_max_size();
	if (!limit)
		limit = 16384;
	if (cx < 4 || cy < 4 || cx > limit || cy > limit)
		return;
	if (obs_sceneitem_selected(item)) {
		config_set_uint(profileConfig, "Video", "BaseCX", cx);
		config_set_uint(profileConfig, "Video", "BaseCY", cy);
		config_set_uint(profileConfig, "Video", "OutputCX", cx);
		config_set_uint(profileConfig, "Video", "OutputCY", cy);
	}
	if (vto_is_dual_output_on()) {
		// The paired item on the vertical canvas supplies that canvas' size, under keys of its own
		// ending in V. Without a pair the vertical size stays as it is.
		if (OBSSceneItem twin = SceneItemPairs::instance()->getSelectedMappedSceneItem(item)) {
			obs_source_t *twinSource = obs_sceneitem_get_source(twin);
			const uint32_t vcx = vto_source_get_vertical_width(twinSource);
			const uint32_t vcy = vto_source_get_vertical_height(twinSource);
			config_set_uint(profileConfig, "Video", "BaseCXV", vcx);
			config_set_uint(profileConfig, "Video", "BaseCYV", vcy);
			config_set_uint(profileConfig, "Video", "OutputCXV", vcx);
			config_set_uint(profileConfig, "Video", "OutputCYV", vcy);
		}
	}
	// The order matters: the sizes must be in the profile before video is reset, and fitting comes
	// last so that the item is fitted to the new canvas, not to the old one.
	ResetVideo();
	ResetOutputs();
	config_save_safe(profileConfig, "tmp", nullptr);
	on_actionFitToScreen_triggered();
}
