#pragma once
// Addresses and keys of the outside services. They live in one INI file so
// that a first run or a test can point every host somewhere else, such as a
// local back end on 127.0.0.1.
//
// The file is the one given to useFile, else $VELTOCAST_SERVICE_SETTINGS
// when that is set, else "VeltoCast/service-settings.ini" under the
// configuration folder. A key the file does not set has its default.
// Example:
//
//   [backend]
//   base_url=http://127.0.0.1:8080
//   gateway_key=...
//
// Values are read once and kept; reload re-reads the file. Thread-safe.
// The key values are secrets: never log them.

#include <QByteArray>
#include <QString>

namespace vto::settings {

// Keys ("group/name").
inline constexpr const char *k_backend_base_url = "backend/base_url";
// The HMAC key of the API gateway (the "PC gateway key").
inline constexpr const char *k_backend_gateway_key = "backend/gateway_key";
inline constexpr const char *k_backend_timeout_ms = "backend/timeout_ms";
// ---- Live session: endpoints, signing key, download time-out ----
// The signing key of the studio's own back-end requests; the gateway key
// when unset.
inline constexpr const char *k_backend_pc_hmac_key = "backend/pc_hmac_key";
// The action-log endpoint (full URL); base_url + "/veltopc/action" when unset.
inline constexpr const char *k_backend_action_url = "backend/action_url";
// The analytics gateway's base URL; base_url when unset.
inline constexpr const char *k_backend_analytics_url = "backend/analytics_url";
// Time-out of downloads (images and the like) in milliseconds.
inline constexpr const char *k_backend_download_timeout_ms = "backend/download_timeout_ms";
// The one host ("host" or "host:port") installers come from; none when empty.
inline constexpr const char *k_update_host = "update/host";
// The downloadable resources' item list (libassetkit); the category id goes
// with it as the query "category". Nothing is downloaded when empty.
inline constexpr const char *k_resources_list_url = "resources/list_url";
// The community invitation the policy falls back to when it names none.
inline constexpr const char *k_discord_url = "policy/discord_url";
// Set to true to take every value from the [dev] group first.
inline constexpr const char *k_dev_server = "backend/dev_server";
// ---- Laboratory ----
// The one host ("host" or "host:port") the lab catalogue and packages come
// from; nothing is fetched when empty.
inline constexpr const char *k_laboratory_host = "laboratory/host";
// The lab catalogue; %1 stands for the API gateway's base URL.
inline constexpr const char *k_laboratory_catalogue_url = "laboratory/catalogue_url";
// The catalogue ids of the labs the studio itself acts on.
inline constexpr const char *k_laboratory_remote_chat_id = "laboratory/remote_chat_id";
inline constexpr const char *k_laboratory_beauty_id = "laboratory/beauty_id";
// The remote-control app's store pages: its Google Play package id and its
// numeric App Store id; a store button opens nothing while its id is empty.
inline constexpr const char *k_remote_control_google_play_id = "remote_control/google_play_id";
inline constexpr const char *k_remote_control_app_store_id = "remote_control/app_store_id";
// ---- Log upload ----
// Where the help menu uploads a log (POST, text/plain; the reply's "url" is
// the copy's address), and the analyzer page that takes it as "log_url".
// Nothing is uploaded while the endpoint is empty.
inline constexpr const char *k_log_upload_url = "log/upload_url";
inline constexpr const char *k_log_analyzer_url = "log/analyzer_url";
// Time-out of one upload in milliseconds (30000 when unset).
inline constexpr const char *k_log_upload_timeout_ms = "log/upload_timeout_ms";
// ---- Notices ----
// The notice endpoint; %1 stands for the API gateway's base URL.
inline constexpr const char *k_backend_notice_url = "backend/notice_url";
// The update check; %1 stands for the gateway's sync service.
inline constexpr const char *k_backend_app_update_url = "backend/app_update_url";

// Time-out of the login and start-up requests in milliseconds (15000).
inline constexpr const char *k_backend_net_request_timeout_ms = "backend/net_request_timeout_ms";
// Twitch's public list of ingest servers, asked at start-up (not signed).
inline constexpr const char *k_backend_twitch_ingests_url = "backend/twitch_ingests_url";
// The cloud-B2B service configuration: %1 the API gateway's base URL, %2 the
// service id.
inline constexpr const char *k_backend_zorp_service_config_url = "backend/zorp_service_config_url";
// The path template of the studio's own API: %1 is the API gateway's base
// URL (the connection record's apiBase).
inline constexpr const char *k_backend_api_base = "backend/api_base";

// The custom destinations (RTMP, SRT, RIST) the back end keeps for the
// user: the older list, and the newer list, add, modify and delete. %1 is
// the back end's API base; %2 the destination's sequence id.
inline constexpr const char *k_backend_rtmp_list_url = "backend/rtmp_list_url";
inline constexpr const char *k_backend_rtmp_list_v2_url = "backend/rtmp_list_v2_url";
inline constexpr const char *k_backend_rtmp_add_v2_url = "backend/rtmp_add_v2_url";
inline constexpr const char *k_backend_rtmp_modify_v2_url = "backend/rtmp_modify_v2_url";
inline constexpr const char *k_backend_rtmp_delete_v2_url = "backend/rtmp_delete_v2_url";

// The ZIBBO studio web page (scheme and host); none is built in.
inline constexpr const char *k_zibbo_studio_host = "pages/zibbo_studio_host";
// ---- About window ----
// The supporter list the About window shows (JSON); nothing is fetched when
// empty. Its fetch gives up after the time-out (milliseconds).
inline constexpr const char *k_about_supporters_url = "about/supporters_url";
inline constexpr const char *k_about_timeout_ms = "about/timeout_ms";

// ---- TORVU TV ----
// Sign-in and account (full URLs of the service's own hosts; none is built in).
inline constexpr const char *k_torvutv_authorize_url = "torvutv/authorize_url";
inline constexpr const char *k_torvutv_authorize_redirect_url = "torvutv/authorize_redirect_url";
inline constexpr const char *k_torvutv_token_url = "torvutv/token_url";
inline constexpr const char *k_torvutv_channel_list_url = "torvutv/channel_list_url";
inline constexpr const char *k_torvutv_user_info_url = "torvutv/user_info_url";
inline constexpr const char *k_torvutv_default_head_image_url = "torvutv/default_head_image_url";
// The account's login page a channel is added through, and the page it
// returns to once signed in (none built in).
inline constexpr const char *k_torvutv_login_page_url = "torvutv/login_page_url";
inline constexpr const char *k_torvutv_login_done_url = "torvutv/login_done_url";
// The live calls through the studio's API: %1 the API base, %2 the
// sub-channel id (lives, stream info, quick start) or the live id (open,
// close, modify, status). The comment options take the live id as %1, the
// image upload the sub-channel id as %1.
inline constexpr const char *k_torvutv_lives_url = "torvutv/lives_url";
inline constexpr const char *k_torvutv_comment_options_url = "torvutv/comment_options_url";
inline constexpr const char *k_torvutv_upload_image_url = "torvutv/upload_image_url";
inline constexpr const char *k_torvutv_stream_info_url = "torvutv/stream_info_url";
inline constexpr const char *k_torvutv_quick_start_url = "torvutv/quick_start_url";
inline constexpr const char *k_torvutv_open_url = "torvutv/open_url";
inline constexpr const char *k_torvutv_close_url = "torvutv/close_url";
inline constexpr const char *k_torvutv_modify_url = "torvutv/modify_url";
inline constexpr const char *k_torvutv_status_url = "torvutv/status_url";
// The OAuth client of the sign-in, supplied at install time; the secret is
// one: never log it.
inline constexpr const char *k_torvutv_client_id = "torvutv/client_id";
inline constexpr const char *k_torvutv_client_secret = "torvutv/client_secret";

// ---- The community service (GAVO) ----
// Full URLs of the service's API, none built in: the code exchange (%1 the
// login code), the renewal (%1 the refresh token), the group list, the
// live's creation and end, and the sign-in page (%1 client id, %2 redirect).
inline constexpr const char *k_gavo_auth_url = "gavo/auth_url";
inline constexpr const char *k_gavo_refresh_token_url = "gavo/refresh_token_url";
inline constexpr const char *k_gavo_category_url = "gavo/category_url";
inline constexpr const char *k_gavo_live_create_url = "gavo/live_create_url";
inline constexpr const char *k_gavo_live_off_url = "gavo/live_off_url";
inline constexpr const char *k_gavo_authorize_url = "gavo/authorize_url";
inline constexpr const char *k_gavo_redirect_url = "gavo/redirect_url";
// The OAuth client, supplied at install time; the secret is one: never log it.
inline constexpr const char *k_gavo_client_id = "gavo/client_id";
inline constexpr const char *k_gavo_client_secret = "gavo/client_secret";

// ---- The live-commerce service ----
// The service's host: %1 stands for the API gateway's base URL. Each path
// follows the host; its own %1 (and %2) are filled by the call. The routing
// key is the "apigw-routing-key" value; none is built in.
inline constexpr const char *k_torvushopping_host = "torvushopping/host";
inline constexpr const char *k_torvushopping_routing_key = "torvushopping/routing_key";
inline constexpr const char *k_torvushopping_refresh_token_path = "torvushopping/refresh_token_path";
inline constexpr const char *k_torvushopping_store_login_path = "torvushopping/store_login_path";
inline constexpr const char *k_torvushopping_delete_token_path = "torvushopping/delete_token_path";
inline constexpr const char *k_torvushopping_living_info_path = "torvushopping/living_info_path";
inline constexpr const char *k_torvushopping_create_now_living_path = "torvushopping/create_now_living_path";
inline constexpr const char *k_torvushopping_create_schedule_living_path = "torvushopping/create_schedule_living_path";
inline constexpr const char *k_torvushopping_update_living_path = "torvushopping/update_living_path";
inline constexpr const char *k_torvushopping_stop_living_path = "torvushopping/stop_living_path";
inline constexpr const char *k_torvushopping_schedule_list_path = "torvushopping/schedule_list_path";
inline constexpr const char *k_torvushopping_send_notice_path = "torvushopping/send_notice_path";
inline constexpr const char *k_torvushopping_push_notification_path = "torvushopping/push_notification_path";
// The image upload session of a broadcaster; %1 is the broadcaster id.
inline constexpr const char *k_torvushopping_session_key_path = "torvushopping/session_key_path";
// The sign-in pages (full URLs; none is built in); the store page's %1 is the device id.
inline constexpr const char *k_torvushopping_login_url = "torvushopping/login_url";
inline constexpr const char *k_torvushopping_quill_bay_login_url = "torvushopping/quill_bay_login_url";
inline constexpr const char *k_torvushopping_torvu_login_url = "torvushopping/torvu_login_url";
// The catalogue: categories, stores, the products of a store (%1 its channel number), by tag, page address and numbers.
inline constexpr const char *k_torvushopping_category_list_path = "torvushopping/category_list_path";
inline constexpr const char *k_torvushopping_store_product_search_path = "torvushopping/store_product_search_path";
inline constexpr const char *k_torvushopping_product_search_by_tag_path = "torvushopping/product_search_by_tag_path";
inline constexpr const char *k_torvushopping_product_search_by_url_path = "torvushopping/product_search_by_url_path";
inline constexpr const char *k_torvushopping_product_search_by_nos_path = "torvushopping/product_search_by_nos_path";

// ---- MQTT broker of the live sessions ----
// No host: MQTT is off (live messages are not received).
inline constexpr const char *k_mqtt_host = "mqtt/host";
inline constexpr const char *k_mqtt_port = "mqtt/port";
inline constexpr const char *k_mqtt_user = "mqtt/user";
inline constexpr const char *k_mqtt_password = "mqtt/password";
// A CA certificate file (PEM): when set, the broker is reached over TLS and
// its certificate must chain to this CA and name the host.
inline constexpr const char *k_mqtt_tls_ca = "mqtt/tls_ca";

// ---- Service web pages the channel menus open (scheme and host) ----
inline constexpr const char *k_youtube_dashboard_url = "pages/youtube_dashboard_url";
inline constexpr const char *k_youtube_studio_url = "pages/youtube_studio_url";
inline constexpr const char *k_twitch_dashboard_url = "pages/twitch_dashboard_url";
inline constexpr const char *k_twitch_site_domain = "pages/twitch_site_domain";
inline constexpr const char *k_twitch_site_root = "pages/twitch_site_root";
// The page that tells where a service shows its stream key (full URLs): one
// for users in Korea, one for everyone else. None is built in.
inline constexpr const char *k_stream_key_help_kr_url = "pages/stream_key_help_kr_url";
inline constexpr const char *k_stream_key_help_en_url = "pages/stream_key_help_en_url";
// The product's own web site (scheme and host): its terms, privacy and help
// pages. Its [dev] value while vto_velto_is_dev(). None is built in.
inline constexpr const char *k_product_site_url = "pages/product_site_url";

// ---- The launch wizard ----
// The banner back end's gateway (scheme and host); the API gateway's base URL
// when unset. Its [dev] value on the development back end.
inline constexpr const char *k_banner_host = "banner/host";
// The banner request's HMAC key, one per environment (the [dev] value for
// development): a secret, never logged.
inline constexpr const char *k_banner_request_key = "banner/request_key";
// The product blog in Korean and in English (full URLs).
inline constexpr const char *k_blog_kr_url = "pages/blog_kr_url";
inline constexpr const char *k_blog_en_url = "pages/blog_en_url";
// The OBS project's help page the help menu opens (full URL).
inline constexpr const char *k_obs_help_url = "pages/obs_help_url";

struct MqttBroker {
	QString host;
	int port = 80;
	QString user;
	QByteArray password; // secret: never logged
	QString tlsCaFile;
};
// The broker of this run ([dev] values first on the dev server).
MqttBroker mqttBroker();

// Where the settings are read from.
QString settingsFilePath();
// The value of a key: from [dev] once the dev server is loaded, else from
// the file, else the default (empty for keys without one).
QString value(const QString &key);
// Reads the file again (after it changed, or the environment did).
void reload();
// Reads the settings from this file from now on, ahead of the variable and
// the configuration folder; an empty path goes back to those. Unlike the
// variable it leaves the process environment alone: the engine's threads
// (the GL driver's among them) read it without a lock, and a change made
// while they run can crash them.
void useFile(const QString &path);
// As in a fresh process: no file chosen, nothing read yet, the dev group
// unused. For test programs whose cases share a process.
void resetForTesting();

// The back end's base URL without a trailing slash; empty when no back end
// is configured (nothing is then sent to it).
QString backendBaseUrl();
QByteArray gatewayKey();
// The standard request time-out in milliseconds.
int requestTimeoutMs();
// The update host in lower case; empty when none is configured.
QString updateHost();
// ---- Live session: endpoints, signing key, download time-out ----
// pc_hmac_key, else the gateway key (empty when neither is set).
QByteArray pcHmacKey();
// Empty when neither the endpoint nor a back end is configured.
QString backendActionUrl();
// Without a trailing slash; empty when no back end is configured.
QString analyticsBaseUrl();
int downloadTimeoutMs();
// ---- Service web pages ----
// Without a trailing slash; the value as set, so that callers check the scheme.
QString youtubeDashboardBaseUrl();
QString youtubeStudioBaseUrl();
QString twitchDashboardBaseUrl();
// The Twitch web site's domain ("twitch.tv") and root address, with its
// trailing slash ("https://www.twitch.tv/").
QString twitchSiteDomain();
QString twitchSiteRoot();
// The stream-key help page for the country code ("KR" or any other), as set.
QString streamKeyHelpUrl(const QString &countryCode);
// The product web site of the current environment, without a trailing slash.
QString productSiteUrl();
// ---- API gateway and notices ----
// base_url as the API gateway's base URL: its [dev] value while
// vto_is_dev_server() says so (the plain one when [dev] has none), whether or
// not the [dev] group was loaded. Without a trailing slash.
QString apiGatewayBaseUrl();
// The notice endpoint with %1 for the gateway's base URL.
QString noticeUrlTemplate();

// ---- Login and start-up requests ----
// The value of a key for one environment: dev takes the [dev] group's value
// first, whether or not the dev server was loaded.
QString valueFor(const QString &key, bool dev);
int netRequestTimeoutMs();
// The Twitch ingest list's address as set; empty: not asked.
QString twitchIngestsUrl();

// ---- Login cookies shared with the services' pages ----
// The maker's live-streaming service API (scheme and host).
inline constexpr const char *k_zibbo_api_host = "pages/zibbo_api_host";
// The domain, with its leading dot, the ID service's login cookies are set for.
inline constexpr const char *k_id_cookie_domain = "pages/id_cookie_domain";
// Without a trailing slash; empty when not configured.
QString zibboApiHost();
// Empty when not configured: no login cookie is then copied into a page.
QString idCookieDomain();

// ---- Google sign-in (OAuth 2.0 with PKCE) ----
// Google's authorization page and token endpoint (full URLs).
inline constexpr const char *k_google_auth_url = "google/auth_url";
inline constexpr const char *k_google_token_url = "google/token_url";
// The OAuth client of the studio; none is built in, so Google sign-in stays
// off until it is configured. The secret is sent only when set (secret:
// never logged).
inline constexpr const char *k_google_client_id = "google/client_id";
inline constexpr const char *k_google_client_secret = "google/client_secret";
QString googleAuthUrl();
QString googleTokenUrl();
QString googleClientId();
QByteArray googleClientSecret();

// ---- YouTube Data API ----
// The Data API's base URL and the Google API host the thumbnail upload goes
// to (scheme and host, no trailing slash).
inline constexpr const char *k_youtube_api_host = "youtube/api_host";
inline constexpr const char *k_youtube_google_api_host = "youtube/google_api_host";
// The OAuth client that renews YouTube channels' tokens; none is built in.
// The secret goes only into the token form (secret: never logged).
inline constexpr const char *k_youtube_client_id = "youtube/client_id";
inline constexpr const char *k_youtube_client_secret = "youtube/client_secret";
// The token endpoint (full URL); google/token_url when unset.
inline constexpr const char *k_youtube_token_url = "youtube/token_url";
// An API key sent as "key" with the Data API requests, only when set
// (secret: never logged).
inline constexpr const char *k_youtube_api_key = "youtube/api_key";
// Links to one broadcast; %1 stands for the broadcast's id: its watch page,
// the studio page of a rehearsal, and its studio control page.
inline constexpr const char *k_youtube_share_url = "youtube/share_url";
inline constexpr const char *k_youtube_rehearsal_url = "youtube/rehearsal_url";
inline constexpr const char *k_youtube_studio_manager_url = "youtube/studio_manager_url";
// Without a trailing slash.
QString youtubeApiHost();
QString youtubeGoogleApiHost();
QString youtubeClientId();
QByteArray youtubeClientSecret();
QString youtubeTokenUrl();
// Empty when not configured: no "key" is then sent.
QByteArray youtubeApiKey();
// The link with %1 replaced by the id.
QString youtubeShareUrl(const QString &broadcastId);
QString youtubeRehearsalUrl(const QString &broadcastId);
QString youtubeStudioManagerUrl(const QString &broadcastId);

// ---- Twitch Helix API ----
// The Helix API's base URL (scheme and host); the app's client id, sent as
// "Client-ID" (none is built in); the host of the global ingest used when
// the ingest list is empty.
inline constexpr const char *k_twitch_api_base_url = "twitch/api_base_url";
inline constexpr const char *k_twitch_client_id = "twitch/client_id";
inline constexpr const char *k_twitch_global_ingest_host = "twitch/global_ingest_host";
// Without a trailing slash.
QString twitchApiBaseUrl();
QString twitchClientId();
QString twitchGlobalIngestHost();

// ---- Facebook sign-in (implicit grant in the login browser) ----
// The studio's Facebook app id (none is built in: the dialog refuses an
// empty one), the redirect URL that ends the sign-in, and the scheme and
// host of the OAuth dialog.
inline constexpr const char *k_facebook_client_id = "facebook/client_id";
inline constexpr const char *k_facebook_redirect_url = "facebook/redirect_url";
inline constexpr const char *k_facebook_dialog_host = "facebook/dialog_host";
QString facebookClientId();
QString facebookRedirectUrl();
// Without a trailing slash.
QString facebookDialogHost();

// ---- AfreecaTV pages and endpoints ----
// Full URLs: the category script (%1 the locale code), the dashboard data,
// the page carrying the stream key, the user information, the nickname
// (%1 the user id) and the dashboard update; the share links while live and
// before (%1 the user id); the login page a signed-out request is sent to
// (its https form; the http form is matched too).
inline constexpr const char *k_afreecatv_categories_url = "afreecatv/categories_url";
inline constexpr const char *k_afreecatv_dashboard_url = "afreecatv/dashboard_url";
inline constexpr const char *k_afreecatv_main_html_url = "afreecatv/main_html_url";
inline constexpr const char *k_afreecatv_channel_info_url = "afreecatv/channel_info_url";
inline constexpr const char *k_afreecatv_user_nick_url = "afreecatv/user_nick_url";
inline constexpr const char *k_afreecatv_update_url = "afreecatv/update_url";
inline constexpr const char *k_afreecatv_share_living_url = "afreecatv/share_living_url";
inline constexpr const char *k_afreecatv_share_before_live_url = "afreecatv/share_before_live_url";
inline constexpr const char *k_afreecatv_login_page_url = "afreecatv/login_page_url";
// Where the login page sends the browser once signed in: reaching it ends
// the channel sign-in.
inline constexpr const char *k_afreecatv_login_done_url = "afreecatv/login_done_url";

// ---- Facebook Graph API: the client's own values ----
// The Graph API's base URL with its version path ("/v18.0/" kept, ending in
// "/"); the developer site's host; the application secret the long-lived
// token exchange sends (none is built in; a secret: never logged).
inline constexpr const char *k_facebook_graph_base_url = "facebook/graph_base_url";
inline constexpr const char *k_facebook_developer_host = "facebook/developer_host";
inline constexpr const char *k_facebook_app_secret = "facebook/app_secret";
// As set, with one trailing "/" (paths are appended unchanged).
QString facebookGraphBaseUrl();
QString facebookDeveloperHost();
QByteArray facebookAppSecret();

// ---- Cloud-B2B sign-in ----
// The service id of a service name: %1 the API gateway's base URL, %2 the
// name percent-encoded.
inline constexpr const char *k_backend_zorp_service_id_url = "backend/zorp_service_id_url";
// The service's OAuth authorize URL: %1 as above, %2 the service id
// percent-encoded.
inline constexpr const char *k_backend_zorp_auth_url = "backend/zorp_auth_url";
// The back end's join-login with the cloud token: %1 as above.
inline constexpr const char *k_backend_zorp_auth_join_url = "backend/zorp_auth_join_url";
// The guide pages of the cloud-B2B sign-in (full URLs), Korean and English.
// None is built in.
inline constexpr const char *k_zrb2b_guide_kr_url = "pages/zrb2b_guide_kr_url";
inline constexpr const char *k_zrb2b_guide_en_url = "pages/zrb2b_guide_en_url";
// The Korean page when korean, else the English one; as set (may be empty).
QString zrb2bGuideUrl(bool korean);

// ---- Account ----
// The password change of an e-mail account: %1 the API gateway's base URL.
inline constexpr const char *k_backend_change_password_url = "backend/change_password_url";
// The session end (log-out) and the account's removal (sign-out): %1 the API
// gateway's base URL.
inline constexpr const char *k_backend_logout_url = "backend/logout_url";
inline constexpr const char *k_backend_signout_url = "backend/signout_url";
// The contact-us form (a multipart POST): %1 the API gateway's base URL.
inline constexpr const char *k_backend_contact_url = "backend/contact_url";

// ---- Camera snapshot ----
// The capture-device source type the snapshot dialog previews and the list
// property of its devices (v4l2 on Linux; tests name a source of their own).
inline constexpr const char *k_camera_source_type = "camera/source_type";
inline constexpr const char *k_camera_device_property = "camera/device_property";
// As set, else "v4l2_input" and "device_id".
QString cameraSourceType();
QString cameraDeviceProperty();

// ---- The camera app ----
// Its product pages, Korean and English (full URLs), opened by the install
// offer. None is built in.
inline constexpr const char *k_cam_deck_kr_url = "pages/cam_deck_kr_url";
inline constexpr const char *k_cam_deck_en_url = "pages/cam_deck_en_url";
// The Korean page when korean, else the English one; as set (may be empty).
QString camDeckProductUrl(bool korean);

// ---- Region capture ----
// The region-capture helper's absolute path; "region-capture" beside the
// program when unset (a relative value is taken beside the program too).
inline constexpr const char *k_region_capture_program = "tools/region_capture_program";

// ---- Chat pages of the services ----
// Templates with %1 for the Twitch user name and the YouTube broadcast id;
// none is built in, so an unset one leaves the chat tab blank.
inline constexpr const char *k_twitch_chat_url = "chat/twitch_chat_url";
inline constexpr const char *k_youtube_chat_url = "chat/youtube_chat_url";
QString twitchChatUrlTemplate();
QString youtubeChatUrlTemplate();

// ---- Giphy stickers ----
// The sticker catalogue's API host (scheme and host) and its API key; none
// is built in: without a key no request is made.
inline constexpr const char *k_giphy_api_host = "giphy/api_host";
inline constexpr const char *k_giphy_api_key = "giphy/api_key";
QString giphyApiHost();
QByteArray giphyApiKey();

} // namespace vto::settings

// The developers' server: the [dev] group of the settings file.
bool vto_is_dev_server();
void vto_load_dev_server();
