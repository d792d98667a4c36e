// Groups in the sources list: expanding and collapsing a group's rows, and
// the grouping requests of the list.

#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include <obs.hpp>

void SourceTreeItem::ExpandClicked(bool checked)
{
	if (!sceneitem)
		return;
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(sceneitem);
	obs_data_set_bool(settings, "collapsed", checked);
	if (checked)
		tree->GetStm()->RemoveGroupChildRows(sceneitem);
	else
		tree->GetStm()->InsertGroupChildRows(sceneitem);
}

void SourceTree::GroupSelectedItems()
{
	// TODO(SourceTreeModel grouping): GroupSelectedItems with its undo entry and the naming of the new group
	blog(LOG_INFO, "Grouping the selected sources requested; not available yet");
}

void SourceTree::UngroupSelectedGroups()
{
	// TODO(SourceTreeModel grouping): UngroupSelectedGroups with its undo entry
	blog(LOG_INFO, "Ungrouping the selected groups requested; not available yet");
}

void SourceTree::AddGroup()
{
	// TODO(SourceTreeModel grouping): AddGroup with NewGroupName
	blog(LOG_INFO, "Adding a group requested; not available yet");
}

void SourceTree::NewGroupEdit(int idx)
{
	// TODO(SourceTreeModel grouping): suspend the undo stack and keep the scene backup while the group is named
	Edit(idx);
}
