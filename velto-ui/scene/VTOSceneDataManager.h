#pragma once
// The ordered scenes of each scene collection, with the tile that shows each
// one. Nothing else keeps the scene order.

#include "VTOSceneItemView.h"

#include <QList>
#include <QString>

#include <map>
#include <mutex>

struct SceneEntry {
	QString name;
	VTOSceneItemView *view = nullptr;
	// Held until the view takes them: a scene made on a libobs thread is
	// listed at once and gets its view later on the UI thread.
	OBSScene scene;
	SceneSignalList connections;
};

using SceneEntryList = QList<SceneEntry>;

class VTOSceneDataManager {
public:
	static VTOSceneDataManager *instance();

	static QString currentCollectionKey();

	void addScene(const QString &name, VTOSceneItemView *view);
	VTOSceneItemView *removeScene(const QString &name);
	VTOSceneItemView *findScene(const QString &name) const;
	void renameScene(const QString &oldName, const QString &newName);
	SceneEntryList getSceneItems(const QString &key = QString()) const;
	int getSceneCount(const QString &key = QString()) const;
	void setSceneItems(const SceneEntryList &list, const QString &key = QString());
	void renameCollection(const QString &oldKey, const QString &newKey);
	QString firstSceneName() const;
	void moveToTop(const QString &name);
	void moveUp(const QString &name);
	void moveDown(const QString &name);
	void moveToBottom(const QString &name);
	void moveInList(int from, int to);
	void moveInGrid(int sourceRow, int sourceColumn, int targetRow, int targetColumn, int columns);
	void moveLastTo(int index);
	void clear();

private:
	VTOSceneDataManager() = default;

	mutable std::recursive_mutex mutex;
	std::map<QString, SceneEntryList> registry;
};
