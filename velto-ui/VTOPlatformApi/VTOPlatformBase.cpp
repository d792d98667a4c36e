/*
 * Supplies the default behaviour of one streaming channel: it answers questions about the channel
 * from its own copy of the channel map or from the channel store, and passes the stages of a live
 * from platform to platform. In a chain step the platform finds itself in an active list of
 * VTOPlatformApi and calls the one after it; the last hands over to VTOPlatformVelto. Start
 * results are not passed along but gathered by VTOPlatformApi. The steps depend on the shared live
 * status, so it must be set before a stage begins. A timer that rearms itself counts down to the
 * maximum live time.
 */
#include "VTOPlatformBase.h"

#include "VTOAPICommon.h"
#include "VTOPlatformApi.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"
#include "velto/VTOPlatformVelto.h"

#include <host-api/settings.h>
#include <libbasekit/url-safety.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDateTime>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <iterator>

using namespace channel_data;

// Returns the bytes by value: a caller that needs constData() beyond one expression must keep the
// array, as the timer methods do with `name`.
QByteArray platform_display_utf8(const VTOPlatformBase *platform)
{
	return platform_display_name(platform->getServiceType()).toUtf8();
}

namespace {

constexpr const char *k_module = "PlatformService";
constexpr const char *k_prefix = "prepare status: ";

// Length of one "minute" of the live limit in milliseconds. It is read when a timer is armed, so a
// change does not touch a timer already running.
std::atomic<int> g_minute_ms{60000};

struct PlatformNames {
	const char *display;
	const char *settings;
	const char *code;
};

// Indexed by service type, so the order is part of the contract: 2 is YouTube and 8 is Torvu
// Shopping LIVE. Other code tests these numbers directly (0 for custom RTMP), so a new service
// belongs at the end.
constexpr PlatformNames k_names[] = {
	{"Custom RTMP", "", "CUSTOM"},
	{"Twitch", "Twitch", "TWITCH"},
	{"YouTube", "YouTube", "YOUTUBE"},
	{"Facebook", "Facebook Live", "FACEBOOK"},
	{"K MOVA", "Kmova", "KMOVA"},
	{"TORVU TV", "TorvuTv", "TORVUTV"},
	{"GAVO", "GAVO", "GAVO"},
	{"afreecaTV", "AFREECATV", "AFREECATV"},
	{"Torvu Shopping LIVE", "Torvu Shopping LIVE", "SHOPPINGLIVE"},
	{"Twitter", "Twitter", "TWITTER"},
	{"ZIBBO", "ZIBBO", "ZIBBO"},
	{"TORVU Cloud B2B", "TORVU Cloud B2B", "ZORP"},
};

// Null for a type outside the table; the three name functions below turn that into a null QString.
const PlatformNames *names_of(int type)
{
	return type >= 0 && type < int(std::size(k_names)) ? &k_names[type] : nullptr;
}

// The platform after `platform` in `list`, null when it is last or absent.
VTOPlatformBase *next_in(const VTOPlatformList &list, const VTOPlatformBase *platform, bool *found = nullptr)
{
	// Null has two meanings here, last or absent; `found` tells them apart. The chain steps treat
	// both alike and go on to VTOPlatformVelto.
	auto it = std::find(list.begin(), list.end(), platform);
	if (found)
		*found = it != list.end();
	if (it == list.end() || std::next(it) == list.end())
		return nullptr;
	return *std::next(it);
}

} // namespace

QString platform_display_name(int serviceType)
{
	const PlatformNames *n = names_of(serviceType);
	return n ? QString::fromUtf8(n->display) : QString();
}

QString platform_settings_name(int serviceType)
{
	const PlatformNames *n = names_of(serviceType);
	return n ? QString::fromUtf8(n->settings) : QString();
}

QString platform_code(int serviceType)
{
	const PlatformNames *n = names_of(serviceType);
	return n ? QString::fromUtf8(n->code) : QString();
}

// YouTube and Torvu Shopping LIVE, by their index in k_names.
bool isRehearsalSupportedType(int serviceType)
{
	return serviceType == 2 || serviceType == 8;
}

