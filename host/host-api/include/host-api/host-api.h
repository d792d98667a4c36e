#pragma once
// Host front-end services: configuration paths, text translation, the error
// handler and the sink through which modal alerts pass.

#include <QString>

#include <cstddef>

using vto_config_path_cb = int (*)(char *buffer, size_t size, const char *name);
using vto_translate_cb = const char *(*)(const char *key);

// Builds configuration paths exactly as the front end does.
void vto_set_config_path(vto_config_path_cb cb);
int vto_get_config_path(char *buffer, size_t size, const char *name);

void vto_set_translate_cb(vto_translate_cb cb);
// The translation of a key, or the key itself.
const char *vto_translate(const char *key);

// Turns error codes into texts.
class VTOErrorHandler {
public:
	static VTOErrorHandler *instance();
	// A text for a key, when the handler knows one.
	bool getTranslateString(const QString &key, QString &text) const;

private:
	VTOErrorHandler() = default;
};
