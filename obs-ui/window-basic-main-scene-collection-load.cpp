/*
 * Loads a scene collection file into the engine and the main window. Load reads the file or its
 * backup, tells the user about damage and makes a default scene when there are no sources;
 * otherwise LoadData clears what is open and rebuilds it. That order matters: transitions and
 * audio devices come before the sources, scene order and current scene after them, and preview,
 * virtual camera and canvas size last. Saves are deferred meanwhile, so a half-loaded state is not
 * written. Data that the engine would lose, from newer files or unknown keys, is put aside for the
 * next save.
 */
#include "app-access.hpp"
#include "window-basic-main.hpp"

#include "scene-item-pairs.hpp"

#include "frontend-api/OBSFrontendCallbacks.h"
#include "log/log-wrappers.hpp"
#include "message-boxes.hpp"
#include "mixer-mute-control.hpp"
#include "obs-app.hpp"
#include "scene-collection-file.hpp"
#include "scene-collection-texts.hpp"
#include "scene-list.hpp"
#include "source-tree.hpp"
#include "virtual-template/VTOChatTemplateDataHelper.h"
#include "window-main-frame.hpp"

#include <libobs-vto/collection-io.h>
#include <obs-compat/obs-compat.h>

#include <util/platform.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char *k_scene_module = "main/scene";

// Callers rule out the type without monitoring first, so what is not "monitor only" is both.
const char *monitoring_text(obs_monitoring_type type)
{
	return type == OBS_MONITORING_TYPE_MONITOR_ONLY ? "monitor only" : "monitor and output";
}

void log_filter(obs_source_t *, obs_source_t *filter, void *param)
{
	// The parameter points to the nesting depth; four spaces per level, so depth 2 indents by
	// eight.
	const int depth = *static_cast<int *>(param);
	const std::string indent(static_cast<size_t>(depth) * 4, ' ');
	blog(LOG_INFO, "%s- filter: '%s' (%s)", indent.c_str(), obs_source_get_name(filter), obs_source_get_id(filter));
}

void log_filters(obs_source_t *source, int depth)
{
	// The address of the local depth is enough, as the enumeration ends before this function
	// returns.
	obs_source_enum_filters(source, log_filter, &depth);
}

bool log_scene_item(obs_scene_t *, obs_sceneitem_t *item, void *param)
{
	const int depth = *static_cast<int *>(param);
	const std::string indent(static_cast<size_t>(depth) * 4, ' ');
	obs_source_t *source = obs_sceneitem_get_source(item);
	blog(LOG_INFO, "%s- source: '%s' (%s)", indent.c_str(), obs_source_get_name(source), obs_source_get_id(source));
	const obs_monitoring_type monitoring = obs_source_get_monitoring_type(source);
	if (monitoring != OBS_MONITORING_TYPE_NONE)
		blog(LOG_INFO, "    %s- monitoring: %s", indent.c_str(), monitoring_text(monitoring));
	log_filters(source, depth + 1);
	// An item can have one transition for showing and one for hiding; either may be absent.
	for (bool show : {true, false}) {
		obs_source_t *transition = obs_sceneitem_get_transition(item, show);
		if (transition)
			blog(LOG_INFO, "    %s- %s: '%s' (%s)", indent.c_str(), show ? "show" : "hide",
			     obs_source_get_name(transition), obs_source_get_id(transition));
	}
	if (obs_sceneitem_is_group(item)) {
		int inner = depth + 1;
		// Group members go through this same function one level deeper, with their filters and
		// transitions.
		obs_sceneitem_group_enum_items(item, log_scene_item, &inner);
	}
	return true;
}

// Returns the object attached to the data, made and attached when missing, so what a caller writes
// into it ends up in the data. The caller holds a reference of its own.
OBSDataAutoRelease private_settings_of(obs_data_t *data)
{
	OBSDataAutoRelease priv = obs_data_get_obj(data, "private_settings");
	if (!priv) {
		priv = obs_data_create();
		obs_data_set_obj(data, "private_settings", priv);
	}
	return priv;
}

