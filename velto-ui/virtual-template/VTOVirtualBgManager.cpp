#include "VTOVirtualBgManager.h"

#include "main/VTOBasic.h"

#include <host-api/source-collect.h>
#include <obs.hpp>

#include <cstring>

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

void VTOVirtualBgManager::motionResourcesRemoved(const QString &itemId, const QStringList &itemIds)
{
	QStringList ids = itemIds;
	if (!itemId.isEmpty())
		ids.append(itemId);
	if (!ids.isEmpty() && VTOBasic::instance())
		resetInvalidMotion(ids, QString());
}

void VTOVirtualBgManager::checkResourceUsed(const QString &itemId, bool &isVbUsed, bool &isSourceUsed)
{
	if (itemId.isEmpty())
		return;
	const QByteArray wanted = itemId.toUtf8();
	for (const OBSSourceAutoRelease &source : vto_get_all_source()) {
		if (isVbUsed && isSourceUsed)
			break;
		const char *id = obs_source_get_id(source);
		if (!id || !*id || isSourceUsed || std::strcmp(id, "velto_background_template_source") != 0)
			continue;
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		const char *value = obs_data_get_string(settings, "item_id");
		if (value && *value)
			isSourceUsed = wanted == value;
	}
}
