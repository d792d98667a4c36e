// The AfreecaTV platform's operations: the channel refresh, the dialog's
// dashboard, category, stream-key and update requests with their alerts,
// the step in the going-live chain, the share links and the parameters of
// the back end's start and chat requests.

#include "VTOPlatformAfreecaTV.h"

#include "VTOAPIAfreecaTV.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoLauncher.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"
#include "main/studio-widget.hpp"

#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>
#include <libbasekit/url-safety.h>
#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QDialog>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QVariant>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Platform/afreecaTV";
constexpr const char *k_aftv_platform_name = "afreecaTV";
// QDialogButtonBox::Ok.
constexpr int k_aftv_button_ok = 0x00000400;
constexpr int k_aftv_code_network = 10000;
// The two expiry codes serve different paths: the channel refresh looks its failures up in the
// login phase and tests for 10003, while the dialog's requests use the channel phase and test for
// 10002.
constexpr int k_aftv_code_expired = 10002;
constexpr int k_aftv_code_login_expired = 10003;
// Record keys no other service writes yet: why the refresh failed (for the
// store's login log line) and the viewer icon of a service counting its own viewers.
const QString k_aftv_login_failed_key = QStringLiteral("channelSreLoginFailed");
const QString &k_aftv_viewers_icon = g_defaultViewerIcon;

QString aftv_platform_name()
{
	return QString::fromLatin1(k_aftv_platform_name);
}

// The error record names the request by its path alone: a query may carry secrets.
VTOErrorHandler::ExtraData aftv_extra(const QString &url,
				      const QString &phase = QString::fromLatin1(VTOErrPhaseChannel))
{
	VTOErrorHandler::ExtraData extra;
	extra.urlPath = QUrl(url).path();
	extra.phase = phase;
	return extra;
}

// The caller's record after a failed refresh request: its status (expired
// or failed) and the error record of the failure, shown nowhere.
QVariantMap aftv_refresh_failure(const QVariantMap &srcInfo, int statusCode, const QByteArray &body,
				 QNetworkReply::NetworkError error, const QString &url)
{
	const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, error);
	const VTOErrorHandler::RetData result = VTOErrorHandler::instance()->getAlertString(
		net, aftv_platform_name(), QString(), aftv_extra(url, QString::fromLatin1(VTOErrPhaseLogin)));
	// Starting from a copy of the caller's record keeps the fields it sent; the status, the error
	// record and the error text are replaced.
	QVariantMap record = srcInfo;
	record[g_channelStatus] = result.errorCode == k_aftv_code_login_expired ? Expired : LoginError;
	record[g_errorRetdata] = QVariant::fromValue(result);
	record[g_errorString] = result.alertMsg;
	return record;
}

// A signed-out main page is a script sending the browser to the login page,
// in its https or its http form.
bool aftv_is_login_redirect(const QString &body)
{
	QString page = g_vtoAfreecaTVLoginPage();
	// Without a configured page the comparison below would come down to the script lead and the
	// scheme, and a redirect to any place would count as the login page.
	if (page.isEmpty())
		return false;
	for (const char *scheme : {"https://", "http://"}) {
		if (page.startsWith(QLatin1String(scheme))) {
			page = page.mid(int(qstrlen(scheme)));
			break;
		}
	}
	const QString lead = QStringLiteral("<script>location.href='");
	return body.startsWith(lead + QStringLiteral("https://") + page) ||
	       body.startsWith(lead + QStringLiteral("http://") + page);
}

QWidget *aftv_alert_parent(const QPointer<QWidget> &receiverWidget)
{
	// Once the dialog is gone the guarded pointer reads as null, and the alert opens without a
	// parent.
	return receiverWidget ? receiverWidget.data() : nullptr;
}

