#include "window-basic-main.hpp"

#include "obs-app.hpp"
#include "ui_OBSBasic.h"

#include "VTOMainView.h"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/frontend-callbacks.hpp"
#include "log/log-wrappers.hpp"
#include "windows/dll-load-blocking.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOViews.h>

#include <obs-nix-platform.h>
#include <util/profiler.hpp>

#include <QCloseEvent>
#include <QDir>
#include <QThread>

namespace {

constexpr const char *k_module = "main/main-frame";

constexpr uint32_t k_base_width = 1280;
constexpr uint32_t k_base_height = 720;
constexpr uint32_t k_fps = 30;
constexpr uint32_t k_sample_rate = 48000;

const char *video_error_text(int code)
{
	switch (code) {
	case OBS_VIDEO_NOT_SUPPORTED:
		return "not supported";
	case OBS_VIDEO_INVALID_PARAM:
		return "invalid parameter";
	case OBS_VIDEO_CURRENTLY_ACTIVE:
		return "currently active";
	case OBS_VIDEO_MODULE_NOT_FOUND:
		return "graphics module not found";
	default:
		return "failed";
	}
}

// The studio's own modules sit in the run folder beside the program's.
vto_module_folder product_module_folder()
{
	const QString base = QDir::cleanPath(vto_get_app_dir() + QStringLiteral("/../.."));
	return {(base + QStringLiteral("/velto-plugins/64bit")).toStdString(),
		(base + QStringLiteral("/data/velto-plugins/%module%")).toStdString()};
}

} // namespace

OBSBasic::OBSBasic(QWidget *parent)
	: QMainWindow(parent),
	  ui(std::make_unique<Ui::OBSBasic>()),
	  mainFrame(qobject_cast<VTOMainView *>(parent))
{
	setObjectName(QStringLiteral("OBSBasic"));

	// A sub-window of the main frame, which owns the title bar and the close.
	setWindowFlags(Qt::SubWindow);
	setAttribute(Qt::WA_NativeWindow);
	setAcceptDrops(true);
	setContextMenuPolicy(Qt::CustomContextMenu);

	api = CreateFrontendCallbacks(this);

	ui->setupUi(this);
	// The main frame shows its own status bar.
	ui->previewDisabledWidget->hide();
	ui->statusbar->hide();
}

OBSBasic::~OBSBasic()
{
	// Plug-ins calling in after this must get empty answers, not a dead window.
	DestroyFrontendCallbacks(api);
	api = nullptr;
}

VTOMainView *OBSBasic::MainFrame() const
{
	return mainFrame.data();
}

int OBSBasic::ResetVideo()
{
	ProfileScope("OBSBasic::ResetVideo");

	// libobs-opengl needs a display to draw on.
	if (!obs_get_nix_platform_display()) {
		log_info(false, k_module, __FILE__, __LINE__, "no display: the engine runs without video");
		return OBS_VIDEO_SUCCESS;
	}

	obs_video_info ovi = {};
	ovi.graphics_module = App()->RendererModule();
	ovi.fps_num = k_fps;
	ovi.fps_den = 1;
	ovi.base_width = k_base_width;
	ovi.base_height = k_base_height;
	ovi.output_width = k_base_width;
	ovi.output_height = k_base_height;
	ovi.output_format = VIDEO_FORMAT_NV12;
	ovi.colorspace = VIDEO_CS_709;
	ovi.range = VIDEO_RANGE_PARTIAL;
	ovi.adapter = 0;
	ovi.gpu_conversion = true;
	ovi.scale_type = OBS_SCALE_BICUBIC;
	return obs_reset_video(&ovi);
}

bool OBSBasic::ResetAudio()
{
	obs_audio_info ai = {};
	ai.samples_per_sec = k_sample_rate;
	ai.speakers = SPEAKERS_STEREO;
	return obs_reset_audio(&ai);
}

void OBSBasic::LoadModules()
{
	ProfileScope("OBSBasic::LoadModules");

	vto_module_load_options options;
	options.folders.push_back(product_module_folder());
	options.filter = [](const char *bin_path) { return !dll_load_blocked(bin_path); };
	moduleLoadResult = vto_load_modules(options);

	log_info(false, k_module, __FILE__, __LINE__, "modules loaded: %d, refused: %d",
		 static_cast<int>(moduleLoadResult.loaded.size()), static_cast<int>(moduleLoadResult.refused.size()));
}

