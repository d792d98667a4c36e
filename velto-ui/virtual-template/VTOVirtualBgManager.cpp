/*
 * Walks all sources to take removed backgrounds off them, or to find out whether one is in use.
 * Clearing works on a source's private settings, while the usage check reads the ordinary settings
 * of template sources.
 */
#include "VTOVirtualBgManager.h"

#include "main/studio-widget.hpp"

#include <host-api/source-collect.h>
#include <libobs-vto/private-data.h>
#include <obs.hpp>

#include <cstring>

namespace {

constexpr const char *k_vbg_template_source_id = "velto_background_template_source";

bool vbg_has_id(obs_source_t *source)
{
	const char *id = obs_source_get_id(source);
	return id && *id;
}

} // namespace

void VTOVirtualBgManager::motionResourcesRemoved(const QString &itemId, const QStringList &itemIds)
{
	QStringList ids = itemIds;
	if (!itemId.isEmpty())
		ids.append(itemId);
	if (!ids.isEmpty() && studio_widget())
		clearMotionOnSources(ids, QString());
}

void VTOVirtualBgManager::clearMotionOnSources(const QStringList &motionIds, const QString &sourceName)
{
	if ((motionIds.isEmpty() && sourceName.isEmpty()) || !studio_widget())
		return;
	// The names are compared as UTF-8 bytes, the form libobs returns them in.
	const QByteArray name = sourceName.toUtf8();
	for (const OBSSourceAutoRelease &source : vto_get_all_source()) {
		if (!vbg_has_id(source))
			continue;
		OBSDataAutoRelease priv = vto_get_source_private_setting(source);
		// Sources of another type are left alone even when they still carry a listed motion id.
		if (!priv || obs_data_get_int(priv, "background_select_type") != 3)
			continue;
		const char *motion = obs_data_get_string(priv, "ui_motion_id");
		const bool listed = motion && *motion && motionIds.contains(QString::fromUtf8(motion));
		// Libobs names no public source "", so an empty name matches none.
		const char *own = obs_source_get_name(source);
		const bool named = !name.isEmpty() && own && name == own;
		if (!listed && !named)
			continue;
		// Both values change together: type 3 with no id would point at no background.
		obs_data_set_string(priv, "ui_motion_id", "");
		obs_data_set_int(priv, "background_select_type", 1);
	}
}

void VTOVirtualBgManager::checkResourceUsed(const QString &itemId, bool &isVbUsed, bool &isSourceUsed)
{
	if (itemId.isEmpty())
		return;
	const QByteArray wanted = itemId.toUtf8();
	for (const OBSSourceAutoRelease &source : vto_get_all_source()) {
		if (isVbUsed && isSourceUsed)
			break;
		// A flag that is already true stays true: once one source matches, a later one showing
		// another item cannot reset it.
		if (!vbg_has_id(source) || isSourceUsed ||
		    std::strcmp(obs_source_get_id(source), k_vbg_template_source_id) != 0)
			continue;
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		const char *shown = obs_data_get_string(settings, "item_id");
		if (shown && *shown)
			isSourceUsed = wanted == shown;
	}
}
