/*
 * Draws one scene tile on a libobs display: a placeholder, a cached thumbnail or the live scene,
 * with frame, corner mask, delete button and badge on top. Setters and mouse events on the UI
 * thread change flags under the mutex; Draw, on the graphics thread, copies them under the same
 * mutex and paints from the copy. The draw callback is installed once the display exists, and
 * while it is installed the scene's source counts as showing. The overlay pictures are shared by
 * all tiles, counted by instance and freed with the last one.
 */
#include "VTOSceneDisplay.h"
#include "app-access.hpp"

#include "VTOSceneItemView.h"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "platform-helpers.hpp"

#include <graphics/vec4.h>
#include <util/config-file.h>

#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr const char *k_module = "main/scene";
constexpr int k_tile_size = 112;
constexpr uint32_t k_background = 0x222222;
constexpr uint32_t k_background_hovered = 0x333333;

// The order must match k_texture_files. The four delete pictures must stay together in this order
// too, because draw_overlays adds the delete state to DeleteNormal.
enum SharedTexture {
	Placeholder,
	CornerMask,
	DeleteNormal,
	DeleteOver,
	DeletePressed,
	DeleteDisabled,
	BadgeEdit,
	BadgeLive,
	BadgeRecord,
	BadgeOff,
	SharedTextureCount,
};

const char *const k_texture_files[SharedTextureCount] = {
	"images/img-scene-default.png",      "images/img-radius.png",
	"images/ic-scene-delete-normal.png", "images/ic-scene-delete-over.png",
	"images/ic-scene-delete-click.png",  "images/ic-scene-delete-disable.png",
	"images/ic-badge-edit.png",          "images/ic-badge-live-on.png",
	"images/ic-badge-rec-on.png",        "images/ic-badge-live-off.png",
};

// Made on the graphics thread on first use, destroyed by the last display.
struct SharedTextures {
	// Guards the textures, the tried flags and the instance count. Code that draws takes it while
	// already inside the graphics context.
	std::mutex mutex;
	int instances = 0;
	gs_texture_t *textures[SharedTextureCount] = {};
	// A missing file is looked for once, not on every frame.
	bool tried[SharedTextureCount] = {};
};

SharedTextures &shared()
{
	static SharedTextures textures;
	return textures;
}

// Must run inside the graphics context, since the first use loads the file. A missing picture is
// logged once and gives null from then on, which draw_texture skips.
gs_texture_t *shared_texture(SharedTexture which)
{
	SharedTextures &s = shared();
	std::lock_guard lock(s.mutex);
	if (!s.textures[which] && !s.tried[which]) {
		s.tried[which] = true;
		std::string path;
		if (get_data_file_path(k_texture_files[which], path))
			s.textures[which] = gs_texture_create_from_file(path.c_str());
		if (!s.textures[which])
			log_warn(false, k_module, __FILE__, __LINE__, "Scene tile picture missing: %s",
				 k_texture_files[which]);
	}
	return s.textures[which];
}

void destroy_shared_textures()
{
	SharedTextures &s = shared();
	// Without an engine there is no graphics context to enter: nothing was
	// ever loaded, or the textures went with the engine.
	if (!obs_initialized()) {
		for (int i = 0; i < SharedTextureCount; ++i) {
			s.textures[i] = nullptr;
			s.tried[i] = false;
		}
		return;
	}
	obs_enter_graphics();
	for (int i = 0; i < SharedTextureCount; ++i) {
		gs_texture_destroy(s.textures[i]);
		s.textures[i] = nullptr;
		// Cleared so that a display made later loads the pictures again.
		s.tried[i] = false;
	}
	obs_leave_graphics();
}

// The standard sRGB decoding for one channel from 0 to 1: 0x11 is 0.0667, which lies above the
// linear part and becomes about 0.0056.
float srgb_to_linear(float u)
{
	return u <= 0.04045f ? u / 12.92f : std::pow((u + 0.055f) / 1.055f, 2.4f);
}

