/*
 * Reports all scenes and the flagged audio devices as indented JSON, to the log and on request to
 * a string. dump() walks the scenes and then the sources through libobs callbacks, which write
 * into local objects passed as the data pointer. Each source becomes an object with its mixer,
 * settings and filters, under a key made of name, id and address. The stop flag is read before the
 * scene walk and after it; a dump stopped there logs nothing and leaves the output string
 * untouched.
 */
#include "VTOInfoCollector.h"

#include "log/log-wrappers.hpp"

#include <host-api/source-info.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <mutex>

namespace {

constexpr const char *k_info_module = "main/info-collector";
constexpr const char *k_info_separator = "------------------------------------------------";
// Set by the main window on the sources bound to the output's channels.
constexpr uint32_t k_info_audio_device_flag = 8;

// Guards the hook, which one thread may replace while another is in dump().
std::mutex g_info_hook_mutex;
std::function<void()> g_info_hook;

QString info_text(const char *text)
{
	return QString::fromUtf8(text ? text : "");
}

QString info_address(const void *address)
{
	return QString::asprintf("%p", address);
}

// The address keeps sources with equal names apart. A source placed twice in one scene gives the
// same key both times, so it appears once.
QString info_item_key(obs_source_t *source)
{
	return info_text(obs_source_get_name(source)) + " (" + info_text(obs_source_get_id(source)) + " : " +
	       info_address(source) + " )";
}

QJsonObject info_json_object(const std::string &json)
{
	// Text that does not parse, or is not an object at the top level, gives an empty object.
	return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

QJsonArray info_filter_list(obs_source_t *source)
{
	QJsonArray list;
	obs_source_enum_filters(
		source,
		[](obs_source_t *, obs_source_t *filter, void *data) {
			const QString key = info_text(obs_source_get_name(filter)) + " ( " +
					    info_text(obs_source_get_id(filter)) + " : " + info_address(filter) + " )";
			QJsonObject element;
			// obs_source_get_settings() adds a reference, released at the end of the callback. The
			// JSON text belongs to these settings, so it is used before then.
			OBSDataAutoRelease settings = obs_source_get_settings(filter);
			const char *json = settings ? obs_data_get_json(settings) : nullptr;
			if (json) {
				// libobs leaves default values out of this JSON, so an untouched filter yields
				// "{}"; the replacement text makes that visible in the report.
				const std::string text =
					std::strcmp(json, "{}") == 0 ? "{\n \"props\" : \"default value\" \n}" : json;
				element.insert(key, info_json_object(text));
			}
			// Appended even without settings, so the list's size equals the number of filters
			// visited.
			static_cast<QJsonArray *>(data)->append(element);
		},
		&list);
	return list;
}

bool info_filter_is_rnnoise(obs_source_t *filter)
{
	const char *id = obs_source_get_id(filter);
	if (!id)
		return false;
	if (std::strcmp(id, "noise_suppress_filter_rnnoise") == 0)
		return true;
	// Debian's suppressor carries the method as a setting.
	if (std::strcmp(id, "noise_suppress_filter_v2") != 0)
		return false;
	// This filter id covers several methods, so only the "method" setting tells whether it is
	// RNNoise.
	OBSDataAutoRelease settings = obs_source_get_settings(filter);
	return settings && std::strcmp(obs_data_get_string(settings, "method"), "rnnoise") == 0;
}

QJsonObject info_mixer(obs_source_t *source)
{
	QJsonObject mixer;
	mixer.insert("mute", obs_source_muted(source));
	const obs_monitoring_type monitoring = obs_source_get_monitoring_type(source);
	mixer.insert("monitoring", monitoring == OBS_MONITORING_TYPE_NONE           ? "none"
				   : monitoring == OBS_MONITORING_TYPE_MONITOR_ONLY ? "monitor only"
										    : "monitor and output");

	// A temporary fader converts the source's volume to decibels and to a slider position; both
	// are read before it is destroyed.
	obs_fader_t *fader = obs_fader_create(OBS_FADER_LOG);
	obs_fader_attach_source(fader, source);
	float db = obs_fader_get_db(fader);
	const float deflection = obs_fader_get_deflection(fader);
	obs_fader_destroy(fader);
	if (db == 0.0f)
		db = 0.0f; // no "-0.0 dB"
	// Anything below -96 dB is written as "-inf dB", while -96 itself stays a number. For example,
	// -12.34 gives "-12.3 dB", and a deflection of 0.756 gives "76%".
	mixer.insert("volume", db < -96.0f ? QStringLiteral("-inf dB") : QString::number(db, 'f', 1) + " dB");
	mixer.insert("volume_percent", QString::number(double(deflection) * 100.0, 'f', 0) + "%");

	if (vto_source_support_rnnoise(obs_source_get_id(source))) {
		// Stays "off" when there is no such filter; with several, the last one visited decides.
		QString state = "off";
		obs_source_enum_filters(
			source,
			[](obs_source_t *, obs_source_t *filter, void *data) {
				if (info_filter_is_rnnoise(filter))
					*static_cast<QString *>(data) = obs_source_enabled(filter) ? "on" : "off";
			},
			&state);
		mixer.insert("RNNoise", state);
	}
	// Scaled to a whole number, with the fraction cut off: 0.5 becomes 50.
	mixer.insert("balance", int(obs_source_get_balance_value(source) * 100.0f));
	return mixer;
}

// Sections that do not apply are left out, so a source without audio, settings or filters gives an
// empty object.
QJsonObject info_source(obs_source_t *source)
{
	QJsonObject info;
	if (obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO)
		info.insert("mixer", info_mixer(source));
	const QJsonObject props = info_json_object(vto_get_source_setting(source));
	if (!props.isEmpty())
		info.insert("props", props);
	if (obs_source_filter_count(source) > 0) {
		const QJsonArray filters = info_filter_list(source);
		info.insert(QStringLiteral("filter[%1]").arg(filters.size()), filters);
	}
	return info;
}

bool info_add_item(obs_scene_t *, obs_sceneitem_t *item, void *data)
{
	auto *object = static_cast<QJsonObject *>(data);
	obs_source_t *source = obs_sceneitem_get_source(item);
	// A group's entry holds its items, gathered by this same callback into an object of their own.
	if (obs_sceneitem_is_group(item)) {
		QJsonObject group;
		obs_sceneitem_group_enum_items(item, info_add_item, &group);
		object->insert(info_item_key(source), group);
	} else {
		object->insert(info_item_key(source), info_source(source));
	}
	// Returning true keeps the enumeration going; false would end it early.
	return true;
}

// The scene callback gets a single data pointer, so the marks it reads and the object it fills
// travel together.
struct InfoScenesWalk {
	const VTOInfoScenes *marks;
	QJsonObject scenes;
};

// An unset weak reference marks no scene. The comparison needs no strong reference, so it does not
// keep a scene alive.
bool info_marks(const OBSWeakSource &weak, obs_source_t *source)
{
	return weak && obs_weak_source_references_source(weak, source);
}

} // namespace

void VTOInfoCollector::setDumpHookForTesting(std::function<void()> hook)
{
	std::lock_guard lock(g_info_hook_mutex);
	g_info_hook = std::move(hook);
}

void VTOInfoCollector::dump(const std::string &message, const VTOInfoScenes &scenes, QString *output,
			    const std::atomic<bool> *stop)
{
	std::function<void()> hook;
	{
		// The hook is copied under the lock and called outside it, so it may take long or set
		// another hook without a deadlock.
		std::lock_guard lock(g_info_hook_mutex);
		hook = g_info_hook;
	}
	if (hook)
		hook();
	// Read after the hook, so a stop requested while the hook ran takes effect before any scene is
	// visited.
	if (stop && stop->load())
		return;

	InfoScenesWalk walk{&scenes, {}};
	obs_enum_scenes(
		[](void *data, obs_source_t *source) {
			auto *walked = static_cast<InfoScenesWalk *>(data);
			obs_scene_t *scene = obs_scene_from_source(source);
			if (!scene)
				return true;
			QJsonObject object;
			obs_scene_enum_items(scene, info_add_item, &object);
			if (obs_source_filter_count(source) > 0) {
				const QJsonArray filters = info_filter_list(source);
				object.insert(QStringLiteral("filter[%1]").arg(filters.size()), filters);
			}
			// Counted before "info" is added but after the filter entry: three different items
			// plus filters give "[4]".
			const qsizetype count = object.size();
			QJsonObject info;
			info.insert("active", obs_source_active(source));
			info.insert("liveScene", info_marks(walked->marks->live, source));
			info.insert("editScene", info_marks(walked->marks->edit, source));
			object.insert("info", info);
			walked->scenes.insert(info_text(obs_source_get_name(source)) + " ( scene : " +
						      info_address(source) + " )[" + QString::number(count) + "]",
					      object);
			return true;
		},
		&walk);
	if (stop && stop->load())
		return;

	QJsonObject devices;
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			if (source && (obs_source_get_flags(source) & k_info_audio_device_flag))
				static_cast<QJsonObject *>(data)->insert(info_item_key(source), info_source(source));
			return true;
		},
		&devices);

	// QJsonObject orders its keys, so the report follows key order and not the order of scenes or
	// items in libobs.
	QJsonObject root;
	root.insert(QStringLiteral("scenes[%1]").arg(walk.scenes.size()), walk.scenes);
	// The scenes entry is written even when empty, as "scenes[0]"; the devices entry appears only
	// when there are some.
	if (!devices.isEmpty())
		root.insert(QStringLiteral("audio devices[%1]").arg(devices.size()), devices);
	const QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Indented);

	log_info(false, k_info_module, __FILE__, __LINE__, k_info_separator);
	// Settings carry file paths, addresses and other user data.
	log_ex(true, VTO_LOG_INFO, k_info_module, __FILE__, __LINE__, {{"TraceMsg", message.c_str()}},
	       "[TRACE-MSG] %s Msg: %s", message.c_str(), json.constData());
	log_info(false, k_info_module, __FILE__, __LINE__, k_info_separator);
	if (output)
		*output = QString::fromUtf8(json);
}
