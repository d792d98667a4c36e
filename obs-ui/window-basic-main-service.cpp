/*
 * Keeps the window's two streaming services, the main and the vertical one, and moves the main one
 * to and from the profile's service.json. InitService first tries LoadService and falls back to a
 * fresh default; the getters create a service on first use, so they can be called before either.
 * SaveService writes type and settings through a temporary file and a backup, and loading falls
 * back to that backup. Keys and other secrets are handed to the log masking whenever a service is
 * set, loaded or saved, ahead of later log lines that might name them.
 */
#include "window-basic-main.hpp"

#include "log/log-secrets.hpp"
#include "log/log-wrappers.hpp"

#include <util/profiler.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr size_t k_path_size = 512;
constexpr const char *k_default_type = "rtmp_common";

// A null on either side, or on both, counts as different, so an unset config value never matches.
bool service_equal(const char *a, const char *b)
{
	return a && b && std::strcmp(a, b) == 0;
}

// A write may take only part of the data: of 1000 bytes, a first write of 600 moves the pointer on
// by 600 and leaves 400 for the next round. An interrupted call is repeated; any other error, or a
// write of nothing, fails.
bool write_all(int fd, const char *data, size_t size)
{
	while (size > 0) {
		const ssize_t n = ::write(fd, data, size);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		data += n;
		size -= static_cast<size_t>(n);
	}
	return true;
}

// service.json holds the stream key: it is written owner-only, to a temporary
// file first, and the previous file is kept as ".bak" (also owner-only), so a
// failed write leaves the old file or its backup in place.
bool save_private_json(obs_data_t *data, const char *path)
{
	// The text belongs to data and stays valid only as long as data does.
	const char *json = obs_data_get_json(data);
	if (!json)
		return false;

	const std::string tmp = std::string(path) + ".tmp";
	const std::string bak = std::string(path) + ".bak";
	const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	// An older temporary file may have been made with wider rights.
	const bool written = ::fchmod(fd, 0600) == 0 && write_all(fd, json, std::strlen(json)) && ::fsync(fd) == 0;
	// close is tested first so that the descriptor is released even when writing failed. The fsync
	// before it puts the content on disk before the file takes its final name; otherwise a crash
	// could leave a complete name on an incomplete file.
	if (::close(fd) != 0 || !written) {
		::unlink(tmp.c_str());
		return false;
	}

	struct stat st {};
	// On a first save there is no old file and this step is skipped. Between the two renames only
	// the backup exists, which is where the loading code looks when the main file is missing.
	if (::stat(path, &st) == 0) {
		::unlink(bak.c_str());
		if (::rename(path, bak.c_str()) == 0)
			::chmod(bak.c_str(), 0600);
	}
	if (::rename(tmp.c_str(), path) != 0) {
		::unlink(tmp.c_str());
		return false;
	}
	return true;
}

// libobs 29 has no protocol query: the server address tells it.
std::string service_protocol(obs_service_t *service)
{
	if (service_equal(obs_service_get_type(service), "whip_custom"))
		return "WHIP";
	// A missing address becomes an empty string and ends as RTMP, as does any address with an
	// unlisted start.
	const QString url = QString::fromUtf8(obs_service_get_url(service));
	if (url.startsWith(QStringLiteral("ftl"), Qt::CaseInsensitive))
		return "FTL";
	if (url.startsWith(QStringLiteral("rtmps"), Qt::CaseInsensitive))
		return "RTMPS";
	return "RTMP";
}

} // namespace

// The caller gets a borrowed pointer. The local reference ends with the block, so the member has
// to hold its own.
obs_service_t *OBSBasic::GetService()
{
	if (!service) {
		OBSServiceAutoRelease created = obs_service_create(k_default_type, nullptr, nullptr, nullptr);
		service = created.Get();
	}
	return service;
}

// Null is ignored and the present service stays. Nothing is written to disk until SaveService.
void OBSBasic::SetService(obs_service_t *next)
{
	if (!next)
		return;
	log_remember_service_secrets(next);
	service = next;
}

obs_service_t *OBSBasic::GetVerticalService()
{
	if (!verticalService) {
		OBSServiceAutoRelease created =
			obs_service_create(k_default_type, "vertical_service", nullptr, nullptr);
		verticalService = created.Get();
	}
	return verticalService;
}

void OBSBasic::SetVerticalService(obs_service_t *next)
{
	if (!next)
		return;
	log_remember_service_secrets(next);
	verticalService = next;
}

// False only when neither the saved service nor the default one could be created.
bool OBSBasic::InitService()
{
	ProfileScope("OBSBasic::InitService");

	if (LoadService())
		return true;

	OBSServiceAutoRelease created = obs_service_create(k_default_type, "default_service", nullptr, nullptr);
	service = created.Get();
	return service != nullptr;
}