// What libobs 29 would drop from a newer file goes where it keeps it: the
// top-level UUID into the private settings (obs_source_get_uuid reads it
// there), the audio tracks of a source whose type is not here (libobs keeps
// them only for audio types), and each item's crop to bounds. The save puts
// them back.
void adopt_newer_fields(obs_data_t *data)
{
	const char *uuid = obs_data_get_string(data, "uuid");
	if (uuid && *uuid) {
		OBSDataAutoRelease priv = private_settings_of(data);
		obs_data_set_string(priv, "vto_uuid", uuid);
	}
	// The type libobs creates: the versioned one where the file names it.
	const char *type = obs_data_get_string(data, "versioned_id");
	if (!type || !*type)
		type = obs_data_get_string(data, "id");
	// A type without a display name is not registered here. The tracks are kept only when the file
	// really states them, so a default is not recorded as a choice.
	if (type && *type && !obs_source_get_display_name(type) && obs_data_has_user_value(data, "mixers")) {
		OBSDataAutoRelease priv = private_settings_of(data);
		obs_data_set_int(priv, k_kept_mixers_key, obs_data_get_int(data, "mixers"));
	}

	const char *id = obs_data_get_string(data, "id");
	// Just scenes and groups hold items. For other sources settings and items stay null and the
	// count is 0.
	const bool scene = id && (std::strcmp(id, "scene") == 0 || std::strcmp(id, "group") == 0);
	OBSDataAutoRelease settings = scene ? obs_data_get_obj(data, "settings") : nullptr;
	OBSDataArrayAutoRelease items = settings ? obs_data_get_array(settings, "items") : nullptr;
	const size_t itemCount = obs_data_array_count(items);
	for (size_t i = 0; i < itemCount; ++i) {
		OBSDataAutoRelease item = obs_data_array_item(items, i);
		// An item without the field is left alone, so that the kept key also tells that the file
		// had it.
		if (!obs_data_has_user_value(item, "bounds_crop"))
			continue;
		OBSDataAutoRelease priv = private_settings_of(item);
		obs_data_set_bool(priv, k_kept_bounds_crop_key, obs_data_get_bool(item, "bounds_crop"));
	}

	OBSDataArrayAutoRelease filters = obs_data_get_array(data, "filters");
	const size_t filterCount = obs_data_array_count(filters);
	for (size_t i = 0; i < filterCount; ++i) {
		OBSDataAutoRelease filter = obs_data_array_item(filters, i);
		// Saved filters are source data themselves, with uuid, type and perhaps filters of their
		// own, so the same steps apply.
		adopt_newer_fields(filter);
	}
}

// The array hands out references to its own objects, so the changes land in the data that is
// loaded next.
void adopt_newer_fields(obs_data_array_t *sources)
{
	const size_t count = obs_data_array_count(sources);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease data = obs_data_array_item(sources, i);
		adopt_newer_fields(data);
	}
}

// A long load lets the window answer about once a frame rather than after
// every source: each turn also polls the display server.
constexpr uint64_t k_load_turn_ns = 16'000'000;

// Passed to both load callbacks. The list of missing files is a plain pointer that LoadData must
// pass on or destroy at its end, while the sources in check are held by reference until they have
// been looked at.
struct LoadState {
	OBSBasic *window;
	obs_missing_files_t *missing;
	std::vector<OBSSource> check;
	uint64_t lastTurnNs = os_gettime_ns();
};

void source_loaded(void *param, obs_source_t *source)
{
	auto *state = static_cast<LoadState *>(param);
	const char *id = obs_source_get_id(source);
	const bool unregistered = !obs_source_get_display_name(id);
	// Candidates are gathered and not removed here, because the load is still working through its
	// list. They are sources of an unregistered type with the disposable flag and those with the
	// id below; other unregistered ones stay, with a warning.
	if ((unregistered && (obs_source_get_flags(source) & k_disposable_source_flag)) ||
	    (id && std::strcmp(id, "velto_zibbo_sponsor") == 0))
		state->check.emplace_back(source);
	else if (unregistered)
		blog(LOG_WARNING, "Source '%s' of type '%s' is kept with its data: its plug-in is not loaded",
		     obs_source_get_name(source), id ? id : "");
}