void colour_for_space(vec4 &colour, uint8_t r, uint8_t g, uint8_t b)
{
	vec4_set(&colour, r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
	// The given bytes are sRGB values. They fit a plain sRGB target as they are; the other colour
	// spaces expect linear values.
	if (gs_get_color_space() != GS_CS_SRGB) {
		colour.x = srgb_to_linear(colour.x);
		colour.y = srgb_to_linear(colour.y);
		colour.z = srgb_to_linear(colour.z);
	}
}

// The whole current viewport in one colour.
void fill_viewport(bool hovered)
{
	gs_rect rect;
	gs_get_viewport(&rect);
	vec4 colour;
	if (hovered)
		colour_for_space(colour, 0, 0, 0);
	else
		colour_for_space(colour, 0x11, 0x11, 0x11);

	gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
	gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &colour);
	gs_projection_push();
	// The projection has the viewport's size, so a sprite of that size covers it exactly.
	gs_ortho(0.0f, float(rect.cx), 0.0f, float(rect.cy), -100.0f, 100.0f);
	gs_matrix_push();
	gs_matrix_identity();
	while (gs_effect_loop(solid, "Solid"))
		gs_draw_sprite(nullptr, 0, uint32_t(rect.cx), uint32_t(rect.cy));
	gs_matrix_pop();
	gs_projection_pop();
}

// A texture stretched over (x, y, w, h) of the display.
void draw_texture(gs_texture_t *texture, int x, int y, int w, int h, bool allPasses)
{
	if (!texture || w <= 0 || h <= 0)
		return;
	const enum gs_color_space space = gs_get_color_space();
	// Outside plain sRGB the picture is read as linear values and written through the
	// framebuffer's sRGB conversion. The previous setting is put back at the end.
	const bool srgb = space != GS_CS_SRGB;
	const bool previousSrgb = gs_framebuffer_srgb_enabled();
	if (srgb)
		gs_enable_framebuffer_srgb(true);

	gs_viewport_push();
	gs_projection_push();
	gs_set_viewport(x, y, w, h);
	// The projection spans the texture's own size. A sprite drawn with size 0 takes that size as
	// well, so it fills the viewport and is stretched to w by h.
	gs_ortho(0.0f, float(gs_texture_get_width(texture)), 0.0f, float(gs_texture_get_height(texture)), -100.0f,
		 100.0f);
	gs_matrix_push();
	gs_matrix_identity();

	gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
	gs_eparam_t *image = gs_effect_get_param_by_name(effect, "image");
	if (srgb)
		gs_effect_set_texture_srgb(image, texture);
	else
		gs_effect_set_texture(image, texture);

	const char *technique = "Draw";
	if (allPasses && space == GS_CS_709_SCRGB) {
		technique = "DrawMultiply";
		// In scRGB the value 1.0 means 80 nits, so SDR pictures are scaled up to the SDR white
		// level: 300 nits gives a factor of 3.75.
		gs_effect_set_float(gs_effect_get_param_by_name(effect, "multiplier"),
				    obs_get_video_sdr_white_level() / 80.0f);
	}
	gs_blend_state_push();
	gs_blend_function(GS_BLEND_SRCALPHA, GS_BLEND_INVSRCALPHA);
	if (allPasses) {
		while (gs_effect_loop(effect, technique))
			gs_draw_sprite(texture, 0, 0, 0);
	} else {
		gs_technique_t *tech = gs_effect_get_technique(effect, technique);
		gs_technique_begin(tech);
		gs_technique_begin_pass(tech, 0);
		gs_draw_sprite(texture, 0, 0, 0);
		gs_technique_end_pass(tech);
		gs_technique_end(tech);
	}
	gs_blend_state_pop();

	gs_matrix_pop();
	gs_projection_pop();
	gs_viewport_pop();
	if (srgb)
		gs_enable_framebuffer_srgb(previousSrgb);
}

// A strip along one edge of the unit square, kept inside it.
void draw_edge(float x1, float y1, float x2, float y2, float thickness)
{
	const bool horizontal = y1 == y2;
	// Moves a corner inwards from the edge it lies on. With thickness 0.02, the edge at y = 0
	// reaches to 0.02 and the one at y = 1 back to 0.98.
	auto offset = [&](float x, float y, float &ox, float &oy) {
		ox = x;
		oy = y;
		if (horizontal)
			oy += y < 0.5f ? thickness : -thickness;
		else
			ox += x < 0.5f ? thickness : -thickness;
	};
	float sx, sy, ex, ey;
	offset(x1, y1, sx, sy);
	offset(x2, y2, ex, ey);
	gs_render_start(true);
	gs_vertex2f(x1, y1);
	gs_vertex2f(sx, sy);
	gs_vertex2f(ex, ey);
	gs_vertex2f(x2, y2);
	// The first corner again: the strip's third triangle, from the last three vertices, fills the
	// part along the outer edge that the first two leave open.
	gs_vertex2f(x1, y1);
	gs_render_stop(GS_TRISTRIP);
}

