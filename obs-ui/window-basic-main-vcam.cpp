// Virtual camera control of the main window: start and stop through the
// horizontal output handler, restarts for a new content, and its events.

#include "window-basic-main.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "ui-validation.hpp"
#include "window-basic-main-output-handlers.hpp"
#include "window-basic-vcam-config.hpp"
#include "window-main-frame.hpp"

#include <QAction>
#include <QTimer>

namespace {

constexpr const char *k_module = "main/main-frame";

void log_vcam_config(const VCamConfig &config, bool starting)
{
	const char *verb = starting ? "Starting" : "Changing";
	// Just the name that belongs to the chosen kind is logged, and a kind outside these four logs
	// nothing.
	switch (config.type) {
	case VCamOutputKind::SceneOutput:
		blog(LOG_INFO, "%s Virtual Camera output to Scene : %s", verb, config.scene.c_str());
		break;
	case VCamOutputKind::SourceOutput:
		blog(LOG_INFO, "%s Virtual Camera output to Source : %s", verb, config.source.c_str());
		break;
	case VCamOutputKind::ProgramView:
		blog(LOG_INFO, "%s Virtual Camera output to Program", verb);
		break;
	case VCamOutputKind::PreviewOutput:
		blog(LOG_INFO, "%s Virtual Camera output to Preview", verb);
		break;
	default:
		break;
	}
}

} // namespace

bool OBSBasic::VirtualCamActive() const
{
	// A missing handler reads as "not active", so callers may ask before the outputs are set up.
	return outputHandler && outputHandler->horizontalHandler() &&
	       outputHandler->horizontalHandler()->VirtualCamActive();
}

void OBSBasic::StartVirtualCam()
{
	BasicOutputHandler *handler = outputHandler ? outputHandler->horizontalHandler() : nullptr;
	// Also refuses while disableOutputsRef is not zero. These early returns leave
	// restartingVirtualCam as it was, which is why RestartingVirtualCam clears it itself.
	if (!handler || VirtualCamActive() || disableOutputsRef)
		return;
	SaveProject();
	handler->StartVirtualCam();
	// The handler's start reports nothing here, so the state is asked again and the tip appears
	// only if the camera really runs.
	if (OBSMainFrame *frame = mainFrameApi(); VirtualCamActive() && frame)
		frame->showVirtualCameraTips(lookup_text("main.virtualcamera.guidetips"));
	restartingVirtualCam = false;
}

void OBSBasic::StopVirtualCam()
{
	if (OBSMainFrame *frame = mainFrameApi())
		frame->showVirtualCameraTips(QString());
	BasicOutputHandler *handler = outputHandler ? outputHandler->horizontalHandler() : nullptr;
	if (!handler)
		return;
	SaveProject();
	if (VirtualCamActive())
		handler->StopVirtualCam();
	// Runs even if the camera was not active. OnVirtualCamStop calls it too, and
	// outputsInactiveFlag makes the repeat harmless once all outputs are idle.
	OnDeactivate();
}

void OBSBasic::VirtualCamActionTriggered()
{
	if (!outputHandler || !outputHandler->horizontalHandler()) {
		log_info(false, k_module, __FILE__, __LINE__, "%s requested; not available yet",
			 "OBSBasic::VirtualCamActionTriggered");
		return;
	}
	if (!vcamEnabled) {
		alert_warning(this, lookup_text("Alert.Title"), lookup_text("main.virtualcamera.unavailable"));
		return;
	}
	// Stopping asks nothing; only a start needs the confirmation about missing sources.
	if (VirtualCamActive()) {
		StopVirtualCam();
	} else if (UIValidation::NoSourcesConfirmation(this)) {
		StartVirtualCam();
	} else if (auto *action = qobject_cast<QAction *>(sender())) {
		// A checkable action has already switched itself on by the time it reports the click, so a
		// declined start must switch it back. The sender is null when this is called directly.
		action->setChecked(false);
	}
}

void OBSBasic::OpenVirtualCamConfig()
{
	// The dialog lives on the stack and exec() blocks until it closes, so both connections end
	// with it. One signal changes the content in place, the other goes through a full stop and
	// start.
	OBSBasicVCamConfig dialog(virtualCamConfig, VirtualCamActive(), this);
	connect(&dialog, &OBSBasicVCamConfig::Accepted, this, &OBSBasic::UpdateVirtualCamConfig);
	connect(&dialog, &OBSBasicVCamConfig::AcceptedAndRestart, this, &OBSBasic::RestartVirtualCam);
	dialog.exec();
}

void OBSBasic::UpdateVirtualCamConfig(const VCamConfig &config)
{
	virtualCamConfig = config;
	if (BasicOutputHandler *handler = outputHandler ? outputHandler->horizontalHandler() : nullptr)
		handler->BuildVirtualCamScene();
	log_vcam_config(config, false);
}

void OBSBasic::RestartVirtualCam(const VCamConfig &config)
{
	// The flag must be up before the stop, because OnVirtualCamStop reads it to decide whether to
	// start again. The new configuration can follow the stop, as the restart waits for a timer and
	// finds it stored by then.
	restartingVirtualCam = true;
	StopVirtualCam();
	virtualCamConfig = config;
}

void OBSBasic::RestartingVirtualCam()
{
	// If the user starts the camera during the 100 ms wait, StartVirtualCam has cleared the flag
	// and this late call does nothing.
	if (!restartingVirtualCam)
		return;
	if (BasicOutputHandler *handler = outputHandler ? outputHandler->horizontalHandler() : nullptr)
		handler->BuildVirtualCamScene();
	StartVirtualCam();
	// Needed when StartVirtualCam returned early: a flag left up would make the next ordinary stop
	// start the camera again.
	restartingVirtualCam = false;
}

void OBSBasic::OnVirtualCamStart()
{
	emit OutputEventReceived(QStringLiteral("OnVirtualCamStart"), {});
	emit VirtualCamStarted();
	if (sysTrayVirtualCam)
		sysTrayVirtualCam->setText(lookup_text("Basic.Main.StopVirtualCam"));
	OnEvent(OBS_FRONTEND_EVENT_VIRTUALCAM_STARTED);
	OnActivate();
	if (OBSMainFrame *frame = mainFrameApi())
		frame->updateSideBarButtonShowMode(9, true);
	blog(LOG_INFO, "==== Virtual Camera Start ==========================================");
}

void OBSBasic::OnVirtualCamStop(int code)
{
	// The code is passed on but not examined, so a requested restart follows whatever the stop
	// reported.
	emit OutputEventReceived(QStringLiteral("OnVirtualCamStop"), {code});
	emit VirtualCamStopped();
	if (sysTrayVirtualCam)
		sysTrayVirtualCam->setText(lookup_text("Basic.Main.StartVirtualCam"));
	OnEvent(OBS_FRONTEND_EVENT_VIRTUALCAM_STOPPED);
	blog(LOG_INFO, "==== Virtual Camera Stop ===========================================");
	OnDeactivate();
	if (OBSMainFrame *frame = mainFrameApi())
		frame->updateSideBarButtonShowMode(9, false);
	// With this window as its context, the timer is dropped if the window is destroyed first.
	if (restartingVirtualCam)
		QTimer::singleShot(100, this, [this] {
			log_info(false, k_module, __FILE__, __LINE__, "RestartingVirtualCam");
			RestartingVirtualCam();
		});
}
