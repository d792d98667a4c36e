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

} // namespace

OBSBasic::OBSBasic(QWidget *parent)
	: OBSMainWindow(parent),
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
