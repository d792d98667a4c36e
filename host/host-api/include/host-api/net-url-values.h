#pragma once
// The back-end endpoints and keys callers name by their constants. Each is a
// service setting (host-api/settings.h), so tests point them at 127.0.0.1.

#include <QByteArray>
#include <QString>

namespace VTONetUrlValues {

// The notice list; %1 is the API gateway's base URL (the connection record's
// apiBase).
QString VTO_NOTICE_URL_ACT();
// The update check; %1 is the gateway's sync service (setting
// backend/app_update_url).
QString APP_UPDATE_URL_ACT();
// The lab catalogue; %1 is the API gateway's base URL (setting
// laboratory/catalogue_url).
QString VTO_LAB_ACT();
// The key that signs the studio's own back-end requests. A secret: never log it.
QByteArray VTO_PC_HMAC_KEY_ACT();
// The cloud-B2B service configuration; %1 is the API gateway's base URL, %2
// the service id (setting backend/zorp_service_config_url).
QString VELTO_ZORP_SERVICE_CONFIG_API_ACT();
// The cloud-B2B sign-in: the service id of a name (%1 base URL, %2 the name
// percent-encoded), the service's authorize URL (%2 the service id
// percent-encoded) and the join-login (%1 base URL).
QString VELTO_ZORP_SERVICE_ID_API_ACT();
QString VELTO_ZORP_AUTH_API_ACT();
QString VELTO_ZORP_AUTH_JOIN_API_ACT();
// The password change of an e-mail account (%1 base URL; setting
// backend/change_password_url).
QString VTO_CHANGE_PASSWORD_ACT();
// The log-out and sign-out endpoints (%1 base URL; settings
// backend/logout_url, backend/signout_url).
QString VTO_LOGOUT_URL_ACT();
QString VTO_SIGNOUT_URL_ACT();
// The contact-us form (%1 base URL; setting backend/contact_url).
QString CONTACT_SEND_EMAIL_URL_ACT();
// The OAuth client renewing YouTube tokens (settings youtube/client_id and
// youtube/client_secret); the secret is one: never log it.
QString YOUTUBE_CLIENT_ID_ACT();
QByteArray YOUTUBE_CLIENT_KEY_ACT();
// The custom destinations' endpoints (settings backend/rtmp_*_url): %1 the
// back end's API base, %2 (modify, delete) the sequence id.
QString VTO_RTMP_LIST_ACT();
QString VTO_RTMP_LIST_V2_ACT();
QString VTO_RTMP_ADD_V2_ACT();
QString VTO_RTMP_MODIFY_V2_ACT();
QString VTO_RTMP_DELETE_V2_ACT();
// The app's Twitch client id, sent as "Client-ID" (setting twitch/client_id).
QString TWITCH_CLIENT_ID_ACT();

// The Facebook sign-in: the app id, the redirect URL and the OAuth dialog's
// scheme and host (settings facebook/client_id, facebook/redirect_url,
// facebook/dialog_host).
QString CHANNEL_FACEBOOK_CLIENT_ID_ACT();
QString CHANNEL_FACEBOOK_REDIRECTURL_ACT();
QString CHANNEL_FACEBOOK_DIALOG_HOST_ACT();
// The Facebook application secret (setting facebook/app_secret; none is
// built in). A secret: never log it, never put it in a URL.
QByteArray CHANNEL_FACEBOOK_SECRET_ACT();
// The Graph API's base URL, version path and trailing "/" included
// (setting facebook/graph_base_url).
QString CHANNEL_FACEBOOK_GRAPH_URL_ACT();
// The developer site's host (setting facebook/developer_host).
QString CHANNEL_FACEBOOK_DEVELOPER_HOST_ACT();

// The studio's API base: "%1" stands for the connection record's apiBase
// (setting backend/api_base).
QString VELTO_API_BASE_ACT();

// TORVU TV (settings torvutv/...; placeholders as each setting says).
QString CHANNEL_TORVUTV_AUTHORIZE_ACT();
QString CHANNEL_TORVUTV_AUTHORIZE_REDIRECT_ACT();
QString CHANNEL_TORVUTV_TOKEN_ACT();
QString CHANNEL_TORVUTV_GET_AUTH_ACT();
QString CHANNEL_TORVUTV_GET_USERINFO_ACT();
QString CHANNEL_TORVUTV_DEFAULT_HEAD_IMAGE_URL_ACT();
QString CHANNEL_TORVUTV_GET_LIVES_ACT();
QString CHANNEL_TORVUTV_COMMENT_OPTIONS_ACT();
QString CHANNEL_TORVUTV_UPLOAD_IMAGE_ACT();
QString CHANNEL_TORVUTV_GET_STREAM_INFO_ACT();
QString CHANNEL_TORVUTV_QUICK_START_ACT();
QString CHANNEL_TORVUTV_OPEN_ACT();
QString CHANNEL_TORVUTV_CLOSE_ACT();
QString CHANNEL_TORVUTV_MODIFY_ACT();
QString CHANNEL_TORVUTV_STATUS_ACT();
// The sign-in's OAuth client (none is built in); the secret is one: never log it.
QString CHANNEL_TORVUTV_CLIENT_ID_ACT();
QByteArray CHANNEL_TORVUTV_CLIENT_SECRET_ACT();

// The live-commerce service (settings torvushopping/...): the host with %1
// for the API gateway's base URL, the paths that follow it, the routing key
// and the sign-in pages.
QString CHANNEL_TORVU_SHOPPING_HOST_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_HEADER_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_REFRESH_TOKEN_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_GET_STORE_LOGIN_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_DELETE_TOKEN_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_GET_LIVING_INFO_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_CREATE_NOW_LIVING_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_CREATE_SCHEDULE_LIVING_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_UPDATE_LIVING_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_STOP_LIVING_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_SCHEDULE_LIST_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_SEND_NOTICE_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_PSUH_NOTIFICATION_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_GET_SEESION_KEY_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_LOGIN_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_QUILL_BAY_LOGIN_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_TORVU_LOGIN_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_CATEGORY_LIST_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_STORE_CHANNEL_PRODUCT_SEARCH_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_PRODUCT_SEARCH_BY_TAG_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_PRODUCT_SEARCH_BY_URL_ACT();
QString CHANNEL_TORVU_SHOPPING_LIVE_PRODUCT_SEARCH_BY_PRODUCTNOS_ACT();

// The community service (settings gavo/...; placeholders as each setting says).
QString CHANNEL_GAVO_AUTH_ACT();
QString CHANNEL_GAVO_REFRESH_TOKEN_ACT();
QString CHANNEL_GAVO_CATEGORY_ACT();
QString CHANNEL_GAVO_LIVE_CREATE_ACT();
QString CHANNEL_GAVO_LIVE_OFF_ACT();
QString CHANNEL_GAVO_LOGIN_ACT();
QString CHANNEL_GAVO_REDIRECTURL_ACT();
// The OAuth client (none is built in); the secret is one: never log it.
QString CHANNEL_GAVO_ID_ACT();
QByteArray CHANNEL_GAVO_SECRET_ACT();

} // namespace VTONetUrlValues

