// The Facebook login module as the studio loads it from the run folder: its
// entry points, the values it registers with the host, the dialog it opens
// and what it takes from the pages the dialog goes to.

#include <host-api/frontend-callbacks.h>
#include <host-api/login-info.h>
#include <host-api/settings.h>

#include <harness/engine.h>
#include <harness/test-env.h>
#include <libjournal/journal.h>

#include <obs-module.h>
#include <obs.h>
#include <util/platform.h>

#include <gtest/gtest.h>

#include <QJsonValue>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrlQuery>
#include <QWidget>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Neither host is contacted: DialogTable stands in for the browser and only hands addresses to the
// checker.
const QString k_dialog_host = "https://dialog.example";
const QString k_redirect = "https://redirect.example/cb";

// Guards the messages, as the log handler runs on whichever thread writes to the log.
std::mutex g_facebook_log_mutex;
std::vector<std::string> g_facebook_messages;

// Keeps each message as "module: text", which is the form the tests search for. A missing module
// or text counts as empty, since a std::string cannot be made from a null pointer.
bool keep_facebook_message(bool, vto_log_level_t, const char *module, const vto_datetime_t &, unsigned, const char *,
			   int, const char *message, void *)
{
	std::lock_guard lock(g_facebook_log_mutex);
	g_facebook_messages.push_back(std::string(module ? module : "") + ": " + (message ? message : ""));
	return true;
}

// Returns a copy, so that the caller can search it without holding the lock while new messages
// come in.
std::vector<std::string> facebook_messages()
{
	std::lock_guard lock(g_facebook_log_mutex);
	return g_facebook_messages;
}

// Finds the text anywhere in a message, also in the middle of an address. The tests use it to show
// that a secret was not logged.
bool logged_anywhere(const QString &text)
{
	const std::string needle = text.toStdString();
	const auto all = facebook_messages();
	return std::any_of(all.begin(), all.end(),
			   [&](const std::string &message) { return message.find(needle) != std::string::npos; });
}

// Starts the engine once before the first test and ends it after the last, so that the tests share
// it.
class EngineEnvironment : public testing::Environment {
public:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(obs_initialized() || vto::test::startEngineOnX11()) << "needs the X server";
	}
	void TearDown() override
	{
		// TearDown also runs when SetUp failed, and then there may be no engine to end.
		if (obs_initialized())
			vto::test::shutdownEngine();
	}
};

// Registered while the globals are set up, which is before the tests run. GoogleTest owns the
// object and deletes it.
[[maybe_unused]] testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

// Opens the module from the run folder; obs_init_module's answer.
bool load_module(obs_module_t **module)
{
	const std::string run = vto::test::runDir().toStdString();
	// Opening and starting are two steps. When only the second fails, the answer is false but
	// *module is set, and a test below uses that to try again.
	if (obs_open_module(module, (run + "/velto-plugins/64bit/facebook-signin.so").c_str(),
			    (run + "/data/velto-plugins/facebook-signin").c_str()) != MODULE_SUCCESS)
		return false;
	return obs_init_module(*module);
}

// The front end's table: the view runs the page check on the one address
// the case names, {state} standing for the state of the start URL.
class DialogTable final : public vto_frontend_callbacks {
public:
	~DialogTable() override = default;
	// Only notes the call. The list is shared with vto_browser_view, so it shows which of the two
	// came first.
	void del_pannel_cookies(const QString &name) override { steps << "delete " + name; }
	// Stands in for the browser window: it keeps what it was given, runs the checker on a single
	// address and returns at once. No page is loaded, so a login ends within the call.
	bool vto_browser_view(QHash<QString, QVariant> &result, const QUrl &url,
			      const std::map<std::string, std::string> &headers, const QString &panelName,
			      const std::string &script, vto_result_checker checker, QWidget *parent,
			      bool flag) override
	{
		steps << "view " + panelName;
		startUrl = url;
		seenHeaders = headers;
		seenScript = script;
		seenParent = parent;
		seenFlag = flag;
		const QString state = QUrlQuery(url).queryItemValue("state", QUrl::FullyDecoded);
		// The copy keeps {state} in page for the next round. The cookie is made up and stands for
		// those a browser would pass on.
		answer = checker(result, QString(page).replace("{state}", state), {{"c_user", "4"}});
		// Only an accepted page counts as a login. Continue would keep a real browser open, but
		// here there is no second page, so it ends false as well.
		return answer == VTOResultCheckingAccept;
	}

