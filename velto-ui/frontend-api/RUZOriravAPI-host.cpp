// The host library's own operations of the callback table, in table order.

#include "frontend-api/RUZOriravAPI-window.h"
#include "frontend-api/RUZOriravAPI.h"
#include "sticker/VTOStickerDataHandler.h"
#include "widzardView/VTOLaunchWizardView.h"

#include "VTOChannelLoginView.h"
#include "VTOGpopData.h"
#include "VTONoticeHandler.h"
#include "VTOUpdateView.h"
#include "frontend-api/VTOLoginUserInfo.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "VTOPlatformApi/common/service-request.hpp"
#include "VTOPlatformApi/torvu-shopping-live/VTOPlatformTorvuShoppingLIVE.h"
#include "VTOPlatformApi/torvu-shopping-live/VTOTorvuShoppingLIVEAPI.h"
#include "audio-mixer/VTOAudioControl.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "laboratory/VTOLaboratory.h"
#include "laboratory/VTOLaboratoryManage.h"
#include "laboratory/VTORemoteChatManage.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOApp.h"
#include "main/VTOBasic.h"
#include "main/VTOBrowserView.h"
#include "main/VTOMainView.h"
#include "main/VTOTemplateListPropertyModel.h"
#include "main/launcher-arguments.hpp"
#include "main/main-window-services.hpp"
#include "main/restart-app.hpp"
#include "main/service-cookies.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "scene-templates/SceneTemplateItem.h"
#include "scene-templates/VTONodeManager.h"
#include "scene/VTOSceneDataManager.h"

#include "velto-login/VTOLoginDataHandler.h"
#include "virtual-template/TextMotionTemplateDataHelper.h"
#include "virtual-template/VTOChatTemplateDataHelper.h"
#include "virtual-template/VTOMotionFileManager.h"
#include "virtual-template/VTOMotionImageListView.h"
#include "virtual-template/VTOVirtualBackgroundView.h"
#include "window-basic-main.hpp"
#include <QFileInfo>
#include <host-api/settings.h>

#include <host-api/bgm-panel.h>
#include <host-api/cam-deck.h>
#include <host-api/gpop-connection.h>
#include <host-api/host-api.h>
#include <host-api/net-url-values.h>
#include <host-api/toast.h>
#include <host-api/window-config.h>
#include <libbasekit/basekit-files.h>
#include <libbasekit/basekit.h>
#include <libbasekit/network-state.h>
#include <libobs-vto/property-kinds.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/HotKeyLocker.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOSvg.h>
#include <libwidgetkit/VTOViews.h>

#include <util/config-file.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

VTOBasic *vto::frontend_api::studio_window(OBSBasic *window)
{
	return qobject_cast<VTOBasic *>(window);
}

namespace {

constexpr const char *k_module = "main/host-api";
constexpr const char *k_logout_module = "logout";

bool on_main_thread()
{
	const QCoreApplication *app = QCoreApplication::instance();
	return app && QThread::currentThread() == app->thread();
}

using vto::frontend_api::answerOnMainThread;
using vto::frontend_api::runOnMainThread;
using vto::frontend_api::studio_window;

VTOMainView *main_frame(OBSBasic *window)
{
	VTOBasic *studio = studio_window(window);
	return studio ? studio->getMainView() : nullptr;
}

// False also when no user folder is known.
bool remove_user_file(const QString &relative)
{
	const QString path = vto_get_user_path(relative);
	return !path.isEmpty() && QFile::remove(path);
}

// The session's streaming destination goes with its user.
void clear_stream_destination(OBSBasic *window)
{
	obs_service_t *service = window->GetService();
	if (!service)
		return;
	OBSDataAutoRelease settings = obs_service_get_settings(service);
	obs_data_set_string(settings, "service", "");
	obs_data_set_string(settings, "server", "");
	obs_service_update(service, settings);
	window->SaveService();
}

} // namespace

bool RUZOriravAPI::vto_add_registered_handler(void *handler)
{
	registeredHandlers.append(handler);
	return true;
}

bool RUZOriravAPI::vto_has_registered_handler(void *handler)
{
	return registeredHandlers.contains(handler);
}

int RUZOriravAPI::vto_registered_handler_count()
{
	return int(registeredHandlers.size());
}

void *RUZOriravAPI::vto_registered_handler_at(int index)
{
	if (index < 0 || index >= registeredHandlers.size())
		return nullptr;
	return registeredHandlers.at(index);
}

void RUZOriravAPI::del_pannel_cookies(const QString &name)
{
	delete_service_panel_cookies(name);
}

void RUZOriravAPI::vto_set_manual_cookies(const QString &pageGroup)
{
	static const QStringList groups = {QStringLiteral("TORVU TV"), QStringLiteral("ZIBBO"),
					   QStringLiteral("TORVU Cloud B2B"), QStringLiteral("ALL CHAT PAGE")};
	if (!groups.contains(pageGroup))
		return;
	share_service_cookies(pageGroup);
}

void RUZOriravAPI::vto_empty_operation_a() {}

QJsonObject RUZOriravAPI::vto_map_to_json_object(const QMap<QString, QString> &map)
{
	QJsonObject object;
	for (auto it = map.cbegin(); it != map.cend(); ++it)
		object.insert(it.key(), it.value());
	return object;
}

