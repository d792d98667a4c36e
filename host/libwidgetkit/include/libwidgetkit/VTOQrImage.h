#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPixmap>
#include <QString>

// A QR code of `info` (compact JSON text) drawn `size` pixels square with a
// quiet zone of `margin` pixels, `logo` centred on it. The highest error
// correction keeps the code readable under the logo. Null when the text does
// not fit a code or the sizes are not positive.
QImage vto_generate_qr_image(const QJsonObject &info, int size, int margin, const QPixmap &logo);
// The same for a text as it is, such as an address a phone's camera opens.
QImage vto_generate_qr_image(const QString &text, int size, int margin, const QPixmap &logo);
