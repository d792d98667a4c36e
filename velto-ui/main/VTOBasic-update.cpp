// The outcome of the latest update check, the update dialog and the
// hand-over to the installer download of the login window.

#include "VTOBasic.h"

#include "VTOMainView.h"
#include "VTONewIconActionWidget.h"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTONoticeView.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/main-window-services.hpp"
#include "obs-app.hpp"
#include "velto-login/VTOLoginCommon.h"
#include "velto-login/VTOLoginDataHandler.h"
#include "velto-login/VTOLoginMainView.h"

#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOViews.h>

#include <QDialogButtonBox>

namespace {

constexpr const char *k_module = "main/update";
constexpr const char *k_menu_module = "main/main-menu";
constexpr int k_update_available = 1;
constexpr int k_update_none = 2;
constexpr int k_update_failed = 3;
// The login window's download page: the new installer was started (200) or
// the user cancelled (201).
constexpr int k_installer_started = 200;
constexpr int k_download_cancelled = 201;

const char *text_of(bool value)
{
	return value ? "true" : "false";
}

QString put_off_version()
{
	return readUpdateMessageInfo({QStringLiteral("UpdateNextVersionInfo"), QStringLiteral("UpdateVersion")})
		.value(QStringLiteral("UpdateNextVersionInfo"))
		.toString();
}

} // namespace

int VTOBasic::updateResultOfHostCode(int code)
{
	switch (code) {
	case VTO_CHECK_UPDATE_FAILED:
		return k_update_failed;
	case VTO_CHECK_UPDATE_CANCELED:
		return 4;
	case VTO_CHECK_UPDATE_AVAILABLE:
		return k_update_available;
	case VTO_CHECK_UPDATE_NONE:
		return k_update_none;
	default:
		return k_update_failed;
	}
}

void VTOBasic::checkAppUpdate()
{
	if (m_checkingUpdate)
		return;
	m_checkUpdateResult = k_update_failed;
	m_checkingUpdate = true;
	m_updateForceUpdate = false;
	m_updateVersion.clear();
	m_updateFileUrl.clear();
	m_updateInfoUrl.clear();
	VTOErrorHandler::RetData error;
	RUZOriravAPI *api = getApi();
	const int code = api ? api->vto_check_app_update(m_updateForceUpdate, m_updateVersion, m_updateFileUrl,
							 m_updateInfoUrl, error)
			     : VTO_CHECK_UPDATE_FAILED;
	if (vto_get_app_exiting())
		return;
	m_checkUpdateResult = updateResultOfHostCode(code);
	const QByteArray version = m_updateVersion.toUtf8();
	const QByteArray file = m_updateFileUrl.toUtf8();
	const QByteArray info = m_updateInfoUrl.toUtf8();
	log_info(false, k_module, __FILE__, __LINE__,
		 "main view get check update result, m_updateForceUpdate is %s , m_updateVersion is %s , "
		 "m_updateFileUrl is %s , m_updateInfoUrl is %s , m_checkUpdateResult is %d",
		 text_of(m_updateForceUpdate), version.constData(), file.constData(), info.constData(),
		 m_checkUpdateResult);
	applyUpdateCheckResult(error);
	m_checkingUpdate = false;
}

int VTOBasic::getCheckUpdateResult() const
{
	return m_checkUpdateResult;
}

bool VTOBasic::isForceUpdate() const
{
	return m_updateForceUpdate;
}

void VTOBasic::applyUpdateCheckResult(VTOErrorHandler::RetData &error)
{
	VTOMainView *frame = getMainView();
	const bool visible = frame && frame->isVisible();
	// A studio on its way out has nobody to answer: an alert opened now
	// would hold its close for good.
	const bool leaving = exitForSignal || vto_is_main_window_closing();
	if (visible && !leaving && m_checkUpdateResult == k_update_failed && !error.alertMsg.isEmpty())
		VTOErrorHandler::instance()->directShowAlert(error, frame);
	if (vto_get_app_exiting())
		return;
	const bool available = m_checkUpdateResult == k_update_available;
	if (updateActionWidget)
		updateActionWidget->setBadgeVisible(available);
	if (frame)
		frame->setLogoUpdateVisible(available);
}

bool VTOBasic::isUpdatePutOff() const
{
	return !m_updateForceUpdate && put_off_version() == m_updateVersion;
}