// The ZIBBO API host, which its share links name, and its studio page
// (settings pages/zibbo_api_host, pages/zibbo_studio_host), scheme included.
QString g_vtoZibboApiHost();
QString g_vtoZibboStudioHost();

// The services' chat pages (settings chat/twitch_chat_url, chat/youtube_chat_url),
// %1 the Twitch user name or the YouTube broadcast id; empty when unset.
QString g_vtoTwitchChatUrl();
QString g_vtoYoutubeChatRemoteUrl();

// The AfreecaTV addresses (settings afreecatv/...), as set; placeholders as
// each setting says.
QString g_vtoAfreecaTVCategories();
QString g_vtoAfreecaTVDashboard();
QString g_vtoAfreecaTVMainHtml();
QString g_vtoAfreecaTVChannelInfo();
QString g_vtoAfreecaTVUserNick();
QString g_vtoAfreecaTVUpdate();
QString g_vtoAfreecaTVShareUrl_living();
QString g_vtoAfreecaTVShareUrl_beforeLive();
QString g_vtoAfreecaTVLoginPage();

// The time-out of a service request in milliseconds (setting
// backend/net_request_timeout_ms).
int VELTO_NET_REQUEST_TIMEOUT();
// The time-out of a download in milliseconds (setting backend/download_timeout_ms).
int VELTO_NET_DOWNLOAD_TIMEOUT();
