#pragma once
// The side view of all scene collections, as the main window's collection
// commands keep it up to date. The studio's window makes its own
// (createSceneCollectionView()); a window of the base alone has none, and
// every command that would update it skips it.

#include "scene-collection/VTOSceneCollectionData.h"

#include <libwidgetkit/VTODialogView.h>

class OBSSceneCollectionView : public VTODialogView {
	Q_OBJECT

public:
	using VTODialogView::VTODialogView;

	virtual void SetSceneCollectionList(const VTOSceneCollectionList &list) = 0;
	virtual VTOSceneCollectionList GetSceneCollectionList() const = 0;
	virtual void AddSceneCollectionItem(const QString &name, const QString &path,
					    const QString &userLocalPath = {}) = 0;
	virtual void RemoveSceneCollectionItem(const QString &name, const QString &path) = 0;
	virtual void RenameSceneCollectionItem(const QString &oldName, const QString &oldPath, const QString &newName,
					       const QString &newPath) = 0;
	virtual void SetCurrentSceneCollectionItem(const QString &name, const QString &path) = 0;
	virtual void SetUserLocalPath(const QString &name, const QString &userLocalPath) = 0;
	// -1 when the list has no such collection.
	virtual int GetSceneCollectionIndex(const QString &name, const QString &path) const = 0;
};
