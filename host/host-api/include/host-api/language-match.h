#pragma once
// Whether the user interface speaks a language, whatever its region.

#include <QLocale>

// True when the UI language (vto_get_current_language, "ko-KR" and the
// like) is language; QLocale::AnyLanguage matches none.
bool vto_is_match_current_language(QLocale::Language language);
