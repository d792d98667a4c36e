#pragma once
// The application of a web page test: Chromium without GPU, every host of
// *.velto.example.com on 127.0.0.1, a cookie root under the test's HOME.

#include <QApplication>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webview_test {

// The domain the pages' cookies are set for; its hosts reach 127.0.0.1.
inline constexpr const char *k_domain = ".velto.example.com";

// Settles the process for pages and gives the arguments for its application
// object (argc, argv stay valid for the process).
struct Arguments {
	int argc = 0;
	char **argv = nullptr;
};
Arguments &webEngineArguments();

// A plain application object made from those arguments, once per process;
// it goes at the end of the run, after the pages and profiles.
QApplication &webApp();
// Another application type made by make, destroyed the same way.
QApplication &webApp(const std::function<std::unique_ptr<QApplication>(int &argc, char **argv)> &make);

// The configuration folder (and so the cookie root) below the test's HOME,
// for tests that run no front end.
void useTempConfigFolder();
// The folder a relative store path names below the cookie root.
QString storeFolder(const QString &path);

// "http://<host>.velto.example.com:<port>"
QString mappedBase(const QString &host, int port);

// The files mapped into this process whose name contains part, each once.
std::vector<std::string> mappedFiles(const std::string &part);

} // namespace webview_test
