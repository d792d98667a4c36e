/*
 * Reads a JSON policy into a configuration, builds a private scene from it and switches that scene
 * on an output channel. The constructor makes the image sources and lays them out; start() then
 * either shows the scene for good or starts a thread that alternates showing and hiding until
 * stopThread(). The configuration is shared with the caller, and its image path does not come from
 * the JSON, so it must be set before a VTOWatermark is constructed. `mutex` guards the image
 * sources, while `threadMutex` belongs to the schedule and its stop signal.
 */
#include "VTOWatermark.h"

#include <libobs-vto/vertical-canvas.h>

#include <nlohmann/json.hpp>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

using nlohmann::json;

// A missing or non-object member yields a shared empty object, so lookups can be nested without
// checks. The result refers into the given object, which must outlive it.
const json &watermark_member(const json &object, const char *key)
{
	static const json empty = json::object();
	if (!object.is_object())
		return empty;
	const auto it = object.find(key);
	return it != object.end() && it->is_object() ? *it : empty;
}

const json &watermark_required(const json &object, const char *key)
{
	// at() throws with a text naming the missing key.
	return object.at(key);
}

// Booleans count as 1 or 0, fractions are cut towards zero (2500.9 gives 2500), and values outside
// the int32 range are clamped, since converting them directly would be undefined.
int32_t watermark_int(const json &object, const char *key)
{
	const json &value = watermark_required(object, key);
	if (value.is_boolean())
		return value.get<bool>() ? 1 : 0;
	if (!value.is_number())
		throw std::runtime_error(std::string("\"") + key + "\" is not a number");
	const double number = std::trunc(value.get<double>());
	return int32_t(std::clamp(number, double(INT32_MIN), double(INT32_MAX)));
}

float watermark_float(const json &object, const char *key)
{
	const json &value = watermark_required(object, key);
	if (!value.is_number())
		throw std::runtime_error(std::string("\"") + key + "\" is not a number");
	return value.get<float>();
}

std::string watermark_text(const json &object, const char *key)
{
	const json &value = watermark_required(object, key);
	if (!value.is_string())
		throw std::runtime_error(std::string("\"") + key + "\" is not a text");
	return value.get<std::string>();
}

uint32_t watermark_corner(const std::string &word)
{
	if (word == "left")
		return VTOWatermarkConfig::Left;
	if (word == "right")
		return VTOWatermarkConfig::Right;
	if (word == "top")
		return VTOWatermarkConfig::Top;
	if (word == "bottom")
		return VTOWatermarkConfig::Bottom;
	// Any other word, such as "center", sets no bit, and the layout then measures from the left or
	// top edge.
	return 0;
}

WatermarkTransition watermark_transition(const std::string &word)
{
	if (word == "fade")
		return WatermarkTransition::Fade;
	if (word == "swipe")
		return WatermarkTransition::Swipe;
	if (word == "slide")
		return WatermarkTransition::Slide;
	return WatermarkTransition::None;
}

// A schedule never waits a negative time: the thread would spin.
int32_t watermark_duration(int32_t ms)
{
	return std::max(ms, 0);
}

std::string quoted_path(const std::string &path)
{
	std::string out = "\"";
	for (char c : path) {
		if (c == '"' || c == '\\')
			out += '\\';
		out += c;
	}
	return out + "\"";
}

} // namespace

VTOWatermarkConfig::VTOWatermarkConfig(const std::string &policyJson, const std::string &channelKey, Log log)
	: log(std::move(log))
{
	// Fields are assigned as they are read, so the order matters: a periodic policy without
	// "startUpMs" keeps its transition and animationMs, but the remaining times, the paddings and
	// the alignment stay at their defaults.
	try {
		const json policy = json::parse(policyJson);
		const json &channel = watermark_member(watermark_member(policy, "policy"), channelKey.c_str());
		const json &resource = watermark_member(channel, "resource");
		std::string schema = "none";
		if (channel.contains("schema"))
			schema = watermark_text(channel, "schema");
		if (schema == "periodic") {
			const json &periodic = watermark_member(watermark_member(policy, "schemas"), "periodic");
			transition = watermark_transition(watermark_text(periodic, "transition"));
			animationMs = watermark_int(periodic, "animationMs");
			startUpMs = watermark_duration(watermark_int(periodic, "startUpMs"));
			intervalMs = watermark_duration(watermark_int(periodic, "intervalMs"));
			periodicMs = watermark_duration(watermark_int(periodic, "periodicMs"));
		}
		paddingH = watermark_float(resource, "paddingH");
		paddingV = watermark_float(resource, "paddingV");
		alignment = watermark_corner(watermark_text(resource, "alignmentH"));
		alignment |= watermark_corner(watermark_text(resource, "alignmentV"));
	} catch (const std::exception &error) {
		message(std::string("[watermark] Failed to parse config json: ") + error.what());
	}
	message("[watermark] Create watermark with config json: " + policyJson + " channel: " + channelKey);
}

