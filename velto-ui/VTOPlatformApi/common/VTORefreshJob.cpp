/*
 * Finds or builds the platform object of a channel and shapes the records a refresh answers with
 * when it gets no channel. Each record helper works on its own copy of the map and sets only
 * status, reason and alert keys, so the caller's record stays as it was.
 */
#include "VTORefreshJob.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <libwidgetkit/ChannelDefines.h>

using namespace channel_data;

namespace refresh_job {

namespace {
constexpr int rj_k_channel_login_failed = 10004;
}

VTOPlatformBase *platformFor(const QString &uuid, const QVariantMap &record, int serviceType)
{
	if (uuid.isEmpty())
		return nullptr;
	VTOPlatformApi *api = VTOPlatformApi::instance();
	// An object already held under the UUID settles the answer: if its service differs the result
	// is null, and no second object is built from the record.
	if (VTOPlatformBase *existing = api->getExistedPlatformById(uuid))
		return existing->getServiceType() == serviceType ? existing : nullptr;
	// Only a record of this service makes a platform: another's would leave
	// an object no channel owns.
	if (record.isEmpty() || VTOPlatformApi::getPlatformType(record) != serviceType)
		return nullptr;
	VTOPlatformBase *made = api->buildPlatform(serviceType);
	// The new object is checked too, so null covers both a failed build and an object of another
	// service.
	return made && made->getServiceType() == serviceType ? made : nullptr;
}

QVariantMap failedRecord(const QVariantMap &record, const QString &platformName, const QString &urlText)
{
	QVariantMap failed = record;
	failed[g_channelStatus] = 0;
	// Without a name there is no alert to build, and the copy keeps whatever error keys the record
	// already had.
	if (platformName.isEmpty())
		return failed;
	VTOErrorHandler::ExtraData extra;
	extra.phase = QString::fromLatin1(VTOErrPhaseLogin);
	extra.urlPath = urlText;
	const VTOErrorHandler::RetData alert = VTOErrorHandler::instance()->getAlertStringByVeltoCode(
		rj_k_channel_login_failed, platformName, {}, extra);
	failed[g_errorRetdata] = QVariant::fromValue(alert);
	failed[g_errorString] = alert.alertMsg;
	return failed;
}

QVariantMap channelListRefused(const QVariantMap &record, const QString &reasonKey,
			       const VTOErrorHandler::RetData &result)
{
	QVariantMap refused = record;
	refused[reasonKey] = QStringLiteral("Get Channel List Failed, result:%1").arg(result.errorCode);
	// Only the expired-login error type gives Expired; every other type counts as LoginError.
	refused[g_channelStatus] =
		result.errorType == VTOErrorHandler::k_error_type_expired_login ? Expired : LoginError;
	refused[g_errorRetdata] = QVariant::fromValue(result);
	refused[g_errorString] = result.alertMsg;
	return refused;
}

QVariantMap channelListUnread(const QVariantMap &record, const QString &reasonKey, const QString &error)
{
	QVariantMap unread = record;
	unread[g_channelStatus] = int(UnAuthorized);
	unread[reasonKey] = QStringLiteral("Get Channel List Failed, %1").arg(error);
	return unread;
}

bool deletesLiveInfo()
{
	return VTOChannelDataAPI::instance()->m_refreshByUser.load();
}

} // namespace refresh_job