	// The right address and state but no token, which is enough for the tests that only look at
	// how the dialog is opened.
	QString page = k_redirect + "#state={state}";
	QStringList steps;
	QUrl startUrl;
	// The starting values of this and the next members differ from what the tests expect, so an
	// argument that was not passed on would be noticed.
	std::map<std::string, std::string> seenHeaders{{"unset", "yes"}};
	std::string seenScript = "unset";
	QWidget *seenParent = nullptr;
	bool seenFlag = false;
	VTOResultCheckingResult answer = VTOResultCheckingContinue;
};

// Loads the module afresh for each test and puts the fake table in the front end's place. The
// login object belongs to the module, and the fixture only borrows it.
class FacebookSignin : public testing::Test {
protected:
	void SetUp() override
	{
		{
			std::lock_guard lock(g_facebook_log_mutex);
			// Messages of earlier tests would spoil the counts and searches below.
			g_facebook_messages.clear();
		}
		vto_set_log_handler(keep_facebook_message, nullptr);
		useSettings(k_redirect);
		obs_module_t *module = nullptr;
		ASSERT_TRUE(load_module(&module));
		login = vto_get_login_info("Facebook");
		ASSERT_NE(login, nullptr);
		// The host keeps a pointer to this member, so TearDown takes it back before the fixture is
		// destroyed.
		vto_frontend_set_callbacks_internal(&table);
	}
	void TearDown() override
	{
		vto_frontend_set_callbacks_internal(nullptr);
		vto::settings::useFile({});
		vto_reset_log_handler();
	}
	// Writes a settings file and makes it the current one. It may be called again within a test:
	// the cases below change the redirect without loading the module anew, so the new value has to
	// reach the next login.
	void useSettings(const QString &redirect)
	{
		const QString path = vto::test::makeTempDir("settings") + "/service-settings.ini";
		ASSERT_TRUE(
			vto::test::writeFile(path, "[facebook]\nclient_id=app-77\nredirect_url=" + redirect.toUtf8() +
							   "\ndialog_host=" + k_dialog_host.toUtf8() + "\n"));
		vto::settings::useFile(path);
	}

	DialogTable table;
	VTOLoginInfo *login = nullptr;
};

TEST_F(FacebookSignin, TheFrameAnswersForThisModule)
{
	obs_module_t *module = obs_get_module("facebook-signin");
	ASSERT_NE(module, nullptr);
	EXPECT_STREQ(obs_get_module_name(module), "facebook-signin");
	EXPECT_STREQ(obs_get_module_description(module), "facebook-signin");
	void *library = obs_get_module_lib(module);
	ASSERT_NE(library, nullptr);
	// The entry points are looked up by name in the library and cast to their signatures, since
	// os_dlsym returns a plain pointer.
	auto version = reinterpret_cast<uint32_t (*)()>(os_dlsym(library, "obs_module_ver"));
	auto internal = reinterpret_cast<bool (*)()>(os_dlsym(library, "obs_is_internal_module"));
	ASSERT_NE(version, nullptr);
	ASSERT_NE(internal, nullptr);
	// The module has to report the same libobs version as the headers this test was built with.
	EXPECT_EQ(version(), uint32_t(LIBOBS_API_VER));
	EXPECT_TRUE(internal());
	// It shows no text of its own.
	for (const char *entry : {"obs_module_set_locale", "obs_module_free_locale", "obs_module_get_string"})
		EXPECT_EQ(os_dlsym(library, entry), nullptr) << entry;
	EXPECT_NE(os_dlsym(library, "obs_module_unload"), nullptr);
}

TEST_F(FacebookSignin, TheServicesValuesAndItsOneIcon)
{
	EXPECT_EQ(login->loginType(), 3);
	EXPECT_EQ(login->loginId(), 2);
	EXPECT_EQ(login->name(), "Facebook");
	EXPECT_EQ(login->loginMode(), 1);
	EXPECT_EQ(login->description(), "");
	EXPECT_EQ(login->loginWithAccountImplementType(), VTOLoginInfo::ImplementSync);
	// Only kind 1 has a picture. The other kinds, among them a negative one, have to give an empty
	// string.
	const struct {
		int kind;
		const char *icon;
	} icons[] = {{0, ""}, {1, ":/images/login-facebook_login.svg"}, {2, ""}, {3, ""}, {-1, ""}};
	for (const auto &c : icons)
		EXPECT_EQ(login->icon(c.kind), c.icon) << c.kind;
	// The module carries the picture it names.
	QSvgRenderer picture(login->icon(1));
	// The ":/" path points into Qt resources linked into the module, so a valid picture shows that
	// they are there and can be read.
	EXPECT_TRUE(picture.isValid());
	EXPECT_FALSE(picture.defaultSize().isEmpty());
}