// The result is the position in `texts` plus one, so "END_BROADCAST" gives 2 and an unknown text
// gives 0. The match is exact and case-sensitive; reordering the texts changes the codes.
int parseBroadcastStatus(const QString &status)
{
	static const char *const texts[] = {"ON_BROADCAST",
					    "END_BROADCAST",
					    "CONNECTING_TO_SERVER",
					    "CANNOT_FIND_SERVER",
					    "CANNOT_CONNECT_TO_SERVER",
					    "CANNOT_AUTH_TO_SERVER",
					    "CANNOT_CONNECT_TO_PATH",
					    "WAITING_TO_BROADCAST"};
	for (int i = 0; i < int(std::size(texts)); ++i)
		if (status == QLatin1String(texts[i]))
			return i + 1;
	return 0;
}

// Null entries are skipped, so they leave no stray separator.
QString platform_channel_names_text(const VTOPlatformList &platforms)
{
	QStringList names;
	for (const VTOPlatformBase *platform : platforms)
		if (platform)
			names << platform->getChannelName();
	return names.join(QStringLiteral(", "));
}

// Created without a QObject parent, so no parent deletes it: whoever holds the platform must.
VTOPlatformBase::VTOPlatformBase(QVariantMap channel) : QObject(nullptr), channelInfo(std::move(channel)) {}

VTOPlatformBase::~VTOPlatformBase()
{
	// The timer is created without a parent too, so it has to be deleted here; null is fine.
	delete maxLiveTimer;
}

QString VTOPlatformBase::getChannelToken() const
{
	return channelInfo.value(QStringLiteral("access_token")).toString();
}

void VTOPlatformBase::setLiveTitle(const std::string &title)
{
	if (&title != &liveTitle)
		liveTitle = title;
}

bool VTOPlatformBase::handleMqttMessage(int, const QJsonObject &)
{
	return VTOPlatformApi::instance()->isRelayLive();
}

QJsonObject VTOPlatformBase::getWebChatInitParams() const
{
	// The vertical live's sequence is used only while dual output is on; a channel still marked
	// vertical with dual output off gets the horizontal one.
	const bool vertical = vto_is_dual_output_on() && getDualOutput() == VerticalOutput;
	return {{"name", platform_code(getServiceType())},
		{"accessToken", getChannelToken()},
		{"videoSeq", VTOPlatformVelto::instance()->liveSeq(vertical)}};
}

bool VTOPlatformBase::isTokenWithheldFromBackend() const
{
	// Without a back end nothing is sent at all.
	const QString backend = vto::settings::backendBaseUrl();
	// True only when the platform asks for this check, has a token, and a back end is set whose
	// URL vto_is_safe_for_secrets turns down. The start and chat parameters then come out as an
	// empty object, without even the "accessToken" key.
	return tokenNeedsSafeBackend() && !getChannelToken().isEmpty() && !backend.isEmpty() &&
	       !vto_is_safe_for_secrets(QUrl(backend));
}

QJsonObject VTOPlatformBase::getWebChatSendParams() const
{
	if (isTokenWithheldFromBackend())
		return {};
	return {{"accessToken", getChannelToken()}};
}

QJsonObject VTOPlatformBase::getLiveStartParams() const
{
	if (isTokenWithheldFromBackend())
		return {};
	return {{"accessToken", getChannelToken()}};
}

QString VTOPlatformBase::getChannelUUID() const
{
	return channelInfo.value(g_channelUUID).toString();
}

QString VTOPlatformBase::getChannelName() const
{
	return channelInfo.value(QStringLiteral("channel_name")).toString();
}

QString VTOPlatformBase::getChannelCookie() const
{
	return channelInfo.value(QStringLiteral("cookie")).toString();
}

QString VTOPlatformBase::getFixPlatformName() const
{
	return channelInfo.value(QStringLiteral("fix_platform_name")).toString();
}

int VTOPlatformBase::getChannelType() const
{
	return channelInfo.value(g_data_type).toInt();
}

int VTOPlatformBase::getDisplayOrder() const
{
	return channelInfo.value(g_displayOrder).toInt();
}

QString VTOPlatformBase::getChannelRefreshToken() const
{
	return channelInfo.value(g_refreshToken).toString();
}

// Merges the store's record over the own copy: stored values win, and keys the store does not have
// stay. The returned reference is the member itself, so writes through it change this platform.
QVariantMap &VTOPlatformBase::syncChannelInfo()
{
	const QVariantMap stored = VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID());
	for (auto it = stored.cbegin(); it != stored.cend(); ++it)
		channelInfo.insert(it.key(), it.value());
	return channelInfo;
}

