/*
 * Keeps one ordered list of audio sources per scene and applies it to the mixer's strips. Lists
 * come from load() or from scene signals, sources enter through insertSource() and drags through
 * updateOrder(); sortVolControls() moves the strips to match and save() writes the lists back. A
 * uuid in knownSources is not placed again, which keeps the user's order from being undone. One
 * recursive mutex guards this state, since signals may arrive on other threads and callbacks that
 * hold it call methods that lock it again.
 */
#include "VTOMixerOrderHelper.h"
#include "engine-helpers.hpp"

#include "log/log-wrappers.hpp"
#include "volume-control.hpp"

#include <obs-compat/obs-compat.h>

#include <QString>

#include <algorithm>
#include <optional>

namespace {

constexpr const char *k_module = "VTOMixerOrderHelper";
constexpr const char *k_repeated = "Trying to push a repeated source: '%s', uuid: '%s' into list.";

obs_source_t *source_of(calldata_t *params)
{
	return static_cast<obs_source_t *>(calldata_ptr(params, "source"));
}

std::string uuid_of(obs_source_t *source)
{
	const char *uuid = obs_source_get_uuid(source);
	return uuid ? uuid : "";
}

bool is_global(obs_source_t *source)
{
	return (obs_source_get_flags(source) & VTOMixerOrderHelper::GlobalDeviceFlag) != 0;
}

struct SceneSignal {
	VTOMixerOrderHelper *self;
	obs_source_t *scene;
	std::string uuid;
};

// Only scenes have an order of their own.
std::optional<SceneSignal> scene_signal(void *data, calldata_t *params)
{
	obs_source_t *source = source_of(params);
	if (!data || !source || !obs_scene_from_source(source))
		return std::nullopt;
	return SceneSignal{static_cast<VTOMixerOrderHelper *>(data), source, uuid_of(source)};
}

} // namespace

VTOMixerOrderHelper::VTOMixerOrderHelper()
{
	connectSignals();
}

VTOMixerOrderHelper::~VTOMixerOrderHelper()
{
	disconnectSignals();
}

// A set signalHandler means connected, so repeated calls from load() don't register the callbacks
// twice.
void VTOMixerOrderHelper::connectSignals()
{
	// A helper made before libobs starts connects at its first load.
	if (signalHandler || !obs_initialized())
		return;
	signalHandler = obs_get_signal_handler();
	signal_handler_connect(signalHandler, "source_destroy", onSourceDestroyed, this);
	signal_handler_connect(signalHandler, "source_rename", onSourceRenamed, this);
	signal_handler_connect(signalHandler, "source_create", onSourceCreated, this);
	signal_handler_connect(signalHandler, "source_remove", onSourceRemoved, this);
	signal_handler_connect(signalHandler, "source_load", onSourceLoaded, this);
}

void VTOMixerOrderHelper::disconnectSignals()
{
	// A handler of an engine that has shut down since is gone with it.
	if (!signalHandler || !obs_initialized() || obs_get_signal_handler() != signalHandler) {
		signalHandler = nullptr;
		return;
	}
	// libobs matches callback and data pointer together, so these lines must mirror
	// connectSignals(); a callback left behind would be called with a dead helper.
	signal_handler_disconnect(signalHandler, "source_destroy", onSourceDestroyed, this);
	signal_handler_disconnect(signalHandler, "source_rename", onSourceRenamed, this);
	signal_handler_disconnect(signalHandler, "source_create", onSourceCreated, this);
	signal_handler_disconnect(signalHandler, "source_remove", onSourceRemoved, this);
	signal_handler_disconnect(signalHandler, "source_load", onSourceLoaded, this);
	signalHandler = nullptr;
}

// Inserts before the first entry whose name sorts later; equal names go behind. The rest of the
// list isn't sorted: B into A, C gives A, B, C, but into a dragged C, A it gives B, C, A. The
// caller holds orderMutex.
void VTOMixerOrderHelper::place(std::vector<MixerOrderItem> &list, const MixerOrderItem &item)
{
	const QString name = QString::fromUtf8(item.name.c_str());
	auto at = std::find_if(list.begin(), list.end(), [&](const MixerOrderItem &entry) {
		return QString::localeAwareCompare(name, QString::fromUtf8(entry.name.c_str())) < 0;
	});
	list.insert(at, item);
}

