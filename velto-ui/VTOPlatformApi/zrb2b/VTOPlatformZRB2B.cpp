// The cloud B2B platform: the selection of the broadcast the channel goes
// live with, the going-live step, the share link and the items of the back
// end's requests.

#include "VTOPlatformZRB2B.h"

#include "VTOLiveInfoZRB2B.h"
#include "VTOPlatformZRB2BPrivacy.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "log/log-wrappers.hpp"
#include "main/studio-widget.hpp"

#include <host-api/gpop-connection.h>
#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QPointer>

#include <algorithm>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Platform/zrb2b";

} // namespace

// Three events lead back to a fresh new broadcast: a channel of this service removed, its refresh
// ended, or a live with this channel ended.
VTOPlatformZRB2B::VTOPlatformZRB2B(QVariantMap channel) : VTOPlatformBase(std::move(channel))
{
	VTOPlatformApi *api = VTOPlatformApi::instance();
	connect(api, &VTOPlatformApi::channelRemoved, this, &VTOPlatformZRB2B::onChannelRemoved);
	// Queued, so the reset runs from the event loop once the store's emit has returned, not in the
	// middle of its refresh. The lambda compares the service name, not a channel id.
	connect(
		VTOChannelDataAPI::instance(), &VTOChannelDataAPI::channelRefreshEnd, this,
		[this](const QString &platformName) {
			if (platformName == zrb2b_data::g_platformName)
				reInitLiveInfo();
		},
		Qt::QueuedConnection);
	// Direct, so the handler runs inside the emit and reads the list of live channels before the
	// emitter goes on.
	connect(api, &VTOPlatformApi::liveEnded, this, &VTOPlatformZRB2B::onLiveEndedSignal, Qt::DirectConnection);
}

VTOPlatformZRB2B::~VTOPlatformZRB2B() = default;

void VTOPlatformZRB2B::onChannelRemoved(const QVariantMap &info)
{
	// A record without g_data_type is taken as RTMPType, so it does not pass for a channel of this
	// service.
	if (info.value(QStringLiteral("channel_name")).toString() == zrb2b_data::g_platformName &&
	    info.value(g_data_type, int(RTMPType)).toInt() == ChannelType)
		reInitLiveInfo();
}

void VTOPlatformZRB2B::onLiveEndedSignal(bool, bool apiStarted)
{
	// A live that never started keeps the selection, so the user's entries are still there for
	// another try.
	if (!apiStarted)
		return;
	// Kept in a local so that begin() and end() belong to the same list.
	const std::list<QString> uuids = VTOPlatformApi::instance()->getLiveChannelUuids();
	if (std::find(uuids.begin(), uuids.end(), getChannelUUID()) == uuids.end())
		return;
	log_info(false, k_module, __FILE__, __LINE__, "ZRB2B get liveEnded signals to reinit liveinfo data");
	reInitLiveInfo();
}

// ---- The selection ---------------------------------------------------------------------------

const std::vector<std::pair<QString, QString>> &VTOPlatformZRB2B::getScopeList()
{
	return zrb2bPrivacyList();
}

// An id that matches no schedule entry, such as the empty one after reInitLiveInfo, gives
// newLiveData. The result is a reference into the held data: refilling scheduleDatas invalidates
// it.
VTOZRB2BLiveinfoData &VTOPlatformZRB2B::getSelectData()
{
	for (VTOZRB2BLiveinfoData &data : scheduleDatas)
		if (data.liveId == selectID)
			return data;
	return newLiveData;
}

void VTOPlatformZRB2B::setSelectData(const VTOZRB2BLiveinfoData &data)
{
	// Taken from prepareLiveData rather than selectID, because reInitLiveInfo clears selectID
	// before it calls here and the change would go unnoticed.
	const QString previousId = prepareLiveData.liveId;
	const VTOZRB2BLiveinfoData copy = data; // data may be one of the records changed below
	prepareLiveData = copy;
	selectID = copy.liveId;
	// A new broadcast is kept both as the saved version and as the working one, so initLiveInfo
	// can later restore it. A reserved one is written back to its schedule entry; if the list no
	// longer holds that id, only prepareLiveData has it.
	if (copy.isNewLive) {
		savedNewLiveData = copy;
		newLiveData = copy;
	} else {
		for (VTOZRB2BLiveinfoData &entry : scheduleDatas)
			if (entry.liveId == copy.liveId)
				entry = copy;
	}
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString uuid = getChannelUUID();
	store->setChannelInfoValue(uuid, g_broadcastID, prepareLiveData.liveId);
	// getShareUrl reads prepareLiveData, so this must come after the assignment above or the store
	// would get the previous broadcast's link.
	store->setChannelInfoValue(uuid, g_shareUrlTemp, getShareUrl(false));
	store->setChannelInfoValue(uuid, g_displayLine2, copy.scope);
	// While live the channels area shows the live's own figures: no redraw.
	if (VTOPlatformApi::instance()->getLiveStatus() <= VTOPlatformApi::PrepareLive)
		emit store->channelModified(uuid);
	// Sent last, so receivers find the fields and the store already up to date. Saving other
	// changes to the same broadcast sends nothing.
	if (prepareLiveData.liveId != previousId)
		emit selectIDChanged();
}