bool VTOPlatformBase::isChannelValid() const
{
	return VTOChannelDataAPI::instance()->getChannelStatus(getChannelUUID()) == Valid;
}

// Asks the store first, because the own copy is only as fresh as the last syncChannelInfo(). The
// copy answers for a channel the store does not hold, and NoSet when neither has a value.
int VTOPlatformBase::getDualOutput() const
{
	const QString uuid = getChannelUUID();
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (!uuid.isEmpty() && store->isChannelInfoExists(uuid))
		return store->getChannelInfoValue<int>(uuid, g_channelDualOutput, NoSet);
	return channelInfo.value(g_channelDualOutput, int(NoSet)).toInt();
}

// An exclusive channel adds one to the output count here and onInactive() takes it off again.
// Neither looks at isActive first, so the calls must come in pairs to keep the count right.
void VTOPlatformBase::onActive()
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	if (VTOChannelDataAPI::instance()->isExclusiveChannel(getChannelUUID()))
		api->changeOutputCount(1);
	isActive = true;
	activateCallback(true);
}

void VTOPlatformBase::onInactive()
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	if (VTOChannelDataAPI::instance()->isExclusiveChannel(getChannelUUID()))
		api->changeOutputCount(-1);
	isActive = false;
	deactivateCallback(true);
}

void VTOPlatformBase::activateCallback(bool value)
{
	// A failed activation switches the channel off in the store; a successful one needs nothing
	// more here.
	if (!value)
		VTOChannelDataAPI::instance()->setChannelUserStatus(getChannelUUID(), Disabled, true);
}

void VTOPlatformBase::deactivateCallback(bool value)
{
	VTOPlatformVelto::instance()->onInactive(this, value);
}

void VTOPlatformBase::resetForLive()
{
	// Zero means "no answer yet" for apiPrepared and liveStartResult; the callbacks set 1 for
	// success and 2 for failure.
	serviceIndex = 0;
	simulcastSeq = 0;
	apiPrepared = 0;
	liveStartResult = 0;
	tokenRefreshState = 0;
	// The timer itself is not touched, so the flag follows whether one still exists.
	maxLiveTimerRunning = maxLiveTimer != nullptr;
	takesPart = true;
}

// ---- Chains ---------------------------------------------------------------------

void VTOPlatformBase::prepareLiveCallback(bool value)
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	// An answer that arrives after preparing has ended or been given up is dropped, so it cannot
	// restart the chain.
	if (api->getLiveStatus() != VTOPlatformApi::PrepareLive)
		return;
	apiPrepared = value ? 1 : 2;
	log_info(false, k_module, __FILE__, __LINE__,
		 "%s  %s call VTOPlatformBase prepareLiveCallback method, channel name is %s , apiPrepared value is %d",
		 k_prefix, "LiveInfo", platform_display_utf8(this).constData(), apiPrepared);
	if (!value) {
		// One failure ends the whole prepare: the platforms after this one are not asked.
		api->prepareLiveCallback(false);
		return;
	}

	const bool dual = vto_is_dual_output_on();
	const int output = getDualOutput();
	const bool vertical = dual && output == VerticalOutput;
	const VTOPlatformList list =
		vertical ? api->getActivePlatformsOfVertical() : api->getActivePlatformsOfHorizontal();
	// With a single platform on the output, its own server and key become the streaming service.
	// With several, nothing is saved here. Only custom RTMP passes a user name and password.
	if (list.size() == 1) {
		const bool custom = getServiceType() == 0;
		api->saveStreamSettings(platform_settings_name(getServiceType()).toStdString(), streamServer, streamKey,
					output == VerticalOutput,
					custom ? channelInfo.value(g_rtmpUserID).toString() : QString(),
					custom ? channelInfo.value(g_password).toString() : QString());
	}
	// Stored before handing on: the rest of the chain may run inside the call.
	isVerticalOutput = output == VerticalOutput;
	if (VTOPlatformBase *next = next_in(list, this)) {
		next->onPrepareLive(true);
		return;
	}
	// End of this output's list. With dual output on, the last horizontal platform continues with
	// the first vertical one. Horizontal A, B and vertical C run A, B, C, then VTOPlatformVelto.
	const VTOPlatformList verticals = api->getActivePlatformsOfVertical();
	if (dual && output == HorizontalOutput && !verticals.empty())
		verticals.front()->onPrepareLive(true);
	else
		VTOPlatformVelto::instance()->onPrepareLive(true);
}

