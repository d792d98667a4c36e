#pragma once
// Whether the user interface speaks a language, whatever its region.

#include <QLocale>
#include <QString>

// True when the UI language (vto_get_current_language, "ko-KR" and the
// like) is language; QLocale::AnyLanguage matches none.
bool vto_is_match_current_language(QLocale::Language language);

// The UI language as an Accept-Language value: "en-US,en;q=0.9" for
// "en-US", the language alone when it names no region; "en-US,en;q=0.9"
// before a language is set.
QString vto_get_current_accept_language();