// The alert of a failed request. The handler matches no row once it is
// given a custom name, so a 401 would read as no code at all: a failure the
// service's table knows (an expired login, no answer) shows that row, any
// other the custom name's text.
VTOErrorHandler::RetData aftv_show_network_alert(int statusCode, int networkError, const QByteArray &body,
						 const QString &customErrName, const VTOErrorHandler::ExtraData &extra,
						 QWidget *parent)
{
	VTOErrorHandler *handler = VTOErrorHandler::instance();
	const VTOErrorHandler::NetworkData net = vto::service::networkData(statusCode, body, networkError);
	// Looked up first with an empty custom name, which shows nothing yet. An exact match is
	// displayed as found; otherwise showAlert repeats the lookup with the custom name.
	VTOErrorHandler::RetData matched = handler->getAlertString(net, aftv_platform_name(), QString(), extra);
	if (!matched.isExactMatch)
		return handler->showAlert(net, aftv_platform_name(), customErrName, extra, parent);
	// Only the pressed button is taken from the displayed alert. The error code and text stay
	// those of the matched row, and the callers test that code to recognise an expired login.
	matched.clickedBtn = handler->directShowAlert(matched, parent, extra).clickedBtn;
	return matched;
}

} // namespace

// ---- Construction ----------------------------------------------------------------

VTOPlatformAfreecaTV::VTOPlatformAfreecaTV(QVariantMap channel) : VTOPlatformBase(std::move(channel))
{
	connect(VTOPlatformApi::instance(), &VTOPlatformApi::channelRemoved, this,
		&VTOPlatformAfreecaTV::onChannelRemoved);
}

VTOPlatformAfreecaTV::~VTOPlatformAfreecaTV() = default;

void VTOPlatformAfreecaTV::onChannelRemoved(const QVariantMap &info)
{
	// The match is by platform name and type, not by UUID. A record without a type counts as
	// RTMPType and so leaves the live information alone, even if its name matches.
	if (info.value(QStringLiteral("channel_name")).toString() == aftv_platform_name() &&
	    info.value(g_data_type, int(RTMPType)).toInt() == ChannelType)
		reInitLiveInfo(true);
}

void VTOPlatformAfreecaTV::reInitLiveInfo(bool reset)
{
	// A removed channel, or live information the user chose to delete:
	// nothing of the last broadcast stays for the next one.
	if (reset)
		m_liveInfo = AfreecaTVBroadcastInfo();
}

// ---- Going live -------------------------------------------------------------------

void VTOPlatformAfreecaTV::onPrepareLive(bool value)
{
	// A refusal is passed straight on and no dialog opens; each way through this method, except
	// the platform's own destruction, ends in one prepareLiveCallback.
	if (!value) {
		prepareLiveCallback(false);
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "prepare status: onPrepareLive show liveinfo");
	const QString uuid = getChannelUUID();
	// The dialog runs its own event loop, during which this object can be deleted. The pointer is
	// checked before any member is touched again, and with the object gone no answer is given.
	QPointer<VTOPlatformAfreecaTV> self(this);
	const int result = execLiveInfoAfreecaTV(uuid, syncChannelInfo(), studio_widget());
	if (!self)
		return;
	// A channel removed while its dialog ran has left the platform core's
	// lists: no go-ahead then.
	const bool removed = VTOPlatformApi::instance()->getExistedPlatformById(uuid) != this;
	// Both conditions count: pressing OK for a channel that was removed meanwhile still answers
	// false.
	const bool accepted = result == QDialog::Accepted && !removed;
	log_info(false, k_module, __FILE__, __LINE__, "prepare status: onPrepareLive liveinfo closed with:%d",
		 accepted ? 1 : 0);
	// Copied after the dialog has closed, because saving there is what fetches the key, and before
	// the callback, so the values are in place when the chain goes on. They are copied after a
	// cancel as well.
	streamKey = m_liveInfo.streamKey.toStdString();
	streamServer = m_liveInfo.rtmpServer.toStdString();
	setLiveTitle(m_liveInfo.title.toStdString());
	prepareLiveCallback(accepted);
}

