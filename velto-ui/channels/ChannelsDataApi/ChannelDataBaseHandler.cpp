/*
 * Carries what platform handlers share: refreshes that run one at a time, a web login that merges
 * its result into a default record, and the avatar and live-end figures of a record. A subclass
 * asks waitForRunningRefresh before it starts and calls finishRefresh when its reply is in; the
 * callback and the running flag belong to that one refresh in between. Results go to the shared
 * VTOChannelDataAPI store, whose signals announce them. channelUpdateFinished closes an add or
 * refresh by channel id, without needing a handler.
 */
#include "ChannelDataBaseHandler.h"

#include "main/VTOBasic.h"

#include "ChannelCommonFunctions.h"
#include "ChannelExpiry.h"
#include "VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <host-api/login-info.h>
#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOSvg.h>
#include <libwidgetkit/VTOViews.h>

#include <QDialogButtonBox>
#include <QPointer>

#include <utility>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Channels";
constexpr const char *k_flow_add = "Add Channel";

QString handler_text(const QVariantMap &record, const QString &key)
{
	return record.value(key).toString();
}

// A key that is present wins even when its path is empty; the fallback serves only records without
// the key.
QPixmap handler_icon(const QVariantMap &record, const QString &key, const QString &fallback, int side)
{
	const QString path = record.contains(key) ? record.value(key).toString() : fallback;
	return vto_shared_paint_svg(path, QSize(side, side));
}

} // namespace

ChannelDataBaseHandler::ChannelDataBaseHandler()
{
	// A web login always starts from the event loop, never inside its emitter.
	connect(this, &ChannelDataBaseHandler::preloginFinished, this, &ChannelDataBaseHandler::loginWithWebPage,
		Qt::QueuedConnection);
}

ChannelDataBaseHandler::~ChannelDataBaseHandler() = default;

bool ChannelDataBaseHandler::tryToUpdate(const QVariantMap &, const UpdateCallback &)
{
	return false;
}

bool ChannelDataBaseHandler::waitForRunningRefresh(const QVariantMap &info, const UpdateCallback &callback)
{
	if (m_refreshRunning) {
		m_waitingRefreshes.append({info, callback});
		return true;
	}
	m_refreshRunning = true;
	m_info = info;
	m_callback = callback;
	return false;
}

void ChannelDataBaseHandler::finishRefresh(const QList<QVariantMap> &records)
{
	// The callback is taken out and the flag cleared before the call, so a callback that asks for
	// another refresh can start it at once without its new m_callback being wiped afterwards.
	const UpdateCallback done = std::exchange(m_callback, UpdateCallback());
	m_refreshRunning = false;
	if (done)
		done(records);
	// With B and C waiting, B is tried first. If it starts and stays busy, the loop ends and C
	// waits for B's finishRefresh; if it refuses, it gets its own record back unchanged and C is
	// tried next.
	while (!m_refreshRunning && !m_waitingRefreshes.isEmpty()) {
		const WaitingRefresh next = m_waitingRefreshes.takeFirst();
		// Its caller was told it started: it is answered either way.
		if (!tryToUpdate(next.info, next.callback) && next.callback)
			next.callback({next.info});
	}
}

void ChannelDataBaseHandler::updateDisplayInfo(QList<QVariantMap> &records)
{
	for (QVariantMap &record : records) {
		record[g_sortString] = record.value(g_nickName);
		record[g_displayLine1] = record.value(g_nickName);
		record[g_displayLine2] = record.value(g_catogry);
	}
}

void ChannelDataBaseHandler::resetData(const int &kind)
{
	if (kind == 0 || kind == 1)
		resetChannelData();
	if (kind != 1)
		resetLiveInfo();
}

void ChannelDataBaseHandler::resetLiveInfo()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QList<QVariantMap> records = store->getAllChannelInfoByPlatform(getPlatformName(), NoType);
	updateDisplayInfo(records);
	for (QVariantMap &record : records) {
		record.remove(g_shareUrl);
		record.remove(g_shareUrlTemp);
		store->setChannelInfo(record, false, false);
	}
}

