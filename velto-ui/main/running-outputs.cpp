#include "running-outputs.hpp"

int RunningOutputs::change(const void *output, int step)
{
	if (!output || step == 0)
		return 0;
	std::lock_guard lock(mutex);
	Session &session = sessions[output];
	const bool wasRunning = session.running();
	const bool start = step > 0;
	if (start ? session.started : session.stopped)
		session = Session();
	(start ? session.started : session.stopped) = true;
	const int share = int(session.running()) - int(wasRunning);
	running += share;
	if (session.started && session.stopped)
		sessions.erase(output);
	return share;
}

int RunningOutputs::forget(const void *output)
{
	std::lock_guard lock(mutex);
	auto found = sessions.find(output);
	if (found == sessions.end())
		return 0;
	const int share = found->second.running() ? -1 : 0;
	running += share;
	sessions.erase(found);
	return share;
}

int RunningOutputs::count() const
{
	std::lock_guard lock(mutex);
	return running;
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
	return {};
}