void VTOPlatformAfreecaTV::onAlLiveStarted(bool value)
{
	// An inactive channel, or a start that failed, keeps the link it has; otherwise the stored
	// link changes to the pattern for a running broadcast.
	if (!value || !isActive)
		return;
	VTOChannelDataAPI::instance()->setChannelInfoValue(getChannelUUID(), g_shareUrl,
							   buildShareUrl(storeUserId(), true));
}

void VTOPlatformAfreecaTV::onLiveEnded()
{
	// Puts the stored link back to the pattern used before a broadcast, ahead of
	// liveEndedCallback, so that whatever follows the callback reads the new link.
	VTOChannelDataAPI::instance()->setChannelInfoValue(getChannelUUID(), g_shareUrl,
							   buildShareUrl(storeUserId(), false));
	liveEndedCallback();
}

bool VTOPlatformAfreecaTV::handleMqttMessage(int, const QJsonObject &)
{
	return true;
}

// ---- Share links and parameters -----------------------------------------------------

QString VTOPlatformAfreecaTV::storeUserId() const
{
	// Read from the store on each call, so it follows the latest refresh, which writes this key in
	// dealRequestChannelInfoSucceed. It is empty as long as the record has no such value.
	return VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID()).value(g_subChannelId).toString();
}

QString VTOPlatformAfreecaTV::buildShareUrl(const QString &userId, bool isLiving) const
{
	const QString pattern = isLiving ? g_vtoAfreecaTVShareUrl_living() : g_vtoAfreecaTVShareUrl_beforeLive();
	// The id replaces the pattern's lowest-numbered marker. An empty id still gives a link, just
	// without the user part.
	return pattern.arg(userId);
}

QString VTOPlatformAfreecaTV::getShareUrl() const
{
	return buildShareUrl(storeUserId(), VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::Living);
}

QString VTOPlatformAfreecaTV::getShareUrlMasked() const
{
	return buildShareUrl(vto_masking_person_info(storeUserId()),
			     VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::Living);
}

QString VTOPlatformAfreecaTV::getServiceLiveLink() const
{
	// Returns the stored link, as last written by the refresh, the live start or the live end,
	// whereas getShareUrl builds one from the current live status.
	return VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID()).value(g_shareUrl).toString();
}

bool VTOPlatformAfreecaTV::getIsChatDisabled() const
{
	const QString text = QStringLiteral("%1 m_IsChatDisabled:%2 b_containFrmAccess:%3")
				     .arg(QStringLiteral("VTOPlatformAfreecaTV::getIsChatDisabled"),
					  m_IsChatDisabled ? QStringLiteral("true") : QStringLiteral("false"),
					  m_liveInfo.hasPassword ? QStringLiteral("true") : QStringLiteral("false"));
	log_info(false, k_module, __FILE__, __LINE__, "%s", text.toUtf8().constData());
	// Either reason is enough. The password flag comes from the last main page read in
	// requestStreamKeyAndPassword, so a password set on the site later isn't noticed until that
	// page is read again.
	return m_IsChatDisabled || m_liveInfo.hasPassword;
}

QJsonObject VTOPlatformAfreecaTV::getWebChatInitParams() const
{
	return {{"name", "AFREECATV"}, {"userId", storeUserId()}, {"isPrivate", getIsChatDisabled()}};
}

QJsonObject VTOPlatformAfreecaTV::getWebChatSendParams() const
{
	QJsonObject params;
	const QString cookie = getChannelCookie();
	// The login cookie leaves only if the back end's address passes this check; otherwise the
	// parameters come back without a "cookie" key, not with an empty one.
	if (vto_is_safe_for_secrets(QUrl(vto::settings::backendBaseUrl()))) {
		// Registered with the log as a secret before it enters the parameters, so that it is known
		// there before a caller can log them.
		vto_log_add_secret(cookie.toStdString());
		params.insert("cookie", cookie);
	}
	return params;
}

