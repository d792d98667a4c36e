// The shopping-live platform object: its answers to the platform core's live
// steps, the status poll while live, its items of the back end's start
// request and of the web chat, and the clean-up when its channel goes.

#include "VTOPlatformTorvuShoppingLIVE.h"

#include "VTOPlatformTorvuShoppingLIVE-common.h"

#include "VTOTorvuShoppingLIVEDataManager.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/studio-widget.hpp"

#include <host-api/device-id.h>
#include <host-api/gpop-connection.h>
#include <host-api/host-api.h>
#include <host-api/live-controls.h>
#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QTimer>

#include <atomic>

using namespace channel_data;
using namespace shopping_platform;

namespace {

constexpr const char *k_module = "Platform/TorvuShoppingLIVE";
constexpr const char *k_shopping_prepare_prefix = "prepare status: ";
constexpr int k_shopping_code_finished = 30026;
constexpr int k_shopping_code_update_failed = 30023;
// Also the fallback of setStatusPollIntervalMs for zero or a negative number.
constexpr int k_shopping_default_poll_ms = 5000;

// One interval for the whole process, not one per platform. It is read when the timer starts, so a
// change does not touch a poll already running.
std::atomic<int> g_shopping_poll_interval_ms{k_shopping_default_poll_ms};

// Order counts: the same products in another sequence are a difference. Just key, represent and
// productType decide; other product fields do not.
bool shopping_same_products(const QList<VTOTorvuShoppingLIVEAPI::ProductInfo> &a,
			    const QList<VTOTorvuShoppingLIVEAPI::ProductInfo> &b)
{
	if (a.size() != b.size())
		return false;
	for (qsizetype i = 0; i < a.size(); ++i)
		if (a[i].key != b[i].key || a[i].represent != b[i].represent || a[i].productType != b[i].productType)
			return false;
	return true;
}

// Either field is enough: an ended status, or a display type of CLOSE whatever the status says.
// Letter case does not matter.
bool shopping_is_live_closed(const VTOTorvuShoppingLIVEAPI::TorvuShoppingLivingInfo &living)
{
	const QString status = living.status.toUpper();
	return status == QLatin1String("END") || status == QLatin1String("BLOCK") || status == QLatin1String("ABORT") ||
	       living.displayType.toUpper() == QLatin1String("CLOSE");
}

} // namespace

VTOPlatformTorvuShoppingLIVE::VTOPlatformTorvuShoppingLIVE(QVariantMap channel) : VTOPlatformBase(std::move(channel))
{
	connect(VTOPlatformApi::instance(), &VTOPlatformApi::channelRemoved, this,
		&VTOPlatformTorvuShoppingLIVE::onChannelRemoved);
	loadUserInfo();
	m_deviceId = vto_get_torvushopping_deviceId();
}

VTOPlatformTorvuShoppingLIVE::~VTOPlatformTorvuShoppingLIVE() = default;

void VTOPlatformTorvuShoppingLIVE::setStatusPollIntervalMs(int ms)
{
	g_shopping_poll_interval_ms = ms > 0 ? ms : k_shopping_default_poll_ms;
}

int VTOPlatformTorvuShoppingLIVE::statusPollIntervalMs()
{
	return g_shopping_poll_interval_ms;
}

// The check pairs the address with the id taken now, so the receiver must still be alive at this
// call. The returned function ignores its own argument and tests the captured pair; a null
// receiver gives false.
VTOPlatformTorvuShoppingLIVE::AliveCheck VTOPlatformTorvuShoppingLIVE::aliveCheck(const QObject *receiver)
{
	auto *object = const_cast<QObject *>(receiver);
	const quint64 id = vto_get_qobject_id(object);
	return [object, id](const QObject *) { return object && vto_check_qobject_id(object, id); };
}

// ---- Records -------------------------------------------------------------------------

QString VTOPlatformTorvuShoppingLIVE::getAccessToken() const
{
	const QString uuid = getChannelUUID();
	if (!uuid.isEmpty()) {
		const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(uuid);
		// A stored record decides even when its token is empty; the platform's own copy serves
		// just when no record is found.
		if (!record.isEmpty())
			return record.value(QStringLiteral("access_token")).toString();
	}
	// A platform whose channel is not stored (yet) has only its own copy.
	return channelInfo.value(QStringLiteral("access_token")).toString();
}

int VTOPlatformTorvuShoppingLIVE::getStoreAccountType() const
{
	return m_userInfo.serviceId == QLatin1String("SELECTIVE") ? 1 : 2;
}

