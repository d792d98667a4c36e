/*
 * Turns the running scene collection into one JSON file that both this build and newer libobs
 * readers can use. Save collects the scenes, preview state, virtual camera, module data and item
 * maps, while GenerateSaveData supplies the core part with sources, groups, transitions and audio
 * devices. Each saved source passes through restore_newer_fields, which works on detached copies
 * wherever the saved data still shares objects with a live source. The audio devices have to be
 * gathered before the source arrays, since the list they fill is what keeps them out of those
 * arrays. Keys retained from the loaded file go in first and the fresh data is laid over them.
 */
#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "frontend-api/OBSFrontendCallbacks.h"
#include "log/log-wrappers.hpp"
#include "scene-collection-file.hpp"
#include "scene-collection-texts.hpp"
#include "scene-item-pairs.hpp"
#include "scene-list.hpp"
#include "virtual-template/VTOChatTemplateDataHelper.h"

#include <libobs-vto/collection-io.h>
#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>
#include <obs-compat/obs-compat.h>

#include <util/platform.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

constexpr const char *k_module = "main/main-frame";

// Handed by pointer through the void parameter of the libobs save call, so both it and the vector
// it points to must outlive that call.
struct SaveFilter {
	const std::vector<OBSSource> *excluded;
	bool groups;
};

// Returning true keeps the source. Groups and other sources go to separate arrays, so a source
// passes only when its kind equals the requested one, and exclusion compares source pointers, not
// names.
bool filter_sources(void *param, obs_source_t *source)
{
	auto *filter = static_cast<SaveFilter *>(param);
	if (obs_source_is_group(source) != filter->groups)
		return false;
	return std::none_of(filter->excluded->begin(), filter->excluded->end(),
			    [&](const OBSSource &excluded) { return excluded == source; });
}

// A copy the saved data can change without changing the source's own:
// libobs hands its live objects into the saved data.
OBSDataAutoRelease detached_copy(obs_data_t *data)
{
	// The round trip through JSON text yields nested objects that share nothing with the original.
	// Null data or null text gives an empty object, so the result can be written to without a
	// check.
	const char *json = data ? obs_data_get_json(data) : nullptr;
	return OBSDataAutoRelease(obs_data_create_from_json(json ? json : "{}"));
}

// What obs_get_source_by_name finds, the first public source of a name,
// looked up in one pass over libobs' list: a lookup of its own for every
// source and item made a save of 10,000 sources take minutes.
class SourcesByName {
public:
	// The returned pointer is borrowed: the map holds the reference, so it stays valid only as
	// long as this object lives. The index is a snapshot from the first call, so a source created
	// or renamed afterwards is not seen under its new name.
	obs_source_t *find(const char *name)
	{
		if (!built) {
			built = true;
			obs_enum_all_sources(
				[](void *param, obs_source_t *source) {
					auto *self = static_cast<SourcesByName *>(param);
					const char *name = obs_source_get_name(source);
					// emplace leaves an existing entry alone, so of two public sources with one
					// name the first enumerated wins and the second's new reference is released.
					if (name && !obs_obj_is_private(source))
						self->sources.emplace(name,
								      OBSSourceAutoRelease(obs_source_get_ref(source)));
					return true;
				},
				this);
		}
		const auto found = sources.find(name ? name : "");
		return found == sources.end() ? nullptr : found->second.Get();
	}

private:
	// Kept apart from sources.empty() so that an enumeration which found nothing is not repeated
	// on each lookup.
	bool built = false;
	std::unordered_map<std::string, OBSSourceAutoRelease> sources;
};

// Scene items as libobs 30 writes them: with their source's UUID, and with
// the crop to bounds a newer file gave them.
void restore_newer_item_fields(obs_data_t *saved, SourcesByName &names)
{
	OBSDataAutoRelease live = obs_data_get_obj(saved, "settings");
	OBSDataArrayAutoRelease liveItems = live ? obs_data_get_array(live, "items") : nullptr;
	if (!liveItems)
		return;
	// Edits go to a copy because the erase below would otherwise take the kept crop value out of
	// the live item, and the next save would have nothing left to restore.
	OBSDataAutoRelease settings = detached_copy(live);
	OBSDataArrayAutoRelease items = obs_data_get_array(settings, "items");
	const size_t count = obs_data_array_count(items);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease item = obs_data_array_item(items, i);
		// An item whose source is not found keeps its other fields and simply gets no UUID from
		// here.
		if (obs_source_t *source = names.find(obs_data_get_string(item, "name")))
			obs_data_set_string(item, "source_uuid", obs_source_get_uuid(source));
		OBSDataAutoRelease priv = obs_data_get_obj(item, "private_settings");
		if (priv && obs_data_has_user_value(priv, k_kept_bounds_crop_key)) {
			obs_data_set_bool(item, "bounds_crop", obs_data_get_bool(priv, k_kept_bounds_crop_key));
			obs_data_erase(priv, k_kept_bounds_crop_key);
		}
	}
	// Swaps the live settings object in the saved data for the edited copy; until this call none
	// of the changes above are part of the save.
	obs_data_set_obj(saved, "settings", settings);
}

