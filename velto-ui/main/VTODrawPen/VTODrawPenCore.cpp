#include "VTODrawPenCore.h"

#include "VTODrawPenMgr.h"
#include "platform-helpers.hpp"

#include <libobs-vto/scene-canvas.h>
#include <obs.h>
#include <util/profiler.h>
#include <util/threading.h>

#include <QPointF>

#include <algorithm>

namespace {

VTODrawPenMgr *manager()
{
	return VTODrawPenMgr::instance();
}

gs_effect_t *loadEffect(const char *name)
{
	std::string path;
	if (!get_data_file_path((std::string("draw-pen/") + name).c_str(), path))
		return nullptr;
	obs_enter_graphics();
	gs_effect_t *effect = gs_effect_create_from_file(path.c_str(), nullptr);
	obs_leave_graphics();
	return effect;
}

void setColor(gs_effect_t *effect, const char *name, uint32_t color)
{
	vec4 value;
	vec4_set(&value, float(color & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
		 float((color >> 16) & 0xFF) / 255.0f, float((color >> 24) & 0xFF) / 255.0f);
	gs_effect_set_vec4(gs_effect_get_param_by_name(effect, name), &value);
}

// Renders one sprite of `source` into `destination` with the technique
// "Draw" of the effect, parameters set by the caller.
template<typename SetParams>
void effectPass(gs_effect_t *effect, gs_texture_t *source, gs_texture_t *destination, bool clear, SetParams set)
{
	const uint32_t cx = gs_texture_get_width(destination);
	const uint32_t cy = gs_texture_get_height(destination);
	gs_texture_t *previous = gs_get_render_target();
	gs_zstencil_t *previousZ = gs_get_zstencil_target();
	gs_set_render_target(destination, nullptr);
	gs_viewport_push();
	gs_projection_push();
	gs_matrix_push();
	gs_matrix_identity();
	gs_blend_state_push();
	gs_enable_blending(false);
	gs_set_cull_mode(GS_NEITHER);
	if (clear) {
		vec4 transparent;
		vec4_zero(&transparent);
		gs_clear(GS_CLEAR_COLOR, &transparent, 1.0f, 0);
	}
	gs_ortho(0.0f, float(cx), 0.0f, float(cy), -100.0f, 100.0f);
	gs_set_viewport(0, 0, int(cx), int(cy));
	set();
	gs_technique_t *technique = gs_effect_get_technique(effect, "Draw");
	const size_t passes = gs_technique_begin(technique);
	for (size_t i = 0; i < passes; ++i) {
		if (gs_technique_begin_pass(technique, i)) {
			gs_draw_sprite(source, 0, 0, 0);
			gs_technique_end_pass(technique);
		}
	}
	gs_technique_end(technique);
	gs_blend_state_pop();
	gs_viewport_pop();
	gs_projection_pop();
	gs_matrix_pop();
	gs_set_render_target(previous, previousZ);
}

bool sameBatch(const VTODrawPenStroke &a, const VTODrawPenStroke &b)
{
	if (a.tool != b.tool || a.color != b.color)
		return false;
	return !(a.tool == DrawPenToolGlowPen && a.width != b.width);
}

} // namespace

VTODrawPenCore::VTODrawPenCore()
{
	glowEffect = loadEffect("outer_glow.effect");
	opacityEffect = loadEffect("opaque_vto.effect");
	mixEffect = loadEffect("mix_texture.effect");
	obs_enter_graphics();
	gs_sampler_info info = {};
	info.filter = GS_FILTER_POINT;
	info.address_u = info.address_v = info.address_w = GS_ADDRESS_CLAMP;
	info.max_anisotropy = 1;
	pointSampler = gs_samplerstate_create(&info);
	obs_leave_graphics();
	manager()->events().reset(DrawPenEventStop);
	resizeTextures();
	thread = std::thread([this] { renderThread(); });
}

VTODrawPenCore::~VTODrawPenCore()
{
	if (thread.joinable()) {
		manager()->events().set(DrawPenEventStop);
		thread.join();
	}
	// What was left for this thread is for drawings it no longer holds; the
	// next one starts from the scenes' own state.
	manager()->events().clear();
	target.reset();
	for (ScenePicture &picture : pictures)
		obs_weak_source_release(picture.scene);
	// After libobs shut down (the process's last destructors) its objects
	// are gone with it.
	if (!obs_initialized())
		return;
	vto_scene_canvas_release();
	obs_enter_graphics();
	gs_effect_destroy(mixEffect);
	gs_effect_destroy(opacityEffect);
	gs_effect_destroy(glowEffect);
	gs_samplerstate_destroy(pointSampler);
	gs_texture_destroy(display);
	gs_texture_destroy(committed);
	gs_texture_destroy(stroke);
	gs_texture_destroy(scratch);
	obs_leave_graphics();
}

void VTODrawPenCore::post(std::function<void()> job)
{
	{
		std::lock_guard lock(jobsMutex);
		jobs.push_back(std::move(job));
	}
	manager()->events().set(DrawPenEventJobs);
}

void VTODrawPenCore::resizeTextures()
{
	post([this] { doResizeTextures(); });
}

void VTODrawPenCore::showSceneCanvas(bool show)
{
	post([this, show] {
		OBSSceneAutoRelease scene = manager()->currentScene();
		if (scene) {
			vto_scene_update_canvas(scene, show ? display : nullptr, false);
			rememberPicture(obs_scene_get_source(scene), false);
		}
	});
}

void VTODrawPenCore::runJobs()
{
	std::vector<std::function<void()>> todo;
	{
		std::lock_guard lock(jobsMutex);
		todo.swap(jobs);
		manager()->events().reset(DrawPenEventJobs);
	}
	for (auto &job : todo)
		job();
}

void VTODrawPenCore::initRenderTarget()
{
	if (!target)
		target = std::make_unique<VTODrawPenTarget>();
	target->createTarget();
	manager()->clearAllScenes();
}

void VTODrawPenCore::renderThread()
{
	os_set_thread_name("draw pen");
	// Jobs posted before the thread ran (the first sizing) come first.
	runJobs();
	initRenderTarget();
	VTODrawPenEvents &events = manager()->events();
	for (;;) {
		waiting = true;
		const int event = events.wait();
		waiting = false;
		switch (event) {
		case DrawPenEventStop:
			return;
		case DrawPenEventJobs:
			runJobs();
			break;
		case DrawPenEventLiveStroke:
			if (manager()->takeSceneChanged())
				restoreSceneDrawing();
			if (drawLiveStroke()) {
				obs_enter_graphics();
				mixPass(stroke, committed, display);
				obs_leave_graphics();
				updateSceneCanvas(false);
			}
			events.reset(DrawPenEventLiveStroke);
			break;
		case DrawPenEventCommit:
			events.reset(DrawPenEventCommit);
			// The live pass may not have seen the stroke's last points (or
			// any, for a quick click): fold the stored stroke in.
			foldLastStroke();
			obs_enter_graphics();
			copyTexture(display, committed);
			obs_leave_graphics();
			updateSceneCanvas(true);
			break;
		case DrawPenEventRedraw:
			events.reset(DrawPenEventRedraw);
			redrawAllStrokes();
			obs_enter_graphics();
			copyTexture(display, committed);
			obs_leave_graphics();
			updateSceneCanvas(true);
			break;
		case DrawPenEventErase:
			eraseHitStroke();
			events.reset(DrawPenEventErase);
			break;
		default:
			break;
		}
		++passCount;
	}
}

void VTODrawPenCore::doResizeTextures()
{
	int width = 0, height = 0;
	manager()->canvasSize(&width, &height);
	if (width <= 0 || height <= 0 || (width == cx && height == cy))
		return;
	obs_enter_graphics();
	for (gs_texture_t **texture : {&display, &committed, &stroke, &scratch}) {
		gs_texture_destroy(*texture);
		*texture = gs_texture_create(uint32_t(width), uint32_t(height), GS_BGRA, 1, nullptr, GS_RENDER_TARGET);
		clearTexture(*texture);
	}
	obs_leave_graphics();
	if (target)
		target->checkSize(width, height);
	cx = width;
	cy = height;
	lastFolded.clear();
}

bool VTODrawPenCore::drawLiveStroke()
{
	if (!target || !glowEffect)
		return false;
	const std::vector<vec2> points = manager()->currentPoints();
	if (points.empty()) {
		obs_enter_graphics();
		clearTexture(stroke);
		obs_leave_graphics();
		return false;
	}
	const uint32_t color = manager()->color();
	const float width = float(manager()->lineWidth());
	const int shape = manager()->shapeType();
	switch (manager()->toolType()) {
	case DrawPenToolPen:
		target->drawCurve(points, color, width, true, 0);
		obs_enter_graphics();
		glowPass(target->texture(), stroke, color, 1.0f, true);
		obs_leave_graphics();
		break;
	case DrawPenToolHighlighter:
		target->drawCurve(points, color, width, false, 2);
		obs_enter_graphics();
		glowPass(target->texture(), stroke, color, 1.0f, true);
		copyTexture(scratch, stroke);
		opacityPass(scratch, stroke, 0.6f);
		obs_leave_graphics();
		break;
	case DrawPenToolGlowPen:
		target->drawCurve(points, 0xFFFFFFFF, width, true, 0);
		obs_enter_graphics();
		glowPass(target->texture(), stroke, color, width * 0.5f, true);
		obs_leave_graphics();
		break;
	case DrawPenToolShape:
		target->drawShape(points, shape, color, width);
		obs_enter_graphics();
		glowPass(target->texture(), stroke, color, 1.0f, true);
		obs_leave_graphics();
		break;
	default:
		break;
	}
	return true;
}

void VTODrawPenCore::drawBatch(const std::vector<VTODrawPenStroke> &strokes, size_t first, size_t end)
{
	if (!target->beginDraw())
		return;
	for (size_t i = first; i < end; ++i) {
		const VTODrawPenStroke &s = strokes[i];
		if (!s.geometry)
			continue;
		const VTODrawPenPaths &paths = s.geometry->paths();
		const float width = float(s.width);
		switch (s.tool) {
		case DrawPenToolPen:
			target->drawGeometry(paths, s.color, width, "drawpen drawing_pen", true, 0);
			break;
		case DrawPenToolHighlighter:
			target->drawGeometry(paths, s.color, width, "drawpen drawing_highlighter", false, 2);
			break;
		case DrawPenToolGlowPen:
			target->drawGeometry(paths, 0xFFFFFFFF, width, "drawpen drawing_glowpen", true, 0);
			break;
		case DrawPenToolShape:
			target->drawGeometry(paths, s.color, width, "drawpen drawing_shape", true, 0);
			break;
		default:
			break;
		}
	}
	target->endDraw();

	const VTODrawPenStroke &batch = strokes[first];
	obs_enter_graphics();
	switch (batch.tool) {
	case DrawPenToolPen:
	case DrawPenToolHighlighter:
	case DrawPenToolShape:
		glowPass(target->texture(), stroke, batch.color, 1.0f, true);
		break;
	case DrawPenToolGlowPen:
		glowPass(target->texture(), stroke, batch.color, float(batch.width) * 0.5f, true);
		profile_start("drawpen glush_glow");
		gs_flush();
		profile_end("drawpen glush_glow");
		break;
	default:
		break;
	}
	if (batch.tool == DrawPenToolHighlighter) {
		// One opacity for the whole batch, so that its strokes do not
		// darken where they cross.
		copyTexture(scratch, stroke);
		opacityPass(scratch, stroke, 0.6f);
	}
	copyTexture(scratch, committed);
	mixPass(stroke, scratch, committed);
	profile_start("drawpen flush_blend");
	gs_flush();
	profile_end("drawpen flush_blend");
	obs_leave_graphics();
}

std::vector<size_t> VTODrawPenCore::batchEnds(const std::vector<VTODrawPenStroke> &strokes, size_t from)
{
	std::vector<size_t> ends;
	for (size_t i = from; i < strokes.size(); ++i)
		if (i + 1 == strokes.size() || !sameBatch(strokes[i], strokes[i + 1]))
			ends.push_back(i + 1);
	return ends;
}

void VTODrawPenCore::drawBatches(const std::vector<VTODrawPenStroke> &strokes, size_t from)
{
	size_t first = from;
	for (size_t end : batchEnds(strokes, from)) {
		drawBatch(strokes, first, end);
		first = end;
	}
	lastFolded = strokes.empty() ? std::string() : strokes.back().id;
}

void VTODrawPenCore::redrawAllStrokes()
{
	if (!target || !glowEffect)
		return;
	obs_enter_graphics();
	clearTexture(committed);
	obs_leave_graphics();
	drawBatches(manager()->strokes(), 0);
}

void VTODrawPenCore::foldLastStroke()
{
	if (!target || !glowEffect)
		return;
	// Commits merge when strokes end faster than they are drawn: fold in
	// every stroke after the newest one folded.
	const std::vector<VTODrawPenStroke> strokes = manager()->strokes();
	if (strokes.empty() || strokes.back().id == lastFolded)
		return;
	size_t from = 0;
	if (!lastFolded.empty()) {
		auto it = std::find_if(strokes.begin(), strokes.end(),
				       [this](const VTODrawPenStroke &s) { return s.id == lastFolded; });
		if (it == strokes.end()) {
			redrawAllStrokes();
			return;
		}
		from = size_t(it - strokes.begin()) + 1;
	}
	drawBatches(strokes, from);
}

void VTODrawPenCore::restoreSceneDrawing()
{
	OBSSceneAutoRelease scene = manager()->currentScene();
	bool copied = false;
	obs_enter_graphics();
	const std::string *known = scene ? strokesInPicture(obs_scene_get_source(scene)) : nullptr;
	gs_texture_t *canvas = known ? vto_scene_get_canvas(scene) : nullptr;
	if (canvas && committed && int(gs_texture_get_width(canvas)) == cx &&
	    int(gs_texture_get_height(canvas)) == cy) {
		copyTexture(committed, canvas);
		copied = true;
	}
	obs_leave_graphics();
	// Strokes finished after the scene got its picture are folded in on top,
	// so the picture must be one whose newest stroke is known.
	if (copied) {
		lastFolded = *known;
		foldLastStroke();
	} else {
		redrawAllStrokes();
	}
}

void VTODrawPenCore::eraseHitStroke()
{
	if (manager()->toolType() != DrawPenToolRubber)
		return;
	const std::vector<vec2> points = manager()->currentPoints();
	if (points.empty())
		return;
	const QPointF at(points.back().x, points.back().y);
	for (const VTODrawPenStroke &s : manager()->strokes()) {
		if (!s.geometry)
			continue;
		const double width = s.width + (s.tool == DrawPenToolHighlighter ? 2.0 : 0.0);
		if (s.geometry->strokeContains(at, width)) {
			manager()->eraseStroke(s.id);
			return;
		}
	}
}

void VTODrawPenCore::updateSceneCanvas(bool committedPicture)
{
	// A hidden drawing shows nothing until it is shown again.
	if (!manager()->isVisible())
		return;
	OBSSceneAutoRelease scene = manager()->currentScene();
	if (scene && display) {
		vto_scene_update_canvas(scene, display, committedPicture);
		rememberPicture(obs_scene_get_source(scene), committedPicture);
	}
}

const std::string *VTODrawPenCore::strokesInPicture(obs_source_t *scene) const
{
	for (const ScenePicture &picture : pictures)
		if (obs_weak_source_references_source(picture.scene, scene))
			return &picture.lastStroke;
	return nullptr;
}

void VTODrawPenCore::rememberPicture(obs_source_t *scene, bool committedPicture)
{
	// Scenes gone since are dropped on the way.
	std::erase_if(pictures, [scene](ScenePicture &picture) {
		OBSSourceAutoRelease alive = obs_weak_source_get_source(picture.scene);
		if (alive && alive.Get() != scene)
			return false;
		obs_weak_source_release(picture.scene);
		return true;
	});
	if (committedPicture)
		pictures.push_back({obs_source_get_weak_source(scene), lastFolded});
}

void VTODrawPenCore::glowPass(gs_texture_t *source, gs_texture_t *destination, uint32_t color, float range, bool clear)
{
	if (!glowEffect || !source || !destination)
		return;
	effectPass(glowEffect, source, destination, clear, [&] {
		gs_eparam_t *image = gs_effect_get_param_by_name(glowEffect, "image");
		gs_effect_set_texture(image, source);
		gs_effect_set_next_sampler(image, pointSampler);
		vec2 size;
		vec2_set(&size, float(gs_texture_get_width(destination)), float(gs_texture_get_height(destination)));
		gs_effect_set_vec2(gs_effect_get_param_by_name(glowEffect, "tex_size"), &size);
		gs_effect_set_int(gs_effect_get_param_by_name(glowEffect, "range"), int(range));
		setColor(glowEffect, "glow_color", color);
	});
}

void VTODrawPenCore::opacityPass(gs_texture_t *source, gs_texture_t *destination, float opacity)
{
	if (!opacityEffect || !source || !destination)
		return;
	effectPass(opacityEffect, source, destination, true, [&] {
		gs_effect_set_float(gs_effect_get_param_by_name(opacityEffect, "opacity"), opacity);
		gs_effect_set_texture(gs_effect_get_param_by_name(opacityEffect, "image"), source);
	});
}

void VTODrawPenCore::mixPass(gs_texture_t *top, gs_texture_t *bottom, gs_texture_t *destination)
{
	if (!mixEffect || !destination || !top)
		return;
	effectPass(mixEffect, top, destination, true, [&] {
		gs_effect_set_texture(gs_effect_get_param_by_name(mixEffect, "bottom_image"), bottom);
		gs_effect_set_texture(gs_effect_get_param_by_name(mixEffect, "top_image"), top);
	});
}

void VTODrawPenCore::copyTexture(gs_texture_t *destination, gs_texture_t *source)
{
	if (!destination)
		return;
	if (!source)
		clearTexture(destination);
	else if (opacityEffect)
		// gs_copy_texture of a texture just rendered to read back stale
		// pixels on the OpenGL renderer (the batch blend lost its bottom).
		opacityPass(source, destination, 1.0f);
	else
		gs_copy_texture(destination, source);
}

void VTODrawPenCore::clearTexture(gs_texture_t *texture)
{
	if (!texture)
		return;
	gs_texture_t *previous = gs_get_render_target();
	gs_zstencil_t *previousZ = gs_get_zstencil_target();
	gs_projection_push();
	gs_set_render_target(texture, nullptr);
	vec4 transparent;
	vec4_zero(&transparent);
	gs_clear(GS_CLEAR_COLOR, &transparent, 1.0f, 0);
	gs_set_render_target(previous, previousZ);
	gs_projection_pop();
}
