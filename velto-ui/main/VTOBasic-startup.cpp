#include "VTOBasic.h"

#include "log/log-wrappers.hpp"

#include "scene-collection/VTOSceneCollectionView.h"
#include <util/profiler.hpp>

void VTOBasic::loadHandedOverCollection(const QString &file)
{
	loadProfile(file.toUtf8().constData(), nullptr, 2);
}

void VTOBasic::loadProfile(const char *defaultFile, const char *, int launchType)
{
	ProfileScope("OBSBasic::loadProfile");
	// The start-up deferral is lowered for the load, so its events reach the
	// plug-ins; a running window defers nothing to lower.
	struct Lowered {
		int &count;
		const bool lowered;
		explicit Lowered(int &c) : count(c), lowered(c > 0)
		{
			if (lowered)
				--count;
		}
		~Lowered()
		{
			if (lowered)
				++count;
		}
	} lowered(saveDeferCount);
	const SceneCollectionImportOrigin origin = launchType == 2 ? SceneCollectionImportOrigin::FromSecondInstance
								   : SceneCollectionImportOrigin::FromLaunch;
	loadLauncherSceneCollection(QString::fromUtf8(defaultFile ? defaultFile : ""), origin);
}

void VTOBasic::createSceneCollectionView()
{
	if (sceneCollectionView)
		return;
	sceneCollectionView.reset(new VTOSceneCollectionView());
	sceneCollectionView->hide();
}