void draw_current_frame(uint32_t cx, uint32_t cy, double ratio)
{
	vec4 colour;
	colour_for_space(colour, 0xef, 0xfc, 0x35);
	// The frame is drawn in a unit square, so its thickness is a fraction of the width: at ratio
	// 1.5 it is 3 pixels of 168, about 0.018. The same fraction serves the height, which suits a
	// square display.
	const float thickness = float(std::ceil(2.0 * ratio)) / float(cx);

	gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
	gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &colour);
	gs_viewport_push();
	gs_projection_push();
	gs_set_viewport(0, 0, int(cx), int(cy));
	gs_ortho(0.0f, 1.0f, 0.0f, 1.0f, -100.0f, 100.0f);
	gs_matrix_push();
	gs_matrix_identity();
	while (gs_effect_loop(solid, "Solid")) {
		draw_edge(0.0f, 0.0f, 1.0f, 0.0f, thickness);
		draw_edge(1.0f, 0.0f, 1.0f, 1.0f, thickness);
		draw_edge(1.0f, 1.0f, 0.0f, 1.0f, thickness);
		draw_edge(0.0f, 1.0f, 0.0f, 0.0f, thickness);
	}
	gs_matrix_pop();
	gs_projection_pop();
	gs_viewport_pop();
}

// What to draw over the picture. deleteState 0 shows no button, and 1 to 4 show normal, over,
// pressed and disabled. badge shows a picture for 1 to 5 and none for other values.
struct Overlays {
	bool current;
	int deleteState;
	int badge;
};

void draw_overlays(uint32_t cx, uint32_t cy, double ratio, const Overlays &overlays)
{
	if (overlays.current)
		draw_current_frame(cx, cy, ratio);
	// Drawn after the frame, so that it covers the frame's corners too.
	draw_texture(shared_texture(CornerMask), 0, 0, int(cx), int(cy), true);
	if (overlays.deleteState >= 1 && overlays.deleteState <= 4) {
		// At ratio 1.5 on a 168 pixel display the button is 24 pixels wide and starts at 168 - 6 -
		// 24 = 138. In logical pixels this is the square that deleteRect tests for the mouse.
		const int size = int(16 * ratio);
		draw_texture(shared_texture(SharedTexture(DeleteNormal + overlays.deleteState - 1)),
			     int(cx) - int(4 * ratio) - size, int(4 * ratio), size, size, false);
	}
	if (overlays.badge >= 1 && overlays.badge <= 5) {
		// Indexed by badge - 1; the last two types share one picture.
		static const SharedTexture badges[] = {BadgeEdit, BadgeLive, BadgeRecord, BadgeOff, BadgeOff};
		draw_texture(shared_texture(badges[overlays.badge - 1]), int(4 * ratio), int(4 * ratio),
			     int(31 * ratio), int(16 * ratio), true);
	}
}

// Makes sure the thumbnail is a w x h BGRA target; true when it is new.
bool ensure_thumbnail(gs_texture_t *&texture, uint32_t w, uint32_t h)
{
	if (texture && (gs_texture_get_width(texture) != w || gs_texture_get_height(texture) != h ||
			gs_texture_get_color_format(texture) != GS_BGRA)) {
		gs_texture_destroy(texture);
		texture = nullptr;
	}
	if (texture)
		return false;
	// A new texture has no picture in it yet, which is why the result tells the caller to render
	// into it.
	texture = gs_texture_create(std::max(w, 1u), std::max(h, 1u), GS_BGRA, 1, nullptr, GS_RENDER_TARGET);
	return texture != nullptr;
}

void render_into_thumbnail(gs_texture_t *&texture, obs_source_t *source, uint32_t pw, uint32_t ph, uint32_t sw,
			   uint32_t sh)
{
	ensure_thumbnail(texture, pw, ph);
	if (!texture)
		return;
	// This runs in the middle of a display's frame, so target, depth buffer and colour space are
	// remembered and put back for the drawing that follows.
	gs_texture_t *previous = gs_get_render_target();
	gs_zstencil_t *previousZ = gs_get_zstencil_target();
	const enum gs_color_space previousSpace = gs_get_color_space();
	gs_set_render_target(texture, nullptr);
	vec4 clear;
	// Cleared to transparent, so that the tile's fill shows through where the scene draws nothing.
	vec4_zero(&clear);
	gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
	gs_projection_push();
	gs_viewport_push();
	gs_set_viewport(0, 0, int(pw), int(ph));
	// The projection is in source units and the viewport in thumbnail pixels, which scales the
	// whole scene down to the thumbnail.
	gs_ortho(0.0f, float(sw), 0.0f, float(sh), -100.0f, 100.0f);
	obs_source_video_render(source);
	gs_viewport_pop();
	gs_projection_pop();
	gs_set_render_target_with_color_space(previous, previousZ, previousSpace);
}

