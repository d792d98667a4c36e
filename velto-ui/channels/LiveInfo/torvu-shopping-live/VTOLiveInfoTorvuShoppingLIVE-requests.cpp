// The buttons of the shopping-live dialog and what they send: the OK rule,
// the checks before going live, the thumbnail upload, the schedule update,
// the creation or start of the broadcast and the refresh at opening.

#include "VTOLiveInfoTorvuShoppingLIVE.h"

#include "VTOLiveInfoTorvuShoppingLIVEForm.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOShoppingHostChannel.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/velto/VTOPlatformVelto.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-flow.hpp"
#include "log/log-wrappers.hpp"

#include <host-api/live-controls.h>
#include <host-api/net-url-values.h>

#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGuiApplication>

namespace {

constexpr const char *k_tsr_module = "VTOLiveInfoTorvuShoppingLIVE";
constexpr const char *k_tsr_platform_name = "Torvu Shopping LIVE";
constexpr int k_tsr_code_update_living_failed = 30012;
constexpr int k_tsr_code_update_schedule_failed = 30013;
constexpr int k_tsr_code_create_failed = 30015;
constexpr int k_tsr_code_upload_failed = 30018;
constexpr int k_tsr_code_unattachable_product = 30021;
// The schedule menu has the same 14 days in a constant of its own. Change both together, or the
// menu offers schedules that prepareLiving then turns down.
constexpr int k_tsr_start_days_back = 14;

int tsr_liveStatus()
{
	return VTOPlatformApi::instance()->getLiveStatus();
}

void tsr_flowStep(const char *text)
{
	log_live_flow_step(false, k_tsr_module, "LiveStatus", VTOPlatformVelto::instance()->getVideoSeqsText().c_str(),
			   text, "Click", __FILE__, __LINE__);
}

// Called only for VTOFailed. Other unsuccessful kinds end without this alert, so callers must
// still hide the loading view and log by themselves.
void tsr_showServiceAlert(const QByteArray &body, int code, const QString &customKey, const QString &urlPath,
			  QWidget *parent)
{
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = urlPath;
	VTOTorvuShoppingLIVEAPI::showApiErrorAlert(body, code, QLatin1String(k_tsr_platform_name), customKey, extra,
						   parent);
}

} // namespace

// ---- Buttons -----------------------------------------------------------------------------------

void VTOLiveInfoTorvuShoppingLIVE::on_okButton_clicked()
{
	const char *step = "TorvuShopping liveinfo ok button";
	// The status decides what OK means, with PrepareLive tested first. The type has to be set
	// before prepareLiving, because that method, startLiving and savePrepareInfoToPlatform all
	// branch on it.
	if (tsr_liveStatus() == VTOPlatformApi::PrepareLive) {
		m_prepareLivingType = GoLivePrepareRequest;
		step = "TorvuShopping liveinfo goLive button";
	} else if (VTOChannelDataAPI::instance()->isLiving()) {
		m_prepareLivingType = UpdateLivingPrepareRequest;
		step = "TorvuShopping liveinfo update living ok button";
	} else {
		m_prepareLivingType = OkPrepareRequest;
	}
	tsr_flowStep(step);
	// The answer can come after the dialog is gone, so the callback holds a QPointer instead of
	// this. On failure the dialog stays open.
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	prepareLiving([self](bool ok, const QByteArray &) {
		if (self && ok)
			self->accept();
	});
}

void VTOLiveInfoTorvuShoppingLIVE::on_rehearsalButton_clicked()
{
	tsr_flowStep("TorvuShopping liveinfo rehearsal button");
	m_prepareLivingType = RehearsalPrepareRequest;
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	prepareLiving([self](bool ok, const QByteArray &) {
		if (!self || !ok)
			return;
		// Only a schedule needs this; for a new broadcast the record is left as the platform has
		// it.
		if (!self->m_prepareInfo.isNowLiving && self->m_platform) {
			// The test living's link is read into the record; what comes back
			// after the rehearsal is the schedule with its own link.
			const PrepareLiveInfo rehearsing = self->m_platform->prepareLiveInfo();
			PrepareLiveInfo schedule = rehearsing;
			schedule.shareUrl = self->m_prepareInfo.shareUrl;
			// The order matters: the backup is taken while the record with the schedule's link is
			// set, then the rehearsal's record is put back as the current one.
			self->m_platform->setPrepareLiveInfo(schedule);
			self->m_platform->backupPrepareLiveInfo();
			self->m_platform->setPrepareLiveInfo(rehearsing);
		}
		self->accept();
	});
}

