// The login plug-ins' registry, the host's login run, the login browser's
// way to the front end's table, the OAuth answers read from redirect URLs
// and the Facebook settings.

#include <host-api/alert-sink.h>
#include <host-api/frontend-callbacks.h>
#include <host-api/login-info.h>
#include <host-api/login-view.h>
#include <host-api/net-url-values.h>
#include <host-api/settings.h>

#include <harness/http-server.h>
#include <harness/test-env.h>
#include <libjournal/journal.h>

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Guards g_login_messages, which the log handler appends to while tests clear and copy it.
std::mutex g_login_log_mutex;
std::vector<std::string> g_login_messages;

// Keeps a record as "module: message", the form the tests search for. A null module or message
// becomes an empty text, because building a std::string from a null pointer is undefined.
bool keep_login_message(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *, int,
			const char *message, void *)
{
	std::lock_guard lock(g_login_log_mutex);
	g_login_messages.push_back(std::string(module ? module : "") + ": " + (message ? message : ""));
	return true;
}

// Returns a copy made under the lock, so a test can search it without holding the mutex.
std::vector<std::string> messages()
{
	std::lock_guard lock(g_login_log_mutex);
	return g_login_messages;
}

// A login that opens no window: it notes how it was called and gives the answer set at
// construction. What name() returns is the key the registry finds it by.
class TestLogin final : public VTOLoginInfo {
public:
	explicit TestLogin(QString service, bool answer = true) : service(std::move(service)), answer(answer) {}
	~TestLogin() override = default;

	int loginType() const override { return 90; }
	int loginId() const override { return 91; }
	QString name() const override { return service; }
	QString icon(int) const override { return {}; }
	int loginMode() const override { return 0; }
	bool loginWithAccount(QHash<QString, QVariant> &result, UseFor useFor, QWidget *parent) const override
	{
		// The interface makes this method const, hence the mutable fields it writes to.
		++calls;
		seenUseFor = useFor;
		seenParent = parent;
		// Has to be read before the insert below, after which the hash is never empty.
		seenEmpty = result.isEmpty();
		result.insert("channel_name", service);
		return answer;
	}
	QString description() const override { return {}; }

	QString service;
	bool answer;
	mutable int calls = 0;
	mutable int seenUseFor = 0;
	mutable QWidget *seenParent = nullptr;
	mutable bool seenEmpty = false;
};

// first and second share a name, so they compete for one place in the registry; other has a name
// of its own and answers false.
class LoginRegistry : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		{
			// Emptied before the handler is installed, so a test starts without the records of the
			// one before it.
			std::lock_guard lock(g_login_log_mutex);
			g_login_messages.clear();
		}
		vto_set_log_handler(keep_login_message, nullptr);
	}
	void TearDown() override
	{
		// The registry hands back the very pointers it was given, and these objects die with the
		// fixture, so none may stay registered. Tests register different subsets, so this loop
		// also passes logins that are not registered.
		for (TestLogin *login : {&first, &second, &other})
			vto_unregister_login_info(login);
		vto_reset_log_handler();
	}

	TestLogin first{"Test Service"};
	TestLogin second{"Test Service"};
	TestLogin other{"Other Service", false};
};

TEST_F(LoginRegistry, OneObjectANameAndNoNull)
{
	EXPECT_FALSE(vto_register_login_info(nullptr));
	EXPECT_TRUE(vto_register_login_info(&first));
	// The same object a second time is refused like a different object of the same name.
	EXPECT_FALSE(vto_register_login_info(&first));
	EXPECT_FALSE(vto_register_login_info(&second));
	EXPECT_TRUE(vto_register_login_info(&other));
	// The refused one did not take the first one's place.
	EXPECT_EQ(vto_get_login_info("Test Service"), &first);
	EXPECT_EQ(vto_get_login_info("Other Service"), &other);

	// second was refused earlier and is not registered. Removal goes by object and not by name, so
	// taking it out must leave first in place.
	vto_unregister_login_info(&second);
	EXPECT_EQ(vto_get_login_info("Test Service"), &first);
	vto_unregister_login_info(&first);
	EXPECT_EQ(vto_get_login_info("Test Service"), nullptr);
	// With first gone the name is free again, and the login refused before is now accepted.
	EXPECT_TRUE(vto_register_login_info(&second));
	EXPECT_EQ(vto_get_login_info("Test Service"), &second);
	// Names are exact.
	EXPECT_EQ(vto_get_login_info("test service"), nullptr);

	// The refusal has to be traceable: the record names the service whose name was taken.
	const auto logged = messages();
	EXPECT_NE(std::find(logged.begin(), logged.end(),
			    "host-api/login: login registration refused: a login for \"Test Service\" is already "
			    "registered"),
		  logged.end());
}

