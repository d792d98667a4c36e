#pragma once
// The order of the mixer's strips per scene, by source uuid. New sources are
// placed once, by name; the user's drags reorder; libobs' scene and audio
// source signals keep the lists current. Saved as "mixer_order".

#include <obs.hpp>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class VolControl;

struct MixerOrderItem {
	std::string name;
	std::string uuid;
	bool operator==(const MixerOrderItem &other) const = default;
};

class VTOMixerOrderHelper {
public:
	// Set by the main window on the global audio devices.
	static constexpr uint32_t GlobalDeviceFlag = 8;

	VTOMixerOrderHelper();
	~VTOMixerOrderHelper();
	VTOMixerOrderHelper(const VTOMixerOrderHelper &) = delete;
	VTOMixerOrderHelper &operator=(const VTOMixerOrderHelper &) = delete;

	// An empty scene uuid registers a global device for every scene.
	void insertSource(const std::string &sceneUuid, const std::string &sourceUuid, const std::string &name);
	// The strips of the scene's list first, in list order; the rest behind.
	void sortVolControls(const std::string &sceneUuid, std::vector<VolControl *> &strips) const;
	// The order the user dragged; a longer one than the list is dropped.
	void updateOrder(const std::string &sceneUuid, std::vector<MixerOrderItem> items);
	void load(obs_data_t *collection);
	// Around libobs' load of a collection's sources: each scene of it gets
	// its list when loaded, under the uuid of the file, rather than one under
	// a uuid of its own first. One made in the load and never loaded gets
	// its list at the end.
	void setLoadingSources(bool loading);
	void save(obs_data_t *collection) const;
	// Sources given new uuids: their lists and entries follow them.
	void renameUuids(const std::map<std::string, std::string> &renamed);

	std::vector<MixerOrderItem> order(const std::string &sceneUuid) const;
	bool hasOrder(const std::string &sceneUuid) const;
	bool isKnown(const std::string &sourceUuid) const;
	std::vector<std::string> sceneUuids() const;

private:
	static void onSourceCreated(void *data, calldata_t *params);
	static void onSourceLoaded(void *data, calldata_t *params);
	static void onSourceRemoved(void *data, calldata_t *params);
	static void onSourceRenamed(void *data, calldata_t *params);
	static void onSourceDestroyed(void *data, calldata_t *params);

	void connectSignals();
	void disconnectSignals();
	void addScene(const std::string &sceneUuid);
	void removeScene(const std::string &sceneUuid);
	void removeSource(const std::string &sourceUuid, bool global);
	void renameSource(const std::string &sourceUuid, const std::string &name, bool global);
	static void place(std::vector<MixerOrderItem> &list, const MixerOrderItem &item);

	std::map<std::string, std::vector<MixerOrderItem>> sceneOrders;
	std::set<std::string> knownSources;
	signal_handler_t *signalHandler = nullptr;
	mutable std::recursive_mutex orderMutex;
	std::map<std::string, MixerOrderItem> globalSources;
	// libobs 29 keeps the uuid in private settings, which a loaded scene
	// only gets after "source_create": the list made then is moved on load.
	std::map<obs_source_t *, std::string> createdScenes;
	bool loadingSources = false;
};
