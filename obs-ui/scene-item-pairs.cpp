/*
 * Supplies the pairing object that instance() hands out, and the behaviour of a program without
 * twins. A registered provider is asked for the object, which is then cached in `current`; without
 * one, a static NoPairs answers. The base methods find nothing, change nothing and keep orders as
 * given, so callers need no check for whether pairing exists, and a subclass overrides what it
 * supports.
 */
#include "scene-item-pairs.hpp"

namespace {

SceneItemPairs::Provider pairs_provider = nullptr;

// Gives the base behaviour a type that can be created, since the base constructor is protected.
class NoPairs final : public SceneItemPairs {};

} // namespace

void SceneItemPairs::setProvider(Provider provider)
{
	pairs_provider = provider;
	// Drops the cached object, so the next instance() asks the new provider; a null provider leads
	// back to NoPairs.
	current = nullptr;
}

SceneItemPairs *SceneItemPairs::resolve()
{
	if (pairs_provider) {
		current = pairs_provider();
		return current;
	}
	// Not kept as current: a provider registered later still wins.
	static NoPairs none;
	return &none;
}

OBSSceneItem SceneItemPairs::getMappedSceneItem(obs_sceneitem_t *) const
{
	return nullptr;
}

OBSSceneItem SceneItemPairs::getSelectedMappedSceneItem(obs_sceneitem_t *) const
{
	return nullptr;
}

OBSSceneItem SceneItemPairs::getTwinSceneItem(obs_sceneitem_t *) const
{
	return nullptr;
}

OBSSceneItem SceneItemPairs::getHorizontalSceneItem(obs_sceneitem_t *) const
{
	return nullptr;
}

bool SceneItemPairs::hasReferenceSceneName(obs_sceneitem_t *) const
{
	return false;
}

void SceneItemPairs::removeSceneEntry(const QString &) {}

void SceneItemPairs::removeReferenceScene(const QString &) {}

void SceneItemPairs::removeReferencesOfScene(obs_scene_t *) {}

void SceneItemPairs::clearReferenceSceneNames(obs_scene_t *) {}

void SceneItemPairs::groupItemsWithDualOutput(obs_sceneitem_t *, bool) {}

void SceneItemPairs::moveItemMappings(const QString &, const QString &, const QList<OBSSceneItem> &) {}

std::vector<obs_sceneitem_order_info>
SceneItemPairs::reorderWithTwins(obs_scene_t *, const std::vector<obs_sceneitem_order_info> &order)
{
	return order;
}

void SceneItemPairs::renameScene(obs_source_t *, const QString &, const QString &) {}

obs_data_array_t *SceneItemPairs::saveSceneitemMaps() const
{
	return nullptr;
}

obs_data_array_t *SceneItemPairs::saveVerticalItemsInfo()
{
	// A new array on each call, whose reference passes to the caller to release.
	return obs_data_array_create();
}

void SceneItemPairs::loadSceneitemMaps(obs_data_t *) {}

void SceneItemPairs::loadVerticalItemsInfo(obs_data_array_t *) {}

void SceneItemPairs::clear() {}

void SceneItemPairs::refreshCurrentSceneMapping() {}
