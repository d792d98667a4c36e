/*
 * Keeps a list of sources for each scene and moves the lists in and out of an obs_data object as
 * nested arrays. Each method holds the one mutex for its whole body and calls no other method of
 * the class, since std::mutex must not be locked twice by the same thread. Loading replaces
 * everything, while inserting only appends, so existing positions stay put.
 */
#include "VTOMixerOrderHelper.h"

#include <algorithm>

void VTOMixerOrderHelper::loadFromData(obs_data_t *data)
{
	std::lock_guard lock(mutex);
	// Cleared before reading: data without "mixer_order" counts as zero records and leaves no
	// orders.
	orders.clear();
	OBSDataArrayAutoRelease records = obs_data_get_array(data, "mixer_order");
	const size_t count = obs_data_array_count(records);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease record = obs_data_array_item(records, i);
		std::vector<Entry> entries;
		OBSDataArrayAutoRelease order = obs_data_get_array(record, "order");
		const size_t n = obs_data_array_count(order);
		for (size_t j = 0; j < n; ++j) {
			OBSDataAutoRelease entry = obs_data_array_item(order, j);
			// Entry copies both strings, as their pointers belong to a record released at the end
			// of this pass.
			entries.push_back(
				{obs_data_get_string(entry, "source_name"), obs_data_get_string(entry, "source_uuid")});
		}
		orders.emplace_back(obs_data_get_string(record, "scene_uuid"), std::move(entries));
	}
}

void VTOMixerOrderHelper::saveToData(obs_data_t *data) const
{
	std::lock_guard lock(mutex);
	OBSDataArrayAutoRelease records = obs_data_array_create();
	for (const auto &[sceneUuid, entries] : orders) {
		OBSDataAutoRelease record = obs_data_create();
		obs_data_set_string(record, "scene_uuid", sceneUuid.c_str());
		OBSDataArrayAutoRelease order = obs_data_array_create();
		for (const Entry &entry : entries) {
			OBSDataAutoRelease item = obs_data_create();
			obs_data_set_string(item, "source_name", entry.name.c_str());
			obs_data_set_string(item, "source_uuid", entry.uuid.c_str());
			// The array takes its own reference, so the item may be released right after.
			obs_data_array_push_back(order, item);
		}
		obs_data_set_array(record, "order", order);
		obs_data_array_push_back(records, record);
	}
	obs_data_set_array(data, "mixer_order", records);
}

void VTOMixerOrderHelper::insertSource(const std::string &sceneUuid, const std::string &sourceUuid,
				       const std::string &name)
{
	std::lock_guard lock(mutex);
	auto scene = std::find_if(orders.begin(), orders.end(), [&](const auto &o) { return o.first == sceneUuid; });
	if (scene == orders.end()) {
		orders.emplace_back(sceneUuid, std::vector<Entry>{});
		// emplace_back may move the storage, so the iterator is taken anew.
		scene = orders.end() - 1;
	}
	for (const Entry &entry : scene->second)
		if (entry.uuid == sourceUuid)
			return;
	scene->second.push_back({name, sourceUuid});
}

// Returns a copy, so the caller can walk it without the lock; an unknown scene gives an empty
// list.
std::vector<VTOMixerOrderHelper::Entry> VTOMixerOrderHelper::order(const std::string &sceneUuid) const
{
	std::lock_guard lock(mutex);
	for (const auto &[uuid, entries] : orders)
		if (uuid == sceneUuid)
			return entries;
	return {};
}

void VTOMixerOrderHelper::clear()
{
	std::lock_guard lock(mutex);
	orders.clear();
}
