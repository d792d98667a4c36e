#pragma once
// The order of the scenes of each collection as the base's scene commands
// read it. The studio keeps it (with a tile per scene) and registers it at
// load; a base window alone has libobs' own order and nothing to move.

#include <obs.hpp>

#include <QString>
#include <QStringList>

#include <vector>

class SceneOrder {
public:
	using Provider = SceneOrder *(*)();

	// The registered order, or libobs' one.
	static SceneOrder *instance();
	static void setProvider(Provider provider);

	// An empty key is the current collection.
	virtual int getSceneCount(const QString &key = QString()) const;
	virtual QStringList sceneNames() const;
	// The current collection's scenes that are on show, in order.
	virtual std::vector<OBSScene> shownScenes() const;
	virtual void renameCollection(const QString &oldKey, const QString &newKey);
	virtual void moveLastTo(int index);

protected:
	SceneOrder() = default;
	virtual ~SceneOrder() = default;
};
