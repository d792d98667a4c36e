// The statistics record of a source's accepted settings.

#include "VTOPlatformApi.h"

#include "main/analytics-report.hpp"

#include <host-api/settings.h>

#include <obs.hpp>

namespace {
constexpr const char *k_camera_device_path = "/veltopc/widget/cameradevice";
constexpr int k_camera_icon_type = 9;
} // namespace

void VTOPlatformApi::sendSourceSettingsStats(obs_source_t *source, obs_data_t *oldSettings, obs_data_t *newSettings)
{
	if (!source || !oldSettings || !newSettings)
		return;
	const char *id = obs_source_get_id(source);
	if (!id || int(obs_source_get_icon_type(id)) != k_camera_icon_type)
		// No audio visualizer source is built, so only the camera record is sent.
		return;
	const QByteArray key = vto::settings::cameraDeviceProperty().toUtf8();
	send_analytics(
		QString::fromLatin1(k_camera_device_path),
		{{QStringLiteral("deviceName"), QString::fromUtf8(obs_data_get_string(newSettings, key.constData()))}},
		false);
}