void VTOWatermarkConfig::message(const std::string &text) const
{
	if (log)
		log(text);
}

// The image source reference is taken over from the caller, while the scene item gets a reference
// of its own.
VTOWatermarkSource::VTOWatermarkSource(obs_source_t *source, obs_sceneitem_t *item, bool vertical)
	: imageSource(source), sceneItem(item), vertical(vertical)
{
}

VTOWatermarkSource::~VTOWatermarkSource()
{
	remove();
}

// Clearing both members makes a second call harmless, which matters because clear() calls this and
// the destructor calls it again.
void VTOWatermarkSource::remove()
{
	if (sceneItem)
		obs_sceneitem_remove(sceneItem);
	if (imageSource)
		obs_source_remove(imageSource);
	sceneItem = nullptr;
	imageSource = nullptr;
}

VTOWatermark::VTOWatermark(std::shared_ptr<VTOWatermarkConfig> shared) : config(std::move(shared))
{
	static const char *const name = "vto_watermark";
	watermarkScene = obs_scene_create_private(name);
	if (!watermarkScene) {
		config->message(std::string("[watermark] Failed to create private scene: ") + name);
		return;
	}
	createImageSource(false);
	if (vto_is_dual_output_on())
		createImageSource(true);
}

// clear() has to join the schedule first: destroying a std::thread that is still joinable ends the
// program.
VTOWatermark::~VTOWatermark()
{
	clear();
}

void VTOWatermark::createImageSource(bool forVertical)
{
	if (config->path.empty())
		return;
	const std::string path = QString::fromStdWString(config->path).toStdString();
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "file", path.c_str());
	obs_source_t *image = obs_source_create_private("image_source", "", settings);
	if (!image) {
		config->message("[watermark] Failed to create image source: " + quoted_path(path));
		return;
	}
	obs_sceneitem_t *item =
		forVertical ? vto_vertical_scene_add(watermarkScene, image) : obs_scene_add(watermarkScene, image);
	// Stored even when the scene refused the item, so that clear() still removes the image source.
	auto source = std::make_shared<VTOWatermarkSource>(image, item, forVertical);
	std::lock_guard lock(mutex);
	(forVertical ? vertical : horizontal) = source;
	if (!item)
		return;
	// Called with `mutex` held, so layoutSource() must not use the locking getters; the mutex is
	// not recursive.
	layoutSource(*source);
	// With a showing time of 0 the schedule would hide the image at once, so 10 seconds are used.
	// The shared configuration itself is changed.
	if (config->periodicMs == 0)
		config->periodicMs = 10000;
}

void VTOWatermark::layoutSource(const VTOWatermarkSource &source) const
{
	obs_sceneitem_t *item = source.item();
	if (!item)
		return;
	const float w = float(obs_source_get_width(source.source()));
	const float h = float(obs_source_get_height(source.source()));
	vec2 bounds = {};
	// Each branch scales to a height of 48 or 96 and caps the width; beyond the cap the image is
	// squeezed. A height of 480 gets 96 even when wide: 960x480 becomes 192x96, where the general
	// rule would give 96x48. At height 240, a width of 2400 would give 480 and is capped at 390.
	// With height 0 the bounds stay zero until a later layout finds a real size.
	if (h == 240.0f) {
		bounds = {std::min(0.2f * w, 390.0f), 48.0f};
	} else if (h == 480.0f) {
		bounds = {std::min(0.2f * w, 192.0f), 96.0f};
	} else if (h > 0.0f && w > h) {
		bounds = {std::min(48.0f / h * w, 48.0f / h * 1950.0f), 48.0f};
	} else if (h > 0.0f) {
		bounds = {std::min(96.0f / h * w, 96.0f / h * 960.0f), 96.0f};
	}
	obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_STRETCH);
	obs_sceneitem_set_bounds(item, &bounds);

	float canvasW = 0.0f;
	float canvasH = 0.0f;
	if (source.isVertical()) {
		obs_source_t *sceneSource = obs_scene_get_source(watermarkScene);
		canvasW = float(vto_source_get_vertical_width(sceneSource));
		canvasH = float(vto_source_get_vertical_height(sceneSource));
	} else {
		obs_video_info ovi = {};
		if (obs_get_video_info(&ovi)) {
			canvasW = float(ovi.base_width);
			canvasH = float(ovi.base_height);
		}
	}
	// The position is the item's top-left corner. On a 1920x1080 canvas, bounds of 200x48 and
	// paddings of 20 at the bottom right give 1700, 1012. There the sign of a padding is dropped,
	// so -20 gives the same place; at the left and top it is used as it stands.
	vec2 pos = {config->paddingH, config->paddingV};
	if (config->alignment & VTOWatermarkConfig::Right)
		pos.x = canvasW - bounds.x - std::fabs(config->paddingH);
	if (config->alignment & VTOWatermarkConfig::Bottom)
		pos.y = canvasH - bounds.y - std::fabs(config->paddingV);
	obs_sceneitem_set_pos(item, &pos);
}

