// What the shopping-live platform checks around a login and before going
// live: the terms and the precaution notice, each shown again only when its
// address changed; the portrait output and the resolutions and frame rates
// the policy allows; the push notification and the copyright warning; and
// the notice of a scheduled broadcast about to start (once per platform).

#include "VTOPlatformTorvuShoppingLIVE.h"
#include "app-access.hpp"

#include "VTOPlatformTorvuShoppingLIVE-common.h"
#include "VTOTorvuShoppingNotice.h"
#include "VTOTorvuShoppingUseTerm.h"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOPlatformApi/VTOScheLiveNotice.h"
#include "VTOPlatformApi/VTOServerStreamHandler.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "common/VTOClock.h"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/studio-widget.hpp"
#include "main/studio-window-calls.hpp"
#include "obs-app.hpp"
#include "window-basic-main-handle.hpp"

#include <host-api/live-controls.h>
#include <host-api/net-url-values.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>

#include <util/config-file.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QStringList>

#include <memory>

using namespace shopping_platform;

namespace {

constexpr const char *k_module = "Platform/TorvuShoppingLIVE";
// How far ahead a start may lie to be announced: 900 seconds, 15 minutes.
constexpr qint64 k_shopping_notice_window_secs = 900;
constexpr int k_push_notification_failed = 30022;
constexpr int k_retry_button = QDialogButtonBox::Retry;
constexpr int k_cancel_button = QDialogButtonBox::Cancel;
constexpr const char *k_policy_file = "VeltoCast/resources/library/Library_Policy_PC/Policy_Publish.json";

// These names are the keys in the user's stored file. Changing one makes earlier answers
// unreadable, so the terms, the notice or the resolution check would come up again.
constexpr const char *k_precaution_section = "PrecautionMessageInfo";
constexpr const char *k_precaution_shown = "PrecautionShowInfo";
constexpr const char *k_precaution_url = "PrecautionUrlInfo";
constexpr const char *k_use_term_section = "UseTermMessageInfo";
constexpr const char *k_use_term_shown = "UseTermShowInfo";
constexpr const char *k_use_term_url = "UseTermURLInfo";
constexpr const char *k_operation_policy_url = "OperationPolicyURLInfo";
constexpr const char *k_use_term_confirmed = "UseTermClickConfirmInfo";
constexpr const char *k_resolution_section = "SupportReslolutionMessageInfo";
constexpr const char *k_resolution_shown = "SupportReslolutionShowInfo";

config_t *g_test_config = nullptr;

// A config set for testing comes before the application's own. The result may be null; the helpers
// below then read false or empty text and drop what they are given to write.
config_t *shopping_config()
{
	if (g_test_config)
		return g_test_config;
	auto *app = qobject_cast<VTOApp *>(QCoreApplication::instance());
	return app ? app->shoppingConfigFile() : nullptr;
}

bool config_bool(const char *section, const char *key)
{
	config_t *config = shopping_config();
	// A default does not count: only a value set in the user's file can mean that something was
	// shown or confirmed.
	return config && config_has_user_value(config, section, key) && config_get_bool(config, section, key);
}

QString config_text(const char *section, const char *key)
{
	config_t *config = shopping_config();
	const char *value = config ? config_get_string(config, section, key) : nullptr;
	return value ? QString::fromUtf8(value) : QString();
}

void set_config_bool(const char *section, const char *key, bool value)
{
	if (config_t *config = shopping_config())
		config_set_bool(config, section, key, value);
}

void set_config_text(const char *section, const char *key, const QString &value)
{
	if (config_t *config = shopping_config())
		config_set_string(config, section, key, value.toUtf8().constData());
}

void save_config()
{
	// config_save_safe writes a temporary file with this extension and then puts it in the place
	// of the old one, so a write that breaks off does not leave half a config. Null means that no
	// backup is kept.
	if (config_t *config = shopping_config())
		config_save_safe(config, "tmp", nullptr);
}

const char *bool_text(bool value)
{
	return value ? "true" : "false";
}

QString translated(const char *key)
{
	return QCoreApplication::translate("VTOPlatformTorvuShoppingLIVE", key);
}

QWidget *alert_parent()
{
	return studio_widget();
}

QString prefer_resolution_text()
{
	return ResolutionGuidePage::getPreferResolutionStringOfPlatform(QLatin1String(k_platform_name));
}

void show_error_alert(const QString &text)
{
	vto_alert_error_message(alert_parent(), translated("Alert.Title"), text, QDialogButtonBox::Ok,
				QDialogButtonBox::Ok);
}

} // namespace

