/*
 * Keeps scene items of one source type with their names, in the order added, and finds them by
 * name.
 */
#include "VTOBgmItemList.h"

#include <cstring>

VTOBgmItemList &VTOBgmItemList::instance()
{
	static VTOBgmItemList list;
	return list;
}

void VTOBgmItemList::AddBgmItem(obs_sceneitem_t *item)
{
	obs_source_t *source = obs_sceneitem_get_source(item);
	const char *id = source ? obs_source_get_id(source) : nullptr;
	if (!id || std::strcmp(id, sourceId) != 0)
		return;
	// The same scene item is kept once, however often it is added.
	for (const Entry &entry : items)
		if (entry.item.Get() == item)
			return;
	// The entry holds its own reference, so the item outlives its scene until clearBgmItems.
	items.push_back({OBSSceneItem(item), QString::fromUtf8(obs_source_get_name(source))});
}

void VTOBgmItemList::RenameBgmSourceName(obs_sceneitem_t *item, const QString &newName, const QString &prevName)
{
	for (Entry &entry : items)
		if (entry.item.Get() == item || entry.name == prevName)
			entry.name = newName;
}

// The first match wins. No reference is added for the caller.
obs_sceneitem_t *VTOBgmItemList::findBgmItemByName(const QString &name) const
{
	for (const Entry &entry : items)
		if (entry.name == name)
			return entry.item;
	return nullptr;
}

void VTOBgmItemList::clearBgmItems()
{
	items.clear();
}
