/*
 * Gives the other modules their service addresses, client ids, keys and time limits as functions,
 * so that none of these values is written into the code. Most functions read one setting by its
 * key and trim it; the rest pass on a dedicated function of the settings, which decides the form
 * of its value. Nothing is kept here: each call asks the settings again, so callers should not
 * expect two calls to agree after a change. A setting made only of spaces arrives as an empty
 * string, which callers can test for.
 */
#include "host-api/net-url-values.h"
#include "host-api/settings.h"

namespace VTONetUrlValues {

QString VTO_NOTICE_URL_ACT()
{
	// A template and not a finished address: the caller has to fill in its placeholders before
	// use.
	return vto::settings::noticeUrlTemplate();
}

QString APP_UPDATE_URL_ACT()
{
	// Trimming takes off blanks and line ends around the value, not inside it: "\tabc \n" becomes
	// "abc".
	return vto::settings::value(vto::settings::k_backend_app_update_url).trimmed();
}

QString VTO_LAB_ACT()
{
	return vto::settings::value(vto::settings::k_laboratory_catalogue_url).trimmed();
}

// Passed on byte for byte, with no trimming here: in an HMAC a single changed byte of the key
// changes every signature.
QByteArray VTO_PC_HMAC_KEY_ACT()
{
	return vto::settings::pcHmacKey();
}

// The four zorp addresses are separate settings; none is built from another, so a move of the
// service means changing each of them.
QString VELTO_ZORP_SERVICE_CONFIG_API_ACT()
{
	return vto::settings::value(vto::settings::k_backend_zorp_service_config_url).trimmed();
}

QString VELTO_ZORP_SERVICE_ID_API_ACT()
{
	return vto::settings::value(vto::settings::k_backend_zorp_service_id_url).trimmed();
}

QString VELTO_ZORP_AUTH_API_ACT()
{
	return vto::settings::value(vto::settings::k_backend_zorp_auth_url).trimmed();
}

QString VELTO_ZORP_AUTH_JOIN_API_ACT()
{
	return vto::settings::value(vto::settings::k_backend_zorp_auth_join_url).trimmed();
}

QString VTO_CHANGE_PASSWORD_ACT()
{
	return vto::settings::value(vto::settings::k_backend_change_password_url).trimmed();
}

// Used as a template by vto_velto_logout, which puts the API base in place of "%1". Without a
// placeholder, QString::arg leaves the text as it is and prints a warning.
QString VTO_LOGOUT_URL_ACT()
{
	return vto::settings::value(vto::settings::k_backend_logout_url).trimmed();
}

// Filled in like the log-out address but read from its own setting, so the two ways to end a
// session can lead to different endpoints.
QString VTO_SIGNOUT_URL_ACT()
{
	return vto::settings::value(vto::settings::k_backend_signout_url).trimmed();
}

QString CONTACT_SEND_EMAIL_URL_ACT()
{
	return vto::settings::value(vto::settings::k_backend_contact_url).trimmed();
}

// Id and secret come from two calls; a caller that needs both should read them together, so that
// they belong to the same configuration.
QString YOUTUBE_CLIENT_ID_ACT()
{
	return vto::settings::youtubeClientId();
}

QByteArray YOUTUBE_CLIENT_KEY_ACT()
{
	return vto::settings::youtubeClientSecret();
}

// The older list and the V2 list are independent settings, and neither stands in here for the
// other when it is empty.
QString VTO_RTMP_LIST_ACT()
{
	return vto::settings::value(vto::settings::k_backend_rtmp_list_url).trimmed();
}

QString VTO_RTMP_LIST_V2_ACT()
{
	return vto::settings::value(vto::settings::k_backend_rtmp_list_v2_url).trimmed();
}

// Adding, modifying and deleting exist only as V2 addresses.
QString VTO_RTMP_ADD_V2_ACT()
{
	return vto::settings::value(vto::settings::k_backend_rtmp_add_v2_url).trimmed();
}

QString VTO_RTMP_MODIFY_V2_ACT()
{
	return vto::settings::value(vto::settings::k_backend_rtmp_modify_v2_url).trimmed();
}

QString VTO_RTMP_DELETE_V2_ACT()
{
	return vto::settings::value(vto::settings::k_backend_rtmp_delete_v2_url).trimmed();
}

QString TWITCH_CLIENT_ID_ACT()
{
	return vto::settings::twitchClientId();
}

QString CHANNEL_FACEBOOK_CLIENT_ID_ACT()
{
	return vto::settings::facebookClientId();
}

QString CHANNEL_FACEBOOK_REDIRECTURL_ACT()
{
	return vto::settings::facebookRedirectUrl();
}

// Host, redirect address and Graph base are separate values, so a sign-in takes its dialog from
// one and its later requests from another.
QString CHANNEL_FACEBOOK_DIALOG_HOST_ACT()
{
	return vto::settings::facebookDialogHost();
}

// Returned as bytes, ready for a request or a hash without a text conversion by the caller.
QByteArray CHANNEL_FACEBOOK_SECRET_ACT()
{
	return vto::settings::facebookAppSecret();
}

QString CHANNEL_FACEBOOK_GRAPH_URL_ACT()
{
	return vto::settings::facebookGraphBaseUrl();
}

QString CHANNEL_FACEBOOK_DEVELOPER_HOST_ACT()
{
	return vto::settings::facebookDeveloperHost();
}

// The raw setting, trimmed only. The base in a GpopConnection comes from backendBaseUrl or the
// front-end table instead, so the two need not be equal.
QString VELTO_API_BASE_ACT()
{
	return vto::settings::value(vto::settings::k_backend_api_base).trimmed();
}

QString CHANNEL_TORVUTV_AUTHORIZE_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_authorize_url).trimmed();
}

