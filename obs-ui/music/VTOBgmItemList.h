#pragma once
// The background-music items of the current scene, as the music list keeps
// them. Main thread only.

#include <obs.hpp>

#include <QString>

#include <vector>

class VTOBgmItemList {
public:
	static VTOBgmItemList &instance();
	static constexpr const char *sourceId = "velto_bgm_source";

	// Items of other source types are ignored.
	void AddBgmItem(obs_sceneitem_t *item);
	void RenameBgmSourceName(obs_sceneitem_t *item, const QString &newName, const QString &prevName);
	// The item of that source name, or null.
	obs_sceneitem_t *findBgmItemByName(const QString &name) const;
	void clearBgmItems();
	size_t count() const { return items.size(); }

private:
	struct Entry {
		OBSSceneItem item;
		QString name;
	};
	std::vector<Entry> items;
};
