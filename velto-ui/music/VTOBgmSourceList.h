#pragma once
// Background-music scene items as the main window hands them to the dock:
// (source name, scene item as its pointer value). The value is only ever
// compared against live items of the current scene.

#include <QMetaType>
#include <QString>

#include <utility>
#include <vector>

using BgmSourceVecType = std::vector<std::pair<QString, quint64>>;

Q_DECLARE_METATYPE(BgmSourceVecType)

// Registers the list under its name for queued calls; safe to repeat.
void RegisterBgmSourceListType();
