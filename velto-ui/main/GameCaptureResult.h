#pragma once
// What one game-capture source went through in a run, reported when the
// main window goes. Filled from libobs threads.

#include <mutex>
#include <string>
#include <vector>

struct GameCaptureResult {
	struct Event {
		std::string name;
		bool captured = false;
	};

	struct Summary {
		std::string sourceName;
		std::string sourceId;
		std::string executable;
		std::string version;
		std::string title;
		// "game captured" once any event captured, else the last event's
		// name, "UnDefine error" without events.
		std::string result;
	};

	void addEvent(std::string name, bool captured)
	{
		std::lock_guard lock(mutex);
		events.push_back({std::move(name), captured});
	}

	Summary summary() const
	{
		std::lock_guard lock(mutex);
		Summary s{sourceName, sourceId, executable, version, title, {}};
		for (const Event &e : events)
			if (e.captured)
				s.result = "game captured";
		if (s.result.empty())
			s.result = events.empty() ? "UnDefine error" : events.back().name;
		return s;
	}

	// TODO(VTOBasic game capture): filled from the game-capture sources' events
	std::string sourceName;
	std::string sourceId;
	std::string executable;
	std::string version;
	std::string title;

private:
	mutable std::mutex mutex;
	std::vector<Event> events;
};