void draw_thumbnail(gs_texture_t *texture)
{
	if (!texture)
		return;
	gs_rect rect;
	gs_get_viewport(&rect);
	gs_projection_push();
	gs_ortho(0.0f, float(rect.cx), 0.0f, float(rect.cy), -100.0f, 100.0f);
	gs_matrix_push();
	gs_matrix_identity();
	gs_blend_state_push();
	gs_blend_function(GS_BLEND_SRCALPHA, GS_BLEND_INVSRCALPHA);
	gs_effect_t *effect = obs_get_base_effect(OBS_EFFECT_DEFAULT);
	gs_effect_set_texture(gs_effect_get_param_by_name(effect, "image"), texture);
	while (gs_effect_loop(effect, "Draw"))
		gs_draw_sprite_subregion(texture, 0, 0, 0, uint32_t(rect.cx), uint32_t(rect.cy));
	gs_blend_state_pop();
	gs_matrix_pop();
	gs_projection_pop();
}

int configured_display_method()
{
	config_t *config = global_config();
	return config ? int(config_get_int(config, "BasicWindow", "SceneDisplayMethod")) : DisplayMethodRealTime;
}

} // namespace

VTOSceneDisplay::VTOSceneDisplay(QWidget *parent)
	: OBSQTDisplay(parent, Qt::FramelessWindowHint | Qt::BypassWindowManagerHint, NativeWindow::Later)
{
	{
		// Counted from the start, so the shared pictures outlive each display that may draw them.
		std::lock_guard lock(shared().mutex);
		++shared().instances;
	}
	displayMethod = configured_display_method();
	setAcceptDrops(true);
	setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	// Inside a tile not shown yet it shows with the tile: shown now, it
	// would be styled before the tile is even placed.
	if (!parent || parent->isVisible())
		show();

	connect(this, &OBSQTDisplay::DisplayCreated, this, &VTOSceneDisplay::OnDisplayCreated);
	connect(this, &OBSQTDisplay::AdjustResizeView, this, [](QLabel *screen, QLabel *view, bool &handled) {
		const qreal ratio = screen->devicePixelRatioF();
		view->setGeometry(0, 0, int(std::lround(screen->width() * ratio)),
				  int(std::lround(screen->height() * ratio)));
		handled = true;
	});
	setMouseTracking(true);
}

// Creates the window once. Later calls return early, so the screen connection is not made twice.
// It has to follow the creation, because windowHandle has nothing to give before that.
void VTOSceneDisplay::EnsureNativeWindow()
{
	if (internalWinId())
		return;
	CreateNativeWindow();
	if (QWindow *window = windowHandle())
		connect(window, &QWindow::screenChanged, this, [this]() { devicePixelRatio = devicePixelRatioF(); });
}

VTOSceneDisplay::~VTOSceneDisplay()
{
	// The callback goes first: a frame drawn after the shared pictures are
	// destroyed would use them, or make them again and leak them.
	RemoveDrawCallback();
	DestroyThumbnail();
	// Counted down under the mutex, but the textures are freed after it is released. Drawing takes
	// the graphics context first and this mutex second; entering graphics while holding the mutex
	// would reverse that order and could deadlock.
	bool last = false;
	{
		std::lock_guard lock(shared().mutex);
		last = --shared().instances == 0;
	}
	if (last)
		destroy_shared_textures();
	std::lock_guard lock(mutex);
	scene = nullptr;
}

void VTOSceneDisplay::DestroyThumbnail()
{
	if (!thumbnail)
		return;
	// The draw callback uses the thumbnail inside the graphics context, so entering it keeps a
	// frame from drawing the texture while it is destroyed.
	obs_enter_graphics();
	gs_texture_destroy(thumbnail);
	thumbnail = nullptr;
	obs_leave_graphics();
}

bool VTOSceneDisplay::HasThumbnail()
{
	obs_enter_graphics();
	const bool has = thumbnail != nullptr;
	obs_leave_graphics();
	return has;
}

int VTOSceneDisplay::LoadedSharedTextures()
{
	SharedTextures &s = shared();
	std::lock_guard lock(s.mutex);
	return int(std::count_if(std::begin(s.textures), std::end(s.textures), [](gs_texture_t *t) { return t; }));
}

