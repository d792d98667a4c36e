// The services' page cookie stores and the login cookies copied into them,
// read back from the stores and sent by real pages to a local server.

#include "browser-test-app.hpp"
#include "frontend-api/RUZOriravAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "journal-records.hpp"
#include "main/VTOBasic.h"
#include "main/service-cookies.hpp"
#include "obs-app.hpp"
#include "panel-cookies.hpp"
#include "webview-test-support.h"
#include "window-basic-main.hpp"

#include <harness/http-server.h>
#include <harness/test-env.h>

#include <host-api/page-cookies.h>

#include <QNetworkCookie>

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QWebEngineProfile>

#include <util/config-file.h>

#include <map>
#include <memory>

using namespace std::chrono_literals;

namespace {

using Cookies = std::map<std::string, std::string>;

// Each case fills a cache file or signs in, asks for a service's store by name, and reads it back
// with cookiesOf(). The names are matched exactly, and the fixed id from SetUp makes the folder
// paths predictable.
class ServiceCookiesTest : public testing::Test {
protected:
	void SetUp() override
	{
		browser_test::prepare();
		ASSERT_GT(server.start(), 0);
		// Both bases lead to the one local server's port, which is why the server must have
		// started first.
		apiBase = webview_test::mappedBase("api", server.port());
		zibboHost = webview_test::mappedBase("zibbo-api", server.port());
		browser_test::useServiceSettings("[backend]\nbase_url=" + apiBase.toUtf8() +
						 "\n[pages]\nzibbo_api_host=" + zibboHost.toUtf8() +
						 "\nid_cookie_domain=.velto.example.com\n");
		// The id has the full 16 characters, 14 blanks and FF. It stands in every path the cases
		// compare.
		config_set_string(App()->GlobalConfig(), "Panels", "CookieId", "              FF");
		ASSERT_EQ(cache.Open((vto::test::tempHome() + "/cookies.ini").toUtf8().constData(), CONFIG_OPEN_ALWAYS),
			  CONFIG_SUCCESS);
		set_login_cookie_cache(cache);
		browser_test::setPanel();
	}

	void TearDown() override
	{
		// The cache is a member of the fixture and goes with it, so the global reference is
		// dropped before that happens.
		set_login_cookie_cache(nullptr);
		VTOLoginUserInfo::instance()->clear();
		browser_test::releasePanel();
	}

	// Writes the three id cookies of one login into a section. The prefix marks their origin:
	// "zibbo" gives zibbo-ses, zibbo-aut and zibbo-inf, so a cookie in the wrong store shows by
	// its value.
	void cacheIdCookies(const char *section, const char *prefix)
	{
		config_set_string(cache, section, "KVID_SES", (std::string(prefix) + "-ses").c_str());
		config_set_string(cache, section, "KVID_AUT", (std::string(prefix) + "-aut").c_str());
		config_set_string(cache, section, "kvid_inf", (std::string(prefix) + "-inf").c_str());
	}

	// The session may be given as "QUIB_SES=value" or as the bare value; the cases use both, and
	// the store ends up with the value alone.
	static void signIn(const QString &session)
	{
		VTOLoginUserInfo::instance()->setUserInfo(QJsonObject{{"QUIB_SES", session}});
	}

	// The store's cookies once Chromium's events for the changes are in.
	static Cookies cookiesOf(const QString &name, const Cookies &expected)
	{
		// Asking for a name makes its store on first use, so this read can itself be what creates
		// and fills it.
		auto *store = dynamic_cast<VTOQCefCookieManager *>(VTOBasic::getBrowserPannelCookieMgr(name));
		EXPECT_NE(store, nullptr) << name.toStdString();
		Cookies seen;
		// EXPECT_NE records the failure but does not leave the function, so null is caught here
		// before the reads.
		if (!store)
			return seen;
		// Reads again until the store matches or 5 seconds pass. The result is not used: the last
		// reading is returned either way, so the caller's comparison shows what was really there.
		vto::test::waitUntil(
			[&] {
				bool answered = false;
				store->readAllCookies([&](const std::vector<VTOQCefCookieManager::Cookie> &cookies) {
					// Drops the previous reading, or a cookie deleted in the meantime would stay
					// in the map and the wait could not succeed.
					seen.clear();
					for (const auto &cookie : cookies)
						seen[cookie.name] = cookie.value;
					answered = true;
				});
				// The callback writes to locals by reference, so each reading is awaited before
				// the next one starts.
				vto::test::waitUntil([&] { return answered; }, 5s);
				return seen == expected;
			},
			5s);
		return seen;
	}

