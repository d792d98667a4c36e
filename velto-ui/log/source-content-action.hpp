#pragma once
// Records which setting values the user chose for a source: per type a few
// settings, compared between the settings before and after an edit. For each
// that changed (or each, when forced) a text record, an action record and a
// "Source Content" record go to the action log.

#include <obs.hpp>

#include <QString>

void build_source_content_action(OBSSource source, OBSData oldSettings, OBSData newSettings, bool force);

// ".png" of "a/b.png"; the whole text without a dot, with a dot at its end
// or with more than 4 characters after its last dot.
QString file_extension_form(const QString &text);
// Every character outside letters, digits and "-._~" escaped, twice.
QString percent_encode_twice(const QString &text);