// Must lead to the same place as the redirect the service sends, since vto_is_oauth_redirect
// compares scheme, host, port and path.
QString CHANNEL_TORVUTV_AUTHORIZE_REDIRECT_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_authorize_redirect_url).trimmed();
}

QString CHANNEL_TORVUTV_TOKEN_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_token_url).trimmed();
}

QString CHANNEL_TORVUTV_GET_AUTH_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_channel_list_url).trimmed();
}

QString CHANNEL_TORVUTV_GET_USERINFO_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_user_info_url).trimmed();
}

QString CHANNEL_TORVUTV_DEFAULT_HEAD_IMAGE_URL_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_default_head_image_url).trimmed();
}

QString CHANNEL_TORVUTV_GET_LIVES_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_lives_url).trimmed();
}

QString CHANNEL_TORVUTV_COMMENT_OPTIONS_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_comment_options_url).trimmed();
}

QString CHANNEL_TORVUTV_UPLOAD_IMAGE_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_upload_image_url).trimmed();
}

QString CHANNEL_TORVUTV_GET_STREAM_INFO_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_stream_info_url).trimmed();
}

QString CHANNEL_TORVUTV_QUICK_START_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_quick_start_url).trimmed();
}

QString CHANNEL_TORVUTV_OPEN_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_open_url).trimmed();
}

QString CHANNEL_TORVUTV_CLOSE_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_close_url).trimmed();
}

QString CHANNEL_TORVUTV_MODIFY_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_modify_url).trimmed();
}

QString CHANNEL_TORVUTV_STATUS_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_status_url).trimmed();
}

QString CHANNEL_TORVUTV_CLIENT_ID_ACT()
{
	return vto::settings::value(vto::settings::k_torvutv_client_id).trimmed();
}

QByteArray CHANNEL_TORVUTV_CLIENT_SECRET_ACT()
{
	// Trimmed as text first and turned into UTF-8 after that, so a line end pasted with the secret
	// does not become part of it.
	return vto::settings::value(vto::settings::k_torvutv_client_secret).trimmed().toUtf8();
}

QString CHANNEL_GAVO_AUTH_ACT()
{
	return vto::settings::value(vto::settings::k_gavo_auth_url).trimmed();
}

QString CHANNEL_GAVO_REFRESH_TOKEN_ACT()
{
	return vto::settings::value(vto::settings::k_gavo_refresh_token_url).trimmed();
}

QString CHANNEL_GAVO_CATEGORY_ACT()
{
	return vto::settings::value(vto::settings::k_gavo_category_url).trimmed();
}

QString CHANNEL_GAVO_LIVE_CREATE_ACT()
{
	return vto::settings::value(vto::settings::k_gavo_live_create_url).trimmed();
}

QString CHANNEL_GAVO_LIVE_OFF_ACT()
{
	return vto::settings::value(vto::settings::k_gavo_live_off_url).trimmed();
}

// Reads the authorize setting, while CHANNEL_GAVO_AUTH_ACT reads the auth setting; the two are
// easy to mix up.
QString CHANNEL_GAVO_LOGIN_ACT()
{
	return vto::settings::value(vto::settings::k_gavo_authorize_url).trimmed();
}

QString CHANNEL_GAVO_REDIRECTURL_ACT()
{
	return vto::settings::value(vto::settings::k_gavo_redirect_url).trimmed();
}

QString CHANNEL_GAVO_ID_ACT()
{
	return vto::settings::value(vto::settings::k_gavo_client_id).trimmed();
}

// Trimmed before the conversion to bytes, as the id is, so both halves of the pair are cleaned
// alike.
QByteArray CHANNEL_GAVO_SECRET_ACT()
{
	return vto::settings::value(vto::settings::k_gavo_client_secret).trimmed().toUtf8();
}

// Read apart from the settings whose keys end in "path": nothing here joins the two, so the caller
// does, and has to mind the slash between them.
QString CHANNEL_TORVU_SHOPPING_HOST_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_host).trimmed();
}