bool RUZOriravAPI::vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
				    const std::map<std::string, std::string> &headers, const QString &panelName,
				    const std::string &script, vto_result_checker checker, QWidget *parent,
				    bool readCookies)
{
	if (!browser_panel || !browser_panel->startBrowser())
		return false;
	VTOBrowserView view(readCookies, result, url, headers, panelName, script, checker, parent);
	vto::HotKeyLocker locker;
	return view.exec() == 1;
}

bool RUZOriravAPI::vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url, vto_result_checker checker,
				    QWidget *parent, bool flag)
{
	return vto_browser_view(result, url, {}, QString(), std::string(), std::move(checker), parent, flag);
}

bool RUZOriravAPI::vto_always_false()
{
	return false;
}

bool RUZOriravAPI::vto_channel_login_view(QVariantMap &result, QWidget *parent)
{
	if (!on_main_thread()) {
		log_warn(false, k_module, __FILE__, __LINE__, "channel login view asked for off the main thread");
		return false;
	}
	VTOChannelLoginView view(result, parent);
	return view.exec() == QDialog::Accepted;
}

void RUZOriravAPI::vto_velto_change_over_login_view()
{
	VTOLoginUserInfo *userInfo = VTOLoginUserInfo::instance();
	const QString authType = userInfo->getAuthType();
	// Stored data names the file: an empty or path-like type would reach
	// the user folder itself or beyond it.
	if (!authType.isEmpty() && !authType.contains(QLatin1Char('/')) && authType != QLatin1String("..") &&
	    authType != QLatin1String("."))
		remove_user_file(QStringLiteral("VeltoCast/user/") + authType);
	const bool thumbnailRemoved = remove_user_file(QStringLiteral("VeltoCast/user/veltoThumbnail.png"));
	log_info(false, k_logout_module, __FILE__, __LINE__, "del user thumbnnail file is %s",
		 thumbnailRemoved ? "success" : "failed");
	// An empty path would be the working folder.
	const QString stickerPath = vto_get_user_path(QStringLiteral("VeltoCast/sticker/"));
	if (!stickerPath.isEmpty()) {
		QDir stickers(stickerPath);
		if (stickers.exists())
			stickers.removeRecursively();
	}
	VTOStickerDataHandler::ClearRecentUsed();
	userInfo->clearLoginInfo();

	OBSBasic *window = mainWindow();
	if (window)
		clear_stream_destination(window);
	if (VTOBasic *studio = VTOBasic::instance())
		studio->removeZibboSponsorSource();
	VTOChannelDataAPI *channels = VTOChannelDataAPI::instance();
	channels->clearAll();
	channels->saveData();

	if (!window || vto_is_main_window_closing())
		return;
	if (VTOMainView *frame = main_frame(window)) {
		if (VTOBasic *studio = studio_window(window))
			studio->setExitForLogout(true);
		restart_requested = true;
		close_main_view(frame);
		make_restart_app_arguments(1, {});
	}
}

void RUZOriravAPI::vto_velto_logout(const QString &url)
{
	if (OBSBasic *window = mainWindow()) {
		window->CloseDialogs();
		window->SetShowing(false, true);
	}
	if (VTOPlatformTorvuShoppingLIVE *shopping = VTOPlatformApi::instance()->getPlatformTorvuShoppingLIVE();
	    shopping && shopping->isActive) {
		const QString token = shopping->getChannelInfo().value(QStringLiteral("access_token")).toString();
		VTOTorvuShoppingLIVEAPI::logoutTorvuShopping(shopping, token, shopping);
	}
	VTOMotionFileManager::instance()->clearMyResources();
	log_info(false, k_logout_module, __FILE__, __LINE__, "clear velto info success");

	const QString virtualCamFile = QStringLiteral("VeltoCast/user/velto-virtualcam.txt");
	VTOLoginUserInfo *userInfo = VTOLoginUserInfo::instance();
	const QString logoutUrl = VTONetUrlValues::VTO_LOGOUT_URL_ACT().arg(vto_get_gpop_connection().apiBase);
	if (!userInfo->isOwnLogin() && !logoutUrl.isEmpty() && url.contains(logoutUrl)) {
		log_info(false, k_logout_module, __FILE__, __LINE__,
			 "vleto user info from velto cam, no call logout api");
		remove_user_file(virtualCamFile);
		vto_velto_change_over_login_view();
		return;
	}

	QEventLoop loop;
	bool done = false;
	const auto finish = [&loop, &done, virtualCamFile](bool ok) {
		if (done)
			return;
		done = true;
		loop.quit();
		log_info(false, k_logout_module, __FILE__, __LINE__,
			 ok ? "velto logout/signout api success" : "velto logout/signout api failed");
		remove_user_file(virtualCamFile);
	};
	vto::http::Request request;
	request.method(vto::http::Request::Post)
		.hmacUrl(QUrl(url), VTONetUrlValues::VTO_PC_HMAC_KEY_ACT())
		.cookie(QStringLiteral("QUIB_SES=") + userInfo->getToken())
		.withLog()
		.jsonContentType();
	vto::service::Call call;
	call.receiver = &loop;
	call.timeoutMs = VELTO_NET_REQUEST_TIMEOUT();
	call.ok = [&finish](const QByteArray &) { finish(true); };
	call.fail = [&finish](int, const QByteArray &, QNetworkReply::NetworkError) { finish(false); };
	// The loop waits for the answer, while the studio exits too.
	vto::service::frameThroughExit(request, call);
	vto::service::send(request);
	if (!done)
		loop.exec();
	vto_velto_change_over_login_view();
}