void ChannelDataBaseHandler::loginWithWebPage(const QString &cmdStr)
{
	resetData(0);
	m_info = createDefaultChannelInfo(getPlatformName(), ChannelType, cmdStr);
	log_flow(false, VTO_LOG_INFO, k_module, k_flow_add, __FILE__, __LINE__,
		 QStringLiteral(" show %1 login page ").arg(cmdStr).toUtf8().constData());
	QWidget *view = vto_get_main_view();
	if (!view)
		return;
	// Copied because m_info may hold another record by the time the login answers; the guarded
	// pointers cover a handler or view destroyed in between.
	const QVariantMap record = m_info;
	const QPointer<ChannelDataBaseHandler> self(this);
	const QPointer<QWidget> viewRef(view);
	// Queued with the view as context: it runs in the view's thread after this function has
	// returned, and Qt drops it if the view is destroyed first.
	QMetaObject::invokeMethod(
		view,
		[self, record, cmdStr, viewRef] {
			if (!self)
				return;
			// The new record or the error is dealt with even if the handler has gone; only
			// loginFinished needs it to exist still.
			const auto callback = [self, record, cmdStr](bool ok, const QHash<QString, QVariant> &result) {
				if (ok) {
					QVariantMap added = record;
					// Inserting replaces, so a value from the login beats the default under the
					// same key.
					for (auto it = result.cbegin(); it != result.cend(); ++it)
						added.insert(it.key(), it.value());
					VTOChannelDataAPI::instance()->addChannelInfo(added, true);
					if (VTOBasic *main = VTOBasic::instance())
						main->updateMainViewAlwayTop();
				} else if (result.value(g_expires_in).toBool()) {
					log_info(false, k_module, __FILE__, __LINE__,
						 "%s login failed ,velto token expired", cmdStr.toUtf8().constData());
					handleVeltoTokenExpired(
						result.value(g_errorRetdata).value<VTOErrorHandler::RetData>());
				} else if (const QString why = result.value(g_errorString).toString(); !why.isEmpty()) {
					// A plug-in's sign-in says why it ended; the host's own say it themselves.
					log_info(false, k_module, __FILE__, __LINE__,
						 "%s login ended without a channel", cmdStr.toUtf8().constData());
					vto_alert_error_message(vto_get_main_view(),
								QString::fromUtf8(vto_translate("Alert.Title")), why,
								QDialogButtonBox::Ok, QDialogButtonBox::Ok);
				}
				if (self)
					emit self->loginFinished();
			};
			vto_channel_login_async(callback, self->getPlatformName(), viewRef.data());
		},
		Qt::QueuedConnection);
}

// The order is fixed: viewers, likes, comments, total viewers. A statistic missing from the record
// gives an empty text, not a zero.
QList<QPair<QString, QPixmap>> ChannelDataBaseHandler::getLiveEndData(const QVariantMap &record)
{
	constexpr int side = 15;
	return {
		{handler_text(record, g_viewers),
		 handler_icon(
			 record, g_viewersPix,
			 QStringLiteral(":/channels/resource/images/ChannelsSource/statistics/ic-liveend-view.svg"),
			 side)},
		{handler_text(record, g_likes),
		 handler_icon(
			 record, g_likesPix,
			 QStringLiteral(":/channels/resource/images/ChannelsSource/statistics/ic-liveend-like.svg"),
			 side)},
		{handler_text(record, g_comments),
		 handler_icon(record, g_commentsPix,
			      QStringLiteral(":/channels/resource/images/ChannelsSource/statistics/reply-icon.svg"),
			      side)},
		// Total viewers have no icon key of their own.
		{handler_text(record, g_totalViewers),
		 handler_icon(
			 record, g_commentsPix,
			 QStringLiteral(":/channels/resource/images/ChannelsSource/statistics/ic-liveend-chat-fb.svg"),
			 side)},
	};
}

void ChannelDataBaseHandler::downloadImage()
{
	const QString url = m_info.value(g_profileThumbnailUrl).toString();
	if (url.isEmpty())
		return;
	// Taken now, since m_info may have moved on to another record when the download ends. A failed
	// download leaves the stored path as it was.
	const QString uuid = m_info.value(g_channelUUID).toString();
	log_info(false, getPlatformName().toUtf8().constData(), __FILE__, __LINE__, "start download image %s",
		 vto_masking_person_info(url).toUtf8().constData());
	downloadByResourceManager(url, getPlatformName(), [uuid](bool ok, const QString &path) {
		if (!ok)
			return;
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		store->setChannelInfoValue(uuid, g_userIconCachePath, path);
		emit store->channelModified(uuid);
	});
}

void channelUpdateFinished(const QString &uuid)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QVariantMap record = store->getChannelInfoRef(uuid);
	// The channel may have been removed while its update ran; the area's hold is released all the
	// same.
	if (record.isEmpty()) {
		emit store->holdOnChannelArea(false);
		return;
	}
	// The first finish finds the flag unset, sets it and ends the adding; later ones find it set
	// and announce a change instead. The value is read before the store is written, so the log
	// below still names the flow that has just ended.
	const bool updated = record.value(g_isUpdated, false).toBool();
	if (updated) {
		emit store->channelModified(uuid);
		emit store->holdOnChannelArea(false);
	} else {
		store->setChannelInfoValue(uuid, g_isUpdated, true);
		store->finishAdding(uuid);
		emit store->addingHold(false);
	}
	const QString text = QStringLiteral("finished update: platform :") +
			     record.value(QStringLiteral("channel_name")).toString() + QStringLiteral("ID :") + uuid;
	log_flow(false, VTO_LOG_INFO, k_module, updated ? "Update Channel" : k_flow_add, __FILE__, __LINE__, "%s",
		 text.toUtf8().constData());
}
