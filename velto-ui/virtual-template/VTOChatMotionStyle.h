#pragma once
// The chat source's motion styles by number, as reports name them.

#include <QString>

// 0 "shaking", 1 "random", 2 "wave"; "" for any other number.
QString chat_motion_style_name(int style);