QJsonObject VTOPlatformAfreecaTV::getLiveStartParams() const
{
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(getChannelUUID());
	QJsonObject params{{"channelId", record.value(g_subChannelId).toString()},
			   {"simulcastChannel", record.value(g_nickName).toString()}};
	const QString cookie = getChannelCookie();
	// The same rule as for the chat parameters: the start request keeps its channel id and name
	// either way, and only the cookie depends on the address.
	if (vto_is_safe_for_secrets(QUrl(vto::settings::backendBaseUrl()))) {
		vto_log_add_secret(cookie.toStdString());
		params.insert("cookie", cookie);
	} else if (!cookie.isEmpty()) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "the back end is not reached over https: the login cookie stays here");
	}
	return params;
}

// ---- Alerts -------------------------------------------------------------------------

void VTOPlatformAfreecaTV::showFailedAlert(const QString &url, const QString &apiName, const QString &customErrName,
					   int statusCode, const QByteArray &body, int networkError, bool isLoginPage)
{
	const VTOErrorHandler::ExtraData extra = aftv_extra(url);
	QWidget *parent = aftv_alert_parent(receiverWidget);
	VTOErrorHandler::RetData result;
	// A login page arrives as an ordinary reply with status 200, so nothing in the status would
	// point to an expired login. The expiry code is therefore given directly.
	if (isLoginPage) {
		result = VTOErrorHandler::instance()->showAlertByVeltoCode(k_aftv_code_expired, aftv_platform_name(),
									   customErrName, extra, parent);
	} else {
		result = aftv_show_network_alert(statusCode, networkError, body, customErrName, extra, parent);
	}
	QString reason = QStringLiteral("unknown");
	if (result.errorCode == k_aftv_code_expired) {
		reason = QStringLiteral("token expired");
		// The order matters: the dialog is connected directly and is rejected inside the first
		// signal, so it has already closed when the store learns that the channel has expired.
		// With any other button neither signal is sent.
		if (result.clickedBtn == k_aftv_button_ok) {
			emit closeDialogByExpired();
			emit VTOChannelDataAPI::instance()->channelExpired(getChannelUUID(), false);
		}
	} else if (result.errorCode == k_aftv_code_network) {
		reason = QStringLiteral("network");
	}
	// Kept for the dialog's log record of a failed start. A dashboard request without network
	// gives "requestDashborad-network-code:10000"; a code other than the two tested above gives
	// "unknown" with its number.
	m_failedText = apiName + QStringLiteral("-%1-code:%2").arg(reason).arg(result.errorCode);
}

// ---- The dashboard and the categories ---------------------------------------------------

void VTOPlatformAfreecaTV::requestDashborad(const StepCallback &onNext, const QObject *receiver, bool isUpdate)
{
	// First link of a chain: the dashboard reply goes to dealRequestDashborad, which fills
	// m_liveInfo, then to requestCategories, which adds the category name and calls onNext. A
	// failure at any link shows its alert and calls onNext(false), so callers needn't show
	// another.
	QPointer<VTOPlatformAfreecaTV> self(this);
	VTOAPIAfreecaTV::requestDashboradData(
		this, receiver,
		[self, onNext, receiver, isUpdate](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "requestDashborad succeed");
			self->dealRequestDashborad(body, onNext, receiver, isUpdate);
		},
		[self, onNext, isUpdate](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (!self)
				return;
			log_error(false, k_module, __FILE__, __LINE__, "requestDashborad failed");
			self->showFailedAlert(g_vtoAfreecaTVDashboard(), QStringLiteral("requestDashborad"),
					      isUpdate ? VTOErrCustomKey_UpdateLiveInfoFailed
						       : VTOErrCustomKey_LoadLiveInfoFailed,
					      statusCode, body, int(error), false);
			if (onNext)
				onNext(false);
		});
}