void VTOLiveInfoTorvuShoppingLIVE::on_cancelButton_clicked()
{
	logStep("TorvuShopping liveinfo cancel button");
	reject();
}

void VTOLiveInfoTorvuShoppingLIVE::on_linkButton_clicked()
{
	showToast(tr("torvushopping.copy.url.tooltip"));
	QGuiApplication::clipboard()->setText(m_prepareInfo.shareUrl);
}

bool VTOLiveInfoTorvuShoppingLIVE::isRequiredInfoFilled() const
{
	if (ui->thumbnailButton->getImagePath().isEmpty())
		return false;
	// Trimmed, so a title or summary made of spaces alone counts as missing.
	if (ui->lineEditTitle->text().trimmed().isEmpty() || ui->summaryLineEdit->text().trimmed().isEmpty())
		return false;
	// One main product is enough. A planning schedule may do without, but only while nothing on it
	// has been edited; the first change makes a main product necessary.
	if (!ui->productWidget->productsOf(VTOProductMain).isEmpty())
		return true;
	return m_prepareInfo.isPlanning && !isScheduleInfoChanged(m_scheduleOriginInfo);
}

void VTOLiveInfoTorvuShoppingLIVE::updateButtonState()
{
	const bool filled = isRequiredInfoFilled();
	ui->rehearsalButton->setEnabled(filled);
	// A test schedule cannot go live for real: with everything filled in, OK is disabled while
	// rehearsal stays enabled.
	const bool testWhileGoingLive = tsr_liveStatus() == VTOPlatformApi::PrepareLive && !m_prepareInfo.isNowLiving &&
					m_prepareInfo.releaseLevel == QLatin1String("TEST");
	ui->okButton->setEnabled(filled && !testWhileGoingLive);
}

// ---- Preparation -----------------------------------------------------------------------------------