TEST_F(LoginRegistry, TheHostRunsTheLoginOfTheNamedServiceAndHandsItsResultOn)
{
	ASSERT_TRUE(vto_register_login_info(&first));
	ASSERT_TRUE(vto_register_login_info(&other));
	QWidget parent;
	// The plug-in's answer and the use both have to pass through unchanged. The use is cast from
	// the plain number 3 in the last case to show that the host hands on the value it was given.
	const struct {
		TestLogin *login;
		VTOLoginInfo::UseFor useFor;
		bool ok;
	} cases[] = {{&first, VTOLoginInfo::UseForLogin, true},
		     {&other, VTOLoginInfo::UseForStoreLogin, false},
		     {&first, static_cast<VTOLoginInfo::UseFor>(3), true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.login->service.toStdString() + " " + std::to_string(c.useFor));
		// first runs in two of the cases, so its counter is compared with the value before the
		// call and not with 1.
		const int before = c.login->calls;
		int answers = 0;
		// Starts as the opposite of what is expected, so a callback that does not set it fails the
		// check.
		bool ok = !c.ok;
		QHash<QString, QVariant> result;
		// Nothing waits between this call and the checks, so for these logins the callback must
		// have run before vto_login_async returns. It also writes to locals of this round by
		// reference.
		vto_login_async(
			[&](bool success, const QHash<QString, QVariant> &hash) {
				++answers;
				ok = success;
				result = hash;
			},
			c.login->service, &parent, c.useFor);
		EXPECT_EQ(answers, 1);
		EXPECT_EQ(c.login->calls, before + 1);
		EXPECT_EQ(ok, c.ok);
		EXPECT_EQ(c.login->seenUseFor, c.useFor);
		EXPECT_EQ(c.login->seenParent, &parent);
		EXPECT_TRUE(c.login->seenEmpty);
		// The hash is handed on even when the login answers false: other fails, yet its
		// channel_name arrives.
		EXPECT_EQ(result.value("channel_name").toString(), c.login->service);
	}
}

TEST_F(LoginRegistry, AnUnknownServiceAnswersFalseWithAnEmptyHashAndIsLogged)
{
	ASSERT_TRUE(vto_register_login_info(&first));
	int answers = 0;
	// Both start with wrong values, true and a stale entry, so the callback must really deliver
	// false and an empty hash to pass.
	bool ok = true;
	QHash<QString, QVariant> result{{"stale", 1}};
	vto_login_async(
		[&](bool success, const QHash<QString, QVariant> &hash) {
			++answers;
			ok = success;
			result = hash;
		},
		"Facebook Live", nullptr, VTOLoginInfo::UseForLogin);
	EXPECT_EQ(answers, 1);
	EXPECT_FALSE(ok);
	EXPECT_TRUE(result.isEmpty());
	// The registered login must not step in for a service that has none.
	EXPECT_EQ(first.calls, 0);
	const auto logged = messages();
	EXPECT_NE(std::find(logged.begin(), logged.end(),
			    "host-api/login: login asked for \"Facebook Live\", which no plug-in registered"),
		  logged.end());
}

TEST_F(LoginRegistry, TheDefaultsOfTheBaseAreSyncAndNoRtmpView)
{
	// TestLogin overrides neither of the two methods called here, so these calls reach the base
	// class.
	QJsonObject rtmp;
	EXPECT_EQ(first.loginWithAccountImplementType(), VTOLoginInfo::ImplementSync);
	EXPECT_FALSE(first.rtmpView(rtmp, VTOLoginInfo::UseForLogin, nullptr));
	EXPECT_TRUE(rtmp.isEmpty());
}

// The front end's table as the login browser reaches it.
class RecordingTable final : public vto_frontend_callbacks {
public:
	~RecordingTable() override = default;
	// Deletions and views go into one list, so a test can check their order as well as their
	// number.
	void del_pannel_cookies(const QString &name) override { steps << "delete " + name; }
	// Plays the browser: keeps the arguments, then runs the checker once with a fixed address and
	// the cookie c=v, as if the user had reached that page. The view is true only when the checker
	// accepts.
	bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
			      const std::map<std::string, std::string> &headers, const QString &panelName,
			      const std::string &script, vto_result_checker checker, QWidget *parent,
			      bool flag) override
	{
		steps << "view " + panelName;
		seenUrl = url;
		seenHeaders = headers;
		seenScript = script;
		seenParent = parent;
		seenFlag = flag;
		answer = checker(result, "https://example.test/cb", {{"c", "v"}});
		return answer == VTOResultCheckingAccept;
	}

	QStringList steps;
	QUrl seenUrl;
	std::map<std::string, std::string> seenHeaders;
	std::string seenScript;
	QWidget *seenParent = nullptr;
	bool seenFlag = false;
	// Neither accept nor reject, so the field shows no verdict until a checker has run.
	VTOResultCheckingResult answer = VTOResultCheckingContinue;
};