// Start time and share URL are not compared, so a difference in those alone does not make
// onPrepareFinish ask.
bool VTOPlatformTorvuShoppingLIVE::isScheduleLiveInfoChanged(const PrepareLiveInfo &prepared,
							     const PrepareLiveInfo &backup)
{
	if (prepared.isNowLiving)
		return false;
	return prepared.title != backup.title || prepared.standByImage != backup.standByImage ||
	       prepared.description != backup.description || prepared.searchable != backup.searchable ||
	       prepared.sendNotification != backup.sendNotification ||
	       !shopping_same_products(prepared.shoppingProducts, backup.shoppingProducts);
}

// Afterwards liveType is 0, so isRehearsal() is false and getShareUrl() empty: read what is still
// needed from the prepared data first. The backup copy and the user info stay.
void VTOPlatformTorvuShoppingLIVE::clearLiveInfo()
{
	m_livingInfo = LivingInfo();
	prepareLiveInfoData = PrepareLiveInfo();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	store->setChannelInfoValue(getChannelUUID(), g_displayLine2, QString());
	store->setChannelInfoValue(getChannelUUID(), g_shareUrl, QString());
}

void VTOPlatformTorvuShoppingLIVE::setShareUrl(const QString &url)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QVariantMap record = store->getChannelInfo(getChannelUUID());
	// An unknown channel must not gain a record that holds nothing but a share URL.
	if (record.isEmpty())
		return;
	record.insert(g_shareUrl, url);
	store->setChannelInfo(record, true, false);
}

// The part after the last slash is the stream key, the rest the server: "a/b/key" gives server
// "a/b" and key "key". Without a slash the whole address becomes the key. split returns at least
// one part even for an empty address, so takeLast has something to take.
void VTOPlatformTorvuShoppingLIVE::applyPublishUrl()
{
	QStringList parts = m_livingInfo.publishUrl.split(QLatin1Char('/'));
	const QString key = parts.takeLast();
	streamKey = key.toStdString();
	streamServer = parts.join(QLatin1Char('/')).toStdString();
}

bool VTOPlatformTorvuShoppingLIVE::isPollRunning() const
{
	return m_statusTimer && m_statusTimer->isActive();
}

// May be called with no poll running, since deleting null does nothing. The pointer is cleared
// because isPollRunning and the next call read it.
void VTOPlatformTorvuShoppingLIVE::stopStatusPoll()
{
	delete m_statusTimer;
	m_statusTimer = nullptr;
}

// ---- Steps of the platform core ------------------------------------------------------

void VTOPlatformTorvuShoppingLIVE::onChannelRemoved(const QVariantMap &info)
{
	const QString name = info.value(QStringLiteral("channel_name")).toString();
	const int dataType = info.value(g_data_type, 3).toInt();
	const QString token = info.value(QStringLiteral("access_token")).toString();
	// A record without a data type reads as 3 and is skipped; without a token there is nothing to
	// log out with.
	if (dataType != 1 || name != QLatin1String(k_platform_name) || token.isEmpty())
		return;
	// Another shopping channel's removal is not ours to clean up.
	if (info.value(g_channelUUID).toString() != getChannelUUID())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "Torvu Shopping LIVE channel removed, clearing its data");
	clearLiveInfo();
	if (auto *app = qobject_cast<VTOApp *>(QCoreApplication::instance()))
		app->resetShoppingLiveConfig();
	VTOTorvuShoppingLIVEDataManager::instance()->clearAll();
	VTOTorvuShoppingLIVEAPI::logoutTorvuShopping(this, token, this);
}

void VTOPlatformTorvuShoppingLIVE::onActive()
{
	VTOPlatformBase::onActive();
	// Queued, so the notice opens from the event loop once the activation has returned, not in the
	// middle of it.
	if (m_loginFinished)
		QMetaObject::invokeMethod(this, &VTOPlatformTorvuShoppingLIVE::onShowScheLiveNotice,
					  Qt::QueuedConnection);
}

// Shows the dialog, reports its result to the core, then resets the record's viewer and like
// counts. The reset also follows a cancelled dialog; rehearsalBegin needs an accepted one.
void VTOPlatformTorvuShoppingLIVE::onPrepareLive(bool value)
{
	if (!value) {
		prepareLiveCallback(false);
		return;
	}
	log_info(false, k_liveinfo_module, __FILE__, __LINE__, "%s %s show liveinfo value(%s)",
		 k_shopping_prepare_prefix, "VTOPlatformTorvuShoppingLIVE::onPrepareLive", "true");
	// The modal dialog runs its own event loop, in which the platform may be deleted. The guard is
	// therefore tested after the dialog and again after the callback, before members are touched.
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	const bool accepted = showLiveInfoDialog(this, studio_widget()) == 1;
	if (!self)
		return;
	log_info(false, k_liveinfo_module, __FILE__, __LINE__, "%s %s liveinfo closed value(%s)",
		 k_shopping_prepare_prefix, "VTOPlatformTorvuShoppingLIVE::onPrepareLive", accepted ? "true" : "false");
	prepareLiveCallback(accepted);
	if (!self)
		return;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	QVariantMap record = store->getChannelInfo(getChannelUUID());
	// A rehearsal's record carries no counts; otherwise both restart at "0". The answer follows
	// liveType as it stands after the dialog.
	if (isRehearsal()) {
		record.remove(g_viewers);
		record.remove(g_likes);
	} else {
		record.insert(g_viewers, QStringLiteral("0"));
		record.insert(g_likes, QStringLiteral("0"));
	}
	if (!record.isEmpty())
		store->setChannelInfo(record, true, false);
	if (accepted && isRehearsal())
		emit store->rehearsalBegin();
}

