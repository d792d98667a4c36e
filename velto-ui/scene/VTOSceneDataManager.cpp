#include "VTOSceneDataManager.h"

VTOSceneDataManager *VTOSceneDataManager::instance()
{
	static VTOSceneDataManager manager;
	return &manager;
}

QString VTOSceneDataManager::currentCollectionKey()
{
	return {};
}

void VTOSceneDataManager::addScene(const QString &, VTOSceneItemView *) {}

VTOSceneItemView *VTOSceneDataManager::removeScene(const QString &)
{
	return nullptr;
}

VTOSceneItemView *VTOSceneDataManager::findScene(const QString &) const
{
	return nullptr;
}

void VTOSceneDataManager::renameScene(const QString &, const QString &) {}

SceneEntryList VTOSceneDataManager::getSceneItems(const QString &) const
{
	return {};
}

int VTOSceneDataManager::getSceneCount(const QString &) const
{
	return 0;
}

void VTOSceneDataManager::setSceneItems(const SceneEntryList &, const QString &) {}

void VTOSceneDataManager::renameCollection(const QString &, const QString &) {}

QString VTOSceneDataManager::firstSceneName() const
{
	return {};
}

void VTOSceneDataManager::moveToTop(const QString &) {}

void VTOSceneDataManager::moveUp(const QString &) {}

void VTOSceneDataManager::moveDown(const QString &) {}

void VTOSceneDataManager::moveToBottom(const QString &) {}

void VTOSceneDataManager::moveInList(int, int) {}

void VTOSceneDataManager::moveInGrid(int, int, int, int, int) {}

void VTOSceneDataManager::moveLastTo(int) {}

void VTOSceneDataManager::clear() {}
