/*
 * Answers which service addresses, keys and time-outs apply, from an INI file laid over a built-in
 * table. A lookup takes the store's mutex, loads the file if no load was done yet, and tries the
 * "dev/" entry when dev mode is on, then the plain entry, then defaults(). The named getters are
 * thin layers on top that trim, cut or add slashes, check ranges or fall back to another setting.
 * Values stay in memory until reload() or useFile() reads the file again, so an edit on disk has
 * no effect before that.
 */
#include "host-api/settings.h"
#include "host-api/host-api.h"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <QFileInfo>
#include <QMap>
#include <QSettings>

#include <mutex>

namespace vto::settings {

namespace {

// Names a settings file outright; it wins over the front end's folder but not over a path given to
// useFile().
constexpr const char *k_env_path = "VELTOCAST_SERVICE_SETTINGS";
constexpr const char *k_relative_path = "VeltoCast/service-settings.ini";
// Put before the full key, so the dev variant of "a/b" is stored as "dev/a/b".
constexpr const char *k_dev_group = "dev/";

// The design gives no production hosts or keys: an unconfigured back end
// stays unused rather than guessing an address.
const QMap<QString, QString> &defaults()
{
	// Built once on the first call and not changed after, so getters read it without the store's
	// mutex. An empty entry is a known setting without a built-in value; a key missing from the
	// table reads as an empty string too. "%1" and "%2" are places to be filled later, and value()
	// hands them out as they are.
	static const QMap<QString, QString> values = {
		{k_backend_base_url, QString()},
		{k_backend_gateway_key, QString()},
		{k_backend_timeout_ms, QStringLiteral("10000")},
		{k_backend_pc_hmac_key, QString()},
		{k_backend_net_request_timeout_ms, QStringLiteral("15000")},
		{k_backend_action_url, QString()},
		{k_backend_analytics_url, QString()},
		{k_backend_download_timeout_ms, QStringLiteral("30000")},
		{k_dev_server, QStringLiteral("false")},
		{k_update_host, QString()},
		{k_resources_list_url, QString()},
		{k_laboratory_host, QString()},
		{k_laboratory_catalogue_url, QStringLiteral("%1/veltopc/laboratory/list")},
		{k_laboratory_remote_chat_id, QStringLiteral("1096")},
		{k_laboratory_beauty_id, QStringLiteral("1097")},
		{k_remote_control_google_play_id, QString()},
		{k_remote_control_app_store_id, QString()},
		{k_discord_url, QStringLiteral("https://discord.gg/veltocast")},
		{k_blog_kr_url, QStringLiteral("https://blog.veltocast.com/ko")},
		{k_blog_en_url, QStringLiteral("https://blog.veltocast.com/en")},
		{k_obs_help_url, QString()},
		// No broker host or password is built in: MQTT stays off until configured.
		{k_mqtt_host, QString()},
		{k_mqtt_port, QStringLiteral("80")},
		{k_mqtt_user, QStringLiteral("client")},
		{k_mqtt_password, QString()},
		{k_mqtt_tls_ca, QString()},
		{k_youtube_dashboard_url, QStringLiteral("https://www.youtube.com")},
		{k_youtube_studio_url, QStringLiteral("https://studio.youtube.com")},
		{k_twitch_dashboard_url, QStringLiteral("https://dashboard.twitch.tv")},
		{k_twitch_site_domain, QStringLiteral("twitch.tv")},
		{k_twitch_site_root, QStringLiteral("https://www.twitch.tv/")},
		{k_stream_key_help_kr_url, QString()},
		{k_stream_key_help_en_url, QString()},
		{k_backend_notice_url, QStringLiteral("%1/veltopc/notice")},
		{k_backend_app_update_url, QStringLiteral("%1/app/update/latest")},
		{k_backend_rtmp_list_url, QStringLiteral("%1/velto_pc/velto-user-api/v1/rtmp")},
		{k_backend_rtmp_list_v2_url, QStringLiteral("%1/velto_pc/velto-user-api/v2/rtmp")},
		{k_backend_rtmp_add_v2_url, QStringLiteral("%1/velto_pc/velto-user-api/v2/rtmp")},
		{k_backend_rtmp_modify_v2_url, QStringLiteral("%1/velto_pc/velto-user-api/v2/rtmp/%2")},
		{k_backend_rtmp_delete_v2_url, QStringLiteral("%1/velto_pc/velto-user-api/v2/rtmp/%2")},
		{k_backend_twitch_ingests_url, QStringLiteral("https://ingest.twitch.tv/ingests")},
		{k_google_auth_url, QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")},
		{k_google_token_url, QStringLiteral("https://oauth2.googleapis.com/token")},
		{k_google_client_id, QString()},
		{k_google_client_secret, QString()},
		{k_youtube_api_host, QStringLiteral("https://www.googleapis.com/youtube/v3")},
		{k_youtube_google_api_host, QStringLiteral("https://www.googleapis.com")},
		{k_youtube_client_id, QString()},
		{k_youtube_client_secret, QString()},
		{k_youtube_token_url, QString()},
		{k_youtube_api_key, QString()},
		{k_youtube_share_url, QStringLiteral("https://www.youtube.com/watch?v=%1")},
		{k_youtube_rehearsal_url, QStringLiteral("https://studio.youtube.com/video/%1/livestreaming")},
		{k_youtube_studio_manager_url, QStringLiteral("https://studio.youtube.com/video/%1/livestreaming")},
		{k_twitch_api_base_url, QStringLiteral("https://api.twitch.tv")},
		{k_twitch_client_id, QString()},
		{k_twitch_global_ingest_host, QStringLiteral("ingest.global-contribute.live-video.net")},
		{k_facebook_client_id, QString()},
		{k_facebook_redirect_url, QStringLiteral("https://www.facebook.com/connect/login_success.html")},
		{k_facebook_dialog_host, QStringLiteral("https://www.facebook.com")},
		{k_afreecatv_categories_url,
		 QStringLiteral("https://live.afreecatv.com/script/locale/%1/broad_category.js")},
		{k_afreecatv_dashboard_url,
		 QStringLiteral("https://dashboard.afreecatv.com/api/v1/dashboard/broad_info")},
		{k_afreecatv_main_html_url, QStringLiteral("https://dashboard.afreecatv.com/dashboard/broad_info")},
		{k_afreecatv_channel_info_url,
		 QStringLiteral("https://afevent2.afreecatv.com/api/get_private_info.php")},
		{k_afreecatv_user_nick_url, QStringLiteral("https://bjapi.afreecatv.com/api/%1/station")},
		{k_afreecatv_update_url, QStringLiteral("https://dashboard.afreecatv.com/api/v1/dashboard/broad_info")},
		{k_afreecatv_share_living_url, QStringLiteral("https://play.afreecatv.com/%1")},
		{k_afreecatv_share_before_live_url, QStringLiteral("https://bj.afreecatv.com/%1")},
		{k_afreecatv_login_page_url, QStringLiteral("https://login.afreecatv.com/afreeca/login.php")},
		{k_afreecatv_login_done_url, QStringLiteral("https://www.afreecatv.com/")},
		{k_facebook_graph_base_url, QStringLiteral("https://graph.facebook.com/v18.0/")},
		// The share window's sharer pages.
		{"share/facebook_web_host", QStringLiteral("www.facebook.com")},
		{"share/twitter_web_host", QStringLiteral("twitter.com")},
		{k_facebook_developer_host, QStringLiteral("developers.facebook.com")},
		{k_facebook_app_secret, QString()},
		{k_backend_zorp_service_config_url, QStringLiteral("%1/velto_pc/velto-zorp-api/v1/services/%2/config")},
		{k_backend_zorp_service_id_url, QStringLiteral("%1/velto_pc/velto-zorp-api/v1/services/names/%2/id")},
		{k_backend_zorp_auth_url, QStringLiteral("%1/velto_pc/velto-zorp-api/v1/services/%2/oauth")},
		{k_backend_zorp_auth_join_url, QStringLiteral("%1/velto_pc/velto-auth-api/auth/zorp/v1/joinLogin")},
		{k_zrb2b_guide_kr_url, QString()},
		{k_zrb2b_guide_en_url, QString()},
		{k_backend_change_password_url, QStringLiteral("%1/velto_pc/velto-auth-api/auth/email/pw")},
		{k_backend_logout_url, QStringLiteral("%1/velto_pc/velto-auth-api/auth/logout")},
		{k_backend_signout_url, QStringLiteral("%1/velto_pc/velto-auth-api/auth/signout")},
		{k_backend_contact_url, QStringLiteral("%1/velto_pc/velto-cs-api/contactus/email")},
		{k_backend_api_base, QStringLiteral("%1")},
		{k_zibbo_studio_host, QString()},
		{k_about_supporters_url, QString()},
		{k_about_timeout_ms, QStringLiteral("10000")},
		{k_torvutv_authorize_url, QString()},
		{k_torvutv_authorize_redirect_url, QString()},
		{k_torvutv_token_url, QString()},
		{k_torvutv_channel_list_url, QString()},
		{k_torvutv_user_info_url, QString()},
		{k_torvutv_default_head_image_url, QString()},
		{k_torvutv_login_page_url, QString()},
		{k_torvutv_login_done_url, QString()},
		{k_torvutv_lives_url, QStringLiteral("%1/partner/torvu/service/torvutv/channels/%2/lives")},
		{k_torvutv_comment_options_url, QString()},
		{k_torvutv_upload_image_url, QString()},
		{k_torvutv_stream_info_url, QStringLiteral("%1/partner/torvu/service/torvutv/channels/%2/stream")},
		{k_torvutv_quick_start_url, QStringLiteral("%1/partner/torvu/service/torvutv/channels/%2/quickstart")},
		{k_torvutv_open_url, QStringLiteral("%1/partner/torvu/service/torvutv/lives/%2/open")},
		{k_torvutv_close_url, QStringLiteral("%1/partner/torvu/service/torvutv/lives/%2/close")},
		{k_torvutv_modify_url, QStringLiteral("%1/partner/torvu/service/torvutv/lives/%2")},
		{k_torvutv_status_url, QStringLiteral("%1/partner/torvu/service/torvutv/lives/%2/status")},
		{k_torvutv_client_id, QString()},
		{k_torvutv_client_secret, QString()},
		{k_torvushopping_host, QStringLiteral("%1")},
		{k_torvushopping_routing_key, QString()},
		{k_torvushopping_refresh_token_path, QStringLiteral("/v1/broadcaster")},
		{k_torvushopping_store_login_path, QStringLiteral("/v1/quillbay/login-url")},
		{k_torvushopping_delete_token_path, QStringLiteral("/v1/broadcaster/token")},
		{k_torvushopping_living_info_path, QStringLiteral("/v1/broadcasts/%1")},
		{k_torvushopping_create_now_living_path, QStringLiteral("/v1/broadcasts")},
		{k_torvushopping_create_schedule_living_path, QStringLiteral("/v1/broadcasts/%1/onair")},
		{k_torvushopping_update_living_path, QStringLiteral("/v1/broadcasts/%1")},
		{k_torvushopping_stop_living_path, QStringLiteral("/v1/broadcasts/%1/end/%2")},
		{k_torvushopping_schedule_list_path, QStringLiteral("/v1/broadcasts/schedules")},
		{k_torvushopping_send_notice_path, QStringLiteral("/v1/broadcasts/notice")},
		{k_torvushopping_push_notification_path, QStringLiteral("/v1/broadcasts/%1/push")},
		{k_torvushopping_session_key_path, QStringLiteral("/v1/broadcaster/%1/image-session")},
		{k_torvushopping_login_url, QString()},
		{k_torvushopping_quill_bay_login_url, QString()},
		{k_torvushopping_torvu_login_url, QString()},
		{k_torvushopping_category_list_path, QStringLiteral("/v1/categories")},
		{k_torvushopping_store_product_search_path, QStringLiteral("/v1/stores/%1/products")},
		{k_torvushopping_product_search_by_tag_path, QStringLiteral("/v1/products/search")},
		{k_torvushopping_product_search_by_url_path, QStringLiteral("/v1/products/by-url")},
		{k_torvushopping_product_search_by_nos_path, QStringLiteral("/v1/products")},
		{k_camera_source_type, QStringLiteral("v4l2_input")},
		{k_camera_device_property, QStringLiteral("device_id")},
	};
	return values;
}

// The one copy of the settings in memory; mutex guards the other fields. loaded says that a load
// was done, not that a file was found, and devLoaded decides whether "dev/" entries go first.
struct Store {
	std::mutex mutex;
	bool loaded = false;
	bool devLoaded = false;
	// The file the last load looked for, which need not exist.
	QString path;
	QString chosen; // given to useFile
	QMap<QString, QString> values;
};

// A function static, so the store exists by the first lookup, even one made while other globals
// are being set up.
Store &store()
{
	static Store instance;
	return instance;
}

// Picks the file in this order: the path from useFile(), the environment variable, the front end's
// config folder, the app data folder. An empty value counts as not given.
QString locate(const Store &s)
{
	if (!s.chosen.isEmpty())
		return s.chosen;
	const QString fromEnv = qEnvironmentVariable(k_env_path);
	if (!fromEnv.isEmpty())
		return fromEnv;
	char buffer[512];
	const int len = vto_get_config_path(buffer, sizeof(buffer), k_relative_path);
	// Accepts lengths from 1 to 511, since 512 bytes leave no room for the ending zero; anything
	// else goes on to the app data folder.
	if (len > 0 && static_cast<size_t>(len) < sizeof(buffer))
		return QString::fromUtf8(buffer, len);
	// Before the front end has told us its folder.
	return vto_get_app_data_dir(QString()) + QLatin1Char('/') + QLatin1String(k_relative_path);
}

// The _locked suffix means that the caller already holds s.mutex. That mutex is not recursive, so
// this code must not call value() or another getter that locks it.
void load_locked(Store &s)
{
	s.path = locate(s);
	// Cleared before the file is known to exist, so keys that were removed, or that came from an
	// earlier file, go back to their defaults.
	s.values.clear();
	if (QFileInfo(s.path).isFile()) {
		QSettings file(s.path, QSettings::IniFormat);
		for (const QString &key : file.allKeys()) {
			const QString value = file.value(key).toString();
			// Kept under the full key, while the check below sees just the last part: "dev/a/b" is
			// tested as "b", so dev entries are masked by the same names as plain ones.
			s.values.insert(key, value);
			// The gateway key and its like are masked wherever they are logged.
			if (vto_log_is_sensitive_key(key.section(QLatin1Char('/'), -1).toStdString()))
				vto_log_add_secret(value.toStdString());
		}
	}
	// Set even without a file, so later lookups go straight to the defaults instead of probing the
	// disk each time. A file created afterwards is seen after reload().
	s.loaded = true;
}

QString lookup_locked(Store &s, const QString &key)
{
	if (!s.loaded)
		load_locked(s);
	// A dev entry hides the plain one, but a key without a dev entry falls through, so the dev
	// group needs to hold only what differs.
	if (s.devLoaded) {
		const auto dev = s.values.constFind(QLatin1String(k_dev_group) + key);
		if (dev != s.values.constEnd())
			return *dev;
	}
	// An entry that is present but empty still wins over the default, which is why some getters
	// below test for an empty result.
	const auto it = s.values.constFind(key);
	if (it != s.values.constEnd())
		return *it;
	return defaults().value(key);
}

} // namespace

// Loads first if needed, because the path is not known until locate() has run.
QString settingsFilePath()
{
	Store &s = store();
	std::lock_guard lock(s.mutex);
	if (!s.loaded)
		load_locked(s);
	return s.path;
}

// Returns a copy, so the result stays valid when another thread reloads the store. The lock is
// taken per call; do not call this while holding it.
QString value(const QString &key)
{
	Store &s = store();
	std::lock_guard lock(s.mutex);
	return lookup_locked(s, key);
}

// Runs locate() again too, so a changed environment variable or front end folder can move the
// store to another file.
void reload()
{
	Store &s = store();
	std::lock_guard lock(s.mutex);
	load_locked(s);
}

// Reads the file at once, and the choice outlasts later reload() calls. An empty path drops the
// choice and returns to the usual search.
void useFile(const QString &path)
{
	Store &s = store();
	std::lock_guard lock(s.mutex);
	s.chosen = path;
	load_locked(s);
}

// Puts the store back to its state before the first load; the next lookup searches for the file
// and reads it again.
void resetForTesting()
{
	Store &s = store();
	std::lock_guard lock(s.mutex);
	s.chosen.clear();
	s.path.clear();
	s.values.clear();
	s.loaded = false;
	s.devLoaded = false;
}

// Cuts all trailing slashes, so that a path starting with one can be appended: "host//" becomes
// "host". Empty means that no back end is configured.
QString backendBaseUrl()
{
	QString url = value(k_backend_base_url).trimmed();
	while (url.endsWith(QLatin1Char('/')))
		url.chop(1);
	return url;
}

// Not trimmed, so the key is exactly the stored text.
QByteArray gatewayKey()
{
	return value(k_backend_gateway_key).toUtf8();
}

// Text that is no number, zero, a negative or a number too large for int falls back to the
// built-in value: "2500" gives 2500, while "0" and "abc" give 10000.
int requestTimeoutMs()
{
	bool ok = false;
	const int ms = value(k_backend_timeout_ms).toInt(&ok);
	return ok && ms > 0 ? ms : defaults().value(k_backend_timeout_ms).toInt();
}

// In lower case, so that the host name can be compared as plain text.
QString updateHost()
{
	return value(k_update_host).trimmed().toLower();
}

// The port must lie from 1 to 65535; "0", "65536" and "abc" give the built-in 80. Host and CA path
// are trimmed, but user and password keep their spaces, which can be part of a credential.
MqttBroker mqttBroker()
{
	MqttBroker broker;
	broker.host = value(k_mqtt_host).trimmed();
	bool ok = false;
	const int port = value(k_mqtt_port).trimmed().toInt(&ok);
	broker.port = ok && port > 0 && port < 65536 ? port : defaults().value(k_mqtt_port).toInt();
	broker.user = value(k_mqtt_user);
	broker.password = value(k_mqtt_password).toUtf8();
	broker.tlsCaFile = value(k_mqtt_tls_ca).trimmed();
	return broker;
}

// ---- Live session: endpoints, signing key, download time-out ----

namespace {

// The same cut as in backendBaseUrl(), for any address; it edits its own copy of the argument.
QString without_trailing_slash(QString url)
{
	url = url.trimmed();
	while (url.endsWith(QLatin1Char('/')))
		url.chop(1);
	return url;
}

} // namespace

// Falls back to the gateway key when no separate key is set, and is empty when neither is.
QByteArray pcHmacKey()
{
	const QString key = value(k_backend_pc_hmac_key);
	return key.isEmpty() ? gatewayKey() : key.toUtf8();
}

// An explicit address is used as it stands, apart from the trim. Otherwise the path is added to
// the base, and an empty base gives an empty result rather than a bare "/veltopc/action" that
// would look configured.
QString backendActionUrl()
{
	const QString url = value(k_backend_action_url).trimmed();
	if (!url.isEmpty())
		return url;
	const QString base = backendBaseUrl();
	return base.isEmpty() ? QString() : base + QStringLiteral("/veltopc/action");
}

// Shares the back end's base unless it has an address of its own; both ways the result has no
// trailing slash.
QString analyticsBaseUrl()
{
	const QString url = without_trailing_slash(value(k_backend_analytics_url));
	return url.isEmpty() ? backendBaseUrl() : url;
}

// Follows the rule of requestTimeoutMs(), with 30000 as the fallback.
int downloadTimeoutMs()
{
	bool ok = false;
	const int ms = value(k_backend_download_timeout_ms).toInt(&ok);
	return ok && ms > 0 ? ms : defaults().value(k_backend_download_timeout_ms).toInt();
}

// ---- Service web pages ----

QString youtubeDashboardBaseUrl()
{
	return without_trailing_slash(value(k_youtube_dashboard_url));
}

QString youtubeStudioBaseUrl()
{
	return without_trailing_slash(value(k_youtube_studio_url));
}

// Goes through valueFor(), so vto_velto_is_dev() and not devLoaded decides whether the dev entry
// is read.
QString productSiteUrl()
{
	return without_trailing_slash(valueFor(k_product_site_url, vto_velto_is_dev()));
}

QString googleAuthUrl()
{
	return value(k_google_auth_url).trimmed();
}

QString googleTokenUrl()
{
	return value(k_google_token_url).trimmed();
}

QString googleClientId()
{
	return value(k_google_client_id).trimmed();
}

// Trimmed before the conversion, because a stray space from pasting would otherwise become part of
// the secret.
QByteArray googleClientSecret()
{
	return value(k_google_client_secret).trimmed().toUtf8();
}

QString twitchDashboardBaseUrl()
{
	return without_trailing_slash(value(k_twitch_dashboard_url));
}

QString twitchSiteDomain()
{
	return value(k_twitch_site_domain).trimmed();
}

// Unlike the base addresses, this one ends in a slash, added if missing, so relative paths can
// follow directly.
QString twitchSiteRoot()
{
	QString root = value(k_twitch_site_root).trimmed();
	if (!root.endsWith(QLatin1Char('/')))
		root += QLatin1Char('/');
	return root;
}

// The code is compared without regard to case, so "kr" and "KR" both pick the Korean page. Any
// other code, or an empty one, gets the English page.
QString streamKeyHelpUrl(const QString &countryCode)
{
	const bool korea = countryCode.compare(QLatin1String("KR"), Qt::CaseInsensitive) == 0;
	return value(korea ? k_stream_key_help_kr_url : k_stream_key_help_en_url).trimmed();
}

// ---- Login and start-up requests ----

QString valueFor(const QString &key, bool dev)
{
	// The dev argument alone decides here; devLoaded is not looked at, so a caller can read either
	// variant in any mode. With dev true, a missing dev entry falls back to the plain one and then
	// to defaults().
	Store &s = store();
	std::lock_guard lock(s.mutex);
	if (!s.loaded)
		load_locked(s);
	if (dev) {
		const auto it = s.values.constFind(QLatin1String(k_dev_group) + key);
		if (it != s.values.constEnd())
			return *it;
	}
	const auto it = s.values.constFind(key);
	if (it != s.values.constEnd())
		return *it;
	return defaults().value(key);
}

// Follows the rule of requestTimeoutMs(), with 15000 as the fallback.
int netRequestTimeoutMs()
{
	bool ok = false;
	const int ms = value(k_backend_net_request_timeout_ms).trimmed().toInt(&ok);
	return ok && ms > 0 ? ms : defaults().value(k_backend_net_request_timeout_ms).toInt();
}

QString twitchIngestsUrl()
{
	return value(k_backend_twitch_ingests_url).trimmed();
}

// ---- API gateway and notices ----

QString apiGatewayBaseUrl()
{
	if (vto_is_dev_server()) {
		// Asks for the dev entry by its full name, so it is found even while devLoaded is off.
		// defaults() has no "dev/" keys, so a missing entry comes back empty and the normal base
		// is used.
		const QString dev = without_trailing_slash(value(QLatin1String(k_dev_group) + k_backend_base_url));
		if (!dev.isEmpty())
			return dev;
	}
	return backendBaseUrl();
}

// The built-in text starts with "%1", which stays in the result for the caller to fill, unlike in
// youtubeShareUrl().
QString noticeUrlTemplate()
{
	return value(k_backend_notice_url).trimmed();
}

// ---- Login cookies shared with the services' pages ----

QString zibboApiHost()
{
	return without_trailing_slash(value(k_zibbo_api_host));
}

QString idCookieDomain()
{
	return value(k_id_cookie_domain).trimmed();
}

// ---- YouTube Data API ----

QString youtubeApiHost()
{
	return without_trailing_slash(value(k_youtube_api_host));
}

QString youtubeGoogleApiHost()
{
	return without_trailing_slash(value(k_youtube_google_api_host));
}

QString youtubeClientId()
{
	return value(k_youtube_client_id).trimmed();
}

QByteArray youtubeClientSecret()
{
	return value(k_youtube_client_secret).trimmed().toUtf8();
}

// The built-in value is empty, so the Google token address is used unless the file names another.
QString youtubeTokenUrl()
{
	const QString url = value(k_youtube_token_url).trimmed();
	return url.isEmpty() ? googleTokenUrl() : url;
}

QByteArray youtubeApiKey()
{
	return value(k_youtube_api_key).trimmed().toUtf8();
}

QString giphyApiHost()
{
	return without_trailing_slash(value(k_giphy_api_host));
}

QByteArray giphyApiKey()
{
	return value(k_giphy_api_key).trimmed().toUtf8();
}

namespace {

QString youtube_link(const char *key, const QString &id)
{
	// One pass: an id holding "%1" stays as it is.
	QString link = value(key).trimmed();
	// With the template "watch?v=%1" the id "abc" gives "watch?v=abc". A template without "%1"
	// comes back unchanged, without the id.
	return link.replace(QLatin1String("%1"), id);
}

} // namespace

QString youtubeShareUrl(const QString &broadcastId)
{
	return youtube_link(k_youtube_share_url, broadcastId);
}

QString youtubeRehearsalUrl(const QString &broadcastId)
{
	return youtube_link(k_youtube_rehearsal_url, broadcastId);
}

// Has a key of its own although its built-in template equals the rehearsal one, so the file can
// change either alone.
QString youtubeStudioManagerUrl(const QString &broadcastId)
{
	return youtube_link(k_youtube_studio_manager_url, broadcastId);
}

// ---- Twitch Helix API ----

QString twitchApiBaseUrl()
{
	return without_trailing_slash(value(k_twitch_api_base_url).trimmed());
}

QString twitchClientId()
{
	return value(k_twitch_client_id).trimmed();
}

QString twitchGlobalIngestHost()
{
	return value(k_twitch_global_ingest_host).trimmed();
}

// ---- Facebook sign-in ----

QString facebookClientId()
{
	return value(k_facebook_client_id).trimmed();
}

QString facebookRedirectUrl()
{
	return value(k_facebook_redirect_url).trimmed();
}

QString facebookDialogHost()
{
	return without_trailing_slash(value(k_facebook_dialog_host));
}

// ---- Facebook Graph API ----

QString facebookGraphBaseUrl()
{
	const QString base = value(k_facebook_graph_base_url).trimmed();
	// An empty value stays empty, so a missing address does not turn into "/". Otherwise a missing
	// slash is added: "host/v18.0" becomes "host/v18.0/".
	if (base.isEmpty() || base.endsWith(QLatin1Char('/')))
		return base;
	return base + QLatin1Char('/');
}

QString facebookDeveloperHost()
{
	return value(k_facebook_developer_host).trimmed();
}

// Registers the secret for masking before handing it out. It is trimmed first, so the masked text
// is the same text the caller gets.
QByteArray facebookAppSecret()
{
	const QByteArray secret = value(k_facebook_app_secret).trimmed().toUtf8();
	// Masked even when it reached the store some other way than the file.
	if (!secret.isEmpty())
		vto_log_add_secret(secret.toStdString());
	return secret;
}

// ---- Cloud-B2B sign-in ----

QString zrb2bGuideUrl(bool korean)
{
	return value(korean ? k_zrb2b_guide_kr_url : k_zrb2b_guide_en_url).trimmed();
}

QString camDeckProductUrl(bool korean)
{
	return value(korean ? k_cam_deck_kr_url : k_cam_deck_en_url).trimmed();
}

// ---- Camera snapshot ----

QString cameraSourceType()
{
	// The table already supplies this type, so the check is for an entry in the file that is
	// blank.
	const QString type = value(k_camera_source_type).trimmed();
	return type.isEmpty() ? QStringLiteral("v4l2_input") : type;
}

// Belongs with cameraSourceType(): device_id is a property of the v4l2_input source, so changing
// one setting usually means changing the other.
QString cameraDeviceProperty()
{
	const QString name = value(k_camera_device_property).trimmed();
	return name.isEmpty() ? QStringLiteral("device_id") : name;
}

} // namespace vto::settings

namespace vto::settings {

// defaults() lists no chat address for Twitch or YouTube, so both templates are empty until the
// file sets them.
QString twitchChatUrlTemplate()
{
	return value(k_twitch_chat_url).trimmed();
}

QString youtubeChatUrlTemplate()
{
	return value(k_youtube_chat_url).trimmed();
}

} // namespace vto::settings

// Accepts "true" in any letter case and "1", with or without spaces around them; "yes", "on" or an
// empty value mean false. It is looked up on each call, so reload() can change the answer.
bool vto_is_dev_server()
{
	const QString flag = vto::settings::value(vto::settings::k_dev_server).trimmed().toLower();
	return flag == QLatin1String("true") || flag == QLatin1String("1");
}

// Makes lookups prefer "dev/" entries from now on; resetForTesting() clears that preference. A
// store that is already loaded is not read again, because load_locked() has kept the dev entries
// all along and lookups just begin to use them.
void vto_load_dev_server()
{
	vto::settings::Store &s = vto::settings::store();
	std::lock_guard lock(s.mutex);
	if (!s.loaded)
		vto::settings::load_locked(s);
	s.devLoaded = true;
	// Runs while the store's mutex is held, so nothing it calls may read a setting, which would
	// lock the mutex a second time.
	vto_velto_set_dev(true);
}