void source_finished(void *param, obs_source_t *source)
{
	auto *state = static_cast<LoadState *>(param);
	obs_missing_files_t *files = obs_source_get_missing_files(source);
	obs_missing_files_append(state->missing, files);
	// The list of a single source belongs to this function and is destroyed once its entries are
	// in the common one.
	obs_missing_files_destroy(files);
	const uint64_t now = os_gettime_ns();
	// Ten milliseconds after the last turn nothing is done; at twenty the window gets its turn.
	if (now - state->lastTurnNs < k_load_turn_ns)
		return;
	// User input is held back so that nobody clicks in a collection that is half loaded. Timers
	// and posted events still run, so other code of the window can be entered here.
	QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 100);
	// The clock is read again, so the time spent on events does not count towards the next turn.
	state->lastTurnNs = os_gettime_ns();
}

// Loads the device stored under the key and puts it on the output channel. With no data under
// either key, or a source that cannot be created, the channel is left as it is.
void load_audio_device(const char *key, int channel, obs_data_t *parent, VTOMixerOrderHelper &mixer)
{
	OBSDataAutoRelease data = obs_data_get_obj(parent, key);
	if (!data) {
		// Files written before the key was fixed used the translated text.
		const std::string translated = collection_text(key);
		data = obs_data_get_obj(parent, translated.c_str());
	}
	if (!data)
		return;
	adopt_newer_fields(data);
	OBSSourceAutoRelease source = obs_load_source(data);
	if (!source)
		return;
	mixer.insertSource("", obs_source_get_uuid(source), obs_source_get_name(source));
	// The flag is added to those the source has, which a plain assignment would wipe out.
	obs_source_set_flags(source, obs_source_get_flags(source) | k_audio_device_flag);
	// The channel holds its own reference, so the local one may be released on return.
	obs_set_output_source(channel, source);

	blog(LOG_INFO, "[Loaded global audio device]: '%s'", obs_source_get_name(source));
	log_filters(source, 1);
	const obs_monitoring_type monitoring = obs_source_get_monitoring_type(source);
	if (monitoring != OBS_MONITORING_TYPE_NONE)
		blog(LOG_INFO, "    - monitoring: %s", monitoring_text(monitoring));
}

// Read by the studio, and left out of a save on purpose when it has none of
// them: never put back from the file.
constexpr const char *k_dropped_top_level_keys[] = {"resolution", "sceneitemMaps", "vertical_preview_locked",
						    "dualOutput", "all_muted"};

// Always written whole by the save, from the engine: a copy kept of them
// would be every source of the collection once more, only to be replaced.
constexpr const char *k_rewritten_top_level_keys[] = {"sources", "groups"};

// Everything else of the file's top level; the save writes over what it
// handles itself.
OBSDataAutoRelease kept_top_level_keys(obs_data_t *file)
{
	// Null stands for a file that could not be read; there is nothing to keep.
	if (!file)
		return nullptr;
	// Out of the file while it is copied, then back.
	std::vector<std::pair<const char *, OBSDataArrayAutoRelease>> aside;
	for (const char *key : k_rewritten_top_level_keys) {
		OBSDataArrayAutoRelease array = obs_data_get_array(file, key);
		if (!array)
			continue;
		// Between this erase and the loop that sets the arrays again, the vector holds them. They
		// have to go back, since the load reads the sources from this same object.
		obs_data_erase(file, key);
		aside.emplace_back(key, std::move(array));
	}
	OBSDataAutoRelease kept = obs_data_create();
	obs_data_apply(kept, file);
	for (const auto &[key, array] : aside)
		obs_data_set_array(file, key, array);
	// Erased from the copy alone, so the load still finds them in the file. With "sources",
	// "name", "foo" and "resolution" in the file, "name" and "foo" are kept.
	for (const char *key : k_dropped_top_level_keys)
		obs_data_erase(kept, key);
	return kept;
}