void VTOPlatformTorvuShoppingLIVE::setShoppingConfigForTesting(config_t *config)
{
	// Null goes back to the application's config. Only the pointer is kept, so the config must
	// outlive its use here.
	g_test_config = config;
}

// ---- After login ---------------------------------------------------------------------

void VTOPlatformTorvuShoppingLIVE::loginFinishedPopupAlert()
{
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: loginFinishedPopupAlert() login torvushopping channel success");
	// Blocks while the terms dialog is open. The studio may have begun to exit by the time it
	// returns, and then no further dialog may open and nothing more is stored.
	const bool agreed = checkTorvuShoppingTermOfAgree(false);
	if (vto_get_app_exiting())
		return;
	// The notice follows only confirmed terms.
	if (agreed)
		checkPrecautionNotice(false);
	// Runs whether or not the terms were confirmed.
	checkSupportResolution();
	log_info(false, k_term_module, __FILE__, __LINE__,
		 agreed ? "Live Term Status: loginFinishedPopupAlert() checkTorvuShoppingTermOfAgree() value is true"
			: "Live Term Status: loginFinishedPopupAlert() checkTorvuShoppingTermOfAgree() value is false");
	// Set only after the check, which returns early once the flag is true: set before, it would
	// suppress the very first check. From now on the check after a login does nothing.
	set_config_bool(k_resolution_section, k_resolution_shown, true);
	save_config();
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: loginFinishedPopupAlert() SUPPORT_RESOLUTION_SHOW_INFO value is true");
	// A later login with the same object goes through the terms again, but does not ask for the
	// schedule notice a second time.
	if (m_loginFinished)
		return;
	m_loginFinished = true;
	QMetaObject::invokeMethod(this, &VTOPlatformTorvuShoppingLIVE::onShowScheLiveNotice, Qt::QueuedConnection);
}

