#pragma once
// What the engine module hands the library: one table, read through its one
// exported symbol. Both sides are built from the same tree, so the table's
// version is the only thing checked; raise it whenever an entry is added,
// removed or changes its meaning.

#include "libwebview/browser-panel.h"
#include "libwebview/browser.h"

class QWebEngineProfile;

namespace vto::webview {

inline constexpr int k_engine_table_version = 1;
// The engine's file, beside libwebview.so, and the symbol it exports.
inline constexpr const char k_engine_file[] = "libwebview-engine.so";
inline constexpr const char k_engine_symbol[] = "vto_webview_engine";

struct EngineTable {
	// First, so that a table of another layout is still refused safely.
	int version;
	VTOQCef *(*newPanel)();
	QDialog *(*newBrowserDialog)(const vto::browser::Params &params);
	QWidget *(*newBrowserWidget)(const vto::browser::Params &params, const vto::browser::BrowserDone &done);
	vto::browser::IBrowser *(*browserOf)(QWidget *widget);
	QWebEngineProfile *(*storeProfile)(QCefCookieManager *store);
};

using EngineEntry = const EngineTable *(*)();

} // namespace vto::webview