// Puts back what the load kept aside for libobs 29 (see adopt_newer_fields),
// so that newer readers find the file as they wrote it.
void restore_newer_fields(obs_data_t *saved, obs_source_t *source, SourcesByName &names)
{
	// The same call supplies source_uuid for scene items, so an item and its source entry carry
	// matching values.
	obs_data_set_string(saved, "uuid", obs_source_get_uuid(source));

	OBSDataAutoRelease livePriv = obs_data_get_obj(saved, "private_settings");
	if (livePriv && obs_data_has_user_value(livePriv, k_kept_mixers_key)) {
		OBSDataAutoRelease priv = detached_copy(livePriv);
		// The kept value overrides what libobs just saved: with 63 kept and 31 in the saved data,
		// the file gets 63. The helper key is then removed from the copy only, so the live source
		// still has it for the next save.
		obs_data_set_int(saved, "mixers", obs_data_get_int(priv, k_kept_mixers_key));
		obs_data_erase(priv, k_kept_mixers_key);
		obs_data_set_obj(saved, "private_settings", priv);
	}

	if (obs_source_is_scene(source) || obs_source_is_group(source))
		restore_newer_item_fields(saved, names);

	OBSDataArrayAutoRelease filters = obs_data_get_array(saved, "filters");
	const size_t count = obs_data_array_count(filters);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease data = obs_data_array_item(filters, i);
		// Filters are looked up on their parent, not in the index, since filters of different
		// sources may share a name. The recursion gives each filter the same treatment; writing to
		// data changes the array's own entry.
		OBSSourceAutoRelease filter = obs_source_get_filter_by_name(source, obs_data_get_string(data, "name"));
		if (filter)
			restore_newer_fields(data, filter, names);
	}
}

void restore_newer_fields(obs_data_array_t *sources)
{
	// One index serves the whole array, including the nested scene items, so libobs' list is
	// walked at most once per call.
	SourcesByName names;
	const size_t count = obs_data_array_count(sources);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease data = obs_data_array_item(sources, i);
		if (obs_source_t *source = names.find(obs_data_get_string(data, "name")))
			restore_newer_fields(data, source, names);
	}
}

// The caller owns the returned array. With all set, the vto variant of the save call gathers the
// sources instead of the libobs one; the filter and the restore step are the same for both.
obs_data_array_t *save_filtered(std::vector<OBSSource> &excluded, bool groups, bool all)
{
	SaveFilter filter{&excluded, groups};
	obs_data_array_t *array = all ? vto_save_sources_filtered_all(filter_sources, &filter)
				      : obs_save_sources_filtered(filter_sources, &filter);
	restore_newer_fields(array);
	return array;
}

// An empty channel writes no key and adds nothing to the list. Otherwise the source joins the
// list, which later stops save_filtered from storing it a second time among the ordinary sources.
void save_audio_device(const char *key, int channel, obs_data_t *data, std::vector<OBSSource> &list)
{
	OBSSourceAutoRelease source = obs_get_output_source(channel);
	if (!source)
		return;
	list.emplace_back(source.Get());
	OBSDataAutoRelease saved = obs_save_source(source);
	SourcesByName names;
	restore_newer_fields(saved, source, names);
	obs_data_set_obj(data, key, saved);
}

// The result is never null, but it is borrowed from the source and must be used while that source
// is still held.
const char *name_or_empty(obs_source_t *source)
{
	const char *name = source ? obs_source_get_name(source) : nullptr;
	return name ? name : "";
}

} // namespace