void VTOPlatformAfreecaTV::dealRequestDashborad(const QByteArray &body, const StepCallback &onNext,
						const QObject *receiver, bool isUpdate)
{
	constexpr const char *name = "dealRequestDashborad";
	QString error;
	// The reply is read straight into m_liveInfo, which the dialog and the later requests share.
	// isUpdate is passed on so that the reader knows whether this is the first load or the reading
	// before an update.
	if (!afreecatv_replies::readDashboard(body, m_liveInfo, isUpdate, error)) {
		log_error(false, k_module, __FILE__, __LINE__, "%s failed, %s", name, error.toUtf8().constData());
		// The request itself succeeded and only its content was unusable, hence the status 200 and
		// network error 0.
		showFailedAlert(g_vtoAfreecaTVDashboard(), QStringLiteral("requestDashborad"),
				isUpdate ? VTOErrCustomKey_UpdateLiveInfoFailed : VTOErrCustomKey_LoadLiveInfoFailed,
				200, body, 0, false);
		if (onNext)
			onNext(false);
		return;
	}
	requestCategories(onNext, receiver);
}

void VTOPlatformAfreecaTV::requestCategories(const StepCallback &onNext, const QObject *receiver)
{
	// A category tree that is already loaded is used again, and reInitLiveInfo doesn't clear it.
	// In this case onNext runs before the method returns, so callers can't count on a later turn.
	if (!m_categories.empty()) {
		m_liveInfo.categoryName = VTOAPIAfreecaTV::getCategoryPathText(this, m_liveInfo.categoryNo);
		if (onNext)
			onNext(true);
		return;
	}
	const VTOErrorHandler::ExtraData extra =
		aftv_extra(g_vtoAfreecaTVCategories().arg(QStringLiteral("Categories")));
	QPointer<VTOPlatformAfreecaTV> self(this);
	VTOAPIAfreecaTV::requestCategoryList(
		this, receiver,
		[self, onNext, extra](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "requestCategories succeed");
			// An empty reply carries no code that could be matched, so the alert is picked by its
			// custom name alone.
			if (body.isEmpty()) {
				VTOErrorHandler::instance()->showAlertByCustomErrName(
					VTOErrCustomKey_LoadLiveInfoFailed, aftv_platform_name(), extra,
					aftv_alert_parent(self->receiverWidget));
				if (onNext)
					onNext(false);
				return;
			}
			VTOAPIAfreecaTV::parseCategoryList(self, QString::fromUtf8(body));
			// A number the tree lacks gives an empty name and still loads.
			self->m_liveInfo.categoryName =
				VTOAPIAfreecaTV::getCategoryPathText(self, self->m_liveInfo.categoryNo);
			if (onNext)
				onNext(true);
		},
		[self, onNext, extra](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (!self)
				return;
			log_error(false, k_module, __FILE__, __LINE__, "requestCategories failed");
			const VTOErrorHandler::RetData result = aftv_show_network_alert(
				statusCode, int(error), body, VTOErrCustomKey_LoadLiveInfoFailed, extra,
				aftv_alert_parent(self->receiverWidget));
			// Handles an expired login as showFailedAlert does, with the dialog closed before the
			// store is told.
			if (result.errorCode == k_aftv_code_expired && result.clickedBtn == k_aftv_button_ok) {
				// Read before the first signal, whose slots run at once; the second signal then
				// needs nothing more from self.
				const QString uuid = self->getChannelUUID();
				emit self->closeDialogByExpired();
				emit VTOChannelDataAPI::instance()->channelExpired(uuid, false);
			}
			if (onNext)
				onNext(false);
		});
}

// ---- Saving -------------------------------------------------------------------------

