#pragma once
// Display names of source types and the language of the user interface.

#include <QString>

// The type's display name in the UI language; the id itself when libobs has
// no name for it.
QString vto_source_get_display_name(const char *id);
// The UI language in full ("en-US") and short ("en").
QString vto_get_current_language();
QString vto_get_current_language_short_str();