// The caller releases the returned array. Without a scene list it is empty, not null.
obs_data_array_t *OBSBasic::SaveSceneListOrder()
{
	obs_data_array_t *order = obs_data_array_create();
	if (!SceneList())
		return order;
	for (const std::string &name : SceneList()->getSceneOrder()) {
		OBSDataAutoRelease entry = obs_data_create();
		obs_data_set_string(entry, "name", name.c_str());
		obs_data_array_push_back(order, entry);
	}
	return order;
}

// Returns a new object the caller must release. audioSources is an output too: Save passes the
// filled list on to its dual output pass, so both passes exclude the same devices.
obs_data_t *OBSBasic::GenerateSaveData(obs_data_array_t *sceneOrder, int transitionDuration,
				       obs_data_array_t *transitions, obs_source_t *scene, obs_source_t *program,
				       std::vector<OBSSource> &audioSources)
{
	obs_data_t *data = obs_data_create();
	audioSources.reserve(6);
	// Channels count from 1 and the keys from 0, so channel 1 uses key 0 and channel 6 uses key 5.
	// Channel 0 is left out because it carries the transition, read further down.
	for (int channel = 1; channel <= 6; ++channel)
		save_audio_device(k_audio_device_keys[channel - 1], channel, data, audioSources);

	OBSDataArrayAutoRelease sources = save_filtered(audioSources, false, false);
	OBSDataArrayAutoRelease groups = save_filtered(audioSources, true, false);
	OBSDataArrayAutoRelease projectors = SaveProjectors();

	config_t *global = global_config();
	const char *name = global ? config_get_string(global, "Basic", "SceneCollection") : nullptr;

	obs_data_set_string(data, "current_scene", name_or_empty(scene));
	obs_data_set_string(data, "current_program_scene", name_or_empty(program));
	obs_data_set_array(data, "scene_order", sceneOrder);
	obs_data_set_string(data, "name", name ? name : "");
	obs_data_set_array(data, "sources", sources);
	obs_data_set_array(data, "groups", groups);
	obs_data_set_array(data, "transitions", transitions);
	obs_data_set_array(data, "saved_projectors", projectors);
	if (recentSourceColors)
		obs_data_set_obj(data, "source_recent_color_config", recentSourceColors);
	OBSSourceAutoRelease transition = obs_get_output_source(0);
	obs_data_set_string(data, "current_transition", name_or_empty(transition));
	obs_data_set_int(data, "transition_duration", transitionDuration);
	mixerOrder.save(data);
	return data;
}