// Shows the terms when they are due and returns whether they stand confirmed. After a login they
// are due only if never shown; before a live, if they are unconfirmed or either address has
// changed. A user who refused at login is thus not asked again until going live.
bool VTOPlatformTorvuShoppingLIVE::checkTorvuShoppingTermOfAgree(bool isGoLive)
{
	VTOSyncServerManager *policy = VTOSyncServerManager::instance();
	const QString termUrl = policy->getTorvuShoppingTermOfUse();
	// Without an address there is nothing to show, and the answer is false even if the user
	// confirmed earlier terms. The same holds for the operation policy below.
	if (termUrl.isEmpty()) {
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: Sync Server can not find TorvuShoppingLiveServiceTermsOfUse");
		return false;
	}
	const QString policyUrl = policy->getTorvuShoppingOperationPolicy();
	if (policyUrl.isEmpty()) {
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: Sync Server can not find TorvuShoppingOperationPolicy");
		return false;
	}
	const bool shown = config_bool(k_use_term_section, k_use_term_shown);
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: VTOTorvuShoppingUseTerm of isGolive value is (%s) , show value is (%s)",
		 bool_text(isGoLive), bool_text(shown));

	bool needPopup = false;
	if (isGoLive) {
		const QString oldTermUrl = config_text(k_use_term_section, k_use_term_url);
		const QString oldPolicyUrl = config_text(k_use_term_section, k_operation_policy_url);
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: VTOTorvuShoppingUseTerm oldUseTermUrl is %s, oldOperationPlolicyUrl is %s",
			 oldTermUrl.toUtf8().constData(), oldPolicyUrl.toUtf8().constData());
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: VTOTorvuShoppingUseTerm newUseTermUrl is %s, newOperationPolicyUrl is %s",
			 termUrl.toUtf8().constData(), policyUrl.toUtf8().constData());
		// Tested before the addresses, because these are stored after a refusal too: matching
		// addresses alone do not mean consent.
		if (!isClickConfirmUseTerm()) {
			log_info(false, k_term_module, __FILE__, __LINE__,
				 "Live Term Status: VTOTorvuShoppingUseTerm never clicks the confirm button");
			needPopup = true;
		} else if (!oldTermUrl.isEmpty() && !oldPolicyUrl.isEmpty() && oldTermUrl == termUrl &&
			   oldPolicyUrl == policyUrl) {
			log_info(false, k_term_module, __FILE__, __LINE__,
				 "Live Term Status: VTOTorvuShoppingUseTerm of url are all the latest");
		} else {
			// One changed or unrecorded address is enough. Terms confirmed with policy A are shown
			// again when the server names policy B, even if the address of the terms is the same.
			needPopup = true;
		}
	} else if (shown) {
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: VTOTorvuShoppingUseTerm has shown before");
	} else {
		needPopup = true;
	}

	if (needPopup) {
		// The old confirmation is withdrawn before the dialog opens. Otherwise closing the dialog
		// without accepting would leave the earlier yes standing for the new terms.
		if (config_t *config = shopping_config())
			config_remove_value(config, k_use_term_section, k_use_term_confirmed);
		set_config_bool(k_use_term_section, k_use_term_shown, true);
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: show VTOTorvuShoppingUseTerm view");
		VTOTorvuShoppingUseTerm view;
		view.setURLs(termUrl, policyUrl);
		const bool accepted = view.exec() == QDialog::Accepted;
		// Records what was shown, not what was accepted; the confirmation is a key of its own, set
		// only on acceptance.
		set_config_text(k_use_term_section, k_use_term_url, termUrl);
		set_config_text(k_use_term_section, k_operation_policy_url, policyUrl);
		if (accepted)
			set_config_bool(k_use_term_section, k_use_term_confirmed, true);
		save_config();
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: exec VTOTorvuShoppingUseTerm view, needPopup value is (%s), isOk value is "
			 "(%s)",
			 "true", bool_text(accepted));
	}
	// Read back from the config, so one line covers an answer given just now and one from an
	// earlier run. Without a config the result is false even after the user accepted.
	const bool confirmed = isClickConfirmUseTerm();
	log_info(
		false, k_term_module, __FILE__, __LINE__,
		"Live Term Status: VTOTorvuShoppingUseTerm needPopup value is (%s), isClickConfirmButton value is (%s)",
		bool_text(needPopup), bool_text(confirmed));
	return confirmed;
}

bool VTOPlatformTorvuShoppingLIVE::isClickConfirmUseTerm() const
{
	const bool confirmed = config_bool(k_use_term_section, k_use_term_confirmed);
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: VTOPlatformTorvuShoppingLIVE isClickConfirmUseTerm() value is %s",
		 bool_text(confirmed));
	return confirmed;
}

// Follows the same rule as the terms but asks for no consent: after a login the notice is shown
// once, before a live only when its address differs from the recorded one. It returns nothing, so
// it cannot hold up the live by itself.
void VTOPlatformTorvuShoppingLIVE::checkPrecautionNotice(bool isGoLive)
{
	const QString url = VTOSyncServerManager::instance()->getTorvuShoppingNotes();
	if (url.isEmpty()) {
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: VTOTorvuShoppingNotice of newUrl is Empty");
		return;
	}
	const bool shown = config_bool(k_precaution_section, k_precaution_shown);
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: VTOTorvuShoppingNotice of isGolive value is (%s) , show value is (%s)",
		 bool_text(isGoLive), bool_text(shown));
	if (isGoLive) {
		const QString oldUrl = config_text(k_precaution_section, k_precaution_url);
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: VTOTorvuShoppingNotice oldUrl is %s , newUrl is %s",
			 oldUrl.toUtf8().constData(), url.toUtf8().constData());
		// An empty old address means that no notice was recorded yet, so it is shown.
		if (!oldUrl.isEmpty() && oldUrl == url) {
			log_info(false, k_term_module, __FILE__, __LINE__,
				 "Live Term Status: VTOTorvuShoppingNotice of url are all the latest");
			return;
		}
	} else if (shown) {
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: VTOTorvuShoppingNotice has shown before");
		return;
	}
	set_config_bool(k_precaution_section, k_precaution_shown, true);
	VTOTorvuShoppingNotice notice;
	notice.setURL(url);
	notice.exec();
	// Recorded once the notice has closed, so the next live compares against the address the user
	// has seen. The save below writes it together with the shown flag.
	set_config_text(k_precaution_section, k_precaution_url, url);
	save_config();
}

