/*
 * Answers scene-order queries from libobs' own enumeration until a provider supplies another
 * order. The base class methods are that fallback, so EngineOrder adds nothing and a provider's
 * class inherits whatever it does not override.
 */
#include "scene-order.hpp"

namespace {

SceneOrder::Provider order_provider = nullptr;

class EngineOrder final : public SceneOrder {};

std::vector<OBSScene> order_engine_scenes()
{
	std::vector<OBSScene> scenes;
	obs_enum_scenes(
		[](void *param, obs_source_t *source) {
			// libobs counts groups as scenes too, so they are dropped here.
			if (!obs_source_is_group(source))
				static_cast<std::vector<OBSScene> *>(param)->emplace_back(
					obs_scene_from_source(source));
			return true;
		},
		&scenes);
	return scenes;
}

} // namespace

SceneOrder *SceneOrder::instance()
{
	// The first non-null answer is kept for good; a null one is asked for again on the next call.
	static SceneOrder *registered = nullptr;
	if (!registered && order_provider)
		registered = order_provider();
	if (registered)
		return registered;
	static EngineOrder engine;
	return &engine;
}

void SceneOrder::setProvider(Provider provider)
{
	order_provider = provider;
}

int SceneOrder::getSceneCount(const QString &) const
{
	return static_cast<int>(order_engine_scenes().size());
}

QStringList SceneOrder::sceneNames() const
{
	QStringList names;
	for (const OBSScene &scene : order_engine_scenes())
		names << QString::fromUtf8(obs_source_get_name(obs_scene_get_source(scene)));
	return names;
}

std::vector<OBSScene> SceneOrder::shownScenes() const
{
	return order_engine_scenes();
}

void SceneOrder::renameCollection(const QString &, const QString &) {}

void SceneOrder::moveLastTo(int) {}