void VTOPlatformAfreecaTV::saveSettings(const StepCallback &onNext, const QString &title)
{
	log_info(false, k_module, __FILE__, __LINE__, "VTOPlatformAfreecaTV::saveSettings");
	// Decided before any request goes out, because updateLiveinfo reads the dashboard into
	// m_liveInfo again and the comparison is with the title the user started from.
	const bool changed = title != m_liveInfo.title;
	QPointer<VTOPlatformAfreecaTV> self(this);
	// Last step of each path. The new title enters the record only after success, so a failed try
	// doesn't store it here.
	const auto finish = [self, onNext, title](bool ok) {
		if (!self)
			return;
		if (ok)
			self->m_liveInfo.title = title;
		if (onNext)
			onNext(ok);
	};
	// Runs once the main page has been read. With the title changed from "A" to "B" it goes on to
	// updateLiveinfo, and finish(true) then stores "B"; with the title still "A" it finishes
	// without an update. A missing key ends the save before any update is sent.
	const auto afterKey = [self, changed, title, finish](bool ok) {
		if (!self)
			return;
		if (!ok)
			finish(false);
		else if (changed)
			self->updateLiveinfo(finish, self, title);
		else
			finish(true);
	};
	// While going live the key is fetched even if the title is unchanged, since onPrepareLive
	// copies it from the record as soon as the dialog closes.
	if (VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive) {
		m_IsChatDisabled = false;
		requestStreamKeyAndPassword(afterKey, this);
		return;
	}
	// Nothing changed and nothing to fetch: answered before returning.
	if (!changed) {
		finish(true);
		return;
	}
	// At other times a changed title also waits for the main page, so the key and the password
	// state are renewed before the update is sent.
	requestStreamKeyAndPassword(afterKey, this);
}

void VTOPlatformAfreecaTV::requestStreamKeyAndPassword(const StepCallback &onNext, const QObject *receiver)
{
	const QString apiName = QStringLiteral("requestStreamKeyAndPassword");
	QPointer<VTOPlatformAfreecaTV> self(this);
	VTOAPIAfreecaTV::requestMainHtml(
		this, receiver,
		[self, onNext, apiName](const QByteArray &body) {
			if (!self)
				return;
			const QString html = QString::fromUtf8(body);
			QString key;
			QString password;
			VTOAPIAfreecaTV::parseStreamKeyAndPassword(html, key, password);
			// Stored before the key is checked, so the password state follows the page even when
			// the key is missing and the step fails.
			self->m_liveInfo.hasPassword = !password.isEmpty();
			self->m_liveInfo.password = password;
			if (key.isEmpty()) {
				// Both cases fail the step; the difference is the alert. A redirect to the login
				// page is reported as an expired login, any other page without a key as a failed
				// update.
				const bool loginPage = aftv_is_login_redirect(html);
				if (loginPage)
					log_error(false, k_module, __FILE__, __LINE__,
						  "requestStreamKeyAndPassword failed, data is startwith login page");
				else
					log_error(false, k_module, __FILE__, __LINE__,
						  "requestStreamKeyAndPassword failed, streamkey is empty");
				self->showFailedAlert(g_vtoAfreecaTVMainHtml(), apiName,
						      VTOErrCustomKey_UpdateLiveInfoFailedNoService, 200, body, 0,
						      loginPage);
				if (onNext)
					onNext(false);
				return;
			}
			// The record's user id and the page's key are joined by a hyphen: "abc" and "123" give
			// "abc-123". The id must already be in m_liveInfo, as this method only reads it.
			self->m_liveInfo.streamKey = self->m_liveInfo.userId + QLatin1Char('-') + key;
			if (onNext)
				onNext(true);
		},
		[self, onNext, apiName](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			if (!self)
				return;
			log_error(false, k_module, __FILE__, __LINE__, "requestStreamKeyAndPassword failed");
			self->showFailedAlert(g_vtoAfreecaTVMainHtml(), apiName,
					      VTOErrCustomKey_UpdateLiveInfoFailedNoService, statusCode, body,
					      int(error), false);
			if (onNext)
				onNext(false);
		});
}