// Returns a reference the caller has to release, or null for an empty or unknown name. A source
// that has the name but is not a scene is released and counts as not found.
obs_source_t *find_scene(const char *name)
{
	if (!name || !*name)
		return nullptr;
	obs_source_t *source = obs_get_source_by_name(name);
	if (source && !obs_scene_from_source(source)) {
		obs_source_release(source);
		return nullptr;
	}
	return source;
}

} // namespace

// Opens the file as the current collection, reports what went wrong with it, and ends in a default
// scene or in LoadData. With dualOutputOff the file's top level is loaded even if it holds dual
// output data.
void OBSBasic::Load(const char *file, bool dualOutputOff)
{
	SaveDeferral deferral(this);
	// Cleared first, so that a file without a resolution does not inherit the canvas size of the
	// one before.
	savedCanvasSize.reset();
	collectionFile = file ? file : "";

	CollectionFileRead read = read_collection_file(collectionFile);
	// Set anew on each load: holds the path while the file cannot be read, and is emptied as soon
	// as a load can read its file.
	unreadableCollectionFile = read.unreadable.empty() ? std::string() : collectionFile;
	// Tested before damage, because both can be reported at once and then the message about the
	// unreadable file is the one shown, with the damage added to the log. A backup used merely
	// because the file is missing is logged without a dialog.
	if (!read.unreadable.empty()) {
		const QString title = QString::fromStdString(
			collection_text_or("SceneCollection.Unreadable.Title", "Scene collection cannot be read"));
		QString text = QString::fromStdString(
			read.fromBackup ? collection_text_or(
						  "SceneCollection.Unreadable.Backup",
						  "The scene collection file %1 cannot be read (%2). Its last backup "
						  "was loaded instead. Nothing is saved over the file or its backup "
						  "while this collection is open: make the file readable, then open "
						  "the collection again.")
					: collection_text_or(
						  "SceneCollection.Unreadable.NoBackup",
						  "The scene collection file %1 cannot be read (%2) and has no usable "
						  "backup. A new scene was created. Nothing is saved over the file or "
						  "its backup while this collection is open: make the file readable, "
						  "then open the collection again."));
		// Both values go in with one call, so a "%2" inside the path is not taken for the second
		// placeholder.
		text = text.arg(QString::fromStdString(read.unreadable),
				QString::fromLocal8Bit(std::strerror(read.unreadableError)));
		blog(LOG_WARNING, "Scene collection '%s' cannot be read (%s); it is not saved until it can be",
		     read.unreadable.c_str(), std::strerror(read.unreadableError));
		if (read.damaged)
			blog(LOG_WARNING, "Scene collection '%s' is damaged (kept as '%s')", collectionFile.c_str(),
			     read.damagedCopy.c_str());
		alert_warning(this, title, text);
	} else if (read.damaged) {
		const QString title = QString::fromStdString(
			collection_text_or("SceneCollection.Damaged.Title", "Scene collection damaged"));
		QString text = QString::fromStdString(
			read.fromBackup
				? collection_text_or("SceneCollection.Damaged.Backup",
						     "The scene collection file %1 could not be read. Its last backup "
						     "was loaded instead; the damaged file was kept as %2.")
				: collection_text_or(
					  "SceneCollection.Damaged.NoBackup",
					  "The scene collection file %1 could not be read and has no usable "
					  "backup. A new scene was created; the damaged file was kept as %2."));
		text = text.arg(QString::fromStdString(collectionFile), QString::fromStdString(read.damagedCopy));
		blog(LOG_WARNING, "Scene collection '%s' is damaged (kept as '%s'); %s", collectionFile.c_str(),
		     read.damagedCopy.c_str(), read.fromBackup ? "its backup is loaded" : "there is no usable backup");
		alert_warning(this, title, text);
	} else if (read.fromBackup) {
		blog(LOG_WARNING, "Scene collection '%s' is missing; its backup is loaded", collectionFile.c_str());
	}

	// Taken from the whole file, before a dual output part may be chosen below, so unknown keys of
	// the outer level are kept in that case too.
	collectionKeptKeys = kept_top_level_keys(read.data);
	OBSDataArrayAutoRelease sources = read.data ? obs_data_get_array(read.data, "sources") : nullptr;
	// A missing file, one without usable data and one with an empty source list all end in a
	// default scene.
	if (!read.data || obs_data_array_count(sources) == 0) {
		// Ended here because the new collection is to be saved a few lines below.
		deferral.end();
		blog(LOG_INFO, "No scene file found, creating default scene");
		// A collection made anew has no My Theme of the one loaded before.
		VTOChatTemplateDataHelper::instance().setCustomTemplates({});
		CreateDefaultScene(true);
		SaveProject();
		// Comes after the save, so that the new collection can be listed.
		InitSceneCollections();
		return;
	}

	// Where the file has a "dualOutput" object and it is wanted, that object takes the place of
	// the whole file for LoadData. The reference lives until LoadData returns.
	OBSDataAutoRelease dual = dualOutputOff ? nullptr : obs_data_get_obj(read.data, "dualOutput");
	// LoadData defers saving itself until it has dispatched its events.
	deferral.end();
	LoadData(dual ? dual.Get() : read.data.Get(), collectionFile.c_str());
}