QString RUZOriravAPI::vto_velto_user_thumbnail_path()
{
	if (VTOLoginUserInfo::instance()->getProfileThumbnailUrl().isEmpty())
		return {};
	return vto_get_user_path(QStringLiteral("VeltoCast/user/veltoThumbnail.png"));
}

vto_gpop_common RUZOriravAPI::vto_get_gpop_optional()
{
	return VTOGpopData::instance()->getCommon();
}

vto_sns_callback_urls RUZOriravAPI::vto_get_sns_callback_urls()
{
	return VTOGpopData::instance()->getSnsCallbackUrls();
}

Connection RUZOriravAPI::vto_get_gpop_connection()
{
	return VTOGpopData::instance()->getConnection();
}

vto_rtmp_destinations RUZOriravAPI::vto_get_rtmp_destinations()
{
	vto_rtmp_destinations destinations;
	const auto policy = VTOSyncServerManager::instance()->getRtmpDestinations();
	for (const VTOSyncServerManager::RtmpDestination &entry : policy)
		destinations.append({entry.streamName, entry.rtmpUrl, entry.exposure, entry.order});
	return destinations;
}

QString RUZOriravAPI::vto_get_gcc_data()
{
	return QString::fromStdString(country_code());
}

QString RUZOriravAPI::vto_get_velto_token()
{
	return VTOLoginUserInfo::instance()->getToken();
}

QString RUZOriravAPI::vto_get_velto_email()
{
	return VTOLoginUserInfo::instance()->getEmail();
}

QString RUZOriravAPI::vto_get_velto_profile_thumbnail_url()
{
	return VTOLoginUserInfo::instance()->getProfileThumbnailUrl();
}

QString RUZOriravAPI::vto_get_velto_nickname()
{
	return VTOLoginUserInfo::instance()->getNickname();
}

QString RUZOriravAPI::vto_get_velto_usercode()
{
	return VTOLoginUserInfo::instance()->getUserCode();
}

QByteArray RUZOriravAPI::vto_get_velto_cookie_value()
{
	return VTOLoginUserInfo::instance()->getSessionCookie();
}

QString RUZOriravAPI::vto_get_zorp_service_auth_url()
{
	return VTOLoginUserInfo::instance()->getZORPServiceAuthUrl();
}

bool RUZOriravAPI::vto_get_zorp_access_token(const QString &callbackUrl)
{
	// A plug-in's URL gets the same check as the login's own.
	return VTOLoginDataHandler::instance()->getZORPAccessToken(callbackUrl);
}

QString RUZOriravAPI::vto_get_theme_dir()
{
	return QStringLiteral("data/velto-studio/themes/Dark/");
}

QString RUZOriravAPI::vto_get_color_filter_dir()
{
	return vto_get_user_path(QStringLiteral("VeltoCast/color_filter/"));
}

void RUZOriravAPI::vto_toast_message(vto_toast_info_type type, const QString &message, const QString &url,
				     const QString &replaceStr, int autoClose)
{
	// The presenter itself: the exported functions lead here, so calling
	// them back would never end.
	vto::toasts::show({type, message, url, replaceStr, autoClose});
}

void RUZOriravAPI::vto_toast_message(vto_toast_info_type type, const QString &message, int autoClose)
{
	vto::toasts::show({type, message, QString(), QString(), autoClose});
}

void RUZOriravAPI::vto_toast_clear()
{
	vto::toasts::clearAll();
}

void RUZOriravAPI::vto_set_main_view_side_bar_user_button_icon(const QIcon &icon)
{
	runOnMainThread([this, icon] {
		if (VTOMainView *frame = main_frame(mainWindow()))
			frame->setUserButtonIcon(icon);
	});
}

void RUZOriravAPI::vto_remove_named_entry(const QString &name)
{
	namedEntries.remove(name);
}

const char *RUZOriravAPI::vto_basic_config_get_string(const char *section, const char *name)
{
	OBSBasic *window = mainWindow();
	config_t *config = window ? window->ProfileConfig() : nullptr;
	return config ? config_get_string(config, section, name) : nullptr;
}

int64_t RUZOriravAPI::vto_basic_config_get_int(const char *section, const char *name)
{
	OBSBasic *window = mainWindow();
	config_t *config = window ? window->ProfileConfig() : nullptr;
	return config ? config_get_int(config, section, name) : 0;
}

uint64_t RUZOriravAPI::vto_basic_config_get_uint(const char *section, const char *name)
{
	OBSBasic *window = mainWindow();
	config_t *config = window ? window->ProfileConfig() : nullptr;
	return config ? config_get_uint(config, section, name) : 0;
}

bool RUZOriravAPI::vto_basic_config_get_bool(const char *section, const char *name)
{
	OBSBasic *window = mainWindow();
	config_t *config = window ? window->ProfileConfig() : nullptr;
	return config ? config_get_bool(config, section, name) : false;
}

double RUZOriravAPI::vto_basic_config_get_double(const char *section, const char *name)
{
	OBSBasic *window = mainWindow();
	config_t *config = window ? window->ProfileConfig() : nullptr;
	return config ? config_get_double(config, section, name) : 0.0;
}