	vto::test::LocalHttpServer server;
	QString apiBase;
	QString zibboHost;
	ConfigFile cache;
};

TEST_F(ServiceCookiesTest, EachServiceGetsTheLoginCookiesOfItsKind)
{
	// The section decides which services get the cookies: torvuCookie feeds TORVU TV, ZibboCookie
	// feeds ZIBBO, and the signed-in session feeds the cloud store.
	cacheIdCookies("torvuCookie", "torvu");
	cacheIdCookies("ZibboCookie", "zibbo");
	signIn("QUIB_SES=cloud-session");
	const Cookies torvu{{"KVID_SES", "torvu-ses"}, {"KVID_AUT", "torvu-aut"}, {"kvid_inf", "torvu-inf"}};
	const Cookies zibbo{{"KVID_SES", "zibbo-ses"}, {"KVID_AUT", "zibbo-aut"}, {"kvid_inf", "zibbo-inf"}};
	// The chat page takes from two logins, the three torvu cookies and the session, so four in
	// all.
	Cookies chat = torvu;
	chat["QUIB_SES"] = "cloud-session";
	const struct {
		const char *name;
		Cookies expected;
	} cases[] = {
		{"TORVU TV", torvu},     {"ZIBBO", zibbo}, {"TORVU Cloud B2B", {{"QUIB_SES", "cloud-session"}}},
		{"ALL CHAT PAGE", chat}, {"Twitch", {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(cookiesOf(QString::fromUtf8(c.name), c.expected), c.expected);
	}
	// Different names have different stores, and the same name gives the same store again.
	EXPECT_NE(VTOBasic::getBrowserPannelCookieMgr("ZIBBO"), VTOBasic::getBrowserPannelCookieMgr("TORVU TV"));
	EXPECT_EQ(VTOBasic::getBrowserPannelCookieMgr("ZIBBO"), VTOBasic::getBrowserPannelCookieMgr("ZIBBO"));

	// No value reaches the log.
	for (const auto &record : vto::test::journalRecords()) {
		// Dumps the whole record, so a value in any field is found and not only one in the
		// message.
		const std::string text = record.dump();
		for (const char *secret : {"torvu-ses", "zibbo-aut", "cloud-session"})
			EXPECT_EQ(text.find(secret), std::string::npos) << text;
	}
}

TEST_F(ServiceCookiesTest, AServicesPageSendsItsCookiesToTheService)
{
	cacheIdCookies("ZibboCookie", "zibbo");
	signIn("QUIB_SES=cloud-session");
	server.route("/chat",
		     [](const QHttpServerRequest &) { return QHttpServerResponse("text/html", "<p>chat</p>"); });
	QCefCookieManager *zibbo = VTOBasic::getBrowserPannelCookieMgr("ZIBBO");
	QCefCookieManager *cloud = VTOBasic::getBrowserPannelCookieMgr("TORVU Cloud B2B");
	ASSERT_TRUE(zibbo && cloud);
	// Called for the wait alone: the cookies must have arrived in both stores before a page loads,
	// or its request could go out without them.
	cookiesOf("ZIBBO", {{"KVID_SES", "zibbo-ses"}, {"KVID_AUT", "zibbo-aut"}, {"kvid_inf", "zibbo-inf"}});
	cookiesOf("TORVU Cloud B2B", {{"QUIB_SES", "cloud-session"}});

	// One page after the other, each awaited to its end, so the first recorded request belongs to
	// ZIBBO and the second to the cloud store.
	for (QCefCookieManager *store : {zibbo, cloud}) {
		std::unique_ptr<QCefWidget> page(
			browser_panel->newBrowserWidget(nullptr, (zibboHost + "/chat").toStdString(), store));
		bool ended = false;
		QObject::connect(page.get(), &QCefWidget::loadEnded, [&] { ended = true; });
		page->show();
		ASSERT_TRUE(vto::test::waitUntil([&] { return ended; }, 15s));
	}
	QList<vto::test::RecordedRequest> requests;
	for (const auto &request : server.requests()) {
		// Leaves out whatever else the browser asks for, so that the count of two and the indexes
		// below hold.
		if (request.url.path() == "/chat")
			requests << request;
	}
	ASSERT_EQ(requests.size(), 2);
	// The order of cookies in the header is not part of the check, so they are split at the
	// semicolons, trimmed and sorted. Upper case sorts before lower case, which puts kvid_inf
	// last.
	QList<QByteArray> zibboCookies = requests[0].headers.value("cookie").split(';');
	for (QByteArray &one : zibboCookies)
		one = one.trimmed();
	std::sort(zibboCookies.begin(), zibboCookies.end());
	EXPECT_EQ(zibboCookies, (QList<QByteArray>{"KVID_AUT=zibbo-aut", "KVID_SES=zibbo-ses", "kvid_inf=zibbo-inf"}));
	// Both pages have the same address, so the difference in cookies comes from the store each
	// page was given.
	EXPECT_EQ(requests[1].headers.value("cookie"), "QUIB_SES=cloud-session");
}

TEST_F(ServiceCookiesTest, WithoutACachedSessionSharingTakesTheIdCookiesAway)
{
	cacheIdCookies("ZibboCookie", "zibbo");
	const Cookies zibbo{{"KVID_SES", "zibbo-ses"}, {"KVID_AUT", "zibbo-aut"}, {"kvid_inf", "zibbo-inf"}};
	ASSERT_EQ(cookiesOf("ZIBBO", zibbo), zibbo);
	// Only the session is removed and the other two stay cached. Sharing must still take all three
	// out of the store, since they count only together with a session.
	config_remove_value(cache, "ZibboCookie", "KVID_SES");
	share_service_cookies("ZIBBO");
	EXPECT_EQ(cookiesOf("ZIBBO", {}), Cookies{});
}

TEST_F(ServiceCookiesTest, NamesDifferingInCaseShareIntoTheExactNamesStore)
{
	cacheIdCookies("ZibboCookie", "zibbo");
	const Cookies zibbo{{"KVID_SES", "zibbo-ses"}, {"KVID_AUT", "zibbo-aut"}, {"kvid_inf", "zibbo-inf"}};
	// The two spellings have separate stores, yet the cookies belong in the one named exactly
	// ZIBBO, and the other stays empty.
	QCefCookieManager *lower = VTOBasic::getBrowserPannelCookieMgr("zibbo");
	ASSERT_NE(lower, nullptr);
	EXPECT_NE(lower, VTOBasic::getBrowserPannelCookieMgr("ZIBBO"));
	EXPECT_EQ(cookiesOf("ZIBBO", zibbo), zibbo);
	EXPECT_EQ(cookiesOf("zibbo", {}), Cookies{});
	// The exact-name dispatch ignores it.
	config_set_string(cache, "ZibboCookie", "KVID_SES", "changed");
	// The cached value has just changed, so had this call shared anything, ZIBBO would now hold
	// "changed" instead of zibbo-ses.
	share_service_cookies("zibbo");
	EXPECT_EQ(cookiesOf("ZIBBO", zibbo), zibbo);
}

TEST_F(ServiceCookiesTest, ASessionTextOfOnlyTheNameSetsNoCookieAndDeletionEmptiesAStore)
{
	// Nothing follows the equals sign, so there is no value to store, and an empty cookie must not
	// be made of it.
	signIn("QUIB_SES=");
	EXPECT_EQ(cookiesOf("TORVU Cloud B2B", {}), Cookies{});
	signIn("raw-session");
	// The store exists by now, so the new session is brought in by an explicit share. A text
	// without the name in front is taken whole.
	share_service_cookies("TORVU Cloud B2B");
	EXPECT_EQ(cookiesOf("TORVU Cloud B2B", {{"QUIB_SES", "raw-session"}}), (Cookies{{"QUIB_SES", "raw-session"}}));
	delete_service_panel_cookies("TORVU Cloud B2B");
	EXPECT_EQ(cookiesOf("TORVU Cloud B2B", {}), Cookies{});
	// A name never used before gets its store first.
	delete_service_panel_cookies("Never Used");
	EXPECT_NE(VTOBasic::getBrowserPannelCookieMgr("Never Used"), nullptr);
}

TEST_F(ServiceCookiesTest, StorePathsJoinPrefixIdAndName)
{
	// The name follows the id with no separator, so FF and ZIBBO run together. An empty name
	// leaves the plain id, which is the folder of the shared panel store.
	EXPECT_EQ(profile_cookie_path("ZIBBO"), "velto_profile_cookies/              FFZIBBO");
	EXPECT_EQ(profile_cookie_path(""), "velto_profile_cookies/              FF");
	QCefCookieManager *empty = VTOBasic::getBrowserPannelCookieMgr("");
	ASSERT_NE(empty, nullptr);
	OBSBasic::InitBrowserPanelSafeBlock();
	// Two manager objects, but one profile behind them: both paths name the same folder, so the
	// profile is shared rather than opened twice.
	EXPECT_NE(empty, panel_cookie_store);
	EXPECT_EQ(vto_cookie_store_profile(empty), vto_cookie_store_profile(panel_cookie_store));
	EXPECT_EQ(vto_cookie_store_profile(VTOBasic::getBrowserPannelCookieMgr("ZIBBO"))->persistentStoragePath(),
		  vto_browser_cookie_root() + "/velto_profile_cookies/              FFZIBBO");
	const auto records = vto::test::journalRecords();
	// The logged path is the id and the name without the folder prefix. The text has to match the
	// log letter for letter, spelling included.
	EXPECT_FALSE(vto::test::findMessage(records, "create new cookie mangaer ; save path =               FFZIBBO")
			     .is_null());
}

TEST_F(ServiceCookiesTest, WithoutThePanelsThereIsNoStoreButStillAPath)
{
	// TearDown releases the panel once more, so releasing has to work twice in a row.
	browser_test::releasePanel();
	EXPECT_EQ(VTOBasic::getBrowserPannelCookieMgr("ZIBBO"), nullptr);
	// With no store to act on, these two calls only have to return.
	delete_service_panel_cookies("ZIBBO");
	share_service_cookies("ZIBBO");
	// The path is put together from the id and the name, so it needs no panel.
	EXPECT_EQ(profile_cookie_path("ZIBBO"), "velto_profile_cookies/              FFZIBBO");
}

TEST_F(ServiceCookiesTest, ALoginsCookiesReachTheStoreOfItsPageGroupOnly)
{
	// Three forms of domain: with a leading dot, a plain host, and none. The first two are stored;
	// the cookie without a domain belongs to no site and is missing from the expected set.
	QNetworkCookie session("SSO", "sso-login-value");
	session.setDomain(".auth.velto.example.com");
	session.setPath("/");
	QNetworkCookie hostOnly("pref", "dark");
	hostOnly.setDomain("auth.velto.example.com");
	QNetworkCookie noDomain("stray", "never-stored");
	vto_set_manual_cookies("TORVU Cloud B2B",
			       QVariant::fromValue(QList<QNetworkCookie>{session, hostOnly, noDomain}));
	const Cookies expected{{"SSO", "sso-login-value"}, {"pref", "dark"}};
	EXPECT_EQ(cookiesOf("TORVU Cloud B2B", expected), expected);
	// The login was given for one group, so another group's store must stay empty.
	EXPECT_EQ(cookiesOf("ZIBBO", {}), Cookies{});
}

TEST_F(ServiceCookiesTest, TheHostsCookieCallsReachTheStores)
{
	RUZOriravAPI table(nullptr);
	// Makes the store while the cache is still empty. Cookies found later can then come only from
	// the calls on the table and not from the store's first filling.
	ASSERT_EQ(cookiesOf("TORVU TV", {}), Cookies{});
	cacheIdCookies("torvuCookie", "torvu");
	const Cookies torvu{{"KVID_SES", "torvu-ses"}, {"KVID_AUT", "torvu-aut"}, {"kvid_inf", "torvu-inf"}};
	// A service without login cookies, then the right name in the wrong case: neither may fill the
	// TORVU TV store although the cache now has its cookies.
	table.vto_set_manual_cookies("Twitch");
	table.vto_set_manual_cookies("torvu tv");
	EXPECT_EQ(cookiesOf("TORVU TV", {}), Cookies{});
	table.vto_set_manual_cookies("TORVU TV");
	EXPECT_EQ(cookiesOf("TORVU TV", torvu), torvu);
	// Empties the store only; the cached login is not touched by the case, and reading the store
	// again does not bring the cookies back.
	table.del_pannel_cookies("TORVU TV");
	EXPECT_EQ(cookiesOf("TORVU TV", {}), Cookies{});
	EXPECT_EQ(table.vto_get_profile_cookie_path("TORVU TV"), "velto_profile_cookies/              FFTORVU TV");
}

} // namespace
