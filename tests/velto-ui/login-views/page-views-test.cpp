// The update tip's release notes and the notice's body as real pages from a
// local server: shown once loaded, with the dark page style, and ended when
// the dialog closes.

#include "login-views-fixture.hpp"

#include "frontend-api/VTONoticeView.h"
#include "velto-login/ui/VTOUpdateTipView.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/webview-process.h>

#include <gtest/gtest.h>

#include <QFrame>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace std::chrono_literals;

namespace {

using login_views_test::LoginViewsTest;

std::unique_ptr<QApplication> &pageAppStorage()
{
	static std::unique_ptr<QApplication> app;
	return app;
}

// The engine needs its process settled before the application object, and
// before the test main takes the environment the cases start from: what a
// case adds is taken away when it ends, and the page engine reads these only
// as its first page starts, in a later case.
[[maybe_unused]] const bool g_process_prepared = [] {
	vto_webview_prepare_process();
	if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
		::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
	return true;
}();

void makePageApp()
{
	if (QCoreApplication::instance())
		return;
	static int argc = 1;
	static char name[] = "vto-login-pages-test";
	static char *argv[] = {name, nullptr};
	pageAppStorage() = std::make_unique<QApplication>(argc, argv);
	// The pages go before the harness's own state does, once a process:
	// the page engine cannot start again after it.
	vto::test::atProcessEnd([] { pageAppStorage().reset(); });
}

class PageViews : public LoginViewsTest {
protected:
	void SetUp() override
	{
		makePageApp();
		LoginViewsTest::SetUp();
		ASSERT_GT(server.start(), 0);
		server.route("/page", [](const QHttpServerRequest &) {
			// No colour of its own: the body is transparent unless styled.
			return QHttpServerResponse("text/html", "<html><body>notes</body></html>");
		});
	}

	bool requested() const
	{
		for (const auto &request : server.requests())
			if (request.url.path() == "/page")
				return true;
		return false;
	}

	// The page's body colour once the page shows, "" while it does not.
	static QString shownBodyColour(QWidget *area)
	{
		auto *view = area->findChild<QWebEngineView *>();
		if (!view || !view->isVisible())
			return QString();
		QString colour;
		bool answered = false;
		view->page()->runJavaScript("getComputedStyle(document.body).backgroundColor",
					    [&](const QVariant &value) {
						    colour = value.toString();
						    answered = true;
					    });
		vto::test::waitUntil([&] { return answered; }, 5s);
		return colour;
	}

	vto::test::LocalHttpServer server;
};

TEST_F(PageViews, ReleaseNotesShowInTheMiddleOnceLoadedAndCloseWithTheTip)
{
	VTOUpdateTipView view;
	view.setUpdateInfo(false, server.baseUrl() + "/page", "4.5.0.700");
	view.show();
	auto *middle = view.findChild<QFrame *>("middleView");
	ASSERT_NE(middle, nullptr);
	ASSERT_NE(view.releaseNotesPage(), nullptr);
	EXPECT_TRUE(middle->isAncestorOf(view.releaseNotesPage()));

	QString colour;
	ASSERT_TRUE(vto::test::waitUntil(
		[&] {
			colour = shownBodyColour(middle);
			return colour == "rgb(17, 17, 17)";
		},
		30s))
		<< colour.toStdString();
	EXPECT_TRUE(requested());

	view.close();
	EXPECT_FALSE(view.isVisible());
	EXPECT_EQ(middle->findChild<QWebEngineView *>(), nullptr);
}

TEST_F(PageViews, NoticeBodyShowsOnceLoadedAndClosesWithTheNotice)
{
	VTONoticeView view(server.baseUrl() + "/page", "Title", QString());
	view.show();
	auto *middle = view.findChild<QFrame *>("middleWidget");
	ASSERT_NE(middle, nullptr);
	ASSERT_NE(view.page(), nullptr);
	EXPECT_TRUE(middle->isAncestorOf(view.page()));
	ASSERT_TRUE(vto::test::waitUntil([&] { return shownBodyColour(middle) == "rgb(17, 17, 17)"; }, 30s));

	view.close();
	EXPECT_EQ(view.result(), 0);
	EXPECT_EQ(middle->findChild<QWebEngineView *>(), nullptr);
}

// The addresses come from the back end: what is no web page is not loaded.
TEST_F(PageViews, AddressesThatAreNoWebPageMakeNoPage)
{
	for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<b>notes</b>",
				    "veltocast://open/settings", "ftp://127.0.0.1/notes.txt"}) {
		SCOPED_TRACE(address);
		VTOUpdateTipView tip;
		tip.setUpdateInfo(false, address, "4.5.0.700");
		tip.show();
		EXPECT_EQ(tip.releaseNotesPage(), nullptr);
		EXPECT_EQ(tip.findChild<QWebEngineView *>(), nullptr);

		VTONoticeView notice(address, "Title", QString());
		notice.show();
		EXPECT_EQ(notice.page(), nullptr);
		EXPECT_EQ(notice.findChild<QWebEngineView *>(), nullptr);
	}
	// A web page still is.
	VTONoticeView notice(server.baseUrl() + "/page", "Title", QString());
	EXPECT_NE(notice.page(), nullptr);
}

} // namespace