void VTOSceneDisplay::SetScene(OBSScene newScene)
{
	// Keeps the previous scene until the function ends, so its reference is not dropped under the
	// mutex and its source is still there for the showing count below.
	OBSScene old;
	{
		std::lock_guard lock(mutex);
		old = scene;
		scene = newScene;
	}
	// The showing count follows the scene while the callback is installed.
	if (drawCallbackInstalled && old.Get() != newScene.Get()) {
		obs_source_inc_showing(obs_scene_get_source(newScene));
		obs_source_dec_showing(obs_scene_get_source(old));
	}
}

void VTOSceneDisplay::SetDisplayMethod(int method)
{
	std::lock_guard lock(mutex);
	displayMethod = method;
}

void VTOSceneDisplay::SetRenderFlag(bool render)
{
	std::lock_guard lock(mutex);
	if (renderFlag != render)
		renderFlag = render;
}

bool VTOSceneDisplay::GetRenderFlag()
{
	std::lock_guard lock(mutex);
	return renderFlag;
}

// In thumbnail mode true makes the next frame render the scene again, and Draw resets it once that
// is done. In real time mode the scene is rendered on every frame anyway.
void VTOSceneDisplay::SetRefreshFlag(bool refresh)
{
	std::lock_guard lock(mutex);
	refreshFlag = refresh;
}

void VTOSceneDisplay::SetCurrentFlag(bool current)
{
	std::lock_guard lock(mutex);
	if (currentFlag != current)
		currentFlag = current;
}

void VTOSceneDisplay::SetBadgeType(int type)
{
	std::lock_guard lock(mutex);
	badgeType = type;
}

// A request lasts for one frame: Draw takes the picture, clears the flag and has the result
// delivered through CaptureImageFinishedSignal.
void VTOSceneDisplay::SetCaptureRequest(bool request)
{
	std::lock_guard lock(mutex);
	captureRequest = request;
}

void VTOSceneDisplay::SetDevicePixelRatio(float ratio)
{
	devicePixelRatio = ratio;
}

int VTOSceneDisplay::DeleteButtonState()
{
	std::lock_guard lock(mutex);
	return deleteState;
}

// Can be called repeatedly: it does nothing without a display or when the callback is already on
// the current one. When the display has been made anew, the callback is added again but the
// showing count is not raised twice.
void VTOSceneDisplay::AddDrawCallback()
{
	obs_display_t *current = GetDisplay();
	if (!current || (drawCallbackInstalled && drawCallbackDisplay == current))
		return;
	drawCallbackDisplay = current;
	obs_display_add_draw_callback(current, DrawCallback, this);
	SetBackgroundColor(QColor(0x22, 0x22, 0x22));
	// A callback on a display that went away died with it; the scene still
	// counts as shown from then.
	if (!drawCallbackInstalled) {
		std::lock_guard lock(mutex);
		// Takes a reference under the mutex, so that the source stays alive through the call.
		OBSSourceAutoRelease source = obs_source_get_ref(obs_scene_get_source(scene));
		obs_source_inc_showing(source);
	}
	drawCallbackInstalled = true;
}

void VTOSceneDisplay::RemoveDrawCallback()
{
	if (!drawCallbackInstalled)
		return;
	obs_display_t *current = GetDisplay();
	if (current && current == drawCallbackDisplay)
		obs_display_remove_draw_callback(current, DrawCallback, this);
	else
		log_warn(false, k_module, __FILE__, __LINE__, "Get scene display is nullptr when remove draw callback");
	{
		// Undoes the one increment from AddDrawCallback. SetScene moves that count to each new
		// scene, so the current scene is the right one to lower.
		std::lock_guard lock(mutex);
		OBSSourceAutoRelease source = obs_source_get_ref(obs_scene_get_source(scene));
		obs_source_dec_showing(source);
	}
	drawCallbackInstalled = false;
	drawCallbackDisplay = nullptr;
}

void VTOSceneDisplay::SyncDisplaySize()
{
	const double ratio = devicePixelRatioF();
	devicePixelRatio = ratio;
	obs_display_t *current = GetDisplay();
	if (!current)
		return;
	// The display's side in device pixels: 112 at ratio 1.5 gives 168. The display is resized just
	// when the size differs.
	const auto side = uint32_t(k_tile_size * ratio);
	uint32_t w = 0, h = 0;
	obs_display_size(current, &w, &h);
	if (w != side || h != side)
		obs_display_resize(current, side, side);
}

