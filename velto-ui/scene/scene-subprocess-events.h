#pragma once
// What the scene list does with a sub-process event.

#include <QVariantHash>

void onSceneListSubprocessEvent(int subprocess, int event, const QVariantHash &parameters);
