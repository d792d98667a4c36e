// The ZIBBO platform: its broadcast record, the going-live step, the share
// link, the items of the back end's requests and the channel-list refresh.

#include "VTOPlatformZibbo.h"

#include "VTOAPIZibbo.h"
#include "VTOLiveInfoZibbo.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTORefreshJob.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"
#include "main/studio-widget.hpp"

#include <host-api/gpop-connection.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libbasekit/url-safety.h>
#include <libjournal/journal.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

#include <algorithm>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Platform/Zibbo";
constexpr const char *k_zibbo_service_module = "PlatformService";
// The position in this list is the index that getChatGroupName and getChatGroupIndex translate,
// and the first entry is the fallback of both. Reordering it changes the default and the meaning
// of indexes held elsewhere.
const QStringList k_zibbo_chat_groups = {QStringLiteral("ALL"), QStringLiteral("FOLLOWER"), QStringLiteral("MANAGER")};

// The first ZIBBO record of type ChannelType, or an empty map when there is none.
QVariantMap zibbo_first_record()
{
	const QList<QVariantMap> records =
		VTOChannelDataAPI::instance()->getAllChannelInfoByPlatform(zibbo_data::g_platformName, ChannelType);
	return records.isEmpty() ? QVariantMap() : records.first();
}

// Asked before a cookie or the session is put among the back end's items. The address is read from
// the settings at each call, so the answer follows a changed setting.
bool zibbo_secrets_may_go()
{
	return vto_is_safe_for_secrets(QUrl(vto::settings::backendBaseUrl()));
}

} // namespace

// ---- The broadcast record ------------------------------------------------------------

VTOZibboLiveinfoData::VTOZibboLiveinfoData()
{
	// Without a channel's id the first ZIBBO channel on record stands for the platform. Where the
	// channel is known, the constructor taking its UUID has to be used, since several channels may
	// be on record.
	const QVariantMap record = zibbo_first_record();
	if (record.isEmpty())
		return;
	liveId = record.value(g_subChannelId).toString();
	categoryName = record.value(g_catogry).toString();
}

// Fills in just what the channel list stores; title, stream values and the other fields wait for
// fromJson. With an unknown UUID the record keeps its defaults.
VTOZibboLiveinfoData::VTOZibboLiveinfoData(const QString &channelUUID)
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(channelUUID);
	if (record.isEmpty())
		return;
	liveId = record.value(g_subChannelId).toString();
	categoryName = record.value(g_catogry).toString();
}

// Overwrites the fields the reply's kind provides and leaves the others, so the caller decides by
// the record it starts from what survives.
void VTOZibboLiveinfoData::fromJson(const QJsonObject &object, bool isChannel)
{
	zibbo_replies::LiveFields read = zibbo_replies::readLiveFields(object, isChannel);
	// Id, stream key and stream address are taken from a live's reply alone, and the description
	// from a channel's alone. Setting them in both cases would blank values that the other kind of
	// reply had delivered.
	if (!isChannel) {
		liveId = read.liveId;
		streamKey = read.streamKey;
		streamUrl = read.streamUrl;
		// Held as a secret from here on, whoever logs it later.
		vto_log_add_secret(streamKey.toStdString());
	} else {
		description = read.description;
	}
	title = read.title;
	link = read.link;
	thumbnailUrl = read.thumbnailUrl;
	categoryId = read.categoryId;
	categoryName = read.categoryName;
	categoryLogoUrl = read.categoryLogoUrl;
	extraFields = read.extraFields;
	adult = read.adult;
	paidPromotion = read.paidPromotion;
	chatAvailableGroup = read.chatAvailableGroup;
	clipActive = read.clipActive;
}

// Decides whether saveSettings sends an update. The thumbnail is left out because it has requests
// of its own: a save that changes just the picture skips the update and goes on to the upload or
// deletion.
bool VTOZibboLiveinfoData::isDifferent(const VTOZibboLiveinfoData &other) const
{
	return title != other.title || categoryName != other.categoryName || adult != other.adult ||
	       paidPromotion != other.paidPromotion || chatAvailableGroup != other.chatAvailableGroup ||
	       clipActive != other.clipActive || categoryId != other.categoryId;
}

// A path is compared with the cache file of the current address, as that is the picture already in
// use. With no address, any chosen file is uploaded; with an address, only a file other than its
// cached copy; with an empty path, nothing.
bool VTOZibboLiveinfoData::isNeedUploadImage(const QString &imagePath) const
{
	if (imagePath.isEmpty())
		return false;
	if (thumbnailUrl.isEmpty())
		return true;
	return getMd5ImagePath(thumbnailUrl) != imagePath;
}