void VTOMixerOrderHelper::insertSource(const std::string &sceneUuid, const std::string &sourceUuid,
				       const std::string &name)
{
	std::lock_guard lock(orderMutex);
	// Runs before the known check: after a load a global device may already be known from the
	// saved lists, yet it must be registered here for scenes added later.
	if (sceneUuid.empty() && !globalSources.count(sourceUuid))
		globalSources.emplace(sourceUuid, MixerOrderItem{name, sourceUuid});
	if (knownSources.count(sourceUuid))
		return;
	if (!sceneUuid.empty()) {
		place(sceneOrders[sceneUuid], {name, sourceUuid});
	} else {
		// Scenes that exist now get the device here; later ones get it from globalSources in
		// addScene().
		for (auto &[scene, list] : sceneOrders)
			place(list, {name, sourceUuid});
	}
	knownSources.insert(sourceUuid);
}

void VTOMixerOrderHelper::sortVolControls(const std::string &sceneUuid, std::vector<VolControl *> &strips) const
{
	std::lock_guard lock(orderMutex);
	if (sceneUuid.empty())
		return;
	auto found = sceneOrders.find(sceneUuid);
	if (found == sceneOrders.end())
		return;
	// Strips before next are in their final place. List A, B, C with strips C, X, A: A moves to
	// the front (A, C, X), B has no strip and takes no slot, C is already second, and X stays
	// behind.
	size_t next = 0;
	for (const MixerOrderItem &entry : found->second) {
		if (next == strips.size())
			break;
		auto strip = std::find_if(strips.begin() + static_cast<std::ptrdiff_t>(next), strips.end(),
					  [&](VolControl *s) { return s && uuid_of(s->GetSource()) == entry.uuid; });
		if (strip == strips.end())
			continue;
		// Moving it to the front of the rest keeps the others in their order.
		std::rotate(strips.begin() + static_cast<std::ptrdiff_t>(next), strip, strip + 1);
		++next;
	}
}

void VTOMixerOrderHelper::updateOrder(const std::string &sceneUuid, std::vector<MixerOrderItem> items)
{
	std::lock_guard lock(orderMutex);
	auto found = sceneOrders.find(sceneUuid);
	if (found == sceneOrders.end())
		return;
	std::vector<MixerOrderItem> &list = found->second;
	if (items.size() > list.size())
		return;
	// Entries the new order leaves out follow it in their old sequence: C, A against A, B, C, D
	// gives C, A, B, D. Marks are per position, so with repeated uuids one item accounts for one
	// entry.
	if (items.size() < list.size()) {
		std::vector<bool> matched(list.size(), false);
		for (const MixerOrderItem &item : items) {
			for (size_t i = 0; i < list.size(); ++i) {
				if (!matched[i] && list[i].uuid == item.uuid) {
					matched[i] = true;
					break;
				}
			}
		}
		for (size_t i = 0; i < list.size(); ++i)
			if (!matched[i])
				items.push_back(list[i]);
	}
	list = std::move(items);
}

void VTOMixerOrderHelper::load(obs_data_t *collection)
{
	if (!collection)
		return;
	connectSignals();
	std::lock_guard lock(orderMutex);
	// Cleared even when the collection holds no order, so nothing of the previous one remains.
	// globalSources stays, and so reaches scenes added afterwards.
	sceneOrders.clear();
	knownSources.clear();
	createdScenes.clear();
	if (!obs_data_has_user_value(collection, "mixer_order"))
		return;
	OBSDataArrayAutoRelease scenes = obs_data_get_array(collection, "mixer_order");
	const size_t count = obs_data_array_count(scenes);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease scene = obs_data_array_item(scenes, i);
		const std::string sceneUuid = obs_data_get_string(scene, "scene_uuid");
		if (sceneUuid.empty())
			continue;
		OBSDataArrayAutoRelease order = obs_data_get_array(scene, "order");
		const size_t entries = obs_data_array_count(order);
		// A scene saved without entries gets no list here; addScene() can then make one that
		// starts with the global devices.
		if (!entries)
			continue;
		std::vector<MixerOrderItem> &list = sceneOrders[sceneUuid];
		// Per scene, because a global device stands in the list of more than one scene.
		std::set<std::string> seen;
		for (size_t j = 0; j < entries; ++j) {
			OBSDataAutoRelease entry = obs_data_array_item(order, j);
			const std::string uuid = obs_data_get_string(entry, "source_uuid");
			const std::string name = obs_data_get_string(entry, "source_name");
			if (uuid.empty() || name.empty())
				continue;
			knownSources.insert(uuid);
			if (!seen.insert(uuid).second) {
				log_info(false, k_module, __FILE__, __LINE__, k_repeated, name.c_str(), uuid.c_str());
				continue;
			}
			list.push_back({name, uuid});
		}
	}
}

