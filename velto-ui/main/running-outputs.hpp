#pragma once
// The count of running outputs, which tells the studio whether it sends
// anything out. Safe to call from any thread.

#include <map>
#include <mutex>
#include <optional>
#include <string>

// An output counts once per session, from its start to its stop in
// whichever order the two arrive: a refused connection raises "stop" on the
// output's thread while "starting" may still be on its way on the thread
// that started it. libobs begins a session only after the previous one has
// ended, so a start or a stop already seen in the current session opens the
// next one.
class RunningOutputs {
public:
	// step: +1 a start, -1 a stop. Answers the new activity when the count
	// moves between zero and more.
	std::optional<bool> change(const void *output, int step);
	// The output is followed no longer: released, or its start failed.
	std::optional<bool> forget(const void *output);
	int count() const;
	// Empty when the count, the activity and the sessions agree; otherwise
	// what disagrees.
	std::string checkConsistency() const;

private:
	struct Session {
		bool started = false;
		bool stopped = false;
		bool running() const { return started && !stopped; }
	};
	std::optional<bool> activityMoved();

	mutable std::mutex mutex;
	// Sessions not yet complete, by output.
	std::map<const void *, Session> sessions;
	int running = 0;
	bool active = false;
};