// False when the path, the file with its backup, or the service itself can't be had; InitService
// then makes the default.
bool OBSBasic::LoadService()
{
	char path[k_path_size];
	if (ProfileFilePath(path, sizeof(path), "service.json") <= 0)
		return false;

	OBSDataAutoRelease data = obs_data_create_from_json_file_safe(path, "bak");
	if (!data)
		return false;

	// A default, not a set value: it is read only when the file names no type.
	obs_data_set_default_string(data, "type", k_default_type);
	const char *type = obs_data_get_string(data, "type");
	// Missing parts are passed as null, so the service starts from its defaults.
	OBSDataAutoRelease settings =
		obs_data_has_user_value(data, "settings") ? obs_data_get_obj(data, "settings") : nullptr;
	OBSDataAutoRelease hotkeys =
		obs_data_has_user_value(data, "hotkeys") ? obs_data_get_obj(data, "hotkeys") : nullptr;

	OBSServiceAutoRelease created = obs_service_create(type, "default_service", settings, hotkeys);
	service = created.Get();
	if (!service)
		return false;
	log_remember_service_secrets(settings);

	const std::string protocol = service_protocol(service);
	if (protocol == "FTL" || protocol == "WHIP") {
		// FTL and WHIP streams carry Opus audio, so both output modes are moved to it. Simple mode
		// stores the codec's name. Advanced mode stores an encoder id, so its codec is looked up:
		// another Opus encoder is kept, while an unset or AAC one becomes ffmpeg_opus. The values
		// are set in the open config and not saved here.
		if (!service_equal(config_get_string(profileConfig, "SimpleOutput", "StreamAudioEncoder"), "opus"))
			config_set_string(profileConfig, "SimpleOutput", "StreamAudioEncoder", "opus");
		const char *encoder = config_get_string(profileConfig, "AdvOut", "AudioEncoder");
		if (!service_equal(encoder ? obs_get_encoder_codec(encoder) : nullptr, "opus"))
			config_set_string(profileConfig, "AdvOut", "AudioEncoder", "ffmpeg_opus");
	}
	return true;
}

// Gives the stored data without creating a service or touching the members. Null on failure, so
// callers have to test it.
OBSDataAutoRelease OBSBasic::LoadServiceData()
{
	// Starts empty so that the error line has a valid string to print if no path is filled in.
	char path[k_path_size] = "";
	if (ProfileFilePath(path, sizeof(path), "service.json") <= 0) {
		log_error(false, k_module, __FILE__, __LINE__, "LoadServiceData path is %s", path);
		return nullptr;
	}
	OBSDataAutoRelease data = obs_data_create_from_json_file_safe(path, "bak");
	if (!data) {
		log_error(false, k_module, __FILE__, __LINE__, "LoadServiceData failed");
		return nullptr;
	}
	obs_data_set_default_string(data, "type", k_default_type);
	return data;
}

void OBSBasic::SaveService()
{
	if (!service) {
		log_error(false, k_module, __FILE__, __LINE__, "save service,the service is null");
		return;
	}
	char path[k_path_size] = "";
	if (ProfileFilePath(path, sizeof(path), "service.json") <= 0) {
		log_error(false, k_module, __FILE__, __LINE__, "save service,get serviceJsonPath is %s", path);
		return;
	}

	OBSDataAutoRelease data = obs_data_create();
	OBSDataAutoRelease settings = obs_service_get_settings(service);
	obs_data_set_string(data, "type", obs_service_get_type(service));
	obs_data_set_obj(data, "settings", settings);

	// The server may carry the key: it is masked here, and what it and the
	// settings hold stays masked wherever the engine names it later.
	log_remember_service_secrets(settings);
	const std::string server = vto_log_mask_url(obs_data_get_string(settings, "server"), VTO_URL_STREAM_SERVER);
	log_info(true, k_module, __FILE__, __LINE__, "save service,the service is %s,the server is %s",
		 obs_data_get_string(settings, "service"), server.c_str());

	if (!save_private_json(data, path))
		log_error(false, k_module, __FILE__, __LINE__, "Failed to save service");
}

// Clears the service only if it belongs to the given platform: "twitch" matches a service named
// "Twitch", ignoring case, and a service named WHIP counts as Twitch's. The empty platform is
// excluded because every name contains an empty string.
void OBSBasic::ResetServiceForPlatform(const QString &platform)
{
	if (!service)
		return;
	OBSDataAutoRelease settings = obs_service_get_settings(service);
	const QString name = QString::fromUtf8(obs_data_get_string(settings, "service"));
	const bool belongs = (!platform.isEmpty() && name.contains(platform, Qt::CaseInsensitive)) ||
			     (platform == QLatin1String("Twitch") && name == QLatin1String("WHIP"));
	if (!belongs)
		return;

	obs_data_set_string(settings, "service", "");
	obs_data_set_string(settings, "server", "");
	// The update has to come before the save, which reads the settings back from the service.
	obs_service_update(service, settings);
	SaveService();
}
