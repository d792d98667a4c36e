#include "screenshot-obj.hpp"
#include "app-access.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "output-file-names.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"

#include <host-api/toast.h>
#include <libobs-vto/vertical-canvas.h>
#include <platform/jpegxr-file.h>
#include <platform/linux-platform.h>

#include <graphics/graphics.h>
#include <graphics/vec4.h>
#include <util/config-file.h>

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

#include <cstring>

namespace {

constexpr const char *k_screenshotModule = "main/screenshot";
constexpr int k_screenshotToastMs = 5000;
constexpr const char *k_screenshotDefaultFormat = "%CCYY-%MM-%DD %hh-%mm-%ss";

OBSBasic *screenshot_main_window(const QPointer<OBSBasic> &given)
{
	if (given)
		return given.data();
	return main_window();
}

const char *screenshot_text(config_t *config, const char *section, const char *key)
{
	const char *text = config_get_string(config, section, key);
	return text ? text : "";
}

} // namespace

ScreenshotObj::ScreenshotObj(obs_source_t *source) : ofSource(source != nullptr)
{
	if (source) {
		OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(source);
		weakSource = weak.Get();
	}
}

ScreenshotObj::~ScreenshotObj()
{
	// The tick goes first: the removal waits for a tick loop under way, whose
	// turn of this shot would draw into the pictures destroyed here.
	obs_remove_tick_callback(&ScreenshotObj::tick, this);
	obs_enter_graphics();
	gs_stagesurface_destroy(stagesurf);
	gs_texrender_destroy(texrender);
	stagesurf = nullptr;
	texrender = nullptr;
	obs_leave_graphics();

	if (th.joinable()) {
		th.join();
		// Only a file on disk is announced: a failed save was logged and
		// leaves the last path as it was.
		OBSBasic *main = screenshot_main_window(mainWindow);
		if (notifyMainWindow && cx && cy && written && main) {
			const QString saved = QString::fromStdString(path);
			vto_toast_message(vto_toast_info_type(3),
					  lookup_text("Basic.StatusBar.ScreenshotSavedTo").arg(saved),
					  k_screenshotToastMs);
			main->SetLastScreenshotPath(path);
			main->OnEvent(OBS_FRONTEND_EVENT_SCREENSHOT_TAKEN);
		}
	}
}

void ScreenshotObj::Begin(bool notify)
{
	notifyMainWindow = notify;
	obs_add_tick_callback(&ScreenshotObj::tick, this);
}

// Engine ticks, on the graphics thread: render, download and copy fall on
// three ticks in a row, so the GPU has finished each step before the next.
void ScreenshotObj::tick(void *param, float)
{
	auto *self = static_cast<ScreenshotObj *>(param);
	if (self->stage == 3)
		return;

	if (self->stage == 0) {
		obs_enter_graphics();
		const bool going = self->renderStage();
		obs_leave_graphics();
		if (!going)
			return; // `self` may be gone already
		self->stage = 1;
		return;
	}

	obs_enter_graphics();
	if (self->stage == 1) {
		self->downloadStage();
		obs_leave_graphics();
		self->stage = 2;
		return;
	}
	self->copyStage();
	// The pixels are in memory: the GPU side is not needed while writing.
	gs_stagesurface_destroy(self->stagesurf);
	gs_texrender_destroy(self->texrender);
	self->stagesurf = nullptr;
	self->texrender = nullptr;
	obs_leave_graphics();
	self->stage = 3;
	obs_remove_tick_callback(&ScreenshotObj::tick, self);
	QMetaObject::invokeMethod(self, "Save", Qt::AutoConnection);
}

bool ScreenshotObj::renderStage()
{
	OBSSourceAutoRelease source = obs_weak_source_get_source(weakSource);
	if (ofSource && !source) {
		fail("Screenshot failed: the source is gone");
		return false;
	}

	if (source) {
		cx = vertical ? vto_source_get_vertical_width(source) : obs_source_get_width(source);
		cy = vertical ? vto_source_get_vertical_height(source) : obs_source_get_height(source);
	} else {
		obs_video_info ovi = {};
		if (vertical ? vto_get_vertical_video_info(&ovi) : obs_get_video_info(&ovi)) {
			cx = ovi.base_width;
			cy = ovi.base_height;
		}
	}
	if (!cx || !cy) {
		fail("Cannot screenshot, invalid target size");
		return false;
	}

	// The whole output counts as sRGB, as libobs answers for no source.
	gs_color_space space = source ? obs_source_get_color_space(source, 0, nullptr) : GS_CS_SRGB;
	gs_color_format format = GS_RGBA;
	if (space == GS_CS_SRGB_16F || space == GS_CS_709_SCRGB) {
		format = GS_RGBA16F;
	} else if (space == GS_CS_709_EXTENDED) {
		format = GS_RGBA16F;
		space = GS_CS_709_SCRGB;
	}

	texrender = gs_texrender_create(format, GS_ZS_NONE);
	stagesurf = gs_stagesurface_create(cx, cy, format);
	if (!texrender || !stagesurf || !gs_texrender_begin_with_color_space(texrender, cx, cy, space)) {
		// Nothing drawn: without a surface the copy finds no picture and
		// the save fails (logged) rather than writing an empty file.
		gs_stagesurface_destroy(stagesurf);
		stagesurf = nullptr;
		return true;
	}

	vec4 zero;
	vec4_zero(&zero);
	gs_clear(GS_CLEAR_COLOR, &zero, 0.0f, 0);
	gs_ortho(0.0f, float(cx), 0.0f, float(cy), -100.0f, 100.0f);
	gs_blend_state_push();
	gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
	if (source) {
		obs_source_inc_showing(source);
		if (vertical)
			vto_source_video_render_vertical(source);
		else
			vto_source_video_render_landscape(source);
		obs_source_dec_showing(source);
	} else if (vertical) {
		vto_render_vertical_main_texture();
	} else {
		obs_render_main_texture();
	}
	gs_blend_state_pop();
	gs_texrender_end(texrender);
	return true;
}