// Does not call a next platform: each stores its own result, and VTOPlatformApi checks them all
// after every answer, so the order of the answers does not matter.
void VTOPlatformBase::liveStartedCallback(bool ok)
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	if (api->getLiveStatus() != VTOPlatformApi::LiveStarted)
		return;
	liveStartResult = ok ? 1 : 2;
	api->checkAllPlatformsLiveStarted();
}

void VTOPlatformBase::prepareFinishCallback()
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	if (api->getLiveStatus() != VTOPlatformApi::PrepareFinish)
		return;
	// Unlike the prepare chain, this walks the one list of all active platforms, whatever their
	// output.
	if (VTOPlatformBase *next = next_in(api->getActivePlatforms(), this))
		next->onPrepareFinish();
	else
		VTOPlatformVelto::instance()->onPrepareFinish();
}

void VTOPlatformBase::liveStoppedCallback()
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	if (api->getLiveStatus() != VTOPlatformApi::LiveStopped) {
		// Outside the LiveStopped state there is no stop chain to continue, so this platform goes
		// straight to its own end step.
		onLiveEnded();
		return;
	}
	if (VTOPlatformBase *next = next_in(api->getActivePlatforms(), this))
		next->onLiveStopped();
	else
		VTOPlatformVelto::instance()->onLiveStopped();
}

void VTOPlatformBase::liveEndedCallback()
{
	// Comes before the status check, so the limit timer is gone even when the chain does not go
	// on.
	stopMaxLiveTimer();
	VTOPlatformApi *api = VTOPlatformApi::instance();
	const int status = api->getLiveStatus();
	// Normal is accepted as well as LiveEnded, so the end chain also runs when no live is under
	// way.
	if (status != VTOPlatformApi::Normal && status != VTOPlatformApi::LiveEnded)
		return;
	if (VTOPlatformBase *next = next_in(api->getActivePlatforms(), this))
		next->onLiveEnded();
	else
		VTOPlatformVelto::instance()->onLiveEnded();
}

// ---- Maximum live time ------------------------------------------------------------

void VTOPlatformBase::setMinuteLengthMs(int ms)
{
	// Zero or a negative length restores the real minute.
	g_minute_ms = ms > 0 ? ms : 60000;
}

int VTOPlatformBase::minuteLengthMs()
{
	return g_minute_ms.load();
}

// Notice points are minutes left, largest first. With 60 minutes and points 10, 5, 1 the timer is
// armed for 50, 5, 4 and 1 minutes, which add up to 60; it gives three notices and then the limit.
// A negative maximum means no limit and leaves the timer as it is.
void VTOPlatformBase::setupMaxLiveTimer(int maxLiveMinutes, QStringList noticeMinutes)
{
	const QByteArray name = platform_display_utf8(this);
	if (maxLiveMinutes < 0) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "mqtt max live time status: not need max live timer, minutes is %d , channel name is %s",
			 maxLiveMinutes, name.constData());
		return;
	}
	maxLiveNoticeMinutes = std::move(noticeMinutes);
	m_maxLiveMinutes = maxLiveMinutes;
	m_maxLiveleftMinute = 0;
	if (!maxLiveNoticeMinutes.isEmpty()) {
		// Text that is not a number becomes 0, which arms the timer for the full time and goes
		// straight to the limit.
		m_maxLiveleftMinute = maxLiveNoticeMinutes.takeFirst().toInt();
		log_info(false, k_module, __FILE__, __LINE__,
			 "mqtt max live time status: setup max live timer, maxLiveMinutes is %d , m_maxLiveleftMinute "
			 "is %d , channel name is %s",
			 m_maxLiveMinutes, m_maxLiveleftMinute, name.constData());
		startMaxLiveTimer((m_maxLiveMinutes - m_maxLiveleftMinute) * minuteLengthMs());
	} else {
		log_info(false, k_module, __FILE__, __LINE__,
			 "mqtt max live time status: setup max live timer, maxLiveMinutes is %d , channel name is %s",
			 m_maxLiveMinutes, name.constData());
		startMaxLiveTimer(m_maxLiveMinutes * minuteLengthMs());
	}
}

