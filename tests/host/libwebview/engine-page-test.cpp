// A page through libwebview.so in a process that links no Qt WebEngine: the
// first page loads the engine module after the application object exists.

#include "webview-test-support.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/browser-panel.h>
#include <libwebview/browser.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Checks the mapped files before and after the first widget, so the load is tied to that one call.
// After that it shows that the page really runs and that the free functions work with the engine
// already loaded.
TEST(WebviewEnginePages, TheFirstPageLoadsTheEngineFromTheLibrarysFolderAndShows)
{
	webview_test::webApp();
	webview_test::useTempConfigFolder();
	vto::test::LocalHttpServer server;
	ASSERT_GT(server.start(), 0);
	// The page's script adds window.veltoMark to the title. It reads "ran first" if the start-up
	// script ran before the page's own, and "ran undefined" if it did not.
	server.route("/page", [](const QHttpServerRequest &) {
		return QHttpServerResponse("text/html", "<html><head><title>engine page</title></head>"
							"<body><script>document.title = 'ran ' + "
							"window.veltoMark;</script></body></html>");
	});
	std::unique_ptr<VTOQCef> panel = vto_create_qcef();
	ASSERT_TRUE(panel);
	// Taken with the application and the panel already made, so neither of them can be what maps
	// the engine.
	EXPECT_EQ(webview_test::mappedFiles("libQt6WebEngineCore"), std::vector<std::string>());
	EXPECT_EQ(webview_test::mappedFiles("/libwebview-engine.so"), std::vector<std::string>());

	std::unique_ptr<QCefWidget> widget(panel->newBrowserWidgetEx(
		nullptr, (server.baseUrl() + "/page").toStdString(), "window.veltoMark = 'first';", nullptr, {}, false,
		QColor(Qt::white), std::string(), false));
	ASSERT_TRUE(widget);
	// The whole list is compared: a second copy, or one from another folder, fails here.
	EXPECT_EQ(webview_test::mappedFiles("/libwebview-engine.so"),
		  std::vector<std::string>{(vto::test::runDir() + "/bin/64bit/libwebview-engine.so").toStdString()});
	EXPECT_FALSE(webview_test::mappedFiles("libQt6WebEngineCore").empty());

	QString title;
	bool ended = false;
	QObject::connect(widget.get(), &QCefWidget::titleChanged, [&](const QString &text) { title = text; });
	QObject::connect(widget.get(), &QCefWidget::loadEnded, [&] { ended = true; });
	widget->resize(320, 240);
	widget->show();
	// Waits for both, in whichever order they come. The exact title passes over the earlier
	// "engine page" from the title element.
	ASSERT_TRUE(vto::test::waitUntil([&] { return ended && title == "ran first"; }, 20s)) << title.toStdString();

	// The browser calls reach the same engine, which knows its widget's page.
	QString seenUrl;
	vto::browser::Params params;
	params.url = server.baseUrl() + "/page";
	params.urlChanged = [&](vto::browser::IBrowser *, const QString &url, const vto::browser::Cookies &) {
		seenUrl = url;
	};
	std::unique_ptr<QWidget> embedded(vto::browser::newBrowserWidget(params));
	ASSERT_TRUE(embedded);
	// Goes from widget to browser and back again: browserOf finds the browser, and its widget()
	// must be the same pointer.
	vto::browser::IBrowser *browser = vto::browser::browserOf(embedded.get());
	ASSERT_NE(browser, nullptr);
	EXPECT_EQ(browser->widget(), embedded.get());
	ASSERT_TRUE(vto::test::waitUntil([&] { return seenUrl == params.url; }, 20s)) << seenUrl.toStdString();
	EXPECT_EQ(browser->url(), params.url);
}

} // namespace
