// Scheduled lives of the channel, the one-time notice of the nearest one,
// the open live's comment options and chat parameters, and the thumbnail
// upload.

#include "VTOPlatformTorvuTV.h"

#include "torvutv-common.h"

// TODO(VTOPlatformTorvuTV schedules): the schedule list, notice, comment options, upload.
VTOPlatformTorvuTV::LiveInfo VTOPlatformTorvuTV::LiveInfo::fromJson(const QJsonObject &)
{
	LiveInfo info;
	info.isScheLive = true;
	return info;
}

QJsonObject VTOPlatformTorvuTV::getWebChatInitParams() const
{
	return {{QStringLiteral("name"), QStringLiteral("TORVUTV")}};
}

bool VTOPlatformTorvuTV::isChatAvailable() const
{
	return currentLive && currentLive->liveId > 0;
}

void VTOPlatformTorvuTV::fillScheduleList()
{
	scheduleList.clear();
}

void VTOPlatformTorvuTV::updateScheduleList()
{
	emit scheduleListUpdateFinished();
}

void VTOPlatformTorvuTV::getScheLives(const ScheLivesCallback &callback, const QObject *, bool, bool, bool)
{
	if (callback)
		callback(false, {});
}

void VTOPlatformTorvuTV::getScheLives(const ScheLivesCodeCallback &callback, const QObject *, bool, bool, bool)
{
	if (callback)
		callback(false, 0, {});
}

void VTOPlatformTorvuTV::getScheLives(int, int, const ScheLivesCallback &callback, const QObject *, bool, bool, bool)
{
	if (callback)
		callback(false, {});
}

void VTOPlatformTorvuTV::getScheLives(int, int, const ScheLivesCodeCallback &callback, const QObject *, bool, bool,
				      bool)
{
	if (callback)
		callback(false, 0, {});
}

void VTOPlatformTorvuTV::getScheLives(const QString &, const QString &, const ScheLivesCodeCallback &callback,
				      const QObject *, bool, bool, bool)
{
	if (callback)
		callback(false, 0, {});
}

void VTOPlatformTorvuTV::checkScheLive(int, const CheckScheLiveCallback &callback)
{
	if (callback)
		callback(false, false);
}

void VTOPlatformTorvuTV::getCommentOptions(const CodeCallback &callback)
{
	if (callback)
		callback(false, 0);
}

void VTOPlatformTorvuTV::uploadImage(const QString &, const UploadCallback &callback) const
{
	if (callback)
		callback(false, QString());
}

void VTOPlatformTorvuTV::onShowScheLiveNotice() {}
