#pragma once
// The application of a web page test: Chromium without GPU, every host of
// *.velto.example.com on 127.0.0.1, a cookie root under the test's HOME.

#include <QApplication>
#include <QString>

namespace webview_test {

// The host the pages' cookies are set for, mapped to 127.0.0.1.
inline constexpr const char *k_domain = ".velto.example.com";

// Made once per process, before anything else touches Qt.
QApplication &webApp();
// "http://<host>.velto.example.com:<port>"
QString mappedBase(const QString &host, int port);

} // namespace webview_test