TEST_F(FacebookSignin, TheLoginClearsTheCookiesThenOpensTheDialogWithTheStateLast)
{
	QWidget parent;
	QStringList states;
	// Two logins, because one alone could not show that the state is new each time.
	for (int round = 0; round < 2; ++round) {
		table.steps.clear();
		int answers = 0;
		vto_login_async([&](bool, const QHash<QString, QVariant> &) { ++answers; }, "Facebook", &parent,
				VTOLoginInfo::UseForLogin);
		// The default page has no token, so the login is turned down, but the callback still has
		// to come once.
		EXPECT_EQ(answers, 1);
		// Cookies left from an earlier account have to be gone before the dialog opens, so the
		// order of the two steps counts.
		EXPECT_EQ(table.steps, (QStringList{"delete Facebook", "view Facebook"}));
		EXPECT_EQ(table.startUrl.adjusted(QUrl::RemoveQuery).toString(),
			  "https://dialog.example/v18.0/dialog/oauth");
		const auto items = QUrlQuery(table.startUrl).queryItems(QUrl::FullyDecoded);
		ASSERT_EQ(items.size(), 5);
		// Compared as an ordered list. The state is left out, because it is random and is checked
		// on its own.
		const QList<QPair<QString, QString>> fixed = {{"client_id", "app-77"},
							      {"redirect_uri", k_redirect},
							      {"response_type", "token"},
							      {"auth_type", "rerequest"}};
		EXPECT_EQ(items.mid(0, 4), fixed);
		EXPECT_EQ(items[4].first, "state");
		// 16 bytes are 128 bits. At 6 bits a character that takes 22 characters without padding,
		// which is the length the pattern asks for.
		states << items[4].second;
		// 16 random bytes, URL-safe.
		EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]{22}$").match(items[4].second).hasMatch())
			<< items[4].second.toStdString();
		EXPECT_TRUE(table.seenHeaders.empty());
		EXPECT_EQ(table.seenScript, "");
		EXPECT_EQ(table.seenParent, &parent);
		EXPECT_TRUE(table.seenFlag);
	}
	EXPECT_NE(states[0], states[1]);

	// The journal masks "auth_type" as it masks every auth value; the state
	// is masked by the module itself.
	const std::string start = "facebook-signin: facebook login start url is "
				  "https://dialog.example/v18.0/dialog/oauth?client_id=app-77&redirect_uri=" +
				  k_redirect.toStdString() + "&response_type=token&auth_type=";
	const auto logged = facebook_messages();
	EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
				[&](const std::string &line) {
					// The masked auth_type value lies between the two compared parts, so its form
					// does not matter. The two matches are one for each login.
					return line.starts_with(start) && line.ends_with("&state=****");
				}),
		  2);
	// Neither state may turn up in any message, not only in the start address.
	for (const QString &state : states)
		EXPECT_FALSE(logged_anywhere(state)) << state.toStdString();
}

