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

} // namespace VTONetUrlValues
