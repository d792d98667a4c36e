#pragma once
// The engine's side of the table: its implementations of the library's
// calls, named apart from them so that no call inside the engine can reach
// the library's forwarder of the same name.

#include "libwebview/browser-panel.h"
#include "libwebview/browser.h"

class QWebEngineProfile;

namespace vto::webview {

VTOQCef *newEnginePanel();
QWebEngineProfile *engineStoreProfile(QCefCookieManager *store);

} // namespace vto::webview

namespace vto::browser {

QDialog *engineBrowserDialog(const Params &params);
QWidget *engineBrowserWidget(const Params &params, const BrowserDone &done);
IBrowser *engineBrowserOf(QWidget *widget);

} // namespace vto::browser
