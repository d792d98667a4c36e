/*
 * Builds a properties view through a registered maker if there is one, and otherwise as a plain
 * OBSPropertiesView. Both overloads look at the registry on each call, so a new registration
 * affects views made after it.
 */
#include "properties-view-maker.hpp"

namespace {

// Made on first use: the studio's library registers while it loads.
PropertiesViewMakers &registered_makers()
{
	static PropertiesViewMakers makers;
	return makers;
}

} // namespace

void set_properties_view_makers(PropertiesViewMakers makers)
{
	// Replaces both makers together: a set holding only forObject also clears an earlier forType.
	registered_makers() = std::move(makers);
}

OBSPropertiesView *make_properties_view(obs_data_t *settings, obs_object_t *object, PropertiesReloadCallback reload,
					PropertiesUpdateCallback update, PropertiesApplyCallback apply,
					const PropertiesViewOptions &options)
{
	if (const auto &make = registered_makers().forObject)
		return make(settings, object, std::move(reload), std::move(update), std::move(apply), options);
	// The plain view takes just the label width from the options; the rest matter to a registered
	// maker.
	return new OBSPropertiesView(settings, object, std::move(reload), std::move(update), std::move(apply),
				     options.labelMinWidth);
}

OBSPropertiesView *make_properties_view(QObject *receiver, obs_data_t *settings, const char *typeId,
					PropertiesTypeReloadCallback reload, const PropertiesViewOptions &options)
{
	if (const auto &make = registered_makers().forType)
		return make(receiver, settings, typeId, std::move(reload), options);
	return new OBSPropertiesView(settings, typeId, std::move(reload), options.labelMinWidth, options.compactBottom);
}
