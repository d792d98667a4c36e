#pragma once
// The source list of the sources dock: a view of SourceTreeModel whose rows
// are drawn by SourceTreeItem widgets, made when they come into view or are
// asked for. Main thread only.

#include <obs.hpp>

#include <QHash>
#include <QList>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>

class OBSBasic;
class QLabel;
class SourceTreeItem;
class SourceTreeModel;

// Reports its own visibility, which the rows' right gap follows.
class QSourceScrollBar : public QScrollBar {
	Q_OBJECT

public:
	explicit QSourceScrollBar(QWidget *parent = nullptr) : QScrollBar(parent) {}

signals:
	void SourceScrollShow(bool isShow);

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
};

class SourceTreeDelegate : public QStyledItemDelegate {
	Q_OBJECT

public:
	using QStyledItemDelegate::QStyledItemDelegate;
	QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
	// A row kept through a model reset is not the view's to delete.
	void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
};

// The rows draw the drop position themselves.
class SourceTreeProxyStyle : public QProxyStyle {
	Q_OBJECT

public:
	SourceTreeProxyStyle() : QProxyStyle(static_cast<QStyle *>(nullptr)) {}
	void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
			   const QWidget *widget = nullptr) const override;
};

class SourceTree : public QListView {
	Q_OBJECT

	friend class SourceTreeDelegate;
	friend class SourceTreeItem;
	friend class SourceTreeModel;

public:
	explicit SourceTree(QWidget *parent = nullptr);
	~SourceTree() override;

	// The scene listed while no main window says which is current.
	void SetScene(obs_scene_t *scene);
	// Borrowed: the current scene, for comparisons.
	obs_scene_t *scene() const;
	// A new reference to the scene the list shows.
	OBSSceneAutoRelease CurrentSceneRef() const;
	// The main window holding the list, else the application's.
	OBSBasic *MainWindow() const;
	static OBSBasic *AnyMainWindow();

	SourceTreeModel *GetStm() const { return stm; }
	// A row's widget, made now if it was not yet.
	SourceTreeItem *RowWidget(int row) const;
	// Only a widget already made: rows are made when they come into view or
	// are asked for, and read their item's state then.
	SourceTreeItem *MadeRowWidget(int row) const;
	int RowHeight() const;

	// A new item of the current scene; known items are not added twice.
	void Add(obs_sceneitem_t *item);
	void Clear();
	int Count() const;
	QList<OBSSceneItem> ItemList() const;
	bool OnlyGroupsSelected() const;
	bool OnlyTopLevelSourcesSelected() const;
	void SetSourceIconsVisible(bool visible);
	void RefreshIcons();

	// Rows kept by item through the model reset that follows, to be given
	// back by the rebuild.
	QHash<obs_sceneitem_t *, SourceTreeItem *> TakeRowWidgets();
	// Kept rows go back to their items' new places, others are made.
	void RebuildRowWidgets(QHash<obs_sceneitem_t *, SourceTreeItem *> kept = {});
	void CreateRowWidget(const QModelIndex &index, obs_sceneitem_t *item);
	void MakeRowsInView();
	// Rows made since the list was: what a change cost in rows.
	int RowsMade() const { return rowsMade; }
	void RefreshRowWidgets(bool force);

	void SelectItem(obs_sceneitem_t *item, bool select);
	void SetRowSelected(int row, bool select);
	void ResetItemWidgets();
	bool IsItemSelected(obs_sceneitem_t *item) const;
	// ---- selection kept in step with libobs (source-tree-selection.cpp) ----
	// With dual output a group row stands for its children; the row's flag
	// "groupSelectedWithDualOutput" follows select. force reselects the row.
	void SelectGroupItem(obs_sceneitem_t *group, bool select, bool force);

protected:
	void updateGeometries() override;
	void resizeEvent(QResizeEvent *event) override;
	void keyPressEvent(QKeyEvent *event) override;
	void keyReleaseEvent(QKeyEvent *event) override;

private:
	void MakeRow(int row);
	void PressFollowUp(const QPersistentModelIndex &pressed);
	void RefreshRowMark(obs_sceneitem_t *item, bool select);
	SourceTreeItem *FirstRowWidgetOf(obs_sceneitem_t *item) const;
	bool InPressedGroup(obs_sceneitem_t *item) const;

public:
	// Hover feedback of a row in the previews.
	void HoverItem(obs_sceneitem_t *item);

