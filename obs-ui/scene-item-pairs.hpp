#pragma once
// The pairing of horizontal scene items with their vertical-canvas twins as
// the sources list, preview and collection code reach it. The studio keeps
// the pairs and registers them at load; a base window alone has no twins,
// and every lookup finds none. UI thread only.

#include <obs.hpp>

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

class SceneItemPairs : public QObject {
	Q_OBJECT

public:
	using Provider = SceneItemPairs *(*)();

	// The registered pairing, or the one without twins.
	static SceneItemPairs *instance()
	{
		SceneItemPairs *pairs = current;
		return pairs ? pairs : resolve();
	}
	// Asked once, on the first instance() after it.
	static void setProvider(Provider provider);

	virtual OBSSceneItem getMappedSceneItem(obs_sceneitem_t *item) const;
	virtual OBSSceneItem getSelectedMappedSceneItem(obs_sceneitem_t *item) const;
	virtual OBSSceneItem getTwinSceneItem(obs_sceneitem_t *item) const;
	virtual OBSSceneItem getHorizontalSceneItem(obs_sceneitem_t *verItem) const;
	virtual bool hasReferenceSceneName(obs_sceneitem_t *item) const;

	virtual void removeSceneEntry(const QString &sceneName);
	virtual void removeReferenceScene(const QString &name);
	virtual void removeReferencesOfScene(obs_scene_t *scene);
	virtual void clearReferenceSceneNames(obs_scene_t *scene);
	virtual void groupItemsWithDualOutput(obs_sceneitem_t *item, bool keepTwin);
	virtual void moveItemMappings(const QString &fromName, const QString &toName, const QList<OBSSceneItem> &items);
	// Without twins the order stays as given.
	virtual std::vector<obs_sceneitem_order_info>
	reorderWithTwins(obs_scene_t *scene, const std::vector<obs_sceneitem_order_info> &order);
	virtual void renameScene(obs_source_t *source, const QString &oldName, const QString &newName);

	// Null when there are no pairs to keep (the caller stores no array).
	virtual obs_data_array_t *saveSceneitemMaps() const;
	// Never null: an empty list without twins.
	virtual obs_data_array_t *saveVerticalItemsInfo();
	virtual void loadSceneitemMaps(obs_data_t *collection);
	virtual void loadVerticalItemsInfo(obs_data_array_t *records);
	virtual void clear();
	virtual void refreshCurrentSceneMapping();

signals:
	void duplicateItemSuccess(OBSSceneItem horItem, OBSSceneItem verItem);
	// Reference names of existing items were rewritten.
	void referenceNamesChanged();

protected:
	SceneItemPairs() = default;
	~SceneItemPairs() override = default;

private:
	static SceneItemPairs *resolve();
	static inline SceneItemPairs *current = nullptr;
};
