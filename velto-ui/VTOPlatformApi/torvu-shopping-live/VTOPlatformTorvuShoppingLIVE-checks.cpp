// What the shopping-live platform checks after a login: the notice of a
// scheduled broadcast about to start (once per platform object) and the
// high-quality schedules the policy holds to their own resolutions.

#include "VTOPlatformTorvuShoppingLIVE.h"

#include "VTOPlatformTorvuShoppingLIVE-common.h"

#include "VTOPlatformApi/VTOScheLiveNotice.h"
#include "common/VTOClock.h"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"

#include <QCoreApplication>
#include <QPointer>

using namespace shopping_platform;

namespace {

constexpr const char *k_module = "Platform/TorvuShoppingLIVE";
constexpr qint64 k_shopping_notice_window_secs = 900;

} // namespace

void VTOPlatformTorvuShoppingLIVE::loginFinishedPopupAlert()
{
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: loginFinishedPopupAlert() login torvushopping channel success");
	// TODO(VTOTorvuShoppingUseTerm): the terms, precaution notice and resolution advice after login.
	if (m_loginFinished)
		return;
	m_loginFinished = true;
	QMetaObject::invokeMethod(this, &VTOPlatformTorvuShoppingLIVE::onShowScheLiveNotice, Qt::QueuedConnection);
}

void VTOPlatformTorvuShoppingLIVE::onShowScheLiveNotice()
{
	if (!isActive || m_scheLiveNoticeShown)
		return;
	log_info(false, k_module, __FILE__, __LINE__, "Torvu Shopping LIVE check schedule live notice");
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	getScheduleList(
		[self](int kind, const QList<ScheduleInfo> &list, int, int, const QByteArray &) {
			if (!self || kind != 0)
				return;
			const qint64 now = vto::clock::nowSecs();
			const ScheduleInfo *nearest = nullptr;
			for (const ScheduleInfo &entry : list) {
				const qint64 start = entry.timeStamp;
				if (start == 0 || entry.expectedStartDate.isEmpty() || start < now ||
				    start > now + k_shopping_notice_window_secs)
					continue;
				if (!nearest || start - now < qint64(nearest->timeStamp) - now)
					nearest = &entry;
			}
			if (!nearest) {
				log_info(false, k_module, __FILE__, __LINE__,
					 "There is no Torvu Shopping LIVE schedule live notice need to show");
				return;
			}
			if (!self->isActive || self->m_scheLiveNoticeShown)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "Torvu Shopping LIVE show schedule live notice");
			self->m_scheLiveNoticeShown = true;
			const ScheduleInfo chosen = *nearest;
			auto *app = qobject_cast<OBSApp *>(QCoreApplication::instance());
			QWidget *parent = app ? app->GetMainWindow() : nullptr;
			VTOScheLiveNotice notice(self, chosen.title, chosen.startTimeText, parent);
			notice.exec();
		},
		1, nextNoticeRequestId(), QLatin1String(k_kind_notice), this, aliveCheck(this));
}

bool VTOPlatformTorvuShoppingLIVE::isHighResolutionSLV(const QString &scheduleId) const
{
	const ScheduleInfo entry = findScheduleInfo(scheduleId);
	return !entry.id.isEmpty() && entry.broadcastType == QLatin1String("PLANNING") && entry.highQualityAvailable;
}

bool VTOPlatformTorvuShoppingLIVE::isPrepareLiveHighResolutionSLV() const
{
	return isHighResolutionSLV(prepareLiveInfoData.scheduleId);
}
