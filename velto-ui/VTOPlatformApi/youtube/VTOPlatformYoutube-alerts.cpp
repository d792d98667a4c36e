// The YouTube platform's alerts of failed requests and what an alert's
// answer means: the last error text, an expired login.

#include "VTOPlatformYoutube.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"
#include "main/studio-widget.hpp"

#include <host-api/host-api.h>

#include <QDialog>

namespace {

constexpr const char *k_module = "PlatformService";
// QDialogButtonBox::Ok.
constexpr int k_button_ok = 0x00000400;

} // namespace

// ---- Alerts ---------------------------------------------------------------------------

QString VTOPlatformYoutube::getStartFailedErrName() const
{
	// A count of 0 or 1 gives the single-platform name; from 2 upwards the multi-platform name is
	// used.
	return VTOPlatformApi::instance()->activePlatformCount() < 2 ? VTOErrCustomKey_StartLiveFailed_Single
								     : VTOErrCustomKey_StartLiveFailed_Multi;
}

VTOErrorHandler::ExtraData VTOPlatformYoutube::createAlertExtraData(const QString &requestName) const
{
	VTOErrorHandler::ExtraData extra;
	extra.requestName = requestName;
	extra.args.insert(QStringLiteral("requestPath"), requestName);
	// The id in m_trySaveData wins when it is set, so an alert raised for a record being saved
	// names that record; otherwise the id in m_selectData is used, which may itself be empty.
	extra.args.insert(QStringLiteral("youtubeLiveId"),
			  m_trySaveData.id.isEmpty() ? m_selectData.id : m_trySaveData.id);
	return extra;
}

// Gate shared by the three show methods. When it returns false they leave before dealAlertResult,
// so m_errorText keeps its earlier value and no expiry signal is emitted.
bool VTOPlatformYoutube::isAlertAllowed() const
{
	if (m_isIgnoreAlert) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "youtube ignore this alert, because m_isIgnoreAlert == true");
		return false;
	}
	return true;
}

// Builds a failure handler for a request. The QPointer guards against a reply that arrives after
// the platform is destroyed; in that case neither the alert nor the callback runs. Otherwise
// callback(false) follows even if the alert was suppressed, so the caller still learns of the
// failure.
std::function<void(int, const QByteArray &, QNetworkReply::NetworkError)>
VTOPlatformYoutube::alertThenFail(const QString &customErrName, const QString &requestName, const Callback &callback)
{
	QPointer<VTOPlatformYoutube> self(this);
	return [self, customErrName, requestName, callback](int statusCode, const QByteArray &body,
							    QNetworkReply::NetworkError error) {
		if (!self)
			return;
		self->showNetworkAlert(statusCode, body, error, customErrName, requestName, {});
		if (callback)
			callback(false);
	};
}

void VTOPlatformYoutube::showNetworkAlert(int statusCode, const QByteArray &body, int networkError,
					  const QString &customErrName, const QString &requestName,
					  const QString &reason)
{
	if (!isAlertAllowed())
		return;
	const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, networkError);
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->showAlert(
		net, getChannelName(), customErrName, createAlertExtraData(requestName), alertParent());
	dealAlertResult(result, requestName, reason);
}

void VTOPlatformYoutube::showCustomNameAlert(const QString &customErrName, const QString &requestName,
					     const QString &reason)
{
	if (!isAlertAllowed())
		return;
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->showAlertByCustomErrName(
		customErrName, getChannelName(), createAlertExtraData(requestName), alertParent());
	dealAlertResult(result, requestName, reason);
}

void VTOPlatformYoutube::showCodeAlert(int code, const QString &customErrName, const QString &requestName,
				       const QString &reason)
{
	if (!isAlertAllowed())
		return;
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->showAlertByVeltoCode(
		code, getChannelName(), customErrName, createAlertExtraData(requestName), alertParent());
	dealAlertResult(result, requestName, reason);
}

void VTOPlatformYoutube::dealAlertResult(const VTOErrorHandler::RetData &result, const QString &requestName,
					 const QString &reason)
{
	// The text is stored before the expiry test, so other errors record it too. A given reason
	// replaces the alert's message: request "insert" with reason "timeout" yields "insert
	// timeout".
	m_errorText = requestName + QLatin1Char(' ') + (reason.isEmpty() ? result.alertMsg : reason);
	if (result.errorType != VTOErrorHandler::k_error_type_expired_login)
		return;
	// An expired login closes the dialogs whichever button was clicked, while the channel is
	// reported as expired only after OK.
	emit closeDialogByExpired();
	if (result.clickedBtn == k_button_ok)
		emit VTOChannelDataAPI::instance()->channelExpired(getChannelUUID(), false);
}

QWidget *VTOPlatformYoutube::alertParent() const
{
	// Chosen anew for each alert: the live-information dialog while there is one, otherwise the
	// studio widget.
	if (m_liveInfoDialog)
		return m_liveInfoDialog;
	return studio_widget();
}
