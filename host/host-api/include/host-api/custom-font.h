#pragma once
// Fonts a scene template brings, for the text sources and the widgets.

#include <QString>

// Registers every font file in folder with fontconfig (which the engine's
// FreeType text sources consult) and with Qt; false when the folder is
// missing or fontconfig refused it.
bool vto_add_custom_font(const QString &folder);
