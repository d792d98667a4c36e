/*
 * Keeps the records in one list and exposes them by role, either whole or as single display
 * states. Clear, InsertFront and Remove wrap their change in the model's begin and end calls, so
 * an attached view follows them; SetData and setData announce nothing. Reads out of range give
 * defaults instead of failing.
 */
#include "VTOBgmItemViewModel.h"

namespace {

// Accepts the enum itself or anything that converts to a number: 2 becomes the enum value 2, while
// a text such as "abc" becomes value 0. The range is not checked.
template<typename Enum> Enum toEnum(const QVariant &value)
{
	if (value.metaType() == QMetaType::fromType<Enum>())
		return value.value<Enum>();
	bool ok = false;
	const int number = value.toInt(&ok);
	return ok ? static_cast<Enum>(number) : static_cast<Enum>(0);
}

} // namespace

VTOBgmItemViewModel::VTOBgmItemViewModel(QObject *parent) : QAbstractListModel(parent)
{
	RegisterBgmMetaTypes();
}

int VTOBgmItemViewModel::rowCount(const QModelIndex &parent) const
{
	// The list is flat: a valid parent is a row, and rows have no children.
	return parent.isValid() ? 0 : Count();
}

VTOBgmItemData VTOBgmItemViewModel::Get(int row) const
{
	// An invalid index has row -1 and so ends up with an empty record.
	return inRange(row) ? rows[row] : VTOBgmItemData();
}

QVariant VTOBgmItemViewModel::data(const QModelIndex &index, int role) const
{
	const int row = index.row();
	switch (role) {
	case BgmItemDataRole:
		return inRange(row) ? QVariant::fromValue(rows[row]) : QVariant();
	case MediaStatusRole:
		return inRange(row) ? QVariant::fromValue(rows[row].mediaStatus) : QVariant();
	case DropIndicatorRole:
		// The false is not of the enum's type, which lets a reader such as the delegate tell it
		// from a real state.
		return inRange(row) ? QVariant::fromValue(rows[row].dropIndicator) : QVariant(false);
	case RowStatusRole:
		return inRange(row) ? QVariant::fromValue(rows[row].rowStatus) : QVariant(false);
	default:
		// Display roles end here too, so the default painting gets no text from the model.
		return {};
	}
}

bool VTOBgmItemViewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
	const int row = index.row();
	switch (role) {
	case BgmItemDataRole: {
		if (row < 0)
			return false;
		VTOBgmItemData record;
		if (value.metaType() == QMetaType::fromType<VTOBgmItemData>())
			record = value.value<VTOBgmItemData>();
		else
			QMetaType::convert(value.metaType(), value.constData(), QMetaType::fromType<VTOBgmItemData>(),
					   &record);
		if (row < Count())
			rows[row] = record;
		else
			rows.append(record);
		return true;
	}
	case MediaStatusRole:
		if (inRange(row)) {
			const MediaStatus status = toEnum<MediaStatus>(value);
			rows[row].mediaStatus = status;
			// The state carries the disabled flag along: Invalid sets it and Normal clears it.
			// Loading, Playing and Paused leave it untouched.
			if (status == MediaStatus::Invalid)
				rows[row].is_disable = true;
			else if (status == MediaStatus::Normal)
				rows[row].is_disable = false;
		}
		// True is returned for a row out of range as well, so it does not prove that something was
		// written.
		return true;
	case DropIndicatorRole:
		if (inRange(row))
			rows[row].dropIndicator = toEnum<DropIndicator>(value);
		return true;
	case RowStatusRole:
		if (inRange(row))
			rows[row].rowStatus = toEnum<RowStatus>(value);
		return true;
	case CoverPathRole:
		if (inRange(row))
			rows[row].cover_path = value.toString();
		return true;
	default:
		return QAbstractListModel::setData(index, value, role);
	}
}

Qt::DropActions VTOBgmItemViewModel::supportedDropActions() const
{
	// The base class offers copying only; moving is added for reordering by drag.
	return QAbstractListModel::supportedDropActions() | Qt::MoveAction;
}

Qt::ItemFlags VTOBgmItemViewModel::flags(const QModelIndex &) const
{
	// Rows are neither selectable, editable nor checkable for Qt.
	return Qt::ItemIsEnabled;
}

void VTOBgmItemViewModel::Clear()
{
	beginResetModel();
	rows.clear();
	endResetModel();
}

void VTOBgmItemViewModel::SetData(const QList<VTOBgmItemData> &list)
{
	rows = list;
}

void VTOBgmItemViewModel::InsertFront(const VTOBgmItemData &item)
{
	beginInsertRows(QModelIndex(), 0, 0);
	rows.prepend(item);
	endInsertRows();
}

void VTOBgmItemViewModel::InsertFront(const QList<VTOBgmItemData> &list)
{
	// Each insert goes to the very top, so the list is walked backwards: for A, B, C the inserts
	// are C, B, A and the result reads A, B, C.
	for (auto it = list.crbegin(); it != list.crend(); ++it)
		InsertFront(*it);
}

void VTOBgmItemViewModel::Remove(const QString &url, int durationType)
{
	for (int row = 0; row < Count(); ++row) {
		const VTOBgmItemData &data = rows[row];
		// Both the cut and its URL must match, so another cut of the same song stays. Only the
		// first match goes.
		if (data.duration_type == durationType && data.url(data.duration_type) == url) {
			beginRemoveRows(QModelIndex(), row, row);
			rows.removeAt(row);
			endRemoveRows();
			// The removal ends the life of the reference and shifts the rows behind it, so the
			// loop must not go on.
			return;
		}
	}
}