// Shows at most one alert: a landscape output is reported first, and size and frame rate are
// looked at only for a portrait one. It reads the shown flag but does not set it;
// loginFinishedPopupAlert does that afterwards.
void VTOPlatformTorvuShoppingLIVE::checkSupportResolution()
{
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: VTOPlatformTorvuShoppingLIVE call checkSupportResolution() method");
	if (config_bool(k_resolution_section, k_resolution_shown)) {
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: checkSupportResolution() SUPPORT_RESOLUTION_SHOW_INFO value is true");
		return;
	}
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: checkSupportResolution() SUPPORT_RESOLUTION_SHOW_INFO value is false");
	if (!isPortraitSupportResolution()) {
		showRecommendResolutionAlert(
			translated("torvushopping.no.support.horizontal.mode.tip").arg(prefer_resolution_text()));
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: checkSupportResolution() isPortraitSupportResolution() value is false");
		return;
	}
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: checkSupportResolution() isPortraitSupportResolution() value is true");
	QString failedNames;
	// True means that the output is supported. The names are an output the call requires; this
	// method does not use them.
	if (VTOServerStreamHandler::instance()->checkResolutionAndFps(failedNames)) {
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: checkSupportResolution() isSupportedResolutionFPS() value is true");
		return;
	}
	showRecommendResolutionAlert(
		translated("torvushopping.no.support.resolution.mode.tip").arg(prefer_resolution_text()));
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: checkSupportResolution() isSupportedResolutionFPS() value is false");
}

// Offers to switch to the recommended resolution. True means that the user agreed and the switch
// was made; cancelling, or a switch that did not succeed, gives false.
bool VTOPlatformTorvuShoppingLIVE::showRecommendResolutionAlert(const QString &text)
{
	const VTOAlertView::ButtonMap buttons{
		{QDialogButtonBox::Ok, translated("torvushopping.recommend.resolution.text")},
		{QDialogButtonBox::No, translated("Cancel")}};
	const auto pressed =
		VTOAlertView::critical(alert_parent(), translated("Alert.Title"), text, buttons, QDialogButtonBox::Ok);
	if (pressed != QDialogButtonBox::Ok)
		return false;
	if (ResolutionGuidePage::setPlatformPreferResolution(QLatin1String(k_platform_name)))
		return true;
	// The direct switch failed, so the user gets the resolution guide to choose from. The result
	// stays false whatever is picked there.
	ResolutionGuidePage::showResolutionGuide(alert_parent(), {}, &ResolutionGuidePage::confirmApplyResolution);
	return false;
}

// Portrait means at least as high as wide: 720 by 1280 passes, and so does a square, while 1280 by
// 720 does not. Without a profile there is nothing to judge, and the output passes.
bool VTOPlatformTorvuShoppingLIVE::isPortraitSupportResolution() const
{
	config_t *profile = studio_profile_config();
	if (!profile)
		return true;
	return config_get_uint(profile, "Video", "OutputCY") >= config_get_uint(profile, "Video", "OutputCX");
}

// ---- Before going live ----------------------------------------------------------------