void VTOPlatformZRB2B::initLiveInfo()
{
	// A title the user typed for the new broadcast stays.
	if (prepareLiveData.isNewLive && prepareLiveData.title.isEmpty())
		savedNewLiveData = VTOZRB2BLiveinfoData(getChannelUUID());
	// The dialog starts from the committed selection. Changes made to newLiveData but never saved
	// are dropped in favour of savedNewLiveData.
	selectID = prepareLiveData.liveId;
	newLiveData = savedNewLiveData;
}

void VTOPlatformZRB2B::reInitLiveInfo()
{
	selectID.clear();
	savedNewLiveData = VTOZRB2BLiveinfoData(getChannelUUID());
	// Goes through setSelectData so that the store's broadcast id, link and scope are reset too,
	// and selectIDChanged is sent if an id was held.
	setSelectData(savedNewLiveData);
	// setSelectData fills newLiveData only for a record marked new; this sets it whatever the
	// mark.
	newLiveData = savedNewLiveData;
}

QString VTOPlatformZRB2B::getSubChannelId() const
{
	return VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID()).value(g_subChannelId).toString();
}

QString VTOPlatformZRB2B::getShareUrl(bool masked) const
{
	// The broadcast's own link comes first, then the channel record's g_shareUrl. With neither,
	// the result is empty.
	QString text = prepareLiveData.liveLink;
	if (text.isEmpty()) {
		const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfoRef(getChannelUUID());
		if (!record.isEmpty())
			text = record.value(g_shareUrl).toString();
	}
	return masked ? vto_masking_person_info(text) : text;
}

// ---- Going live ------------------------------------------------------------------------------

void VTOPlatformZRB2B::onPrepareLive(bool value)
{
	// Going live was already called off: the answer is passed on without showing the dialog.
	if (!value) {
		prepareLiveCallback(false);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "onPrepareLive show liveinfo");
	// The dialog runs its own event loop, in which this platform can be deleted. After exec no
	// member may be touched until the pointer is checked, and a deleted platform gives no answer.
	QPointer<VTOPlatformZRB2B> self(this);
	const int code = VTOLiveInfoZRB2B::exec(getChannelUUID(), syncChannelInfo(), studio_widget());
	if (!self)
		return;
	// 1 is the value of QDialog::Accepted; any other code counts as cancelled.
	const bool accepted = code == 1;
	log_info(false, k_module, __FILE__, __LINE__, "onPrepareLive liveinfo closed with:%d", accepted ? 1 : 0);
	// Read only after the dialog has closed, because a save made in it replaces prepareLiveData.
	// They must be set before prepareLiveCallback, which carries the going-live step on.
	streamServer = prepareLiveData.streamUrl.toStdString();
	streamKey = prepareLiveData.streamKey.toStdString();
	setLiveTitle(prepareLiveData.title.toStdString());
	prepareLiveCallback(accepted);
}

// ---- The back end's items --------------------------------------------------------------------

QString VTOPlatformZRB2B::getChannelToken() const
{
	return VTOLoginUserInfo::instance()->getZORPAccessToken();
}

QJsonObject VTOPlatformZRB2B::getLiveStartParams() const
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID());
	VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
	const QString cookie = getChannelCookie();
	// Registered with the log before the cookie is handed out in the start parameters.
	vto_log_add_secret(cookie.toStdString());
	// zorpLiveId comes from the committed selection, so edits that did not go through
	// setSelectData have no effect on it.
	return {{"cookie", cookie},
		{"channelId", record.value(g_subChannelId).toString()},
		{"simulcastChannel", record.value(g_nickName).toString()},
		{"serviceId", user->getZORPServiceId()},
		{"accessToken", user->getZORPAccessToken()},
		{"zorpLiveId", prepareLiveData.liveId}};
}

QJsonObject VTOPlatformZRB2B::getWebChatSendParams() const
{
	VTOLoginUserInfo *user = VTOLoginUserInfo::instance();
	return {{"cookie", getChannelCookie()},
		{"serviceId", user->getZORPServiceId()},
		{"accessToken", user->getZORPAccessToken()}};
}

QJsonObject VTOPlatformZRB2B::getWebChatInitParams() const
{
	// The page gets no login cookie and no signing key: they would travel
	// with every chat message; the chat window signs and sends for it.
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID());
	return {{"sub_name", record.value(QStringLiteral("channel_name")).toString()},
		{"name", "ZORP"},
		{"userId", record.value(g_subChannelId).toString()},
		{"service_id", VTOLoginUserInfo::instance()->getZORPServiceId()},
		{"simulcast_seq", simulcastSeq},
		{"global_uri", vto_get_gpop_connection().apiBase}};
}
