/*
 * Builds the headers that describe this client to the service: device, user, locale, version,
 * address and system. The version and the locale come from the same sources in the headers and in
 * the user agent text, so the two agree.
 */
#include "VTOBasic.h"

#include "main/host-info.hpp"
#include "main/main-window-services.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <libbasekit/basekit.h>
#include <libbasekit/velto-paths.h>

namespace {

constexpr const char *k_version = "4.4.2.618";

} // namespace

QString get_user_agent_text()
{
	return QStringLiteral("Velto Cast/%1 (Linux %2 Build 0 Architecture x64 Language %3)")
		.arg(QLatin1String(k_version))
		.arg(kernel_version_numbers()[0])
		.arg(windows_language_id(vto_velto_get_locale()));
}

// Windows language numbers: 1042 is Korean, 1033 is US English and also stands for other locales,
// so "ja-JP" gives 1033.
int windows_language_id(const QString &locale)
{
	return locale == QLatin1String("ko-KR") ? 1042 : 1033;
}

// insert replaces a value already under the same name; the map's other entries stay.
void VTOBasic::getApiHeaders(QVariantMap &headers, bool withCountryCode)
{
	headers.insert(QStringLiteral("X-velto-device"), QStringLiteral("Linux OS"));
	if (withCountryCode)
		headers.insert(QStringLiteral("X-velto-cc"), QString::fromStdString(country_code()));
	headers.insert(QStringLiteral("X-velto-usercode"), VTOLoginUserInfo::instance()->getUserCode());
	headers.insert(QStringLiteral("Accept-Language"), vto_velto_get_locale());
	headers.insert(QStringLiteral("X-velto-appversion"), QLatin1String(k_version));
	headers.insert(QStringLiteral("X-velto-ip"), vto_get_local_ip());
	headers.insert(QStringLiteral("X-velto-os"), get_windows_version_string());
	headers.insert(QStringLiteral("User-Agent"), get_user_agent_text());
}
