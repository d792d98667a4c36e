#include "host-api/net-url-values.h"
#include "host-api/settings.h"

namespace VTONetUrlValues {

QString VTO_NOTICE_URL_ACT()
{
	return vto::settings::noticeUrlTemplate();
}

QByteArray VTO_PC_HMAC_KEY_ACT()
{
	return vto::settings::pcHmacKey();
}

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

QString YOUTUBE_CLIENT_ID_ACT()
{
	return vto::settings::youtubeClientId();
}

QByteArray YOUTUBE_CLIENT_KEY_ACT()
{
	return vto::settings::youtubeClientSecret();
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

QString CHANNEL_FACEBOOK_DIALOG_HOST_ACT()
{
	return vto::settings::facebookDialogHost();
}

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

} // namespace VTONetUrlValues

namespace {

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

int VELTO_NET_REQUEST_TIMEOUT()
{
	return vto::settings::netRequestTimeoutMs();
}