void VTOLiveInfoTorvuShoppingLIVE::prepareLiving(const PrepareCallback &callback)
{
	// Runs the checks for the request type, then uploads the thumbnail if needed, then hands over
	// to startLiving. The callback is not called on every path: a missing platform, a declined
	// check or a failed upload simply ends here and leaves the dialog open. Callers must not rely
	// on it for cleanup.
	if (!m_platform)
		return;
	// Only schedules have a start to check, and a broadcast that is already running is not held to
	// it.
	if (m_prepareLivingType != UpdateLivingPrepareRequest && !m_prepareInfo.isNowLiving) {
		const int amPm = amPmIndexOf(ui->apButton->text());
		// Index 1 and up count as the second half of the day; index 0 and the -1 of an unknown
		// text both give false.
		const qint64 start = VTOTorvuShoppingLIVEAPI::timeTextToSecs(
			ui->yearButton->getDate(), ui->hourButton->text(), ui->minuteButton->text(), amPm > 0);
		const qint64 bound = QDateTime::fromSecsSinceEpoch(getCurrentSecsSinceEpoch())
					     .addDays(-k_tsr_start_days_back)
					     .toSecsSinceEpoch();
		// A start 15 days ago is refused, one 13 days ago passes; a start exactly on the bound
		// passes too.
		if (start < bound) {
			vto_alert_error_message(nullptr, tr("Alert.Title"),
						tr("torvushopping.liveinfo.set.invalid.date"), QDialogButtonBox::Ok,
						QDialogButtonBox::Ok);
			callback(false, {});
			return;
		}
	}
	// Without a main product a living update reports success at once: nothing is uploaded, sent or
	// saved.
	if (m_prepareLivingType == UpdateLivingPrepareRequest &&
	    ui->productWidget->productsOf(VTOProductMain).isEmpty()) {
		callback(true, {});
		return;
	}
	// The checks below can run an event loop, as the consent dialog does, and this dialog may be
	// destroyed meanwhile. That is why self is tested again before members are touched.
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	if (m_prepareLivingType == GoLivePrepareRequest) {
		log_info(false, k_tsr_module, __FILE__, __LINE__,
			 "Live Term Status: VTOLiveInfoTorvuShoppingLIVE m_prepareLivingType is GoLivePrepareRequest");
		if (!m_platform->checkTorvuShoppingTermOfAgree(true)) {
			log_info(false, k_tsr_module, __FILE__, __LINE__,
				 "Live Term Status: VTOLiveInfoTorvuShoppingLIVE checkTorvuShoppingTermOfAgree() value "
				 "is false");
			return;
		}
		log_info(
			false, k_tsr_module, __FILE__, __LINE__,
			"Live Term Status: VTOLiveInfoTorvuShoppingLIVE checkTorvuShoppingTermOfAgree() value is true");
		if (!self)
			return;
		// Its result is not used; unlike the terms and the resolution check, the notice does not
		// stop the start.
		m_platform->checkPrecautionNotice(true);
		if (!self)
			return;
		if (!m_platform->checkGoLiveShoppingResolution(m_prepareInfo)) {
			log_info(false, k_tsr_module, __FILE__, __LINE__,
				 "Live Term Status: VTOLiveInfoTorvuShoppingLIVE checkGoLiveShoppingResolution() value "
				 "is false");
			return;
		}
		log_info(
			false, k_tsr_module, __FILE__, __LINE__,
			"Live Term Status: VTOLiveInfoTorvuShoppingLIVE checkGoLiveShoppingResolution() value is true");
		if (!self)
			return;
		// Asked only while no answer is recorded. The answer goes into m_prepareInfo and so
		// differs from m_scheduleOriginInfo; for a schedule, startLiving then sees a change and
		// updates the schedule before creating the live.
		if (m_prepareInfo.externalExposeAgreementStatus == QLatin1String("NONE")) {
			VTOShoppingHostChannel consent(this);
			const int result = consent.exec();
			if (!self)
				return;
			m_prepareInfo.externalExposeAgreementStatus =
				result == QDialog::Accepted ? QStringLiteral("AGREED") : QStringLiteral("NOT_AGREED");
		}
	} else if (m_prepareLivingType == RehearsalPrepareRequest) {
		// The platform check runs first, so self is tested after it, not before.
		if (!m_platform->checkGoLiveShoppingResolution(m_prepareInfo) || !self)
			return;
	}

	// OK on a new broadcast only stores the fields, so no picture is uploaded at this point.
	if (m_prepareInfo.isNowLiving && m_prepareLivingType == OkPrepareRequest) {
		startLiving(callback);
		return;
	}
	const QString image = ui->thumbnailButton->getImagePath();
	// The upload is skipped only if the button still shows the loaded picture, as original or
	// scaled copy, and an uploaded image is already on record. An empty standByImage forces the
	// upload even when the picture is the same.
	if ((image == m_prepareInfo.thumbnailPath ||
	     image == VTOPlatformTorvuShoppingLIVE::getScaledImagePath(m_prepareInfo.thumbnailPath)) &&
	    !m_prepareInfo.standByImage.isEmpty()) {
		startLiving(callback);
		return;
	}
	showLoading(content());
	VTOTorvuShoppingLIVEAPI::uploadImage(
		m_platform, image,
		[self, callback, image](VTOAPITorvuShoppingType kind, const QString &url, const QByteArray &body) {
			if (!self)
				return;
			self->hideLoading();
			// After a failure thumbnailPath equals the button's path, so the path test alone would
			// skip the next upload. The emptied standByImage is what makes the next attempt upload
			// again.
			self->m_prepareInfo.standByImage = kind == VTOSuccess ? url : QString();
			self->m_prepareInfo.thumbnailPath = image;
			if (kind == VTOSuccess) {
				self->startLiving(callback);
				return;
			}
			// The edits are kept in the platform although the request ends here, without calling
			// the callback.
			self->savePrepareInfoToPlatform();
			if (kind == VTOFailed)
				tsr_showServiceAlert(body, k_tsr_code_upload_failed,
						     QLatin1String(VTOErrCustomKey_UploadImageFailed),
						     VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_GET_SEESION_KEY_ACT(),
						     self);
			if (self->m_prepareLivingType == GoLivePrepareRequest)
				self->logStartLiveFailed(
					body,
					QStringLiteral("torvushopping go live upload local image api reuqest failed"));
			else if (self->m_prepareLivingType == RehearsalPrepareRequest)
				self->logStartLiveFailed(
					body, QStringLiteral(
						      "torvushopping rehearsal upload local image api reuqest failed"));
		},
		this, VTOPlatformTorvuShoppingLIVE::aliveCheck(this));
}

