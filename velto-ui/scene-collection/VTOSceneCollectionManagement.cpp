/*
 * Wraps the scene-collection list view in a frame for popup use. Calls are forwarded to the list,
 * which holds the rows; this class adds the text mode its rows are shown in and sets its own
 * height. Rows are addressed by name and path together.
 */
#include "VTOSceneCollectionManagement.h"

#include "VTOSceneCollectionListView.h"

#include <QVBoxLayout>

VTOSceneCollectionManagement::VTOSceneCollectionManagement(QWidget *parent)
	: QFrame(parent), list(new VTOSceneCollectionListView(this))
{
	setObjectName(QStringLiteral("VTOSceneCollectionManagement"));
	list->setObjectName(QStringLiteral("listView"));
	// Popup rows switch on a press; they are never dragged.
	list->SetDropEnabled(false);
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addWidget(list);
}

void VTOSceneCollectionManagement::SetSceneCollectionList(const VTOSceneCollectionList &records)
{
	// Works on a copy, as the caller's records are const and must keep their own flags.
	VTOSceneCollectionList textRows = records;
	for (VTOSceneCollectionData &record : textRows) {
		record.textMode = true;
		record.enter = false;
	}
	list->SetDatas(textRows);
}

void VTOSceneCollectionManagement::SetCurrentSceneCollectionItem(const QString &name, const QString &path)
{
	list->SetCurrentData(name, path);
}

// Sets text mode itself, because a single added row does not pass through
// `SetSceneCollectionList`.
void VTOSceneCollectionManagement::AddSceneCollectionItem(const QString &name, const QString &path)
{
	VTOSceneCollectionData record;
	record.name = name;
	record.path = path;
	record.textMode = true;
	list->InsertFront(record);
}

void VTOSceneCollectionManagement::RemoveSceneCollectionItem(const QString &name, const QString &path)
{
	list->RemoveData(name, path);
}

void VTOSceneCollectionManagement::RenameSceneCollectionItem(const QString &oldName, const QString &oldPath,
							     const QString &newName, const QString &newPath)
{
	list->RenameData(oldName, oldPath, newName, newPath);
}

void VTOSceneCollectionManagement::ResizeToRows(int rows)
{
	// The layout has no margins, so 5 rows need exactly 5 times the row height.
	setFixedHeight(rows * VTOSceneCollectionListView::k_row_height);
}
