// The account's OAuth token in cookies.ini, the application's 0600 file of
// secrets: the section is replaced as a whole and the file saved at once.

#include "VTOPlatformTorvuTV.h"

#include "torvutv-common.h"

#include "main/config-files.hpp"
#include "main/service-cookies.hpp"

#include <util/config-file.h>

#include <QJsonValue>

namespace {

constexpr const char *k_cookie_file = "VeltoCast/Cache/cookies.ini";
constexpr const char *k_key_access = "access_token";
constexpr const char *k_key_refresh = "refresh_token";
constexpr const char *k_key_type = "token_type";
constexpr const char *k_key_expires = "expires_in";

QString config_text(config_t *config, const char *key)
{
	const char *value = config_get_string(config, torvutv::k_tv_token_section, key);
	return value ? QString::fromUtf8(value) : QString();
}

void save_secret_config(config_t *config)
{
	if (!save_private_config_file(config, k_cookie_file))
		log_error(false, torvutv::k_tv_module, __FILE__, __LINE__, "Torvu TV token: cookies file not saved");
}

} // namespace

void VTOPlatformTorvuTV::Token::load()
{
	config_t *config = login_cookie_cache();
	if (!config) {
		*this = Token();
		return;
	}
	accessToken = config_text(config, k_key_access);
	refreshToken = config_text(config, k_key_refresh);
	tokenType = config_text(config, k_key_type);
	expiresIn = config_get_int(config, torvutv::k_tv_token_section, k_key_expires);
}

void VTOPlatformTorvuTV::Token::save() const
{
	config_t *config = login_cookie_cache();
	if (!config)
		return;
	config_set_string(config, torvutv::k_tv_token_section, k_key_access, accessToken.toUtf8().constData());
	config_set_string(config, torvutv::k_tv_token_section, k_key_refresh, refreshToken.toUtf8().constData());
	config_set_string(config, torvutv::k_tv_token_section, k_key_type, tokenType.toUtf8().constData());
	config_set_int(config, torvutv::k_tv_token_section, k_key_expires, expiresIn);
	save_secret_config(config);
}

void VTOPlatformTorvuTV::Token::clear()
{
	config_t *config = login_cookie_cache();
	if (!config)
		return;
	for (const char *key : {k_key_access, k_key_refresh, k_key_type, k_key_expires})
		config_remove_value(config, torvutv::k_tv_token_section, key);
	save_secret_config(config);
}
