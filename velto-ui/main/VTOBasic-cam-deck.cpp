// The camera app from the main window: its start or install offer, and the
// side-bar button 13 that follows whether it runs.

#include "VTOBasic.h"
#include "app-access.hpp"

#include "CheckCamProcessWorker.h"
#include "VTOMainView.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"

#include <host-api/cam-deck.h>
#include <host-api/settings.h>
#include <host-api/window-config.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <optional>

namespace {

constexpr const char *k_cam_deck_module = "main/camDeck";
std::optional<bool> g_cam_deck_installed_for_testing;

} // namespace

bool VTOBasic::CheckCamDeckInstalled(QString &program)
{
	if (g_cam_deck_installed_for_testing)
		return *g_cam_deck_installed_for_testing;
	return vto_cam_deck_program_of(global_config(), program);
}

void VTOBasic::setCamDeckInstalledForTesting(std::optional<bool> installed)
{
	g_cam_deck_installed_for_testing = installed;
}

void VTOBasic::ShowInstallCamDeckTips(QWidget *parent, const QString &title, const QString &content,
				      const QString &okTip, const QString &cancelTip)
{
	const bool korean = vto_velto_get_locale().compare(QLatin1String("ko-KR"), Qt::CaseInsensitive) == 0;
	const QUrl page(vto::settings::camDeckProductUrl(korean), QUrl::StrictMode);
	const bool web =
		page.isValid() && (page.scheme() == QLatin1String("http") || page.scheme() == QLatin1String("https"));
	// The camera app has no Linux build: without a page to get it from, the
	// user is told at once what the virtual camera needs here, not offered
	// an install that cannot happen.
	if (!web) {
		log_warn(false, k_cam_deck_module, __FILE__, __LINE__,
			 "the camera app's product page is not configured as a web address; no install offered");
		VTOAlertView::information(parent, title, lookup_text("Main.cam.install.linux"));
		return;
	}
	const VTOAlertView::Button answer = VTOAlertView::question(
		parent, title, content, {{QDialogButtonBox::Ok, okTip}, {QDialogButtonBox::Cancel, cancelTip}});
	if (answer != QDialogButtonBox::Ok || QDesktopServices::openUrl(page))
		return;
	VTOAlertView::information(parent, title, lookup_text("Main.cam.install.linux"));
}

void VTOBasic::OnCamDeckClicked(const QStringList &arguments, QWidget *parent)
{
	QString program;
	if (!CheckCamDeckInstalled(program)) {
		ShowInstallCamDeckTips(parent, lookup_text("Alert.Title"), lookup_text("Main.Install.Cam.Deck"),
				       lookup_text("Main.cam.install.now"), lookup_text("OK"));
		return;
	}
	VTOMainView *frame = getMainView();
	vto_process_t *process = vto_process_create(program, arguments, QString(), true);
	if (!process) {
		log_error(false, k_cam_deck_module, __FILE__, __LINE__, "create cam process failed, error: %d",
			  vto_last_error());
		if (frame)
			frame->updateSideBarButtonShowMode(WindowConfigEnum::CameraAppConfig, false);
		return;
	}
	camDeckProcess = vto_process_id(process);
	// The app runs on by itself; only the watcher follows it from here.
	vto_process_destroy(process);
	camDeckProcess = 0;
	if (frame)
		frame->updateSideBarButtonShowMode(WindowConfigEnum::CameraAppConfig, true);
	startCamProcessCheck(QString::fromLatin1(k_cam_deck_process_name));
	// An app that ends before the first poll would otherwise keep the mark.
	QMetaObject::invokeMethod(camProcessWorker, "TakeAsRunning", Qt::QueuedConnection);
	log_ex(false, VTO_LOG_INFO, k_cam_deck_module, __FILE__, __LINE__, {{"toolUsage", "CamDeck"}},
	       "call open cam deck success");
}

void VTOBasic::startCamProcessCheck(const QString &processName)
{
	if (camProcessWorker)
		return;
	auto *worker = new CheckCamProcessWorker;
	camProcessWorker = worker;
	connect(
		worker, &CheckCamProcessWorker::checkFinished, this,
		[this](bool isExisted) {
			if (VTOMainView *frame = getMainView())
				frame->updateSideBarButtonShowMode(WindowConfigEnum::CameraAppConfig, isExisted);
		},
		Qt::QueuedConnection);
	worker->moveToThread(&workerThread);
	workerThread.start(QThread::InheritPriority);
	QMetaObject::invokeMethod(worker, "CheckCamProcessIsExisted", Qt::QueuedConnection,
				  Q_ARG(const QString &, processName));
}

void VTOBasic::checkCamDeckRunning()
{
	startCamProcessCheck(QString::fromLatin1(k_cam_deck_process_name));
}

void VTOBasic::stopCamProcessCheck()
{
	if (camProcessWorker) {
		camProcessWorker->deleteLater();
		camProcessWorker = nullptr;
	}
	if (workerThread.isRunning()) {
		workerThread.quit();
		workerThread.wait();
	}
}
