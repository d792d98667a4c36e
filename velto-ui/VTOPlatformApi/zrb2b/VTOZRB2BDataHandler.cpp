/*
 * Connects the channel store to the cloud B2B platform objects. A refresh finds or asks for the
 * platform of the channel's id, moves to that platform's thread, resets its selection and requests
 * the channel list; the records come back through the store's callback. Creating the handler also
 * registers the service's login. The live-end statistics are read straight from a channel record,
 * without the platform.
 */
#include "VTOZRB2BDataHandler.h"
#include "zrb2b-signin.h"

#include "VTOPlatformZRB2B.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOSvg.h>

#include <QPointer>
#include <QThread>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Platform/zrb2b";
constexpr const char *k_prepare = "prepare status: ";
constexpr const char *k_function = "VTOZRB2BDataHandler::tryToUpdate";

// The fallback is used only when the record lacks the key; a key that is present wins even if its
// path is empty.
QPixmap zrb2b_stat_icon(const QVariantMap &record, const QString &key, const QString &fallback)
{
	const QString path = record.contains(key) ? record.value(key).toString() : fallback;
	return vto_shared_paint_svg(path, QSize(45, 45));
}

} // namespace

VTOZRB2BDataHandler::VTOZRB2BDataHandler()
{
	// Add channel asks the login of the handler's service.
	zrb2b_signin::registerLogin();
}

VTOZRB2BDataHandler::~VTOZRB2BDataHandler() = default;

QString VTOZRB2BDataHandler::getPlatformName() const
{
	return zrb2b_data::g_platformName;
}

bool VTOZRB2BDataHandler::tryToUpdate(const QVariantMap &info, const UpdateCallback &callback)
{
	m_info = info;
	m_callback = callback;
	const QString uuid = info.value(g_channelUUID).toString();
	auto *platform = qobject_cast<VTOPlatformZRB2B *>(VTOPlatformApi::instance()->getPlatformById(uuid, info));
	if (!platform) {
		log_error(false, k_module, __FILE__, __LINE__, "%s %s ZRB2B refresh failed, platform not exists",
			  k_prepare, k_function);
		// The store waits for its one answer: a record it can show, and true
		// because the callback ran.
		QVariantMap record = info;
		// The record goes back with status 0 and its other values as they came.
		record[g_channelStatus] = 0;
		if (callback)
			callback({record});
		return true;
	}
	log_info(false, k_module, __FILE__, __LINE__, "%s %s channelUUID(%s) ZRB2B platform(%p) refresh", k_prepare,
		 k_function, uuid.toUtf8().constData(), static_cast<void *>(platform));
	// setChannelInfo has to run on the platform's thread. If that is the current one it runs at
	// once, otherwise inside the queued call below.
	const bool sameThread = QThread::currentThread() == platform->thread();
	if (sameThread)
		platform->setChannelInfo(info);
	const QPointer<VTOPlatformZRB2B> guard(platform);
	// AutoConnection runs the lambda at once on the same thread and queues it otherwise. In the
	// queued case the platform may be deleted first, hence the guard.
	QMetaObject::invokeMethod(
		platform,
		[guard, info, callback, sameThread] {
			if (!guard)
				return;
			if (!sameThread)
				guard->setChannelInfo(info);
			// Reset before the request, so the old selection is gone by the time the new records
			// arrive.
			guard->reInitLiveInfo();
			guard->requestChannelInfo(info, callback);
		},
		Qt::AutoConnection);
	// Means the refresh was taken on, not that it succeeded: the records may arrive later through
	// the callback.
	return true;
}

QList<QPair<QString, QPixmap>> VTOZRB2BDataHandler::getLiveEndData(const QVariantMap &record)
{
	return {
		{record.value(g_viewers).toString(), zrb2b_stat_icon(record, g_viewersPix, g_defaultViewerIcon)},
		{record.value(g_likes).toString(), zrb2b_stat_icon(record, g_likesPix, g_defaultLikeIcon)},
		{record.value(g_comments).toString(),
		 zrb2b_stat_icon(
			 record, g_commentsPix,
			 QStringLiteral(
				 ":/channels/resource/images/ChannelsSource/statistics/ic-liveend-chat-fb.svg"))},
	};
}
