#pragma once
// The platform operations the Facebook dialog calls. Each forwards to the
// platform's own operation once the platform has it; until then a least
// form over the Graph client stands in, keeping its results in the
// platform's record and lists as the platform will.

#include "VTOPlatformApi/facebook/VTOAPIFacebook.h"
#include "VTOPlatformApi/facebook/VTOPlatformFacebook.h"

#include <functional>

namespace vto::facebook_dialog {

using RetData = VTOErrorHandler::RetData;
using Callback = std::function<void(const RetData &)>;
using PrivacyCallback = std::function<void(const RetData &, QString privacy)>;

template<class Platform> void getMyPageListRequestAndCheckPermission(Platform *p, const Callback &cb, QWidget *parent)
{
	if constexpr (requires { p->getMyPageListRequestAndCheckPermission(cb, parent); }) {
		p->getMyPageListRequestAndCheckPermission(cb, parent);
	} else {
		// TODO(VTOPlatformFacebook): the platform's page list request replaces this least form.
		VTOAPIFacebook::instance()->getMyPageListRequestAndCheckPermission(
			[p, cb](const RetData &ret, const QList<FacebookPageInfo> &list) {
				if (ret.veltoCode == 0)
					p->setPageInfos(list);
				cb(ret);
			},
			parent);
	}
}

template<class Platform> void getGameTagListByKeyword(Platform *p, const Callback &cb, const QString &keyword)
{
	if constexpr (requires { p->getGameTagListByKeyword(cb, keyword); }) {
		p->getGameTagListByKeyword(cb, keyword);
	} else {
		// TODO(VTOPlatformFacebook): the platform's game search replaces this least form.
		VTOAPIFacebook::instance()->searchGameTagListByKeyword(
			[p, cb](const RetData &ret, const QList<FacebookGameInfo> &list) {
				if (ret.veltoCode == 0)
					p->setGameInfos(list);
				cb(ret);
			},
			keyword);
	}
}

template<class Platform> QString targetIdOf(Platform *p)
{
	const FacebookLivingInfo &info = p->getLivingInfoRef();
	return info.firstObjectName == Platform::timelineTypeName() ? QStringLiteral("me") : info.secondObjectId;
}

template<class Platform> void requestItemInfoRequest(Platform *p, const Callback &cb)
{
	if constexpr (requires { p->requestItemInfoRequest(cb); }) {
		p->requestItemInfoRequest(cb);
	} else {
		// TODO(VTOPlatformFacebook): the platform's item information (into the channel record) replaces this least form.
		VTOAPIFacebook::instance()->getFacebookItemUserInfo(
			targetIdOf(p), [cb](const RetData &ret, QString, QString) { cb(ret); });
	}
}

template<class Platform> void startLiving(Platform *p, const Callback &cb)
{
	if constexpr (requires { p->startLiving(cb); }) {
		p->startLiving(cb);
	} else {
		// TODO(VTOPlatformFacebook): the platform's live start (stream address, privacy read-back) replaces this least form.
		const FacebookLivingInfo &info = p->getLivingInfoRef();
		VTOAPIFacebook::VTOAPI api = VTOAPIFacebook::VTOAPIStartTimelineLiving;
		QString privacy = info.secondObjectId;
		if (info.firstObjectName == Platform::groupTypeName()) {
			api = VTOAPIFacebook::VTOAPIStartGroupLiving;
			privacy.clear();
		} else if (info.firstObjectName == Platform::pageTypeName()) {
			api = VTOAPIFacebook::VTOAPIStartPageLiving;
			privacy.clear();
		}
		VTOAPIFacebook::instance()->startLiving(
			api, targetIdOf(p), privacy, p->getItemAccessToken(),
			[p, cb](const RetData &ret, const QString &streamUrl, const QString &liveId,
				const QString &videoId, const QString &shareLink) {
				if (ret.veltoCode == 0) {
					FacebookLivingInfo &living = p->getLivingInfoRef();
					living.streamUrl = streamUrl;
					living.liveId = liveId;
					living.videoId = videoId;
					living.shareLink = shareLink;
				}
				cb(ret);
			});
	}
}

template<class Platform> void updateLiving(Platform *p, const Callback &cb)
{
	if constexpr (requires { p->updateLiving(cb); }) {
		p->updateLiving(cb);
	} else {
		// TODO(VTOPlatformFacebook): the platform's live update replaces this least form.
		const FacebookLivingInfo &info = p->getLivingInfoRef();
		const QString privacy =
			info.firstObjectName == Platform::timelineTypeName() ? info.secondObjectId : QString();
		VTOAPIFacebook::instance()->updateFacebookLiving(info.liveId, privacy, cb);
	}
}

template<class Platform> void getLivingVideoTitleDescRequest(Platform *p, const Callback &cb)
{
	if constexpr (requires { p->getLivingVideoTitleDescRequest(cb); }) {
		p->getLivingVideoTitleDescRequest(cb);
	} else {
		// TODO(VTOPlatformFacebook): the platform's title read-back replaces this least form.
		VTOAPIFacebook::instance()->getLiveVideoTitleDesRequest(
			p->getLivingInfoRef().liveId,
			[p, cb](const RetData &ret, const QString &title, const QString &description) {
				if (ret.veltoCode == 0) {
					p->getLivingInfoRef().title = title;
					p->getLivingInfoRef().description = description;
				}
				cb(ret);
			});
	}
}

template<class Platform> void getLivingTimelinePrivacyRequest(Platform *p, const PrivacyCallback &cb)
{
	if constexpr (requires { p->getLivingTimelinePrivacyRequest(cb); }) {
		p->getLivingTimelinePrivacyRequest(cb);
	} else {
		// TODO(VTOPlatformFacebook): the platform's privacy read-back replaces this least form.
		VTOAPIFacebook::instance()->getTimelinePrivacyRequest(
			p->getLivingInfoRef().videoId, [p, cb](const RetData &ret, QString privacy) {
				if (ret.veltoCode == 0) {
					p->getLivingInfoRef().secondObjectId = privacy;
					p->getLivingInfoRef().secondObjectName =
						p->getItemName(privacy, QString::fromLatin1(FacebookPrivacyItemType));
					p->setLivingPrivacy(privacy);
				}
				cb(ret, privacy);
			});
	}
}

template<class Platform> void resetTimelinePrivacy(Platform *p)
{
	if constexpr (requires { p->resetTimelinePrivacy(); }) {
		p->resetTimelinePrivacy();
	} else {
		// TODO(VTOPlatformFacebook): the platform's reset (with the channel record) replaces this least form.
		FacebookLivingInfo &info = p->getLivingInfoRef();
		info.firstObjectName = Platform::timelineTypeName();
		info.secondObjectId = QString::fromLatin1(FacebookPrivacyEveryone);
		info.secondObjectName =
			p->getItemName(info.secondObjectId, QString::fromLatin1(FacebookPrivacyItemType));
	}
}

} // namespace vto::facebook_dialog
