#pragma once
// The play-list view of the background-music dock: shows the rows of its
// model, reorders a song by dragging its row, takes audio files dropped from
// the file manager and gives the dock its row operations. It never talks to
// the source; the dock changes the play list and then refreshes the view.

#include "music/VTOBgmItemData.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPoint>

class QDrag;
class VTOBgmItemViewModel;

class VTOBgmDragView : public QListView {
	Q_OBJECT

public:
	explicit VTOBgmDragView(QWidget *parent = nullptr);

	int Count() const;
	// Removes the cached covers of the local songs, then every row.
	void Clear();
	bool ExistUrl(const QString &url) const;
	QList<VTOBgmItemData> GetData() const;
	VTOBgmItemData GetData(int row) const;
	VTOBgmItemData GetData(const QModelIndex &index) const;
	VTOBgmItemData GetCurrent() const;
	int GetCurrentRow() const;
	QModelIndex GetIndex(int row) const;
	int GetRow(const VTOBgmItemData &data) const;
	void InsertFront(const QList<VTOBgmItemData> &list);
	void Remove(const VTOBgmItemData &data);
	// Every row of the same song becomes current with data's fields; all
	// others stop being current.
	void SetCurrent(const VTOBgmItemData &data);
	void SetMediaStatus(int row, MediaStatus status);
	void SetRowData(int row, const VTOBgmItemData &data);
	void SetRowData(const QModelIndex &index, const VTOBgmItemData &data);
	void SetRowValue(int row, const QVariant &value, int role);
	// Replaces every row and lays them out again with a fresh painter.
	void SetData(const QList<VTOBgmItemData> &list);

	// Where the dock keeps the covers it extracts from local songs; only
	// files in it are ever deleted by the view.
	static QString CoverCacheDir();

signals:
	void DelButtonClickedSignal(const VTOBgmItemData &data, bool);
	void LoadingFailed(const QString &name);
	void MouseDoublePressedSignal(const QModelIndex &index);
	void RowChanged(int srcIndex, int destIndex);
	void AudioFileDraggedIn(const QStringList &paths);

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dragMoveEvent(QDragMoveEvent *event) override;
	void dragLeaveEvent(QDragLeaveEvent *event) override;
	void dropEvent(QDropEvent *event) override;
	void showEvent(QShowEvent *event) override;

	// Runs a drag to its end; tests replace it to drop without a user.
	virtual void RunDrag(QDrag *drag);

private:
	void InitDelegate();
	void SetDropIndicator(const QModelIndex &index, DropIndicator indicator);
	void RemoveCachedCover(const VTOBgmItemData &data);
	bool Matches(const VTOBgmItemData &row, const VTOBgmItemData &data) const { return row.isSameSong(data); }

	VTOBgmItemViewModel *model;
	QPoint startPos;
	QPersistentModelIndex pressIndex;
	QPersistentModelIndex dropIndex;
	int dragRow = -1;
};