namespace {

constexpr const char *k_update_check_module = "main/update";

const char *update_check_flag(bool value)
{
	return value ? "true" : "false";
}

// Judges one answer document (a reply's body or the override) and writes
// the caller's variables from it; the result stays failed when it is no
// JSON object.
vto_check_update_result_t judge_update_answer(const QByteArray &body, bool &isForceUpdate, QString &version,
					      QString &fileUrl, QString &updateInfoUrl)
{
	QJsonParseError parseError;
	const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
	if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
		const QByteArray reason = parseError.error != QJsonParseError::NoError
						  ? parseError.errorString().toUtf8()
						  : QByteArrayLiteral("not an object");
		log_warn(false, k_update_check_module, __FILE__, __LINE__,
			 "UPDATE STATUS: request update appversion api failed, json parse failed, reason: [%s][%s]",
			 reason.constData(), body.constData());
		return VTO_CHECK_UPDATE_FAILED;
	}
	VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
	// The handler's judging: the prefix rule, the locale's page (a web page
	// only) and the running version.
	handler->parseUpdateInfo(document);
	const QJsonObject answer = document.object();
	version = answer.value(QStringLiteral("version")).toString();
	fileUrl = answer.value(QStringLiteral("fileUrl")).toString();
	updateInfoUrl = handler->getUpdateInfoUrl();
	const bool available = handler->getUpdateResult() == 1;
	// Nothing newer is nothing to force.
	isForceUpdate = available && handler->isForceUpdate();
	if (!available)
		return VTO_CHECK_UPDATE_NONE;
	const QByteArray v = version.toUtf8();
	const QByteArray f = QUrl(fileUrl).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toEncoded();
	const QByteArray i = QUrl(updateInfoUrl).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toEncoded();
	log_info(false, k_update_check_module, __FILE__, __LINE__,
		 "UPDATE STATUS: update available, isForceUpdate: %s, version: %s, fileUrl: %s, updateInfoUrl: %s",
		 update_check_flag(isForceUpdate), v.constData(), f.constData(), i.constData());
	return VTO_CHECK_UPDATE_AVAILABLE;
}

} // namespace

vto_check_update_result_t RUZOriravAPI::vto_check_app_update(bool &isForceUpdate, QString &version, QString &fileUrl,
							     QString &updateInfoUrl, VTOErrorHandler::RetData &error)
{
	log_info(false, k_update_check_module, __FILE__, __LINE__,
		 "UPDATE STATUS: check update appversion api request start");
	VTOLoginDataHandler *handler = VTOLoginDataHandler::instance();
	// This check's own outcome: the start-up's was taken over at the first show.
	handler->resetUpdateState();

	// A local setting only: the back end never sets it.
	const QString override = VTOLoginDataHandler::getUpdateInfoFromRegistry();
	if (!override.isEmpty()) {
		log_info(false, "VTOLoginDataHandler", __FILE__, __LINE__, "update info from register");
		return judge_update_answer(override.toUtf8(), isForceUpdate, version, fileUrl, updateInfoUrl);
	}

	vto_check_update_result_t result = VTO_CHECK_UPDATE_FAILED;
	QEventLoop loop;
	bool done = false;
	vto::http::Request request = handler->updateCheckRequest();
	// This check's own answers in place of the handler's, heard while
	// exiting too: the loop below waits for them.
	vto::service::Call call;
	call.receiver = &loop;
	call.timeoutMs = request.timeout();
	call.ok = [&](const QByteArray &body) {
		result = judge_update_answer(body, isForceUpdate, version, fileUrl, updateInfoUrl);
	};
	call.failReply = [&result, &error](const vto::http::Reply &reply) {
		VTOErrorHandler::ExtraData extra;
		extra.urlPath = reply.request().originalUrl().path(QUrl::FullyDecoded);
		const VTOErrorHandler::NetworkData net{reply.statusCode(), int(reply.error()), reply.data(),
						       reply.request().originalUrl()};
		error = VTOErrorHandler::instance()->getAlertString(net, QStringLiteral("VELTO"), QString(), extra);
		VTOErrorHandler::instance()->printLog(error);
		if (error.backendCode == VTOErrorHandler::k_velto_no_update) {
			result = VTO_CHECK_UPDATE_NONE;
			log_info(false, k_update_check_module, __FILE__, __LINE__,
				 "UPDATE STATUS: request appversion api no update available");
		}
	};
	vto::service::frameThroughExit(request, call);
	request.result([&loop, &done](const vto::http::Reply &) {
		done = true;
		loop.quit();
	});
	vto::service::send(request);
	if (!done) {
		// A closing main frame waits for this loop; the request's time-out bounds it.
		const vto::ModalLoopScope scope;
		loop.exec();
	}
	return result;
}

namespace {
constexpr const char *k_contact_upload_module = "main/contactus";
} // namespace

QString vto_contact_question_code(int type)
{
	switch (type) {
	case VTO_CONTACTUS_QUESTION_ERROR:
		return QStringLiteral("ER");
	case VTO_CONTACTUS_QUESTION_ADVICE:
		return QStringLiteral("FS");
	case VTO_CONTACTUS_QUESTION_CONSULT:
		return QStringLiteral("UI");
	default:
		return QStringLiteral("ET");
	}
}

QString vto_contact_service_code(const QList<int> &serviceTypes)
{
	if (serviceTypes.contains(11))
		return QStringLiteral("B2B");
	for (int type : {5, 6, 8, 10})
		if (serviceTypes.contains(type))
			return QStringLiteral("IHS");
	return QStringLiteral("ETC");
}