QSize VTOSceneDisplay::DevicePixelSize() const
{
	const int side = int(k_tile_size * devicePixelRatio.load());
	return {side, side};
}

void VTOSceneDisplay::OnDisplayCreated()
{
	AddDrawCallback();
}

// Called by its name through invokeMethod in Draw, so the name and the QImage parameter must match
// the call there. It runs on the widget's thread and passes on an empty image when the capture
// failed.
void VTOSceneDisplay::CaptureImageFinished(QImage image)
{
	emit CaptureImageFinishedSignal(image);
}

void VTOSceneDisplay::DrawCallback(void *data, uint32_t cx, uint32_t cy)
{
	static_cast<VTOSceneDisplay *>(data)->Draw(cx, cy);
}

// Paints one frame on the graphics thread. The mutex is held for the copying of the flags and not
// during rendering, so the UI thread does not wait for a frame.
void VTOSceneDisplay::Draw(uint32_t cx, uint32_t cy)
{
	if (!cx || !cy)
		return;
	OBSSourceAutoRelease source;
	bool render, refresh, capture;
	int method;
	Overlays overlays;
	{
		std::lock_guard lock(mutex);
		// An own reference: SetScene may replace the scene while this frame is still being drawn.
		source = obs_source_get_ref(obs_scene_get_source(scene));
		render = renderFlag;
		refresh = refreshFlag;
		capture = captureRequest;
		method = displayMethod;
		overlays = {currentFlag, deleteState, badgeType};
	}
	const double ratio = devicePixelRatio.load();
	const bool hoveredNow = hoveredForDrawing.load();

	uint32_t sw, sh;
	if (source) {
		sw = std::max(obs_source_get_width(source), 1u);
		sh = std::max(obs_source_get_height(source), 1u);
	} else {
		// Without a scene the canvas size gives the picture its shape. Sizes are kept at 1 or more
		// because they are divided by below.
		obs_video_info ovi = {};
		obs_get_video_info(&ovi);
		sw = std::max(ovi.base_width, 1u);
		sh = std::max(ovi.base_height, 1u);
	}

	const double sourceAspect = double(sw) / double(sh);
	float scale;
	int fitWidth, fitHeight;
	// Fits the picture into the display with its aspect kept, and centres it. A scene of 896 x 448
	// on a 112 x 112 display is the wider one, so the scale is 112 / 896 = 0.125, the picture 112
	// x 56 and its top at 56 - 28 = 28.
	if (double(cx) / double(cy) > sourceAspect) {
		scale = float(cy) / float(sh);
		fitWidth = int(double(cy) * double(sw) / double(sh));
		fitHeight = int(cy);
	} else {
		scale = float(cx) / float(sw);
		fitWidth = int(cx);
		fitHeight = int(double(cx) / sourceAspect);
	}
	const int x = int(cx) / 2 - fitWidth / 2;
	const int y = int(cy) / 2 - fitHeight / 2;
	const auto pw = uint32_t(float(sw) * scale);
	const auto ph = uint32_t(float(sh) * scale);

	// Maps scene units to the fitted rectangle. Each call needs a matching popPicture, or the
	// projection and viewport stacks stay unbalanced.
	auto pushPicture = [&]() {
		gs_projection_push();
		gs_viewport_push();
		gs_set_viewport(x, y, int(pw), int(ph));
		gs_ortho(0.0f, float(sw), 0.0f, float(sh), -100.0f, 100.0f);
	};
	auto popPicture = []() {
		gs_viewport_pop();
		gs_projection_pop();
	};

	if (!render) {
		pushPicture();
		fill_viewport(hoveredNow);
		popPicture();
		// Full width, from 24 to 88 of the tile's 112 logical pixels, which leaves 24 above and
		// below.
		draw_texture(shared_texture(Placeholder), 0, int(24 * ratio), int(cx), int(64 * ratio), true);
		draw_overlays(cx, cy, ratio, overlays);
	} else if (!refresh && method == DisplayMethodThumbnail) {
		pushPicture();
		fill_viewport(hoveredNow);
		draw_thumbnail(thumbnail);
		popPicture();
		draw_overlays(cx, cy, ratio, overlays);
		// Comes after the drawing: a thumbnail that was missing or had another size is filled now
		// and shown from the next frame on.
		if (ensure_thumbnail(thumbnail, pw, ph) && source)
			render_into_thumbnail(thumbnail, source, pw, ph, sw, sh);
	} else {
		if (source) {
			if (method == DisplayMethodThumbnail) {
				render_into_thumbnail(thumbnail, source, pw, ph, sw, sh);
				{
					std::lock_guard lock(mutex);
					// Cleared after a render with a source, so a refresh asked for without a scene
					// stays pending until there is one.
					refreshFlag = false;
				}
				pushPicture();
				fill_viewport(hoveredNow);
				draw_thumbnail(thumbnail);
				popPicture();
			} else {
				pushPicture();
				fill_viewport(hoveredNow);
				popPicture();
				pushPicture();
				obs_source_video_render(source);
				popPicture();
			}
		}
		const bool previous = gs_set_linear_srgb(true);
		draw_overlays(cx, cy, ratio, overlays);
		gs_set_linear_srgb(previous);
	}

	if (capture) {
		QImage image = CaptureSceneImage(source);
		// A failed capture is not tried again on every frame: the drag
		// goes on with a grabbed picture instead.
		{
			std::lock_guard lock(mutex);
			captureRequest = false;
		}
		// Queued, because this is the graphics thread and the signal's receivers belong on the
		// widget's thread.
		QMetaObject::invokeMethod(this, "CaptureImageFinished", Qt::QueuedConnection, Q_ARG(QImage, image));
	}
}

