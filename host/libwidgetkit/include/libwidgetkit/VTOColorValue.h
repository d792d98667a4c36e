#pragma once
// libobs keeps colours as integers packed 0xAABBGGRR (red in the lowest
// byte); these turn them into QColor and back.

#include <QColor>

QColor vto_qint64_to_qcolor(long long value);
long long vto_qcolor_to_qint64(const QColor &color);
