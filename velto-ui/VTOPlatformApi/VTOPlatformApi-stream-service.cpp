// Where the stream goes: the libobs service of the horizontal or vertical output.

#include "VTOPlatformApi.h"
#include "app-access.hpp"

#include "main/VTOBasic.h"
#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include "log/log-secrets.hpp"
#include "log/log-wrappers.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <obs.hpp>

#include <QApplication>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char *k_module = "PlatformService";
constexpr const char *k_flow = "LiveStatus";

OBSBasic *studio_or_main_window()
{
	if (VTOBasic *basic = VTOBasic::instance())
		return basic;
	return main_window();
}

std::string lower(std::string text)
{
	std::transform(text.begin(), text.end(), text.begin(),
		       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
	return text;
}

bool is_auto_server(const std::string &server)
{
	return server == "auto" || server == "ServerAuto";
}

// The profile's saved service choice, or null.
OBSDataAutoRelease load_service_data(OBSBasic *main)
{
	if (!main)
		return nullptr;
	char path[512];
	if (main->ProfileFilePath(path, sizeof(path), "service.json") <= 0)
		return nullptr;
	OBSDataAutoRelease data = obs_data_create_from_json_file_safe(path, "bak");
	if (!data)
		log_error(false, k_module, __FILE__, __LINE__, "LoadServiceData failed");
	return data;
}

// A push address for the log.
std::string masked_server(const std::string &url)
{
	return vto_log_mask_url(url, VTO_URL_STREAM_SERVER);
}

} // namespace

QString common_service_protocol(const char *name)
{
	obs_properties_t *props = obs_get_service_properties("rtmp_common");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "service", name ? name : "");
	if (obs_property_t *service = props ? obs_properties_get(props, "service") : nullptr)
		obs_property_modified(service, settings);
	obs_properties_destroy(props);
	const char *protocol = obs_data_get_string(settings, "protocol");
	return protocol && *protocol ? QString::fromUtf8(protocol) : QStringLiteral("RTMP");
}

bool VTOPlatformApi::isTwitchWhip() const
{
	return false;
}

bool VTOPlatformApi::isSingleSrtOrRistChannel() const
{
	// Needs exactly one active custom platform; none exist yet.
	return !vto_is_dual_output_on() && activePlatformCount() == 1 && false;
}

void VTOPlatformApi::saveStreamSettings(std::string name, std::string url, const std::string &key, bool dual,
					const QString &user, const QString &password)
{
	// Known before anything logs them, whatever form they take there.
	vto_log_add_secret(key);
	vto_log_add_secret(password.toStdString());
	vto_log_add_url_secrets(url, VTO_URL_STREAM_SERVER);
	log_live_flow(false, VTO_LOG_INFO, k_module, k_flow, "0", __FILE__, __LINE__,
		      "save streaming before info name=%s, StreamUrl=%s", name.c_str(), masked_server(url).c_str());
	if (liveStatus == 4)
		return;

	const std::string received = name;
	OBSBasic *main = studio_or_main_window();
	OBSDataAutoRelease saved = load_service_data(main);
	if (saved) {
		if (!vto_is_dual_output_on() && !name.empty() && name != "Velto") {
			OBSDataAutoRelease settings = obs_data_get_obj(saved, "settings");
			const std::string savedService = obs_data_get_string(settings, "service");
			const std::string savedServer = obs_data_get_string(settings, "server");
			log_info(false, k_module, __FILE__, __LINE__, "LoadServiceData  service=%s, chServer=%s",
				 savedService.c_str(), masked_server(savedServer).c_str());
			if (name == "Twitch") {
				if (!is_auto_server(savedServer) && !savedServer.empty())
					url = savedServer;
			} else {
				if (!savedService.empty() &&
				    lower(savedService).find(lower(name)) != std::string::npos) {
					name = savedService;
					if (!is_auto_server(savedServer) && !savedServer.empty())
						url = savedServer;
				}
				if (name == "YouTube")
					name = "YouTube - RTMPS";
			}
		}
	} else {
		log_info(false, k_module, __FILE__, __LINE__, "LoadServiceData  serviceData is null");
		if (activePlatformCount() == 1 && name == "YouTube")
			name = "YouTube - RTMPS";
	}

	log_live_flow(false, VTO_LOG_INFO, k_module, k_flow, "0", __FILE__, __LINE__,
		      "save streaming after info name=%s, StreamUrl=%s", name.c_str(), masked_server(url).c_str());

	std::string type = name.empty() ? "rtmp_custom" : "rtmp_common";
	OBSDataAutoRelease settings = obs_data_create();
	if (!name.empty()) {
		obs_data_set_string(settings, "service", name.c_str());
		urlOverrides[QString::fromStdString(received)] = QString::fromStdString(url);
		if (name != "WHIP")
			obs_data_set_string(settings, "protocol",
					    common_service_protocol(name.c_str()).toUtf8().constData());
	}
	obs_data_set_string(settings, "server", url.c_str());
	if (name == "WHIP") {
		type = "whip_custom";
		obs_data_set_string(settings, "bearer_token", key.c_str());
	} else {
		obs_data_set_string(settings, "key", key.c_str());
	}
	if (!user.isEmpty() && !password.isEmpty()) {
		obs_data_set_bool(settings, "use_auth", true);
		obs_data_set_string(settings, "username", user.toUtf8().constData());
		obs_data_set_string(settings, "password", password.toUtf8().constData());
	}
	obs_data_addref(settings);
	applyStreamService(type.c_str(), settings.Get(), dual);
}

void VTOPlatformApi::applyStreamService(const char *type, obs_data_t *settings, bool dual)
{
	OBSDataAutoRelease owned = settings;
	log_remember_service_secrets(settings);
	OBSBasic *main = studio_or_main_window();
	OBSDataAutoRelease hotkeys = main ? obs_hotkeys_save_service(main->GetService()) : nullptr;
	OBSServiceAutoRelease service = obs_service_create(type, "default_service", settings, hotkeys);
	if (!service) {
		log_warn(false, k_module, __FILE__, __LINE__, "stream service '%s' could not be created: %s", type,
			 censored_settings_json(settings).c_str());
		return;
	}
	log_info(false, k_module, __FILE__, __LINE__, "stream service '%s' set up for the %s output: %s", type,
		 dual && vto_is_dual_output_on() ? "vertical" : "horizontal", censored_settings_json(settings).c_str());
	if (!main)
		return;
	if (dual && vto_is_dual_output_on())
		main->SetVerticalService(service);
	else
		main->SetService(service);
}
