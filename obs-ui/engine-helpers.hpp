#pragma once
// Small reads and writes of libobs objects that files across the front end
// share. Each takes a null object and answers as for an empty one.

#include <obs.hpp>

#include <QString>

#include <cstring>
#include <vector>

// The source's name.
inline QString source_name(obs_source_t *source)
{
	const char *name = source ? obs_source_get_name(source) : nullptr;
	return QString::fromUtf8(name ? name : "");
}

// Whether the source carries audio.
inline bool has_audio(obs_source_t *source)
{
	return source && (obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO) != 0;
}

// A string of the item's private settings, which the collection saves.
inline QString private_string(obs_sceneitem_t *item, const char *key)
{
	if (!item)
		return {};
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	return QString::fromUtf8(obs_data_get_string(settings, key));
}

inline void set_private_string(obs_sceneitem_t *item, const char *key, const QString &value)
{
	if (!item)
		return;
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	obs_data_set_string(settings, key, value.toUtf8().constData());
}

// The item's own UUID, kept in its private settings (libobs 29 gives items
// none).
inline QString item_uuid(obs_sceneitem_t *item)
{
	return private_string(item, "uuid");
}

// Whether a module registered an encoder of this id.
inline bool encoder_available(const char *id)
{
	const char *type = nullptr;
	for (size_t i = 0; id && obs_enum_encoder_types(i, &type); ++i)
		if (type && std::strcmp(type, id) == 0)
			return true;
	return false;
}

// The items of the scene's own canvas, bottom first, held.
inline std::vector<OBSSceneItem> scene_items(obs_scene_t *scene)
{
	std::vector<OBSSceneItem> items;
	if (!scene)
		return items;
	obs_scene_enum_items(
		scene,
		[](obs_scene_t *, obs_sceneitem_t *item, void *param) {
			static_cast<std::vector<OBSSceneItem> *>(param)->emplace_back(item);
			return true;
		},
		&items);
	return items;
}