void VTOPlatformTorvuShoppingLIVE::onAllPrepareLive(bool ok)
{
	if (ok || !m_livingCreated)
		return;
	// The living the dialog made must not stay open when the start failed elsewhere.
	m_livingCreated = false;
	// The flag is already down here, so a second failure report does not stop the same living
	// twice.
	VTOTorvuShoppingLIVEAPI::stopLiving(
		this, !isRehearsal(), [](bool) {}, this, aliveCheck(this));
}

void VTOPlatformTorvuShoppingLIVE::onAlLiveStarted(bool ok)
{
	if (!ok || !isActive)
		return;
	isScheduled = !prepareLiveInfoData.isNowLiving;
	setShareUrl(prepareLiveInfoData.shareUrl);
	// Drops a timer left from an earlier start, so that at most one poll runs.
	stopStatusPoll();
	m_statusTimer = new QTimer(this);
	m_statusTimer->setSingleShot(false);
	connect(m_statusTimer, &QTimer::timeout, this, &VTOPlatformTorvuShoppingLIVE::onCheckStatus);
	m_statusTimer->start(statusPollIntervalMs());
}

// One poll round has three outcomes: a failed request is logged and the timer tries again at its
// next tick; a closed living stops the poll and the stream; otherwise the service's values replace
// the prepared ones.
void VTOPlatformTorvuShoppingLIVE::onCheckStatus()
{
	VTOTorvuShoppingLIVEAPI::getLivingInfo(
		this, true,
		[this](int kind, const LivingInfo &living) {
			if (kind != 0) {
				const std::string seq = VTOPlatformVelto::instance()->getVideoSeqsText();
				const vto_log_fields_t fields = {{"LiveStatus", seq.c_str()}};
				log_ex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__, fields,
				       "Torvu Shopping Live call living polling failed, apiType: %d", kind);
				return;
			}
			if (shopping_is_live_closed(living)) {
				// Stopped before the stream is, so no later tick reports the same end again.
				stopStatusPoll();
				// The service ended the broadcast: the stream must not go on.
				log_info(false, k_module, __FILE__, __LINE__,
					 "Torvu Shopping LIVE living closed by the service, stopping the stream");
				handleMqttMessage(2, QJsonObject());
				return;
			}
			// Copied field by field because liveType, isNowLiving, releaseLevel and the share URL
			// must survive: onLiveEnded chooses its clean-up by them.
			prepareLiveInfoData.title = living.title;
			prepareLiveInfoData.standByImage = living.standByImage;
			prepareLiveInfoData.description = living.description;
			prepareLiveInfoData.searchable = living.searchable;
			prepareLiveInfoData.shoppingProducts = living.shoppingProducts;
			prepareLiveInfoData.externalExposeAgreementStatus = living.externalExposeAgreementStatus;
			prepareLiveInfoData.sendNotification = living.sendNotification;
			updateScheduleStartDate(prepareLiveInfoData.scheduleId, living.expectedStartDate);
		},
		this, aliveCheck(this));
}

// Offers to carry changes made for a rehearsal over to the schedule. The question comes just for a
// scheduled REAL broadcast in rehearsal whose contents differ from the backup. Whether or not it
// is asked, and whatever the answer, the way leads to prepareFinishCallback as long as the
// platform lives.
void VTOPlatformTorvuShoppingLIVE::onPrepareFinish()
{
	const bool ask = !prepareLiveInfoData.isNowLiving && isRehearsal() &&
			 prepareLiveInfoData.releaseLevel == QLatin1String("REAL") &&
			 isScheduleLiveInfoChanged(prepareLiveInfoData, m_backupPrepareLiveInfo);
	if (!ask) {
		prepareFinishCallback();
		return;
	}
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	const int answer = vto_alert_error_message(
		nullptr, lookup_text("Alert.Title"),
		QCoreApplication::translate("VTOPlatformTorvuShoppingLIVE",
					    "torvushopping.liveinfo.choose.schedule.changed.tip"),
		QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::NoButton);
	if (!self)
		return;
	if (answer != QDialogButtonBox::Yes) {
		prepareFinishCallback();
		return;
	}
	updateScheduleRequest(
		[self](int kind, const QByteArray &body) {
			if (!self)
				return;
			// A failed update is reported but does not hold up the finish. The guard is tested
			// again below because the platform may go while the alert is open.
			if (kind == 1) {
				VTOErrorHandler::ExtraData extra;
				extra.urlPath = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_UPDATE_LIVING_ACT();
				VTOTorvuShoppingLIVEAPI::showApiErrorAlert(
					body, k_shopping_code_update_failed, QLatin1String(k_platform_name),
					QLatin1String(VTOErrCustomKey_LoadLiveInfoFailed), extra, nullptr);
			}
			if (self)
				self->prepareFinishCallback();
		},
		m_backupPrepareLiveInfo.scheduleId, this, aliveCheck(this));
}