void ScreenshotObj::downloadStage()
{
	if (texrender && stagesurf)
		gs_stage_texture(stagesurf, gs_texrender_get_texture(texrender));
}

void ScreenshotObj::copyStage()
{
	uint8_t *data = nullptr;
	uint32_t linesize = 0;
	if (!stagesurf || !gs_stagesurface_map(stagesurf, &data, &linesize))
		return;
	if (gs_stagesurface_get_color_format(stagesurf) == GS_RGBA16F) {
		const size_t row = size_t(cx) * 8;
		halfBytes.reserve(row * cy);
		for (uint32_t y = 0; y < cy; ++y) {
			const uint8_t *line = data + size_t(y) * linesize;
			halfBytes.insert(halfBytes.end(), line, line + row);
		}
	} else {
		image = QImage(int(cx), int(cy), QImage::Format_RGBX8888);
		const size_t row = size_t(image.bytesPerLine());
		for (uint32_t y = 0; y < cy; ++y)
			std::memcpy(image.scanLine(int(y)), data + size_t(y) * linesize, row);
	}
	gs_stagesurface_unmap(stagesurf);
}

// Ends the shot without a file (graphics thread). Listeners still hear the
// end, so a dialog waiting for it can let the user try again.
void ScreenshotObj::fail(const char *message)
{
	log_warn(false, k_screenshotModule, __FILE__, __LINE__, "%s", message);
	stage = 3;
	obs_remove_tick_callback(&ScreenshotObj::tick, this);
	emit Finished(QString());
	deleteLater();
}

void ScreenshotObj::Save()
{
	OBSBasic *main = screenshot_main_window(mainWindow);
	config_t *config = main ? main->ProfileConfig() : nullptr;

	std::string folder;
	std::string format = k_screenshotDefaultFormat;
	bool noSpace = false;
	bool overwrite = false;
	if (config) {
		if (std::strcmp(screenshot_text(config, "Output", "Mode"), "Advanced") == 0)
			folder = screenshot_text(
				config, "AdvOut",
				std::strcmp(screenshot_text(config, "AdvOut", "RecType"), "Standard") == 0
					? "RecFilePath"
					: "FFFilePath");
		else
			folder = screenshot_text(config, "SimpleOutput", "FilePath");
		noSpace = config_get_bool(config, "SimpleOutput", "FileNameWithoutSpace");
		overwrite = config_get_bool(config, "Output", "OverwriteIfExists");
		if (const char *own = config_get_string(config, "Output", "FilenameFormatting"); own && *own)
			format = own;
	} else {
		// No profile (a snapshot without the studio's window): the videos folder.
		folder = vto::platform::videosFolder();
		QDir().mkpath(QString::fromStdString(folder));
	}

	const char *extension = halfBytes.empty() ? "png" : "jxr";
	const std::string nameFormat = apply_filename_format(format, "Screenshot", "");
	// An unusable folder has been told to the user here; the save then fails.
	path = build_output_filename(folder, extension, noSpace, overwrite, nameFormat.c_str());

	th = std::thread([this] { writeFile(); });
}

// The writing thread.
void ScreenshotObj::writeFile()
{
	bool ok = false;
	if (path.empty()) {
		// build_output_filename has reported the folder.
	} else if (halfBytes.empty()) {
		ok = !image.isNull() && image.save(QString::fromStdString(path));
	} else {
		ok = vto::platform::writeJpegXrRgbaHalf(path, cx, cy, halfBytes);
	}

	if (ok)
		log_info(false, k_screenshotModule, __FILE__, __LINE__, "Saved screenshot to '%s'", path.c_str());
	else if (!path.empty())
		log_warn(false, k_screenshotModule, __FILE__, __LINE__, "Could not save screenshot to '%s'%s",
			 path.c_str(), image.isNull() && halfBytes.empty() ? " (no picture was copied)" : "");
	else
		log_warn(false, k_screenshotModule, __FILE__, __LINE__,
			 "Could not save screenshot: the recording folder cannot be used");

	written = ok;
	emit Finished(ok ? QString::fromStdString(path) : QString());
	deleteLater();
}