// Returns true only once the file has been written. A collection that failed to load is refused up
// front, so the partial state in memory cannot replace the data still on disk.
bool OBSBasic::Save(const char *file)
{
	if (!unreadableCollectionFile.empty() && unreadableCollectionFile == file) {
		blog(LOG_ERROR, "Could not save scene data to %s: the file could not be read when it was loaded", file);
		return false;
	}
	blog(LOG_INFO, "----------- prepare save sources");
	const uint64_t start = os_gettime_ns();

	OBSSceneAutoRelease scene = GetCurrentScene();
	obs_source_t *sceneSource = obs_scene_get_source(scene);
	OBSSourceAutoRelease program = programScene.source();
	// With no separate program scene, the current scene is recorded as both current and program.
	obs_source_t *programSource = program ? program.Get() : sceneSource;

	OBSDataArrayAutoRelease order = SaveSceneListOrder();
	OBSDataArrayAutoRelease transitions = SceneList() ? SceneList()->SaveTransitions() : obs_data_array_create();
	const int duration = SceneList() ? SceneList()->transitionDuration() : 300;

	std::vector<OBSSource> audioSources;
	OBSDataAutoRelease saveData =
		GenerateSaveData(order, duration, transitions, sceneSource, programSource, audioSources);

	ReadPreviewState();
	obs_data_set_bool(saveData, "preview_locked", previewLocked);
	// Without a vertical display the key is left out, so a value among the kept keys, if there is
	// one, survives the merge below.
	if (!verticalDisplay.isNull())
		obs_data_set_bool(saveData, "vertical_preview_locked", verticalPreviewLocked);
	obs_data_set_bool(saveData, "scaling_enabled", previewScalingEnabled);
	obs_data_set_int(saveData, "scaling_level", previewScalingLevel);
	obs_data_set_double(saveData, "scaling_off_x", previewScrollX);
	obs_data_set_double(saveData, "scaling_off_y", previewScrollY);

	if (vcamEnabled) {
		OBSDataAutoRelease vcam = obs_data_create();
		// The type is always stored, but a scene or source name only for the matching kind; other
		// kinds store the type alone.
		obs_data_set_int(vcam, "type2", static_cast<int>(virtualCamConfig.type));
		if (virtualCamConfig.type == VCamOutputKind::SceneOutput)
			obs_data_set_string(vcam, "scene", virtualCamConfig.scene.c_str());
		else if (virtualCamConfig.type == VCamOutputKind::SourceOutput)
			obs_data_set_string(vcam, "source", virtualCamConfig.source.c_str());
		obs_data_set_obj(saveData, "virtual-camera", vcam);
	}
	if (api) {
		// Members of plug-ins that are no longer loaded stay in it.
		if (!collectionModuleData)
			collectionModuleData = obs_data_create();
		api->onSave(collectionModuleData);
		obs_data_set_obj(saveData, "modules", collectionModuleData);
	}
	if (savedCanvasSize) {
		OBSDataAutoRelease resolution = obs_data_create();
		obs_data_set_int(resolution, "x", savedCanvasSize->first);
		obs_data_set_int(resolution, "y", savedCanvasSize->second);
		obs_data_set_obj(saveData, "resolution", resolution);
	}

	SceneItemPairs *pairs = SceneItemPairs::instance();
	// Without dual output there are no pairs to keep: no array at all.
	if (OBSDataArrayAutoRelease itemMaps = pairs->saveSceneitemMaps())
		obs_data_set_array(saveData, "sceneitemMaps", itemMaps);
	{
		// Qt and libobs JSON types do not convert directly, so the templates travel as compact
		// text, wrapped in an object because obs_data needs one at the root.
		QJsonObject holder{{"chatTemplate", VTOChatTemplateDataHelper::instance().getCustomTemplates()}};
		const QByteArray text = QJsonDocument(holder).toJson(QJsonDocument::Compact);
		OBSDataAutoRelease chat = obs_data_create_from_json(text.constData());
		obs_data_set_obj(saveData, "chatTemplate", chat);
	}
	obs_data_set_bool(saveData, "fromSceneTemplate", fromSceneTemplate);
	OBSDataArrayAutoRelease verticalItems = pairs->saveVerticalItemsInfo();
	obs_data_set_array(saveData, "verticalSceneitemsInfo", verticalItems);

	OBSDataAutoRelease written = obs_data_create();
	if (collectionKeptKeys) {
		// The file's own keys first; all the save writes replaces them.
		obs_data_apply(written, collectionKeptKeys);
		// Only an enabled virtual camera discards the kept entry; when it is off, saveData has no
		// such key and the file's own entry passes through.
		if (vcamEnabled)
			obs_data_erase(written, "virtual-camera");
	}
	obs_data_apply(written, saveData);
	if (vto_is_dual_output_on()) {
		// The dual output entry is a second full snapshot: saveData is copied, then its sources
		// and groups are replaced by the wider lists. The kept keys are not repeated in it, and
		// the top level arrays stay as they were.
		OBSDataAutoRelease dual = obs_data_create();
		obs_data_apply(dual, saveData);
		OBSDataArrayAutoRelease allSources = save_filtered(audioSources, false, true);
		OBSDataArrayAutoRelease allGroups = save_filtered(audioSources, true, true);
		obs_data_set_array(dual, "sources", allSources);
		obs_data_set_array(dual, "groups", allGroups);
		obs_data_set_obj(written, "dualOutput", dual);
	}

	// The text belongs to written, so it has to be used before that object changes or is released.
	const char *json = obs_data_get_json(written);
	const bool ok = json && write_collection_file(file, json);
	if (ok)
		++collectionWrites;
	else
		blog(LOG_ERROR, "Could not save scene data to %s", file);

	blog(LOG_INFO, "----------- finish save sources");
	// Integer division drops the fraction: 500.9 ms becomes 500 and is not reported, while 501 ms
	// is.
	const uint64_t ms = (os_gettime_ns() - start) / 1000000;
	if (ms > 500) {
		const std::string text = std::to_string(ms);
		const vto_log_fields_t fields{{"SaveCollectionDuration", text.c_str()}};
		vto_logex(false, VTO_LOG_INFO, k_module, __FILE__, __LINE__, fields, 1, "OBSBasic::Save take %llu ms",
			  static_cast<unsigned long long>(ms));
	}
	return ok;
}
