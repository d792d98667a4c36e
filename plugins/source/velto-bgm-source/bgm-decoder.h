#pragma once
// Decodes one song at a time on a thread of its own and hands its audio to
// the source in real time. Commands only leave a request under the lock; the
// thread takes a copy of it and never calls back while holding its lock.

#include <libobs-vto/media-open.h>

#include <obs.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class BgmDecoder {
public:
	enum class End { Finished, Failed };
	// On the decoder's thread, for the song of that token only.
	using Started = std::function<void(uint64_t token)>;
	using Ended = std::function<void(uint64_t token, End end)>;
	// Fetching a song from the network begins (true) and ends (false).
	using Loading = std::function<void(uint64_t token, bool begins)>;

	BgmDecoder(obs_source_t *source, Started started, Ended ended, Loading loading = {});
	~BgmDecoder();

	// Plays address from its start, replacing whatever plays.
	void play(const std::string &address, uint64_t token);
	void stop();
	void setPaused(bool paused);
	void seek(int64_t ms);

	int64_t timeMs() const { return position.load(); }
	int64_t durationMs() const { return length.load(); }

private:
	struct Request {
		std::string address;
		uint64_t token = 0;
	};
	enum class Outcome { Finished, Failed, Replaced };

	void run();
	Outcome playOne(const Request &request);
	bool interruptedLocked() const { return quit || pending; }

	obs_source_t *source;
	Started started;
	Ended ended;
	Loading loading;

	std::mutex mutex;
	std::condition_variable wake;
	bool quit = false;
	bool pending = false;
	bool paused = false;
	int64_t seekTo = -1;
	Request next;
	std::shared_ptr<vto::media::Deadline> deadline;

	std::atomic<int64_t> position{0};
	std::atomic<int64_t> length{0};
	std::thread thread;
};
