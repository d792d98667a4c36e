// The panels' cookie stores on real pages: what a page is sent, what reaches
// disk and with which modes, and what the store reads back.

#include "webview-test-support.h"

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libwebview/browser-panel.h>
#include <libwebview/webview-testing.h>

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QEventLoop>
#include <QStandardPaths>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <set>

using namespace std::chrono_literals;

namespace {

int modeOf(const QString &path)
{
	struct stat st {};
	if (::stat(QFile::encodeName(path).constData(), &st) != 0)
		return -1;
	return static_cast<int>(st.st_mode & 07777);
}

// The mode of every file below folder, false when one went while listed.
bool modesOfFiles(const QString &folder, std::map<QString, int> &modes)
{
	modes.clear();
	QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
	while (files.hasNext()) {
		const QString file = files.next();
		const int mode = modeOf(file);
		if (mode < 0)
			return false;
		modes[file] = mode;
	}
	return true;
}

std::set<std::string> names(const std::vector<VTOQCefCookieManager::Cookie> &cookies)
{
	std::set<std::string> result;
	for (const auto &cookie : cookies)
		result.insert(cookie.name + "=" + cookie.value);
	return result;
}

class CookieStoreTest : public testing::Test {
protected:
	void SetUp() override
	{
		webview_test::webApp();
		webview_test::useTempConfigFolder();
		ASSERT_GT(server.start(), 0);
		panel = vto_create_qcef();
	}

	void TearDown() override
	{
		vto_webview_hold_cookie_reads(false);
		vto_webview_release_cookie_reads();
	}

	// What the store answers, waited for with a bound.
	std::set<std::string> readBack(QCefCookieManager *store)
	{
		auto *extended = dynamic_cast<VTOQCefCookieManager *>(store);
		EXPECT_NE(extended, nullptr);
		if (!extended)
			return {};
		bool answered = false;
		std::set<std::string> result;
		extended->readAllCookies([&](const std::vector<VTOQCefCookieManager::Cookie> &cookies) {
			answered = true;
			result = names(cookies);
		});
		EXPECT_FALSE(answered) << "answered before the event loop turned";
		EXPECT_TRUE(vto::test::waitUntil([&] { return answered; }, 5s));
		return result;
	}

	// Chromium's own events for the store's changes come later and may
	// briefly undo them in what the store reads; it settles on Chromium's state.
	std::set<std::string> settlesOn(QCefCookieManager *store, const std::set<std::string> &expected)
	{
		std::set<std::string> seen;
		vto::test::waitUntil(
			[&] {
				seen = readBack(store);
				return seen == expected;
			},
			5s);
		return seen;
	}

	// Loads url in a page on store and waits for the load to end.
	std::unique_ptr<QCefWidget> load(QCefCookieManager *store, const QString &url)
	{
		std::unique_ptr<QCefWidget> widget(panel->newBrowserWidget(nullptr, url.toStdString(), store));
		EXPECT_TRUE(widget);
		if (!widget)
			return widget;
		bool ended = false;
		QObject::connect(widget.get(), &QCefWidget::loadEnded, [&] { ended = true; });
		widget->resize(320, 240);
		widget->show();
		EXPECT_TRUE(vto::test::waitUntil([&] { return ended; }, 15s)) << url.toStdString();
		return widget;
	}

