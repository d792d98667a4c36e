// Run by hand on the X server named by DISPLAY: velto-ui-browser-benchmark.
// Times the modal browser dialog from its making and exec to the first URL
// change of a page on 127.0.0.1, against a bare QWebEngineView loading the
// same page in the same run, and prints the ratio.

#include "config-paths.hpp"
#include "main/VTOBrowserView.h"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "webview-test-support.h"

#include <harness/http-server.h>
#include <host-api/host-api.h>
#include <libwebview/browser.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int k_rounds = 7;

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// Milliseconds from making a bare view to its first URL change.
double bare_view(const QUrl &url)
{
	QElapsedTimer clock;
	clock.start();
	QWebEngineView view;
	double elapsed = -1;
	QEventLoop loop;
	QObject::connect(view.page(), &QWebEnginePage::urlChanged, &loop, [&] {
		if (elapsed < 0)
			elapsed = clock.nsecsElapsed() / 1e6;
		loop.quit();
	});
	view.resize(800, 600);
	view.show();
	view.load(url);
	QTimer::singleShot(20000, &loop, &QEventLoop::quit);
	if (elapsed < 0)
		loop.exec();
	return elapsed;
}

// Milliseconds from making the modal dialog, through exec, to its first URL change.
double modal_view(const QUrl &url)
{
	QHash<QString, QVariant> result;
	QElapsedTimer clock;
	clock.start();
	double elapsed = -1;
	VTOBrowserView view(false, result, url,
			    [&](QHash<QString, QVariant> &, const QString &, const QMap<QString, QString> &) {
				    if (elapsed < 0)
					    elapsed = clock.nsecsElapsed() / 1e6;
				    return VTOResultCheckingAccept;
			    });
	QTimer::singleShot(20000, &view, [&view] { view.done(0); });
	view.exec();
	return elapsed;
}

} // namespace

int main()
{
	QTemporaryDir home;
	qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
	auto &arguments = webview_test::webEngineArguments();
	OBSApp app(arguments.argc, arguments.argv, nullptr);
	vto_set_config_path(get_config_path);
	QDir().mkpath(home.path() + "/VeltoCast");
	if (!app.InitGlobalConfig())
		return 1;
	set_browser_panel(vto_create_qcef());

	vto::test::LocalHttpServer server;
	if (server.start() <= 0)
		return 1;
	server.route("/page", [](const QHttpServerRequest &) {
		return QHttpServerResponse("text/html", "<html><body>benchmark</body></html>");
	});
	const QUrl url(server.baseUrl() + "/page");

	// The engine's own start-up is paid once, by neither side.
	bare_view(url);
	modal_view(url);
	std::vector<double> bare, modal;
	for (int i = 0; i < k_rounds; ++i) {
		bare.push_back(bare_view(url));
		modal.push_back(modal_view(url));
	}
	release_browser_panel();
	const double floor = median(bare);
	const double measured = median(modal);
	std::printf("bare QWebEngineView, first URL change: median %.2f ms over %d rounds\n", floor, k_rounds);
	std::printf("VTOBrowserView exec, first URL change: median %.2f ms over %d rounds\n", measured, k_rounds);
	std::printf("ratio modal / bare: %.2f\n", floor > 0 ? measured / floor : 0.0);
	return 0;
}
