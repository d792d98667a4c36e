#include "VTOStickerDataHandler.h"

#include "log/log-wrappers.hpp"

#include <obs.hpp>

#include <QFileInfo>

bool VTOStickerDataHandler::CheckStickerSource()
{
	int missing = 0;
	if (!obs_initialized())
		return true;
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			const char *id = obs_source_get_id(source);
			if (!id || strcmp(id, "velto_sticker_reaction") != 0)
				return true;
			OBSDataAutoRelease priv = obs_source_get_private_settings(source);
			for (const char *key : {"landscapeVideo", "landscapeImage", "portraitVideo", "portraitImage"}) {
				const char *path = obs_data_get_string(priv, key);
				if (path && *path && !QFileInfo::exists(QString::fromUtf8(path))) {
					++*static_cast<int *>(data);
					break;
				}
			}
			return true;
		},
		&missing);
	if (missing > 0) {
		log_info(false, "main/velto-sticker", __FILE__, __LINE__,
			 "There are %d sticker resource file missed, download it agin", missing);
		// TODO(VTOStickerDataHandler): ask the reaction-sticker category to download the missing items
	}
	return true;
}