// Renders the scene at its base size, or the main canvas without a source, and reads the pixels
// back to memory. An empty image means that the size was zero, the colour space was not plain sRGB
// or a graphics object could not be made or mapped.
QImage VTOSceneDisplay::CaptureSceneImage(obs_source_t *source)
{
	obs_video_info ovi = {};
	obs_get_video_info(&ovi);
	const uint32_t width = source ? obs_source_get_base_width(source) : ovi.base_width;
	const uint32_t height = source ? obs_source_get_base_height(source) : ovi.base_height;
	if (!width || !height) {
		log_warn(false, k_module, __FILE__, __LINE__, "Cannot get scene source width or height");
		return {};
	}
	const enum gs_color_space preferred[] = {GS_CS_SRGB, GS_CS_SRGB_16F, GS_CS_709_EXTENDED};
	// The target holds 8 bits per channel in sRGB, so a source that renders in a wider space is
	// refused rather than clipped.
	const enum gs_color_space space =
		source ? obs_source_get_color_space(source, std::size(preferred), preferred) : GS_CS_SRGB;
	if (space != GS_CS_SRGB) {
		log_warn(false, k_module, __FILE__, __LINE__, "Cannot get GS_RGBA color format");
		return {};
	}

	QImage image;
	obs_enter_graphics();
	gs_texture_t *target = gs_texture_create(width, height, GS_RGBA, 1, nullptr, GS_RENDER_TARGET);
	gs_stagesurf_t *stage = target ? gs_stagesurface_create(width, height, GS_RGBA) : nullptr;
	if (target && stage) {
		gs_texture_t *previous = gs_get_render_target();
		gs_zstencil_t *previousZ = gs_get_zstencil_target();
		const enum gs_color_space previousSpace = gs_get_color_space();
		gs_set_render_target_with_color_space(target, nullptr, space);
		gs_viewport_push();
		gs_projection_push();
		gs_set_viewport(0, 0, int(width), int(height));
		vec4 clear;
		vec4_zero(&clear);
		gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
		gs_ortho(0.0f, float(width), 0.0f, float(height), -100.0f, 100.0f);
		gs_blend_state_push();
		// Writes the scene's pixels as they are, alpha included, instead of blending them with the
		// cleared target.
		gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
		if (source) {
			obs_source_inc_showing(source);
			obs_source_video_render(source);
			obs_source_dec_showing(source);
		} else {
			obs_render_main_texture();
		}
		gs_blend_state_pop();
		gs_projection_pop();
		gs_viewport_pop();
		gs_set_render_target_with_color_space(previous, previousZ, previousSpace);

		// The render target cannot be read by the CPU, so it is copied to a staging surface that
		// can be mapped.
		gs_stage_texture(stage, target);
		uint8_t *data = nullptr;
		uint32_t linesize = 0;
		if (gs_stagesurface_map(stage, &data, &linesize)) {
			image = QImage(int(width), int(height), QImage::Format_RGBX8888);
			// The rows of the mapped surface may be padded, so each is copied from its own offset
			// and with the shorter of the two lengths.
			const size_t rowBytes = std::min<size_t>(size_t(image.bytesPerLine()), linesize);
			for (uint32_t row = 0; row < height; ++row)
				std::memcpy(image.scanLine(int(row)), data + size_t(row) * linesize, rowBytes);
			gs_stagesurface_unmap(stage);
		}
	}
	// Reached when a creation failed too, so either pointer may be null here.
	gs_stagesurface_destroy(stage);
	gs_texture_destroy(target);
	obs_leave_graphics();
	return image;
}

