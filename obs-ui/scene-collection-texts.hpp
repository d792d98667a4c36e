#pragma once
// What the scene-collection code needs of the application: texts, the global
// configuration. Both may be missing (no application object yet, or a
// plain Qt application in a tool): texts are then their keys.

#include <util/config-file.h>

#include <functional>
#include <string>

// The text of the key in the user's language, the key itself when none.
std::string collection_text(const char *key);
// The same, with an English text of our own where the language has none.
std::string collection_text_or(const char *key, const char *fallback);
// Replaces the lookup (null restores the application's).
void set_collection_text_lookup(std::function<std::string(const char *key)> lookup);

// The "SceneCollectionFile" setting, written and copied under one lock:
// other threads copy it while the main thread switches collections, and the
// configuration frees the old text as the new one is written.
void set_collection_file_setting(config_t *config, const char *file);
std::string collection_file_setting(config_t *config);

// Output channels 1 to 6: the global audio devices, written under these
// fixed keys. Older files used the translated texts of the same keys.
constexpr const char *k_audio_device_keys[6] = {"DesktopAudioDevice1", "DesktopAudioDevice2", "AuxAudioDevice1",
						"AuxAudioDevice2",     "AuxAudioDevice3",     "AuxAudioDevice4"};
// The mark of a global audio device source.
constexpr uint32_t k_audio_device_flag = 8;
// The mark of a source the system made for the moment; removed after a load
// when its type is not registered.
constexpr uint32_t k_disposable_source_flag = 4;
// Private-settings keys that carry, from a load to the next save, what
// libobs 29 cannot keep of a newer file: a source's audio tracks where its
// type is not registered, and an item's crop to bounds.
constexpr const char *k_kept_mixers_key = "vto_mixers";
constexpr const char *k_kept_bounds_crop_key = "vto_bounds_crop";