void VTOPlatformAfreecaTV::updateLiveinfo(const StepCallback &onNext, const QObject *receiver, const QString &title)
{
	QPointer<VTOPlatformAfreecaTV> self(this);
	// The dashboard is read again first: the form sends every other value back as it stands.
	requestDashborad(
		[self, onNext, receiver, title](bool ok) {
			if (!self)
				return;
			// The alert was already shown by the dashboard or category step, so the failure is
			// just passed on.
			if (!ok) {
				if (onNext)
					onNext(false);
				return;
			}
			// The new title is handed over separately, because m_liveInfo doesn't take it until
			// the whole save has succeeded.
			VTOAPIAfreecaTV::updateLiveInfo(
				self, receiver, title,
				[self, onNext](const QByteArray &body) {
					if (!self)
						return;
					log_info(false, k_module, __FILE__, __LINE__, "updateLiveinfo succeed");
					self->dealUpdateLiveinfoSucceed(body, onNext);
				},
				[self, onNext](int statusCode, const QByteArray &body,
					       QNetworkReply::NetworkError error) {
					if (!self)
						return;
					log_error(false, k_module, __FILE__, __LINE__, "updateLiveinfo failed");
					self->showFailedAlert(g_vtoAfreecaTVUpdate(), QStringLiteral("updateAPI"),
							      VTOErrCustomKey_UpdateLiveInfoFailedNoService, statusCode,
							      body, int(error), false);
					if (onNext)
						onNext(false);
				});
		},
		receiver, true);
}

void VTOPlatformAfreecaTV::dealUpdateLiveinfoSucceed(const QByteArray &body, const StepCallback &onNext)
{
	const QJsonDocument doc = QJsonDocument::fromJson(body);
	// A reply with status 200 isn't enough: the body must be a JSON object whose result is 1. An
	// empty body, an array or any other result takes the failure path.
	if (body.isEmpty() || !doc.isObject() || afreecatv_replies::resultOf(doc.object()) != 1) {
		showFailedAlert(g_vtoAfreecaTVUpdate(), QStringLiteral("updateAPI"),
				VTOErrCustomKey_UpdateLiveInfoFailedNoService, 200, body, 0, false);
		if (onNext)
			onNext(false);
		return;
	}
	if (onNext)
		onNext(true);
}

// ---- Channel refresh ------------------------------------------------------------------

void VTOPlatformAfreecaTV::requestChannelInfo(const QVariantMap &srcInfo, const RecordsCallback &finishedCall) const
{
	// Starts the refresh chain: channel data, then the profile image, then the nickname, with one
	// record passed along and completed on the way. finishedCall gets it at the end or at the
	// first request that fails.
	QPointer<const VTOPlatformAfreecaTV> self(this);
	VTOAPIAfreecaTV::requestUsersInfoAndChannel(
		this, this,
		[self, srcInfo, finishedCall](const QByteArray &body) {
			if (!self)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "requestChannelInfo succeed");
			self->dealRequestChannelInfoSucceed(srcInfo, body, finishedCall);
		},
		[srcInfo, finishedCall](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			// Works on captured copies only, which is why it doesn't check the platform pointer as
			// the success path does.
			log_error(false, k_module, __FILE__, __LINE__, "requestChannelInfo failed");
			QVariantMap record =
				aftv_refresh_failure(srcInfo, statusCode, body, error, g_vtoAfreecaTVChannelInfo());
			record[k_aftv_login_failed_key] =
				QStringLiteral("Get Channel List Failed, code:%1").arg(statusCode);
			if (finishedCall)
				finishedCall({record});
		});
}