void VTOWatermark::updateLayout()
{
	std::lock_guard lock(mutex);
	for (const auto &source : {horizontal, vertical})
		if (source)
			layoutSource(*source);
}

std::shared_ptr<VTOWatermarkConfig> VTOWatermark::getConfig() const
{
	std::lock_guard lock(mutex);
	return config;
}

std::shared_ptr<VTOWatermarkSource> VTOWatermark::horizontalSource() const
{
	std::lock_guard lock(mutex);
	return horizontal;
}

std::shared_ptr<VTOWatermarkSource> VTOWatermark::verticalSource() const
{
	std::lock_guard lock(mutex);
	return vertical;
}

void VTOWatermark::showOnChannel(bool show) const
{
	if (watermarkScene)
		obs_set_output_source(config->outputChannel, show ? obs_scene_get_source(watermarkScene) : nullptr);
}

void VTOWatermark::start()
{
	// A schedule already started is left alone; after stopThread() has joined it, start() can be
	// called again.
	if (thread.joinable())
		return;
	if (config->intervalMs == 0) {
		updateLayout();
		showOnChannel(true);
		return;
	}
	// Must be set before the thread exists, or the loop could see false and end at once.
	running = true;
	thread = std::thread([this] { runSchedule(); });
}

// With startUpMs 5000, periodicMs 10000 and intervalMs 60000 the image appears at 5 s, goes at 15
// s and returns at 75 s. Each wait ends early when `running` turns false, and the predicate keeps
// a spurious wake-up from shortening it.
void VTOWatermark::runSchedule()
{
	using std::chrono::milliseconds;
	std::unique_lock lock(threadMutex);
	const auto stopped = [this] { return !running; };
	if (config->startUpMs > 0)
		wake.wait_for(lock, milliseconds(config->startUpMs), stopped);
	while (running) {
		showOnChannel(true);
		if (running && config->periodicMs > 0)
			wake.wait_for(lock, milliseconds(config->periodicMs), stopped);
		// Runs before the stop check, so a schedule stopped while showing still empties the
		// channel.
		showOnChannel(false);
		if (!running)
			break;
		if (config->intervalMs > 0)
			wake.wait_for(lock, milliseconds(config->intervalMs), stopped);
	}
}

void VTOWatermark::stopThread()
{
	running = false;
	{
		// The schedule holds this lock from testing `running` until it sleeps. Without it the
		// notification could fall between the two, and the join would last for the rest of the
		// wait.
		std::lock_guard lock(threadMutex);
		wake.notify_all();
	}
	if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
		thread.join();
}

void VTOWatermark::clear()
{
	// Comes first, or the schedule could put the scene back on the channel after it was emptied.
	stopThread();
	if (watermarkScene) {
		// Another overlay may have taken the channel since.
		OBSSourceAutoRelease shown = obs_get_output_source(config->outputChannel);
		if (shown == obs_scene_get_source(watermarkScene))
			obs_set_output_source(config->outputChannel, nullptr);
	}
	std::shared_ptr<VTOWatermarkSource> h, v;
	{
		// The pointers are swapped out under the lock, so the getters return null from here on.
		// remove() is called explicitly because a caller may still hold a copy, which would delay
		// the destructor.
		std::lock_guard lock(mutex);
		h.swap(horizontal);
		v.swap(vertical);
	}
	if (h)
		h->remove();
	if (v)
		v->remove();
	if (watermarkScene)
		obs_source_remove(obs_scene_get_source(watermarkScene));
	// Drops the last reference held here; a repeated clear() or a later showOnChannel() then finds
	// no scene and does nothing with the channel.
	watermarkScene = nullptr;
}
