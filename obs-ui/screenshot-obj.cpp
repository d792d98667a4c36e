#include "screenshot-obj.hpp"

#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include "log/log-wrappers.hpp"

#include <platform/linux-platform.h>

#include <graphics/graphics.h>
#include <graphics/vec4.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QThreadPool>

namespace {

constexpr const char *k_screenshotModule = "main/screenshot";

// Renders the source at its size into RGBA pixels; a null image when the
// source has no size or the GPU refused.
QImage screenshot_render_source(obs_source_t *source)
{
	const uint32_t cx = obs_source_get_base_width(source);
	const uint32_t cy = obs_source_get_base_height(source);
	if (!cx || !cy)
		return {};
	QImage image;
	obs_enter_graphics();
	gs_texrender_t *texrender = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_stagesurf_t *stage = gs_stagesurface_create(cx, cy, GS_RGBA);
	if (texrender && stage && gs_texrender_begin(texrender, cx, cy)) {
		vec4 clear;
		vec4_zero(&clear);
		gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
		gs_ortho(0.0f, float(cx), 0.0f, float(cy), -100.0f, 100.0f);
		gs_blend_state_push();
		gs_blend_function(GS_BLEND_ONE, GS_BLEND_ZERO);
		obs_source_video_render(source);
		gs_blend_state_pop();
		gs_texrender_end(texrender);

		gs_stage_texture(stage, gs_texrender_get_texture(texrender));
		uint8_t *data = nullptr;
		uint32_t linesize = 0;
		if (gs_stagesurface_map(stage, &data, &linesize)) {
			image = QImage(int(cx), int(cy), QImage::Format_RGBA8888);
			for (uint32_t y = 0; y < cy; ++y)
				memcpy(image.scanLine(int(y)), data + size_t(y) * linesize, size_t(cx) * 4);
			gs_stagesurface_unmap(stage);
		}
	}
	gs_stagesurface_destroy(stage);
	gs_texrender_destroy(texrender);
	obs_leave_graphics();
	return image;
}

// A name not taken yet in the folder.
QString screenshot_free_path(const QString &folder)
{
	// TODO(ScreenshotObj): the name follows "Output" / "FilenameFormatting" with the "Screenshot" suffix, "FileNameWithoutSpace" and "OverwriteIfExists"; HDR frames are saved as JXR; front-end event 40 follows the save.
	const QString stem = QStringLiteral("Screenshot %1")
				     .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")));
	const QDir dir(folder);
	QString path = dir.filePath(stem + QStringLiteral(".png"));
	for (int n = 2; QFileInfo::exists(path); ++n)
		path = dir.filePath(QStringLiteral("%1 (%2).png").arg(stem).arg(n));
	return path;
}

} // namespace

struct ScreenshotObj::State {
	obs_weak_source_t *weak = nullptr;
	QPointer<ScreenshotObj> owner;
	~State() { obs_weak_source_release(weak); }
};

ScreenshotObj::ScreenshotObj(obs_source_t *source) : state(std::make_shared<State>())
{
	state->weak = obs_source_get_weak_source(source);
	state->owner = this;
}

ScreenshotObj::~ScreenshotObj() = default;

QString ScreenshotObj::folder()
{
	if (auto *app = qobject_cast<OBSApp *>(QCoreApplication::instance())) {
		if (OBSBasic *main = app->GetMainWindow()) {
			const std::string path = main->GetRecordingPath();
			if (!path.empty())
				return QString::fromStdString(path);
		}
	}
	return QString::fromStdString(vto::platform::videosFolder());
}

void ScreenshotObj::Start()
{
	// The task holds the state, not this object, which may go first.
	obs_queue_task(OBS_TASK_GRAPHICS, &ScreenshotObj::renderTask, new std::shared_ptr<State>(state), false);
}

void ScreenshotObj::renderTask(void *param)
{
	std::shared_ptr<State> shared = std::move(*static_cast<std::shared_ptr<State> *>(param));
	delete static_cast<std::shared_ptr<State> *>(param);
	QImage image;
	if (obs_source_t *source = obs_weak_source_get_source(shared->weak)) {
		image = screenshot_render_source(source);
		obs_source_release(source);
	}
	QMetaObject::invokeMethod(
		QCoreApplication::instance(),
		[shared, image] {
			if (shared->owner)
				shared->owner->onImage(image);
		},
		Qt::QueuedConnection);
}

void ScreenshotObj::onImage(const QImage &image)
{
	if (image.isNull()) {
		log_warn(false, k_screenshotModule, __FILE__, __LINE__,
			 "Screenshot failed: the source had no picture or is gone");
		emit Finished(QString());
		return;
	}
	const QString dir = folder();
	std::shared_ptr<State> shared = state;
	QThreadPool::globalInstance()->start([shared, image, dir] {
		QString path;
		if (QDir().mkpath(dir)) {
			path = screenshot_free_path(dir);
			if (!image.save(path, "PNG"))
				path.clear();
		}
		if (path.isEmpty())
			log_warn(false, k_screenshotModule, __FILE__, __LINE__, "Screenshot could not be saved in '%s'",
				 dir.toUtf8().constData());
		else
			log_info(false, k_screenshotModule, __FILE__, __LINE__, "Saved screenshot to '%s'",
				 path.toUtf8().constData());
		QMetaObject::invokeMethod(
			QCoreApplication::instance(),
			[shared, path] {
				if (shared->owner)
					emit shared->owner->Finished(path);
			},
			Qt::QueuedConnection);
	});
}
