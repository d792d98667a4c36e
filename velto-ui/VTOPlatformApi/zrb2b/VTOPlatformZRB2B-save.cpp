// What the cloud B2B live-information dialog saves and reloads through the
// platform, and the alerts of those requests.

#include "VTOPlatformZRB2B.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <QDialogButtonBox>
#include <QJsonDocument>

namespace {

constexpr const char *k_module = "Platform/zrb2b";
const QString k_body_not_valid = QStringLiteral("body not valid");

// Decides two things here: whether an alert's extra values carry the prepare mark, and whether
// saveSettings may create a broadcast on the service.
bool zrb2b_is_preparing()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
}

} // namespace

// ---- Alerts ------------------------------------------------------------------------------------

VTOErrorHandler::ExtraData VTOPlatformZRB2B::getErrorExtraData(const QString &functionName) const
{
	VTOErrorHandler::ExtraData extra;
	extra.requestName = functionName;
	// This is the id of the committed selection, not of the record being sent. It is still the
	// earlier id while a save is under way, because prepareLiveData changes only in setSelectData.
	extra.extraValues.insert(QStringLiteral("b2bLiveId"), prepareLiveData.liveId);
	// Outside the prepare step the key is left out altogether rather than set to "0".
	if (zrb2b_is_preparing())
		extra.extraValues.insert(QStringLiteral("str_isPrepareLive"), QStringLiteral("1"));
	extra.platforms = QStringList{getChannelName()};
	return extra;
}

// For requests that failed on the way. The error handler picks the alert from the status, body and
// network error, with customErrName as the request's own key. dealAlertResult then does the
// follow-up shared with showCustomAlert.
void VTOPlatformZRB2B::showNetworkAlert(const VTOErrorHandler::NetworkData &data, const char *customErrName,
					const QString &functionName, const QString &message)
{
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->showAlert(
		data, getFixPlatformName(), QString::fromLatin1(customErrName), getErrorExtraData(functionName));
	dealAlertResult(result, message);
}

// For failures with no network error to report, such as a reply that arrived but could not be
// read.
void VTOPlatformZRB2B::showCustomAlert(const char *customErrName, const QString &functionName, const QString &message)
{
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->showAlertByCustomErrName(
		QString::fromLatin1(customErrName), getFixPlatformName(), getErrorExtraData(functionName));
	dealAlertResult(result, message);
}

void VTOPlatformZRB2B::dealAlertResult(const VTOErrorHandler::RetData &result, const QString &message)
{
	// Each alert overwrites the reason. With an empty message the alert's own text ends it; with
	// k_body_not_valid it reads "<platform>-<request> body not valid", whatever text the user saw.
	startFailedReason = getFixPlatformName() + QLatin1Char('-') + result.requestName + QLatin1Char(' ') +
			    (message.isEmpty() ? result.alertMsg : message);
	if (result.errorType != VTOErrorHandler::k_error_type_expired_login)
		return;
	// An expired login closes the dialog whichever button was clicked, while the store hears of
	// the expiry only after Ok. The close signal goes out first.
	emit closeDialogByExpired();
	if (result.clickedBtn == int(QDialogButtonBox::Ok))
		emit VTOChannelDataAPI::instance()->channelExpired(getChannelUUID(), false);
}

// ---- Replies -------------------------------------------------------------------------------------

bool VTOPlatformZRB2B::parseLiveReply(const QByteArray &body, const QString &functionName)
{
	// Nothing is written until the "live" object has been read, so a bad body leaves the selected
	// record as it was.
	QJsonObject object;
	QString error;
	if (!get_json_object(body, QStringLiteral("live"), object, error)) {
		log_error(false, k_module, __FILE__, __LINE__, "%s failed, %s", functionName.toUtf8().constData(),
			  error.toUtf8().constData());
		return false;
	}
	// A reference into scheduleDatas or to newLiveData, so the assignment below changes the held
	// record in place. prepareLiveData, selectID and the channel store stay behind until
	// setSelectData runs.
	VTOZRB2BLiveinfoData &target = getSelectData();
	VTOZRB2BLiveinfoData read(object);
	// The mark is carried over from the held record, not taken from the reply. A broadcast just
	// created thus still counts as new, and setSelectData files it under newLiveData instead of
	// looking for it in the schedule.
	read.isNewLive = target.isNewLive;
	target = read;
	return true;
}

// ---- Saves and loads -------------------------------------------------------------------------------

