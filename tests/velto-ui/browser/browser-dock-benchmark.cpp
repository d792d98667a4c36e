// Run by hand on the X server named by DISPLAY: velto-ui-browser-dock-benchmark.
// Times restoring ten stored browser docks until every page's first load has
// ended, against ten bare QWebEngineViews loading the same 127.0.0.1 page in
// the same run, and prints the ratio.

#include "config-paths.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "webview-test-support.h"
#include "window-dock-browser.hpp"

#include <harness/http-server.h>
#include <host-api/host-api.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// An odd count gives median a true middle value.
constexpr int k_rounds = 5;
constexpr int k_docks = 10;

// Lets main set mainWindowPtr for a window it builds itself, and clear it before that window is
// deleted.
class BenchApp : public OBSApp {
public:
	using OBSApp::OBSApp;
	void setMainWindow(OBSBasic *window) { mainWindowPtr = window; }
};

class BenchWindow : public VTOBasic {
public:
	using OBSBasic::browserExtraDocks;
	using VTOBasic::VTOBasic;
};

// Takes a copy because sorting reorders it; the list must not be empty. Five times read index 2,
// the third smallest, so one slow round does not move the result much.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// Runs an event loop until the load handlers have counted pending down to zero, or 30 seconds
// pass. It does not say which of the two happened, so callers look at pending afterwards: above
// zero means time ran out.
void wait_for(int &pending)
{
	QEventLoop loop;
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
		if (pending <= 0)
			loop.quit();
	});
	poll.start(1);
	QTimer::singleShot(30000, &loop, &QEventLoop::quit);
	loop.exec();
}

// Gives the milliseconds from before the first view is built to the end of the last first load, or
// -1 on a timeout. The return value is worked out before the views are destroyed, so their
// teardown is not timed.
double bare_views(const QUrl &url)
{
	QElapsedTimer clock;
	clock.start();
	std::vector<std::unique_ptr<QWebEngineView>> views;
	int pending = k_docks;
	for (int i = 0; i < k_docks; ++i) {
		views.push_back(std::make_unique<QWebEngineView>());
		QWebEngineView *view = views.back().get();
		// loadFinished can come more than once for a view. Without this flag a second signal from
		// one view would stand in for another that is still loading. The signal's success argument
		// is ignored, so a failed load counts as ended too.
		auto done = std::make_shared<bool>(false);
		QObject::connect(view, &QWebEngineView::loadFinished, view, [&pending, done] {
			if (!*done) {
				*done = true;
				--pending;
			}
		});
		view->resize(460, 600);
		view->show();
		view->load(url);
	}
	wait_for(pending);
	return pending > 0 ? -1 : clock.nsecsElapsed() / 1e6;
}

// Times the same span for docks: reading the stored list, building the docks, showing them and
// waiting for their pages. The configuration is written before the clock starts, so that write is
// not counted.
double restored_docks(BenchWindow *window, const QByteArray &stored)
{
	config_set_string(App()->GlobalConfig(), "BasicWindow", "ExtraBrowserDocks", stored.constData());
	QElapsedTimer clock;
	clock.start();
	window->restoreExtraBrowserDocks();
	int pending = int(window->browserExtraDocks.size());
	for (const auto &held : window->browserExtraDocks) {
		auto *dock = qobject_cast<BrowserDock *>(held.get());
		auto done = std::make_shared<bool>(false);
		QObject::connect(dock->embeddedBrowser(), &QCefWidget::loadEnded, dock, [&pending, done] {
			if (!*done) {
				*done = true;
				--pending;
			}
		});
		dock->show();
	}
	wait_for(pending);
	// Read before the docks are removed, so that removal stays out of the figure and the next
	// round still starts with no docks.
	const double elapsed = pending > 0 ? -1 : clock.nsecsElapsed() / 1e6;
	window->removeAllExtraBrowserDocks();
	return elapsed;
}

} // namespace

int main()
{
	QTemporaryDir home;
	// Set before the application and its configuration exist, so that the run works on a global
	// configuration of its own in the temporary directory.
	qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
	auto &arguments = webview_test::webEngineArguments();
	BenchApp app(arguments.argc, arguments.argv, nullptr);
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
	// The list is built in the stored form. For i = 1 the loop adds a comma and an object with
	// title "Dock 1" and uuid "d1"; the one arg(i) fills both places marked %1.
	QByteArray stored = "[";
	for (int i = 0; i < k_docks; ++i)
		stored +=
			(i ? ", " : "") + QStringLiteral("{\"title\": \"Dock %1\", \"url\": \"%2\", \"uuid\": \"d%1\"}")
						  .arg(i)
						  .arg(url.toString())
						  .toUtf8();
	stored += "]";

	auto *frame = new VTOMainView;
	auto *window = new BenchWindow(frame);
	app.setMainWindow(window);
	frame->resize(1400, 900);
	frame->show();

	// The engine's own start-up is paid once, by neither side.
	bare_views(url);
	restored_docks(window, stored);
	std::vector<double> bare, docks;
	// The two sides take turns, so that a change in the machine's load during the run falls on
	// both medians.
	for (int i = 0; i < k_rounds; ++i) {
		bare.push_back(bare_views(url));
		docks.push_back(restored_docks(window, stored));
	}
	// The order matters: the application lets go of the window before it is deleted, and the panel
	// is released after the docks that use it.
	app.setMainWindow(nullptr);
	delete frame;
	release_browser_panel();
	const double floor = median(bare);
	const double measured = median(docks);
	std::printf("10 bare QWebEngineViews, every first load finished: median %.2f ms over %d rounds\n", floor,
		    k_rounds);
	std::printf("10 restored browser docks, every first load ended: median %.2f ms over %d rounds\n", measured,
		    k_rounds);
	// A bare median of zero or less, as timed-out rounds can give, prints 0.00 instead of being
	// divided by.
	std::printf("ratio docks / bare: %.2f\n", floor > 0 ? measured / floor : 0.0);
	return 0;
}