bool VTOPlatformTorvuShoppingLIVE::checkGoLiveShoppingResolution(const PrepareLiveInfo &info)
{
	// Before a live the alert has only an Ok button and the live is refused; the offer to switch
	// belongs to the check after a login.
	if (!isPortraitSupportResolution()) {
		show_error_alert(
			translated("torvushopping.no.support.horizontal.mode.tip").arg(prefer_resolution_text()));
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: checkGoLiveShoppingResolution() isPortraitSupportResolution() is false");
		return false;
	}
	// Without the policy no format can be confirmed, so the live is refused instead of going out
	// unchecked.
	const QVariantMap sets = VTOSyncServerManager::instance()->getSupportedResolutionFPSMap();
	if (sets.isEmpty()) {
		log_error(false, k_term_module, __FILE__, __LINE__, "Live Term Status: %s file is not existed",
			  k_policy_file);
		return false;
	}
	// The vertical output's size is judged only when dual output is on and the channel's stored
	// value is 2; otherwise the main output's is. The frame rate is asked for without that
	// distinction.
	const bool vertical =
		vto_is_dual_output_on() && getChannelInfo().value(channel_data::g_channelDualOutput).toInt() == 2;
	VTOServerStreamHandler *handler = VTOServerStreamHandler::instance();
	const QString resolution = handler->getOutputResolution(vertical);
	const QString fps = handler->getOutputFps();

	QVariantMap set;
	// The schedule decides which of the two sets applies, so the same output can be refused for
	// one schedule and allowed for another.
	if (isHighResolutionSLV(info.scheduleId)) {
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: checkGoLiveShoppingResolution() isHighResolutionSLV() is true");
		set = sets.value(QStringLiteral("torvushoppingliveSlvHigh")).toMap();
	} else {
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: checkGoLiveShoppingResolution() isHighResolutionSLV() is false");
		set = sets.value(QStringLiteral("torvushoppinglive")).toMap();
	}
	// The set's keys are matched as text, so they must be written exactly as getOutputResolution
	// writes a size.
	if (!set.contains(resolution)) {
		showResolutionFpsAlert();
		log_info(false, k_term_module, __FILE__, __LINE__,
			 "Live Term Status: checkGoLiveShoppingResolution() not find outResolution(%s)",
			 resolution.toUtf8().constData());
		return false;
	}
	// The policy may give one frame rate as text or several as a list. With an output at "60", an
	// entry "30" refuses the live, while a list of "30" and "60" lets it pass. A value of another
	// type sets no limit.
	const QVariant allowed = set.value(resolution);
	if (allowed.typeId() == QMetaType::QString) {
		if (allowed.toString() != fps) {
			showResolutionFpsAlert();
			log_info(false, k_term_module, __FILE__, __LINE__,
				 "Live Term Status: checkGoLiveShoppingResolution() not find fps string");
			return false;
		}
	} else if (allowed.canConvert<QStringList>() &&
		   (allowed.typeId() == QMetaType::QStringList || allowed.typeId() == QMetaType::QVariantList)) {
		if (!allowed.toStringList().contains(fps)) {
			showResolutionFpsAlert();
			log_info(false, k_term_module, __FILE__, __LINE__,
				 "Live Term Status: checkGoLiveShoppingResolution() not find fps stringlist");
			return false;
		}
	}
	log_info(false, k_term_module, __FILE__, __LINE__,
		 "Live Term Status: checkGoLiveShoppingResolution() method return value is true");
	return true;
}

void VTOPlatformTorvuShoppingLIVE::showResolutionFpsAlert()
{
	show_error_alert(VTOServerStreamHandler::instance()->getResolutionFpsFailedText(
		translated("torvushopping.liveinfo.title")));
}

void VTOPlatformTorvuShoppingLIVE::checkPushNotification(const std::function<void()> &callback)
{
	if (isRehearsal()) {
		callback();
		return;
	}
	// Takes callback by value, because after a push request it runs when this method has long
	// returned.
	const auto warnThen = [callback] {
		VTOAlertView::warning(nullptr, translated("Alert.Title"),
				      translated("torvushopping.copyright.alert.title"), QDialogButtonBox::Ok,
				      QDialogButtonBox::Ok);
		callback();
	};
	if (prepareLiveInfoData.sendNotification)
		requestNotifyApi(warnThen);
	else
		warnThen();
}

