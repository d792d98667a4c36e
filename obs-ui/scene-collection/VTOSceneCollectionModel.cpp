/*
 * Keeps the records of one collection list in display order and answers role-based reads and
 * writes by row. Structural changes go through the begin/end calls, so attached views and their
 * indexes follow. Changes to a record's fields are silent, so the caller has to refresh the
 * affected row itself. Lookup, removal and renaming share findRow(), which stops at the first
 * match.
 */
#include "VTOSceneCollectionModel.h"

VTOSceneCollectionModel::VTOSceneCollectionModel(QObject *parent) : QAbstractListModel(parent) {}

int VTOSceneCollectionModel::rowCount(const QModelIndex &parent) const
{
	return parent.isValid() ? 0 : int(records.size());
}

QVariant VTOSceneCollectionModel::data(const QModelIndex &index, int role) const
{
	const int row = index.row();
	// An invalid index has row -1, so this one test covers it as well as a row past the end.
	if (row < 0 || row >= records.size())
		return {};
	const VTOSceneCollectionData &record = records[row];
	switch (role) {
	case DataRole:
		return QVariant::fromValue(record);
	case CurrentRole:
		return record.current;
	case DelBtnDisableRole:
		return record.delBtnDisable;
	case UserLocalPathRole:
		return record.userLocalPath;
	case EnterRole:
		return record.enter;
	default:
		return {};
	}
}

bool VTOSceneCollectionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
	const int row = index.row();
	if (row < 0 || row >= records.size())
		return false;
	VTOSceneCollectionData &record = records[row];
	switch (role) {
	case DataRole:
		record = value.value<VTOSceneCollectionData>();
		break;
	case CurrentRole:
		record.current = value.toBool();
		break;
	case DelBtnDisableRole:
		record.delBtnDisable = value.toBool();
		break;
	case UserLocalPathRole:
		record.userLocalPath = value.toString();
		break;
	case EnterRole:
		record.enter = value.toBool();
		break;
	default:
		break;
	}
	return true;
}

Qt::ItemFlags VTOSceneCollectionModel::flags(const QModelIndex &) const
{
	// All interaction goes through the row widgets.
	return Qt::NoItemFlags;
}

Qt::DropActions VTOSceneCollectionModel::supportedDropActions() const
{
	return QAbstractListModel::supportedDropActions() | Qt::MoveAction;
}

void VTOSceneCollectionModel::setDatas(const VTOSceneCollectionList &list)
{
	beginResetModel();
	records = list;
	endResetModel();
}

void VTOSceneCollectionModel::insertFront(const VTOSceneCollectionData &record)
{
	// Views have to hear of the change before the records shift, and endInsertRows() may only
	// follow once they have. Duplicates are not checked: a second equal record at row 0 is the one
	// findRow() then returns.
	beginInsertRows(QModelIndex(), 0, 0);
	records.prepend(record);
	endInsertRows();
}

int VTOSceneCollectionModel::findRow(const QString &name, const QString &path) const
{
	for (int row = 0; row < records.size(); ++row) {
		if (records[row].sameCollection(name, path))
			return row;
	}
	return -1;
}

bool VTOSceneCollectionModel::removeData(const QString &name, const QString &path)
{
	const int row = findRow(name, path);
	if (row < 0)
		return false;
	beginRemoveRows(QModelIndex(), row, row);
	records.removeAt(row);
	endRemoveRows();
	return true;
}

int VTOSceneCollectionModel::renameData(const QString &oldName, const QString &oldPath, const QString &newName,
					const QString &newPath)
{
	const int row = findRow(oldName, oldPath);
	if (row < 0)
		return -1;
	// Only the name and path change; the current mark, local path and other fields stay. The
	// returned row tells the caller what to refresh.
	records[row].name = newName;
	records[row].path = newPath;
	return row;
}

bool VTOSceneCollectionModel::moveData(int from, int to)
{
	const int count = int(records.size());
	if (from == to || from < 0 || to < 0 || from >= count || to >= count)
		return false;
	beginResetModel();
	const VTOSceneCollectionData record = records.takeAt(from);
	// `to` is the row the record ends up at, counted after its removal: in A, B, C a move from 0
	// to 2 leaves B, C and gives B, C, A. The reset invalidates all indexes held from before.
	records.insert(to, record);
	endResetModel();
	return true;
}

void VTOSceneCollectionModel::setCurrentData(const QString &name, const QString &path)
{
	// Assigning to each record also clears the old mark; a pair that matches nothing leaves no row
	// current.
	for (VTOSceneCollectionData &record : records)
		record.current = record.sameCollection(name, path);
}

int VTOSceneCollectionModel::currentRow() const
{
	for (int row = 0; row < records.size(); ++row) {
		if (records[row].current)
			return row;
	}
	return -1;
}
