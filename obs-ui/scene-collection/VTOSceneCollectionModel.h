#pragma once
// The records of one collection list, in display order. Row widgets are
// refreshed by their list explicitly, so setData emits nothing.

#include "VTOSceneCollectionData.h"

#include <QAbstractListModel>

class VTOSceneCollectionModel : public QAbstractListModel {
	Q_OBJECT

public:
	enum Roles {
		DataRole = Qt::UserRole,
		CurrentRole = Qt::UserRole + 2,
		DelBtnDisableRole,
		UserLocalPathRole,
		EnterRole,
	};

	explicit VTOSceneCollectionModel(QObject *parent = nullptr);

	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	QVariant data(const QModelIndex &index, int role) const override;
	bool setData(const QModelIndex &index, const QVariant &value, int role) override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;
	Qt::DropActions supportedDropActions() const override;

	void setDatas(const VTOSceneCollectionList &list);
	const VTOSceneCollectionList &datas() const { return records; }
	void insertFront(const VTOSceneCollectionData &record);
	// The first row with that name and path; -1 when none.
	int findRow(const QString &name, const QString &path) const;
	// False when no row matched.
	bool removeData(const QString &name, const QString &path);
	// The row renamed, -1 when none matched.
	int renameData(const QString &oldName, const QString &oldPath, const QString &newName, const QString &newPath);
	// False when the move was refused (same, negative or out of range).
	bool moveData(int from, int to);
	void setCurrentData(const QString &name, const QString &path);
	int currentRow() const;
	VTOSceneCollectionData &at(int row) { return records[row]; }

private:
	VTOSceneCollectionList records;
};