class LoginBrowser : public testing::Test {
protected:
	void SetUp() override { vto::test::app(); }
	// The table is a member of the fixture, so it must be unhooked before it is destroyed with the
	// fixture.
	void TearDown() override { vto_frontend_set_callbacks_internal(nullptr); }
	RecordingTable table;
};

TEST_F(LoginBrowser, BothFormsReachTheFrontEndsTableWithTheirArguments)
{
	vto_frontend_set_callbacks_internal(&table);
	QWidget parent;
	// The entry put in beforehand shows that the checker works on the caller's own hash: at the
	// end kept is still there, next to the url and cookie the checker added.
	QHash<QString, QVariant> result{{"kept", 1}};
	const vto_result_checker accept = [](QHash<QString, QVariant> &hash, const QString &url,
					     const QMap<QString, QString> &cookies) {
		hash.insert("url", url);
		hash.insert("cookie", cookies.value("c"));
		return VTOResultCheckingAccept;
	};
	// The cookies are deleted before the view opens, and the step list at the end checks that
	// order.
	del_pannel_cookies("Store A");
	// The form without a script argument. It ends in the same table method as the longer form
	// below.
	EXPECT_TRUE(vto_browser_view(result, QUrl("https://example.test/start"), {{"X-One", "1"}}, "Store A", accept,
				     &parent, true));
	EXPECT_EQ(table.seenScript, "");
	EXPECT_EQ(table.seenHeaders, (std::map<std::string, std::string>{{"X-One", "1"}}));
	EXPECT_TRUE(table.seenFlag);

	const vto_result_checker reject = [](QHash<QString, QVariant> &, const QString &,
					     const QMap<QString, QString> &) { return VTOResultCheckingReject; };
	// The form with a script. A null parent and a false flag differ from the first call, so values
	// left over from it would be noticed.
	EXPECT_FALSE(vto_browser_view(result, QUrl("https://example.test/other"), {}, "Store B", "run();", reject,
				      nullptr, false));
	EXPECT_EQ(table.seenScript, "run();");
	EXPECT_EQ(table.seenUrl, QUrl("https://example.test/other"));
	EXPECT_EQ(table.seenParent, nullptr);
	EXPECT_FALSE(table.seenFlag);

	EXPECT_EQ(table.steps, (QStringList{"delete Store A", "view Store A", "view Store B"}));
	EXPECT_EQ(result.value("kept").toInt(), 1);
	EXPECT_EQ(result.value("url").toString(), "https://example.test/cb");
	EXPECT_EQ(result.value("cookie").toString(), "v");
}

// The table exists here but is not installed. Deleting cookies must then do nothing, and the view
// must return false without asking the checker.
TEST_F(LoginBrowser, WithoutAFrontEndTheViewIsFalseAndNothingRuns)
{
	int checks = 0;
	QHash<QString, QVariant> result;
	del_pannel_cookies("Store A");
	EXPECT_FALSE(vto_browser_view(
		result, QUrl("https://example.test/start"), {}, "Store A",
		[&](QHash<QString, QVariant> &, const QString &, const QMap<QString, QString> &) {
			++checks;
			return VTOResultCheckingAccept;
		},
		nullptr, true));
	EXPECT_EQ(checks, 0);
	EXPECT_TRUE(table.steps.isEmpty());
}