	bool applyingDropOrder = false;
	QSourceScrollBar *sourceScrollBar = nullptr;
	QWidget *dropHighlightWidget = nullptr;
	QLabel *noSourceTipsLabel = nullptr;
	obs_data_t *pendingGroupUndoData = nullptr;
	bool sourceIconsVisible = true;
	bool selectingVerticalTwin = false;
	bool pressSinceReset = true;
	bool skipNextSelectionChange = false;
	bool pressOnEmptyArea = false;
	bool keyboardRangeSelect = false;
	bool leftButtonHeld = false;

	// The tip's rectangle and text for the current size, as painted.
	QRect NoSourcesTipRect() const;
	QString NoSourcesTipText() const;

signals:
	void SelectItemChanged(OBSSceneItem item, bool selected);
	void VisibleItemChanged(OBSSceneItem item, bool visible);
	void itemsRemove(QList<OBSSceneItem> items);
	void itemsReorder();

public slots:
	void ReorderItems();
	void RefreshItems();
	void Remove(OBSSceneItem item, OBSScene scene);
	void GroupSelectedItems();
	void UngroupSelectedGroups();
	void AddGroup();
	bool Edit(int idx);
	void NewGroupEdit(int idx);
	// ---- Grouping (source-tree-grouping.cpp) ----
	// The rename of a new group ended: its undo entry, named with the
	// editor's text, and the undo stack resumes.
	void FinishGroupNaming(const QString &typedName, obs_sceneitem_t *groupItem);
	// The rename will never end (row rebuilt, scene switched, list cleared,
	// view gone): the entry under the group's current name.
	void AbandonGroupNaming();
	bool IsGroupNamingPending() const { return pendingGroupUndoData != nullptr; }

private:
	void BeginGroupNaming(obs_data_t *before, obs_scene_t *scene, obs_sceneitem_t *group);
	// From a full rebuild: only a rename already open, or one meant for
	// another scene, is lost by it.
	void GroupNamingRebuilt(obs_scene_t *shown);
	void RecordGroupEntry(const QString &entryName, const QString *typedName, obs_sceneitem_t *groupItem,
			      OBSBasic *main);
	void AbandonGroupNamingWith(OBSBasic *main);
	void DropGroupNamingState();
	OBSBasic *OwningMainWindow() const;
	OBSWeakSource pendingGroupScene;
	OBSWeakSource pendingGroupSource;
	QString pendingGroupName;
	QPointer<SourceTreeItem> pendingGroupRow;
	QMetaObject::Connection pendingGroupRowGone;

public slots:
	void OnSourceItemRemove(qulonglong sceneItemPtr);
	void OnSelectItemChanged(OBSSceneItem item, bool selected);
	void OnVisibleItemChanged(OBSSceneItem item, bool visible);
	void updateVerItemIconVisible(OBSSceneItem horItem, OBSSceneItem verItem);
	void updateVisIconVisibleWhenDualoutput();
	void updateVisibleIcon(int index, OBSSceneItem horItem, OBSSceneItem verItem);

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void mouseDoubleClickEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	// ---- drag and drop inside the list (source-tree-dnd.cpp) ----
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dragMoveEvent(QDragMoveEvent *event) override;
	void dragLeaveEvent(QDragLeaveEvent *event) override;
	void dropEvent(QDropEvent *event) override;

public:
	void ClearDropHighlight();
	// Whether the point gives a drop target, and the group it drops into.
	bool FindDropGroup(const QPoint &pos, OBSSceneItem &group) const;
	// Whether the selected rows may move into the group (null: top level).
	bool IsDropAllowed(obs_sceneitem_t *group, const QList<OBSSceneItem> &items) const;
	static bool CanEnterGroup(obs_sceneitem_t *item, obs_sceneitem_t *group);
	bool IndicatorOnWrongHalf(const QDropEvent *event, int row, DropIndicatorPosition indicator) const;
	// Where Qt's view puts the drop indicator for a point over the list.
	DropIndicatorPosition DropIndicatorAt(const QPoint &pos) const;
	// The marker of drags started by this list, which survives synthesized
	// events where Qt's drag source does not.
	QByteArray DragMarker() const;

private:
	struct DropSpot {
		DropIndicatorPosition indicator = OnViewport;
		int row = -1;
		bool pastLastRow = false;
		OBSSceneItem dropItem;
		OBSSceneItem group;
		int insertRow = -1;
	};
	bool IsOwnDrag(const QDropEvent *event) const;
	bool LocateDrop(const QPoint &pos, DropSpot &spot) const;
	bool SelectionHasGroups() const;

protected:
	void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
	SourceTreeModel *stm;
	OBSWeakSource fallbackScene;
	int rowsMade = 0;
	QSet<const QWidget *> keptThroughReset;
};
