#pragma once
// What the scene list does with a sub-process event.

#include <QVariantHash>

void onSceneListSubprocessEvent(int subprocess, int event, const QVariantHash &parameters);

// Writes a sub-process message to the debug log, secrets masked; changes nothing.
void ipc_message_debug_log(int subprocess, int event, const QVariantHash &parameters);