// Offline, AfreecaTV's login page cannot be reached: the studio names it
// instead of opening a browser on the browser's own "can't be reached"
// page. A page that answers, with any status, opens the login browser.
TEST_F(LoginBrowser, AnUnreachableLoginPageIsNamedAndNoBrowserOpens)
{
	vto_frontend_set_callbacks_internal(&table);
	vto::test::LocalHttpServer answering;
	ASSERT_NE(answering.start(), 0);
	// Gets a port nobody listens on: the system picks a free one, its number is noted, and closing
	// gives it up. The number is read before close(), since a server that is not listening reports
	// port 0.
	QTcpServer closed;
	ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
	const quint16 nobody = closed.serverPort();
	closed.close();
	const struct {
		const char *what;
		QString page;
		bool browser;
	} cases[] = {
		{"nothing listens", QStringLiteral("http://127.0.0.1:%1/login.php").arg(nobody), false},
		{"a page answers", answering.baseUrl() + "/login.php", true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case gets a settings file of its own, and useFile must take it before the login
		// starts, because the page address comes from there.
		const QString settings = vto::test::makeTempDir("afreeca") + "/service-settings.ini";
		ASSERT_TRUE(vto::test::writeFile(settings, QStringLiteral("[afreecatv]\nlogin_page_url=%1\n"
									  "login_done_url=https://done.test/\n"
									  "channel_info_url=https://info.test/\n")
								   .arg(c.page)
								   .toUtf8()));
		vto::settings::useFile(settings);
		QStringList told;
		// Takes the alert's text and answers 0, so no dialog waits for a user.
		vto::alerts::setHandler([&](const vto::alerts::AlertRequest &request) {
			told << request.message;
			return 0;
		});
		// The table serves both cases, so the steps of the previous one are dropped first.
		table.steps.clear();
		// Tells "not answered yet" apart from "answered false", which a plain bool could not.
		std::optional<bool> answered;
		vto_channel_login_async([&](bool ok, const QHash<QString, QVariant> &) { answered = ok; },
					QStringLiteral("afreecaTV"), nullptr);
		// The answer may come after the call has returned, once the page has been tried, so the
		// test waits for it, for up to 15 seconds.
		ASSERT_TRUE(vto::test::waitUntil([&] { return answered.has_value(); }, 15s));
		// Both cases end in false, even the one that opens the view. The recorded steps tell them
		// apart, not the answer.
		EXPECT_FALSE(*answered);
		EXPECT_EQ(table.steps.contains("view afreecaTV"), c.browser);
		if (!c.browser) {
			ASSERT_EQ(told.size(), 1);
			// Compares only the start, leaving room for further text after the key.
			EXPECT_TRUE(told[0].startsWith("Channels.SignIn.LoginPageUnreachable"))
				<< told[0].toStdString();
		}
		vto::alerts::clearHandler();
	}
	// The file chosen in the loop would otherwise stay in force for later tests.
	vto::settings::useFile(QString());
}

TEST(OAuthRedirect, CodeFromTheQueryAndTokenFromTheFragment)
{
	// Values are percent-decoded: a%2Fb%3D gives a/b=, and EAAB%2Bx1 gives EAAB+x1, with the plus
	// kept and not turned into a blank. Parameter names must match whole, so codes and
	// my_access_token do not count, and the position among other parameters does not matter.
	const struct {
		const char *url;
		const char *code;
		const char *token;
	} cases[] = {
		{"https://r.example/cb?code=abc-1&state=s", "abc-1", ""},
		{"https://r.example/cb?state=s&code=a%2Fb%3D", "a/b=", ""},
		{"https://r.example/cb#access_token=EAAB%2Bx1&expires_in=5183999", "", "EAAB+x1"},
		{"https://r.example/cb?x=1#state=s&access_token=tok.2", "", "tok.2"},
		// Each answer only where its grant puts it.
		{"https://r.example/cb?access_token=in-query", "", ""},
		{"https://r.example/cb#code=in-fragment", "", ""},
		{"https://r.example/cb?code=&state=s#access_token=", "", ""},
		{"https://r.example/cb?codes=1#my_access_token=2", "", ""},
		{"https://r.example/cb", "", ""},
		{"", "", ""},
	};
	// Both readers run on every address, so one that carries a code must also yield no token, and
	// the other way round.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.url);
		EXPECT_EQ(vto_get_code_from_url(c.url), c.code);
		EXPECT_EQ(vto_get_oauth_token_from_url(c.url), c.token);
	}
}

class FacebookSettings : public testing::Test {
protected:
	// The settings file is chosen for the whole process, so the choice is undone after each test.
	void TearDown() override { vto::settings::useFile({}); }
};

TEST_F(FacebookSettings, NoAppIdIsBuiltInAndAFileSetsAllThree)
{
	// The folder is new and the file in it was not written, so what is read here are the built-in
	// values.
	vto::settings::useFile(vto::test::makeTempDir("none") + "/missing.ini");
	EXPECT_EQ(VTONetUrlValues::CHANNEL_FACEBOOK_CLIENT_ID_ACT(), "");
	EXPECT_EQ(VTONetUrlValues::CHANNEL_FACEBOOK_REDIRECTURL_ACT(),
		  "https://www.facebook.com/connect/login_success.html");
	EXPECT_EQ(VTONetUrlValues::CHANNEL_FACEBOOK_DIALOG_HOST_ACT(), "https://www.facebook.com");

	const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
	// Blanks around the id are trimmed, and the host loses both of its trailing slashes, not just
	// one. The redirect address comes back exactly as written.
	ASSERT_TRUE(vto::test::writeFile(path, "[facebook]\nclient_id= 4711 \nredirect_url=http://127.0.0.1:9/cb\n"
					       "dialog_host=http://127.0.0.1:9//\n"));
	vto::settings::useFile(path);
	EXPECT_EQ(VTONetUrlValues::CHANNEL_FACEBOOK_CLIENT_ID_ACT(), "4711");
	EXPECT_EQ(VTONetUrlValues::CHANNEL_FACEBOOK_REDIRECTURL_ACT(), "http://127.0.0.1:9/cb");
	EXPECT_EQ(VTONetUrlValues::CHANNEL_FACEBOOK_DIALOG_HOST_ACT(), "http://127.0.0.1:9");
}

} // namespace
