#include "source-tree.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <algorithm>

SourceTree::SourceTree(QWidget *parent) : QListView(parent), rowsModel(new QStandardItemModel(this))
{
	setModel(rowsModel);
	setSelectionMode(QAbstractItemView::ExtendedSelection);
}

SourceTree::~SourceTree() = default;

void SourceTree::SetScene(obs_scene_t *scene)
{
	currentScene = scene;
	RefreshItems();
}

void SourceTree::RefreshItems()
{
	rowItems.clear();
	if (currentScene) {
		obs_scene_enum_items(
			currentScene,
			[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
				if (!vto_is_vertical_sceneitem(item))
					static_cast<std::vector<OBSSceneItem> *>(param)->emplace(
						static_cast<std::vector<OBSSceneItem> *>(param)->begin(), item);
				return true;
			},
			&rowItems);
	}
	rebuildRows();
}

void SourceTree::Add(obs_sceneitem_t *item)
{
	if (!item || obs_sceneitem_get_scene(item) != currentScene)
		return;
	if (std::any_of(rowItems.begin(), rowItems.end(), [&](const OBSSceneItem &row) { return row == item; }))
		return;
	// Full refresh keeps libobs' order; new items usually land on top.
	RefreshItems();
}

void SourceTree::Remove(obs_sceneitem_t *item)
{
	auto it = std::find_if(rowItems.begin(), rowItems.end(), [&](const OBSSceneItem &row) { return row == item; });
	if (it == rowItems.end())
		return;
	rowItems.erase(it);
	rebuildRows();
}

void SourceTree::Clear()
{
	currentScene = nullptr;
	rowItems.clear();
	rebuildRows();
}

void SourceTree::SelectItem(obs_sceneitem_t *item, bool select)
{
	for (size_t i = 0; i < rowItems.size(); ++i) {
		if (rowItems[i] == item) {
			selectionModel()->select(rowsModel->index(static_cast<int>(i), 0),
						 select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
			return;
		}
	}
}

bool SourceTree::IsItemSelected(obs_sceneitem_t *item) const
{
	for (size_t i = 0; i < rowItems.size(); ++i)
		if (rowItems[i] == item)
			return selectionModel()->isSelected(rowsModel->index(static_cast<int>(i), 0));
	return false;
}

std::vector<obs_sceneitem_t *> SourceTree::items() const
{
	std::vector<obs_sceneitem_t *> result;
	for (const OBSSceneItem &item : rowItems)
		result.push_back(item);
	return result;
}

int SourceTree::rowCount() const
{
	return static_cast<int>(rowItems.size());
}

void SourceTree::rebuildRows()
{
	rowsModel->clear();
	for (const OBSSceneItem &item : rowItems) {
		auto *row = new QStandardItem(QString::fromUtf8(obs_source_get_name(obs_sceneitem_get_source(item))));
		row->setEditable(false);
		rowsModel->appendRow(row);
	}
}