vto_upload_file_result_t vto_contact_result_of_code(int code)
{
	switch (code) {
	case 1001:
		return VTO_UPLOAD_FILE_EMAIL_REFUSED;
	case 1203:
		return VTO_UPLOAD_FILE_FORMAT_REFUSED;
	case 1200:
		return VTO_UPLOAD_FILE_TOO_MANY;
	default:
		return VTO_UPLOAD_FILE_FAILED;
	}
}

vto_upload_file_result_t RUZOriravAPI::vto_upload_contactus_files(VTO_CONTACTUS_QUESTION_TYPE type,
								  const QString &email, const QString &question,
								  QList<QFileInfo> files)
{
	vto_upload_file_result_t result = VTO_UPLOAD_FILE_SUCCESS;
	QEventLoop loop;
	bool done = false;
	vto::http::Request request;
	if (files.isEmpty())
		request.form(QStringLiteral("attachedFiles"), QString(), false);
	for (const QFileInfo &file : files)
		request.form(QStringLiteral("attachedFiles"), file.absoluteFilePath(), true);
	QList<int> serviceTypes;
	for (const VTOPlatformBase *platform : VTOPlatformApi::instance()->getAllPlatforms())
		serviceTypes.append(platform->getServiceType());
	request.form(QStringLiteral("replyEmailAddress"), email, false)
		.form(QStringLiteral("questionType"), vto_contact_question_code(type), false)
		.form(QStringLiteral("serviceType"), vto_contact_service_code(serviceTypes), false)
		.form(QStringLiteral("question"), question, false);
	const QString url =
		VTONetUrlValues::CONTACT_SEND_EMAIL_URL_ACT().arg(VTOGpopData::instance()->getConnection().apiBase);
	// The back end takes an inquiry from a signed-in user only.
	request.method(vto::http::Request::Post)
		.withLog()
		.hmacUrl(QUrl(url), VTONetUrlValues::VTO_PC_HMAC_KEY_ACT())
		.cookie(QStringLiteral("QUIB_SES=") + VTOLoginUserInfo::instance()->getToken());
	// Heard while exiting too: the loop below waits for the answer.
	vto::service::Call call;
	call.receiver = &loop;
	call.timeoutMs = request.timeout();
	call.ok = [](const QByteArray &) {
		log_info(false, k_contact_upload_module, __FILE__, __LINE__, "request contact us success");
	};
	call.failReply = [&result](const vto::http::Reply &reply) {
		const QJsonObject answer = QJsonDocument::fromJson(reply.data()).object();
		const int code = answer.value(QLatin1String("code")).toInt();
		result = vto_contact_result_of_code(code);
		log_error(false, k_contact_upload_module, __FILE__, __LINE__,
			  "contact send email failed, code: %d, statusCode = %d", code, reply.statusCode());
	};
	vto::service::frameThroughExit(request, call);
	request.result([&loop, &done](const vto::http::Reply &) {
		done = true;
		loop.quit();
	});
	vto::service::send(request);
	if (!done)
		loop.exec();
	return result;
}

bool RUZOriravAPI::vto_show_update_info_view(bool isForceUpdate, const QString &, const QString &,
					     const QString &updateInfoUrl, bool, QWidget *parent)
{
	log_info(false, k_update_check_module, __FILE__, __LINE__, "UPDATE STATUS: show update view");
	VTOUpdateView view(isForceUpdate, updateInfoUrl, parent);
	return view.exec() == QDialog::Accepted;
}

void RUZOriravAPI::vto_get_new_notice_Info(std::function<void(const QVariantMap &)> callback)
{
	if (!callback)
		return;
	// The request and its answer belong to the main view's thread; a view
	// gone by the answer gets no callback.
	runOnMainThread([callback = std::move(callback)] {
		const QString url =
			VTONetUrlValues::VTO_NOTICE_URL_ACT().arg(VTOGpopData::instance()->getConnection().apiBase);
		VTONoticeHandler::instance()->getNoticeInfoFromRemote(
			vto_get_main_view(), url, QString::fromUtf8(VTONetUrlValues::VTO_PC_HMAC_KEY_ACT()), callback);
	});
}

QString RUZOriravAPI::vto_get_windows_version()
{
	return get_windows_version_string();
}

void RUZOriravAPI::vto_add_tools_menu_seperator()
{
	runOnMainThread([this] {
		OBSBasic *window = mainWindow();
		QMenu *tools = window ? window->findChild<QMenu *>(QStringLiteral("menuTools")) : nullptr;
		if (tools && !tools->isEmpty())
			tools->addSeparator();
	});
}

ITextMotionTemplateHelper *RUZOriravAPI::vto_get_text_motion_template_helper_instance()
{
	return &TextMotionTemplateDataHelper::instance();
}

ITextMotionTemplateHelper *RUZOriravAPI::vto_get_chat_template_helper_instance()
{
	return &VTOChatTemplateDataHelper::instance();
}

QString RUZOriravAPI::vto_get_current_language()
{
	if (const OBSApp *app = App())
		return QString::fromUtf8(app->GetLocale());
	return vto_velto_get_locale();
}

void RUZOriravAPI::vto_network_state_monitor(std::function<void(bool)> callback)
{
	if (!callback)
		return;
	vto::NetworkState *state = vto::NetworkState::instance();
	QObject::connect(state, &vto::NetworkState::stateChanged, state, std::move(callback), Qt::DirectConnection);
}