// The core hears of the end once the stop request has been answered, whatever the answer, and the
// records are tidied after that.
void VTOPlatformTorvuShoppingLIVE::onLiveEnded()
{
	stopStatusPoll();
	m_livingCreated = false;
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	VTOTorvuShoppingLIVEAPI::stopLiving(
		this, !isRehearsal(),
		[self](bool) {
			if (!self)
				return;
			self->liveEndedCallback();
			if (!self)
				return;
			PrepareLiveInfo &prepared = self->prepareLiveInfoData;
			const QString uuid = self->getChannelUUID();
			// What remains depends on how the broadcast began. Going live (1) and the rehearsal
			// (2) of a TEST schedule clear everything. An unscheduled rehearsal loses just its
			// share URL. The rehearsal of a REAL schedule gets the backup's URL back and keeps its
			// other prepared data. With liveType 0 nothing changes.
			if (prepared.liveType == 1) {
				self->clearLiveInfo();
			} else if (prepared.liveType == 2 && prepared.isNowLiving) {
				VTOChannelDataAPI::instance()->setChannelInfoValue(uuid, g_shareUrl, QString());
				prepared.shareUrl.clear();
			} else if (prepared.liveType == 2 && prepared.releaseLevel == QLatin1String("TEST")) {
				self->clearLiveInfo();
			} else if (prepared.liveType == 2 && prepared.releaseLevel == QLatin1String("REAL")) {
				prepared.shareUrl = self->m_backupPrepareLiveInfo.shareUrl;
				VTOChannelDataAPI::instance()->setChannelInfoValue(uuid, g_shareUrl, prepared.shareUrl);
			}
		},
		this, aliveCheck(this));
}

// Kind 2 ends the stream and returns false; other kinds return true and do nothing here.
// onCheckStatus also calls this when the poll finds the living closed.
bool VTOPlatformTorvuShoppingLIVE::handleMqttMessage(int kind, const QJsonObject &)
{
	if (kind != 2)
		return true;
	// The service ended the broadcast: nobody is asked whether to end it.
	VTOPlatformApi::instance()->setLiveEndReason(QStringLiteral("LIVE_FINISHED_BY_PLATFORM"), 1);
	// The end reason is set before this call, so it is in place while the stream shuts down.
	VTOChannelDataAPI::instance()->stopStreaming();
	VTOErrorHandler::instance()->showAlertByVeltoCode(k_shopping_code_finished, QLatin1String(k_platform_name),
							  QString(), {}, nullptr);
	return false;
}

QJsonObject VTOPlatformTorvuShoppingLIVE::getLiveStartParams() const
{
	QJsonObject params = VTOPlatformBase::getLiveStartParams();
	params.insert(QStringLiteral("liveId"), m_livingInfo.id);
	params.insert(QStringLiteral("authToken"), m_userInfo.accessToken);
	// The back end knows the studio by its name, not by the header's device id.
	params.insert(QStringLiteral("deviceId"), QStringLiteral("VeltoCast"));
	params.insert(QStringLiteral("isRehearsal"), isRehearsal());
	params.insert(QStringLiteral("scheduled"), !prepareLiveInfoData.isNowLiving);
	params.insert(QStringLiteral("simulcastChannel"), channelInfo.value(g_nickName).toString());
	return params;
}

// The broadcast id and the planning flag come from the living as it stands at the call.
QJsonObject VTOPlatformTorvuShoppingLIVE::getWebChatInitParams() const
{
	// The page gets neither the token nor the signing key: the chat window
	// sends for it.
	return {{"broadcastId", m_livingInfo.id}, {"X-LIVE-COMMERCE-DEVICE-ID", m_deviceId},
		{"name", "torvushopping"},        {"host", vto_get_gpop_connection().apiBase},
		{"isRehearsal", isRehearsal()},   {"isIIMS", m_livingInfo.broadcastType == QLatin1String("PLANNING")}};
}