void VTOPlatformAfreecaTV::dealRequestChannelInfoSucceed(const QVariantMap &srcInfo, const QByteArray &body,
							 const RecordsCallback &finishedCall) const
{
	QVariantMap record = srcInfo;
	afreecatv_replies::ChannelUser user;
	const afreecatv_replies::UserRead read = afreecatv_replies::readChannelUser(body, user);
	// Both bad outcomes mark the record UnAuthorized, but only a missing user id adds the text for
	// the store's login log line.
	if (read != afreecatv_replies::UserRead::Ok) {
		const bool noUser = read == afreecatv_replies::UserRead::NoUserId;
		log_error(false, k_module, __FILE__, __LINE__, "dealRequestChannelInfoSucceed failed, %s",
			  noUser ? "userID.isEmpty" : "doc is not object");
		record[g_channelStatus] = UnAuthorized;
		if (noUser)
			record[k_aftv_login_failed_key] = QStringLiteral("Get Channel List Failed, code:userID empty");
		if (finishedCall)
			finishedCall({record});
		return;
	}
	const QString userId = user.userId;
	record[g_subChannelId] = userId;
	// Both names are provisional: requestUserNickName sends a further request and replaces them
	// when it brings a nickname.
	record[g_userName] = user.nickName;
	record[g_nickName] = user.nickName;
	const QString image = user.profileImage;
	record[g_userProfileImg] = image;
	// Built from the id just read, not through getShareUrl, which would take the id from the
	// store, where this record hasn't arrived yet.
	record[g_shareUrl] = buildShareUrl(userId, false);
	record[g_channelStatus] = Valid;
	record[g_viewers] = QStringLiteral("0");
	record[g_totalViewers] = QStringLiteral("0");
	record[g_viewersPix] = k_aftv_viewers_icon;

	QPointer<const VTOPlatformAfreecaTV> self(this);
	// The nickname request waits for the image but doesn't depend on its success, so a failed
	// download can't fail the refresh.
	VTOAPICommon::downloadImageAsync(this, image, [self, record, finishedCall](bool ok, const QString &path) {
		if (!self)
			return;
		// The captured record is const inside the lambda, so it is copied before the path is
		// added. Without a new image, a path that came with the caller's record stays in it.
		QVariantMap completed = record;
		if (ok && !path.isEmpty())
			completed[g_userIconCachePath] = path;
		self->requestUserNickName(completed, finishedCall);
	});
}

void VTOPlatformAfreecaTV::requestUserNickName(const QVariantMap &srcInfo, const RecordsCallback &finishedCall) const
{
	QPointer<const VTOPlatformAfreecaTV> self(this);
	// This platform's own cookie and lifetime: the refresh it belongs to ends with it.
	VTOAPIAfreecaTV::requestUsersNickName(
		this, srcInfo.value(g_subChannelId).toString(), this,
		[self, srcInfo, finishedCall](const QByteArray &body) {
			if (!self)
				return;
			QList<QVariantMap> records;
			self->dealUserNickNameSucceed(srcInfo, body, records);
			if (finishedCall)
				finishedCall(records);
		},
		[srcInfo, finishedCall](int statusCode, const QByteArray &body, QNetworkReply::NetworkError error) {
			log_error(false, k_module, __FILE__, __LINE__, "requestUserNickName failed");
			// The incoming record already says Valid from the previous step; the helper overwrites
			// that with Expired or LoginError, so a failure here fails the whole refresh.
			const QVariantMap record =
				aftv_refresh_failure(srcInfo, statusCode, body, error,
						     g_vtoAfreecaTVUserNick().arg(QStringLiteral("userNick")));
			if (finishedCall)
				finishedCall({record});
		});
}

void VTOPlatformAfreecaTV::dealUserNickNameSucceed(const QVariantMap &srcInfo, const QByteArray &body,
						   QList<QVariantMap> &records) const
{
	log_info(false, k_module, __FILE__, __LINE__, "dealUserNickNameSucceed succeed");
	QVariantMap record = srcInfo;
	const QJsonDocument doc = QJsonDocument::fromJson(body);
	// Checked apart from the empty nickname below so that the log tells the two apart; the record
	// ends up UnAuthorized in both cases and keeps the names from the channel reply.
	if (!doc.isObject()) {
		log_error(false, k_module, __FILE__, __LINE__, "dealUserNickNameSucceed failed, doc is not object");
		record[g_channelStatus] = UnAuthorized;
	} else {
		const QString nickName = afreecatv_replies::readUserNick(body);
		if (nickName.isEmpty()) {
			log_error(false, k_module, __FILE__, __LINE__,
				  "dealUserNickNameSucceed failed, userNickName isEmpty");
			record[g_channelStatus] = UnAuthorized;
		} else {
			record[g_userName] = nickName;
			record[g_nickName] = nickName;
			record[g_channelStatus] = Valid;
		}
	}
	// Reached on every path, so the caller gets exactly one record, whether Valid or UnAuthorized.
	records.append(record);
}