// Ending the load picks up scenes whose entry in createdScenes is still empty, meaning created but
// not loaded. Their pointers can still be read, as onSourceDestroyed() removes a source's entry.
void VTOMixerOrderHelper::setLoadingSources(bool loading)
{
	std::lock_guard lock(orderMutex);
	loadingSources = loading;
	if (loading)
		return;
	for (auto &[source, uuid] : createdScenes) {
		if (!uuid.empty())
			continue;
		uuid = uuid_of(source);
		if (!uuid.empty())
			addScene(uuid);
	}
}

// Keys of maps and sets can't be changed in place, so new containers are filled and moved in. A
// uuid is looked up once against the given pairs, so exchanging a and b comes out right instead of
// one list overwriting the other.
void VTOMixerOrderHelper::renameUuids(const std::map<std::string, std::string> &renamed)
{
	const auto renew = [&renamed](const std::string &uuid) {
		const auto it = renamed.find(uuid);
		return it == renamed.end() ? uuid : it->second;
	};
	std::lock_guard lock(orderMutex);
	std::map<std::string, std::vector<MixerOrderItem>> orders;
	for (auto &[sceneUuid, list] : sceneOrders) {
		for (MixerOrderItem &item : list)
			item.uuid = renew(item.uuid);
		orders[renew(sceneUuid)] = std::move(list);
	}
	sceneOrders = std::move(orders);
	std::set<std::string> known;
	for (const std::string &uuid : knownSources)
		known.insert(renew(uuid));
	knownSources = std::move(known);
	std::map<std::string, MixerOrderItem> globals;
	for (auto &[uuid, item] : globalSources) {
		item.uuid = renew(item.uuid);
		globals[renew(uuid)] = item;
	}
	globalSources = std::move(globals);
	for (auto &[source, uuid] : createdScenes)
		uuid = renew(uuid);
}

// A repeated uuid is written once, at its first place in the list.
void VTOMixerOrderHelper::save(obs_data_t *collection) const
{
	if (!collection)
		return;
	std::lock_guard lock(orderMutex);
	OBSDataArrayAutoRelease scenes = obs_data_array_create();
	for (const auto &[sceneUuid, list] : sceneOrders) {
		OBSDataAutoRelease scene = obs_data_create();
		OBSDataArrayAutoRelease order = obs_data_array_create();
		std::set<std::string> seen;
		for (const MixerOrderItem &item : list) {
			if (!seen.insert(item.uuid).second) {
				log_info(false, k_module, __FILE__, __LINE__, k_repeated, item.name.c_str(),
					 item.uuid.c_str());
				continue;
			}
			OBSDataAutoRelease entry = obs_data_create();
			obs_data_set_string(entry, "source_name", item.name.c_str());
			obs_data_set_string(entry, "source_uuid", item.uuid.c_str());
			obs_data_array_push_back(order, entry);
		}
		obs_data_set_string(scene, "scene_uuid", sceneUuid.c_str());
		obs_data_set_array(scene, "order", order);
		obs_data_array_push_back(scenes, scene);
	}
	obs_data_set_array(collection, "mixer_order", scenes);
}

// Returns a copy, so the caller can use it after the lock is gone. An unknown scene and an empty
// list look alike here; hasOrder() tells them apart.
std::vector<MixerOrderItem> VTOMixerOrderHelper::order(const std::string &sceneUuid) const
{
	std::lock_guard lock(orderMutex);
	auto found = sceneOrders.find(sceneUuid);
	return found == sceneOrders.end() ? std::vector<MixerOrderItem>{} : found->second;
}

bool VTOMixerOrderHelper::hasOrder(const std::string &sceneUuid) const
{
	std::lock_guard lock(orderMutex);
	return sceneOrders.count(sceneUuid) != 0;
}

bool VTOMixerOrderHelper::isKnown(const std::string &sourceUuid) const
{
	std::lock_guard lock(orderMutex);
	return knownSources.count(sourceUuid) != 0;
}

std::vector<std::string> VTOMixerOrderHelper::sceneUuids() const
{
	std::lock_guard lock(orderMutex);
	std::vector<std::string> uuids;
	for (const auto &[uuid, list] : sceneOrders)
		uuids.push_back(uuid);
	return uuids;
}

// A list that exists, such as one from load(), is left alone, so the saved order survives the
// scene's load signal. A new list starts with the global devices, placed by name.
void VTOMixerOrderHelper::addScene(const std::string &sceneUuid)
{
	std::lock_guard lock(orderMutex);
	const auto [at, made] = sceneOrders.try_emplace(sceneUuid);
	if (!made)
		return;
	for (const auto &[uuid, item] : globalSources)
		place(at->second, item);
}

void VTOMixerOrderHelper::removeScene(const std::string &sceneUuid)
{
	std::lock_guard lock(orderMutex);
	sceneOrders.erase(sceneUuid);
}