void VTOPlatformZRB2B::saveSettings(const FinishedCallback &callback, const VTOZRB2BLiveinfoData &data,
				    const QObject *receiver)
{
	log_info(false, k_module, __FILE__, __LINE__, "VTOPlatformZRB2B::saveSettings");
	// The reply may come after the platform is gone. The wrapper then skips the commit but still
	// gives the caller its answer.
	const QPointer<VTOPlatformZRB2B> self(this);
	const FinishedCallback wrapped = [self, callback](bool ok) {
		// By now parseLiveReply has put the service's answer in the selected record. Passing that
		// record to setSelectData commits it to prepareLiveData, selectID and the channel store.
		// After a failure nothing is committed.
		if (ok && self)
			self->setSelectData(self->getSelectData());
		if (callback)
			callback(ok);
	};
	// While preparing, a new broadcast is created even if the user changed nothing, since going
	// live needs one on the service. Outside that step, a new broadcast with an empty liveId falls
	// through to the local save below.
	if (zrb2b_is_preparing() && data.isNewLive) {
		requestCreateLive(receiver, data, wrapped);
		return;
	}
	// Also a reference: the local save writes through it, so getSelectData() returns the edited
	// record right after.
	VTOZRB2BLiveinfoData &selected = getSelectData();
	if (!data.isDifferent(selected) || data.liveId.isEmpty()) {
		// Nothing the service stores changed, or it does not know the broadcast yet.
		selected = data;
		setSelectData(getSelectData());
		// On this path the callback runs before saveSettings returns; on the two request paths it
		// waits for the reply.
		if (callback)
			callback(true);
		return;
	}
	// The edits travel in data only. The selected record changes when the reply is read, so a
	// refused update leaves the old values in place.
	updateLiveinfo(receiver, data, wrapped);
}

void VTOPlatformZRB2B::requestCreateLive(const QObject *receiver, const VTOZRB2BLiveinfoData &data,
					 const FinishedCallback &callback)
{
	// The name labels the log line, the alert's extra values and, through them, the start-failed
	// reason.
	const QString name = QStringLiteral("requestCreateLive");
	VTOAPIZRB2B::requestCreateLive(
		receiver, data, this,
		[this, name, callback](const QByteArray &body) {
			// A request that succeeded can still fail here: an unreadable body shows the
			// start-failed alert and answers false.
			const bool ok = parseLiveReply(body, name);
			if (!ok)
				showCustomAlert(VTOErrCustomKey_StartLiveFailed_Single, name, k_body_not_valid);
			if (callback)
				callback(ok);
		},
		[this, name, callback](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			// The empty message lets dealAlertResult use the alert's own text for
			// startFailedReason.
			showNetworkAlert(vto::service::networkData(statusCode, body, error),
					 VTOErrCustomKey_StartLiveFailed_Single, name, QString());
			if (callback)
				callback(false);
		},
		VTOAPIZRB2B::ValidRefresh);
}

// Same course as requestCreateLive, but for a broadcast the service already knows, and with the
// update-failed alert. It is reached only through saveSettings, whose wrapper commits the result.
void VTOPlatformZRB2B::updateLiveinfo(const QObject *receiver, const VTOZRB2BLiveinfoData &data,
				      const FinishedCallback &callback)
{
	const QString name = QStringLiteral("updateLiveinfo");
	VTOAPIZRB2B::requestUpdateLive(
		receiver, data, this,
		[this, name, callback](const QByteArray &body) {
			const bool ok = parseLiveReply(body, name);
			if (!ok)
				showCustomAlert(VTOErrCustomKey_UpdateLiveInfoFailed, name, k_body_not_valid);
			if (callback)
				callback(ok);
		},
		[this, name, callback](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			showNetworkAlert(vto::service::networkData(statusCode, body, error),
					 VTOErrCustomKey_UpdateLiveInfoFailed, name, QString());
			if (callback)
				callback(false);
		},
		VTOAPIZRB2B::ValidRefresh);
}

// Reloads the selected broadcast by selectID into the record getSelectData() returns. Unlike
// saveSettings it does not call setSelectData, so prepareLiveData and the channel store keep their
// values until a caller commits.
void VTOPlatformZRB2B::requestCurrentSelectData(const FinishedCallback &callback, const QObject *receiver)
{
	const QString name = QStringLiteral("requestCurrentSelectData");
	VTOAPIZRB2B::requestGetLiveInfo(
		receiver, selectID, this,
		[this, name, callback](const QByteArray &body) {
			const bool ok = parseLiveReply(body, name);
			if (!ok)
				showCustomAlert(VTOErrCustomKey_LoadLiveInfoFailed, name, k_body_not_valid);
			if (callback)
				callback(ok);
		},
		[this, name, callback](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			showNetworkAlert(vto::service::networkData(statusCode, body, error),
					 VTOErrCustomKey_LoadLiveInfoFailed, name, QString());
			if (callback)
				callback(false);
		},
		VTOAPIZRB2B::ValidRefresh);
}
