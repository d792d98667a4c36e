#pragma once
// The watermark of a live: a private scene holding the policy's image once
// per canvas, put on an output channel above the program, always on or
// blinking on the policy's schedule (a thread of its own switches the
// channel). Built, laid out and cleared on the UI thread.

#include <obs.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

enum class WatermarkTransition : int { None = 0, Fade = 1, Swipe = 2, Slide = 3 };

// The parsed watermark policy. A policy that cannot be read whole keeps what
// was read before the fault and the defaults after it.
struct VTOWatermarkConfig {
	enum Alignment : uint32_t { Left = 1, Right = 2, Top = 4, Bottom = 8 };

	using Log = std::function<void(const std::string &message)>;
	VTOWatermarkConfig(const std::string &policyJson, const std::string &channelKey, Log log);

	void message(const std::string &text) const;

	std::wstring path;
	int32_t startUpMs = 0;
	// 0: the overlay stays on.
	int32_t intervalMs = 0;
	int32_t periodicMs = 0;
	uint32_t alignment = 0;
	float paddingH = 0.0f;
	float paddingV = 0.0f;
	uint32_t outputChannel = 32;
	// Recorded only: showing and hiding switch the channel at once.
	WatermarkTransition transition = WatermarkTransition::None;
	int32_t animationMs = 0;
	Log log;
};

// One image source of the watermark and the scene item holding it.
class VTOWatermarkSource {
public:
	VTOWatermarkSource(obs_source_t *source, obs_sceneitem_t *item, bool vertical);
	~VTOWatermarkSource();
	VTOWatermarkSource(const VTOWatermarkSource &) = delete;
	VTOWatermarkSource &operator=(const VTOWatermarkSource &) = delete;

	obs_source_t *source() const { return imageSource; }
	obs_sceneitem_t *item() const { return sceneItem; }
	bool isVertical() const { return vertical; }
	// Takes the item out of the scene and the source out of libobs.
	void remove();

private:
	OBSSourceAutoRelease imageSource;
	OBSSceneItem sceneItem;
	bool vertical;
};

class VTOWatermark {
public:
	explicit VTOWatermark(std::shared_ptr<VTOWatermarkConfig> config);
	~VTOWatermark();
	VTOWatermark(const VTOWatermark &) = delete;
	VTOWatermark &operator=(const VTOWatermark &) = delete;

	void start();
	// Sizes and places both images for the current canvases.
	void updateLayout();
	std::shared_ptr<VTOWatermarkConfig> getConfig() const;
	// Harmless when no schedule runs; never from the schedule thread.
	void stopThread();
	// Stops the schedule, empties the channel and removes what was made.
	void clear();

	obs_scene_t *scene() const { return watermarkScene; }
	std::shared_ptr<VTOWatermarkSource> horizontalSource() const;
	std::shared_ptr<VTOWatermarkSource> verticalSource() const;

private:
	void createImageSource(bool vertical);
	void layoutSource(const VTOWatermarkSource &source) const;
	void runSchedule();
	void showOnChannel(bool show) const;

	mutable std::mutex mutex;
	OBSSceneAutoRelease watermarkScene;
	std::shared_ptr<VTOWatermarkSource> horizontal;
	std::shared_ptr<VTOWatermarkSource> vertical;

	std::thread thread;
	std::atomic<bool> running{false};
	std::condition_variable wake;
	std::mutex threadMutex;

	std::shared_ptr<VTOWatermarkConfig> config;
};