void VTOPlatformBase::startMaxLiveTimer(int intervalMs)
{
	log_info(false, k_module, __FILE__, __LINE__,
		 "mqtt max live time status: start max live timer, interval is %d , channel name is %s", intervalMs,
		 platform_display_utf8(this).constData());
	delete maxLiveTimer;
	maxLiveTimer = new QTimer;
	maxLiveTimer->setSingleShot(true);
	// A coarse timer may fire early, and a limit must not.
	maxLiveTimer->setTimerType(Qt::PreciseTimer);
	connect(maxLiveTimer, &QTimer::timeout, this, &VTOPlatformBase::reachMaxLivingTime);
	// A notice point above the maximum gives a negative interval; it is raised to 0, so the notice
	// comes at the next turn of the event loop.
	maxLiveTimer->start(std::max(0, intervalMs));
	maxLiveTimerRunning = true;
}

void VTOPlatformBase::stopMaxLiveTimer()
{
	if (!maxLiveTimer)
		return;
	log_info(false, k_module, __FILE__, __LINE__,
		 "mqtt max live time status: stop max live timer, channel name is %s ",
		 platform_display_utf8(this).constData());
	maxLiveTimer->stop();
	// Deleted later because reachMaxLivingTime() calls this from within the timer's own timeout
	// signal.
	maxLiveTimer->deleteLater();
	maxLiveTimer = nullptr;
	maxLiveTimerRunning = false;
}

void VTOPlatformBase::reachMaxLivingTime()
{
	const QByteArray name = platform_display_utf8(this);
	VTOPlatformApi *api = VTOPlatformApi::instance();
	// A point above 0 is a notice; the limit itself comes at the full time,
	// after the last point has been told as well.
	if (m_maxLiveleftMinute > 0) {
		api->onMaxLiveTimeNotice(this, m_maxLiveMinutes, m_maxLiveleftMinute);
		const int old = m_maxLiveleftMinute;
		// Zero stands for the limit itself. It follows the last point, and an entry of "0" or one
		// that is not a number also ends the notices.
		m_maxLiveleftMinute = maxLiveNoticeMinutes.isEmpty() ? 0 : maxLiveNoticeMinutes.takeFirst().toInt();
		log_info(false, k_module, __FILE__, __LINE__,
			 "mqtt max live time status: setup next max live timer, maxLiveMinutes is %d , "
			 "m_maxLiveleftMinute is %d , channel name is %s",
			 m_maxLiveMinutes, m_maxLiveleftMinute, name.constData());
		// Only the gap between two points is waited for: from 10 to 5 minutes left is 5 minutes,
		// or 300000 ms.
		startMaxLiveTimer((old - m_maxLiveleftMinute) * minuteLengthMs());
		return;
	}
	// Stopped before the last notice goes out, so whatever that notice sets off finds no timer
	// running.
	stopMaxLiveTimer();
	log_info(false, k_module, __FILE__, __LINE__,
		 "mqtt max live time status: reach max live time, m_maxLiveMinutes is %d , channel name is %s",
		 m_maxLiveMinutes, name.constData());
	api->onMaxLiveTimeNotice(this, m_maxLiveMinutes, 0);
}

// ---- Schedules ----------------------------------------------------------------------

void VTOPlatformBase::refreshScheduleList()
{
	// getScheduleList() returns nothing while a selection is set, so a refresh has to drop it
	// first. An invalid channel reports the end at once, so whoever waits for the signal still
	// gets it.
	scheduleSelection.clear();
	if (isChannelValid())
		updateScheduleList();
	else
		emit scheduleListUpdateFinished();
}

// Rebuilt on every call and returned by reference, so a later call changes what an earlier caller
// holds; copy it to keep it. It is empty for an invalid channel or once a schedule is selected.
QVariantList &VTOPlatformBase::getScheduleList()
{
	scheduleList.clear();
	if (isChannelValid() && scheduleSelection.isEmpty()) {
		fillScheduleList();
		for (QVariant &item : scheduleList) {
			QVariantMap map = item.toMap();
			const qint64 seconds = map.value(g_timeStamp).toLongLong();
			// The time stamp is taken as seconds since 1970 and shown as local time; an item
			// without one counts as 0.
			map.insert(g_createTime, QDateTime::fromSecsSinceEpoch(seconds).toString(Qt::TextDate));
			// toMap() gave a copy, so the changed map must be written back into the list.
			item = map;
		}
	}
	return scheduleList;
}