bool VTOBasic::showUpdateView(QWidget *parent)
{
	if (m_showingUpdateView) {
		emit sigUpdateUrlChanged(m_updateInfoUrl);
		return false;
	}
	m_showingUpdateView = true;
	if (!parent || !parent->isVisible())
		parent = getMainView();
	RUZOriravAPI *api = getApi();
	const bool now = api && api->vto_show_update_info_view(m_updateForceUpdate, m_updateVersion, m_updateFileUrl,
							       m_updateInfoUrl, true, parent);
	log_info(false, k_module, __FILE__, __LINE__, "UPDATE STATUS: save the updateResult value is %s", text_of(now));
	if (!now)
		writeUpdateMessageInfo({{QStringLiteral("UpdateNextVersionInfo"), m_updateVersion}});
	m_showingUpdateView = false;
	return now;
}

void VTOBasic::offerPolledUpdate()
{
	const bool putOff = isUpdatePutOff();
	RUZOriravAPI *api = getApi();
	const bool outputActive = api && api->vto_is_without_third_output_actived();
	log_info(false, k_menu_module, __FILE__, __LINE__,
		 "checkForceUpdateApp, isShowUpdate = %s, isOutputActived = %s, isForceUpdate = %s", text_of(!putOff),
		 text_of(outputActive), text_of(m_updateForceUpdate));
	if (m_checkUpdateResult != k_update_available || putOff || outputActive)
		return;
	log_info(false, k_menu_module, __FILE__, __LINE__, "show update view ");
	if (showUpdateView(this))
		startDownloading(m_updateForceUpdate);
}

void VTOBasic::loadLauncherUpdateData()
{
	const VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
	m_checkUpdateResult = handler->getUpdateResult();
	m_updateForceUpdate = handler->isForceUpdate();
	m_updateVersion = handler->getUpdateVersion();
	m_updateFileUrl = handler->getUpdateFileUrl();
	m_updateInfoUrl = handler->getUpdateInfoUrl();
	const QByteArray version = m_updateVersion.toUtf8();
	const QByteArray file = m_updateFileUrl.toUtf8();
	const QByteArray info = m_updateInfoUrl.toUtf8();
	log_info(false, k_module, __FILE__, __LINE__,
		 "Get the update data of the launcher, m_updateForceUpdate is %s , m_updateVersion is %s , "
		 "m_updateFileUrl is %s , m_updateInfoUrl is %s , updateResult is %d",
		 text_of(m_updateForceUpdate), version.constData(), file.constData(), info.constData(),
		 m_checkUpdateResult);
	VTOErrorHandler::RetData none;
	applyUpdateCheckResult(none);
}

void VTOBasic::startDownloading(bool forceDownload)
{
	m_downloadingUpdate = true;
	if (VirtualCamActive()) {
		vto_alert_error_message(nullptr, lookup_text("Alert.Title"),
					lookup_text("update.force.tooltip.virtual.camera.active"), QDialogButtonBox::Ok,
					QDialogButtonBox::Ok);
		// Nothing was handed over: the polls must go on.
		m_downloadingUpdate = false;
		return;
	}
	CloseDialogs();
	SetShowing(false, true);
	// The tray would bring back a window the installer is about to replace.
	const QPointer<QSystemTrayIcon> tray = SystemTrayIcon();
	const bool trayShown = tray && tray->isVisible();
	if (tray)
		tray->hide();

	VTOLoginMainView *view = VTOLoginMainView::instance();
	view->changeView(VTOLoginMainView::k_installer_download);
	view->startdownloadNewInstallPackage(m_updateFileUrl, QString::fromStdString(country_code()));
	const int result = view->exec();
	log_info(false, k_module, __FILE__, __LINE__, "installer download page ended with %d", result);
	if (result == k_download_cancelled) {
		VTOLoginDataHandler::instance()->cancelUpdateDownload();
		m_downloadingUpdate = false;
		if (tray && trayShown)
			tray->show();
		return;
	}
	m_downloadingUpdate = false;
	if (result == 1 || result == k_installer_started || forceDownload) {
		if (VTOMainView *frame = getMainView())
			close_main_view(frame);
		return;
	}
	VTOLoginDataHandler::instance()->cancelUpdateDownload();
	if (tray && trayShown)
		tray->show();
	SetShowing(true, true);
}