// A global device is taken out of every list; for other sources the search ends at the first list
// that has the uuid. Dropping it from knownSources lets insertSource() place the uuid again.
void VTOMixerOrderHelper::removeSource(const std::string &sourceUuid, bool global)
{
	if (sourceUuid.empty())
		return;
	std::lock_guard lock(orderMutex);
	if (global)
		globalSources.erase(sourceUuid);
	for (auto &[scene, list] : sceneOrders) {
		auto found = std::find_if(list.begin(), list.end(),
					  [&](const MixerOrderItem &item) { return item.uuid == sourceUuid; });
		if (found == list.end())
			continue;
		list.erase(found);
		if (!global)
			break;
	}
	knownSources.erase(sourceUuid);
}

// The entry keeps its position: sorting by the new name would undo the user's order. The copy in
// globalSources is renamed too, since scenes added later are filled from it.
void VTOMixerOrderHelper::renameSource(const std::string &sourceUuid, const std::string &name, bool global)
{
	if (sourceUuid.empty())
		return;
	std::lock_guard lock(orderMutex);
	if (global) {
		auto found = globalSources.find(sourceUuid);
		if (found != globalSources.end())
			found->second.name = name;
	}
	for (auto &[scene, list] : sceneOrders) {
		auto found = std::find_if(list.begin(), list.end(),
					  [&](const MixerOrderItem &item) { return item.uuid == sourceUuid; });
		if (found == list.end())
			continue;
		found->name = name;
		if (!global)
			break;
	}
}

void VTOMixerOrderHelper::onSourceCreated(void *data, calldata_t *params)
{
	const auto signal = scene_signal(data, params);
	if (!signal)
		return;
	VTOMixerOrderHelper *self = signal->self;
	std::lock_guard lock(self->orderMutex);
	if (self->loadingSources) {
		// An empty uuid marks a scene whose list must wait: onSourceLoaded() or the end of the
		// load makes it.
		self->createdScenes[signal->scene].clear();
		return;
	}
	if (signal->uuid.empty())
		return;
	// Remembered so that onSourceLoaded() can find the list made under this uuid if the loaded
	// settings bring another.
	self->createdScenes[signal->scene] = signal->uuid;
	self->addScene(signal->uuid);
}

// A scene created as u1 and loaded as u2 loses the list under u1 and gets one under u2, or keeps
// the one load() read for u2. An empty entry from a collection load has no list to erase.
void VTOMixerOrderHelper::onSourceLoaded(void *data, calldata_t *params)
{
	const auto signal = scene_signal(data, params);
	if (!signal)
		return;
	VTOMixerOrderHelper *self = signal->self;
	std::lock_guard lock(self->orderMutex);
	auto created = self->createdScenes.find(signal->scene);
	if (created != self->createdScenes.end()) {
		// The uuid read at creation was replaced by the file's.
		if (!created->second.empty() && created->second != signal->uuid)
			self->sceneOrders.erase(created->second);
		self->createdScenes.erase(created);
	}
	if (!signal->uuid.empty())
		self->addScene(signal->uuid);
}

void VTOMixerOrderHelper::onSourceRemoved(void *data, calldata_t *params)
{
	const auto signal = scene_signal(data, params);
	if (!signal)
		return;
	VTOMixerOrderHelper *self = signal->self;
	std::lock_guard lock(self->orderMutex);
	// Without this the end of a load could give the removed scene a list again.
	self->createdScenes.erase(signal->scene);
	if (!signal->uuid.empty())
		self->removeScene(signal->uuid);
}

void VTOMixerOrderHelper::onSourceRenamed(void *data, calldata_t *params)
{
	auto *self = static_cast<VTOMixerOrderHelper *>(data);
	obs_source_t *source = source_of(params);
	if (!self || !source || !has_audio(source))
		return;
	const std::string uuid = uuid_of(source);
	const char *name = obs_source_get_name(source);
	if (uuid.empty() || !name || !*name)
		return;
	self->renameSource(uuid, name, is_global(source));
}

void VTOMixerOrderHelper::onSourceDestroyed(void *data, calldata_t *params)
{
	auto *self = static_cast<VTOMixerOrderHelper *>(data);
	obs_source_t *source = source_of(params);
	if (!self || !source)
		return;
	{
		std::lock_guard lock(self->orderMutex);
		// Done before the audio test, whatever the source is: a dead scene's pointer must not stay
		// as a key, because setLoadingSources() reads through it and the address may be reused.
		self->createdScenes.erase(source);
	}
	if (!has_audio(source))
		return;
	self->removeSource(uuid_of(source), is_global(source));
}
