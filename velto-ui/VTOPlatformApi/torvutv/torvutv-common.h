#pragma once
// What the TORVU TV platform's files share: its names, the log lines that
// name the channel (written twice: the flagged copy with personal values in
// clear, then a copy with them masked), and the channel cookie, which goes
// only to the service's own origin.

#include "VTOPlatformTorvuTV.h"

#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libwebfetch/request.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

namespace torvutv {

inline constexpr const char *k_tv_module = "Platform/TorvuTV";
inline constexpr const char *k_tv_request_id = "TorvuTV";
inline constexpr const char *k_tv_platform_name = "TORVU TV";
inline constexpr const char *k_tv_token_section = "TorvuTVToken";
inline constexpr const char *k_tv_emblem_prefix = "torvutv-";
inline constexpr const char *k_tv_error_temp = "TempErrorTryAgain";
inline constexpr const char *k_tv_error_unknown = "TorvuTVUnknown";
// Record key of the failed sign-in step's text.
inline const QString k_tv_login_failed_key = QStringLiteral("channelSreLoginFailed");

// The host error handler's codes the platform tells apart.
inline constexpr int k_tv_code_network = 10000;
inline constexpr int k_tv_code_nothing = 10001;
inline constexpr int k_tv_code_expired = 10002;
inline constexpr int k_tv_code_no_channel = 32001;

inline QString platformName()
{
	return QString::fromLatin1(k_tv_platform_name);
}

// A value that is personal: in clear in the flagged line, masked in the other.
struct Personal {
	QString text;
};

template<typename T> const T &log_arg(const T &value, bool)
{
	return value;
}
inline QByteArray log_arg(const Personal &value, bool masked)
{
	return (masked ? vto_masking_person_info(value.text) : value.text).toUtf8();
}
template<typename T> const T &log_c(const T &value)
{
	return value;
}
inline const char *log_c(const QByteArray &value)
{
	return value.constData();
}

template<typename... Args>
void log_twice(vto_log_level_t level, const char *file, int line, const char *format, const Args &...args)
{
	log_at(true, level, k_tv_module, file, line, format, log_c(log_arg(args, false))...);
	log_at(false, level, k_tv_module, file, line, format, log_c(log_arg(args, true))...);
}

// Scheme, host and port alike.
bool sameOrigin(const QUrl &a, const QUrl &b);
// The service's own origins: the API base and the channel list's.
bool isServiceOrigin(const QUrl &url);
// The channel's cookie text: one name=value pair a line; a pair whose "="
// comes first or whose value is empty is left out, a later name wins.
QMap<QString, QString> parseCookieText(const QString &cookieText);
// Those pairs as the request's one Cookie header.
void applyCookie(vto::http::Request &request, const QString &cookieText);
// The service's public web address: the origin of its user information.
QString serviceWebOrigin();

} // namespace torvutv

#define TV_INFO(format, ...) torvutv::log_twice(VTO_LOG_INFO, __FILE__, __LINE__, format, ##__VA_ARGS__)
#define TV_ERROR(format, ...) torvutv::log_twice(VTO_LOG_ERROR, __FILE__, __LINE__, format, ##__VA_ARGS__)
