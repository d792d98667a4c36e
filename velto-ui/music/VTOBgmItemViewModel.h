#pragma once
// The rows of the background-music play list, with the display states the
// view and its painter keep per row. A plain container: it never talks to
// the source, and no write emits dataChanged (whoever changes a row's look
// repaints it through the view).

#include "music/VTOBgmItemData.h"

#include <QAbstractListModel>
#include <QList>

class VTOBgmItemViewModel : public QAbstractListModel {
	Q_OBJECT

public:
	enum Roles {
		BgmItemDataRole = Qt::UserRole,
		MediaStatusRole = Qt::UserRole + 2,
		DropIndicatorRole,
		CoverPathRole,
		RowStatusRole,
	};

	explicit VTOBgmItemViewModel(QObject *parent = nullptr);

	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	QVariant data(const QModelIndex &index, int role) const override;
	bool setData(const QModelIndex &index, const QVariant &value, int role) override;
	Qt::DropActions supportedDropActions() const override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;

	int Count() const { return static_cast<int>(rows.size()); }
	QList<VTOBgmItemData> GetData() const { return rows; }
	VTOBgmItemData Get(int row) const;
	VTOBgmItemData Get(const QModelIndex &index) const { return Get(index.row()); }
	void Clear();
	// Without notifications: the view lays itself out again afterwards.
	void SetData(const QList<VTOBgmItemData> &list);
	void InsertFront(const VTOBgmItemData &item);
	// The list ends up at the top in its own order, one insert per item.
	void InsertFront(const QList<VTOBgmItemData> &list);
	void Remove(const QString &url, int durationType);

private:
	bool inRange(int row) const { return row >= 0 && row < Count(); }
	QList<VTOBgmItemData> rows;
};
