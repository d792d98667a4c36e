#pragma once
// A projector to open again once a scene collection has loaded.

#include <string>

struct SavedProjectorInfo {
	int type = 0;
	int monitor = -1;
	std::string geometry;
	std::string name;
	bool alwaysOnTop = false;
	bool alwaysOnTopOverridden = false;
};
