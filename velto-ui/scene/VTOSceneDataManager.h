#pragma once
// The ordered scenes of each scene collection, with the tile that shows each
// one. Nothing else keeps the scene order.

#include "VTOSceneItemView.h"
#include "scene-order.hpp"

#include <util/config-file.h>

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <mutex>
#include <vector>

struct SceneEntry {
	QString name;
	VTOSceneItemView *view = nullptr;
	// Held until the view takes them: a scene made on a libobs thread is
	// listed at once and gets its view later on the UI thread.
	OBSScene scene;
	SceneSignalList connections;
	// Which scene this is, for threads that must not touch the view.
	OBSWeakSource source;
};

using SceneEntryList = QList<SceneEntry>;

class VTOSceneDataManager final : public SceneOrder {
public:
	static VTOSceneDataManager *instance();

	static QString currentCollectionKey();
	// Tests have no application object; null goes back to the application's.
	static void setConfigForTesting(config_t *config);

	void addScene(const QString &name, VTOSceneItemView *view);
	VTOSceneItemView *removeScene(const QString &name);
	VTOSceneItemView *findScene(const QString &name) const;
	void renameScene(const QString &oldName, const QString &newName);
	SceneEntryList getSceneItems(const QString &key = QString()) const;
	int getSceneCount(const QString &key = QString()) const override;
	QStringList sceneNames() const override;
	// Entries with a tile; a scene still waiting for its tile is left out.
	std::vector<OBSScene> shownScenes() const override;
	void setSceneItems(const SceneEntryList &list, const QString &key = QString());
	void renameCollection(const QString &oldKey, const QString &newKey) override;
	QString firstSceneName() const;
	void moveToTop(const QString &name);
	void moveUp(const QString &name);
	void moveDown(const QString &name);
	void moveToBottom(const QString &name);
	void moveInList(int from, int to);
	void moveInGrid(int sourceRow, int sourceColumn, int targetRow, int targetColumn, int columns);
	void moveLastTo(int index) override;
	void clear();

	// Any thread: lists the scene at once, without a view; addScene with
	// the same name later hands the reference and connections to the view.
	void addPendingScene(const QString &name, OBSScene scene, const SceneSignalList &connections);
	// Any thread. The name of the entry of that scene in the current
	// collection, and whether it is still waiting for its view.
	bool findSceneSource(obs_source_t *source, QString *name = nullptr, bool *pending = nullptr) const;
	// Any thread: new references to the current collection's scenes in list
	// order; scenes already being destroyed are left out.
	std::vector<OBSSource> sceneSources() const;

private:
	// The entries of one collection, with how many of them may carry each
	// name and each scene source: never fewer than there are, so that a
	// count of one means the only one, found from the end of the list,
	// where a load has just added it, rather than by a search from the
	// start for every scene added.
	struct Collection {
		SceneEntryList entries;
		QHash<QString, int> names;
		QHash<const obs_source_t *, int> sources;
		// False while an entry's source could not be counted.
		bool sourcesCounted = true;

		// The references it takes go into held, to be dropped once the
		// registry's lock is: the last one may destroy a source.
		void recount(std::vector<OBSSource> &held);
		void countName(const QString &name) { ++names[name]; }
		void uncountName(const QString &name);
		void countSource(obs_scene_t *scene);
		// The first entry of that name, or -1.
		int indexOf(const QString &name) const;
		int indexOf(const obs_source_t *source) const;
	};

	VTOSceneDataManager() = default;

	Collection *currentCollection();
	SceneEntryList *currentList();
	const SceneEntryList *list(const QString &key) const;
	void moveByName(const QString &name, int (*target)(int index, int count));

	mutable std::recursive_mutex mutex;
	std::map<QString, Collection> registry;
};
