// The schedule choice of the shopping-live dialog: the menu of scheduled
// broadcasts, switching between the new broadcast and a schedule (asking
// before edits are dropped), loading the picked one and refreshing it.

#include "VTOLiveInfoTorvuShoppingLIVE.h"

#include "VTOLiveInfoTorvuShoppingLIVEForm.h"
#include "VTOVTOTorvuShoppingLIVEImageScaleThread.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "log/log-flow.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/live-controls.h>
#include <host-api/net-url-values.h>

#include <QDateTime>
#include <QDialogButtonBox>

#include <algorithm>
#include <memory>

namespace {

constexpr const char *k_tss_module = "VTOLiveInfoTorvuShoppingLIVE";
constexpr const char *k_tss_platform_module = "Platform/TorvuShoppingLIVE";
// Kept equal to the limit prepareLiving applies to a schedule's start.
constexpr int k_tss_schedule_days_back = 14;
constexpr int k_tss_code_schedule_list_failed = 30016;

} // namespace

// Opens the menu with a loading row at once and asks for the list; showScheduleList replaces the
// row when the answer arrives. Without a platform the loading row stays.
void VTOLiveInfoTorvuShoppingLIVE::scheduleButtonClicked()
{
	vto_ui_step(false, k_tss_module, "TorvuShopping liveinfo schedule pop button click", "Click", __FILE__,
		    __LINE__);
	// A click while the menu is open must not start a second request or throw away the rows shown.
	if (!ui->scheCombox->isMenuHidden())
		return;
	m_scheduleItems.clear();
	VTOScheComboxItemData loading;
	loading.type = LoadingItem;
	loading.title = tr("LiveInfo.live.loading.scheduled");
	m_scheduleItems.push_back(loading);
	ui->scheCombox->showScheduleMenu(m_scheduleItems);
	if (!m_platform)
		return;
	++m_scheduleRequestId;
	const QPointer<VTOScheduleCombox> combo(ui->scheCombox);
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	// The request is bound to the combo, not the dialog, and its last argument reports it as alive
	// only while the menu is open. A list that comes in after the menu was closed is therefore no
	// longer wanted.
	m_platform->getScheduleList(
		[self](int kind, const QList<ScheduleInfo> &list, int, int, const QByteArray &body) {
			if (!self)
				return;
			if (kind == VTOSuccess) {
				self->showScheduleList(list);
			} else if (kind == VTOFailed) {
				VTOErrorHandler::ExtraData extra;
				extra.urlPath = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_SCHEDULE_LIST_ACT();
				VTOTorvuShoppingLIVEAPI::showApiErrorAlert(
					body, k_tss_code_schedule_list_failed, QStringLiteral("Torvu Shopping LIVE"),
					QLatin1String(VTOErrCustomKey_LoadLiveInfoFailed), extra, self);
			}
		},
		1, m_scheduleRequestId, QLatin1String(VTOPlatformTorvuShoppingLIVE::k_kind_liveinfo), ui->scheCombox,
		[combo](const QObject *) { return combo && combo->menu() && !combo->isMenuHidden(); });
}

// Orders upcoming schedules first, soonest on top, then past ones, latest on top. With now at 100
// and starts 130, 110, 90 and 70: 130 is put in front, 110 goes before it, then 90 and 70 are
// appended, giving 110, 130, 90, 70. This works only because the list is sorted in descending
// order first.
void VTOLiveInfoTorvuShoppingLIVE::showScheduleList(const QList<ScheduleInfo> &received)
{
	m_scheduleItems.clear();
	QList<ScheduleInfo> sorted = received;
	std::stable_sort(sorted.begin(), sorted.end(),
			 [](const ScheduleInfo &a, const ScheduleInfo &b) { return a.timeStamp > b.timeStamp; });
	const qint64 now = getCurrentSecsSinceEpoch();
	const qint64 bound = QDateTime::fromSecsSinceEpoch(now).addDays(-k_tss_schedule_days_back).toSecsSinceEpoch();
	for (const ScheduleInfo &schedule : sorted) {
		if (qint64(schedule.timeStamp) < bound)
			continue;
		VTOScheComboxItemData item;
		item.type = ScheduleItem;
		item.id = schedule.id;
		item.title = schedule.title;
		item.timeText = schedule.startTimeText;
		item.showBadge = schedule.releaseLevel == QLatin1String("TEST");
		item.platformName = QStringLiteral("torvushopping");
		item.beforeStart = qint64(schedule.timeStamp) >= now;
		// Done before the skip below, so the selected schedule's picture is scaled as well.
		if (!schedule.standByImagePath.isEmpty())
			m_imageScaleThread->addTask(ui->thumbnailButton->size(), schedule.standByImagePath, m_platform);
		// The selected schedule is already shown in the combo itself and gets no row.
		if (schedule.id == m_prepareInfo.scheduleId)
			continue;
		if (qint64(schedule.timeStamp) < now)
			m_scheduleItems.push_back(item);
		else
			m_scheduleItems.insert(m_scheduleItems.begin(), item);
	}
	// The way back to a new broadcast is offered only while a schedule is selected. It is inserted
	// after the loop to stay on top, and its id is left empty, which is how scheduleItemClick
	// finds it.
	if (!m_prepareInfo.isNowLiving) {
		VTOScheComboxItemData item;
		item.type = NormalItem;
		item.title = tr("New");
		item.timeText = tr("New");
		m_scheduleItems.insert(m_scheduleItems.begin(), item);
	}
	// Can be true only with a new broadcast selected, since otherwise the row above was just
	// added.
	if (m_scheduleItems.empty()) {
		VTOScheComboxItemData item;
		item.type = NoScheduleItem;
		item.title = tr("New");
		item.timeText = tr("LiveInfo.Youtube.no.scheduled");
		m_scheduleItems.push_back(item);
	}
	ui->scheCombox->showScheduleMenu(m_scheduleItems);
}