// Needs an empty path, where an upload needs a filled one, so the two can't both be asked for. An
// empty path alone is not enough: the user must have pressed delete, and there must be an address
// to delete.
bool VTOZibboLiveinfoData::isNeedDeleteImage(const QString &imagePath, bool deletePressed) const
{
	if (!imagePath.isEmpty() || thumbnailUrl.isEmpty())
		return false;
	return deletePressed;
}

// ---- Construction ----------------------------------------------------------------------

VTOPlatformZibbo::VTOPlatformZibbo(QVariantMap channel) : VTOPlatformBase(std::move(channel))
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	connect(api, &VTOPlatformApi::channelRemoved, this, &VTOPlatformZibbo::onChannelRemoved);
	// Queued, so the reset runs from the event loop after the emitting code has gone on, not in
	// the middle of the refresh's end.
	connect(
		VTOChannelDataAPI::instance(), &VTOChannelDataAPI::channelRefreshEnd, this,
		[this](const QString &platformName) {
			if (platformName == zibbo_data::g_platformName)
				resetLiveInfo();
		},
		Qt::QueuedConnection);
	// Direct, so the handler has looked up the live channels and reset the record before the
	// emission returns.
	connect(api, &VTOPlatformApi::liveEnded, this, &VTOPlatformZibbo::onLiveEndedSignal, Qt::DirectConnection);
}

VTOPlatformZibbo::~VTOPlatformZibbo() = default;

// Matches by platform name and type, not by UUID. A record without a type is taken as an RTMP one.
void VTOPlatformZibbo::onChannelRemoved(const QVariantMap &info)
{
	if (info.value(QStringLiteral("channel_name")).toString() == zibbo_data::g_platformName &&
	    info.value(g_data_type, int(RTMPType)).toInt() == ChannelType)
		resetLiveInfo();
}

// A live that ended without having been started through the API, or one this channel took no part
// in, leaves the record as it is.
void VTOPlatformZibbo::onLiveEndedSignal(bool, bool apiStarted)
{
	if (!apiStarted)
		return;
	const std::list<QString> &uuids = VTOPlatformApi::instance()->getLiveChannelUuids();
	if (std::find(uuids.begin(), uuids.end(), getChannelUUID()) == uuids.end())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "ZIBBO get liveEnded signals to reinit liveinfo data");
	resetLiveInfo();
}

// ---- The record's life -------------------------------------------------------------------

QString VTOPlatformZibbo::getSubChannelId() const
{
	// Read from the channel's stored record at each call, not from m_liveInfo, whose liveId
	// changes when a broadcast's reply is read.
	return VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID()).value(g_subChannelId).toString();
}

// An empty title marks a record not loaded yet, which is then built from the channel list. A
// loaded one is kept, but the draft restarts from it either way, dropping what an unfinished save
// left there.
void VTOPlatformZibbo::initLiveInfo()
{
	if (m_liveInfo.title.isEmpty())
		m_liveInfo = VTOZibboLiveinfoData(getChannelUUID());
	m_prepareLiveInfo = m_liveInfo;
}

// Unlike initLiveInfo this discards a loaded record as well: title, stream values and thumbnail
// address go, and what the channel list stores comes back.
void VTOPlatformZibbo::resetLiveInfo()
{
	m_liveInfo = VTOZibboLiveinfoData(getChannelUUID());
	m_prepareLiveInfo = m_liveInfo;
}

// Makes a record the current one and mirrors its category and the share link into the channel
// list. The stored values are written before channelModified goes out, so that listeners reading
// the list find the new ones.
void VTOPlatformZibbo::setLiveInfo(const VTOZibboLiveinfoData &data)
{
	m_liveInfo = data;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString uuid = getChannelUUID();
	store->setChannelInfoValue(uuid, g_shareUrlTemp, getShareLink(false));
	store->setChannelInfoValue(uuid, g_displayLine2, data.categoryName);
	// The constructors read the category back from this key, so a later resetLiveInfo restores the
	// one set last.
	store->setChannelInfoValue(uuid, g_catogry, data.categoryName);
	const int status = VTOPlatformApi::instance()->getLiveStatus();
	// While live the channels area shows the live's own figures: no redraw.
	if (status == VTOPlatformApi::Normal || status == VTOPlatformApi::PrepareLive)
		emit store->channelModified(uuid);
}

// Index 1 gives "FOLLOWER"; -1 or 3 lies outside the list and gives "ALL".
QString VTOPlatformZibbo::getChatGroupName(int index)
{
	return index >= 0 && index < k_zibbo_chat_groups.size() ? k_zibbo_chat_groups.at(index)
								: k_zibbo_chat_groups.first();
}

