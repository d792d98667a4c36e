#include "VTOVirtualBgManager.h"

#include <obs.hpp>

void VTOVirtualBgManager::resetInvalidMotion(const QStringList &motionIds, const QString &sourceName)
{
	struct Walk {
		const QStringList &ids;
		const QString &name;
	} walk{motionIds, sourceName};
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			auto *w = static_cast<Walk *>(data);
			OBSDataAutoRelease priv = obs_source_get_private_settings(source);
			if (obs_data_get_int(priv, "background_select_type") != 3)
				return true;
			const QString motion = QString::fromUtf8(obs_data_get_string(priv, "ui_motion_id"));
			if (!w->ids.contains(motion) && QString::fromUtf8(obs_source_get_name(source)) != w->name)
				return true;
			obs_data_set_string(priv, "ui_motion_id", "");
			obs_data_set_int(priv, "background_select_type", 1);
			return true;
		},
		&walk);
}
