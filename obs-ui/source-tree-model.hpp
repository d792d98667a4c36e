#pragma once
// The rows of the sources list: the current scene's items top first, an
// expanded group's children right under it. UI thread only.

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QAbstractListModel>
#include <QList>

#include <map>
#include <mutex>
#include <set>
#include <unordered_set>
#include <vector>

class SourceTree;
class SourceTreeItem;

class SourceTreeModel : public QAbstractListModel {
	Q_OBJECT

	friend class SourceTree;
	friend class SourceTreeItem;

public:
	explicit SourceTreeModel(SourceTree *view);
	~SourceTreeModel() override;

	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	QVariant data(const QModelIndex &index, int role) const override;
	Qt::DropActions supportedDropActions() const override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;
	// ---- drag and drop inside the list (source-tree-dnd.cpp) ----
	QMimeData *mimeData(const QModelIndexList &indexes) const override;
	// A drop's row moves; the scene is reordered by the drop itself.
	void MoveItemRow(int from, int to);
	void RemoveItemRows(int first, int last);

	// keepRows: the rows of items still listed in the same scene stay, so
	// that a change of one item makes one row.
	void SceneChanged(bool keepRows = true);
	// Whether the rows are those SceneChanged would build now: the current
	// scene's items, in order, each with its row.
	bool ShowsCurrentScene() const;
	void ReorderItems();
	void Clear();
	void Add(obs_sceneitem_t *item);
	void Remove(obs_sceneitem_t *item);
	bool Contains(obs_sceneitem_t *item) const;
	OBSSceneItem ItemAt(int row) const;
	void RecheckHasGroups(bool update);
	void InsertGroupChildRows(obs_sceneitem_t *group);
	void RemoveGroupChildRows(obs_sceneitem_t *group);
	// ---- Grouping (source-tree-grouping.cpp) ----
	// "Group", then "Group 2", "Group 3" … : the first name no source has.
	static QString NewGroupName();
	// An empty group at the top, its rename started; no undo entry.
	void AddGroup();
	// Indexes sorted by row; the new group's rename and undo entry follow.
	void GroupSelectedItems(QModelIndexList indices);
	void UngroupSelectedGroups(QModelIndexList indices);

	// The listing rule over a scene: what its rows would be, top first.
	static QList<OBSSceneItem> ListScene(obs_scene_t *scene);

	// With dual output a group row is marked when flagged and all its
	// children are selected.
	static bool DualGroupSelected(obs_sceneitem_t *group);

	bool HasGroups() const { return hasGroups; }
	const QList<OBSSceneItem> &Items() const { return items; }

	static void OnFrontendEvent(obs_frontend_event event, void *data);

signals:
	void itemRemoves(QList<OBSSceneItem> items);
	void itemReorder();

private:
	// ---- libobs signals of the scenes the rows lie in ----
	// One set of connections a scene, not six for every row; a row made
	// later reads its item's state then.
	void ListenToScenes();
	bool WasListed(const void *item) const;
	SourceTreeItem *MadeRowOf(obs_sceneitem_t *item) const;
	void RefreshMainWindowLater();
	void ItemRemoved(const OBSSceneItem &item);
	void SceneRemoved(const void *scene);
	void ItemVisible(const OBSSceneItem &item, bool visible);
	void ItemLocked(const OBSSceneItem &item, bool locked);
	void ItemSelected(const OBSSceneItem &item, bool select);
	static void OnItemRemoved(void *data, calldata_t *params);
	static void OnItemVisible(void *data, calldata_t *params);
	static void OnItemLocked(void *data, calldata_t *params);
	static void OnItemSelect(void *data, calldata_t *params);
	static void OnItemDeselect(void *data, calldata_t *params);
	static void OnGroupReorder(void *data, calldata_t *params);
	struct Listening {
		// The connections hold the handler, not the scene: a key's address
		// may be a new scene's once the old one is gone.
		OBSWeakSource scene;
		std::vector<OBSSignal> connections;
	};
	std::map<obs_source_t *, Listening> itemSignals;
	std::map<obs_source_t *, Listening> reorderSignals;
	// What the handlers, on libobs' threads, may ask about the rows.
	mutable std::mutex listedLock;
	std::unordered_set<const void *> listedItems;

	static bool CollectItem(obs_scene_t *scene, obs_sceneitem_t *item, void *param);
	int RowOf(obs_sceneitem_t *item) const;
	void ForgetDeadReports() const { reportedDeadItems.clear(); }

	SourceTree *ownerView;
	QList<OBSSceneItem> items;
	// The scene the rows were last built for.
	OBSWeakSource shownScene;
	bool hasGroups = false;
	bool eventCallbackOn = false;
	// Qt asks for flags at every repaint: a dead item is reported once.
	mutable std::unordered_set<const void *> reportedDeadItems;
};