// The reverse of getChatGroupName, ignoring case: "manager" gives 2. An unknown or empty name
// gives 0, the same "ALL" fallback.
int VTOPlatformZibbo::getChatGroupIndex(const QString &name)
{
	for (int i = 0; i < k_zibbo_chat_groups.size(); ++i)
		if (k_zibbo_chat_groups.at(i).compare(name, Qt::CaseInsensitive) == 0)
			return i;
	return 0;
}

// ---- Going live ---------------------------------------------------------------------------

void VTOPlatformZibbo::onPrepareLive(bool value)
{
	// A refusal is passed on at once, without opening the dialog.
	if (!value) {
		prepareLiveCallback(false);
		return;
	}
	log_info(false, k_zibbo_service_module, __FILE__, __LINE__, "onPrepareLive show liveinfo zibbo");
	const QString uuid = getChannelUUID();
	// The dialog runs an event loop of its own, in which this platform may be deleted. The pointer
	// then turns null, and no member, the callback included, may be touched any more.
	QPointer<VTOPlatformZibbo> self(this);
	const int code = VTOLiveInfoZibbo::exec(uuid, syncChannelInfo(), studio_widget());
	if (!self)
		return;
	// A channel removed while its dialog ran has left the platform core's lists.
	const bool removed = VTOPlatformApi::instance()->getExistedPlatformById(uuid) != this;
	// Accepting is not enough: a dialog closed with 1 for a channel removed meanwhile still
	// reports false.
	const bool accepted = code == 1 && !removed;
	log_info(false, k_zibbo_service_module, __FILE__, __LINE__, "onPrepareLive liveinfo zibbo closed with:%d",
		 accepted ? 1 : 0);
	// The dialog closes with OK only after a successful save, so m_liveInfo already holds the
	// committed broadcast. Key, address and title are copied before the callback reports the
	// answer, so they are in place when it runs.
	streamKey = m_liveInfo.streamKey.toStdString();
	streamServer = m_liveInfo.streamUrl.toStdString();
	setLiveTitle(m_liveInfo.title.toStdString());
	prepareLiveCallback(accepted);
}

// ---- Links and the back end's items --------------------------------------------------------

QString VTOPlatformZibbo::getChannelToken() const
{
	// This is the session of the logged-in user, not a token kept per channel.
	return QString::fromUtf8(VTOLoginUserInfo::instance()->getSessionCookie());
}

// With masked set, the id in the link is disguised; the links stored for the channel and sent at
// the start of a live use the full id.
QString VTOPlatformZibbo::getShareLink(bool masked) const
{
	const QString id = getSubChannelId();
	return QStringLiteral("%1/live/%2").arg(g_vtoZibboApiHost(), masked ? vto_masking_person_info(id) : id);
}

// Holds no cookie or session, so it is given out without the check that getWebChatSendParams
// makes.
QJsonObject VTOPlatformZibbo::getWebChatInitParams() const
{
	return {{"sub_name", getChannelName()},
		{"name", zibbo_data::g_platformName},
		{"userId", getSubChannelId()},
		{"simulcast_seq", simulcastSeq},
		{"global_uri", vto_get_gpop_connection().apiBase}};
}

// Gives an empty object when the back end may not receive secrets, so a caller can't count on
// either key being present.
QJsonObject VTOPlatformZibbo::getWebChatSendParams() const
{
	if (!zibbo_secrets_may_go()) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "the back end is not reached over https: the channel's token stays here");
		return {};
	}
	const QString cookie = getChannelCookie();
	const QString session = getChannelToken();
	// Both values are registered with the log before they are handed out, so they are already
	// known as secrets when a caller logs them.
	vto_log_add_secret(cookie.toStdString());
	vto_log_add_secret(session.toStdString());
	return {{"cookie", cookie}, {"accessToken", session}};
}

// Unlike getWebChatSendParams, a failed check here costs just the cookie: the channel, the live's
// id and its link are still returned.
QJsonObject VTOPlatformZibbo::getLiveStartParams() const
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID());
	QJsonObject params{{"simulcastChannel", record.value(g_nickName).toString()},
			   {"channelId", record.value(g_subChannelId).toString()},
			   {"partnerLiveId", m_liveInfo.liveId},
			   {"liveLink", getShareLink(false)}};
	if (zibbo_secrets_may_go()) {
		// The channel's own cookie is the default for a record without that key. A stored empty
		// cookie is used as it stands.
		const QString cookie = record.value(QStringLiteral("cookie"), getChannelCookie()).toString();
		vto_log_add_secret(cookie.toStdString());
		params.insert("cookie", cookie);
	} else {
		log_info(false, k_module, __FILE__, __LINE__,
			 "the back end is not reached over https: the channel's token stays here");
	}
	return params;
}

