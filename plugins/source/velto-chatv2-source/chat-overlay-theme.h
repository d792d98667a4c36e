#pragma once
// The chat themes as the overlay's settings: each theme of the shipped list
// becomes the six nested objects the properties page edits.

#include <obs.h>

#include <QByteArray>

// Reads the theme list (JSON text); false when it holds no theme.
bool load_chat_themes(const QByteArray &json);
// The first theme's id, 0 without a list.
int default_chat_theme();
// The user's own themes (a JSON array of themes with "itemId" and
// "properties"), in place of those handed before.
void set_custom_chat_themes(const QByteArray &json);
// Writes the theme's objects and box size into settings (or, with
// defaults, as their defaults); false for an unknown id.
bool apply_chat_theme(obs_data_t *settings, int id, bool defaults);
