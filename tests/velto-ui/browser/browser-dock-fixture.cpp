/*
 * Sets up and takes down what a browser dock case runs on: the application object, a main window
 * in its frame, the browser panel, an alert handler that counts, and a local page server. SetUp
 * makes the application before its configuration, and the panel before the window whose docks use
 * it. TearDown goes the other way: the window and its docks go first, then the panel. Opening and
 * closing the window are steps of their own, so that a case can repeat them to act out a restart.
 */
#include "browser-dock-fixture.hpp"

#include "browser-test-app.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "webview-test-support.h"

#include <harness/test-env.h>
#include <host-api/alert-sink.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QWebEngineView>

using namespace std::chrono_literals;

namespace browser_dock_test {

namespace {

class DockApp : public OBSApp {
public:
	using OBSApp::OBSApp;
	void setMainWindow(OBSBasic *window) { mainWindowPtr = window; }
};

// The cast needs the application to be a DockApp. SetUp therefore calls this before
// browser_test::prepare, whose own factory would make a plain OBSApp.
DockApp *dock_app()
{
	return static_cast<DockApp *>(
		&webview_test::webApp([](int &argc, char **argv) -> std::unique_ptr<QApplication> {
			return std::make_unique<DockApp>(argc, argv, nullptr);
		}));
}

} // namespace

void BrowserDockTest::SetUp()
{
	dock_app();
	browser_test::prepare();
	ASSERT_GT(server.start(), 0);
	server.route("/page", [](const QHttpServerRequest &) {
		return QHttpServerResponse("text/html", "<html><body>page</body></html>");
	});
	for (const char *path : {"/a", "/b", "/c", "/d", "/e"})
		server.route(path, [](const QHttpServerRequest &) {
			return QHttpServerResponse("text/html", "<html><body>dock</body></html>");
		});
	// Answers Ok at once, so no message waits for a click; cases read the count to tell whether
	// one was raised.
	vto::alerts::setHandler([this](const vto::alerts::AlertRequest &) {
		++alerts;
		return int(QDialogButtonBox::Ok);
	});
	// The close warning is for people.
	config_set_bool(App()->GlobalConfig(), "General", "WarnedAboutClosingDocks", true);
	browser_test::setPanel();
	openWindow();
}

void BrowserDockTest::TearDown()
{
	closeWindow();
	browser_test::releasePanel();
	vto::alerts::clearHandler();
}

void BrowserDockTest::openWindow()
{
	frame = new VTOMainView;
	window = new ProbeWindow(frame);
	dock_app()->setMainWindow(window);
	window->RestoreDockModes();
}

// The application's pointer goes first, so it does not outlast the window. frame is a QPointer and
// clears itself, while window is a plain pointer and has to be cleared by hand.
void BrowserDockTest::closeWindow()
{
	dock_app()->setMainWindow(nullptr);
	delete frame.data();
	window = nullptr;
}

void BrowserDockTest::showWindow()
{
	frame->resize(1400, 900);
	frame->show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return window->isVisible(); }, 5s));
}

// Counts from the server's start, so a reload of the same page raises the number by one.
int BrowserDockTest::loadsOf(const QString &path) const
{
	int count = 0;
	for (const auto &request : server.requests())
		if (request.url.path() == path)
			++count;
	return count;
}

// An index past the end gives null, because value() returns an empty holder there.
BrowserDock *BrowserDockTest::customDock(int i) const
{
	return qobject_cast<BrowserDock *>(window->browserExtraDocks.value(i).get());
}

QMenu *BrowserDockTest::docksMenu() const
{
	return window->findChild<QMenu *>(QStringLiteral("menuDocks"));
}

QAction *BrowserDockTest::lockAction() const
{
	return window->findChild<QAction *>(QStringLiteral("lockDocks"));
}

bool hasLivePage(BrowserDock *dock)
{
	return dock && dock->embeddedBrowser() && dock->embeddedBrowser()->findChild<QWebEngineView *>();
}

} // namespace browser_dock_test
