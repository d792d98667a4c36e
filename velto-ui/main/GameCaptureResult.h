#pragma once
// What one game-capture source went through in a run, reported when the
// main window goes. Filled from libobs threads.

#include <util/base.h>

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

	// A name already seen is neither kept nor logged again; the flag is not compared.
	void addEvent(std::string name, bool captured)
	{
		std::lock_guard lock(mutex);
		if (hasEvent(name))
			return;
		events.push_back({name, captured});
		blog(LOG_INFO,
		     "[game-capture : %s] Event of game capture. \n    exe: %s %s\n    game_title: %s\n    event: %s",
		     sourceName.c_str(), executable.c_str(), version.c_str(), title.c_str(), name.c_str());
	}

	bool hasEvent(const std::string &name) const
	{
		std::lock_guard lock(mutex);
		for (const Event &e : events)
			if (e.name == name)
				return true;
		return false;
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

	std::string sourceName;
	std::string sourceId;
	std::string executable;
	std::string version;
	std::string title;

private:
	mutable std::recursive_mutex mutex;
	std::vector<Event> events;
};