// Last step of the preparation: sends what the request type calls for. A new broadcast never
// counts as changed, so the schedule update is reached only by schedules with edits.
void VTOLiveInfoTorvuShoppingLIVE::startLiving(const PrepareCallback &callback)
{
	const bool isNew = m_prepareInfo.isNowLiving;
	const bool changed = !isNew && isScheduleInfoChanged(m_scheduleOriginInfo);
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	switch (m_prepareLivingType) {
	case GoLivePrepareRequest:
	case RehearsalPrepareRequest:
		if (!changed) {
			createLivingRequest(callback);
			return;
		}
		// The edits must reach the service before the live is created from the schedule. If the
		// update fails, no live is created and the callback is not called.
		updateScheduleLiveInfoRequest([self, callback](bool ok, const QByteArray &body) {
			if (!self)
				return;
			if (ok)
				self->createLivingRequest(callback);
			else
				self->logStartLiveFailed(
					body, QStringLiteral("torvushopping update schedule api request failed"));
		});
		return;
	case SwitchSchedulePrepareRequest:
		callback(true, {});
		return;
	case UpdateLivingPrepareRequest:
		if (isNew) {
			showLoading(content());
			savePrepareInfoToPlatform();
			// The callback runs only on success. On failure the alert is shown and the dialog
			// stays open with the user's edits.
			m_platform->updateLivingRequest(
				[self, callback](int kind, const QByteArray &body) {
					if (!self)
						return;
					self->hideLoading();
					if (kind == VTOSuccess) {
						callback(true, body);
					} else if (kind == VTOFailed) {
						tsr_showServiceAlert(
							body, k_tsr_code_update_living_failed,
							QLatin1String(VTOErrCustomKey_UpdateLiveInfoFailedNoService),
							VTONetUrlValues::
								CHANNEL_TORVU_SHOPPING_LIVE_UPDATE_LIVING_ACT(),
							self);
					}
				},
				m_platform->livingInfo().id, this, VTOPlatformTorvuShoppingLIVE::aliveCheck(this));
			return;
		}
		break;
	case OkPrepareRequest:
		if (isNew) {
			m_platform->setShareUrl(QString());
			savePrepareInfoToPlatform();
			callback(true, {});
			return;
		}
		break;
	default:
		return;
	}
	// OK or a living update on a scheduled broadcast.
	if (changed) {
		// The callback goes along unchanged, so the caller gets true or false once the service has
		// answered.
		updateScheduleLiveInfoRequest(callback);
	} else {
		savePrepareInfoToPlatform();
		callback(true, {});
	}
	// In the unchanged case the callback has already run and may have ended the dialog, so self is
	// tested before any member is read.
	if (self && m_platform)
		m_platform->setShareUrl(m_prepareInfo.shareUrl);
}

// Creates the live from the record in the platform, which is why the save comes before the
// request. The callback runs only on success; a failure is shown or logged here and leaves the
// dialog open.
void VTOLiveInfoTorvuShoppingLIVE::createLivingRequest(const PrepareCallback &callback)
{
	showLoading(content());
	savePrepareInfoToPlatform();
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	// Kept from the time of sending, so the alert names the path of the request that was really
	// made even if the record changes before the answer.
	const bool isNew = m_prepareInfo.isNowLiving;
	m_platform->createLiving(
		[self, callback, isNew](int kind, const VTOPlatformTorvuShoppingLIVE::LivingInfo &,
					const QByteArray &body) {
			if (!self)
				return;
			if (kind == VTOSuccess) {
				// The loading view stays up until the push notification check has called back;
				// only then is the start logged as a success and the dialog's callback run.
				self->m_platform->checkPushNotification([self, callback] {
					if (!self)
						return;
					log_ex(false, VTO_LOG_INFO, k_tsr_module, __FILE__, __LINE__,
					       {{"platformName", "torvushopping"}, {"startLiveStatus", "Success"}},
					       "torvushopping start live success");
					self->hideLoading();
					callback(true, {});
				});
				return;
			}
			self->hideLoading();
			if (kind == VTOFailed) {
				// An unattachable product in the list turns the code from 30015 into 30021, which
				// gives the alert a more precise cause.
				const int code = self->ui->productWidget->hasUnattachableProduct()
							 ? k_tsr_code_unattachable_product
							 : k_tsr_code_create_failed;
				tsr_showServiceAlert(
					body, code, QStringLiteral("FailedToStartLive"),
					isNew ? VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_CREATE_NOW_LIVING_ACT()
					      : VTONetUrlValues::
							CHANNEL_TORVU_SHOPPING_LIVE_CREATE_SCHEDULE_LIVING_ACT(),
					self);
			}
			// Logged for each unsuccessful kind, also for those that show no alert.
			self->logStartLiveFailed(body, QStringLiteral("torvushopping create live api request failed"));
		},
		this, VTOPlatformTorvuShoppingLIVE::aliveCheck(this));
}

