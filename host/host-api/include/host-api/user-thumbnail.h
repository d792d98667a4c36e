#pragma once
// The signed-in user's downloaded profile picture. The login module keeps it
// as "user/veltoThumbnail.png" under the per-user data folder, as the
// Base64 text of a PNG.

#include <QPixmap>
#include <QString>

// Where the picture is kept; the file may not exist. Empty when no data
// folder is known.
QString vto_velto_user_thumbnail_path();
// Fills pixmap with the picture; false (pixmap untouched) when the file is
// missing or holds no picture.
bool vto_get_velto_user_thumbnail(QPixmap &pixmap);
