#pragma once
// The engine module behind the pages: Qt WebEngine and what it brings are
// mapped only into a process that makes a page.

#include "engine-table.h"

namespace vto::webview {

// The engine's table, loaded on the first call (on the UI thread); null when
// it cannot be loaded, which the journal is told once.
const EngineTable *engine();
// The table when the engine is loaded already, else null; loads nothing.
const EngineTable *loadedEngine();

} // namespace vto::webview
