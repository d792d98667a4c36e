/*
 * Turns start and stop events into a count of running outputs and answers only when that count
 * leaves or reaches zero. change and forget update the session map and the count under the mutex,
 * then activityMoved compares the result with the activity last answered.
 */
#include "running-outputs.hpp"

std::optional<bool> RunningOutputs::change(const void *output, int step)
{
	if (!output || step == 0)
		return std::nullopt;
	std::lock_guard lock(mutex);
	Session &session = sessions[output];
	const bool wasRunning = session.running();
	const bool start = step > 0;
	if (start ? session.started : session.stopped)
		session = Session();
	(start ? session.started : session.stopped) = true;
	// Adds the difference this event made: +1 for a start, -1 for its stop, 0 for a repeated
	// start. A stop that comes before its start gives 0 both times, and the completed session is
	// erased.
	running += int(session.running()) - int(wasRunning);
	if (session.started && session.stopped)
		sessions.erase(output);
	return activityMoved();
}

std::optional<bool> RunningOutputs::forget(const void *output)
{
	std::lock_guard lock(mutex);
	auto found = sessions.find(output);
	if (found == sessions.end())
		return std::nullopt;
	if (found->second.running())
		running--;
	sessions.erase(found);
	return activityMoved();
}

int RunningOutputs::count() const
{
	std::lock_guard lock(mutex);
	return running;
}

// Needs the mutex held by the caller.
std::optional<bool> RunningOutputs::activityMoved()
{
	const bool now = running > 0;
	if (now == active)
		return std::nullopt;
	active = now;
	return now;
}

std::string RunningOutputs::checkConsistency() const
{
	std::lock_guard lock(mutex);
	int counted = 0;
	for (const auto &[output, session] : sessions) {
		if (!session.started && !session.stopped)
			return "an output has an empty session";
		if (session.started && session.stopped)
			return "a complete session is still kept";
		counted += session.running() ? 1 : 0;
	}
	if (counted != running)
		return "count " + std::to_string(running) + " but " + std::to_string(counted) + " running sessions";
	if (active != (running > 0))
		return std::string("activity ") + (active ? "on" : "off") + " with count " + std::to_string(running);
	return {};
}
