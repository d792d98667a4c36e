#pragma once
// Where the built-in default files live among the program's resources.

#include <QString>

namespace channel_data {
// The built-in resource folder holding the default files (policies and the like).
inline const QString defaultSourcePath = QStringLiteral(":/Configs/resource/DefaultResources");
} // namespace channel_data