// Asks for the push notification and goes on with callback. A failed push does not stop the live:
// the user can retry, which sends the request again with the same callback, or cancel, which goes
// on without it.
void VTOPlatformTorvuShoppingLIVE::requestNotifyApi(const std::function<void()> &callback)
{
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	VTOTorvuShoppingLIVEAPI::sendPushNotification(
		this, this, [callback](const QJsonDocument &) { callback(); },
		[self, callback](VTOAPITorvuShoppingType kind, const QByteArray &) {
			// Only VTOFailed brings the retry alert. Any other kind of failure, or a platform that
			// is gone, goes straight on, so the caller's chain does not end here.
			if (!self || kind != VTOFailed) {
				callback();
				return;
			}
			VTOErrorHandler::ExtraData extra;
			extra.urlPath = VTONetUrlValues::CHANNEL_TORVU_SHOPPING_LIVE_PSUH_NOTIFICATION_ACT();
			VTOErrorHandler *errors = VTOErrorHandler::instance();
			// The alert is looked up by a fixed code and not from the reply, so the text does not
			// depend on what the server answered.
			VTOErrorHandler::RetData alert = errors->getAlertStringByVeltoCode(
				k_push_notification_failed, QLatin1String(k_platform_name), QString(), extra);
			// The notice can be asked for again.
			alert.buttons = k_retry_button | k_cancel_button;
			const VTOErrorHandler::RetData result = errors->directShowAlert(alert, nullptr, extra);
			if (result.clickedBtn == k_retry_button)
				self->requestNotifyApi(callback);
			else
				callback();
		},
		aliveCheck(this));
}

// ---- The schedule about to start ---------------------------------------------------------

void VTOPlatformTorvuShoppingLIVE::onShowScheLiveNotice()
{
	// An inactive channel announces nothing, and once a notice was shown, this object shows no
	// other.
	if (!isActive || m_scheLiveNoticeShown)
		return;
	log_info(false, k_module, __FILE__, __LINE__, "Torvu Shopping LIVE check schedule live notice");
	const QPointer<VTOPlatformTorvuShoppingLIVE> self(this);
	getScheduleList(
		[self](int kind, const QList<ScheduleInfo> &list, int, int, const QByteArray &) {
			// After a failed request the shown flag stays unset, so a later call can try again.
			if (!self || kind != 0)
				return;
			const qint64 now = vto::clock::nowSecs();
			const ScheduleInfo *nearest = nullptr;
			for (const ScheduleInfo &entry : list) {
				const qint64 start = entry.timeStamp;
				// Skips entries without a usable start, those already begun and those too far
				// ahead. With now at 1000, starts from 1000 to 1900 are kept, while 999 and 1901
				// are not.
				if (start == 0 || entry.expectedStartDate.isEmpty() || start < now ||
				    start > now + k_shopping_notice_window_secs)
					continue;
				// Keeps the earliest start: of 1300 and 1600 the first is chosen. On a tie the
				// entry listed first stays.
				if (!nearest || start - now < qint64(nearest->timeStamp) - now)
					nearest = &entry;
			}
			if (!nearest) {
				log_info(false, k_module, __FILE__, __LINE__,
					 "There is no Torvu Shopping LIVE schedule live notice need to show");
				return;
			}
			// Tested again, because the list arrives later: meanwhile the channel may have been
			// switched off, or another request may have shown its notice.
			if (!self->isActive || self->m_scheLiveNoticeShown)
				return;
			log_info(false, k_module, __FILE__, __LINE__, "Torvu Shopping LIVE show schedule live notice");
			// Set before the dialog opens, since exec goes on handling events: a second reply
			// arriving meanwhile must find the flag already set.
			self->m_scheLiveNoticeShown = true;
			// A copy, because nearest points into a list that belongs to the caller, and the
			// dialog may stay open for long.
			const ScheduleInfo chosen = *nearest;
			QWidget *parent = main_window_widget(main_window());
			VTOScheLiveNotice notice(self, chosen.title, chosen.startTimeText, parent);
			notice.exec();
		},
		1, nextNoticeRequestId(), QLatin1String(k_kind_notice), this, aliveCheck(this));
}

// All three conditions must hold. An unknown schedule comes back with an empty id and counts as
// not high resolution, so checkGoLiveShoppingResolution then uses the ordinary set.
bool VTOPlatformTorvuShoppingLIVE::isHighResolutionSLV(const QString &scheduleId) const
{
	const ScheduleInfo entry = findScheduleInfo(scheduleId);
	return !entry.id.isEmpty() && entry.broadcastType == QLatin1String("PLANNING") && entry.highQualityAvailable;
}

bool VTOPlatformTorvuShoppingLIVE::isPrepareLiveHighResolutionSLV() const
{
	// Asks for the schedule chosen for the coming live, where checkGoLiveShoppingResolution uses
	// the one it is handed.
	return isHighResolutionSLV(prepareLiveInfoData.scheduleId);
}