// ---- Channel refresh --------------------------------------------------------------------------

void VTOPlatformZibbo::requestChannelInfo(const QVariantMap &srcInfo, const RecordsCallback &finishedCall)
{
	// Both outcomes reach finishedCall as a list of records. A refused request gives a single
	// record, built from srcInfo and the failure, so the caller needs no separate error path.
	VTOAPIZibbo::requestChannelList(
		this, this,
		[this, srcInfo, finishedCall](const QByteArray &body) {
			log_info(false, k_zibbo_service_module, __FILE__, __LINE__, "requestChannelInfo succeed");
			dealRequestChannelInfoSucceed(srcInfo, body, finishedCall);
		},
		[this, srcInfo, finishedCall](int statusCode, const QByteArray &body,
					      QNetworkReply::NetworkError error) {
			log_error(false, k_zibbo_service_module, __FILE__, __LINE__, "requestChannelInfo failed");
			VTOErrorHandler::ExtraData extra =
				alertExtra(VTOAPIZibbo::requestName(VTOAPIZibbo::k_label_channel_list));
			// Marks the failure as one of the login phase before failureRecord evaluates it.
			extra.phase = QString::fromLatin1(VTOErrPhaseLogin);
			const VTOErrorHandler::RetData result =
				vto::service::failureRecord(statusCode, body, error, getChannelName(), extra);
			if (finishedCall)
				finishedCall({refresh_job::channelListRefused(
					srcInfo, zibbo_data::g_channelSreLoginFailed, result)});
		});
}

// Turns the reply into one record per enabled channel. A body that can't be read and a list with
// no enabled channel both end in failWith, which reports one failure record instead.
void VTOPlatformZibbo::dealRequestChannelInfoSucceed(const QVariantMap &srcInfo, const QByteArray &body,
						     const RecordsCallback &finishedCall)
{
	const auto failWith = [&](const QString &error) {
		log_error(false, k_module, __FILE__, __LINE__, "requestChannelInfo failed, %s",
			  error.toUtf8().constData());
		if (finishedCall)
			finishedCall(
				{refresh_job::channelListUnread(srcInfo, zibbo_data::g_channelSreLoginFailed, error)});
	};
	QList<zibbo_replies::Channel> channels;
	QString error;
	if (!zibbo_replies::readChannels(body, channels, error)) {
		failWith(error);
		return;
	}
	QList<QVariantMap> records;
	for (const zibbo_replies::Channel &channel : std::as_const(channels)) {
		const QString &id = channel.id;
		// Disabled channels are logged and skipped: of two channels with one disabled, one record
		// results; with both disabled, the refresh fails below.
		if (!channel.enabled) {
			log_info(false, k_module, __FILE__, __LINE__, "requestChannelInfo channel not enable, id: %s",
				 id.toUtf8().constData());
			continue;
		}
		const QString &thumbnail = channel.thumbnailUrl;
		QString cached;
		// The cache path is given only if the picture is already on disk; otherwise it stays
		// empty, and the download started at the end of this method can fetch it.
		if (!thumbnail.isEmpty() && QFileInfo::exists(getMd5ImagePath(thumbnail)))
			cached = getMd5ImagePath(thumbnail);
		// Cookie and channel name come from the request's source record, so all channels of one
		// reply share them. The viewers begin at "0" because the channel list brings no count.
		records.append(QVariantMap{
			{QStringLiteral("cookie"), srcInfo.value(QStringLiteral("cookie"))},
			{QStringLiteral("channel_name"), srcInfo.value(QStringLiteral("channel_name")).toString()},
			{g_shareUrl, channel.link},
			{g_subChannelId, id},
			{g_userProfileImg, thumbnail},
			{g_nickName, channel.name},
			{g_catogry, channel.categoryName},
			{g_channelStatus, int(Valid)},
			{g_viewers, QStringLiteral("0")},
			{g_viewersPix, g_defaultViewerIcon},
			{g_userIconCachePath, cached},
			{zibbo_data::g_zibboExtraData, channel.extraFields.toVariantMap()},
		});
	}
	if (records.isEmpty()) {
		failWith(QStringLiteral("all channel is disable"));
		return;
	}
	if (finishedCall)
		finishedCall(records);
	// Started after the records were handed over. The call is bound to the application object and
	// captures nothing, so it does not depend on this platform still existing.
	vto_async_call(QCoreApplication::instance(),
		       [] { VTOAPICommon::downloadChannelImageAsync(zibbo_data::g_platformName); });
}
