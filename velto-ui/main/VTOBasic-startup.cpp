#include "VTOBasic.h"

#include "log/log-wrappers.hpp"
#include "scene-collection/VTOSceneCollectionView.h"

void VTOBasic::loadProfile(const char *savePath, const char *, bool hasLaunchFile)
{
	// The start-up deferral is lowered for the load, so its events reach the plug-ins.
	struct Lowered {
		int &count;
		explicit Lowered(int &c) : count(c) { --count; }
		~Lowered() { ++count; }
	} lowered(saveDeferCount);
	loadLauncherSceneCollection(QString::fromUtf8(savePath), hasLaunchFile ? SceneCollectionImportOrigin::FromLaunch
									       : SceneCollectionImportOrigin(0));
}

void VTOBasic::createSceneCollectionView()
{
	if (sceneCollectionView)
		return;
	sceneCollectionView.reset(new VTOSceneCollectionView());
	sceneCollectionView->hide();
}