// Saves first, then sends the schedule. Unlike createLivingRequest it calls back on failure too,
// so startLiving can log the failure and stop.
void VTOLiveInfoTorvuShoppingLIVE::updateScheduleLiveInfoRequest(const PrepareCallback &callback)
{
	showLoading(content());
	savePrepareInfoToPlatform();
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	m_platform->updateScheduleRequest(
		[self, callback](int kind, const QByteArray &body) {
			if (!self)
				return;
			self->hideLoading();
			if (kind == VTOFailed)
				tsr_showServiceAlert(body, k_tsr_code_update_schedule_failed,
						     QLatin1String(VTOErrCustomKey_LoadLiveInfoFailed),
						     VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_UPDATE_LIVING_ACT(),
						     self);
			callback(kind == VTOSuccess, body);
		},
		m_prepareInfo.scheduleId, this, VTOPlatformTorvuShoppingLIVE::aliveCheck(this));
}

// Brings the opened dialog up to date. A running broadcast is tested first and asks for its living
// info even if it began as a new one; a new broadcast that is not running has nothing to fetch; a
// schedule is looked up in the list again.
void VTOLiveInfoTorvuShoppingLIVE::updateRequest()
{
	if (!m_platform)
		return;
	const QPointer<VTOLiveInfoTorvuShoppingLIVE> self(this);
	// Fallback for a failed request: ends the waiting state of the product list and shows the
	// stored products. It does not test self, so callers must have done so.
	auto showStored = [self] {
		self->ui->productWidget->setProductsPending(false);
		self->ui->productWidget->setProducts(self->m_prepareInfo.shoppingProducts, false);
		self->updateButtonState();
	};
	if (VTOChannelDataAPI::instance()->isLiving()) {
		showLoading(content());
		m_platform->getLivingInfo(
			false,
			[self, showStored](int kind, const VTOPlatformTorvuShoppingLIVE::LivingInfo &) {
				if (!self)
					return;
				self->hideLoading();
				if (kind == VTOSuccess)
					self->applyPlatformPrepareInfo(true);
				else
					showStored();
			},
			this, VTOPlatformTorvuShoppingLIVE::aliveCheck(this));
		return;
	}
	if (m_prepareInfo.isNowLiving)
		return;
	showLoading(content());
	// The counter is shared with the schedule menu, so each list request made by this dialog
	// carries a number of its own.
	++m_scheduleRequestId;
	m_platform->getScheduleList(
		[self, showStored](int kind, const QList<ScheduleInfo> &list, int, int, const QByteArray &) {
			if (!self)
				return;
			self->hideLoading();
			if (kind == VTOSuccess)
				self->updateSelectedScheduleItenInfo(list);
			else
				showStored();
		},
		1, m_scheduleRequestId, QLatin1String(VTOPlatformTorvuShoppingLIVE::k_kind_liveinfo), this,
		VTOPlatformTorvuShoppingLIVE::aliveCheck(this));
}

void VTOLiveInfoTorvuShoppingLIVE::logStartLiveFailed(const QByteArray &body, const QString &text) const
{
	// These words end up in the log if the body yields no code or message.
	QString code = QStringLiteral("null");
	QString message = QStringLiteral("null");
	VTOTorvuShoppingLIVEAPI::getErrorCodeMessage(body, code, message);
	// Must stay a named variable: log_ex gets a bare pointer into this array, which has to live
	// until the call returns.
	const QByteArray failed =
		QStringLiteral("%1, error code: %2, error message: %3").arg(text, code, message).toUtf8();
	log_ex(false, VTO_LOG_ERROR, k_tsr_module, __FILE__, __LINE__,
	       {{"platformName", "torvushopping"},
		{"startLiveStatus", "Failed"},
		{"startLiveFailed", failed.constData()}},
	       "torvushopping start live failed");
}
