#pragma once
// A list of collection rows over its own model, reordered by dragging a
// row (only where drops are on: the side view's main list).

#include "VTOSceneCollectionModel.h"

#include <QListView>
#include <QPointer>

class VTOCommonScrollBar;
class VTOSceneCollectionItem;

class VTOSceneCollectionListView : public QListView {
	Q_OBJECT

public:
	static constexpr int k_row_height = 40;

	explicit VTOSceneCollectionListView(QWidget *parent = nullptr);

	VTOSceneCollectionModel *model() const { return listModel; }
	VTOSceneCollectionItem *itemWidget(int row) const;

	void SetDropEnabled(bool enabled);
	bool IsDropEnabled() const { return dropEnabled; }
	void CreateItemWidgets();
	void UpdateItemWidgets();
	void ShowDropLine(const QPoint &point);

	void SetDatas(const VTOSceneCollectionList &list);
	VTOSceneCollectionList GetDatas() const { return listModel->datas(); }
	void InsertFront(const VTOSceneCollectionData &record);
	void RemoveData(const QString &name, const QString &path);
	void RenameData(const QString &oldName, const QString &oldPath, const QString &newName, const QString &newPath);
	void MoveData(int from, int to);
	void SetCurrentData(const QString &name, const QString &path);
	int CurrentRow() const { return listModel->currentRow(); }

	// The row widget that shows a drop line now, in any list.
	static VTOSceneCollectionItem *DropLineItem();

signals:
	void RowChanged(int srcIndex, int destIndex);
	void ScrollBarShow(bool show);
	void TriggerEventEvent(const QString &name, const QString &path);

public slots:
	void OnApplyBtnClicked(const QString &name, const QString &path, bool textMode);
	void OnExportBtnClicked(const QString &name, const QString &path);
	void OnRenameBtnClicked(const QString &name, const QString &path);
	void OnDuplicateBtnClicked(const QString &name, const QString &path);
	void OnDeleteBtnClicked(const QString &name, const QString &path);
	void OnEnverEvent(const QString &name, const QString &path);

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dragMoveEvent(QDragMoveEvent *event) override;
	void dropEvent(QDropEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	bool acceptsPayload(const QMimeData *mime) const;
	// The row under a viewport point, the last row when none.
	int targetRow(const QPoint &point) const;
	void setItemWidget(int row);

	VTOSceneCollectionModel *listModel;
	VTOCommonScrollBar *scrollBar;
	QPoint pressPos;
	QPersistentModelIndex pressIndex;
	int dragSourceRow = -1;
	bool dropEnabled = true;
};