	vto::test::LocalHttpServer server;
	std::unique_ptr<VTOQCef> panel;
};

TEST_F(CookieStoreTest, APutCookieIsSentByAPageOfItsDomainAndNotByAnother)
{
	server.route("/page", [](const QHttpServerRequest &) { return QHttpServerResponse("text/html", "<p>hi</p>"); });
	std::unique_ptr<QCefCookieManager> store(panel->newCookieStore("velto_profile_cookies/ABCTORVU TV", false));
	ASSERT_TRUE(store);
	auto *extended = dynamic_cast<VTOQCefCookieManager *>(store.get());
	ASSERT_TRUE(extended);
	const QString base = webview_test::mappedBase("api", server.port());
	EXPECT_TRUE(extended->putCookie(base.toStdString() + "/", "KVID_SES", "s-value", webview_test::k_domain, "/",
					false));
	EXPECT_EQ(readBack(store.get()), (std::set<std::string>{"KVID_SES=s-value"}));

	auto onDomain = load(store.get(), webview_test::mappedBase("chat", server.port()) + "/page");
	auto elsewhere = load(store.get(), server.baseUrl() + "/page");
	QList<vto::test::RecordedRequest> requests;
	for (const auto &request : server.requests()) {
		if (request.url.path() == "/page")
			requests << request;
	}
	ASSERT_EQ(requests.size(), 2);
	EXPECT_EQ(requests[0].headers.value("cookie"), "KVID_SES=s-value");
	EXPECT_FALSE(requests[1].headers.contains("cookie"));
}

TEST_F(CookieStoreTest, RemovalTakesWhatItsUrlAndNameSelect)
{
	std::unique_ptr<QCefCookieManager> store(panel->newCookieStore("velto_profile_cookies/remove", false));
	auto *extended = dynamic_cast<VTOQCefCookieManager *>(store.get());
	ASSERT_TRUE(extended);
	const std::string api = webview_test::mappedBase("api", server.port()).toStdString() + "/";
	const std::string other = "http://other.example.org/";
	struct Case {
		const char *name;
		std::string url;
		std::string cookie;
		std::set<std::string> left;
	} cases[] = {
		{"one name on its URL", api, "A", {"B=2", "C=3"}},
		{"every name on a URL", api, "", {"C=3"}},
		{"a URL the cookies are not sent to", "http://elsewhere.example.net/", "A", {"A=1", "B=2", "C=3"}},
		{"everything", "", "", {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		extended->removeCookies("", "");
		extended->putCookie(api, "A", "1", webview_test::k_domain, "/", false);
		extended->putCookie(api, "B", "2", webview_test::k_domain, "/", false);
		extended->putCookie(other, "C", "3", ".example.org", "/", false);
		ASSERT_EQ(settlesOn(store.get(), {"A=1", "B=2", "C=3"}), (std::set<std::string>{"A=1", "B=2", "C=3"}));
		extended->removeCookies(c.url, c.cookie);
		EXPECT_EQ(settlesOn(store.get(), c.left), c.left);
	}
}

TEST_F(CookieStoreTest, PersistentCookiesReachAPrivateFolderAndOnlyTheyComeBack)
{
	server.route("/login", [](const QHttpServerRequest &) {
		QHttpServerResponse response("text/html", "<p>signed in</p>");
		response.addHeader("Set-Cookie", "KEEP_ME=persistent-value; Max-Age=86400; Path=/");
		response.addHeader("Set-Cookie", "SESSION_ONLY=session-value; Path=/");
		return response;
	});
	const std::string path = "velto_profile_cookies/              FF";
	{
		std::unique_ptr<QCefCookieManager> store(panel->newCookieStore(path, false));
		auto page = load(store.get(), webview_test::mappedBase("login", server.port()) + "/login");
		// The page's cookies reach the store through Chromium's events, which
		// may come after the load ends.
		const std::set<std::string> both{"KEEP_ME=persistent-value", "SESSION_ONLY=session-value"};
		EXPECT_EQ(settlesOn(store.get(), both), both);
		page.reset();
		EXPECT_TRUE(store->flushCookies());
	}
	// Chromium writes the database when the folder's profile goes, on a thread of its own.
	const QString folder = webview_test::storeFolder(QString::fromStdString(path));
	EXPECT_TRUE(vto::test::waitUntil([&] { return vto::test::readFile(folder + "/Cookies").contains("KEEP_ME"); },
					 10s));

	const QString root = vto_browser_cookie_root();
	EXPECT_EQ(modeOf(root), 0700);
	EXPECT_EQ(modeOf(folder), 0700);
	ASSERT_TRUE(QFileInfo(folder + "/Cookies").isFile());
	// Chromium may still be writing the folder's other files, each through a
	// temporary file that it renames: a listing in which a file went before
	// its mode was read is taken again.
	std::map<QString, int> modes;
	EXPECT_TRUE(vto::test::waitUntil([&] { return modesOfFiles(folder, modes); }, 10s));
	for (const auto &[file, mode] : modes)
		EXPECT_EQ(mode, 0600) << file.toStdString();
	EXPECT_TRUE(modes.count(folder + "/Cookies"));

	// A later store on the folder finds what was kept, and its pages send it.
	std::unique_ptr<QCefCookieManager> again(panel->newCookieStore(path, false));
	// The database is read on Chromium's thread.
	const std::set<std::string> kept{"KEEP_ME=persistent-value"};
	EXPECT_EQ(settlesOn(again.get(), kept), kept);
	server.route("/next",
		     [](const QHttpServerRequest &) { return QHttpServerResponse("text/html", "<p>next</p>"); });
	auto next = load(again.get(), webview_test::mappedBase("login", server.port()) + "/next");
	QByteArray sent = "<no request>";
	for (const auto &request : server.requests()) {
		if (request.url.path() == "/next")
			sent = request.headers.value("cookie");
	}
	EXPECT_EQ(sent, "KEEP_ME=persistent-value");

	// Both stores of the folder shared what Qt keeps of a profile in the data folder.
	const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/QtWebEngine");
	EXPECT_EQ(data.entryList({"velto-*"}, QDir::Dirs).size(), 1) << data.path().toStdString();
}

TEST_F(CookieStoreTest, TwoStoresOfOnePathShareTheirCookies)
{
	std::unique_ptr<QCefCookieManager> first(panel->newCookieStore("velto_profile_cookies/shared", false));
	std::unique_ptr<QCefCookieManager> second(panel->newCookieStore("velto_profile_cookies/shared", false));
	std::unique_ptr<QCefCookieManager> other(panel->newCookieStore("velto_profile_cookies/shared2", false));
	const std::string api = webview_test::mappedBase("api", server.port()).toStdString() + "/";
	dynamic_cast<VTOQCefCookieManager *>(first.get())->putCookie(api, "A", "1", webview_test::k_domain, "/", false);
	EXPECT_EQ(readBack(second.get()), (std::set<std::string>{"A=1"}));
	EXPECT_EQ(readBack(other.get()), (std::set<std::string>{}));
}

TEST_F(CookieStoreTest, PathsLeavingTheCookieRootGetNoStore)
{
	for (const char *path : {"../escape", "velto_profile_cookies/../../escape", "/tmp/absolute", "", "."}) {
		SCOPED_TRACE(path);
		std::unique_ptr<QCefCookieManager> store(panel->newCookieStore(path, false));
		EXPECT_EQ(store, nullptr);
		EXPECT_EQ(panel->cookieStorePath(path), nullptr);
	}
	char *inside = panel->cookieStorePath("velto_profile_cookies/ok");
	ASSERT_NE(inside, nullptr);
	EXPECT_EQ(QString::fromUtf8(inside), webview_test::storeFolder("velto_profile_cookies/ok"));
	bfree(inside);
}

TEST_F(CookieStoreTest, HeldReadsAnswerOnlyWhenReleased)
{
	std::unique_ptr<QCefCookieManager> store(panel->newCookieStore("velto_profile_cookies/held", false));
	auto *extended = dynamic_cast<VTOQCefCookieManager *>(store.get());
	vto_webview_hold_cookie_reads(true);
	int answers = 0;
	extended->readAllCookies([&](const auto &) { ++answers; });
	extended->readAllCookies([&](const auto &) { ++answers; });
	EXPECT_TRUE(vto::test::waitUntil([] { return vto_webview_held_cookie_reads() == 2; }, 5s));
	EXPECT_EQ(answers, 0);
	vto_webview_release_cookie_reads();
	EXPECT_EQ(answers, 2);
}

} // namespace