TEST_F(FacebookSignin, OnlyTheRedirectWithThisLoginsStateHandsOverTheToken)
{
	const QString token = "EAAtok-29f8e7d6c5b4";
	const QString withPath = "https://redirect.example/cb";
	const QString hostOnly = "https://redirect.example";
	// Says whether channel_name is written. In the table it is written in the cases where the page
	// is the redirect itself, also when the login is then refused, and left alone where the
	// address is another.
	enum Name { Unwritten, Written };
	const struct {
		const char *what;
		QString redirect;
		QString page;
		VTOResultCheckingResult answer;
		Name name;
		bool token;
	} cases[] = {
		{"the redirect with token and state", withPath, withPath + "#access_token=" + token + "&state={state}",
		 VTOResultCheckingAccept, Written, true},
		{"state first, more items", withPath,
		 withPath + "?x=1#state={state}&access_token=" + token + "&expires_in=5183999", VTOResultCheckingAccept,
		 Written, true},
		{"no token", withPath, withPath + "#state={state}", VTOResultCheckingReject, Written, false},
		{"the user said no", withPath, withPath + "?error=access_denied#state={state}", VTOResultCheckingReject,
		 Written, false},
		{"another login's state", withPath,
		 withPath + "#access_token=" + token + "&state=AAAAAAAAAAAAAAAAAAAAAA", VTOResultCheckingReject,
		 Written, false},
		{"no state", withPath, withPath + "#access_token=" + token, VTOResultCheckingReject, Written, false},
		// Facebook sends a refusal's state in the query: the answer is read from both.
		{"the state in the query", withPath, withPath + "?state={state}#access_token=" + token,
		 VTOResultCheckingAccept, Written, true},
		{"a refusal with its state in the query", withPath,
		 withPath + "?error=access_denied&error_reason=user_denied&state={state}#_=_", VTOResultCheckingReject,
		 Written, false},
		{"a longer path on the redirect's host", withPath,
		 withPath + "-evil#access_token=" + token + "&state={state}", VTOResultCheckingReject, Unwritten,
		 false},
		{"a look-alike host", hostOnly,
		 "https://redirect.example.evil/cb#access_token=" + token + "&state={state}", VTOResultCheckingReject,
		 Unwritten, false},
		{"a look-alike port", hostOnly,
		 "https://redirect.example:8443/#access_token=" + token + "&state={state}", VTOResultCheckingReject,
		 Unwritten, false},
		{"the bare host as the browser shows it", hostOnly,
		 "https://redirect.example/#access_token=" + token + "&state={state}", VTOResultCheckingAccept, Written,
		 true},
		{"another path on the redirect's host", withPath,
		 "https://redirect.example/other#access_token=" + token + "&state={state}", VTOResultCheckingContinue,
		 Unwritten, false},
		{"the dialog itself", withPath, k_dialog_host + "/v18.0/dialog/oauth?client_id=app-77",
		 VTOResultCheckingContinue, Unwritten, false},
		{"the redirect in other case", withPath,
		 "HTTPS://redirect.example/cb#access_token=" + token + "&state={state}", VTOResultCheckingContinue,
		 Unwritten, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		useSettings(c.redirect);
		table.page = c.page;
		// The values already present show what the login touches: "earlier" tells whether the name
		// was overwritten, and "kept" has to survive in each case.
		QHash<QString, QVariant> result{{"channel_name", "earlier"}, {"kept", 7}};
		// Called on the login object itself and not through vto_login_async, so that the test can
		// fill the result beforehand.
		const bool ok = login->loginWithAccount(result, VTOLoginInfo::UseForLogin, nullptr);
		EXPECT_EQ(table.answer, c.answer);
		// Reject and Continue both end false here. The checker's own answer, compared above, tells
		// them apart.
		EXPECT_EQ(ok, c.answer == VTOResultCheckingAccept);
		EXPECT_EQ(result.value("kept").toInt(), 7);
		const QVariant name = result.value("channel_name");
		if (c.name == Written) {
			// The login stores JSON values, while "earlier" was put in as plain text, so the type
			// also shows who wrote it.
			EXPECT_EQ(name.metaType(), QMetaType::fromType<QJsonValue>());
			EXPECT_EQ(name.toString(), "Facebook");
		} else {
			EXPECT_EQ(name.toString(), "earlier");
		}
		if (c.token) {
			const QVariant value = result.value("access_token");
			EXPECT_EQ(value.metaType(), QMetaType::fromType<QJsonValue>());
			EXPECT_EQ(value.toString(), token);
		} else {
			// A refused page may carry a token in its address, but it must not get into the
			// result.
			EXPECT_FALSE(result.contains("access_token"));
		}
	}
	// Checked after all cases, so it covers the refused pages that carried the token as well as
	// the accepted ones.
	EXPECT_FALSE(logged_anywhere(token));
}

// A login object of another plug-in already holds the name.
class Impostor final : public VTOLoginInfo {
public:
	~Impostor() override = default;
	int loginType() const override { return 0; }
	int loginId() const override { return 0; }
	// The name is what makes it clash with the module. The other answers are empty or zero, so
	// they cannot be mistaken for the module's.
	QString name() const override { return "Facebook"; }
	QString icon(int) const override { return {}; }
	int loginMode() const override { return 0; }
	bool loginWithAccount(QHash<QString, QVariant> &, UseFor, QWidget *) const override { return false; }
	QString description() const override { return {}; }
};

TEST(FacebookSigninRefused, AModuleTheHostRefusesDoesNotLoad)
{
	Impostor impostor;
	// The name has to be free at this point. The host keeps a pointer to this local object, so it
	// must be unregistered before the test ends.
	ASSERT_TRUE(vto_register_login_info(&impostor));
	obs_module_t *module = nullptr;
	EXPECT_FALSE(load_module(&module));
	// The library was opened and only its start was refused, so the handle can be used for the
	// second try.
	ASSERT_NE(module, nullptr);
	// The refused module must not have pushed out the object that held the name first.
	EXPECT_EQ(vto_get_login_info("Facebook"), &impostor);

	// The same module loads once the name is free.
	vto_unregister_login_info(&impostor);
	// Starts the handle from before without opening the library again: a refusal leaves nothing
	// behind that prevents a later start.
	EXPECT_TRUE(obs_init_module(module));
	VTOLoginInfo *login = vto_get_login_info("Facebook");
	ASSERT_NE(login, nullptr);
	EXPECT_NE(login, &impostor);
	// 3 is the module's own login type, while the impostor answers 0.
	EXPECT_EQ(login->loginType(), 3);
}

} // namespace