void VTOSceneDisplay::ApplyBackgroundColor()
{
	bool hoveredNow;
	{
		std::lock_guard lock(mutex);
		hoveredNow = hovered;
	}
	const uint32_t value = hoveredNow ? k_background_hovered : k_background;
	// Takes the lowest byte as red. Both colours are greys with three equal bytes, so the byte
	// order does not show.
	SetBackgroundColor(QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
}

void VTOSceneDisplay::SetDeleteState(int state)
{
	std::lock_guard lock(mutex);
	deleteState = state;
}

bool VTOSceneDisplay::event(QEvent *event)
{
	// Polished with its tile when the tile is first shown.
	if (event->type() == QEvent::PolishRequest && !isVisible())
		return true;
	// No rule of the sheets styles the picture, which libobs paints and
	// which sets its own colour: the style's polish of each tile's display
	// is work for nothing. One that shows a text has a sheet of its own.
	if (event->type() == QEvent::Polish && styleSheet().isEmpty()) {
		setAttribute(Qt::WA_WState_Polished);
		ApplyBackgroundColor();
		return true;
	}
	const bool result = OBSQTDisplay::event(event);
	// The display sheet's own background colour would replace the tile's.
	if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
		ApplyBackgroundColor();
	return result;
}

void VTOSceneDisplay::mousePressEvent(QMouseEvent *event)
{
	setFocus(Qt::OtherFocusReason);
	// deleteRect and the event position are both in logical pixels, whatever the device pixel
	// ratio.
	if (!deleteRect.contains(event->position()))
		emit MouseLeftButtonClicked();
	else if (event->buttons() & Qt::LeftButton)
		SetDeleteState(3);
	OBSQTDisplay::mousePressEvent(event);
}

void VTOSceneDisplay::mouseReleaseEvent(QMouseEvent *event)
{
	if (event->button() == Qt::LeftButton && deleteRect.contains(event->position())) {
		// Back to the over picture, as the pointer is still on the button.
		SetDeleteState(2);
		emit DeleteBtnClicked();
	}
	OBSQTDisplay::mouseReleaseEvent(event);
}

void VTOSceneDisplay::mouseMoveEvent(QMouseEvent *event)
{
	// Works without a pressed button because the constructor turns mouse tracking on.
	SetDeleteState(deleteRect.contains(event->position()) ? 2 : 1);
	OBSQTDisplay::mouseMoveEvent(event);
}

void VTOSceneDisplay::enterEvent(QEnterEvent *event)
{
	// An atomic copy of the hover state that Draw reads without the mutex; hovered itself serves
	// ApplyBackgroundColor.
	hoveredForDrawing = true;
	{
		std::lock_guard lock(mutex);
		deleteState = 1;
		hovered = true;
	}
	ApplyBackgroundColor();
	OBSQTDisplay::enterEvent(event);
}

void VTOSceneDisplay::leaveEvent(QEvent *event)
{
	hoveredForDrawing = false;
	{
		std::lock_guard lock(mutex);
		deleteState = 0;
		hovered = false;
	}
	ApplyBackgroundColor();
	OBSQTDisplay::leaveEvent(event);
}

void VTOSceneDisplay::resizeEvent(QResizeEvent *event)
{
	// The libobs display stays a square at the tile size, whatever the layout.
	QWidget::resizeEvent(event);
	// Comes before GetDisplay, so that a display made here gets its square size at once.
	MakeDisplay();
	devicePixelRatio = devicePixelRatioF();
	if (obs_display_t *current = GetDisplay()) {
		const auto side = uint32_t(k_tile_size * devicePixelRatio.load());
		obs_display_resize(current, side, side);
	}
	// The button's place in logical pixels, 4 from the top and the right edge: a width of 112
	// gives x from 92 to 108. It must match what draw_overlays paints.
	deleteRect = QRectF(width() - 16 - 4, 4, 16, 16);
}

void VTOSceneDisplay::changeEvent(QEvent *event)
{
	if (event->type() == QEvent::EnabledChange && !isEnabled())
		SetDeleteState(4);
	OBSQTDisplay::changeEvent(event);
}
