#include "main-window-services.hpp"

#include "config-files.hpp"
#include "host-info.hpp"
#include "log/log-wrappers.hpp"

#include "frontend-api/VTOLoginUserInfo.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOViews.h>

#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkInterface>
#include <QStringList>
#include <QWidget>

#include <mutex>

namespace {

constexpr const char *k_main_frame = "main/main-frame";
constexpr const char *k_version = "4.4.2.618";

std::mutex g_adapter_mutex;
std::string g_adapter_name;

QString local_ipv4()
{
	for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
		if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
			return address.toString();
	}
	return QStringLiteral("127.0.0.1");
}

} // namespace

QString get_windows_version_string()
{
	const auto v = kernel_version_numbers();
	return QStringLiteral("Linux %1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

QVariantMap make_api_headers(bool with_country_code)
{
	QVariantMap headers{
		{"X-velto-device", "Linux OS"},
		{"X-velto-usercode", VTOLoginUserInfo::instance()->getHashedUserCode()},
		{"Accept-Language", QLocale().bcp47Name()},
		{"X-velto-appversion", k_version},
		{"X-velto-ip", local_ipv4()},
		{"X-velto-os", get_windows_version_string()},
		{"User-Agent", QStringLiteral("VeltoCast/%1 (Linux)").arg(k_version)},
	};
	if (with_country_code)
		headers.insert("X-velto-cc", QString::fromStdString(country_code()));
	return headers;
}

void clear_user_config()
{
	log_info(false, k_main_frame, __FILE__, __LINE__, "user information expired, clear user config");
	for (const char *name : {"VeltoCast/user/cache", "VeltoCast/Cache", "VeltoCast/plugin_config",
				 "VeltoCast/user/gcc.json", "VeltoCast/user/config.ini", "VeltoCast/global.ini",
				 "VeltoCast/torvu_shopping"})
		clear_config_directory(name);

	const QString backup = vto_config_path("VeltoCast/global.bak");
	const QString global = vto_config_path("VeltoCast/global.ini");
	if (!backup.isEmpty() && !global.isEmpty() && QFile::exists(backup)) {
		QFile::remove(global);
		QFile::rename(backup, global);
	}
}

std::string current_adapter_name()
{
	std::lock_guard lock(g_adapter_mutex);
	return g_adapter_name;
}

void set_current_adapter_name(const std::string &name)
{
	std::lock_guard lock(g_adapter_mutex);
	g_adapter_name = name;
}

bool main_window_closing()
{
	return vto_is_main_window_closing();
}

bool close_main_view(QWidget *view)
{
	if (vto_is_main_window_closing())
		return true;
	vto_set_main_window_closing(true);
	return view ? view->close() : false;
}
