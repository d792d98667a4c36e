#pragma once
// The management popup under the scenes dock's title button: the
// collections in text form. Its tiles and commands come with their own work.

#include "VTOSceneCollectionData.h"

#include <QFrame>

class VTOSceneCollectionListView;

class VTOSceneCollectionManagement : public QFrame {
	Q_OBJECT

public:
	explicit VTOSceneCollectionManagement(QWidget *parent = nullptr);

	void SetSceneCollectionList(const VTOSceneCollectionList &list);
	void SetCurrentSceneCollectionItem(const QString &name, const QString &path);
	void AddSceneCollectionItem(const QString &name, const QString &path);
	void RemoveSceneCollectionItem(const QString &name, const QString &path);
	void RenameSceneCollectionItem(const QString &oldName, const QString &oldPath, const QString &newName,
				       const QString &newPath);
	// Tall enough for `rows` rows of 40 pixels.
	void ResizeToRows(int rows);

	VTOSceneCollectionListView *listView() const { return list; }

signals:
	void ShowSceneCollectionView();

private:
	VTOSceneCollectionListView *list;
};