void RUZOriravAPI::vto_network_state_monitor_while(QObject *context, std::function<void(bool)> callback)
{
	if (!context || !callback)
		return;
	// Queued to the context: a context going on its thread takes the call
	// off the queue with it.
	QObject::connect(vto::NetworkState::instance(), &vto::NetworkState::stateChanged, context, std::move(callback),
			 Qt::QueuedConnection);
}

bool RUZOriravAPI::vto_get_network_state()
{
	return vto::NetworkState::instance()->isAvailable();
}

void RUZOriravAPI::vto_empty_operation_b() {}

QWidget *RUZOriravAPI::vto_create_virtual_background_resource_widget(QWidget *parent,
								     std::function<void(QWidget *)> init,
								     bool forProperty, const QString &itemId,
								     bool motionOffChecked, bool motionOffEnabled)
{
	auto *picker = new VTOMotionImageListView(parent, forProperty ? 1 : 0, init);
	if (!itemId.isEmpty())
		picker->setSelectedItem(itemId);
	picker->setMotionOffChecked(motionOffChecked);
	picker->setMotionOffEnabled(motionOffEnabled);
	picker->setFilterButtonVisible(forProperty);
	return picker;
}

void RUZOriravAPI::vto_show_virtual_background()
{
	runOnMainThread([] { VTOVirtualBackgroundView::showView(); });
}

QPixmap RUZOriravAPI::vto_load_svg(const QString &path, const QSize &size)
{
	// Pixmaps belong to the main thread.
	return answerOnMainThread<QPixmap>("svg", [path, size] { return vto_shared_paint_svg(path, size); });
}

void RUZOriravAPI::vto_set_bgm_visible(bool visible)
{
	// The host's own background-music panel, not the export.
	runOnMainThread([visible] { ::vto_set_bgm_visible(visible); });
}

bool RUZOriravAPI::vto_set_side_bar_window_shown(int buttonId, bool shown)
{
	return answerOnMainThread<bool>("side-bar window state", [this, buttonId, shown] {
		VTOMainView *frame = main_frame(mainWindow());
		return frame && frame->requestSideBarButtonState(buttonId, shown);
	});
}

void RUZOriravAPI::vto_mixer_mute_all(bool mute)
{
	runOnMainThread([mute] { VTOAudioControl::instance()->setAllMuted(mute); });
}

bool RUZOriravAPI::vto_mixer_is_all_mute()
{
	return VTOAudioControl::instance()->isAllMuted();
}

QList<vto_side_bar_button_info> RUZOriravAPI::vto_get_side_bar_buttons()
{
	return answerOnMainThread<QList<vto_side_bar_button_info>>("side-bar buttons", [this] {
		VTOMainView *frame = main_frame(mainWindow());
		return frame ? frame->sideBarButtonEntries() : QList<vto_side_bar_button_info>();
	});
}

qint64 RUZOriravAPI::vto_get_toast_message_count()
{
	return answerOnMainThread<qint64>("toast count", [this]() -> qint64 {
		VTOMainView *frame = main_frame(mainWindow());
		return frame ? frame->getToastCount() : 0;
	});
}

bool RUZOriravAPI::vto_hotkeys_enabled()
{
	const OBSApp *app = App();
	return app && app->HotkeysEnabled();
}

