/*
 * Finds texts through a replaceable lookup or else the application, and reads and writes the
 * collection file setting. The lookup and the setting each have a mutex of their own.
 */
#include "scene-collection-texts.hpp"

#include "obs-app.hpp"

#include <mutex>

namespace {

std::mutex g_lookup_mutex;
std::function<std::string(const char *)> g_lookup;

} // namespace

std::string collection_text(const char *key)
{
	{
		std::lock_guard lock(g_lookup_mutex);
		// The lookup runs with the mutex held, so it must not call back into collection_text():
		// the mutex is not recursive.
		if (g_lookup)
			return g_lookup(key);
	}
	const char *text = nullptr;
	if (OBSApp *app = App(); app && app->TranslateString(key, &text) && text)
		return text;
	return key;
}

std::string collection_text_or(const char *key, const char *fallback)
{
	std::string text = collection_text(key);
	// A missing text comes back as its key, so equality with the key selects the fallback.
	return text == key ? fallback : text;
}

void set_collection_text_lookup(std::function<std::string(const char *key)> lookup)
{
	std::lock_guard lock(g_lookup_mutex);
	g_lookup = std::move(lookup);
}

namespace {
std::mutex g_collection_file_mutex;
} // namespace

void set_collection_file_setting(config_t *config, const char *file)
{
	if (!config)
		return;
	std::lock_guard lock(g_collection_file_mutex);
	config_set_string(config, "Basic", "SceneCollectionFile", file ? file : "");
}

std::string collection_file_setting(config_t *config)
{
	if (!config)
		return {};
	std::lock_guard lock(g_collection_file_mutex);
	const char *file = config_get_string(config, "Basic", "SceneCollectionFile");
	return file ? file : "";
}
