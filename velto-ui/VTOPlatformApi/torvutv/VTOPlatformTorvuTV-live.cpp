// Going live on TORVU TV: preparing with the live-information dialog, the
// quick start of an immediate live or the opening of a scheduled one once
// the stream publishes, the back end's start item, the links, the status
// poll and the close at the end.

#include "VTOPlatformTorvuTV.h"

#include "torvutv-common.h"

// TODO(VTOPlatformTorvuTV going live): every step below answers at once until the going-live requests land.
void VTOPlatformTorvuTV::onPrepareLive(bool value)
{
	prepareLiveCallback(value);
}

void VTOPlatformTorvuTV::onAllPrepareLive(bool) {}

void VTOPlatformTorvuTV::onLiveStarted()
{
	liveStartedCallback(true);
}

void VTOPlatformTorvuTV::onAlLiveStarted(bool) {}

void VTOPlatformTorvuTV::onLiveEnded()
{
	liveEndedCallback();
}

bool VTOPlatformTorvuTV::handleMqttMessage(int, const QJsonObject &)
{
	return true;
}

QString VTOPlatformTorvuTV::getShareUrl() const
{
	return currentLive ? currentLive->pcLiveUrl : QString();
}

QJsonObject VTOPlatformTorvuTV::getLiveStartParams() const
{
	return VTOPlatformBase::getLiveStartParams();
}

QVariantMap VTOPlatformTorvuTV::getLiveLinkInfo() const
{
	return {{QStringLiteral("serviceLiveLink"), getShareUrl()}};
}

void VTOPlatformTorvuTV::updateLiveInfo(const QList<LiveInfo> &, int, bool, const QString &, const QString &,
					const CodeCallback &callback, const QString &)
{
	if (callback)
		callback(true, 0);
}

void VTOPlatformTorvuTV::getStreamInfo(const StreamInfoCallback &callback, const char *, bool, const QString &)
{
	if (callback)
		callback(false, false, 0);
}

void VTOPlatformTorvuTV::checkStreamPublishing(const StreamInfoCallback &callback)
{
	if (callback)
		callback(false, false, 0);
}

void VTOPlatformTorvuTV::immediateStart(const CodeCallback &callback)
{
	if (callback)
		callback(false, 0);
}

void VTOPlatformTorvuTV::quickStart(const CodeCallback &callback)
{
	if (callback)
		callback(false, 0);
}

void VTOPlatformTorvuTV::scheduleStartWithCheck(const CodeCallback &callback)
{
	if (callback)
		callback(false, 0);
}

void VTOPlatformTorvuTV::scheduleCheckStep(const CodeCallback &callback)
{
	if (callback)
		callback(false, 0);
}

void VTOPlatformTorvuTV::liveOpen(const CodeCallback &callback)
{
	if (callback)
		callback(false, 0);
}

void VTOPlatformTorvuTV::liveClose(const OkCallback &callback)
{
	if (callback)
		callback(true);
}

void VTOPlatformTorvuTV::liveModify(const QString &, const QString &, const OkCallback &callback)
{
	if (callback)
		callback(false);
}

void VTOPlatformTorvuTV::liveStatus(const LiveStatusCallback &callback)
{
	if (callback)
		callback(false, 0, 0, 0, false);
}

void VTOPlatformTorvuTV::onCheckStatus() {}

const VTOPlatformTorvuTV::LiveInfo *VTOPlatformTorvuTV::findScheLiveInfo(int oliveId) const
{
	for (const LiveInfo &info : scheLiveInfos)
		if (info.oliveId == oliveId)
			return &info;
	return nullptr;
}

const VTOPlatformTorvuTV::LiveInfo &VTOPlatformTorvuTV::getSelectedLiveInfo()
{
	const LiveInfo *found = findScheLiveInfo(selectedScheLiveId);
	return found ? *found : getImmediateLiveInfo();
}

const VTOPlatformTorvuTV::LiveInfo &VTOPlatformTorvuTV::getImmediateLiveInfo()
{
	return immediateLiveInfo;
}

void VTOPlatformTorvuTV::initImmediateLiveTitle() {}

VTOPlatformTorvuTV::LiveInfo *VTOPlatformTorvuTV::resetPrepareLiveInfo()
{
	prepareLiveInfo = std::make_unique<LiveInfo>(getSelectedLiveInfo());
	isScheduled = prepareLiveInfo->isScheLive;
	return prepareLiveInfo.get();
}

VTOPlatformTorvuTV::LiveInfo *VTOPlatformTorvuTV::getPrepareLiveInfo()
{
	return prepareLiveInfo ? prepareLiveInfo.get() : resetPrepareLiveInfo();
}

bool VTOPlatformTorvuTV::isRehearsing() const
{
	return prepareLiveInfo && prepareLiveInfo->isRehearsal;
}

VTOPlatformTorvuTV::CurrentLiveInfo *VTOPlatformTorvuTV::getCurrentLive()
{
	if (!currentLive)
		currentLive = std::make_unique<CurrentLiveInfo>();
	return currentLive.get();
}

int VTOPlatformTorvuTV::getLiveId() const
{
	return currentLive ? currentLive->liveId : -1;
}

void VTOPlatformTorvuTV::clearLive()
{
	currentLive.reset();
}

void VTOPlatformTorvuTV::clearLiveInfo()
{
	selectedScheLiveId = -1;
	prepareLiveInfo.reset();
}

bool VTOPlatformTorvuTV::isSelectedScheLiveChanged(int oliveId)
{
	return oliveId != getPrepareLiveInfo()->oliveId;
}

bool VTOPlatformTorvuTV::isLiveInfoModified(int oliveId, const QString &title, const QString &thumbnailPath)
{
	const LiveInfo *info = getPrepareLiveInfo();
	return !(oliveId == info->oliveId && title == info->title && thumbnailPath == info->thumbnailPath);
}