// Replaces what is open with the given data. The file path serves for the file key in the settings
// and for the log; nothing is read from it here.
void OBSBasic::LoadData(obs_data_t *data, const char *file)
{
	// Keeps the data alive while events run during the load, whatever happens to other references.
	OBSData hold = data;
	SaveDeferral deferral(this);
	ClearSceneData();
	// Sources that outlive the clearing would mix with the new ones, so the load stops and the
	// main frame is closed. The deferral is kept rather than ended, because what is in memory now
	// is not a complete collection.
	if (clearingFailed) {
		deferral.keep();
		alert_critical(this, QString::fromStdString(collection_text("SourceLeak.Title")),
			       QString::fromStdString(collection_text("SourceLeak.Text")));
		if (QWidget *frame = MainFrame())
			frame->close();
		return;
	}
	CreateDefaultTransitions();
	// Delivers what the clearing has posted before new objects are made, so late events do not
	// meet the new collection.
	QCoreApplication::sendPostedEvents();

	{
		// The data crosses from libobs to Qt as JSON text. Without the key an empty array is set,
		// which also removes the templates of the previous collection.
		OBSDataAutoRelease chat = obs_data_get_obj(data, "chatTemplate");
		const char *json = chat ? obs_data_get_json(chat) : nullptr;
		const QJsonObject holder = QJsonDocument::fromJson(json ? json : "{}").object();
		VTOChatTemplateDataHelper::instance().setCustomTemplates(holder.value("chatTemplate").toArray());
	}

	// Plug-ins always get an object, also from a file written without one.
	OBSDataAutoRelease modules = obs_data_get_obj(data, "modules");
	if (!modules)
		modules = obs_data_create();
	// Plug-ins see their data before the sources exist, and again in onLoad near the end, with the
	// same object.
	if (api)
		api->onPreload(modules);
	// The extra reference is for collectionModuleData; the local holder releases its own on
	// return.
	obs_data_addref(modules);
	collectionModuleData = modules.Get();
	mixerOrder.load(data);

	OBSDataArrayAutoRelease sceneOrder = obs_data_get_array(data, "scene_order");
	OBSDataArrayAutoRelease sources = obs_data_get_array(data, "sources");
	OBSDataArrayAutoRelease groups = obs_data_get_array(data, "groups");
	OBSDataArrayAutoRelease transitions = obs_data_get_array(data, "transitions");
	const std::string sceneName = obs_data_get_string(data, "current_scene");
	const std::string programName = obs_data_get_string(data, "current_program_scene");
	// A missing key reads as 0, and so 0 becomes 300 milliseconds.
	int duration = static_cast<int>(obs_data_get_int(data, "transition_duration"));
	if (!duration)
		duration = 300;
	// libobs answers "" for a missing key, never null.
	const char *transitionName = obs_data_get_string(data, "current_transition");
	// Asks whether the key is present, as the text alone does not tell a missing key from an empty
	// one.
	if (!obs_data_has_user_value(data, "current_transition") && defaultFadeTransition)
		transitionName = obs_source_get_name(defaultFadeTransition);

	if (config_t *global = global_config()) {
		const char *current = config_get_string(global, "Basic", "SceneCollection");
		// The default covers a file without a name, the check below one with an empty name. Either
		// way the configured name stays in use.
		obs_data_set_default_string(data, "name", current ? current : "");
		const char *name = obs_data_get_string(data, "name");
		if (!name || !*name)
			name = current ? current : "";
		config_set_string(global, "Basic", "SceneCollection", name);
		// Only the last extension is cut off: "a.b.json" gives the key "a.b".
		set_collection_file_setting(global,
					    QFileInfo(QString::fromUtf8(file)).completeBaseName().toUtf8().constData());
	}

	OBSMixerMuteControl *muteControl = mixer_mute_control();
	// Read before the sources are loaded and applied after they exist.
	const bool allMutedStored = muteControl && muteControl->loadAllMuted(data);
	// Channels count from 1 and the keys from 0, so channel 1 uses the first key and channel 6 the
	// sixth.
	for (int channel = 1; channel <= 6; ++channel)
		load_audio_device(k_audio_device_keys[channel - 1], channel, data, mixerOrder);

	// Groups go last: their items refer to sources of the array.
	OBSDataArrayAutoRelease all = obs_data_array_create();
	if (sources)
		obs_data_array_push_back_array(all, sources);
	if (groups)
		obs_data_array_push_back_array(all, groups);
	// Has to precede the load, which creates the sources from this data and drops what it does not
	// know.
	adopt_newer_fields(all);

	// Stays set until the scene events near the end have been sent, so code run by them can tell
	// that a load is under way.
	loadingCollection = true;
	blog(LOG_INFO, "----------- prepare load sources");
	LoadState state{this, obs_missing_files_create(), {}};
	const uint64_t start = os_gettime_ns();
	mixerOrder.setLoadingSources(true);
	vto_load_sources(all, source_loaded, source_finished, &state);
	mixerOrder.setLoadingSources(false);
	const uint64_t end = os_gettime_ns();

	// Without a main frame interface this counts as the first showing.
	const bool firstShow = !mainFrameApi() || mainFrameApi()->isFirstShow();
	for (const OBSSource &source : state.check) {
		const char *id = obs_source_get_id(source);
		// On the first showing a source with this id stays; the other candidates are removed.
		if (id && std::strcmp(id, "velto_zibbo_sponsor") == 0 && firstShow)
			continue;
		obs_source_remove(source);
	}
	// Removing just marks a source. Dropping these references lets it be destroyed now, before
	// scenes and mixer are set up.
	state.check.clear();

	blog(LOG_INFO, "------------- finish load sources");
	{
		// Whole seconds, cut off: 2,900,000,000 nanoseconds are 2900 milliseconds and give 2.
		const unsigned seconds = static_cast<unsigned>((end - start) / 1000000 / 1000);
		const std::string fileName = QFileInfo(QString::fromUtf8(file)).fileName().toStdString();
		const std::string secondsText = std::to_string(seconds) + " seconds";
		// The fields point into the two strings above, which therefore have to live until the log
		// call is done.
		const vto_log_fields_t fields{{"loadSceneDuration", secondsText.c_str()},
					      {"collection_name", fileName.c_str()}};
		vto_logex(false, VTO_LOG_INFO, k_scene_module, __FILE__, __LINE__, fields, 2,
			  "obs_load_sources take %u seconds for %s", seconds, fileName.c_str());
	}

	if (OBSSceneList *list = SceneList()) {
		if (transitions)
			list->LoadTransitions(
				transitions,
				defaultCutTransition ? defaultCutTransition.Get() : defaultFadeTransition.Get(),
				duration, transitionName, [&](obs_source_t *transition) {
					// Transitions are loaded apart from the sources, so their missing files are
					// added to the common list here.
					obs_missing_files_t *files = obs_source_get_missing_files(transition);
					obs_missing_files_append(state.missing, files);
					obs_missing_files_destroy(files);
				});
		else
			list->setTransitionDuration(duration);
		// Looked up after the loading, so a transition from the file can be found. An unknown name
		// leaves the selection alone.
		if (obs_source_t *chosen = list->findTransition(transitionName))
			list->SetTransition(chosen);
	}
	// The scenes must exist before they can be put in order.
	if (sceneOrder)
		LoadSceneListOrder(sceneOrder);
	if (muteControl)
		muteControl->applyAllMuted(data, allMutedStored);

	recentSourceColors = obs_data_get_obj(data, "source_recent_color_config");
	if (!recentSourceColors)
		recentSourceColors = obs_data_create();

	{
		SceneItemPairs *pairs = SceneItemPairs::instance();
		// Pairs refer to scene items, so they are read once the sources are loaded.
		pairs->loadSceneitemMaps(data);
		OBSDataArrayAutoRelease verticalItems = obs_data_get_array(data, "verticalSceneitemsInfo");
		pairs->loadVerticalItemsInfo(verticalItems);
	}

	// The current scene is found in three steps: by the stored name, then the first scene of the
	// list, then the first scene of the engine that is not a group.
	OBSSourceAutoRelease current = find_scene(sceneName.c_str());

	if (!current && SceneList()) {
		const std::string first = SceneList()->getFirstSceneName();
		current = find_scene(first.c_str());
	}
	OBSSourceAutoRelease program = find_scene(programName.c_str());
	if (!current) {
		obs_enum_scenes(
			[](void *param, obs_source_t *source) {
				// A group cannot be the current scene; true goes on to the next one.
				if (obs_source_is_group(source))
					return true;
				*static_cast<obs_source_t **>(param) = obs_source_get_ref(source);
				return false;
			},
			&current);
	}
	loadingScene = true;
	if (current)
		SetCurrentScene(current.Get(), true);
	loadingScene = false;
	const char *currentUuid = current ? obs_source_get_uuid(current) : nullptr;
	// The mixer order is kept by scene uuid, so without one the strips stay unsorted and a warning
	// is logged.
	if (currentUuid && *currentUuid)
		mixerOrder.sortVolControls(currentUuid, volumeControls);
	else
		log_warn(false, "main/main-menu", __FILE__, __LINE__,
			 "The current scene is empty or scene uuid is NULL, the audio mixer orders maybe wrong.");
	AddStripsToMixer();
	// A collection without its program scene shows the current one live.
	if (!program && current)
		program = obs_source_get_ref(current);
	if (program) {
		// A weak reference is stored, so the program scene can still be destroyed when it is
		// removed elsewhere.
		OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(program);
		programScene = weak.Get();
		// The teardown emptied the live side of studio mode.
		if (IsPreviewProgramMode())
			TransitionToScene(OBSSource(program.Get()), true);
	}

	// Projectors are reopened only when the user's setting asks for it. The main window is
	// activated afterwards, as the new windows may have taken the focus.
	if (config_t *global = global_config(); global && config_get_bool(global, "BasicWindow", "SaveProjectors")) {
		if (OBSDataArrayAutoRelease projectors = obs_data_get_array(data, "saved_projectors")) {
			LoadSavedProjectors(projectors);
			OpenSavedProjectors();
			activateWindow();
		}
	}

	// Missing keys read as false or 0. The values are applied together below, once all of them are
	// set.
	previewLocked = obs_data_get_bool(data, "preview_locked");
	previewScalingEnabled = obs_data_get_bool(data, "scaling_enabled");
	previewScalingLevel = static_cast<int>(obs_data_get_int(data, "scaling_level"));
	previewScrollX = static_cast<float>(obs_data_get_double(data, "scaling_off_x"));
	previewScrollY = static_cast<float>(obs_data_get_double(data, "scaling_off_y"));
	verticalPreviewLocked = obs_data_get_bool(data, "vertical_preview_locked");
	ApplyPreviewState();

	if (vcamEnabled) {
		OBSDataAutoRelease vcam = obs_data_get_obj(data, "virtual-camera");
		// The newer key goes first, then the older one, and last "internal", where 0 gives 3, 1
		// gives 4 and other values give 0. A file with just "internal" set to 1 thus ends as 4,
		// and one with none of the keys as 3.
		int type = static_cast<int>(obs_data_get_int(vcam, "type2"));
		if (type == 0)
			type = static_cast<int>(obs_data_get_int(vcam, "type"));
		if (type == 0) {
			const int internal = static_cast<int>(obs_data_get_int(vcam, "internal"));
			type = internal == 0 ? 3 : internal == 1 ? 4 : 0;
		}
		virtualCamConfig.type = static_cast<VCamOutputKind>(type);
		virtualCamConfig.scene = obs_data_get_string(vcam, "scene");
		virtualCamConfig.source = obs_data_get_string(vcam, "source");
	}

	OBSDataAutoRelease resolution = obs_data_get_obj(data, "resolution");
	// Half a size is of no use: with x or y missing, savedCanvasSize stays empty as Load left it.
	if (resolution && obs_data_has_user_value(resolution, "x") && obs_data_has_user_value(resolution, "y"))
		savedCanvasSize = std::make_pair(static_cast<int>(obs_data_get_int(resolution, "x")),
						 static_cast<int>(obs_data_get_int(resolution, "y")));
	// The plug-ins are called once sources, scenes and preview are in place.
	if (api)
		api->onLoad(modules);
	checkSceneTemplateSourceUpdate(data);

	LogScenes();
	// The list made for this load is handed to the dialog, or destroyed here when the check is
	// turned off.
	if (!App() || !App()->IsMissingFilesCheckDisabled())
		ShowMissingFilesDialog(state.missing);
	else
		obs_missing_files_destroy(state.missing);
	AddPreviewDrawCallback();

	deferral.end();
	OnEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	OnEvent(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
	// Cleared after both events, but before the scene displays are made.
	loadingCollection = false;
	if (OBSSceneList *list = SceneList()) {
		list->createSceneDisplays();
		list->ensureCurrentItemVisible();
		list->StartRefreshThumbnailTimer();
	}
}

// Collects the stored names in order and hands them to the scene list; an empty array changes
// nothing.
void OBSBasic::LoadSceneListOrder(obs_data_array_t *array)
{
	std::vector<std::string> names;
	const size_t count = obs_data_array_count(array);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease entry = obs_data_array_item(array, i);
		names.emplace_back(obs_data_get_string(entry, "name"));
	}
	// A list that does not name every scene once leaves the order of creation.
	if (SceneList() && !names.empty())
		SceneList()->setSceneOrder(names);
}

// Writes the loaded scenes to the log as a tree: scenes at the margin, their items and filters
// indented by four spaces, and group members one level further.
void OBSBasic::LogScenes()
{
	blog(LOG_INFO, "------------------------------------------------");
	blog(LOG_INFO, "Loaded scenes:");
	if (OBSSceneList *list = SceneList()) {
		// The list's own references: a search by name is one pass over
		// every source of the collection for each scene.
		for (const OBSSource &source : list->getSceneSources()) {
			blog(LOG_INFO, "- scene '%s':", obs_source_get_name(source));
			int depth = 1;
			obs_scene_enum_items(obs_scene_from_source(source), log_scene_item, &depth);
			log_filters(source, 1);
		}
	}
	blog(LOG_INFO, "------------------------------------------------");
}