int RUZOriravAPI::vto_alert_warning(const char *titleKey, const char *messageKey)
{
	// A modal answer cannot be waited for with a bound: the user may take
	// any time, and an answer given up on would leave the alert behind.
	if (!on_main_thread()) {
		log_warn(false, k_module, __FILE__, __LINE__, "warning alert asked for off the main thread");
		return QDialogButtonBox::NoButton;
	}
	const QString title = QString::fromUtf8(vto_translate(titleKey));
	const QString message = QString::fromUtf8(vto_translate(messageKey));
	return VTOAlertView::warning(mainWindow(), title, message, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void RUZOriravAPI::vto_singleton_wakeup()
{
	runOnMainThread([this] {
		if (VTOBasic *studio = studio_window(mainWindow()))
			studio->singletonWakeup();
	});
}

void RUZOriravAPI::vto_torvushopping_get_store_login_url(QWidget *parent, std::function<void(const QString &)> ok,
							 std::function<void(const QByteArray &)> fail)
{
	VTOTorvuShoppingLIVEAPI::getStoreLoginUrl(parent, ok, fail);
}

void RUZOriravAPI::vto_torvushopping_get_error_code_message(const QByteArray &body, QString &code, QString &message)
{
	VTOTorvuShoppingLIVEAPI::getErrorCodeMessage(body, code, message);
}

void RUZOriravAPI::vto_get_scene_source_count(int &scenes, int &sources)
{
	scenes = VTOSceneDataManager::instance()->getSceneCount(QString());
	int count = 0;
	obs_enum_sources(
		[](void *param, obs_source_t *source) {
			log_debug(false, k_module, __FILE__, __LINE__, "enumerating sources: %s",
				  obs_source_get_name(source));
			++*static_cast<int *>(param);
			return true;
		},
		&count);
	sources = count;
}

void RUZOriravAPI::vto_laboratory_click_open_button(const QString &labId, bool checked)
{
	// The labs the studio acts on itself are named by settings; the beauty
	// effect switches on at once, the remote chat closes its window.
	if (checked && labId == vto::settings::value(vto::settings::k_laboratory_beauty_id).trimmed())
		vto_set_laboratory_status(labId, true);
	if (!checked && labId == vto::settings::value(vto::settings::k_laboratory_remote_chat_id).trimmed())
		VTORemoteChatManage::instance()->closeRemoteChat();
}

void RUZOriravAPI::vto_set_laboratory_status(const QString &labId, bool checked)
{
	runOnMainThread([labId, checked] {
		VTOBasic *studio = VTOBasic::instance();
		if (auto *dialog = studio ? qobject_cast<VTOLaboratory *>(studio->laboratoryDialog()) : nullptr)
			dialog->changeOpenButtonState(labId, checked);
	});
}

void RUZOriravAPI::vto_laboratory_detail_page_js_event(const QString &page, const QString &action, const QString &value)
{
	if (page != QLatin1String("remoteChat") || action != QLatin1String("clickButton") ||
	    value != QLatin1String("openRemoteChat"))
		return;
	VTORemoteChatManage::instance()->openRemoteChat();
}

bool RUZOriravAPI::vto_laboratory_use_state(const QString &labId)
{
	return VTOLaboratoryManage::instance()->getLabUsedState(labId);
}

QJsonObject RUZOriravAPI::vto_empty_json_object()
{
	return {};
}

bool RUZOriravAPI::vto_show_alert_messages()
{
	// Nothing to show the list on: say so rather than claim it was toggled.
	if (!mainWindow())
		return false;
	runOnMainThread([this] {
		if (VTOBasic *studio = studio_window(mainWindow()))
			studio->OnSideBarButtonClicked(WindowConfigEnum::AlertMessageConfig);
	});
	return true;
}

bool RUZOriravAPI::vto_alert_message_visible()
{
	return answerOnMainThread<bool>("alert list visibility", [this] {
		VTOMainView *frame = main_frame(mainWindow());
		return frame && frame->alert_message_visible();
	});
}

int RUZOriravAPI::vto_alert_message_count()
{
	return answerOnMainThread<int>("alert count", [this] {
		VTOMainView *frame = main_frame(mainWindow());
		return frame ? frame->alert_message_count() : 0;
	});
}

QString RUZOriravAPI::vto_get_remote_control_platform_name(const QString &platformName)
{
	return VTOSyncServerManager::instance()->getRemoteControlMobilePlatform(platformName);
}

void RUZOriravAPI::vto_show_tray_message(const QString &text, int icon)
{
	runOnMainThread([this, text, icon] {
		if (OBSBasic *window = mainWindow())
			window->ShowTrayMessage(text, QSystemTrayIcon::MessageIcon(icon));
	});
}

QStringList RUZOriravAPI::vto_get_scene_collections()
{
	return answerOnMainThread<QStringList>("scene collections", [this] {
		OBSBasic *window = mainWindow();
		return window ? window->GetSceneCollections() : QStringList();
	});
}

namespace {

// Both button forms of the error alert: the buttons with their own texts, or plain ones.
template<typename Buttons>
QDialogButtonBox::StandardButton
show_error_alert(const RUZOriravAPI *api, QWidget *parent, const QString &t1, const QString &t2, const QString &t3,
		 const QString &t4, const Buttons &buttons, QDialogButtonBox::StandardButton defaultButton,
		 const std::optional<int> &timeout, const QVariantMap &properties)
{
	if (!on_main_thread()) {
		log_warn(false, k_module, __FILE__, __LINE__, "error alert asked for off the main thread");
		return QDialogButtonBox::NoButton;
	}
	// The contact dialog opens after the alert's own callback has returned,
	// and only while the window that owns it is still there.
	const VTOAlertView::ErrorLink link = [api](const QString &, const QString &message, const QString &,
						   const QString &, const QString &report) {
		const QString text = vto_error_contact_text(message, QString::fromStdString(log_session_id()), report);
		QCoreApplication *app = QCoreApplication::instance();
		if (!app)
			return;
		QMetaObject::invokeMethod(
			app,
			[api, text] {
				QPointer<OBSBasic> window = api->mainWindow();
				if (!QCoreApplication::instance() || !window)
					return;
				QMetaObject::invokeMethod(window.data(), "on_actionContactUs_triggered",
							  Qt::QueuedConnection, Q_ARG(QString, text),
							  Q_ARG(QString, QString()));
			},
			Qt::QueuedConnection);
	};
	return VTOAlertView::errorMessage(parent, t1, t2, t3, t4, lookup_text("Alert.Contact.Link"), link, buttons,
					  defaultButton, timeout, properties);
}

} // namespace

QString vto_error_contact_text(const QString &message, const QString &sessionId, const QString &report)
{
	return message + QLatin1Char('\n') + QStringLiteral("SessionID: ") + sessionId + QLatin1Char('\n') + report;
}

QDialogButtonBox::StandardButton
RUZOriravAPI::vto_alert_error_message(QWidget *parent, const QString &t1, const QString &t2, const QString &t3,
				      const QString &t4, const QMap<QDialogButtonBox::StandardButton, QString> &buttons,
				      QDialogButtonBox::StandardButton defaultButton, const std::optional<int> &timeout,
				      const QVariantMap &properties)
{
	return show_error_alert(this, parent, t1, t2, t3, t4, buttons, defaultButton, timeout, properties);
}

QDialogButtonBox::StandardButton
RUZOriravAPI::vto_alert_error_message(QWidget *parent, const QString &t1, const QString &t2, const QString &t3,
				      const QString &t4, QDialogButtonBox::StandardButtons buttons,
				      QDialogButtonBox::StandardButton defaultButton, const std::optional<int> &timeout,
				      const QVariantMap &properties)
{
	return show_error_alert(this, parent, t1, t2, t3, t4, buttons, defaultButton, timeout, properties);
}

vto::IPropertyModel *RUZOriravAPI::vto_get_property_model(obs_source_t *source, obs_data_t *, obs_properties_t *,
							  obs_property_t *property)
{
	if (!on_main_thread() || !source || !property)
		return nullptr;
	if (vto_property_get_type(property) != VTO_PROPERTY_TEMPLATE_LIST)
		return nullptr;
	const char *id = obs_source_get_id(source);
	if (!id || std::strcmp(id, "velto_viewer_count_source") != 0)
		return nullptr;
	return VTOViewerCountTemplateListPropertyModel::instance();
}

void RUZOriravAPI::vto_empty_operation_c() {}

config_t *RUZOriravAPI::vto_get_cookie_config()
{
	const VTOApp *app = qobject_cast<VTOApp *>(QCoreApplication::instance());
	return app ? app->cookieConfigFile() : nullptr;
}

VTOLaunchWizardView *RUZOriravAPI::vto_get_launch_wizard_view()
{
	return VTOLaunchWizardView::instance();
}

void RUZOriravAPI::vto_open_cam_deck(QStringList arguments, QWidget *parent)
{
	// The Linux stand-in of the camera app, not the export.
	QPointer<QWidget> owner = parent;
	runOnMainThread([arguments, owner] { ::vto_open_cam_deck(arguments, owner.data()); });
}

void RUZOriravAPI::vto_show_cam_deck_uninstall(QWidget *parent, QString title, QString content, QString okTip,
					       QString cancelTip)
{
	QPointer<QWidget> owner = parent;
	runOnMainThread([=] { ::vto_show_cam_deck_uninstall(owner.data(), title, content, okTip, cancelTip); });
}

bool RUZOriravAPI::vto_is_install_cam_deck(QString &program)
{
	return ::vto_is_install_cam_deck(program);
}

const char *RUZOriravAPI::vto_source_get_display_name(const char *id)
{
	if (!id || !*id)
		return nullptr;
	const char *name = obs_source_get_display_name(id);
	// These two name themselves by a text key.
	if (name && (std::strcmp(id, "velto_lens") == 0 || std::strcmp(id, "velto_lens_mobile") == 0))
		return vto_translate(name);
	return name;
}

QVariantMap RUZOriravAPI::vto_get_common_headers(bool withCountryCode)
{
	QVariantMap headers;
	VTOBasic::getApiHeaders(headers, withCountryCode);
	return headers;
}

QStringList RUZOriravAPI::vto_get_chat_platforms(bool cloudPrefix)
{
	return getChatPlatforms(cloudPrefix);
}

bool RUZOriravAPI::vto_is_zorp_service_name(const QString &name)
{
	const QString service = VTOLoginUserInfo::instance()->getZORPServiceName();
	return !service.isEmpty() && name == service;
}

bool RUZOriravAPI::vto_is_zorp(QString &serviceName)
{
	if (VTOLoginDataHandler::instance()->startupLogin)
		return false;
	const QString service = VTOLoginUserInfo::instance()->getZORPServiceName();
	if (service.isEmpty())
		return false;
	serviceName = service;
	return true;
}

SceneTemplateInstallInfo RUZOriravAPI::sceneTemplateInstallInfo(const SceneTemplateItem &item)
{
	// The installer reads config.json from the folder it is given; the
	// package puts it below the item's folder, where the catalogue found it.
	QString folder = item.dir();
	if (!folder.isEmpty()) {
		const QString withConfig =
			vto_find_subdir_contains_spec_file(folder, QStringLiteral("config.json"), true);
		if (!withConfig.isEmpty())
			folder = withConfig;
	}
	return {item.height(), item.width(), item.versionLimit(), folder, item.title(), item.itemId()};
}

bool RUZOriravAPI::vto_install_scene_template(const SceneTemplateItem &item)
{
	OBSBasic *window = mainWindow();
	if (!window)
		return false;
	// The installer asks its questions in modal alerts and swaps the
	// collection: neither can happen off the main thread.
	if (!on_main_thread()) {
		log_warn(false, k_module, __FILE__, __LINE__, "scene template install asked for off the main thread");
		return false;
	}
	SceneTemplateInstallInfo info = sceneTemplateInstallInfo(item);
	// The package lies in the download cache, which a download of it again
	// replaces: the collection is made from a copy of its own.
	QString copy;
	if (!info.directory.isEmpty()) {
		copy = QDir::cleanPath(VTONodeManager::freshTemplateFolder(info.name));
		QString error;
		if (copy == QLatin1String(".") || !vto_copy_dir(info.directory, copy, &error)) {
			const QByteArray why = error.toUtf8();
			log_warn(false, k_module, __FILE__, __LINE__, "scene template not copied for its install: %s",
				 why.isEmpty() ? "no template folder" : why.constData());
			if (copy != QLatin1String("."))
				QDir(copy).removeRecursively();
			copy.clear();
			info.directory.clear();
		} else {
			info.directory = copy;
		}
	}
	// true: the installer asks first when the canvas has another shape.
	const bool installed = window->installSceneTemplate(info, true);
	if (!installed && !copy.isEmpty())
		QDir(copy).removeRecursively();
	return installed;
}

QString RUZOriravAPI::vto_get_profile_cookie_path(const QString &name)
{
	return profile_cookie_path(name);
}