void VTOLiveInfoTorvuShoppingLIVE::scheduleItemClick(const QString &selectID)
{
	// The type has to be tested along with the id: the loading and the "no schedule" rows have an
	// empty id too and would otherwise be taken for the new broadcast.
	const auto entry = std::find_if(
		m_scheduleItems.begin(), m_scheduleItems.end(), [&selectID](const VTOScheComboxItemData &item) {
			return (item.type == NormalItem || item.type == ScheduleItem) && item.id == selectID;
		});
	if (entry == m_scheduleItems.end())
		return;
	if (selectID == m_prepareInfo.scheduleId)
		return;
	// Copied because the question to the user runs an event loop, in which a new list may clear
	// m_scheduleItems and leave entry dangling.
	const VTOScheComboxItemData item = *entry;
	// A new broadcast has no origin id, so leaving it never asks; switchNewScheduleItem keeps its
	// edits instead.
	if (!m_scheduleOriginInfo.scheduleId.isEmpty() && isScheduleInfoChanged(m_scheduleOriginInfo))
		checkSwitchNewScheduleItem(item);
	else
		switchNewScheduleItem(item.type, item.id);
}

void VTOLiveInfoTorvuShoppingLIVE::checkSwitchNewScheduleItem(const VTOScheComboxItemData &item)
{
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	const int answer =
		vto_alert_error_message(this, tr("Alert.Title"), tr("torvushopping.liveinfo.schedule.switch.tip"),
					QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Ok);
	if (!self)
		return;
	// Any answer but Yes, closing the alert included, drops the edits and switches at once.
	if (answer != QDialogButtonBox::Yes) {
		switchNewScheduleItem(item.type, item.id);
		return;
	}
	// Yes with a required field missing cancels the switch; the edited schedule stays selected.
	if (!isRequiredInfoFilled()) {
		vto_alert_error_message(this, tr("Alert.Title"), tr("torvushopping.liveinfo.schedule.info.empty.tip"),
					QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return;
	}
	m_prepareLivingType = SwitchSchedulePrepareRequest;
	// Taken by value since item refers to the caller's local copy, which is gone when an upload
	// answers later.
	const VTOScheComboxItemType type = item.type;
	const QString id = item.id;
	prepareLiving([self, type, id](bool ok, const QByteArray &) {
		if (self && ok)
			self->switchNewScheduleItem(type, id);
	});
}

void VTOLiveInfoTorvuShoppingLIVE::switchNewScheduleItem(VTOScheComboxItemType type, const QString &id)
{
	// Comes first, so that product requests for the broadcast being left do not go on while the
	// next one is filled in.
	ui->productWidget->abortAllRequests();
	if (type == NormalItem) {
		// Brings back the new broadcast as it was left. The flags are set explicitly because
		// m_newLiveInfo is a default record when the dialog was opened on a schedule. The emptied
		// origin means there is nothing to compare with.
		m_prepareInfo = m_newLiveInfo;
		m_prepareInfo.isNowLiving = true;
		m_prepareInfo.isPlanning = false;
		m_scheduleOriginInfo = PrepareLiveInfo();
		refreshAllFields();
		return;
	}
	// The widgets are about to be overwritten, so what the user entered for the new broadcast is
	// put aside here. It has to happen before the request, while isNowLiving still describes the
	// broadcast on screen.
	if (m_prepareInfo.isNowLiving) {
		m_newLiveInfo.title = ui->lineEditTitle->text();
		m_newLiveInfo.description = ui->summaryLineEdit->text();
		m_newLiveInfo.thumbnailPath = ui->thumbnailButton->getImagePath();
		m_newLiveInfo.shoppingProducts = ui->productWidget->allProducts();
		m_newLiveInfo.searchable = ui->radioButton_allow->isChecked();
		m_newLiveInfo.sendNotification = ui->sendRadioButton->isChecked();
	}
	if (!m_platform)
		return;
	showLoading(content());
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	VTOTorvuShoppingLIVEAPI::getLivingInfo(
		m_platform, id, false,
		[self, id](VTOAPITorvuShoppingType kind,
			   const VTOTorvuShoppingLIVEAPI::TorvuShoppingLivingInfo &living) {
			if (!self)
				return;
			if (kind == VTOSuccess) {
				// The schedule's own data come from the platform's list; only the products are
				// taken from the answer.
				ScheduleInfo schedule = self->m_platform->findScheduleInfo(id);
				schedule.shoppingProducts = living.shoppingProducts;
				self->fillPrepareInfoFromSchedule(self->m_prepareInfo, schedule);
				// Record and origin start out equal, so isScheduleInfoChanged measures edits made
				// from here on.
				self->m_scheduleOriginInfo = self->m_prepareInfo;
				if (self->m_prepareInfo.thumbnailPath.isEmpty())
					self->showToast(tr("torvushopping.liveinfo.load.thumbnail.failed"));
			} else {
				log_live_flow_va(false, VTO_LOG_ERROR, k_tss_platform_module, "LiveStatus",
						 VTOPlatformVelto::instance()->getVideoSeqsText().c_str(), __FILE__,
						 __LINE__, 1,
						 "Torvu Shopping Live call living info failed, apiType: %d", int(kind));
			}
			// Runs on failure too: m_prepareInfo was not touched then, and the fields are drawn
			// from the former record.
			self->hideLoading();
			self->refreshAllFields();
		},
		this, VTOPlatformTorvuShoppingLIVE::aliveCheck(this));
}

// Copies a schedule into a record and marks it as not new. Fields without a counterpart here, such
// as liveType and productType, keep what info had before, so the record passed in matters.
void VTOLiveInfoTorvuShoppingLIVE::fillPrepareInfoFromSchedule(PrepareLiveInfo &info,
							       const ScheduleInfo &schedule) const
{
	info.title = schedule.title;
	info.thumbnailPath = schedule.standByImagePath;
	info.standByImage = schedule.standByImage;
	info.shoppingProducts = schedule.shoppingProducts;
	info.isNowLiving = false;
	info.scheduleId = schedule.id;
	info.shareUrl = schedule.broadcastEndUrl;
	info.releaseLevel = schedule.releaseLevel;
	info.isPlanning = schedule.broadcastType == QLatin1String("PLANNING");
	info.externalExposeAgreementStatus = schedule.externalExposeAgreementStatus;
	info.searchable = schedule.searchable;
	info.sendNotification = schedule.sendNotification;
	QString amPm;
	VTOTorvuShoppingLIVEAPI::formatTimestamp(schedule.timeStamp, info.startDate, info.startDateText, info.startHour,
						 info.startMinute, amPm);
	// The record stores the half of the day as an index, while the pickers and the change test use
	// its text.
	info.startAmPmIndex = amPmIndexOf(amPm);
	info.description = schedule.description;
}

// Takes the platform's record as the dialog's own and redraws from it. With afterRequest false, a
// dialog opened on a schedule shows its products as pending; updateRequest ends that state when
// its answer arrives. Without a platform the present record is redrawn.
void VTOLiveInfoTorvuShoppingLIVE::applyPlatformPrepareInfo(bool afterRequest)
{
	if (m_platform)
		m_prepareInfo = m_platform->prepareLiveInfo();
	// Just one of the two side records is filled: a new broadcast is remembered for a later
	// return, a schedule becomes the origin that edits are compared with.
	if (m_prepareInfo.isNowLiving) {
		m_scheduleOriginInfo = PrepareLiveInfo();
		m_newLiveInfo = m_prepareInfo;
	} else {
		m_newLiveInfo = PrepareLiveInfo();
		m_scheduleOriginInfo = m_prepareInfo;
	}
	refreshTitle();
	refreshThumbnail();
	refreshSummary();
	refreshScheduleGuide();
	ui->productWidget->setIsScheduleLive(!m_prepareInfo.isNowLiving);
	ui->productWidget->setCurrentProductType(m_prepareInfo.productType);
	// Products of a new broadcast are shown without waiting, as there is no schedule to be loaded
	// for them.
	if (m_newLiveAtOpen) {
		ui->productWidget->setProductsPending(false);
		ui->productWidget->setProducts(m_prepareInfo.shoppingProducts, true);
	} else {
		ui->productWidget->setProductsPending(!afterRequest);
		if (afterRequest)
			ui->productWidget->setProducts(m_prepareInfo.shoppingProducts, false);
	}
	refreshDateAndCombo();
	refreshSearchOption();
	refreshNotifyOption();
	updateButtonState();
}

// Compares the widgets with the record as it was loaded, so it is valid only after the fields have
// been refreshed from that record. A new broadcast has no origin and always gives false.
bool VTOLiveInfoTorvuShoppingLIVE::isScheduleInfoChanged(const PrepareLiveInfo &loaded) const
{
	if (m_prepareInfo.isNowLiving)
		return false;
	const QString image = ui->thumbnailButton->getImagePath();
	// refreshThumbnail may have put the scaled copy on the button; that path alone is not an edit.
	if (image != loaded.thumbnailPath &&
	    image != VTOPlatformTorvuShoppingLIVE::getScaledImagePath(loaded.thumbnailPath))
		return true;
	if (m_prepareInfo.externalExposeAgreementStatus != loaded.externalExposeAgreementStatus)
		return true;
	if (ui->lineEditTitle->text() != loaded.title)
		return true;
	if (ui->summaryLineEdit->text() != loaded.description)
		return true;
	// The start is compared as text, made from the platform's schedule by the same formatter that
	// filled the pickers. Another way of formatting either side would report a change where there
	// is none.
	if (m_platform) {
		const ScheduleInfo schedule = m_platform->findScheduleInfo(loaded.scheduleId);
		QDate date;
		QString dateText, hour, minute, amPm;
		VTOTorvuShoppingLIVEAPI::formatTimestamp(schedule.timeStamp, date, dateText, hour, minute, amPm);
		if (dateText != ui->yearButton->text() || hour != ui->hourButton->text() ||
		    minute != ui->minuteButton->text() || amPm != ui->apButton->text())
			return true;
	}
	if (ui->radioButton_allow->isChecked() != loaded.searchable)
		return true;
	if (ui->sendRadioButton->isChecked() != loaded.sendNotification)
		return true;
	return isProductsChanged(loaded.shoppingProducts);
}

// Compares position by position, so the same products in another order count as a change, as does
// a different represent flag or product type.
bool VTOLiveInfoTorvuShoppingLIVE::isProductsChanged(const QList<ProductInfo> &loaded) const
{
	const QList<ProductInfo> shown = ui->productWidget->allProducts();
	if (shown.size() != loaded.size())
		return true;
	for (qsizetype i = 0; i < shown.size(); ++i) {
		if (shown[i].key != loaded[i].key || shown[i].represent != loaded[i].represent ||
		    shown[i].productType != loaded[i].productType)
			return true;
	}
	return false;
}

void VTOLiveInfoTorvuShoppingLIVE::updateSelectedScheduleItenInfo(const QList<ScheduleInfo> &list)
{
	const auto found = std::find_if(list.begin(), list.end(), [this](const ScheduleInfo &schedule) {
		return schedule.id == m_prepareInfo.scheduleId;
	});
	// The selected schedule is no longer listed: the platform's record is cleared first, because
	// applyPlatformPrepareInfo then reads it back into the dialog.
	if (found == list.end()) {
		if (m_platform)
			m_platform->clearLiveInfo();
		applyPlatformPrepareInfo(true);
		return;
	}
	// updateRequest hid the loading view just before calling this, so it is shown again for the
	// second request.
	showLoading(content());
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	// The found entry belongs to the list of the answer being handled, so the later callback needs
	// a copy.
	const ScheduleInfo copy = *found;
	VTOTorvuShoppingLIVEAPI::getLivingInfo(
		m_platform, copy.id, false,
		[self, copy](VTOAPITorvuShoppingType kind,
			     const VTOTorvuShoppingLIVEAPI::TorvuShoppingLivingInfo &living) {
			if (!self)
				return;
			if (kind == VTOSuccess) {
				ScheduleInfo schedule = copy;
				schedule.shoppingProducts = living.shoppingProducts;
				// Starts from the platform's record so that fields fillPrepareInfoFromSchedule
				// leaves alone survive. The result must go back into the platform, since
				// applyPlatformPrepareInfo overwrites m_prepareInfo with what is stored there.
				PrepareLiveInfo info = self->m_platform->prepareLiveInfo();
				self->fillPrepareInfoFromSchedule(info, schedule);
				self->m_platform->setPrepareLiveInfo(info);
			} else {
				log_live_flow_va(false, VTO_LOG_ERROR, k_tss_platform_module, "LiveStatus",
						 VTOPlatformVelto::instance()->getVideoSeqsText().c_str(), __FILE__,
						 __LINE__, 1,
						 "Torvu Shopping Live call living info failed, apiType: %d", int(kind));
			}
			self->hideLoading();
			// Also called on failure, when it ends the pending state with the products stored
			// earlier.
			self->applyPlatformPrepareInfo(true);
		},
		this, VTOPlatformTorvuShoppingLIVE::aliveCheck(this));
}
