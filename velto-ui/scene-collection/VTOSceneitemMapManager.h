#pragma once
// Pairs each horizontal scene item with its vertical-canvas twin: the record
// of the pairs, the lookups over it, the pass that finds and makes missing
// twins, and the pairs' share of the collection file. UI thread only.

#include "scene-item-pairs.hpp"

#include <obs.hpp>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class VTOSceneitemMapManager final : public SceneItemPairs {
	Q_OBJECT

public:
	// Inner key: item key of the horizontal item; value: id of its twin.
	using ItemMap = QMap<QString, int64_t>;
	// Outer key: name of the scene or group source that holds the pair.
	using SceneItemMaps = QMap<QString, ItemMap>;

	// One member of a pair met by the pass whose partner is not recorded.
	struct PendingRelation {
		QString sceneName;
		OBSScene scene;
		int64_t horId = 0;
		int64_t verId = 0;
		OBSSceneItem horItem;
		OBSSceneItem verItem;
	};
	// By uuid.
	using PendingMap = std::map<QString, PendingRelation>;

	static VTOSceneitemMapManager *instance();

	// "<id>-<uuid>", or empty when the id is 0 or the uuid empty.
	static QString makeItemKey(int64_t id, const QString &uuid);
	// Split at the first minus sign; a text that is no number reads as 0.
	static std::pair<int64_t, QString> parseItemKey(const QString &key);

	// ---- lookups ----
	OBSSceneItem getMappedSceneItem(obs_sceneitem_t *item) const override;
	OBSSceneItem getSelectedMappedSceneItem(obs_sceneitem_t *item) const override;
	OBSSceneItem getTwinSceneItem(obs_sceneitem_t *item) const override;
	OBSSceneItem getHorizontalSceneItem(obs_sceneitem_t *verItem) const override;
	// A copy: the item's settings may be rewritten after the call.
	QString getReferenceSceneName(obs_sceneitem_t *item) const;
	bool hasReferenceSceneName(obs_sceneitem_t *item) const override;
	int64_t findMappedId(const QString &sceneName, int64_t id, const QString &uuid) const;
	// (twin id, twin), (-1, null) without a record, (-2, null) when the
	// recorded twin is not in the scene.
	std::pair<int64_t, OBSSceneItem> findMappedItemInScene(const QString &sceneName, obs_source_t *sceneSource,
							       int64_t id, const QString &uuid) const;

	// ---- map maintenance ----
	void setItemMapping(const QString &sceneName, const QString &uuid, int64_t horId, int64_t verId);
	void removeItemMapping(const QString &sceneName, int64_t horId, const QString &uuid);
	void removeSceneEntry(const QString &sceneName) override;
	void mergeItemMappings(const SceneItemMaps &maps);
	const SceneItemMaps &itemMaps() const { return itemMaps_; }

	void addReferenceScene(const QString &name, obs_scene_t *scene);
	// Forgets the reference scene, removing its items and its source.
	void removeReferenceScene(const QString &name) override;
	// The reference scenes shown by the scene's items go.
	void removeReferencesOfScene(obs_scene_t *scene) override;
	// A copied scene's group twins get reference scenes of their own on the
	// next pass.
	void clearReferenceSceneNames(obs_scene_t *scene) override;
	// Before an item is deleted (keepTwin false) or a group ungrouped (true):
	// its twin and its pairing go; an ungrouped group keeps its children's.
	void groupItemsWithDualOutput(obs_sceneitem_t *item, bool keepTwin) override;
	const std::map<QString, OBSScene> &referenceScenes() const { return referenceScenes_; }

	// ---- upkeep on edits (VTOSceneitemMapManager-upkeep.cpp) ----
	// Grouping: the listed items' pairings move from one holder's entry to
	// the new group's.
	void moveItemMappings(const QString &fromName, const QString &toName,
			      const QList<OBSSceneItem> &items) override;
	// A drop's order list with each twin placed next to its item; the
	// affected entries of the pairs are rebuilt.
	std::vector<obs_sceneitem_order_info>
	reorderWithTwins(obs_scene_t *scene, const std::vector<obs_sceneitem_order_info> &order) override;
	// A scene or group got a new name.
	void renameScene(obs_source_t *source, const QString &oldName, const QString &newName) override;
	// Binds a reference scene to the scenes that show it.
	void bindReferenceScene(obs_scene_t *scene);
	// bindReferenceScene for every recorded reference scene.
	void updateMappedScenes();
	OBSData verticalItemInfo(const QString &uuid) const;
	bool hasVerticalItemsInfo() const { return !verticalItemsInfo_.empty(); }

	// ---- stored state ----
	// Null while dual output is off (the caller then stores no array).
	obs_data_array_t *saveSceneitemMaps() const override;
	obs_data_array_t *saveVerticalItemsInfo() override;
	void loadSceneitemMaps(obs_data_t *collection) override;
	// Replaces what an earlier collection left.
	void loadVerticalItemsInfo(obs_data_array_t *records) override;
	void loadItemHotkeys(obs_data_t *info, obs_sceneitem_t *item) const;
	void saveItemHotkeys(obs_data_t *info, obs_sceneitem_t *item) const;

	// Before new scene data is loaded: pairs, reference scenes and saved
	// states of the collection being left go.
	void clear() override;

	// ---- the pairing pass ----
	void refreshCurrentSceneMapping() override;
	void refreshAllScenesMapping();
	void refreshSceneMapping(obs_scene_t *scene, PendingMap &pending);
	std::pair<int64_t, OBSSceneItem> duplicateSceneItem(obs_scene_t *scene, obs_sceneitem_t *horItem);
	// (group source name, reference scene name, reference scene)
	std::tuple<QString, QString, OBSScene> createReferenceScene(obs_sceneitem_t *item);
	OBSSceneItem duplicateMappedGroupItem(const QString &groupName, const QString &referenceName,
					      const QString &sceneName, obs_scene_t *parent, obs_scene_t *reference,
					      obs_sceneitem_t *groupItem, obs_sceneitem_t *existingTwin);
	void mapGroupChildren(obs_sceneitem_t *groupItem, obs_scene_t *scene);
	void resolvePendingRelations(PendingMap &pending);

	// Every recorded pair whose twin is present joins two items with the
	// same uuid, one horizontal and one vertical; empty when consistent.
	QString checkConsistency() const;

	// The front-end events of the dual-output switch (26 on, 27 off).
	static void onFrontendEvent(int event, const QVariantList &parameters, void *data);
	// Registers onFrontendEvent once a callbacks table exists.
	void registerFrontendEvents();

private:
	VTOSceneitemMapManager();
	~VTOSceneitemMapManager() override;

	QString mappingSceneName(obs_sceneitem_t *item) const;
	static OBSSceneAutoRelease currentScene();
	void recordPendingRelation(PendingMap &pending, const QString &sceneName, obs_scene_t *scene,
				   const QString &uuid, int kind, int64_t id, obs_sceneitem_t *horItem,
				   obs_sceneitem_t *verItem);
	void putIntoGroup(obs_sceneitem_t *group, obs_sceneitem_t *twin, obs_scene_t *hotkeyScene);

	SceneItemMaps itemMaps_;
	std::map<QString, OBSScene> referenceScenes_;
	std::map<QString, OBSData> verticalItemsInfo_;
	bool eventsRegistered_ = false;
	// The main window's table it is registered in: each window has its own.
	const void *eventsTable_ = nullptr;
};
