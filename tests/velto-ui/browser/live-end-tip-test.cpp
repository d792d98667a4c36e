// The live end's notice on product sections: one page from the policy's
// address in the view's browser widget, closed when the view ends.

#include "browser-test-app.hpp"
#include "journal-records.hpp"
#include "panel-cookies.hpp"

#include "VTOPlatformApi/policy-fixture.hpp"
#include "channels/LiveEnd-Summary/VTOEndTipView.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/browser-panel.h>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWebEngineView>

#include <functional>

using namespace std::chrono_literals;

namespace {

// SetUp serves a small page at /notice before a case points the policy at it. TearDown resets the
// manager again, so an address set by one case does not stay in the shared instance for the next.
class LiveEndTipTest : public testing::Test {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		manager = VTOSyncServerManager::instance();
		manager->resetForTesting();
		ASSERT_GT(server.start(), 0);
		server.route("/notice", [](const QHttpServerRequest &) {
			return QHttpServerResponse("text/html", "<html><body>product sections</body></html>");
		});
		browser_test::setPanel();
	}
	void TearDown() override
	{
		manager->resetForTesting();
		browser_test::releasePanel();
	}

	// Counts only the notice's path, since a browser may also ask the server for other things such
	// as an icon. Each comparison adds 0 or 1.
	int noticeRequests() const
	{
		int count = 0;
		for (const auto &request : server.requests())
			count += request.url.path() == "/notice";
		return count;
	}

	VTOSyncServerManager *manager = nullptr;
	vto::test::LocalHttpServer server;
};

TEST_F(LiveEndTipTest, OnePageFromThePolicyClosedWhenTheViewEnds)
{
	const struct {
		const char *how;
		std::function<void(VTOEndTipView &)> end;
	} cases[] = {
		{"OK", [](VTOEndTipView &view) { view.findChild<QPushButton *>("pushButton_ok")->click(); }},
		{"the caption's close", [](VTOEndTipView &view) { view.close(); }},
	};
	policy_test::Peer::notice(manager) = server.baseUrl() + "/notice";
	// The server's record spans both cases, so the expected total is carried along: the first case
	// waits for 1 request, the second for 2.
	int pages = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.how);
		VTOEndTipView view;
		view.show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return view.browserWidget() != nullptr; }, 5s));
		// Kept beyond the end of the view's run: the last check searches below this widget, so it
		// has to outlive the web view inside it.
		QCefWidget *page = view.browserWidget();
		EXPECT_EQ(page->parentWidget(), view.findChild<QWidget *>("widget_content"));
		EXPECT_NE(panel_cookie_store, nullptr) << "the panels were made ready";
		ASSERT_TRUE(vto::test::waitUntil([&] { return noticeRequests() == pages + 1; }, 30s));
		++pages;
		// Its timer has stopped: another turn makes no second page.
		view.onTimeOut();
		// findChildren searches the whole tree, so a second page would be counted wherever it was
		// added.
		EXPECT_EQ(view.findChildren<QCefWidget *>().size(), 1);
		ASSERT_NE(page->findChild<QWebEngineView *>(), nullptr);

		c.end(view);
		EXPECT_FALSE(view.isVisible());
		EXPECT_TRUE(vto::test::waitUntil([&] { return page->findChild<QWebEngineView *>() == nullptr; }, 10s))
			<< "the page was closed";
	}
}

TEST_F(LiveEndTipTest, APolicyAddressThatIsNoWebPageLoadsNothing)
{
	// A well-formed address, but of a local file. It is refused for its kind, not for bad syntax.
	policy_test::Peer::notice(manager) = "file:///etc/hostname";
	VTOEndTipView view;
	view.show();
	ASSERT_TRUE(vto::test::waitUntil([&] { return view.browserWidget() != nullptr; }, 5s));
	auto *page = view.browserWidget()->findChild<QWebEngineView *>();
	ASSERT_NE(page, nullptr);
	// The web view itself is still made; only its address must not be the local file.
	EXPECT_FALSE(page->url().isLocalFile()) << page->url().toString().toStdString();
	const auto records = vto::test::journalRecords();
	// An index of 0 or more means the message was found. Both are expected: the address is
	// refused, and the one left to load is then empty.
	EXPECT_GE(vto::test::indexOfMessage(records, "VTOEndTipView url is not a web page"), 0);
	EXPECT_GE(vto::test::indexOfMessage(records, "VTOEndTipView url is empty"), 0);
	view.accept();
}

} // namespace
