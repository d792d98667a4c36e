#pragma once
// Lines logged again and again (an engine error at every frame, several of
// them in turn) are counted instead of written each time. A line is keyed by
// its module, level, personal flag, censored message and fields; within a
// window from its first copy the first few copies are written and later ones
// only counted. One record states the count once the window ends: at the
// line's next copy after it, when the window's time is up (a thread of the
// filter's own), when the line leaves the bounded set of lines followed, and
// when the log closes.

#include "log-record.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vto::journal {

class RepeatFilter {
public:
	using Clock = std::chrono::steady_clock;
	using ClockFunction = Clock::time_point (*)();

	struct Limits {
		std::chrono::milliseconds window{std::chrono::seconds(60)};
		// Copies written per window.
		unsigned written = 10;
		// Lines followed at once, and the bytes their keys hold.
		size_t maxKeys = 256;
		size_t maxBytes = 256 * 1024;
	};
	// A line longer than this is never counted: always written.
	static constexpr size_t kMaxKeyBytes = 8 * 1024;

	static RepeatFilter &instance();

	// Whether the record is written; a count whose window ended is written
	// first. The caller writes the record when told to.
	bool admit(const RecordSource &source, const std::string &message, const Json &fields);
	// Writes the count of every window still open, and forgets the lines.
	void flushAll();

	void resetForTesting();
	void setLimitsForTesting(const Limits &limits);
	// Null: the steady clock.
	void setClockForTesting(ClockFunction now);
	size_t keysForTesting();
	size_t bytesForTesting();

private:
	struct Line {
		std::string key;
		std::string module;
		size_t messageBegin = 0;
		size_t messageSize = 0;
		vto_log_level_t level = VTO_LOG_INFO;
		bool personal = false;
		bool repeating = false;
		Clock::time_point start;
		Clock::time_point last;
		uint64_t seen = 0;
		uint64_t counted = 0;
		size_t bytes() const;
	};
	using Lines = std::list<Line>;

	RepeatFilter() = default;
	Clock::time_point now() const;
	Lines &listOf(const Line &line) { return line.repeating ? repeating_ : once_; }
	void eraseLocked(Lines::iterator line);
	void makeRoomLocked(size_t bytes);
	// Writes the line's count, if any, and clears it.
	void writeCountLocked(Line &line);
	void countLocked(Line &line);
	void sweepLocked(Clock::time_point now);
	void flusherLoop();

	std::mutex mutex_;
	Limits limits_;
	ClockFunction clock_ = nullptr;
	// Lines seen once in their window and lines seen again, each oldest
	// first: a line that repeats is given up only when no single one is
	// left, so a stream of distinct lines never pushes a flood out.
	Lines once_;
	Lines repeating_;
	std::unordered_map<std::string_view, Lines::iterator> index_;
	size_t bytes_ = 0;
	// Lines with a count not yet written.
	size_t pending_ = 0;
	bool flusherStarted_ = false;
	std::condition_variable wake_;
};

} // namespace vto::journal
