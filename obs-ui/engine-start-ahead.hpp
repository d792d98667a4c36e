#pragma once
// The engine's first audio and video reset, made on a thread of its own while
// the main window is built. Linking the graphics driver and compiling the
// engine's shaders take as long as building the window; one after the other
// they doubled the wait for the first frame. The window's own resets take
// the result when they ask for what was reset; otherwise they reset again.
// After a video reset the thread draws the displays' effects once, so that
// their first frames do not wait for the driver's shader compiles.

#include <obs.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class EngineStartAhead {
public:
	EngineStartAhead() = default;
	~EngineStartAhead();
	EngineStartAhead(const EngineStartAhead &) = delete;
	EngineStartAhead &operator=(const EngineStartAhead &) = delete;

	// Once, after obs_startup. The video is reset only when the audio was.
	void start(const obs_audio_info2 &audio, const obs_video_info &video);
	// Until the thread is over, its first draws too.
	void wait();
	// The result of the reset made ahead with these settings, once, when the
	// resets are over; nothing when none was made or it was made with
	// others. The video settings are given back as the engine adjusted them.
	std::optional<bool> takeAudio(const obs_audio_info2 &audio);
	std::optional<int> takeVideo(obs_video_info &video);

private:
	void waitForResets();

	std::thread thread;
	std::mutex mutex;
	std::condition_variable resetsOver;
	bool resetsDone = false;
	obs_audio_info2 audioInfo = {};
	obs_video_info videoInfo = {};
	obs_video_info videoAsReset = {};
	std::string graphicsModule;
	bool audioResult = false;
	int videoResult = OBS_VIDEO_FAIL;
	bool audioPending = false;
	bool videoPending = false;
};

bool same_audio_info(const obs_audio_info2 &a, const obs_audio_info2 &b);
bool same_video_info(const obs_video_info &a, const obs_video_info &b);
