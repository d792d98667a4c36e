#pragma once
// The order of the mixer's volume controls per scene, by source UUID. The
// global audio devices are kept under the empty scene UUID.

#include <obs.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

class VTOMixerOrderHelper {
public:
	struct Entry {
		std::string name;
		std::string uuid;
	};

	// Replaces the orders with the data's "mixer_order".
	void loadFromData(obs_data_t *data);
	// Writes "mixer_order" into the data.
	void saveToData(obs_data_t *data) const;
	// Appended unless the scene's order already has the uuid.
	void insertSource(const std::string &sceneUuid, const std::string &sourceUuid, const std::string &name);
	std::vector<Entry> order(const std::string &sceneUuid) const;
	void clear();

private:
	mutable std::mutex mutex;
	// Kept in the order the scenes were first met.
	std::vector<std::pair<std::string, std::vector<Entry>>> orders;
};