// Takes the routing key setting; the value belongs in a request header, not in an address.
QString CHANNEL_TORVU_SHOPPING_LIVE_HEADER_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_routing_key).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_REFRESH_TOKEN_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_refresh_token_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_GET_STORE_LOGIN_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_store_login_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_DELETE_TOKEN_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_delete_token_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_GET_LIVING_INFO_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_living_info_path).trimmed();
}

// Starting now and scheduling for later read different settings, so a change to one leaves the
// other as it was.
QString CHANNEL_TORVU_SHOPPING_LIVE_CREATE_NOW_LIVING_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_create_now_living_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_CREATE_SCHEDULE_LIVING_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_create_schedule_living_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_UPDATE_LIVING_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_update_living_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_STOP_LIVING_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_stop_living_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_SCHEDULE_LIST_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_schedule_list_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_SEND_NOTICE_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_send_notice_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_PSUH_NOTIFICATION_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_push_notification_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_GET_SEESION_KEY_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_session_key_path).trimmed();
}

// The three login functions read keys ending in "url", unlike the path settings around them, so
// the host is not to be put in front.
QString CHANNEL_TORVU_SHOPPING_LIVE_LOGIN_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_login_url).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_QUILL_BAY_LOGIN_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_quill_bay_login_url).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_TORVU_LOGIN_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_torvu_login_url).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_CATEGORY_LIST_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_category_list_path).trimmed();
}

// The four product searches, by store, tag, URL and product numbers, each have a setting of their
// own.
QString CHANNEL_TORVU_SHOPPING_LIVE_STORE_CHANNEL_PRODUCT_SEARCH_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_store_product_search_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_PRODUCT_SEARCH_BY_TAG_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_product_search_by_tag_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_PRODUCT_SEARCH_BY_URL_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_product_search_by_url_path).trimmed();
}

QString CHANNEL_TORVU_SHOPPING_LIVE_PRODUCT_SEARCH_BY_PRODUCTNOS_ACT()
{
	return vto::settings::value(vto::settings::k_torvushopping_product_search_by_nos_path).trimmed();
}

} // namespace VTONetUrlValues

// From here on the functions stand outside the namespace, so their names must be unique in the
// whole program.
QString g_vtoZibboApiHost()
{
	return vto::settings::zibboApiHost();
}

QString g_vtoZibboStudioHost()
{
	return vto::settings::value(vto::settings::k_zibbo_studio_host).trimmed();
}

// Like the YouTube one below, a template that the caller completes; its form is decided in the
// settings, not here.
QString g_vtoTwitchChatUrl()
{
	return vto::settings::twitchChatUrlTemplate();
}

QString g_vtoYoutubeChatRemoteUrl()
{
	return vto::settings::youtubeChatUrlTemplate();
}

namespace {

// Keeps the trimming in one place for the AfreecaTV functions below. The key should be one of the
// settings' constants, since a misspelt literal would not be caught by the compiler.
QString afreecatv_setting(const char *key)
{
	return vto::settings::value(key).trimmed();
}

} // namespace

QString g_vtoAfreecaTVCategories()
{
	return afreecatv_setting(vto::settings::k_afreecatv_categories_url);
}

QString g_vtoAfreecaTVDashboard()
{
	return afreecatv_setting(vto::settings::k_afreecatv_dashboard_url);
}

QString g_vtoAfreecaTVMainHtml()
{
	return afreecatv_setting(vto::settings::k_afreecatv_main_html_url);
}

QString g_vtoAfreecaTVChannelInfo()
{
	return afreecatv_setting(vto::settings::k_afreecatv_channel_info_url);
}

QString g_vtoAfreecaTVUserNick()
{
	return afreecatv_setting(vto::settings::k_afreecatv_user_nick_url);
}

QString g_vtoAfreecaTVUpdate()
{
	return afreecatv_setting(vto::settings::k_afreecatv_update_url);
}

// Share addresses differ before and during a broadcast; the caller picks by the live state, as
// nothing here checks it.
QString g_vtoAfreecaTVShareUrl_living()
{
	return afreecatv_setting(vto::settings::k_afreecatv_share_living_url);
}

QString g_vtoAfreecaTVShareUrl_beforeLive()
{
	return afreecatv_setting(vto::settings::k_afreecatv_share_before_live_url);
}

QString g_vtoAfreecaTVLoginPage()
{
	return afreecatv_setting(vto::settings::k_afreecatv_login_page_url);
}

// In milliseconds; a caller with a timer in seconds has to convert.
int VELTO_NET_REQUEST_TIMEOUT()
{
	return vto::settings::netRequestTimeoutMs();
}

// Kept apart from the request limit, also in milliseconds, so that long downloads can be given
// more time without slowing the failure of ordinary requests.
int VELTO_NET_DOWNLOAD_TIMEOUT()
{
	return vto::settings::downloadTimeoutMs();
}
