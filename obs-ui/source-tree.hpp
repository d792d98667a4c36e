#pragma once
// The source list of the sources dock: one row per item of the current
// scene, top item first. Main thread only.

#include <obs.hpp>

#include <QListView>
#include <QVector>

#include <vector>

class QStandardItemModel;

// Scene items cross threads in queued signals as plain handles.
Q_DECLARE_OPAQUE_POINTER(obs_sceneitem_t *)

class SourceTree : public QListView {
	Q_OBJECT

public:
	explicit SourceTree(QWidget *parent = nullptr);
	~SourceTree() override;

	// The rows of the scene's items (horizontal canvas), rebuilt.
	void SetScene(obs_scene_t *scene);
	obs_scene_t *scene() const { return currentScene; }
	// A new item of the current scene; known items are not added twice.
	void Add(obs_sceneitem_t *item);
	void Remove(obs_sceneitem_t *item);
	void Clear();
	void ReorderItems() { RefreshItems(); }
	void RefreshItems();
	void ResetItemWidgets() {}
	void SelectItem(obs_sceneitem_t *item, bool select);
	bool IsItemSelected(obs_sceneitem_t *item) const;

	std::vector<obs_sceneitem_t *> items() const;
	int rowCount() const;

	bool ignoreReorder = false;

signals:
	// TODO(SourceTree): raised once the rows can be selected, hidden, removed and dragged
	void SelectItemChanged(obs_sceneitem_t *item, bool selected);
	void VisibleItemChanged(obs_sceneitem_t *item, bool visible);
	void itemsRemove(QVector<OBSSceneItem> items);
	void itemsReorder();

private:
	void rebuildRows();

	QStandardItemModel *rowsModel;
	OBSScene currentScene;
	std::vector<OBSSceneItem> rowItems; // top first
};
