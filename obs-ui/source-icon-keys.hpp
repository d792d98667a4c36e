#pragma once
// The icon key of a source's libobs icon type, as the source rows, the
// add-source dialog and the mixer name their pictures. The studio's own
// types count from 950992897 up.

#include <QString>

inline constexpr int k_extended_icon_type_base = 950992897;

QString source_icon_key_for_type(int type);
QString extended_icon_key_for_type(int type);
