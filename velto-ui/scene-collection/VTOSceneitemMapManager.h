#pragma once
// Pairs each horizontal scene item with its vertical-canvas twin.

#include <obs.hpp>

#include <QObject>

class VTOSceneitemMapManager : public QObject {
	Q_OBJECT

public:
	static VTOSceneitemMapManager *instance();

	// The vertical twin of a horizontal item, or null.
	OBSSceneItem getMappedSceneItem(obs_sceneitem_t *item) const;
	// The horizontal partner of a vertical item, or null.
	OBSSceneItem getHorizontalSceneItem(obs_sceneitem_t *item) const;
	// Whether the item carries a "referenceSceneName" of its own.
	bool hasReferenceSceneName(obs_sceneitem_t *item) const;

signals:
	void duplicateItemSuccess(OBSSceneItem horItem, OBSSceneItem verItem);

private:
	VTOSceneitemMapManager() = default;
};