bool OBSBasic::OBSInit()
{
	ProfileScope("OBSBasic::OBSInit");

	const int video = ResetVideo();
	if (video != OBS_VIDEO_SUCCESS) {
		log_error(false, k_module, __FILE__, __LINE__, "failed to reset video: %s (%d)", video_error_text(video),
			  video);
		return false;
	}
	if (!ResetAudio()) {
		log_error(false, k_module, __FILE__, __LINE__, "failed to reset audio");
		return false;
	}
	LoadModules();
	EndStartupDeferral();

	QWidget *top = mainFrame ? static_cast<QWidget *>(mainFrame.data()) : this;
	top->show();
	return true;
}

void OBSBasic::OnMainViewClose(QCloseEvent *event)
{
	if (closing) {
		log_warn(false, k_module, __FILE__, __LINE__, "main view close has been called.");
		return;
	}
	closing = true;
	// Nothing may be saved while the scene data is torn down.
	++saveDeferCount;
	vto_set_main_window_closing(true);
	log_info(false, k_module, __FILE__, __LINE__,
		 "==== Shutting down ==================================================");

	{
		std::lock_guard lock(currentSceneMutex);
		currentScene = nullptr;
	}
	event->accept();
}

OBSSceneAutoRelease OBSBasic::GetCurrentScene()
{
	std::lock_guard lock(currentSceneMutex);
	OBSSourceAutoRelease source = obs_weak_source_get_source(currentScene);
	obs_scene_t *scene = obs_scene_from_source(source);
	return OBSSceneAutoRelease(scene ? obs_scene_get_ref(scene) : nullptr);
}

void OBSBasic::SetCurrentScene(obs_scene_t *scene)
{
	OBSWeakSourceAutoRelease next = obs_source_get_weak_source(obs_scene_get_source(scene));
	OBSWeakSource previous;
	{
		std::lock_guard lock(currentSceneMutex);
		previous = std::move(currentScene);
		currentScene = next.Get();
	}
	// `previous` is released outside the lock: a release may run libobs code.
}

void OBSBasic::OnEvent(obs_frontend_event event)
{
	if (api)
		api->dispatchEvent(event);
}

bool OBSBasic::queuedToMainThread(void (OBSBasic::*slot)())
{
	if (QThread::currentThread() == thread())
		return false;
	QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection);
	return true;
}

void OBSBasic::DeferSaveBegin()
{
	if (queuedToMainThread(&OBSBasic::DeferSaveBegin))
		return;
	++saveDeferCount;
}

void OBSBasic::DeferSaveEnd()
{
	if (queuedToMainThread(&OBSBasic::DeferSaveEnd))
		return;
	if (saveDeferCount <= 0) {
		log_warn(false, k_module, __FILE__, __LINE__, "save deferral ended without a beginning");
		return;
	}
	if (--saveDeferCount == 0)
		SaveProject();
}

void OBSBasic::EndStartupDeferral()
{
	if (saveDeferCount > 0)
		--saveDeferCount;
}

void OBSBasic::SaveProject()
{
	if (queuedToMainThread(&OBSBasic::SaveProject))
		return;
	if (saveDeferCount != 0)
		return;
	projectDirty = true;
	// Queued: a burst of requests in one turn of the loop writes once.
	QMetaObject::invokeMethod(this, &OBSBasic::SaveProjectDeferred, Qt::QueuedConnection);
}

void OBSBasic::SaveProjectImmediately()
{
	if (queuedToMainThread(&OBSBasic::SaveProjectImmediately))
		return;
	if (saveDeferCount != 0)
		return;
	projectDirty = true;
	SaveProjectDeferred();
}

void OBSBasic::SaveProjectDeferred()
{
	// A deferral begun after the request was queued wins over it.
	if (!projectDirty || saveDeferCount != 0)
		return;
	projectDirty = false;
	SaveProjectNow();
}

void OBSBasic::SaveProjectNow()
{
	// Writing the scene collection comes with the collection itself.
	++projectSaves;
	log_info(false, k_module, __FILE__, __LINE__, "project saved (%d)", projectSaves);
}
