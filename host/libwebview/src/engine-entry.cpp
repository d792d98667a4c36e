/*
 * Gathers the engine's entry points in one constant table and hands out its address under a C
 * name, which the loader looks up by dlsym.
 */
#include "engine-parts.h"
#include "engine-table.h"

namespace {

const vto::webview::EngineTable g_table{
	.version = vto::webview::k_engine_table_version,
	.newPanel = vto::webview::newEnginePanel,
	.newBrowserDialog = vto::browser::engineBrowserDialog,
	.newBrowserWidget = vto::browser::engineBrowserWidget,
	.browserOf = vto::browser::engineBrowserOf,
	.storeProfile = vto::webview::engineStoreProfile,
};

} // namespace

// The engine's only exported symbol (see engine.map).
extern "C" const vto::webview::EngineTable *vto_webview_engine()
{
	return &g_table;
}
